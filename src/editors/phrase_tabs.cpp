// The tabs of the phrase panel: phrases kept open above the content, each
// tab locked or not, opened, reused, closed and switched like browser pages.
// Tab changes and closes finish in a queued call, after the tab bar has
// done its own work.
#include "editors/phrase_frame.h"

#include <QSplitter>

#include "phrasedata/data_utils.h"

#include "foundation/text_shortening.h"
#include "phrasedata/nodes.h"
#include "ui/theme_icons.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QDropEvent>
#include <QMimeData>
#include <QSplitter>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>

namespace bvx
{

namespace
{
// Keeps a tab bar, a parallel list of locks and the frame's loaded phrase in step. Each tab holds
// a pointer to its phrase as tab data, and TabLocks one flag per tab at the same index, so a
// removed tab must lose its lock too. A change made by the user reaches DoPhraseTabsChange through
// a queued call; bookkeeping changes run under fSettingTab, which the signal handler skips.
// Closing a single tab removes it from the bar first, then TabRemoved settles the lock, the
// selection and the loaded phrase.
constexpr int kTabMinChars = 18, kTabMaxChars = 48;

QString FrameTabText(int Id, const char *English)
{
    const QString s = TranslateStr(Id);
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}
} // namespace

void TPhraseFrame::CreateTabs()
{
    auto *bar = new QHBoxLayout(TabPanel);
    bar->setContentsMargins(8, 2, 4, 0);
    PhraseTabs = new QTabBar(TabPanel);
    PhraseTabs->setObjectName(QStringLiteral("PhraseTabs"));
    PhraseTabs->setTabsClosable(true);
    PhraseTabs->setExpanding(false);
    PhraseTabs->setElideMode(Qt::ElideNone);
    PhraseTabs->setUsesScrollButtons(true);
    PhraseTabs->setDocumentMode(true);
    PhraseTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    PhraseTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->addWidget(PhraseTabs, 1);
    LockTabBtn = new QToolButton(TabPanel);
    LockTabBtn->setObjectName(QStringLiteral("LockTabBtn"));
    LockTabBtn->setCheckable(true);
    LockTabBtn->setAutoRaise(true);
    bar->addWidget(LockTabBtn, 0, Qt::AlignRight);
    // Tied to clicked, not toggled, because UpdateLockButton calls setChecked, and a toggled
    // handler would then flip the lock again.
    connect(LockTabBtn, &QToolButton::clicked, this, &TPhraseFrame::ToggleTabLock);

    // QTabBar emits this signal for changes made by code too, removals and the first addTab
    // included, so fSettingTab filters those out and the -1 of an empty bar is ignored.
    connect(PhraseTabs, &QTabBar::currentChanged, this, [this](int Index) {
        if (fSettingTab || Index < 0)
            return;
        // A tab the user chose: the frame follows once the bar has finished.
        ClickedTabIndex = Index;
        // SkipTabChange drops one queued change: a close raises it so that a change still waiting
        // in the queue does not load a phrase before TabRemoved has settled which tab to show.
        QMetaObject::invokeMethod(this, [this] {
            if (SkipTabChange)
                SkipTabChange = false;
            else
                DoPhraseTabsChange(true);
        }, Qt::QueuedConnection);
    });
    // Closing a tab other than the active one remembers the active phrase, so that it can be made
    // current again; closing the active one leaves the choice of neighbour to the bar.
    connect(PhraseTabs, &QTabBar::tabCloseRequested, this, [this](int Index) {
        const int active = PhraseTabs->currentIndex();
        PrevActiveTab = active != Index ? TabData(active) : nullptr;
        SkipTabChange = true;
        RemoveTabQuietly(Index);
        QMetaObject::invokeMethod(this, [this, Index] {
            SkipTabChange = false;
            TabRemoved(Index);
        }, Qt::QueuedConnection);
    });
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("TabPopup"));
    CloseTabAct = menu->addAction(QString());
    CloseTabAct->setObjectName(QStringLiteral("CloseTabAct"));
    CloseTabAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    CloseOtherTabsAct = menu->addAction(QString());
    CloseOtherTabsAct->setObjectName(QStringLiteral("CloseOtherTabsAct"));
    CloseOtherTabsAct->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    // Shown in the menu; the keys themselves act through the current-tab command.
    for (QAction *a : {CloseTabAct, CloseOtherTabsAct})
        a->setShortcutContext(Qt::WidgetShortcut);
    // ClickedTabIndex is read when the command fires, not now; the context menu handler sets it to
    // the tab under the pointer, which need not be the current one.
    connect(CloseTabAct, &QAction::triggered, this, [this] { CloseTab(ClickedTabIndex); });
    connect(CloseOtherTabsAct, &QAction::triggered, this, [this] { CloseOtherTabs(ClickedTabIndex); });
    connect(PhraseTabs, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &Pos) {
        const int index = PhraseTabs->tabAt(Pos);
        if (index < 0)
            return;
        PrevActiveTab = TabData(PhraseTabs->currentIndex());
        ClickedTabIndex = index;
        menu->popup(PhraseTabs->mapToGlobal(Pos));
    });
    CloseCurrentTabAct = new QAction(this);
    CloseCurrentTabAct->setObjectName(QStringLiteral("CloseCurrentTabAct"));
    CloseCurrentTabAct->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)});
    CloseCurrentTabAct->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(CloseCurrentTabAct);
    connect(CloseCurrentTabAct, &QAction::triggered, this, &TPhraseFrame::CloseCurrentTab);

    // A double click on the description label opens or closes the phrase's tab.
    DescLbl->installEventFilter(this);
    // Dragging over a tab shows its phrase; a dropped phrase opens in a tab.
    TabPanel->setAcceptDrops(true);
    PhraseTabs->setAcceptDrops(true);
    TabPanel->installEventFilter(this);
    PhraseTabs->installEventFilter(this);
    ClearTabs();
}

