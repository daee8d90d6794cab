/*
 * Runs the settings dialog: a tree on the left picks one page of a stacked widget, and page groups
 * fill the pages with controls and move values between them and the host's settings. A page number
 * is at once the index into the page table, the stack and fPages, and it is stored in each tree
 * node, so these orders must agree. Showing the window loads the settings, rebuilds the tree and
 * selects SwitchToTab; OK asks the groups for consent, then saves. PrepareBubbleHelp leaves a
 * pending help balloon that a timer started on window activation, or ShowHelpHint, later displays.
 * OptsLoading and BuildingOptions are raised while code, not the user, is changing the controls or
 * the tree.
 */
#include "dialogs/settings_window.h"

#include "dialogs/settings_page_group.h"
#include "foundation/logger.h"
#include "settings/settings.h"
#include "ui/balloons.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

namespace bvx
{

// The position of a row is the page number, so a row may move only together with the sp constants
// and the fallback titles. An empty help keyword means that the Help button does nothing on that
// page.
const std::array<TSettingsPageInfo, spPageCount> &SettingsPageTable()
{
    // Each row holds the object name of the page widget, the text number of its title and the help
    // keyword. Object names are also written to the log by PageShown.
    static const std::array<TSettingsPageInfo, spPageCount> table = {{
        {"FeaturesTab", 350, "features_settings"},
        {"HotkeysTab", 351, "hotkey_settings"},
        {"DialogsTab", 352, "dialogs_settings"},
        {"SoundsTab", 353, "sounds_settings"},
        {"SyncTab", 354, "settings_database"},
        {"TranslateTab", 367, "translation_settings"},
        {"NetworkTab", 355, "network_settings"},
        {"PopupTab", 356, "popup_settings"},
        {"PopupColorsTab", 357, "popup_appearance_settings"},
        {"PopupHotkeysTab", 358, "popup_hotkey_settings"},
        {"QuickSearchTab", 359, "popup_search_settings"},
        {"AutolearnExpertTab", 360, "autolearn_settings"},
        {"ExpertTab", 362, "expert_settings"},
        {"ExpertOutputTab", 363, "expert_output_settings"},
        {"DelaysTab", 365, "delay_settings"},
        {"ExpertMiscTab", 366, "expert_format_settings"},
        {"AITextTab", 388, "ai_settings"},
        {"HiddenTab", 367, ""},
        {"AIPresetsTab", 318, "ai_presets"},
        {"GlossariesTab", 319, "translation_settings"},
        {"AICustomTab", 345, "ai_custominstructions"},
        {"TransIgnoreTab", 346, "translation_settings"},
        {"TransPromptTab", 347, ""},
    }};
    return table;
}

namespace
{

// English titles of the pages, for a language library without them.
const char *PageTitleFallback(int Page)
{
    // Same order as SettingsPageTable: the title at index n is used when text number TitleText of
    // row n has no translation.
    static const char *const titles[spPageCount] = {
        "Features",       "Hotkeys",      "Dialogs",
        "Sounds",         "Database",     "Translation",
        "Network",        "Pop-up menu",  "Appearance",
        "Pop-up hotkeys", "Quick search", "Auto-learn",
        "Expert",         "Output",       "Delays",
        "Formats",        "AI text",      "Translation",
        "AI presets",     "Glossaries",   "Custom instructions",
        "Ignored words",  "Prompt"};
    return Page >= 0 && Page < spPageCount ? titles[Page] : "";
}

// Balloon number -> object name of the control it points at.
const char *BubbleControlName(int BubbleHelp)
{
    // The names must equal the object names the page groups give their controls, because
    // PrepareBubbleHelp looks them up with findChild. A number without a case gives null and so no
    // balloon. Two numbers may share a control and still differ in text: 26 and 37 both point at
    // qsGroup, but use texts 2543 and 2554.
    switch (BubbleHelp) {
    case 0:
        return "BeforeCharsEdit";
    case 1:
        return "AfterCharsEdit";
    case 2:
        return "RefineEdit";
    case 3:
        return "NoCapsCheck";
    case 4:
        return "ExecEdit";
    case 5:
    case 9:
        return "DoNetworkCheck";
    case 7:
        return "DoCCCheck";
    case 8:
        return "ProxyGroup";
    case 10:
        return "AutoSkipCheck";
    case 13:
        return "CorrectCheck";
    case 14:
        return "SyncGroup";
    case 15:
        return "DoLUPCheck";
    case 17:
        return "EnterCheck";
    case 18:
        return "MailGroup";
    case 19:
        return "ToolsBtn";
    case 20:
        return "PopupModeCombo";
    case 21:
        return "SortCheck";
    case 25:
        return "ExtraKeyEdit";
    case 26:
    case 37:
        return "qsGroup";
    case 27:
        return "PopupPosCombo";
    case 28:
        return "PosCombo";
    case 29:
        return "AccCheck";
    case 31:
        return "PopRangeCombo";
    case 34:
        return "DelaysGroup";
    case 35:
        return "MethodGroup";
    case 36:
        return "KbkRadio";
    case 38:
        return "AppsGroup2";
    case 39:
        return "DoLSCheck";
    case 40:
        return "BackupGroup";
    case 41:
        return "PopupHintCheck";
    default:
        return nullptr;
    }
}

// Fills only the first "%s" and returns the text unchanged when there is none, so a translation
// that dropped the placeholder still works. "a %s b %s" with "x" gives "a x b %s".
QString FillFirst(QString Text, const QString &Value)
{
    const qsizetype at = Text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        Text.replace(at, 2, Value);
    return Text;
}

} // namespace

// Delegates with the standard page groups; the other constructor lets the caller supply its own
// set.
TSettingsForm::TSettingsForm(TSettingsHost Host, QWidget *Parent)
    : TSettingsForm(std::move(Host), MakeSettingsPageGroups(), Parent)
{
}

// The order matters: the frame creates the empty pages, and only then can the groups put their
// controls on them. Settings are not loaded here but each time the window is shown.
TSettingsForm::TSettingsForm(TSettingsHost Host,
                             std::vector<std::unique_ptr<TSettingsPageGroup>> Groups,
                             QWidget *Parent)
    : QDialog(Parent), fHost(std::move(Host))
{
    setObjectName(QStringLiteral("SettingsForm"));
    SkipLang = true;
    BuildingOptions = false;
    CreateFrame();
    CreateGroups(std::move(Groups));
    // Single shot with a delay of 500 ms, so repeated activations restart the wait instead of
    // queuing several balloons.
    BubbleTimer.setSingleShot(true);
    BubbleTimer.setInterval(500);
    connect(&BubbleTimer, &QTimer::timeout, this, [this] { ShowPendingBubble(); });
    // Kept in a replaceable function, so that import and export can run without the real file
    // dialog. An empty string means that the user cancelled.
    ChooseSettingsFile = [this](bool Save, const QString &Dir, const QString &Filter) {
        return Save ? QFileDialog::getSaveFileName(this, QString(), Dir, Filter)
                    : QFileDialog::getOpenFileName(this, QString(), Dir, Filter);
    };
    UpdateCaption();
    SkipLang = false;
}

TSettingsForm::~TSettingsForm() = default;

// The host must have supplied its settings object before a page group asks for it, as the pointer
// is dereferenced directly.
TSettings &TSettingsForm::Settings() const
{
    return *fHost.Settings;
}

void TSettingsForm::CreateFrame()
{
    setSizeGripEnabled(false);
    setFixedSize(ScaleFor96(775, this), ScaleFor96(451, this));
    SetObjectTag(this, 348);

    auto *top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    OptionsTree = new QTreeWidget(this);
    OptionsTree->setObjectName(QStringLiteral("OptionsTree"));
    OptionsTree->setFixedWidth(ScaleFor96(175, this));
    OptionsTree->setHeaderHidden(true);
    OptionsTree->setRootIsDecorated(false);
    OptionsTree->setIndentation(27);
    OptionsTree->setItemsExpandable(false);
    OptionsTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OptionsTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree's nodes carry the pages; collapsing is refused.
    connect(OptionsTree, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem *Item) { Item->setExpanded(true); });
    // Connected before any node exists; BuildOptionsTree therefore has to raise BuildingOptions
    // while it clears and refills the tree.
    connect(OptionsTree, &QTreeWidget::currentItemChanged, this,
            &TSettingsForm::TreeSelectionChanged);
    top->addWidget(OptionsTree);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    top->addLayout(right, 1);

