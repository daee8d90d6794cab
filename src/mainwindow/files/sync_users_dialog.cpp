/*
 * Lists the participants of a shared phrase file and lets the user remove one, pass on the master
 * role or choose whose settings are shared. SetSyncFile leads to LoadUsers, which makes a row for
 * each participant and collects what the rest relies on: whether this file is the master, whose
 * settings are shared, and the lowest and highest database version. UpdateActions turns that state
 * and the current row into enabled buttons, visible menu items and a status line, so it has to run
 * after a change to either. Successful role changes update the rows in place, while refused ones
 * load the list again.
 */
#include "mainwindow/files/sync_users_dialog.h"

#include "foundation/system_versions.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>

namespace bvx
{

namespace
{

QString UsersText(int ID, const char *English)
{
    return AppTextOr(ID, English);
}

// This program's user file names its system "Linux", which peers read as
// system 1: settings are shared only between participants of one system.
constexpr int kOwnSyncOS = 1;

// The date follows the locale, but the time has the fixed 24-hour form, such as 09:05. The value
// is shown as it comes, without a change of time zone.
QString TimeText(const QDateTime &T)
{
    return QLocale().toString(T.date(), QLocale::ShortFormat) + u' ' +
           T.time().toString(QStringLiteral("hh:mm"));
}

// Rows sort by what their column shows: names without case, times by
// time, versions by number.
class TUserRow : public QTreeWidgetItem
{
public:
    // The whole record stays with the row, so sorting and the actions do not depend on shown text.
    // After a change here, PaintRow has to be called for the row to show it.
    TSyncUserData Rec;
    bool operator<(const QTreeWidgetItem &Other) const override
    {
        // The cast relies on LoadUsers putting nothing but TUserRow items into the tree.
        const auto &o = static_cast<const TUserRow &>(Other);
        switch (treeWidget() ? treeWidget()->sortColumn() : -1) {
        case TSyncUsersDlg::colName:
            return Rec.User.compare(o.Rec.User, Qt::CaseInsensitive) < 0;
        case TSyncUsersDlg::colConnected:
            return Rec.LinkTimeStamp < o.Rec.LinkTimeStamp;
        case TSyncUsersDlg::colLastSync:
            return Rec.SyncTimeStamp < o.Rec.SyncTimeStamp;
        case TSyncUsersDlg::colVersion:
            // Compared as numbers; as text, 10 would come before 9.
            return Rec.AppVersion < o.Rec.AppVersion;
        // Any other sort column, -1 included, compares the database versions, which have no column
        // of their own.
        default:
            return Rec.DBVersion < o.Rec.DBVersion;
        }
    }
};

} // namespace

TSyncUsersDlg::TSyncUsersDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SyncUsersDlg"));
    setWindowTitle(UsersText(3935, "Manage Sync Users"));
    auto *pages = new QTabWidget(this);
    pages->setDocumentMode(true);
    auto *page = new QWidget(pages);
    pages->addTab(page, UsersText(3940, "Users"));

    UsersTree = new QTreeWidget(page);
    UsersTree->setObjectName(QStringLiteral("UsersTree"));
    UsersTree->setRootIsDecorated(false);
    UsersTree->setUniformRowHeights(true);
    UsersTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    UsersTree->setHeaderLabels({UsersText(4495, "Name"), UsersText(4496, "Connected"),
                                UsersText(4497, "Last sync"), UsersText(4498, "Version")});
    UsersTree->header()->setSectionsClickable(true);
    UsersTree->header()->setSortIndicatorShown(true);
    UsersTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see the Delete key while the list has the focus.
    UsersTree->installEventFilter(this);
    UsersTree->setMinimumWidth(ScaleFor96(480, this));
    // A child of the tree outside any layout, so it can lie over the empty list; LoadUsers gives
    // it its place.
    ErrLbl = new QLabel(UsersText(3942, "The participants of this phrase file cannot be read. "
                                        "Check that its shared folder can be reached."),
                        UsersTree);
    ErrLbl->setObjectName(QStringLiteral("ErrLbl"));
    ErrLbl->setAlignment(Qt::AlignCenter);
    ErrLbl->setWordWrap(true);
    ErrLbl->hide();

    DelBtn = new QToolButton(page);
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    DelBtn->setToolTip(UsersText(2969, "Remove participant"));
    DelBtn->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    HelpBtn = new QToolButton(page);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setAutoRaise(true);
    HelpBtn->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    HelpBtn->hide(); // the program has no help pages to open

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(DelBtn);
    buttons->addStretch();
    buttons->addWidget(HelpBtn);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(UsersTree, 1);
    pageLayout->addLayout(buttons);