bool TPhraseFrame::TabBarDragEvent(QObject *Watched, QEvent *Event)
{
    if (Watched != PhraseTabs && Watched != TabPanel)
        return false;
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(Event);
        e->setDropAction(Qt::CopyAction);
        e->accept();
        // Positions arrive relative to the watched widget, so they go through TabPanel's
        // coordinates before being tested against the bar.
        const QPoint at = static_cast<QWidget *>(Watched)->mapTo(TabPanel, e->position().toPoint());
        const QPoint onTabs = PhraseTabs->mapFrom(TabPanel, at);
        fMouseOnTabPanel = PhraseTabs->rect().contains(onTabs);
        const int index = PhraseTabs->tabAt(onTabs);
        // This switch is not covered by fSettingTab, so the currentChanged handler takes it as a
        // click and queues the loading of the phrase.
        if (index >= 0 && index != PhraseTabs->currentIndex())
            PhraseTabs->setCurrentIndex(index);
        return true;
    }
    case QEvent::DragLeave:
        fMouseOnTabPanel = false;
        return true;
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(Event);
        e->setDropAction(Qt::CopyAction);
        e->accept();
        fMouseOnTabPanel = false;
        // A node of our trees, or a text naming one by its unique path.
        TCustomQozData *node = TreeDropNode ? TreeDropNode(e->mimeData()) : nullptr;
        if (!node && e->mimeData()->hasText()) {
            node = FindActiveDataByPath(e->mimeData()->text().trimmed());
            if (node && node->IsInTrash())
                node = nullptr;
        }
        if (node)
            AddTabData(node, true, true);
        return true;
    }
    default:
        return false;
    }
}

bool TPhraseFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (TabBarDragEvent(Watched, Event) || ItemMouseEvent(Watched, Event) ||
        ViewsEvent(Watched, Event))
        return true;
    if (Watched == DescLbl && Event->type() == QEvent::MouseButtonDblClick && curData) {
        if (TabExists(curData))
            RemoveTabForData(curData);
        else
            AddTabData(curData, true, true);
        return true;
    }
    // The tags' width follows the room beside the description.
    // After the splitter has taken the new width (once for a burst of resizes).
    if (Watched == TagPanel && Event->type() == QEvent::Resize && !fTagResizePending) {
        fTagResizePending = true;
        QMetaObject::invokeMethod(this, [this] {
            fTagResizePending = false;
            TagPanelResized();
        }, Qt::QueuedConnection);
    }
    // A double click on the splitter gives the tags their own width again.
    if (Event->type() == QEvent::MouseButtonDblClick && TagSplitter && Watched == TagSplitter->handle(1)) {
        AutoSizeTagView();
        return true;
    }
    return TBaseDataFrame::eventFilter(Watched, Event);
}