    OptPageControl = new QStackedWidget(this);
    OptPageControl->setObjectName(QStringLiteral("OptPageControl"));
    right->addWidget(OptPageControl, 1);
    // Pages enter the stack and fPages in table order. This is what allows setCurrentIndex to be
    // called with a page number and PageIndex to give one back.
    for (int i = 0; i < spPageCount; ++i) {
        const TSettingsPageInfo &info = SettingsPageTable()[size_t(i)];
        auto *page = new QWidget(OptPageControl);
        page->setObjectName(QString::fromLatin1(info.Name));
        SetObjectTag(page, info.TitleText);
        // PageLayout casts the layout of a page to QBoxLayout, so a page must keep a box layout.
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(ScaleFor96(8, this), ScaleFor96(8, this), ScaleFor96(8, this),
                                   0);
        layout->setSpacing(ScaleFor96(6, this));
        OptPageControl->addWidget(page);
        fPages.push_back(page);
    }

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *buttons = new QHBoxLayout(Panel2);
    buttons->setContentsMargins(ScaleFor96(8, this), ScaleFor96(6, this), ScaleFor96(8, this),
                                ScaleFor96(8, this));
    buttons->setSpacing(ScaleFor96(6, this));
    ToolsBtn = new QToolButton(Panel2);
    ToolsBtn->setObjectName(QStringLiteral("ToolsBtn"));
    ToolsBtn->setText(AppTextOr(693, "Tools"));
    SetObjectTag(ToolsBtn, 693);
    // With this mode the arrow part opens the menu by itself, while a click on the body only emits
    // clicked, which is handled below.
    ToolsBtn->setPopupMode(QToolButton::MenuButtonPopup);
    ToolsBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolsPopup = new QMenu(ToolsBtn);
    ToolsPopup->setObjectName(QStringLiteral("ToolsPopup"));
    DefItem = ToolsPopup->addAction(AppTextOr(703, "Defaults..."));
    DefItem->setObjectName(QStringLiteral("DefItem"));
    SetObjectTag(DefItem, 703);
    ToolsPopup->addSeparator();
    ImpItem = ToolsPopup->addAction(AppTextOr(698, "Import settings..."));
    ImpItem->setObjectName(QStringLiteral("ImpItem"));
    SetObjectTag(ImpItem, 698);
    ExpItem = ToolsPopup->addAction(AppTextOr(699, "Export settings..."));
    ExpItem->setObjectName(QStringLiteral("ExpItem"));
    SetObjectTag(ExpItem, 699);
    ToolsBtn->setMenu(ToolsPopup);
    connect(DefItem, &QAction::triggered, this, &TSettingsForm::DefItemClick);
    connect(ImpItem, &QAction::triggered, this, &TSettingsForm::ImpItemClick);
    connect(ExpItem, &QAction::triggered, this, &TSettingsForm::ExpItemClick);
    // The body of the split button opens the menu only in the hidden mode.
    connect(ToolsBtn, &QToolButton::clicked, this, [this] {
        if (fHost.ShowHidden)
            ToolsPopup->popup(ToolsBtn->mapToGlobal(QPoint(0, ToolsBtn->height())));
    });
    buttons->addWidget(ToolsBtn);
    buttons->addStretch(1);