    StatusImg = new QLabel(this);
    StatusImg->hide();
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Rich text is needed for links in the line. Names and messages must therefore be escaped
    // before they reach SetStatus.
    StatusBar->setTextFormat(Qt::RichText);
    QFont f = StatusBar->font();
    f.setPointSize(9);
    StatusBar->setFont(f);
    auto *status = new QHBoxLayout;
    status->addWidget(StatusImg);
    status->addWidget(StatusBar, 1);

    auto *main = new QVBoxLayout(this);
    main->addWidget(pages, 1);
    main->addLayout(status);

    PopupMenu = new QMenu(this);
    SetMasterItem = PopupMenu->addAction(UsersText(3946, "Set master"));
    SetMasterItem->setObjectName(QStringLiteral("SetMasterItem"));
    SetConfigItem = PopupMenu->addAction(UsersText(4460, "Set global config"));
    SetConfigItem->setObjectName(QStringLiteral("SetConfigItem"));
    SetConfigItem->setCheckable(true);

    connect(DelBtn, &QToolButton::clicked, this, &TSyncUsersDlg::DelBtnClick);
    connect(SetMasterItem, &QAction::triggered, this, &TSyncUsersDlg::SetMasterItemClick);
    connect(SetConfigItem, &QAction::triggered, this, &TSyncUsersDlg::SetConfigItemClick);
    connect(UsersTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    connect(UsersTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
        // With both entries hidden the menu would open empty, so it is not opened at all.
        if (!UsersTree->currentItem() ||
            (!SetMasterItem->isVisible() && !SetConfigItem->isVisible()))
            return;
        PopupMenu->popup(UsersTree->viewport()->mapToGlobal(P));
    });
    connect(UsersTree->header(), &QHeaderView::sectionClicked, this, [this](int Column) {
        const bool same = UsersTree->sortColumn() == Column;
        const Qt::SortOrder order = same && UsersTree->header()->sortIndicatorOrder() ==
                                                Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        UsersTree->sortItems(Column, same ? order : Qt::AscendingOrder);
    });
    connect(StatusBar, &QLabel::linkActivated, this, [this] { UndoConfig(); });
}

// A null file is allowed: the list is then empty and disabled, with the error label over it.
void TSyncUsersDlg::SetSyncFile(TQozFile *File)
{
    fSyncFile = File;
    LoadUsers();
}

void TSyncUsersDlg::LoadUsers()
{
    // The state is reset first because this also runs as a reload after a refused change, and
    // values of the former list must not survive.
    fIsMaster = false;
    fConfigUUID.clear();
    fConfigUser.clear();
    fMaxVer = 0;
    // INT_MAX stands for no participant read yet, so the first version read replaces it.
    fMinVer = INT_MAX;
    UsersTree->setUpdatesEnabled(false);
    UsersTree->setSortingEnabled(false);
    UsersTree->clear();
    const QString own = fSyncFile ? fSyncFile->GetFileGUID() : QString();
    // ListSyncUsers calls the function for the participants, and its result tells whether the list
    // could be read. A missing file counts as unreadable.
    const bool listed =
        fSyncFile && fSyncFile->ListSyncUsers([&](const TSyncUserData &U) {
            auto *row = new TUserRow;
            row->Rec = U;
            UsersTree->addTopLevelItem(row);
            if (U.IsConfigMaster) {
                fConfigUUID = U.UUID;
                fConfigUser = U.User;
            }
            // Being the master means that the master entry carries the id of this very file;
            // another participant marked as master does not count.
            if (U.IsMaster && U.UUID == own)
                fIsMaster = true;
            fMinVer = std::min(fMinVer, U.DBVersion);
            fMaxVer = std::max(fMaxVer, U.DBVersion);
        });
    // Painting waits until the list is complete, because a row counts as older by comparison with
    // fMaxVer. With versions 7 and then 9, the first row would still look current while it is
    // being read.
    for (int i = 0; i < UsersTree->topLevelItemCount(); ++i)
        PaintRow(UsersTree->topLevelItem(i));
    ErrLbl->setVisible(!listed);
    UsersTree->setEnabled(listed);
    if (!listed) {
        // The viewport begins below the header, so the label leaves the column titles free. The
        // minimum of 20 keeps the size positive while the tree is still very small.
        const QRect r = UsersTree->viewport()->geometry();
        ErrLbl->setGeometry(10, r.top() + 2, std::max(20, UsersTree->width() - 20),
                            std::max(20, r.height() - 6));
    }
    // Older participants first when not everybody has the same version.
    if (fMinVer != INT_MAX && fMinVer != fMaxVer)
        UsersTree->sortItems(-1, Qt::AscendingOrder);
    UsersTree->setUpdatesEnabled(true);
    for (int c = 0; c < UsersTree->columnCount(); ++c)
        UsersTree->resizeColumnToContents(c);
    // Makes the first row current, so that the actions have a target from the start.
    if (QTreeWidgetItem *first = UsersTree->topLevelItem(0)) {
        UsersTree->setCurrentItem(first);
        first->setSelected(true);
    }
    // Called directly too, since an empty list makes no row current and would leave the buttons as
    // they were.
    UpdateActions();
}

