/*
 * Reads the synclog table of one phrase file into a sortable list and lets the user narrow or
 * clear it. ShowFor sets the file and the starting row, then calls FilterComboChange, which
 * prepares the value box and goes on through RefreshFilter and Reload to LoadLog; the filter
 * controls join the same path at different points. LoadLog builds its SQL from the current state
 * of the widgets. fFilling is raised while code changes the combo boxes, so that their signals
 * start no extra loads. Reading and clearing get the file through File(), which gives null once it
 * is not usable.
 */
#include "mainwindow/files/sync_log_dialog.h"

#include "database/db_connection.h"
#include "database/row_helpers.h"
#include "foundation/sql_text.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace bvx
{

namespace
{

QString LogText(int ID, const char *English)
{
    return AppTextOr(ID, English);
}

// A LIKE pattern's wildcards in a typed text match themselves.
QString LikeEscaped(QString Text)
{
    // The backslash goes first; done later, it would double the backslashes added for the other
    // two. A typed 5%_a becomes 5\%\_a, which fits the ESCAPE clause in LoadLog.
    Text.replace(u'\\', QStringLiteral("\\\\"));
    Text.replace(u'%', QStringLiteral("\\%"));
    Text.replace(u'_', QStringLiteral("\\_"));
    return Text;
}

QString ActionText(int Act)
{
    static const char *const names[] = {"New", "Changed", "Deleted", "Moved", "Moved to trash"};
    // Keeps the index inside names; an unknown action such as 7 is shown as its number.
    if (Act < 0 || Act > 4)
        return QString::number(Act);
    // Text ids run parallel to the action numbers: action 3 takes id 4240 and the English "Moved".
    return LogText(4237 + Act, names[Act]);
}

// Sync dates are written in UTC, to the second.
QDateTime SyncDateOf(const QVariant &V)
{
    QDateTime t;
    // The column can arrive as a date value or as text. Setting the zone keeps the clock reading
    // and changes what it means: 10:00 becomes 10:00 UTC and is not converted.
    if (V.metaType().id() == QMetaType::QDateTime) {
        t = V.toDateTime();
        t.setTimeZone(QTimeZone::utc());
    } else {
        QString s = V.toString().trimmed();
        // Brings the text to one form: a T between date and time becomes a space and a fraction is
        // cut, so T10:20:30.123 ends as 10:20:30.
        s.replace(u'T', u' ');
        if (const int dot = s.indexOf(u'.'); dot > 0)
            s.truncate(dot);
        // Text with a date alone fails here and is taken as midnight UTC by the second attempt.
        t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!t.isValid())
            t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd"));
        t.setTimeZone(QTimeZone::utc());
    }
    // An unreadable date is handed back invalid, and the caller has to check for it.
    return t.isValid() ? t.toLocalTime() : t;
}

// Rows sort by the clicked column; equal values keep the order of the log.
class TLogRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // The sort keys beside the item's data, compared without unpacking it.
    qint64 WhenMSecs = 0, RowId = 0;
    int Act = 0;
    bool operator<(const QTreeWidgetItem &Other) const override
    {
        const auto &o = static_cast<const TLogRow &>(Other); // the list holds only log rows
        const int col = treeWidget() ? treeWidget()->sortColumn() : 0;
        int c = 0;
        switch (col) {
        // Dates compare by their milliseconds, since the shown text follows the locale and need
        // not sort by time.
        case TSyncLogDlg::colDate:
            c = WhenMSecs < o.WhenMSecs ? -1 : (o.WhenMSecs < WhenMSecs ? 1 : 0);
            break;
        case TSyncLogDlg::colAction:
            // Actions sort by number and not by the shown word, so "New" (0) comes before
            // "Changed" (1).
            c = Act - o.Act;
            break;
        default:
            c = text(col).compare(Other.text(col), Qt::CaseInsensitive);
        }
        if (c != 0)
            return c < 0;
        // Descending sorts reverse the comparison: keep row-id order either way.
        const bool descending = treeWidget() && treeWidget()->header()->sortIndicatorOrder() ==
                                                    Qt::DescendingOrder;
        // With ids 5 and 8 tied, a descending sort asks whether 8 is less than 5. Answering yes
        // puts 5 first, just as in an ascending sort.
        return descending ? RowId > o.RowId : RowId < o.RowId;
    }
};

} // namespace