int TPhraseFrame::TabsCount() const { return PhraseTabs->count(); }

// Null means either an index out of range or a tab without a phrase, so callers that must tell
// them apart check the index first.
TCustomQozData *TPhraseFrame::TabData(int Index) const
{
    if (Index < 0 || Index >= PhraseTabs->count())
        return nullptr;
    return static_cast<TCustomQozData *>(PhraseTabs->tabData(Index).value<void *>());
}

// Returns the first tab with this phrase, or -1; null gives -1 too and so never finds an empty
// tab.
int TPhraseFrame::TabIndexOf(TCustomQozData *Data) const
{
    if (!Data)
        return -1;
    for (int i = 0; i < PhraseTabs->count(); ++i)
        if (TabData(i) == Data)
            return i;
    return -1;
}

QString TPhraseFrame::TabCaption(TCustomQozData *Data, int Length) const
{
    if (!Data)
        return QString();
    return ShortenText(Data->NonEmptyDescription(), Length, 8, 6, u"/\\");
}

void TPhraseFrame::SetTab(int Index, TCustomQozData *Data)
{
    // The pointer goes in as void* made from TCustomQozData*, and TabData casts it back to that
    // same type; storing another pointer type here would break the cast. The tab does not own the
    // phrase.
    PhraseTabs->setTabData(Index, QVariant::fromValue(static_cast<void *>(Data)));
    const QString caption = TabCaption(Data, kTabMinChars);
    PhraseTabs->setTabText(Index, caption);
    // The whole description where the caption is shortened.
    const QString desc = Data ? Data->NonEmptyDescription() : QString();
    PhraseTabs->setTabToolTip(Index, caption.trimmed() != desc.trimmed() ? desc : QString());
}

// Removes only the tab: TabLocks still has the old entry, so the caller must drop it next, before
// locks are read by index again.
void TPhraseFrame::RemoveTabQuietly(int Index)
{
    const TFlagScope setting(fSettingTab);
    PhraseTabs->removeTab(Index);
}

void TPhraseFrame::SetCurrentTab(int Index)
{
    const TFlagScope setting(fSettingTab);
    PhraseTabs->setCurrentIndex(Index);
}

// Opens Data in a tab of its own. With no tabs yet and phrase A loaded, adding B first gives A an
// unlocked tab 0 and then B tab 1, so the phrase that was on view keeps a place in the bar.
void TPhraseFrame::AddTabData(TCustomQozData *Data, bool Select, bool Lock)
{
    if (!Data || (Data == curData && !TabPanel->isHidden())) {
        if (Lock)
            LockActiveTab();
        return;
    }
    TabPanel->show();
    {
        // CanAddTab keeps the second call from reusing the unlocked tab that the first has just
        // made current.
        const TFlagScope adding(CanAddTab);
        if (curData && !TabExists(curData))
            ActivateTabWithData(curData, true, false);
        ActivateTabWithData(Data, Select, Lock);
    }
    if (Select)
        DoPhraseTabsChange(true);
}