// Returns a copy, which stays valid when the row is deleted or the list loaded again. A null item
// gives a default record.
TSyncUserData TSyncUsersDlg::UserOf(const QTreeWidgetItem *Item) const
{
    return Item ? static_cast<const TUserRow *>(Item)->Rec : TSyncUserData{};
}

// Gives the first row with this id, or null if none has it.
QTreeWidgetItem *TSyncUsersDlg::RowOf(const QString &UUID) const
{
    for (int i = 0; i < UsersTree->topLevelItemCount(); ++i)
        if (static_cast<TUserRow *>(UsersTree->topLevelItem(i))->Rec.UUID == UUID)
            return UsersTree->topLevelItem(i);
    return nullptr;
}

// Derives texts, font, colour and hint from the row's record and fMaxVer, and sets all of them
// each time. It can therefore be repeated on a row whose role has changed.
void TSyncUsersDlg::PaintRow(QTreeWidgetItem *Item)
{
    auto *row = static_cast<TUserRow *>(Item);
    const TSyncUserData &u = row->Rec;
    row->setText(colName, u.User);
    row->setText(colConnected, u.LinkTimeStamp.isValid() ? TimeText(u.LinkTimeStamp) : QString());
    // A sync time earlier than the connection belongs to a former connection. Connected at 14:00
    // with a last sync at 09:00 the same day, the participant shows "Never".
    const bool neverRan = !u.SyncTimeStamp.isValid() ||
                          (u.LinkTimeStamp.isValid() && u.SyncTimeStamp < u.LinkTimeStamp);
    row->setText(colLastSync, neverRan ? UsersText(3944, "Never") : TimeText(u.SyncTimeStamp));
    row->setText(colVersion, u.AppVersion > 0 ? IntToVersion(u.AppVersion) : QString());
    // Measured against the highest version in this list and not against the running program.
    const bool older = u.DBVersion < fMaxVer;
    QFont f = UsersTree->font();
    f.setBold(u.IsMaster || u.IsConfigMaster);
    // Stays empty for ordinary rows, which removes a colour left from an earlier painting.
    QBrush fg;
    // Being older takes precedence over sharing settings, here and in the hint below; the bold
    // font still marks the role.
    if (older)
        fg = QColor(0xB0, 0x5A, 0x00);
    else if (u.IsConfigMaster)
        fg = UsersTree->palette().highlight();
    const QString hint =
        older ? UsersText(4491, "This participant runs an older version of the program: "
                                "changes it cannot read wait until it is updated.")
        : u.IsConfigMaster
            ? UsersText(4465, "Shares its settings with the other participants")
            : QString();
    for (int c = 0; c < UsersTree->columnCount(); ++c) {
        row->setFont(c, f);
        row->setForeground(c, fg);
        row->setToolTip(c, hint);
    }
}

// Removing takes the master role of this file, besides a current row in a readable list.
bool TSyncUsersDlg::CanDelete() const
{
    return UsersTree->currentItem() && UsersTree->isEnabled() && fIsMaster;
}

// Unlike the other two checks, this one does not ask for fIsMaster: a participant that is not the
// master can also pass the role on, or take it.
bool TSyncUsersDlg::CanSetMaster() const
{
    const QTreeWidgetItem *row = UsersTree->currentItem();
    return row && !UserOf(row).IsMaster;
}

// Settings can be shared from a participant on the same system only, and by the master only;
// ConfigSharing has to be on as well.
bool TSyncUsersDlg::CanSetConfig() const
{
    const QTreeWidgetItem *row = UsersTree->currentItem();
    return row && ConfigSharing && fIsMaster && UserOf(row).OS == kOwnSyncOS;
}

