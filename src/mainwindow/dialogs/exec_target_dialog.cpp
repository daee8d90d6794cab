/*
 * Lets the user choose where a phrase goes and turns that choice into a target number and a
 * parameter string, and back. The target list decides which parameter widgets are shown, and the
 * readers and setters of the parameters go by that, so the target must be set before its
 * parameters. For a program target, control runs from FillAppCombo to AppChange to FillTitles:
 * programs first, then the window titles of the chosen one. Each program row carries a number that
 * leads to its entry in Apps, so combo and list must change together. SkipIndexChange mutes the
 * combo's signal while code rebuilds it, after which AppChange is called once by hand.
 */
#include "mainwindow/dialogs/exec_target_dialog.h"

#include "editors/paste_target_frame.h"
#include "foundation/system_processes.h"
#include "foundation/system_versions.h"
#include "foundation/text_splitting.h"
#include "phrasedata/nodes.h"
#include "ui/language.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace bvx
{

namespace
{

const QString kSeparatorText = QStringLiteral("-");

// Application entries on the window or highlight colour; a separator as a
// grey line with a white one below it.
class TAppItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole row without the base class, so the background has to be filled here for both
    // the normal and the selected state.
    void paint(QPainter *P, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const bool selected = Option.state & QStyle::State_Selected;
        const QPalette &pal = Option.palette;
        P->fillRect(Option.rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        const QString text = Index.data(Qt::DisplayRole).toString();
        if (text == kSeparatorText) {
            // With the row's top at 10 and a height of 6, the grey line is at 13 and the white one
            // at 14.
            const int y = Option.rect.top() + Option.rect.height() / 2;
            P->setPen(QColor(0x80, 0x80, 0x80));
            P->drawLine(Option.rect.left() + 2, y, Option.rect.right() - 2, y);
            P->setPen(QColor(0xFF, 0xFF, 0xFF));
            P->drawLine(Option.rect.left() + 2, y + 1, Option.rect.right() - 2, y + 1);
            return;
        }
        P->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        P->drawText(Option.rect.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(Option, Index);
        // Six pixels are enough for the two lines; the height of a text row would leave a wide
        // gap.
        if (Index.data(Qt::DisplayRole).toString() == kSeparatorText)
            s.setHeight(6);
        return s;
    }
};

// A negative At appends. The item data marks the row as a separator for SelectTarget, while the
// text marks it for the delegate.
void AddSeparator(QComboBox *Combo, int At = -1)
{
    if (At < 0)
        At = Combo->count();
    Combo->insertItem(At, kSeparatorText, int(TExecTargetDlg::aoSeparator));
    if (auto *model = qobject_cast<QStandardItemModel *>(Combo->model()))
        if (QStandardItem *item = model->item(At))
            item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
}

} // namespace

void TTargetAppCombo::showPopup()
{
    // Runs before the base call, so the popup opens with the list the hook has just rebuilt.
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

TExecTargetDlg::TExecTargetDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("ExecTargetDlg"));
    setWindowTitle(QStringLiteral("Target"));
    auto *grid = new QGridLayout(this);
    auto *trgLbl = new QLabel(AppTextOr(4270, "Target:"), this);
    trgLbl->setObjectName(QStringLiteral("TrgLbl"));
    TrgCombo = new QComboBox(this);
    TrgCombo->setObjectName(QStringLiteral("TrgCombo"));
    // The order is fixed: an entry's position is the target number that ExecTarget returns and
    // TargetChange tests.
    for (const char *text : {"Inherit from parent", "Paste into current application", "Paste into program/window",
                             "Paste into clipboard", "Save as file", "Send as email"})
        TrgCombo->addItem(QString::fromUtf8(text));
    trgLbl->setBuddy(TrgCombo);
    ParamLbl = new QLabel(QStringLiteral("Params:"), this);
    ParamLbl->setObjectName(QStringLiteral("ParamLbl"));
    ParamEdit = new QLineEdit(this);
    ParamEdit->setObjectName(QStringLiteral("ParamEdit"));
    AppCombo = new TTargetAppCombo(this);
    AppCombo->setObjectName(QStringLiteral("AppCombo"));
    AppCombo->setItemDelegate(new TAppItemDelegate(AppCombo));
    AppCombo->setInsertPolicy(QComboBox::NoInsert);
    AppCombo->setMinimumContentsLength(18);
    TitleEdit = new QComboBox(this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setEditable(true);
    TitleEdit->setInsertPolicy(QComboBox::NoInsert);
    TitleEdit->setMinimumContentsLength(18);
    OkBtn = new QPushButton(AppTextOr(813, "OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(AppTextOr(814, "Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *params = new QHBoxLayout;
    params->addWidget(AppCombo);
    params->addWidget(TitleEdit, 1);
    params->addWidget(ParamEdit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addWidget(trgLbl, 0, 0);
    grid->addWidget(TrgCombo, 0, 1);
    grid->addWidget(ParamLbl, 1, 0);
    grid->addLayout(params, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 420);
    // The dialog follows its layout's size hint, so it grows and shrinks as TargetChange shows and
    // hides widgets.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the entries are added, because the first addItem already changes the current
    // index and would call TargetChange before the list is complete.
    connect(TrgCombo, &QComboBox::currentIndexChanged, this, [this] { TargetChange(); });
    connect(AppCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!SkipIndexChange)
            AppChange();
    });
    AppCombo->OnDropDown = [this] {
        const int number = AppNumber(AppCombo->currentIndex());
        // The windows are listed anew at each opening, so programs started since the last one
        // appear.
        FillAppCombo();
        const int again = AppCombo->findData(number);
        if (again >= 0 && again != AppCombo->currentIndex())
            AppCombo->setCurrentIndex(again);
    };
    TrgCombo->setCurrentIndex(1);
    TargetChange();
}

int TExecTargetDlg::ExecTarget() const
{
    return CheckedEnum(TrgCombo->currentIndex(), 0, 5, "ExecTarget");
}

void TExecTargetDlg::SetExecTarget(int Value)
{
    // A stored target the list does not know shows as the first entry: with
    // nothing selected, reading the target back would fail after OK.
    const int index = Value & 0x7F;
    TrgCombo->setCurrentIndex(index <= 5 ? index : 0);
    // Called directly as well, since the combo sends no signal when the index stays the same.
    // Running it twice does no harm.
    TargetChange();
}

// Targets 0, 1 and 3 take no parameters and hide the whole row; 2 shows program and title, 4 and 5
// the plain edit line.
void TExecTargetDlg::TargetChange()
{
    const int t = TrgCombo->currentIndex();
    ParamLbl->setVisible(t == 2 || t == 4 || t == 5);
    AppCombo->setVisible(t == 2);
    TitleEdit->setVisible(t == 2);
    ParamEdit->setVisible(t == 4 || t == 5);
    // Listing the windows is put off until a program target is first chosen.
    if (t == 2)
        EnsureFilled();
}

// A row is known by its item data, not its position, as separators and inserted programs shift the
// rows. No row, or one out of range, gives -1.
int TExecTargetDlg::AppNumber(int Index) const
{
    return Index < 0 || Index >= AppCombo->count() ? -1 : AppCombo->itemData(Index).toInt();
}

// The inverse of the numbering in FillAppCombo: with three programs, aoFirstApp + 2 is the last
// one, and a number beyond it gives an empty path.
QString TExecTargetDlg::AppPath(int Number) const
{
    const int n = Number - aoFirstApp;
    return n >= 0 && n < Apps.size() ? TargetAppName(Apps[n]) : QString();
}

void TExecTargetDlg::EnsureFilled()
{
    if (!fFilled)
        FillAppCombo();
}

void TExecTargetDlg::FillAppCombo()
{
    fFilled = true;
    // Must be read before the clearing below, which removes both the selection and the entry its
    // number leads to.
    const QString previous = AppPath(AppNumber(AppCombo->currentIndex()));
    SkipIndexChange = true;
    AppCombo->clear();
    Apps.clear();
    QStringList windows;
    // A ListWindows function, when set, takes the place of the system's window list.
    if (ListWindows)
        ListWindows(windows);
    else
        ListTopWindows(windows);
    AppCombo->addItem(AppTextOr(2882, "Current application"), int(aoCurrent));
    AddSeparator(AppCombo);
    // With no program chosen before there is nothing to look for, so the search counts as done.
    bool found = previous.isEmpty();
    for (const QString &w : windows) {
        // The size before the append is the index the entry is about to get, which keeps row
        // number and list position equal.
        AppCombo->addItem(GetAppDisplayName(TargetAppName(w)), int(aoFirstApp + Apps.size()));
        Apps << w;
        found = found || TargetAppName(w).compare(previous, Qt::CaseInsensitive) == 0;
    }
    // The chosen program has no window any more. It is kept as an extra entry so that rebuilding
    // the list does not lose the user's choice.
    if (!found) {
        AppCombo->addItem(GetAppDisplayName(previous), int(aoFirstApp + Apps.size()));
        Apps << previous;
    }
    AddSeparator(AppCombo);
    AppCombo->addItem(AppTextOr(2883, "Other application..."), int(aoOther));
    // Matches by path and not by the old number, because the order of the windows may have
    // changed. The first match wins; -1 falls back to the first row.
    const int again = previous.isEmpty() ? -1 : [&] {
        for (qsizetype i = 0; i < Apps.size(); ++i)
            if (TargetAppName(Apps[i]).compare(previous, Qt::CaseInsensitive) == 0)
                return AppCombo->findData(int(aoFirstApp + i));
        return -1;
    }();
    AppCombo->setCurrentIndex(again >= 0 ? again : 0);
    SkipIndexChange = false;
    // The signal was muted during the rebuild, so editability and titles are brought up to date
    // here.
    AppChange();
}

void TExecTargetDlg::AppChange()
{
    const bool other = AppNumber(AppCombo->currentIndex()) == aoOther;
    if (AppCombo->isEditable() != other) {
        // The flag is saved and restored, not simply cleared, because SelectTarget calls in here
        // with it already set and still needs it afterwards.
        const bool skip = SkipIndexChange;
        SkipIndexChange = true;
        const int index = AppCombo->currentIndex();
        AppCombo->setEditable(other);
        AppCombo->setCurrentIndex(index);
        if (other) {
            // Each switch to editable creates a new line edit with a default completer, so these
            // steps are repeated every time and must follow setEditable.
            AppCombo->setInsertPolicy(QComboBox::NoInsert);
            // A typed name stays as typed, not completed to a listed one.
            AppCombo->setCompleter(nullptr);
            AppCombo->setEditText(QString());
            AppCombo->lineEdit()->setFocus();
        }
        SkipIndexChange = skip;
    }
    // Leaving the editable state can end with no row selected; the first row then stands in. If
    // the signal is live this enters AppChange again, which stops there as the index is now 0.
    if (!other && AppCombo->currentIndex() < 0 && AppCombo->count() > 0)
        AppCombo->setCurrentIndex(0);
    FillTitles();
}

void TExecTargetDlg::FillTitles()
{
    // The chosen program's windows; for a typed name the programs whose path
    // holds it; for the current application every window.
    const int number = AppNumber(AppCombo->currentIndex());
    QString filter;
    if (number >= aoFirstApp)
        filter = AppPath(number);
    else if (number == aoOther)
        filter = AppCombo->currentText();
    filter = filter.toLower();
    QStringList titles;
    if (ListTitles)
        ListTitles(titles, filter);
    else
        ListWindowsOfExe(titles, filter);
    // Titles are trimmed, and blanks and repeats dropped in order of appearance: " Inbox ",
    // "Inbox" and "" leave a single "Inbox".
    QStringList unique;
    for (const QString &t : titles)
        if (const QString s = t.trimmed(); !s.isEmpty() && !unique.contains(s))
            unique << s;
    TitleEdit->clear();
    // Has to stay the first row, because ExecTargetParams recognises "any window" by index 0.
    TitleEdit->addItem(AppTextOr(2890, "Any window"));
    TitleEdit->addItems(unique);
    TitleEdit->setEditable(true);
    TitleEdit->setCurrentIndex(0);
}

void TExecTargetDlg::SelectTarget(const QString &App, const QString &Title)
{
    // Done first, since the search below runs over Apps, which is empty until the first fill.
    EnsureFilled();
    SkipIndexChange = true;
    QString app = App.trimmed().toLower();
    if (app == u"*")
        app.clear();
    if (!app.isEmpty()) {
        int choose = -1;
        // A part of the path is enough, ignoring case, and the first program that contains it is
        // taken.
        for (qsizetype i = 0; i < Apps.size() && choose < 0; ++i)
            if (TargetAppName(Apps[i]).toLower().contains(app))
                choose = AppCombo->findData(int(aoFirstApp + i));
        if (choose < 0) {
            // Before the last separator, ahead of the other-application entry.
            int at = AppCombo->count();
            // With the rows current, separator, A, B, separator, other, the scan from the end
            // stops at 4; the new program goes there and pushes the separator to 5.
            for (int i = AppCombo->count() - 1; i >= 0; --i)
                if (AppNumber(i) == aoSeparator) {
                    at = i;
                    break;
                }
            AppCombo->insertItem(at, GetAppDisplayName(app), int(aoFirstApp + Apps.size()));
            Apps << app;
            choose = at;
        }
        AppCombo->setCurrentIndex(choose);
    } else {
        AppCombo->setCurrentIndex(0);
    }
    // Must come before the title is set, because it refills the title list and selects its first
    // row.
    AppChange();
    const QString title = Title == u"*" ? QString() : Title;
    if (!title.isEmpty()) {
        // A title with no open window is added, so that a stored choice is kept while its window
        // is closed.
        if (TitleEdit->findText(title, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            TitleEdit->addItem(title);
        TitleEdit->setCurrentIndex(TitleEdit->findText(title, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        TitleEdit->setEditText(title);
    } else {
        TitleEdit->setCurrentIndex(0);
    }
    if (QLineEdit *e = TitleEdit->lineEdit())
        e->selectAll();
    SkipIndexChange = false;
}

// For a program target the result is "program|title", with "*" for any window. The current
// application with the title Inbox gives "|Inbox".
QString TExecTargetDlg::ExecTargetParams() const
{
    // isHidden reflects what TargetChange asked for even while the dialog is not on screen;
    // isVisible would be false then.
    if (!ParamEdit->isHidden())
        return ParamEdit->text();
    if (TrgCombo->currentIndex() != 2)
        return {};
    QString app;
    const int index = AppCombo->currentIndex();
    const int number = AppNumber(index);
    const QString text = AppCombo->currentText();
    // Text counts as typed only if it differs from the label of the current row; otherwise that
    // label would be taken for a program name.
    const bool typed = AppCombo->isEditable() && !text.isEmpty() &&
                       (index < 0 || text != AppCombo->itemText(index));
    if (typed) {
        app = TypedTargetApp(text);
    } else if (number >= aoFirstApp) {
        app = TargetFilePart(AppPath(number));
    }
    const QString title = TitleEdit->currentText();
    // Index 0 alone is not enough: the user may have typed over the first row without the index
    // changing.
    const bool anyWindow = title.isEmpty() || (TitleEdit->currentIndex() == 0 && title == TitleEdit->itemText(0));
    return app + u'|' + (anyWindow ? QStringLiteral("*") : title);
}

void TExecTargetDlg::SetExecTargetParams(const QString &Value)
{
    // The visible widgets decide how Value is read, so SetExecTarget has to run first. Targets
    // without parameters ignore it.
    if (!ParamEdit->isHidden()) {
        ParamEdit->setText(Value);
    } else if (TrgCombo->currentIndex() == 2) {
        TSplitResult fields;
        SplitQuoted(Value, fields, u'|', 2, 2, QString());
        // Given "|Inbox", the empty program selects the first row and Inbox becomes the title.
        SelectTarget(fields.value(0), fields.value(1));
    }
}

} // namespace bvx