// Tries in turn the tab already showing Data, an empty active tab, an unlocked active tab, another
// empty tab, and at last a new tab. Does nothing while the panel is hidden, which is why
// AddTabData shows it first.
void TPhraseFrame::ActivateTabWithData(TCustomQozData *Data, bool Select, bool Lock)
{
    if (TabPanel->isHidden() || !Data)
        return;
    const int shown = TabIndexOf(Data);
    if (shown >= 0) {
        SetTab(shown, Data);
        if (Select) {
            SetCurrentTab(shown);
            ClickedTabIndex = shown;
        }
        if (Lock) {
            TabLocks[shown] = true;
            UpdateLockButton();
        }
        UpdateTabs();
        return;
    }
    const int active = PhraseTabs->currentIndex();
    if (active >= 0 && !TabData(active)) {
        SetTab(active, Data);
        ClickedTabIndex = active;
        UpdateTabs();
        return;
    }
    // With CanAddTab off, a phrase replaces the one in the unlocked active tab; a locked tab keeps
    // its phrase and the search goes on.
    if (!CanAddTab && active >= 0 && !TabLocked(active)) {
        // The unlocked active tab shows the new phrase.
        if (Lock)
            TabLocks[active] = true;
        SetTab(active, Data);
        UpdateTabs();
        return;
    }
    for (int i = 0; i < PhraseTabs->count(); ++i)
        if (!TabData(i)) {
            SetTab(i, Data);
            SetCurrentTab(i);
            ClickedTabIndex = i;
            if (Lock)
                TabLocks[i] = true;
            UpdateTabs();
            return;
        }
    int index;
    {
        // Adding to an empty bar makes the new tab current and emits currentChanged, which must
        // not count as a click.
        const TFlagScope setting(fSettingTab);
        index = PhraseTabs->addTab(QString());
    }
    SetTab(index, Data);
    TabLocks << Lock;
    if (Select)
        SetCurrentTab(index);
    UpdateTabs();
}

void TPhraseFrame::DoPhraseTabsChange(bool)
{
    const int active = PhraseTabs->currentIndex();
    if (active < 0)
        return;
    ClickedTabIndex = active;
    SkipTabChange = false;
    TCustomQozData *node = TabData(active);
    if (node != curData) {
        if (!node) {
            LoadData(nullptr, 0, true, false, false);
        } else if (!SelectItemInTree || !SelectItemInTree(node, true) || curData != node) {
            // Reached when the tree callback is unset, fails, or leaves curData on another phrase.
            // Saving goes first, while the outgoing phrase is still the current one.
            SaveData();
            LoadData(node, 0, true, false, false);
        }
    }
    UpdateTabs();
}

void TPhraseFrame::CloseCurrentTab()
{
    const int active = PhraseTabs->currentIndex();
    if (TabPanel->isHidden() || active < 0)
        return;
    // A tab menu opened and dismissed may have left a phrase here, and TabRemoved would jump to
    // it.
    PrevActiveTab = nullptr;
    RemoveTabQuietly(active);
    TabRemoved(active);
}

void TPhraseFrame::CloseTab(int Index)
{
    if (TabPanel->isHidden() || Index < 0 || Index >= PhraseTabs->count())
        return;
    RemoveTabQuietly(Index);
    TabRemoved(Index);
}

void TPhraseFrame::CloseOtherTabs(int Index)
{
    if (TabPanel->isHidden() || Index < 0 || Index >= PhraseTabs->count())
        return;
    // Taken before ClearTabs, which wipes the tab data. The kept phrase ends up loaded with no tab
    // and the panel hidden.
    TCustomQozData *keep = TabData(Index);
    ClearTabs();
    const bool selected = keep && SelectItemInTree && SelectItemInTree(keep, true);
    if (keep && (!selected || curData != keep) && curData != keep) {
        SaveData();
        LoadData(keep, 0, true, false, false);
    }
}

void TPhraseFrame::RemoveTabForData(TCustomQozData *Data)
{
    const int index = TabIndexOf(Data);
    if (index < 0)
        return;
    RemoveTabQuietly(index);
    TabRemoved(index);
}

// Drops each tab of Data and the remembered pointer to it. Unlike a close it does not call
// DoPhraseTabsChange, so no other phrase is loaded here.
void TPhraseFrame::ForgetTabData(TCustomQozData *Data)
{
    if (PrevActiveTab == Data)
        PrevActiveTab = nullptr;
    for (int i = TabIndexOf(Data); i >= 0; i = TabIndexOf(Data)) {
        RemoveTabQuietly(i);
        if (i < TabLocks.size())
            TabLocks.removeAt(i);
    }
    if (PhraseTabs->count() == 0)
        ClearTabs();
    else
        UpdateTabs();
}