QString TSyncUsersDlg::StatusText() const
{
    return StatusBar->text();
}

// Takes finished HTML. An empty text also hides the icon, and Info chooses between the information
// and the warning symbol.
void TSyncUsersDlg::SetStatus(const QString &Html, bool Info)
{
    StatusBar->setText(Html);
    if (Html.isEmpty()) {
        StatusImg->hide();
        return;
    }
    QIcon icon;
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Falls back to the style's own symbol if the icon cannot be loaded.
    if (!LoadResIconForDPI(icon, QLatin1String(Info ? "MISC_ICON_%s0" : "MISC_ICON_%s1"), dpi,
                           32, false))
        icon = style()->standardIcon(Info ? QStyle::SP_MessageBoxInformation
                                          : QStyle::SP_MessageBoxWarning);
    StatusImg->setPixmap(icon.pixmap(ScaleFor96(16, this)));
    StatusImg->show();
}

void TSyncUsersDlg::UpdateActions()
{
    QTreeWidgetItem *row = UsersTree->currentItem();
    DelBtn->setEnabled(CanDelete());
    SetMasterItem->setVisible(CanSetMaster());
    SetConfigItem->setVisible(CanSetConfig());
    // Without the test for an empty id, a row that has no id itself would be ticked while nobody
    // shares settings.
    SetConfigItem->setChecked(row && UserOf(row).UUID == fConfigUUID && !fConfigUUID.isEmpty());
    // The warning for an older participant replaces whatever the line says. On other rows a text
    // with a link stays, so it outlasts a move through the list, while plain text is cleared.
    if (row && UserOf(row).DBVersion < fMaxVer)
        SetStatus(UsersText(4491, "This participant runs an older version of the program: "
                                  "changes it cannot read wait until it is updated.")
                      .toHtmlEscaped(),
                  false);
    else if (!StatusBar->text().contains(QLatin1String("<a ")))
        SetStatus(QString(), false);
}

bool TSyncUsersDlg::AskYes(const QString &Text, bool YesDefault)
{
    const QString caption = UsersText(840, "Note");
    // If set, this function answers in place of the message box and receives the same caption,
    // text and default.
    if (Ask)
        return Ask(caption, Text, YesDefault);
    return ShowMessageBox(this, Text, caption,
                          MB_YESNO | MB_ICONQUESTION | (YesDefault ? 0 : MB_DEFBUTTON2)) == IDYES;
}

void TSyncUsersDlg::DelBtnClick()
{
    QTreeWidgetItem *row = UsersTree->currentItem();
    if (!CanDelete() || !fSyncFile)
        return;
    const TSyncUserData u = UserOf(row);
    // The row of this computer is not unlinked here. After a yes the dialog ends with
    // ResultStopSync, which tells the caller what was chosen.
    if (u.IsLocal) {
        if (AskYes(UsersText(3961, "Stop synchronising this phrase file?"), true))
            done(ResultStopSync);
        return;
    }
    if (!AskYes(UsersText(3943, "Remove this participant from the shared phrase file? It "
                                "connects afresh on its next run."),
                false))
        return;
    // If the removal is refused, the row stays and the list is left as it is.
    if (!fSyncFile->ForceUnLinkUser(u.UUID))
        return;
    // Taken before the row is deleted, as it cannot be looked up afterwards.
    const int index = UsersTree->indexOfTopLevelItem(row);
    delete row;
    const int count = UsersTree->topLevelItemCount();
    if (count > 0) {
        // The row that moves up becomes current, or the new last one. Deleting index 3 of four
        // rows leaves three, and min(3, 2) selects index 2.
        QTreeWidgetItem *next = UsersTree->topLevelItem(std::min(index, count - 1));
        UsersTree->setCurrentItem(next);
        next->setSelected(true);
    }
    UsersTree->setFocus();
    // Also covers the case that no row is left, where the delete button has to be disabled.
    UpdateActions();
}