    OkBtn = new QPushButton(AppTextOr(700, "&OK"), Panel2);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    SetObjectTag(OkBtn, 700);
    // Enter presses this button when no other button of the dialog takes the key.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(AppTextOr(701, "&Cancel"), Panel2);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    SetObjectTag(CancelBtn, 701);
    HelpBtn = new QPushButton(AppTextOr(816, "&Help"), Panel2);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    SetObjectTag(HelpBtn, 816);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addSpacing(ScaleFor96(2, this));
    buttons->addWidget(HelpBtn);
    connect(OkBtn, &QPushButton::clicked, this, &TSettingsForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    // Does nothing without an active page, without an installed help hook or for a page whose
    // keyword is empty, such as HiddenTab.
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        const int page = ActivePage();
        if (page < 0 || !THelpButton::HelpHook())
            return;
        const char *keyword = SettingsPageTable()[size_t(page)].HelpKeyword;
        if (*keyword)
            THelpButton::HelpHook()(QString::fromLatin1(keyword));
    });
    right->addWidget(Panel2);
}

// Takes ownership of the groups and has each one build its controls. A null entry is allowed,
// which is why the loops over fGroups test the pointer.
void TSettingsForm::CreateGroups(std::vector<std::unique_ptr<TSettingsPageGroup>> Groups)
{
    // Stored before Build runs, so that a group calling back into the form finds the full list.
    // The stretch is added after all groups are done; added earlier, it would end up above
    // controls that a later group appends to the same page.
    fGroups = std::move(Groups);
    for (auto &g : fGroups)
        if (g)
            g->Build(*this);
    // Every page's controls sit at its top.
    for (int i = 0; i < spPageCount; ++i)
        PageLayout(i)->addStretch(1);
}

// Gives null for a number out of range, which PageLayout passes on as a null layout.
QWidget *TSettingsForm::Page(int Index) const
{
    return Index >= 0 && Index < int(fPages.size()) ? fPages[size_t(Index)] : nullptr;
}