// The kinds are filled before the signals are connected, so building the window loads nothing. The
// list stays empty until ShowFor or LoadLog is called.
TSyncLogDlg::TSyncLogDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SyncLogDlg"));
    setWindowTitle(LogText(4230, "Sync log"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *top = new QVBoxLayout(this);
    auto *filter = new QHBoxLayout;
    FilterLbl = new QLabel(LogText(5550, "Filter by"), this);
    FilterCombo = new QComboBox(this);
    FilterCombo->setObjectName(QStringLiteral("FilterCombo"));
    FilterValCombo = new QComboBox(this);
    FilterValCombo->setObjectName(QStringLiteral("FilterValCombo"));
    FilterValCombo->setMinimumWidth(180);
    ResetFilterBtn = new QPushButton(LogText(5551, "Reset"), this);
    AllCheck = new QCheckBox(LogText(5552, "All runs"), this);
    filter->addWidget(FilterLbl);
    filter->addSpacing(6);
    filter->addWidget(FilterCombo);
    filter->addSpacing(6);
    filter->addWidget(FilterValCombo);
    filter->addSpacing(4);
    filter->addWidget(ResetFilterBtn);
    filter->addSpacing(4);
    filter->addWidget(AllCheck);
    filter->addStretch(1);
    top->addLayout(filter);
    OwnCheck = new QCheckBox(LogText(5553, "Own changes"), this);
    top->addWidget(OwnCheck);
    LogTree = new QTreeWidget(this);
    LogTree->setObjectName(QStringLiteral("LogTree"));
    LogTree->setRootIsDecorated(false);
    LogTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LogTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    LogTree->setUniformRowHeights(true);
    LogTree->setHeaderLabels({LogText(4231, "Sync date"), LogText(4232, "Description"),
                              LogText(4233, "Action"), LogText(4234, "Editor")});
    LogTree->setSortingEnabled(true);
    // The oldest entry starts on top. The header keeps a later choice of the user, and LoadLog
    // sorts by it again after each load.
    LogTree->header()->setSortIndicator(colDate, Qt::AscendingOrder);
    LogTree->header()->setSectionsClickable(true);
    LogTree->setColumnWidth(colDate, 150);
    LogTree->setColumnWidth(colDesc, 220);
    LogTree->setColumnWidth(colAction, 110);
    top->addWidget(LogTree, 1);
    auto *buttons = new QHBoxLayout;
    ClearSyncBtn = new QPushButton(LogText(5554, "&Clear log"), this);
    CancelBtn = new QPushButton(LogText(5555, "&Close"), this);
    buttons->addWidget(ClearSyncBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    top->addLayout(buttons);
    resize(640, 420);

    SetKinds();
    connect(FilterCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!fFilling)
            FilterComboChange();
    });
    // The text signal also comes for each letter typed into the editable box, so the list follows
    // the typing.
    connect(FilterValCombo, &QComboBox::currentTextChanged, this, [this] {
        if (!fFilling)
            RefreshFilter();
    });
    connect(ResetFilterBtn, &QPushButton::clicked, this, &TSyncLogDlg::ResetFilterBtnClick);
    connect(OwnCheck, &QCheckBox::clicked, this, &TSyncLogDlg::OwnCheckClick);
    // The check boxes use clicked, which setChecked does not send. ShowFor can therefore reset
    // "All runs" without causing a load.
    connect(AllCheck, &QCheckBox::clicked, this, &TSyncLogDlg::Reload);
    connect(ClearSyncBtn, &QPushButton::clicked, this, &TSyncLogDlg::ClearSyncBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
}

// Rebuilds the kinds and leaves "User" out while own changes alone are listed. Because it is the
// last entry, the indexes of the other two still equal their TFilterKind values.
void TSyncLogDlg::SetKinds()
{
    // The old flag is put back at the end, so a call made while fFilling is already up does not
    // lower it early.
    const bool was = fFilling;
    fFilling = true;
    const int kind = FilterCombo->currentIndex();
    FilterCombo->clear();
    FilterCombo->addItem(LogText(4251, "Description"));
    FilterCombo->addItem(LogText(4252, "Action"));
    if (!OwnCheck->isChecked())
        FilterCombo->addItem(LogText(4253, "User"));
    // Keeps the selected kind if it still exists, else takes the first: index 2 with two entries
    // left gives 0, and so does -1 on the first call.
    FilterCombo->setCurrentIndex(kind >= 0 && kind < FilterCombo->count() ? kind : 0);
    fFilling = was;
}

TQozFile *TSyncLogDlg::File() const
{
    // FileAlive must be asked before Query(), because the pointer may belong to a file already
    // freed. Without a FileAlive function the file counts as open.
    if (!fCurFile || (FileAlive && !FileAlive(fCurFile)) || !fCurFile->Query())
        return nullptr;
    return fCurFile;
}

int TSyncLogDlg::Kind() const
{
    return FilterCombo->currentIndex();
}

bool TSyncLogDlg::IsEmpty() const
{
    return LogTree->topLevelItemCount() == 0;
}

// Sets up the value box for the selected kind and then reloads. It leaves fFilling down whatever
// it was before, so callers lower the flag first.
void TSyncLogDlg::FilterComboChange()
{
    fFilling = true;
    FilterValCombo->clear();
    switch (Kind()) {
    case fkAction:
        FilterValCombo->setEditable(false);
        // The entries are added in the order of the action numbers, because LoadLog uses the
        // selected index as the act value.
        for (int act = 0; act <= 4; ++act)
            FilterValCombo->addItem(ActionText(act));
        // Some action is selected from the start, so switching to this kind at once narrows the
        // list to "New".
        FilterValCombo->setCurrentIndex(0);
        FilterValCombo->setVisible(true);
        break;
    case fkUser:
        FilterValCombo->setEditable(true);
        if (TQozFile *file = File()) {
            try {
                TDBQuery *q = file->Query();
                // The query object belongs to the file and is used by LoadLog as well, so
                // parameters of an earlier statement are dropped first.
                q->ClearParams();
                q->Open(QStringLiteral(
                    "SELECT DISTINCT uname FROM synclog WHERE uname IS NOT NULL ORDER BY uname"));
                for (; !q->Eof(); q->Next())
                    FilterValCombo->addItem(q->AsString(0));
                q->Close();
            } catch (const std::exception &) {
            }
        }
        // Adding the first name to an empty box selects it. Clearing the index and the text lets
        // this kind start without a filter.
        FilterValCombo->setCurrentIndex(-1);
        FilterValCombo->setEditText(QString());
        FilterValCombo->setVisible(true);
        break;
    case fkDescription:
        FilterValCombo->setEditable(true);
        FilterValCombo->setCurrentIndex(-1);
        FilterValCombo->setEditText(QString());
        FilterValCombo->setVisible(true);
        break;
    default:
        FilterValCombo->setVisible(false);
    }
    fFilling = false;
    RefreshFilter();
}

void TSyncLogDlg::RefreshFilter()
{
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false while
    // the window is not shown yet, as in ShowFor.
    ResetFilterBtn->setVisible(FilterValCombo->isHidden() ||
                               !FilterValCombo->currentText().isEmpty());
    Reload();
}

void TSyncLogDlg::ResetFilterBtnClick()
{
    // The signal is held back and the handler called by hand. It thus runs exactly once, even if
    // "Description" was selected already and no signal would come.
    fFilling = true;
    FilterCombo->setCurrentIndex(fkDescription);
    fFilling = false;
    FilterComboChange();
}

void TSyncLogDlg::OwnCheckClick()
{
    // Decided before SetKinds removes the "User" entry. In that case the value box is emptied for
    // "Description"; otherwise the typed value stays and the list is read again with it.
    const bool switchKind = OwnCheck->isChecked() && Kind() == fkUser;
    if (switchKind) {
        fFilling = true;
        FilterCombo->setCurrentIndex(fkDescription);
        fFilling = false;
    }
    SetKinds();
    if (switchKind)
        FilterComboChange();
    else
        RefreshFilter();
}

void TSyncLogDlg::Reload()
{
    if (!File())
        return;
    // A hidden "All runs" box means that there is no last run to narrow to, so the whole log is
    // read. With fLastRunStart at 120 and the box unchecked, rows from 121 on are listed.
    const bool all = AllCheck->isHidden() || AllCheck->isChecked();
    LoadLog(all ? 0 : fLastRunStart);
    RefreshClearBtn();
}

void TSyncLogDlg::RefreshClearBtn()
{
    // Clearing is not limited to the last run, so the button is hidden while the list shows that
    // run alone. It is also hidden when the list is empty.
    ClearSyncBtn->setVisible(!((!AllCheck->isHidden() && !AllCheck->isChecked()) || IsEmpty()));
}

void TSyncLogDlg::LoadLog(qint64 FromRowID)
{
    TQozFile *file = File();
    if (!file)
        return;
    LogTree->setUpdatesEnabled(false);
    // With sorting on, rows would be sorted in as they arrive. Turning it on again at the end
    // sorts once, by the column and order in the header.
    LogTree->setSortingEnabled(false);
    LogTree->clear();
    QString sql = QStringLiteral(
        "SELECT rowid, act, id, \"desc\", uname, syncdate FROM synclog WHERE rowid > :from");
    QHash<QString, QVariant> params{{QStringLiteral("from"), FromRowID}};
    const QString value = FilterValCombo->isHidden() ? QString() : FilterValCombo->currentText();
    if (!value.isEmpty()) {
        switch (Kind()) {
        case fkAction:
            sql += QStringLiteral(" AND act = :act");
            params.insert(QStringLiteral("act"), FilterValCombo->currentIndex());
            break;
        case fkUser:
            // A name that is in the list with the same case must match exactly; other text is
            // searched for within the names. Choosing "Lab" does not bring up "Lab 2", while
            // typing "La" finds both.
            if (FilterValCombo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
                sql += QStringLiteral(" AND uname = :v");
                params.insert(QStringLiteral("v"), value);
            } else {
                sql += QStringLiteral(" AND uname LIKE :v ESCAPE '\\'");
                params.insert(QStringLiteral("v"), u'%' + LikeEscaped(value) + u'%');
            }
            break;
        case fkDescription:
            sql += QStringLiteral(" AND \"desc\" LIKE :v ESCAPE '\\'");
            params.insert(QStringLiteral("v"), u'%' + LikeEscaped(value) + u'%');
            break;
        default:
            break;
        }
    }
    if (OwnCheck->isChecked()) {
        // Own changes are the rows whose uuid equals the id of this file.
        sql += QStringLiteral(" AND uuid = :own");
        params.insert(QStringLiteral("own"), file->FileGUID());
    }
    // Run markers stay in the rows read so that alternate runs can be told
    // apart; a filter on items would hide them.
    if (!value.isEmpty() || OwnCheck->isChecked())
        sql = QStringLiteral("SELECT rowid, act, id, \"desc\", uname, syncdate FROM synclog "
                             "WHERE rowid > :from AND act = -1 UNION ALL ") +
              sql;
    // The order applies to the whole UNION, which puts the markers back between the rows of their
    // runs.
    sql += QStringLiteral(" ORDER BY rowid");
    bool run = false;
    const QBrush alternate = palette().alternateBase();
    try {
        TDBQuery *q = file->Query();
        q->ClearParams();
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            q->SetParam(it.key(), it.value());
        q->Open(sql);
        QList<QTreeWidgetItem *> rows;
        const QLocale locale;
        QString lastStamp, lastWhenText;
        QDateTime lastWhen;
        bool lastStampRead = false;
        QHash<int, QString> actionTexts;
        for (; !q->Eof(); q->Next()) {
            const int act = int(q->AsInteger(1, 0));
            // A marker row has act -1 and is not listed itself; it flips the shade for the rows
            // after it. Markers before the first listed row are ignored, so the list begins with
            // the plain background.
            if (act == -1) {
                if (!rows.isEmpty())
                    run = !run;
                continue;
            }
            auto *row = new TLogRow;
            // Rows of one run mostly share their time: it is read once for them.
            const QString stamp = q->AsString(5);
            // The flag covers a first row whose stamp is empty: it equals the initial lastStamp,
            // yet it has not been read.
            if (stamp != lastStamp || !lastStampRead) {
                lastStamp = stamp;
                lastStampRead = true;
                lastWhen = SyncDateOf(q->Field(5));
                lastWhenText = locale.toString(lastWhen, QLocale::ShortFormat);
            }
            const QDateTime &when = lastWhen;
            // A row without a readable date gets the smallest value and so sorts before the dated
            // rows in ascending order.
            row->WhenMSecs = when.isValid() ? when.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            row->RowId = q->AsInteger(0, 0);
            row->Act = act;
            row->setData(0, Qt::UserRole, when);
            row->setData(0, RowIdRole, row->RowId);
            row->setData(0, ActRole, act);
            row->setData(0, RunRole, run);
            row->setData(0, KeyRole, q->AsString(2));
            row->setText(colDate, lastWhenText);
            row->setText(colDesc, q->AsString(3));
            auto text = actionTexts.find(act);
            if (text == actionTexts.end())
                text = actionTexts.insert(act, ActionText(act));
            row->setText(colAction, *text);
            row->setText(colUser, q->AsString(4));
            if (run)
                for (int c = 0; c < 4; ++c)
                    row->setBackground(c, alternate);
            rows << row;
        }
        q->Close();
        LogTree->addTopLevelItems(rows);
    } catch (const std::exception &) {
    }
    LogTree->setSortingEnabled(true);
    LogTree->setUpdatesEnabled(true);
}

bool TSyncLogDlg::ShowFor(TQozFile *File, qint64 LastRunStart, bool ShowLastSync)
{
    if (!File)
        return false;
    fCurFile = File;
    fShowLastSync = ShowLastSync;
    // Showing the whole log starts at 0. A last run with no known start also gives 0, which hides
    // the "All runs" box below and makes Reload read everything.
    fLastRunStart = ShowLastSync ? LastRunStart : 0;
    AllCheck->setChecked(false);
    AllCheck->setVisible(ShowLastSync && fLastRunStart > 0);
    // Every opening starts on "Description" and loads the list.
    fFilling = true;
    FilterCombo->setCurrentIndex(fkDescription);
    fFilling = false;
    FilterComboChange();
    // Overrides what Reload has just decided: opened on the last run, the window has no clear
    // button at first. Ticking "All runs" can bring it back through RefreshClearBtn.
    ClearSyncBtn->setVisible(!ShowLastSync && !IsEmpty());
    // The load has to come before this test. A window still open from before is hidden too.
    if (ShowLastSync && IsEmpty()) {
        hide();
        return false;
    }
    show();
    raise();
    activateWindow();
    return true;
}

void TSyncLogDlg::Forget(const TQozFile *File)
{
    // Null lets go of whatever file is shown, and a different file is ignored. The pointer is
    // compared and not followed, so the file may already be on its way out.
    if (File && File != fCurFile)
        return;
    fCurFile = nullptr;
    LogTree->clear();
    close();
}

void TSyncLogDlg::ClearSyncBtnClick()
{
    if (ShowMessageBox(this, LogText(4244, "Delete the sync log up to now?"),
                       LogText(840, "Note"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // Fetched after the question, since the file may have closed while the message box was open.
    TQozFile *file = File();
    if (!file)
        return;
    TDBQuery *q = file->Query();
    q->ClearParams();
    // Up to now, to the second: also the rows the last run just wrote.
    q->SetParam(QStringLiteral("now"), SQLDateTimeStr(QDateTime::currentDateTimeUtc()));
    q->ExecSQL(QStringLiteral("DELETE FROM synclog WHERE syncdate <= :now"));
    CommitIfActive(*q);
    LogTree->clear();
    // Has to follow the clearing of the list, because it asks IsEmpty().
    RefreshClearBtn();
}

} // namespace bvx