// Second half of a close. The lock goes before DoPhraseTabsChange, which reads locks through
// UpdateTabs; when the last tab has gone, that call returns at once and ClearTabs hides the panel.
void TPhraseFrame::TabRemoved(int Index)
{
    RemoveTabLock(PrevActiveTab, Index);
    PrevActiveTab = nullptr;
    DoPhraseTabsChange(true);
    if (PhraseTabs->count() == 0)
        ClearTabs();
}

void TPhraseFrame::RemoveTabLock(TCustomQozData *PrevData, int Index)
{
    // Looked up by phrase, as the index may have moved: with A, B, C open and C active, closing A
    // puts C at 1 instead of 2. A phrase no longer in the bar gives -1, and the bar's own choice
    // stands.
    const int prev = TabIndexOf(PrevData);
    if (prev >= 0) {
        SetCurrentTab(prev);
        ClickedTabIndex = prev;
    }
    // Each remaining tab keeps its own lock.
    if (Index >= 0 && Index < TabLocks.size())
        TabLocks.removeAt(Index);
    while (TabLocks.size() > PhraseTabs->count())
        TabLocks.removeLast();
    UpdateTabs();
}

// Also sets the starting state for CreateTabs. The hidden panel makes ActivateTabWithData ignore
// calls until AddTabData shows it again.
void TPhraseFrame::ClearTabs()
{
    ClickedTabIndex = -1;
    {
        const TFlagScope setting(fSettingTab);
        while (PhraseTabs->count() > 0)
            PhraseTabs->removeTab(PhraseTabs->count() - 1);
    }
    TabLocks.clear();
    TabPanel->hide();
}

void TPhraseFrame::LockActiveTab()
{
    const int active = PhraseTabs->currentIndex();
    if (active >= 0 && active < TabLocks.size())
        TabLocks[active] = true;
    UpdateLockButton();
}

void TPhraseFrame::ToggleTabLock()
{
    const int active = PhraseTabs->currentIndex();
    if (active >= 0 && active < TabLocks.size())
        TabLocks[active] = !TabLocks[active];
    UpdateLockButton();
}

void TPhraseFrame::UpdateLockButton()
{
    const int active = PhraseTabs->currentIndex();
    if (active < 0)
        return;
    const bool locked = TabLocked(active);
    LockTabBtn->setChecked(locked);
    LockTabBtn->setIcon(locked ? ThemeIcon("changes-prevent", QStyle::SP_DialogNoButton, LockTabBtn)
                               : ThemeIcon("changes-allow", QStyle::SP_DialogYesButton, LockTabBtn));
    LockTabBtn->setToolTip(locked ? FrameTabText(0, "This tab keeps its phrase")
                                  : FrameTabText(0, "This tab shows the phrase selected next"));
}

void TPhraseFrame::UpdateTabs()
{
    UpdateLockButton();
    UpdateTabWidths();
}

void TPhraseFrame::UpdateTabWidths()
{
    const int count = PhraseTabs->count();
    if (count == 0)
        return;
    const QFontMetrics fm(PhraseTabs->font());
    int need = 0;
    for (int i = 0; i < count; ++i)
        if (TCustomQozData *d = TabData(i))
            need += fm.horizontalAdvance(d->NonEmptyDescription());
    // Sets aside 22 pixels at 96 dpi, so 33 at 144, for each tab and once more for the bar; the
    // result can be negative, which the minimum below absorbs.
    const int room = PhraseTabs->width() - (22 * logicalDpiX() / 96) * (count + 1);
    int chars = kTabMaxChars;
    // Shares the room equally, measured in widths of N. With 534 pixels for 2 tabs and an N of 9,
    // 534 / 2 / 9 gives 29 characters; 4 tabs in 490 pixels give 13, raised to kTabMinChars, 18.
    if (room < need)
        chars = std::max(kTabMinChars, room / count / std::max(1, fm.horizontalAdvance(u'N')));
    for (int i = 0; i < count; ++i)
        if (TCustomQozData *d = TabData(i)) {
            const QString caption = TabCaption(d, chars);
            PhraseTabs->setTabText(i, caption);
            PhraseTabs->setTabToolTip(i, caption.trimmed() != d->NonEmptyDescription().trimmed()
                                             ? d->NonEmptyDescription()
                                             : QString());
        }
}

} // namespace bvx
