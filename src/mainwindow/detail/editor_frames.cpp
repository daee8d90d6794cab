#include "mainwindow/detail/editor_frames.h"

#include "editors/extended_frame.h"
#include "editors/file_frame.h"
#include "editors/dyn_folder_frame.h"
#include "editors/dyn_source_dialog.h"
#include "editors/folder_frame.h"
#include "editors/paste_target_frame.h"
#include "editors/phrase_frame.h"
#include "editors/spell_checker.h"
#include "editors/var_sep_frames.h"
#include "expansion/event_monitor.h"
#include "expansion/trigger_autotext_row.h"
#include "expansion/trigger_list_frame.h"
#include "macroforms/richtext/html_view/web_browser_ex.h"
#include "macros/macro_menu.h"
#include "mainwindow/detail/edit_store.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/dynamic_folders.h"
#include "phrasefiles/extended_file.h"
#include "platform/desktop/launcher.h"
#include "ui/button_edit.h"
#include "ui/dialog_windows.h"
#include "ui/dpi_icons.h"
#include "ui/spin_edit.h"
#include "ui/tag_view.h"
#include "ui/theme_icons.h"

#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace bvx
{

namespace
{
// Hands the events of the objects it watches to one routine.
class TEventWatch : public QObject
{
public:
    explicit TEventWatch(std::function<void(QObject *, QEvent *)> On) : fOn(std::move(On)) {}
    bool eventFilter(QObject *O, QEvent *E) override
    {
        fOn(O, E);
        return QObject::eventFilter(O, E);
    }

private:
    std::function<void(QObject *, QEvent *)> fOn;
};
} // namespace

TEditorFrames::TEditorFrames(TPhraseViews *Views, std::function<void(const QString &)> Log)
    : fViews(Views), fLog(std::move(Log)), fPhraseFrame(new TPhraseFrame()), fTriggers(new TTriggersFrame())
{
    fPhraseFrame->setObjectName(QStringLiteral("DataFrame%1").arg(int(dtPhrase)));
    fPhraseFrame->SetDetailsVisible(true);
    fViews->DockFrame(fPhraseFrame);
    fPhraseFrame->hide();
    // The list takes the height of its rows, up to six of them; more scroll.
    fTriggers->OnTriggersChanged = [this](TTriggersFrame *, int NewHeight) {
        FitTriggers(NewHeight);
    };
    // The button that folds the list away, shown while the mouse is over it.
    fHoverBtn = new QToolButton(fTriggers->TopTriggerPanel);
    fHoverBtn->setObjectName(QStringLiteral("PanelHoverBtn"));
    fHoverBtn->setAutoRaise(true);
    fHoverBtn->hide();
    fHoverTimer.setSingleShot(true);
    fHoverTimer.setInterval(1000);
    // Both run only while these frames exist (the timer is theirs).
    QObject::connect(&fHoverTimer, &QTimer::timeout, &fHoverTimer, [this] {
        if (fTriggerPanelExpanded)
            fHoverBtn->hide();
    });
    QObject::connect(fHoverBtn, &QToolButton::clicked, &fHoverTimer,
                     [this] { SetTriggerPanelExpanded(!fTriggerPanelExpanded); });
    fHoverWatch = std::make_unique<TEventWatch>([this](QObject *O, QEvent *E) {
        switch (E->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            if (O == fHoverBtn)
                fHoverTimer.stop();
            else
                ShowHoverButton();
            break;
        case QEvent::Leave:
            if (O == fHoverBtn && fTriggerPanelExpanded)
                fHoverTimer.start();
            break;
        case QEvent::Resize:
            if (O == fTriggers->TopTriggerPanel)
                PlaceHoverButton();
            break;
        case QEvent::Move:
            if (O == fTriggers)
                LogHoverButton();
            break;
        default:
            break;
        }
    });
    fTriggers->TopTriggerPanel->setMouseTracking(true);
    for (QObject *o :
         {static_cast<QObject *>(fTriggers), static_cast<QObject *>(fTriggers->TopTriggerPanel),
          static_cast<QObject *>(fHoverBtn)})
        o->installEventFilter(fHoverWatch.get());
    ApplyTriggerPanel();
    fViews->DockFrame(fTriggers);
    // Without the editor above it (a folder, a file) the list starts at the top.
    if (QLayout *detail = fTriggers->parentWidget() ? fTriggers->parentWidget()->layout() : nullptr)
        detail->setAlignment(fTriggers, Qt::AlignTop);
    fTriggers->hide();
    CreatePanels();
    // The output target sits under the triggers.
    if (QLayout *own = fPhraseFrame->ClientPanel->layout())
        own->removeWidget(fPhraseFrame->TargetEdit);
    fViews->DockFrame(fPhraseFrame->TargetEdit);
    fPhraseFrame->TargetEdit->hide();
    // The wizard's trigger step points at the list docked under the editor.
    fPhraseFrame->TriggersControl = [this]() -> QWidget * { return fTriggers; };
    // A tab chosen in the editor selects its phrase in the tree, which loads it.
    fPhraseFrame->SelectItemInTree = [this](TCustomQozData *Node, bool) {
        return fViews->SelectDataNode(Node, true, true, false) >= 0;
    };
    // The "open the file" answer about an oversized picture.
    fPhraseFrame->OpenPath = [](const QString &Path) { return desktop::OpenWithDesktop(Path).Started(); };
    // The editor's "Insert Macro" menu: the program's macro menu, whose
    // entries insert into this editor.
    fPhraseFrame->BuildMacroMenuItems = [frame = fPhraseFrame](QMenu *Menu, int AllowedKinds, bool, bool) {
        bvx::BuildMacroMenuItems(Menu, TQozMacroTypes(AllowedKinds), false, QString(), frame->MacroMenuHandlers());
    };
}

void TEditorFrames::CreatePanels()
{
    fFileFrame = new TFileFrame();
    fFolderFrame = new TFolderFrame();
    fVarFrame = new TVarFrame();
    fSepFrame = new TSepFrame();
    fExtendedFrame = new TExtendedFrame();
    fDynFrame = new TDynFolderFrame();
    auto *box = qobject_cast<QBoxLayout *>(fTriggers->parentWidget() ? fTriggers->parentWidget()->layout() : nullptr);
    const std::pair<TBaseDataFrame *, int> panels[] = {
        {fFileFrame, dtFile}, {fFolderFrame, dtFolder}, {fVarFrame, dtVariable},
        {fSepFrame, dtSeparator}, {fExtendedFrame, dtExtendedFile}, {fDynFrame, dtDynamicFolder}};
    for (auto [panel, kind] : panels) {
        panel->setObjectName(QStringLiteral("DataFrame%1").arg(kind));
        panel->SetDetailsVisible(true);
        // Above the trigger list, which shows the item's triggers under it.
        if (box)
            box->insertWidget(box->indexOf(fTriggers), panel);
        else
            fViews->DockFrame(panel);
        panel->hide();
    }
    // Switched on from its panel: the item's triggers are listed at once.
    const auto activated = [this](TCustomQozData *Node) { LoadTriggers(Node); };
    fFileFrame->OnActivated = activated;
    fFolderFrame->OnActivated = activated;
    fExtendedFrame->OnActivated = activated;
    fDynFrame->OnActivated = activated;
    // The source dialog runs modally; where its fields stand goes to the
    // debug log once it is laid out.
    fDynFrame->RunSourceDialog = [this](TDynConnectionDlg *D) {
        QTimer::singleShot(300, D, [this, D] {
            if (!fLog || !D->isVisible())
                return;
            auto *file = dynamic_cast<TDynFileSettingsFrame *>(D->Frame());
            fLog(QStringLiteral("Source dialog fields: ") +
                 EditorFieldPoints({{QStringLiteral("SourceCombo"), D->SourceCombo},
                                    {QStringLiteral("FileEdit"), file ? static_cast<QWidget *>(file->FileEdit) : nullptr},
                                    {QStringLiteral("DescFieldCombo"), D->DescFieldCombo},
                                    {QStringLiteral("TextFieldCombo"), D->TextFieldCombo},
                                    {QStringLiteral("AtextFieldCombo"), D->AtextFieldCombo},
                                    {QStringLiteral("OKBtn"), D->OKBtn},
                                    {QStringLiteral("CancelBtn"), D->CancelBtn}}));
        });
        return RunModal(*D);
    };
    // Clear on exit belongs to the special file: stored at once.
    fExtendedFrame->OnClearChanged = [this](TCustomQozData *Node) {
        if (auto *file = dynamic_cast<TExtendedFile *>(Node)) {
            if (file->IsSQL())
                file->SaveAllSQL(true);
            else
                file->SaveFile();
        }
        if (fLog)
            fLog(PanelState());
    };
}

QString TEditorFrames::PanelState() const
{
    TExtendedFrame *f = fExtendedFrame;
    const auto on = [](const QWidget *W) { return W->isVisible() && W->isEnabled() ? 1 : 0; };
    return QStringLiteral("Panel fields: ") +
           EditorFieldPoints({{QStringLiteral("ClearCheck"), f->ClearCheck},
                              {QStringLiteral("DoFormatedCheck"), f->DoFormatedCheck},
                              {QStringLiteral("TrimCheck"), f->TrimCheck},
                              {QStringLiteral("DupsCheck"), f->DupsCheck},
                              {QStringLiteral("AutoColCheck"), f->AutoColCheck}}) +
           QStringLiteral(" | ClearOnExit=%1 PlainOnly=%2 TrimSpaces=%3 TrimAvailable=%4")
               .arg(f->ClearCheck->isChecked() ? 1 : 0)
               .arg(f->DoFormatedCheck->isChecked() ? 1 : 0)
               .arg(f->TrimCheck->isChecked() ? 1 : 0)
               .arg(on(f->TrimCheck));
}

QString TEditorFrames::DynPanelState() const
{
    TDynFolderFrame *f = fDynFrame;
    const TQozDynamicFolder *dyn = f->DynFolder();
    return QStringLiteral("Dynamic folder panel: ") +
           EditorFieldPoints({{QStringLiteral("SetupSourceBtn"), f->SetupSourceBtn},
                              {QStringLiteral("DynRefreshBtn"), f->DynRefreshBtn}}) +
           QStringLiteral(" | %1: %2 phrases from %3")
               .arg(dyn ? dyn->Description() : QString())
               .arg(dyn ? dyn->Count() : 0)
               .arg(dyn ? dyn->Source() : QString());
}

TBaseDataFrame *TEditorFrames::PanelFor(TCustomQozData *Item) const
{
    if (!Item)
        return nullptr;
    switch (Item->DataType()) {
    case dtMainFile:
    case dtFile:
        return fFileFrame;
    case dtFolder:
        return fFolderFrame;
    case dtVariable:
        return fVarFrame;
    case dtSeparator:
        return fSepFrame;
    case dtExtendedFile:
        return fExtendedFrame;
    case dtDynamicFolder:
        return fDynFrame;
    default:
        return nullptr;
    }
}

void TEditorFrames::InstallRibbonMacros(QToolBar *Bar)
{
    BuildMacroRibbonItems(Bar, [frame = fPhraseFrame](QAction *A) {
        const int tag = ObjectTag(A);
        if (tag == kCustomMacroEntry) {
            frame->DoInsertMacro(kCustomMacroEntry, -1);
            return;
        }
        const TRibbonMacroTag t = SplitRibbonMacroTag(tag);
        if (t.Kind == TRibbonMacroTag::rmMacro)
            frame->DoInsertMacro(t.Macro, -1);
        else if (t.Kind == TRibbonMacroTag::rmSubEntry)
            frame->DoInsertMacro(t.Macro, t.SubEntry);
    }, Bar, [dark = DarkAppTheme](int Index) { return RibbonImage(Index, dark); });
    // The buttons' keys are the phrase editor's, which takes them itself
    // while it has the focus: here they are only shown, and every other
    // field of the window (the find box, the description) keeps its keys.
    for (QAction *a : Bar->findChildren<QAction *>())
        if (!a->shortcut().isEmpty())
            a->setShortcutContext(Qt::WidgetShortcut);
}

void TEditorFrames::UpdateRibbonMacroImages(QToolBar *Bar)
{
    SetMacroRibbonImages(Bar,
                         [dark = DarkAppTheme](int Index) { return RibbonImage(Index, dark); });
}

TEditorFrames::~TEditorFrames() = default;

bool TEditorFrames::SetSpelling(const QString &Dict, const QString &UserDataFolder, bool Live)
{
    TSpellChecker &spell = fPhraseFrame->Spelling();
    fPhraseFrame->DoStopLiveSpelling();
    spell.Unload();
    if (Dict.isEmpty())
        return false;
    const QString dic = TSpellChecker::FindDictionary(Dict, TSpellChecker::DictionaryFolders());
    if (dic.isEmpty() || !spell.Load(dic)) {
        if (fLog)
            fLog(QStringLiteral("Spelling dictionary not found: ") + Dict);
        return false;
    }
    spell.SetCustomWordList(UserDataFolder + QStringLiteral("customdic_%1.txt").arg(spell.DictionaryName()));
    if (fLog)
        fLog(QStringLiteral("Spelling dictionary: ") + dic);
    if (Live)
        fPhraseFrame->DoStartLiveSpelling(false);
    return true;
}

bool TEditorFrames::HTMLViewFocused() const
{
    const QWidget *focus = QApplication::focusWidget();
    TWebBrowserEx *html = fPhraseFrame->HTMLMemo;
    return focus && html && (html == focus || html->isAncestorOf(focus));
}

void TEditorFrames::ShareFormatActions(const std::function<QAction *(const QString &)> &Named)
{
    // The window's edit commands act on the editor while it has the focus:
    // its rich view or its HTML page.
    if (QAction *plain = Named(QStringLiteral("EditPaste2")))
        QObject::connect(plain, &QAction::triggered, fPhraseFrame, [frame = fPhraseFrame] {
            if (frame->RichMemo->hasFocus())
                frame->DoPlainPaste();
        });
    for (const auto &[name, run] : {std::pair{"EditPaste", &TPhraseFrame::EditPasteExecute},
                                    std::pair{"EditCut", &TPhraseFrame::EditCutExecute},
                                    std::pair{"EditCopy", &TPhraseFrame::EditCopyExecute}})
        if (QAction *a = Named(QLatin1String(name)))
            QObject::connect(a, &QAction::triggered, fPhraseFrame, [this, run = run] {
                if (fPhraseFrame->RichMemo->hasFocus() || HTMLViewFocused())
                    (fPhraseFrame->*run)();
            });
    for (QAction *own : fPhraseFrame->RTFActionList()) {
        QAction *shared = Named(own->objectName());
        if (!shared || shared == own)
            continue;
        if (shared->text().isEmpty())
            shared->setText(own->text());
        shared->setCheckable(own->isCheckable());
        shared->setChecked(own->isChecked());
        QObject::connect(shared, &QAction::triggered, own, [own, shared] {
            // The editor decides the state; the window's own toggle is undone first.
            if (own->isCheckable()) {
                const QSignalBlocker block(shared);
                shared->setChecked(own->isChecked());
            }
            own->trigger();
        });
        QObject::connect(own, &QAction::toggled, shared, [shared](bool On) {
            const QSignalBlocker block(shared);
            shared->setChecked(On);
        });
    }
}

// Where the tag bar's add button stands, for the "Editor fields" log line.
static QString TagAddPoint(TTagView *Tags)
{
    if (!Tags || !Tags->isVisible() || Tags->AddBtnRect.isEmpty())
        return {};
    const QPoint p = Tags->mapToGlobal(Tags->AddBtnRect.center());
    return QStringLiteral(" TagAdd %1,%2").arg(p.x()).arg(p.y());
}

void TEditorFrames::LoadFrame(TCustomQozData *Item, int Tree)
{
    QStringList path;
    for (TCustomQozData *n = Item; n && n->DataType() != dtMainFile; n = n->ParentData())
        path.prepend(n->NonEmptyDescription());
    if (fLog)
        fLog(QStringLiteral("LoadFrame: %1 (%2)").arg(path.join(u'/')).arg(Tree));
    if (Item && Item->DataType() == dtPhrase) {
        fPhraseFrame->show();
        fPhraseFrame->LoadData(Item, 0, true, false, false);
    } else {
        fPhraseFrame->hide();
        fPhraseFrame->LoadData(nullptr, 0, true, false, false);
    }
    TBaseDataFrame *panel = PanelFor(Item);
    for (TBaseDataFrame *other : {static_cast<TBaseDataFrame *>(fFileFrame), static_cast<TBaseDataFrame *>(fFolderFrame),
                                  static_cast<TBaseDataFrame *>(fVarFrame), static_cast<TBaseDataFrame *>(fSepFrame),
                                  static_cast<TBaseDataFrame *>(fExtendedFrame), static_cast<TBaseDataFrame *>(fDynFrame)})
        if (other != panel) {
            other->hide();
            other->curData = nullptr;
        }
    fCurrentPanel = panel;
    if (panel) {
        panel->LoadData(Item, 0, true, false, false);
        panel->show();
    }
    LoadTriggers(Item);
    // Where a special file's options stand and how they are set, for the
    // debug log once the panel is laid out.
    if (fLog && Item && panel == fExtendedFrame)
        QTimer::singleShot(200, fExtendedFrame, [this] { fLog(PanelState()); });
    if (fLog && Item && panel == fDynFrame)
        QTimer::singleShot(200, fDynFrame, [this] {
            if (fDynFrame->curData)
                fLog(DynPanelState());
        });
    // Where the fields stand, for the debug log once the frame is laid out.
    if (fLog && Item)
        QTimer::singleShot(200, fPhraseFrame, [this] {
            auto *atext = fTriggers->SectionCount() > 0
                              ? qobject_cast<TTriggerAtextSectionFrame *>(fTriggers->Section(0))
                              : nullptr;
            fLog(
                QStringLiteral("Editor fields: ") +
                EditorFieldPoints({{QStringLiteral("DescEdit"), fPhraseFrame->DescEdit},
                                   {QStringLiteral("RichMemo"), fPhraseFrame->RichMemo},
                                   {QStringLiteral("Autotext"),
                                    atext ? static_cast<QWidget *>(atext->AbbrevEditEx) : nullptr},
                                   {QStringLiteral("AutotextOptions"),
                                    atext ? static_cast<QWidget *>(atext->ExpertBtn) : nullptr},
                                   {QStringLiteral("AddTrigger"), fTriggers->AddBtn},
                                   {QStringLiteral("ValueEdit"), fVarFrame->ValueEdit->Edit},
                                   {QStringLiteral("IncEdit"), fVarFrame->IncEdit->Edit},
                                   {QStringLiteral("Target"),
                                    fPhraseFrame->TargetEdit
                                        ? static_cast<QWidget *>(fPhraseFrame->TargetEdit->TrgCombo)
                                        : nullptr}}) +
                TagAddPoint(fPhraseFrame->TagView));
        });
}

void TEditorFrames::LoadTriggers(TCustomQozData *Item)
{
    fTriggersData = Item;
    auto *node = dynamic_cast<TQozData *>(Item);
    // Phrases, folders and phrase files have triggers; the trash has none,
    // and those of a switched-off folder or file are not edited.
    auto *folder = dynamic_cast<TCustomQozFolder *>(node);
    // A variable's triggers are edited while its folder is switched on.
    const bool shown = node && (node->DataType() == dtPhrase ||
                                (node->DataType() == dtVariable && node->ParentData() &&
                                 node->ParentData()->Active()) ||
                                (folder && !folder->IsTrashFolder() && node->IsActive(false)));
    if (!shown) {
        fTriggers->Clear();
        fTriggers->hide();
        return;
    }
    QString smart;
    if (auto *phrase = dynamic_cast<TQozPhrase *>(node))
        smart = phrase->GetPlainText(false);
    else
        smart = node->Description();
    // A folder's and a file's list offers no automatic pasting; a list of
    // a database item offers its options as the folder's defaults.
    fTriggers->SetShowAutopaste(!folder);
    fTriggers->SetIsFolder(folder != nullptr);
    fTriggers->SetShowInherit(TriggersShowInherit(node));
    // New autotexts take the options of the nearest folder that has
    // defaults, a folder its own unless they only say "as the parent".
    const TTriggerEvent *defs = nullptr;
    for (TCustomQozData *n = folder ? node : node->ParentData(); n && !defs; n = n->ParentData()) {
        defs = EventMonitor().GetDefaultsForData(n);
        if (defs && n == node)
            if (auto *own = dynamic_cast<const TAutotextEvent *>(defs); own && int(own->SimpleAutoMode()) == 3) {
                defs = nullptr;
                break;
            }
    }
    fTriggers->Load(node, smart, nullptr, node->CurrentTriggerLevel(), defs);
    fTriggers->show();
    // Folded away it stays so for the next item.
    if (!fTriggerPanelExpanded)
        ApplyTriggerPanel();
}

void TEditorFrames::FitTriggers(int NewHeight)
{
    if (!fTriggerPanelExpanded) {
        fTriggers->setFixedHeight(fTriggers->TopTriggerPanel->height());
        return;
    }
    const int top = fTriggers->TopTriggerPanel->height();
    const int row = (fTriggers->NeededHeight() - top) / std::max(1, fTriggers->SectionCount());
    fTriggers->setFixedHeight(std::min(NewHeight, top + 6 * row + 2));
}

void TEditorFrames::PlaceHoverButton()
{
    QWidget *top = fTriggers->TopTriggerPanel;
    const int s = top->height() - 2;
    fHoverBtn->setIconSize(QSize(s - 6, s - 6));
    fHoverBtn->setGeometry(top->width() - s - 4, 1, s, s);
}

void TEditorFrames::LogHoverButton()
{
    // Once for each place it shows at.
    const QPoint at = fHoverBtn->mapTo(fHoverBtn->window(), fHoverBtn->rect().center());
    if (!fHoverBtn->isVisible() || at == fHoverLogged || !fLog)
        return;
    fHoverLogged = at;
    fLog(QStringLiteral("Trigger panel button at %1,%2").arg(at.x()).arg(at.y()));
}

void TEditorFrames::ShowHoverButton()
{
    PlaceHoverButton();
    fHoverBtn->raise();
    fHoverBtn->show();
    LogHoverButton();
    if (fTriggerPanelExpanded)
        fHoverTimer.start();
}

void TEditorFrames::SetTriggerPanelExpanded(bool Value)
{
    if (Value == fTriggerPanelExpanded)
        return;
    fTriggerPanelExpanded = Value;
    ApplyTriggerPanel();
    if (fLog)
        fLog(Value ? QStringLiteral("Trigger panel expanded")
                   : QStringLiteral("Trigger panel collapsed"));
}

void TEditorFrames::ApplyTriggerPanel()
{
    const bool open = fTriggerPanelExpanded;
    fTriggers->Label1->setVisible(open);
    fTriggers->AddBtn->setVisible(open);
    fTriggers->ScrollBox->setVisible(open);
    // The output target goes with the list; a database phrase shows it again.
    TCustomQozData *shown = fPhraseFrame->isVisible() ? fPhraseFrame->curData : nullptr;
    fPhraseFrame->TargetEdit->setVisible(open && shown && shown->IsSQL());
    fHoverBtn->setIcon(open ? ThemeIcon("pan-down", QStyle::SP_ArrowDown, fHoverBtn)
                            : ThemeIcon("pan-up", QStyle::SP_ArrowUp, fHoverBtn));
    if (open) {
        fHoverTimer.start();
        FitTriggers(fTriggers->NeededHeight());
    } else {
        // Folded away, the button stays to bring it back.
        fHoverTimer.stop();
        FitTriggers(0);
        PlaceHoverButton();
        fHoverBtn->show();
        fHoverBtn->raise();
    }
}

bool TEditorFrames::TriggersShowInherit(TCustomQozData *Item) const
{
    // A database folder's list offers its options as the folder's defaults;
    // a database phrase's list when more items are selected, for all of them.
    return Item && Item->IsSQL() && (Item->IsFolder() || fMultipleSelected);
}

void TEditorFrames::UpdateTriggersEdit(bool MultipleSelected)
{
    fMultipleSelected = MultipleSelected;
    if (fTriggersData)
        fTriggers->SetShowInherit(TriggersShowInherit(fTriggersData));
}

void TEditorFrames::SaveTriggers()
{
    auto *node = dynamic_cast<TQozData *>(fTriggersData);
    if (!node || !node->CheckCanChange(false, false))
        return;
    bool registered = false;
    if (!fTriggers->Save(node, node->IsActive(true), registered, node->CurrentTriggerLevel()))
        return;
    node->SetTriggersModified(true);
    // A phrase is stored with its editor; a folder's or a file's triggers
    // go to its database here.
    if (node != fPhraseFrame->curData && node->IsSQL())
        node->SaveMainSQL();
    if (fLog)
        fLog(QStringLiteral("Triggers saved: %1 (%2)")
                 .arg(node->NonEmptyDescription())
                 .arg(node->GetTriggersForSearch().size()));
}

void TEditorFrames::SaveCurrentData(bool, bool)
{
    SaveTriggers();
    if (fPhraseFrame->curData)
        fPhraseFrame->SaveData();
    if (fCurrentPanel && fCurrentPanel->curData)
        fCurrentPanel->SaveData();
}

void TEditorFrames::ClearFrameData()
{
    fPhraseFrame->curData = nullptr;
    fTriggersData = nullptr;
    if (fCurrentPanel)
        fCurrentPanel->curData = nullptr;
}

void TEditorFrames::ResetFrameMultipleEdit()
{
    fPhraseFrame->ResetMultipleEdit();
}

void TEditorFrames::NodeFreed(TCustomQozData *Node)
{
    if (Node && fTriggersData == Node) {
        fTriggersData = nullptr;
        fTriggers->Clear();
        fTriggers->hide();
    }
    fPhraseFrame->ForgetTabData(Node);
    if (Node && fCurrentPanel && fCurrentPanel->curData == Node) {
        fCurrentPanel->curData = nullptr;
        fCurrentPanel->hide();
    }
    if (Node && fPhraseFrame->curData == Node) {
        fPhraseFrame->LoadData(nullptr, 0, true, false, false);
        fPhraseFrame->hide();
    }
}

void TEditorFrames::EditItem(TCustomQozData *Item)
{
    if (!Item)
        return;
    if (fViews->SelectDataNode(Item, true, true, false) < 0 || fPhraseFrame->curData != Item) {
        SaveCurrentData(false, false);
        LoadFrame(Item, TPhraseViews::ttListTree);
    }
    if (fPhraseFrame->curData == Item)
        fPhraseFrame->RichMemo->setFocus(Qt::OtherFocusReason);
}

} // namespace bvx