// Matches the page widget itself, not a control inside it; PrepareBubbleHelp climbs the parents
// until one matches. Returns -1 for anything else, including null.
int TSettingsForm::PageIndex(const QWidget *Page) const
{
    for (size_t i = 0; i < fPages.size(); ++i)
        if (fPages[i] == Page)
            return int(i);
    return -1;
}

QBoxLayout *TSettingsForm::PageLayout(int Index) const
{
    QWidget *p = Page(Index);
    return p ? static_cast<QBoxLayout *>(p->layout()) : nullptr;
}

int TSettingsForm::ActivePage() const
{
    return PageIndex(OptPageControl->currentWidget());
}

// The first group that claims the page wins. Null means that nobody owns it, and callers then skip
// the page's reset or shown step.
TSettingsPageGroup *TSettingsForm::OwnerOf(int Page) const
{
    for (const auto &g : fGroups)
        if (g && g->Owns(Page))
            return g.get();
    return nullptr;
}

// Refills the controls of all groups from the settings, replacing whatever they showed. It runs on
// each real show of the window and after a successful import.
void TSettingsForm::LoadSettings()
{
    ColorsChanged = false;
    const bool was = OptsLoading;
    OptsLoading = true;
    // The destructor puts the flag back on every way out, even when a Load throws. It restores the
    // earlier value rather than false, so a call made while loading is already in progress does
    // not end the outer state too soon.
    struct TRestore {
        bool &Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{OptsLoading, was};
    for (auto &g : fGroups)
        if (g)
            g->Load(*this);
    UpdateCaption();
}

// Passes the result on to every group without looking at it; each group decides whether it
// concerns its pages.
void TSettingsForm::UpdateCheckEnded(int Error)
{
    for (auto &g : fGroups)
        if (g)
            g->UpdateCheckEnded(*this, Error);
}

// Writes the controls of all groups into the settings without asking CanClose. The closing paths
// ask first; an export does not.
void TSettingsForm::SaveSettings()
{
    for (auto &g : fGroups)
        if (g)
            g->Save(*this);
}

// The suffix is appended after the placeholder is filled, so it follows the program version in the
// title.
void TSettingsForm::UpdateCaption()
{
    QString caption = FillFirst(AppTextOr(348, "Settings - %s"), fHost.ProgramVersion);
    if (fHost.AdminMode)
        caption += AppTextOr(2470, " (administrator)");
    setWindowTitle(caption);
}

// The form's own pass runs first and the groups follow, so a group can correct or add texts that
// the general translation does not reach.
void TSettingsForm::Translate()
{
    // Combo lists are replaced by the translation; their choices stay.
    std::vector<std::pair<QComboBox *, int>> combos;
    // The choices have to be collected before the translation, since replacing a list loses its
    // current index. An index that no longer fits the new list is not restored, while -1 passes
    // the test and keeps the list without a choice.
    for (QComboBox *c : findChildren<QComboBox *>())
        combos.emplace_back(c, c->currentIndex());
    AppLanguage().Translate(this);
    for (auto &[c, index] : combos)
        if (index < c->count())
            c->setCurrentIndex(index);
    for (auto &g : fGroups)
        if (g)
            g->Translate(*this);
    for (int i = 0; i < OptionsTree->topLevelItemCount(); ++i) {
        // Recursive, so child nodes are covered at any depth; a std::function is needed because
        // the lambda calls itself. Titles are looked up by the page number in the node, so neither
        // the nodes nor the selection change.
        std::function<void(QTreeWidgetItem *)> retitle = [&](QTreeWidgetItem *n) {
            const int page = n->data(0, Qt::UserRole).toInt();
            n->setText(
                0, AppTextOr(SettingsPageTable()[size_t(page)].TitleText, PageTitleFallback(page)));
            for (int c = 0; c < n->childCount(); ++c)
                retitle(n->child(c));
        };
        retitle(OptionsTree->topLevelItem(i));
    }
    UpdateCaption();
}

// Maps the numbers callers use to pages; they are not page numbers themselves. For example 6
// selects spExpert, and 11 and 12 both select spAutolearnExpert. An unlisted value, -1 included,
// leaves SwitchToTab alone, so the window opens on the page it was last closed on.
void TSettingsForm::SetSwitchToTabIndex(int Value)
{
    switch (Value) {
    case 0:
        SwitchToTab = spFeatures;
        break;
    case 5:
        SwitchToTab = spTranslate;
        break;
    case 6:
        SwitchToTab = spExpert;
        break;
    case 11:
    case 12:
        SwitchToTab = spAutolearnExpert;
        break;
    case 15:
        SwitchToTab = spAIPresets;
        break;
    case 16:
        SwitchToTab = spAIText;
        break;
    case 17:
        SwitchToTab = spQuickSearch;
        break;
    case 18:
        SwitchToTab = spHidden;
        break;
    default:
        break;
    }
}

// Only records what to show; the caller then shows the window or, if it is already open, calls
// ShowHelpHint. A negative argument means "not given", and with both negative just the earlier
// request is dropped.
void TSettingsForm::PrepareBubbleHelp(int BubbleHelp, int ATab)
{
    BubbleCtrl = nullptr;
    BubbleTextInd = -1;
    if (BubbleHelp < 0 && ATab < 0)
        return;
    if (const char *name = BubbleHelp >= 0 ? BubbleControlName(BubbleHelp) : nullptr) {
        BubbleCtrl = findChild<QWidget *>(QString::fromLatin1(name));
        // Text numbers run parallel to balloon numbers: 20 finds PopupModeCombo and gives text
        // 2537. If the control does not exist the text stays -1, which also keeps the timer from
        // starting.
        if (BubbleCtrl)
            BubbleTextInd = 2517 + BubbleHelp;
    }
    SetSwitchToTabIndex(ATab);
    if (BubbleCtrl) {
        // The page that holds the control, directly or inside containers.
        for (QWidget *w = BubbleCtrl; w; w = w->parentWidget()) {
            const int page = PageIndex(w);
            if (page >= 0) {
                // Overrides the page chosen through ATab, because a balloon needs its control to
                // be visible.
                SwitchToTab = page;
                break;
            }
        }
    }
}

// For a window that is already visible. The page must be selected first, as ShowPendingBubble
// drops a balloon whose control is hidden.
void TSettingsForm::ShowHelpHint()
{
    SelectPage(SwitchToTab);
    ShowPendingBubble();
}

// Shows the recorded balloon at most once: the request is copied and cleared before the checks, so
// a balloon that cannot be shown now is dropped and does not appear at a later activation.
void TSettingsForm::ShowPendingBubble()
{
    // A QPointer turns null if the control is destroyed, which the check below treats like no
    // request.
    QPointer<QWidget> ctrl = BubbleCtrl;
    const int text = BubbleTextInd;
    BubbleCtrl = nullptr;
    BubbleTextInd = -1;
    if (!ctrl || text < 0 || !ctrl->isVisible() || !ctrl->parentWidget() ||
        !ctrl->parentWidget()->isVisible())
        return;
    const QString msg = AppLanguage().TranslateStr(text);
    if (msg.isEmpty())
        return;
    // A group box is large, so the balloon points at a spot of one pixel on its top edge, 24
    // scaled units from the left; other controls are passed whole.
    if (qobject_cast<QGroupBox *>(ctrl)) {
        const QPoint at = ctrl->mapToGlobal(QPoint(ScaleFor96(24, this), 0));
        ShowHelpBubbleAt(QRect(at, QSize(1, 1)), msg, false, bpNone, false, -1);
    } else {
        ShowHelpBubble(ctrl, msg, false, true, -1);
    }
}

// A node belongs to its parent or to the tree, so clear() in BuildOptionsTree deletes it. The page
// number under Qt::UserRole is the only link from a node to its page.
QTreeWidgetItem *TSettingsForm::AddNode(QTreeWidgetItem *Parent, int Page)
{
    auto *n = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(OptionsTree);
    n->setText(0, AppTextOr(SettingsPageTable()[size_t(Page)].TitleText, PageTitleFallback(Page)));
    n->setData(0, Qt::UserRole, Page);
    return n;
}

// Rebuilt on each show, since the optional pages depend on what the host's engines offer at that
// moment.
void TSettingsForm::BuildOptionsTree()
{
    // Remembers a position, not a page. Where AI text has no custom instructions node, position 7
    // is Translation; once that node appears, 7 is the custom instructions page. showEvent selects
    // by page number afterwards.
    const int remembered = std::max(0, SelectedNodeIndex());
    // Clearing and filling can change the current item, and TreeSelectionChanged would otherwise
    // switch pages in the middle of the rebuild.
    BuildingOptions = true;
    OptionsTree->clear();
    // A callback the host did not set counts as false, and its page gets no node.
    auto has = [](const std::function<bool()> &F) { return F && F(); };
    AddNode(nullptr, spFeatures);
    AddNode(nullptr, spHotkeys);
    AddNode(nullptr, spDialogs);
    // With Tallowpen set, these nodes and the colours page are left out. The pages still exist in
    // the stack with their controls, and they are still loaded and saved.
    if (!fHost.Tallowpen) {
        AddNode(nullptr, spSounds);
        AddNode(nullptr, spSync);
        QTreeWidgetItem *ai = AddNode(nullptr, spAIText);
        AddNode(ai, spAIPresets);
        if (has(fHost.TextEngineHasCustomInstructions))
            AddNode(ai, spAICustom);
        QTreeWidgetItem *trans = AddNode(nullptr, spTranslate);
        if (has(fHost.TranslateEngineHasIgnoredWords))
            AddNode(trans, spTransIgnore);
        if (has(fHost.TranslateEngineHasGlossaries))
            AddNode(trans, spGlossaries);
        AddNode(nullptr, spNetwork);
    }
    QTreeWidgetItem *popup = AddNode(nullptr, spPopup);
    if (!fHost.Tallowpen)
        AddNode(popup, spPopupColors);
    AddNode(popup, spPopupHotkeys);
    AddNode(popup, spQuickSearch);
    AddNode(nullptr, spAutolearnExpert);
    QTreeWidgetItem *expert = AddNode(nullptr, spExpert);
    AddNode(expert, spExpertOutput);
    AddNode(expert, spDelays);
    AddNode(expert, spExpertMisc);
    OptionsTree->expandAll();
    BuildingOptions = false;
    // Must follow the reset of BuildingOptions, or the selection would be ignored and no page
    // shown.
    SelectPageByIndex(remembered);
}

namespace
{
// Visits a parent before its children, top to bottom as the tree displays them. A Visit that
// returns false ends the whole walk, not just the current branch.
void PreOrder(QTreeWidget *Tree, const std::function<bool(QTreeWidgetItem *)> &Visit)
{
    std::function<bool(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
        if (!Visit(n))
            return false;
        for (int i = 0; i < n->childCount(); ++i)
            if (!walk(n->child(i)))
                return false;
        return true;
    };
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        if (!walk(Tree->topLevelItem(i)))
            return;
}
} // namespace

// Counts the nodes ahead of the current one in display order, starting at 0; -1 when nothing is
// selected. SelectPageByIndex is its counterpart.
int TSettingsForm::SelectedNodeIndex() const
{
    QTreeWidgetItem *cur = OptionsTree->currentItem();
    if (!cur)
        return -1;
    int index = 0, found = -1;
    PreOrder(OptionsTree, [&](QTreeWidgetItem *n) {
        if (n == cur) {
            found = index;
            return false;
        }
        ++index;
        return true;
    });
    return found;
}

// The page numbers in display order, which differs from numeric order. Pages without a node do not
// appear.
std::vector<int> TSettingsForm::TreePages() const
{
    std::vector<int> pages;
    PreOrder(OptionsTree, [&](QTreeWidgetItem *n) {
        pages.push_back(n->data(0, Qt::UserRole).toInt());
        return true;
    });
    return pages;
}

void TSettingsForm::SelectPageByIndex(int NodeIndex)
{
    // A negative index, as SelectedNodeIndex returns for no selection, selects the first node.
    NodeIndex = std::max(0, NodeIndex);
    int index = 0;
    QTreeWidgetItem *target = nullptr, *last = nullptr;
    PreOrder(OptionsTree, [&](QTreeWidgetItem *n) {
        last = n;
        // Compares before counting on, so index 0 is the first node. In a tree of 11 nodes, index
        // 12 never matches and last ends up as the eleventh node. An empty tree leaves both
        // pointers null and nothing is selected.
        if (index++ == NodeIndex) {
            target = n;
            return false;
        }
        return true;
    });
    // Fewer nodes than before: the last one.
    if (!target)
        target = last;
    if (target)
        OptionsTree->setCurrentItem(target);
}

// Numbers out of range are ignored, and so is a page whose node was left out of the tree, apart
// from the two special pages below; the current page then stays.
void TSettingsForm::SelectPage(int Index)
{
    if (Index < 0 || Index >= spPageCount)
        return;
    QTreeWidgetItem *target = nullptr;
    PreOrder(OptionsTree, [&](QTreeWidgetItem *n) {
        if (n->data(0, Qt::UserRole).toInt() == Index) {
            target = n;
            return false;
        }
        return true;
    });
    if (target) {
        // The tree sends no change signal for a node that is already current, so the work for a
        // shown page is started directly here.
        if (OptionsTree->currentItem() == target)
            PageShown(Index);
        else
            OptionsTree->setCurrentItem(target); // shows the page
    } else if (Index == spHidden || Index == spTransPrompt) {
        // Pages without a node are reached by code only.
        OptPageControl->setCurrentIndex(Index);
        // Switching the stack does not touch the tree, so no signal arrives that would call this.
        PageShown(Index);
    }
}

void TSettingsForm::TreeSelectionChanged(QTreeWidgetItem *Current, QTreeWidgetItem *Previous)
{
    if (BuildingOptions)
        return;
    if (!Current) {
        // A selection of no node is refused.
        if (Previous && OptionsTree->indexOfTopLevelItem(Previous) >= 0)
            OptionsTree->setCurrentItem(Previous);
        return;
    }
    // The node's number is used as the stack index. PageShown then gets the page that is really
    // active, read back from the stack.
    OptPageControl->setCurrentIndex(Current->data(0, Qt::UserRole).toInt());
    PageShown(ActivePage());
}

// Logs the page, schedules a report of its fields and finally tells the owning group that its page
// is on view. The group is told at once, without waiting for the delayed report.
void TSettingsForm::PageShown(int Index)
{
    if (Index >= 0 && Index < spPageCount)
        Log.Add(QStringLiteral("Settings page: ") +
                QLatin1String(SettingsPageTable()[size_t(Index)].Name));
    // Where the page's choice lists and check boxes stand on the screen and
    // what they show,
    // for the debug log once the page is laid out.
    if (Index >= 0 && Index < spPageCount && Page(Index))
        QTimer::singleShot(200, this, [this, Index] {
            // The user may have changed the page or closed the window within the 200 ms, so
            // everything is checked again. Using the form as the timer's context drops the call if
            // the form is destroyed first.
            QWidget *page = Page(Index);
            if (!page || ActivePage() != Index || !isVisible())
                return;
            QStringList fields;
            for (QComboBox *c : page->findChildren<QComboBox *>())
                if (!c->objectName().isEmpty() && c->isVisible()) {
                    const QPoint at = c->mapToGlobal(c->rect().center());
                    // Produces entries such as "SortCheck 640,300=1": object name, screen
                    // position, then the current index of a list or 1 or 0 for a check box.
                    fields << QStringLiteral("%1 %2,%3=%4")
                                  .arg(c->objectName())
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(c->currentIndex());
                }
            for (QCheckBox *c : page->findChildren<QCheckBox *>())
                if (!c->objectName().isEmpty() && c->isVisible()) {
                    // Near the left end, where the box itself normally is; the centre of a wide
                    // check box could lie on empty space beside its label.
                    const QPoint at = c->mapToGlobal(QPoint(8, c->height() / 2));
                    fields << QStringLiteral("%1 %2,%3=%4")
                                  .arg(c->objectName())
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(c->isChecked() ? 1 : 0);
                }
            // And where each page's entry of the page list is.
            for (QTreeWidgetItemIterator it(OptionsTree); *it; ++it) {
                const int page = (*it)->data(0, Qt::UserRole).toInt();
                const QRect r = OptionsTree->visualItemRect(*it);
                // An empty rectangle means that the node has no place in the view at present.
                if (page < 0 || page >= spPageCount || r.isEmpty())
                    continue;
                const QPoint at = OptionsTree->viewport()->mapToGlobal(r.center());
                fields << QStringLiteral("page:%1 %2,%3")
                              .arg(QLatin1String(SettingsPageTable()[size_t(page)].Name))
                              .arg(at.x())
                              .arg(at.y());
            }
            if (!fields.isEmpty())
                Log.Add(QStringLiteral("Settings fields: ") + fields.join(u' '));
        });
    if (TSettingsPageGroup *g = OwnerOf(Index))
        g->PageShown(*this, Index);
}

void TSettingsForm::showEvent(QShowEvent *E)
{
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Loading again then would throw away edits the user has not saved.
    if (!E->spontaneous()) {
        LoadSettings();
        BuildOptionsTree();
        // Comes last because it needs the nodes from BuildOptionsTree, and because the groups
        // should have loaded their values before PageShown reaches them.
        SelectPage(SwitchToTab);
    }
    QDialog::showEvent(E);
}

void TSettingsForm::hideEvent(QHideEvent *E)
{
    // Minimising must not count as closing, so the groups are told only when the program itself
    // hides the window.
    if (!E->spontaneous()) {
        BubbleTimer.stop();
        for (auto &g : fGroups)
            if (g)
                g->Hidden(*this);
        // The window reopens on the page it was closed on.
        SwitchToTab = ActivePage();
    }
    QDialog::hideEvent(E);
}

bool TSettingsForm::event(QEvent *E)
{
    if (E->type() == QEvent::WindowActivate) {
        // The update dialog keeps the front while it is open.
        QWidget *update = nullptr;
        // The class is recognised by its meta-object name, including the namespace. If the class
        // is renamed this string has to follow, since the compiler cannot notice a mismatch.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("bvx::TUpdateSelDlg"))
                update = w;
        if (update) {
            update->raise();
            update->activateWindow();
        } else if (BubbleTextInd >= 0) {
            // The delay gives the window time to come to the front and lay out the page before the
            // balloon is placed. While an update dialog is visible the request stays pending until
            // a later activation.
            BubbleTimer.start();
        }
    }
    return QDialog::event(E);
}

// Has no effect on a page that no group owns, so DefItemClick can run through all page numbers.
void TSettingsForm::ResetPage(int Index)
{
    if (TSettingsPageGroup *g = OwnerOf(Index))
        g->Reset(*this, Index);
}

// Any answer but Yes, the preselected No included, changes nothing. With "All pages" ticked, the
// pages without a tree node are reset as well.
void TSettingsForm::DefItemClick()
{
    TCheckBoxDlgResult r;
    ShowCheckBoxDlgEx(this, AppTextOr(840, "Note"),
                      AppTextOr(817, "Do you want to restore the default settings of this page?"),
                      AppTextOr(2240, "All pages"), false, DlgButtons({dbYes, dbNo}), dbNo, 0, 0,
                      r);
    if (r.ModalResult != mrYes)
        return;
    // Marks the control changes made by the resets as not coming from the user, and afterwards
    // restores the earlier value as LoadSettings does.
    const bool was = OptsLoading;
    OptsLoading = true;
    if (r.Checked) {
        for (int i = 0; i < spPageCount; ++i)
            ResetPage(i);
    } else {
        ResetPage(ActivePage());
    }
    OptsLoading = was;
}

// Used as the starting folder for both import and export.
QString TSettingsForm::SettingsFileFolder() const
{
    if (fHost.Portable)
        return fHost.UserDataFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void TSettingsForm::ImpItemClick()
{
    const QString file = ChooseSettingsFile(
        false, SettingsFileFolder(), AppTextOr(696, "Settings files (*.xml);;All files (*)"));
    if (file.isEmpty())
        return;
    // A host without an import function is reported like a failed import, and the controls keep
    // their values.
    if (!fHost.ImportSettings || !fHost.ImportSettings(file)) {
        ShowMessageBox(this, AppTextOr(695, "The settings file could not be loaded."),
                       AppTextOr(825, "Error"), MB_OK | MB_ICONERROR);
        return;
    }
    // The import changed the settings behind the controls; without this, the page would show the
    // old values and OK would write them back.
    LoadSettings();
}

void TSettingsForm::ExpItemClick()
{
    const QString file = ChooseSettingsFile(
        true, SettingsFileFolder(), AppTextOr(696, "Settings files (*.xml);;All files (*)"));
    if (file.isEmpty())
        return;
    // The controls are written to the settings first, so that the export can include changes not
    // yet confirmed with OK. A cancelled file dialog returns before this and saves nothing.
    SaveSettings();
    if (!fHost.ExportSettings || !fHost.ExportSettings(file))
        ShowMessageBox(this, AppTextOr(4800, "The settings could not be written to this file."),
                       AppTextOr(825, "Error"), MB_OK | MB_ICONERROR);
}

// Each condition is tested only if those before it hold, so the question appears just in
// administrator mode with a global configuration and dialog 31 enabled. Any answer but Yes closes
// the window as Cancel does, without saving.
void TSettingsForm::OkBtnClick()
{
    // A shared global configuration in force: the administrator confirms.
    if (fHost.AdminMode && fHost.GlobalConfig && IsDlgEnabled(31) &&
        ShowOptionalMsgDlgOwned(this, 31, {}) != mrYes) {
        done(IDCANCEL);
        return;
    }
    for (auto &g : fGroups)
        if (g && !g->CanClose(*this))
            return;
    // Reached only after every group has agreed. One refusal leaves the window open with nothing
    // written, so there is no half-saved state from a group that objects late.
    SaveSettings();
    done(IDOK);
}

// Closes with a result code chosen by the caller, after the same round of consent as OK; if a
// group refuses, the window stays open and the code is never returned.
void TSettingsForm::CloseWithFolder(int Result)
{
    for (auto &g : fGroups)
        if (g && !g->CanClose(*this))
            return;
    SaveSettings();
    done(Result);
}

} // namespace bvx