void TSyncUsersDlg::SetMasterItemClick()
{
    QTreeWidgetItem *row = UsersTree->currentItem();
    if (!CanSetMaster() || !fSyncFile)
        return;
    const TSyncUserData u = UserOf(row);
    if (!AskYes(UsersText(3947, "Make this participant the sync master? From then on it keeps "
                                "the list of participants and the shared copy."),
                false))
        return;
    // A refusal means that the list shown may be out of date, so it is read again.
    if (!fSyncFile->SetSyncMaster(u.UUID)) {
        LoadUsers();
        return;
    }
    // Passing the role to another participant ends it here, and with it the right to remove
    // participants or to share settings.
    fIsMaster = u.UUID == fSyncFile->GetFileGUID();
    for (int i = 0; i < UsersTree->topLevelItemCount(); ++i) {
        auto *row = static_cast<TUserRow *>(UsersTree->topLevelItem(i));
        // Sets the mark on the chosen row and takes it from all others, which keeps a single
        // master in the list. A plain repaint is then enough, without reading the list again.
        row->Rec.IsMaster = row->Rec.UUID == u.UUID;
        PaintRow(row);
    }
    UpdateActions();
}

// An empty UUID ends the sharing. The callers have checked fSyncFile, which is used here without a
// test.
bool TSyncUsersDlg::ApplyConfig(const QString &UUID, const QString &User)
{
    if (!fSyncFile->SetSyncConfig(UUID)) {
        LoadUsers();
        return false;
    }
    // Read before fConfigUser is overwritten, because the message about the end of sharing names
    // the participant who shared until now.
    const QString previous = fConfigUser;
    PrevConfigUUID = fConfigUUID;
    PrevConfigUser = fConfigUser;
    fConfigUUID = UUID;
    fConfigUser = User;
    for (int i = 0; i < UsersTree->topLevelItemCount(); ++i) {
        auto *row = static_cast<TUserRow *>(UsersTree->topLevelItem(i));
        // An empty UUID marks no row, not even one whose own id is empty.
        row->Rec.IsConfigMaster = !UUID.isEmpty() && row->Rec.UUID == UUID;
        PaintRow(row);
    }
    const QString text =
        UUID.isEmpty()
            ? UsersText(4469, "The settings of %s are no longer shared. <a href=\"undo\">Undo</a>")
            : UsersText(4468, "The settings of %s are shared now. <a href=\"undo\">Undo</a>");
    // Escaped because the status line is rich text: a name such as <b> has to appear as typed.
    QString name = (UUID.isEmpty() ? previous : User).toHtmlEscaped();
    QString html = text;
    html.replace(QStringLiteral("%s"), name);
    SetStatus(html, true);
    // Comes after SetStatus, whose text survives because it has a link. If the current row is an
    // older participant, though, the version warning takes its place.
    UpdateActions();
    return true;
}

void TSyncUsersDlg::SetConfigItemClick()
{
    QTreeWidgetItem *row = UsersTree->currentItem();
    if (!CanSetConfig() || !fSyncFile)
        return;
    const TSyncUserData u = UserOf(row);
    // Choosing the participant whose settings are shared already turns the sharing off, which
    // ApplyConfig receives as an empty id.
    const bool off = u.UUID == fConfigUUID;
    const QString id = off ? QString() : u.UUID;
    if (!off && !fConfigUUID.isEmpty()) {
        QString question = UsersText(4461, "The settings of %s are shared with everybody now. "
                                           "Share the settings of %s instead?");
        const int first = question.indexOf(QStringLiteral("%s"));
        if (first >= 0)
            question.replace(first, 2, fConfigUser);
        // The search goes on behind the inserted name, so a %s within that name is not taken for
        // the second placeholder. In the English text the first is at 16, and with a name of five
        // letters the search resumes at 21.
        const int second = question.indexOf(QStringLiteral("%s"), first + fConfigUser.size());
        if (second >= 0)
            question.replace(second, 2, u.User);
        if (!AskYes(question, false)) {
            // Qt ticks a checkable entry before it reports the click, so after a no the tick has
            // to be taken back.
            SetConfigItem->setChecked(false);
            return;
        }
    }
    ApplyConfig(id, off ? QString() : u.User);
}

void TSyncUsersDlg::UndoConfig()
{
    if (!fSyncFile || !fIsMaster)
        return;
    ApplyConfig(PrevConfigUUID, PrevConfigUser);
}

// Treats the Delete key in the list as a click on the delete button. The key is swallowed even
// while the button is disabled, so the tree does not see it; everything else goes to QDialog.
bool TSyncUsersDlg::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == UsersTree && E->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(E)->key() == Qt::Key_Delete) {
        if (DelBtn->isEnabled())
            DelBtnClick();
        return true;
    }
    return QDialog::eventFilter(Watched, E);
}

} // namespace bvx
