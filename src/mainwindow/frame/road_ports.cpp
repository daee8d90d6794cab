// What the typed-text road reaches through the main window: the loaded
// phrase files, the views, the saved macro-variables file, and the hooks of
// the macro engine's execution state.
#include "mainwindow/frame/road_ports.h"

#include "mainwindow/frame/main_window.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/tray/stats_commands.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/main_status_bar.h"

#include "ai/ai_macros.h"
#include "editors/item_dialogs.h"
#include "editors/phrase_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/dialogs/find_replace_form.h"
#include "mainwindow/items/folder_defaults.h"
#include "mainwindow/items/item_moves.h"

#include "expansion/device_macros.h"
#include "expansion/event_monitor.h"
#include "expansion/output_keys.h"
#include "expansion/trigger_autotext_row.h"
#include "expansion/trigger_section_frame.h"
#include "foundation/clipboard.h"
#include "integrations/mail_macros.h"
#include "macroforms/form_designer.h"
#include "macroforms/form_window.h"
#include "macrodialogs/frame_registration.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "macrodialogs/macro_vars_file.h"
#include "macros/desktop_ports.h"
#include "macros/form_field_names.h"
#include "macros/launch_macros.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_menu.h"
#include "macros/macro_options.h"
#include "macros/macro_services.h"
#include "macros/macro_state.h"
#include "macros/macro_table.h"
#include "macros/phrase_choice.h"
#include "macros/static_expander.h"
#include "macros/text_macros.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/phrase.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/global_variables.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/find_box.h"
#include "platform/desktop/launcher.h"
#include "platform/ipc/message_numbers.h"
#include "platform/x11/window_info.h"
#include "ui/input_windows.h"

#include <QApplication>
#include <QMimeData>

#include <QTimer>

namespace bvx
{

namespace
{

// Whether a menu level or one of its sub-levels is built from Data.
bool MenuShowsData(const TExMenuItem &Level, const TCustomQozData *Data)
{
    if (Level.Data == Data)
        return true;
    for (int i = 0; i < Level.AllCount(); ++i) {
        const TExCustomMenuItem *e = Level.AllItem(i);
        if (e->Data == Data)
            return true;
        if (!e->IsSplitter() && MenuShowsData(*static_cast<const TExMenuItem *>(e), Data))
            return true;
    }
    return false;
}

} // namespace

namespace
{
int UndoThresholdFor(int Length)
{
    return Length <= 1 ? 1 : Length <= 5 ? Length - 1 : 5;
}

// The global variable of that name in the file of the outer macro data context.
TGlobalVariable *MacroContextVariable(const QString &Name)
{
    TCustomQozData *ctx = GetMacroDataContext(true);
    if (!ctx)
        return nullptr;
    auto *file = dynamic_cast<TQozFile *>(ctx);
    if (!file)
        file = dynamic_cast<TQozFile *>(ctx->ParentFile());
    return file ? file->GetVar(Name) : nullptr;
}

// The phrase file of the outer macro data context.
TQozFile *MacroContextFile()
{
    TCustomQozData *ctx = GetMacroDataContext(true);
    if (!ctx)
        return nullptr;
    auto *file = dynamic_cast<TQozFile *>(ctx);
    return file ? file : dynamic_cast<TQozFile *>(ctx->ParentFile());
}
} // namespace

TWindowRoadPorts::TWindowRoadPorts(TqozMWnd4 &Window) : W(Window) {}

void TWindowRoadPorts::InstallRoadPorts()
{
    TRoadPorts ports;
    if (W.fPhraseFiles)
        W.fPhraseFiles->FillRoadPorts(ports);
    ports.Views = W.fViews.get();
    ports.LoadMacroVarsFile = [](const QString &File, const TMacroVarsCallback &Store) {
        LoadMacroVarsFile(File, Store);
    };
    ports.SaveMacroVarsFile = [this](const QString &File,
                                     const QList<std::pair<QString, QString>> &Values) {
        if (!SaveMacroVarsFile(File, Values))
            W.DoLog(QStringLiteral("Macro variables not saved: ") + File, 8);
    };
    W.fExpansion->SetRoadPorts(ports);
    if (W.fPhraseFiles) {
        W.fPhraseFiles->MainFile().Events.OnFreeData = [this](TCustomQozData *Data) {
            W.fExpansion->ForgetPosted(Data);
            // An open fill-in form's phrase lists and the repeat store.
            FormNodeFreed(Data);
            // A pop-up that shows the node closes before the node goes.
            for (TExPopupMenu *m : {W.PopupCommands().CursorPopup(), W.PopupCommands().TrayPopup()})
                if (m && m->IsVisible() && MenuShowsData(m->Items(), Data))
                    m->HideMenu(hrProgram);
            TTypedRoad &road = W.fExpansion->Road();
            if (road.IgnoredPhrase == Data)
                road.IgnoredPhrase = nullptr;
            W.NewItems().NodeFreed(Data);
            // The pop-ups' context item, listed items, copied and dragged item.
            W.PopupCommands().NodeFreed(Data);
            if (road.BalloonPhrase == Data)
                road.BalloonPhrase = nullptr;
            if (road.PhraseOutputNow == Data)
                road.PhraseOutputNow = nullptr;
            W.Tray().PopupQSTagDataList.removeAll(Data);
            // The views' rows, current item, listed folder and history.
            if (W.fPhraseViews)
                W.fPhraseViews->NodeFreed(Data);
            if (W.fMainPopups)
                W.fMainPopups->NodeFreed(Data);
            // The find-and-replace window's item.
            if (W.Dialogs().FindRepForm())
                W.Dialogs().FindRepForm()->NodeFreed(Data);
            // The cut list and a running delete walk.
            if (W.fItemMoves)
                W.fItemMoves->NodeFreed(Data);
            // Closing a file empties the editor.
            if (W.fEditorFrames)
                W.fEditorFrames->NodeFreed(Data);
            if (Data == W.TreeCommands().CurLevelFile())
                W.TreeCommands().SetCurLevelFile(nullptr);
            // A database added from a server waits no more for its notice.
            if (TQozFile *added = W.FileCommands().SQLServerAdded();
                added && static_cast<TCustomQozData *>(added) == Data)
                W.FileCommands().SetSQLServerAdded(nullptr);
        };
        // A saved file grown past 200 MiB is warned about by the file events.
        // The tray pop-up's fixed entries follow what the files allow: a new
        // phrase while one may be written, a reload while one is blocked.
        W.fPhraseFiles->MainFile().Events.OnEndLoad = [this](TCustomQozFile *File) {
            if (W.fClosing || !W.fPhraseFiles)
                return;
            TMainFile &main = W.fPhraseFiles->MainFile();
            W.Tray().ShowTrayPopupItems(!main.AllFilesReadOnly(), main.AnyFileBlocked());
            // A database that hides folders from the user says so.
            if (File && File->IsSQL() && W.ItemCommands().HasNoReadPermsissions(File))
                W.StatusBar().SetStatusBarHintMode(11);
        };
        // A file's levels changed: the levels menu and the folder caption follow.
        W.fPhraseFiles->MainFile().Events.OnLevelschanged = [this](TCustomQozData *) {
            W.TreeCommands().PopulateLevels();
            W.TreeCommands().UpdateLevelsMenu();
            W.TreeCommands().UpdateDirLabel();
        };
    }
    // Only a first start hands its variables file to the next output.
    W.fExpansion->Road().VarFileOnStart = W.fCmd.VarFileOnStart;
}

void TWindowRoadPorts::InstallMacroStateHooks()
{
    // The phrase tree escapes, splits and enciphers macro text through the macro engine.
    Services().macros = &MacroCoreServices();
    TMacroStateHooks &h = MacroStateHooks();
    h.ClearSavedClipboard = [] { ClearSavedClipboard(); };
    h.RestoreClipboard = [] { RestoreClipboard(false, false); };
    // The undo watch of typed autotexts: what the output produced is counted
    // anew for each execution and sets the threshold at its end.
    h.ResetUndoCounters = [this] {
        TTypedRoad &r = W.fExpansion->Road();
        r.OutputChars = 0;
        r.CharsRemovedAfter = 0;
    };
    h.UpdateUndoThreshold = [this] {
        TTypedRoad &r = W.fExpansion->Road();
        r.CharsTypedAfter = 0;
        if (r.OutputChars > 0)
            r.UndoThreshold = UndoThresholdFor(r.OutputChars);
    };
    h.TempFolder = [this] { return W.fPaths.TempFolder; };
    h.LoadMacroVarsFile = [](const QString &File, const TMacroVarsCallback &Store) {
        LoadMacroVarsFile(File, Store);
    };
    // Global variables as macro text and formatted documents see them.
    FindMacroVariableHook = [](const QString &Name) { return MacroContextVariable(Name) != nullptr; };
    VariableSingleMacroHook = [](const QString &Name, QString &SingleMacroName) {
        const TGlobalVariable *v = MacroContextVariable(Name);
        if (!v || !v->SingleMacroMode())
            return false;
        SingleMacroName = v->SingleMacroName();
        return true;
    };
    // A variable holding one macro stands for it, its embedded data passed along.
    SingleMacroVariableHook = [](const QString &Name, QString &PlainText) {
        const TGlobalVariable *v = MacroContextVariable(Name);
        if (!v || !v->SingleMacroMode())
            return false;
        PlainText = v->SingleMacroTextWithEmbedAsParam();
        return true;
    };
    PrepareVariableNameHook = [](const QString &Name) { return TGlobalVariable::PrepareVariableName(Name); };
    InstallFormHooks();
    InstallDesktopMacroPorts();
    InstallMacroMenuHooks();
}

void TWindowRoadPorts::InstallMacroMenuHooks()
{
    // What the macro menus offer.
    TMacroMenuEnvironment &env = MacroMenuEnvironment();
    env.ShowHiddenMacros = W.fCmd.doHidden;
    // The translate and openai macros only while their service is ready.
    env.AIReady = [](int Row) { return AIMacroEngineReady(Row); };
    env.GlobalVariableNames = [] {
        QStringList names;
        if (const TQozFile *file = MacroContextFile())
            for (int i = 0; i < file->VariableCount(); ++i)
                if (const TGlobalVariable *v = file->GetVariable(i))
                    names << v->Name();
        return names;
    };
    // The parameter dialogs' results that reach the phrase files and the window.
    TMacroDialogHooks &d = MacroDialogHooks();
    d.GetOrAddMacroVariable = [](const QString &Name, const QString &SingleMacroName, const QString &Data) {
        TQozFile *file = MacroContextFile();
        TGlobalVariable *v = file ? file->GetOrAddVar(Name, GetMacroDataContext(true), true) : nullptr;
        if (!v)
            return false;
        v->SetSingleMacroName(SingleMacroName);
        v->SetData(Data, QByteArray(), false);
        v->SaveSQL();
        return true;
    };
    d.VariablePlainText = [](const QString &Name) {
        const TGlobalVariable *v = MacroContextVariable(Name);
        return v ? v->PlainText() : QString();
    };
    d.VariableChanged = [this](const QString &) { W.PostToSelf(WM_MACROVARIABLECHANGED, 0, 0); };
    d.ResolveEmbedParams = [](const QString &Occurrence) { return ResolveEmbedParams(Occurrence, 1); };
    d.SaveTempValues = [](const QString &File) {
        QList<std::pair<QString, QString>> values;
        const QHash<QString, QString> &temp = MacroState().TempMacroValues;
        for (auto it = temp.cbegin(); it != temp.cend(); ++it)
            values.append({it.key(), it.value()});
        return SaveMacroVarsFile(File, values);
    };
    d.RecordingToolWindowExists = [] {
        if (!x11::DisplayAvailable())
            return false;
        for (x11::TWindowId w : x11::TopLevelWindows()) {
            const QString cls = x11::WindowClass(w);
            if (cls == u"TsqMain" || cls == u"FMTsqMain")
                return true;
        }
        return false;
    };
    d.HideMainWindow = [this] { W.OkBtnClick(false); };
    d.ShowMainWindow = [this] { W.EditPhrases(); };
    InstallMacroDialogHooks();
    d.OpenSettings = [this](int Bubble, int Tab) { W.OpenSettings(Bubble, Tab); };
    // The trigger rows: the confirmation hotkey's settings, the autotext
    // search of the find box, and the folder defaults.
    TTriggerSectionFrame::OpenSettingsHook() = [this](int Bubble, int Tab) { W.OpenSettings(Bubble, Tab); };
    TAutotextRowHooks &a = AutotextRowHooks();
    a.SearchForAutotext = [this](const QString &Text) {
        W.DoLog(QStringLiteral("Search for autotext: ") + Text, 0);
        if (W.fMainPopups)
            W.fMainPopups->SearchForAutotext(Text);
    };
    a.SetAutotextDefs = [this](TTriggersFrame *Sender, TAutotextEvent *ATrigger, const TTriggerEvent *Event) {
        W.Detail().SetAutotextDefs(Sender, ATrigger, Event);
    };
}

void TWindowRoadPorts::InstallMacroDialogHooks()
{
    // The parameter frames, their host and the macro editor field; the host
    // sees global variables of the outer data context.
    InstallMacroDialogs();
    InstallFormDesigner();
    TMacroHostEnvironment &h = MacroHostEnvironment();
    h.CurrentFile = []() -> TCustomQozFile * { return MacroContextFile(); };
    h.FindVariable = [](const QString &Name) { return MacroContextVariable(Name); };
    EditorZoom() = W.fSettings.Int(QStringLiteral("Edit"), QStringLiteral("ZoomValue"));
    // A macro field's zoom is the editors' one: the phrase editor and the
    // next start show it.
    EditorZoomChanged() = [this](int Zoom) {
        W.fSettings.SetValue(QStringLiteral("Edit"), QStringLiteral("ZoomValue"), Zoom);
        if (W.fEditorFrames && W.fEditorFrames->PhraseFrame())
            W.fEditorFrames->PhraseFrame()->SetZoom(Zoom);
    };
    // Items found by autotext or path for the frames (the explode frame's
    // parent folder, a form field's source folder); an empty autotext names
    // the main file, the root of every phrase file.
    DataAutotextHook() = [this](std::vector<TCustomQozData *> &List, const QString &Text) {
        if (!W.fPhraseFiles)
            return;
        if (Text.isEmpty()) {
            List.push_back(&W.fPhraseFiles->MainFile());
            return;
        }
        for (TCustomQozData *n : W.fPhraseFiles->NodesWithAutotext(Text))
            if (!n->IsInTrash())
                List.push_back(n);
    };
    DataPathHook() = [this](const QString &Path, bool ActiveOnly) -> TCustomQozData * {
        return W.fPhraseFiles && !Path.isEmpty() ? W.fPhraseFiles->MainFile().FindDataByPath(Path, ActiveOnly) : nullptr;
    };
    // A phrase dragged from this program's tree into a macro field.
    MacroEditEnvironment().TreeDropNode = [this](const QMimeData *Data, QString &Id, QString &Description) {
        const QByteArray data = Data->data(QStringLiteral("application/x-brevantix-tree-data"));
        const QList<QByteArray> lines = data.split('\n');
        TItemMoves *moves = W.ItemMoves();
        if (!moves || lines.size() < 2 || lines.first() != moves->InstanceId.toUtf8())
            return false;
        for (TCustomQozData *item : moves->DragItems)
            if (QByteArray::number(quintptr(item)) == lines.at(1)) {
                auto *phrase = dynamic_cast<TQozPhrase *>(item);
                if (!phrase)
                    return false;
                Id = phrase->GetUUID();
                Description = phrase->NonEmptyDescription();
                return true;
            }
        return false;
    };
}

void TWindowRoadPorts::InstallFormHooks()
{
    // The texts of a form evaluate their macros as the phrase's own, against
    // the outer data context.
    FormExpandTextProc = [this](const QString &Text, QString &Result, bool Flag) {
        TCustomQozData *outer = GetMacroDataContext(true);
        TCustomQozData *saved = GetMacroDataContext(false);
        SetMacroDataContext(outer, false);
        W.fExpansion->InsertPhrase(outer, 1, Text, -1, nullptr, QString(), false, false, QString(), QString(), false,
                                 Flag, Result);
        SetMacroDataContext(saved, false);
    };
    // A macro window the user types into lifts the keyboard block of the
    // running expansion while it is up.
    OnMacroDialogActivate = [this](QWidget *) { W.fExpansion->PauseKeyboardBlock(); };
    OnMacroDialogHide = [this](QWidget *) { W.fExpansion->ResumeKeyboardBlock(); };
    // A phrase chosen in a form's phrase list counts as used, as one the
    // road ran.
    OnMacroPhraseEmbedded = [this](TCustomQozData *Phrase, int Kind) {
        if (Phrase)
            W.Stats().SQLUpdateStats(Phrase, 5, Kind, W.Target().AppExe);
    };
    // The edit fields' clipboard button offers the clipboard history.
    ClipboardHistoryHook = [this]() -> TCustomQozFolder * {
        if (!W.fPhraseFiles || !W.fPhraseFiles->MainFile().ClipboardCacheActive())
            return nullptr;
        TExtendedFile *history = W.fPhraseFiles->MainFile().ClipboardCache();
        return history && !history->Loading() ? history : nullptr;
    };
}

namespace
{
TMacroWait MonitorWait(const std::shared_ptr<TWaitEvent> &Event)
{
    TMacroWait w;
    if (!Event)
        return w;
    w.Done = [Event] { return Event->IsSet(); };
    w.Remove = [Event] { EventMonitor().DeleteEvent(Event.get()); };
    return w;
}
} // namespace

void TWindowRoadPorts::InstallDesktopMacroPorts()
{
    // The caret and tray anchors of macro windows are the window
    // placement's, installed with the dialog windows.
    TMacroDesktopPorts &p = MacroDesktopPorts();
    p.SendCopyKeys = [this] { SendCopyKeys(W.fExpansion->PasteKeysDelay); };
    p.SendCutKeys = [this] { SendCutKeys(W.fExpansion->PasteKeysDelay); };
    p.SendPasteKeys = [this] { W.fExpansion->PasteClipboardKeys(); };
    p.ClipboardHistoryEntry = [this](int Index) -> TCustomQozData * {
        if (!W.fPhraseFiles)
            return nullptr;
        TExtendedFile *cache = W.fPhraseFiles->MainFile().ClipboardCache();
        if (!cache || Index < 1 || Index > cache->Count())
            return nullptr;
        return cache->GetChild(Index);
    };
    p.GetCurrentInputBuffer = [this](QString &Text, QString &Title) {
        W.fExpansion->GetCurrentInputBuffer(Text, Title);
    };
    p.ProgramCaption = [this] {
        return W.windowTitle().isEmpty() ? QApplication::applicationDisplayName() : W.windowTitle();
    };
    p.WaitForInput = [](int Key) { return MonitorWait(EventMonitor().WaitForInput(uint16_t(Key), false)); };
    p.WaitForChars = [](const QString &Chars) {
        return MonitorWait(EventMonitor().WaitForChars(Chars, false));
    };
    p.WaitForWnd = [](const QString &Title) { return MonitorWait(EventMonitor().WaitForWnd(Title, false)); };
    p.FocusDelay = [this] { return W.fExpansion->RoadSettings.FocusDelay; };
    p.OnModalBegin = [this] { W.fExpansion->OnModalBegin(); };
    p.OnModalEnd = [this] { W.fExpansion->OnModalEnd(); };
    InstallDeviceMacros();
    p.SaveMacroVarsFile = [](const QString &File, const QList<std::pair<QString, QString>> &Values) {
        return SaveMacroVarsFile(File, Values);
    };
    p.UserDataFolder = [this] { return W.fPaths.UserDataFolder; };
    p.MainWindowHandle = [this] { return quintptr(W.winId()); };
    // The input window checks answers by the macro engine's input kinds.
    InputFormHooks().TestInput = [](const QString &Text, const QString &Kind, bool Single) {
        return RegexMatchText(Text, Kind, Single);
    };
    InputFormHooks().KindIndex = [](const QString &Kind) {
        const int t = FormFieldTypeOf(Kind, 7);
        return t < 0 ? 7 : t;
    };

    // Phrase lookups of the macros outside an execution (previews, reference checks).
    TPhraseLookupHooks &l = PhraseLookupHooks();
    l.FindNodeByPath = [this](const QString &Path, bool ActiveOnly) -> TCustomQozData * {
        return W.fPhraseFiles && !Path.isEmpty() ? W.fPhraseFiles->MainFile().FindDataByPath(Path, ActiveOnly)
                                               : nullptr;
    };
    l.FindPhraseByPath = [this](const QString &Path) -> TCustomQozData * {
        return W.fPhraseFiles && !Path.isEmpty() ? W.fPhraseFiles->MainFile().FindDataByPath(Path, true)
                                               : nullptr;
    };
    l.FindPhrasesByRef = [this](QList<TCustomQozData *> &List, const QString &Reference) {
        TRoadPorts ports;
        if (W.fPhraseFiles)
            W.fPhraseFiles->FillRoadPorts(ports);
        if (ports.FindAutotext)
            for (TQozData *d : ports.FindAutotext(Reference))
                List << d;
    };
    l.SelectPhraseToInsert = [](const QList<TCustomQozData *> &Candidates, int Item) {
        int wait = 0;
        return SelectPhraseToInsert(wait, Candidates, 0, QString(), QString(), {}, false, Item);
    };
    l.FindPhraseByAutotext = [](const QString &Autotext) -> TCustomQozData * {
        return FindPhraseByAutotext(Autotext);
    };
    l.NodeInsertText = [](TCustomQozData *Node, QString &Text) {
        if (!Node || Node->IsFolder())
            return false;
        Text = GetPhraseTextForInsert(Node, 0);
        return true;
    };
    // Embed data puts the wrapped macro's parameters in place.
    ResolveEmbedParamsHook = [](const QString &Occurrence) { return ResolveEmbedParams(Occurrence, 1); };
    // The url macro's -browser names one of the desktop's browsers.
    InstalledBrowserCommandHook = [](const QString &Name) { return InstalledBrowserCommand(Name); };
}

void TWindowRoadPorts::RemoveMacroStateHooks()
{
    MacroStateHooks() = TMacroStateHooks();
    if (Services().macros == &MacroCoreServices())
        Services().macros = nullptr;
    FindMacroVariableHook = nullptr;
    DataPathHook() = nullptr;
    DataAutotextHook() = nullptr;
    AttachmentPhraseChooser() = nullptr;
    VariableSingleMacroHook = nullptr;
    SingleMacroVariableHook = nullptr;
    PrepareVariableNameHook = nullptr;
    MacroDesktopPorts() = TMacroDesktopPorts();
    MailMacroPorts() = TMailMacroPorts();
    MailFrameMode() = nullptr;
    PhraseLookupHooks() = TPhraseLookupHooks();
    ResolveEmbedParamsHook = nullptr;
    InstalledBrowserCommandHook = nullptr;
    DataAutotextHook() = nullptr;
    DataPathHook() = nullptr;
    EditorZoomChanged() = nullptr;
    InputFormHooks().TestInput = nullptr;
    InputFormHooks().KindIndex = nullptr;
    MacroMenuEnvironment() = TMacroMenuEnvironment();
    MacroDialogHooks() = TMacroDialogHooks();
    TTriggerSectionFrame::OpenSettingsHook() = nullptr;
    AutotextRowHooks().SearchForAutotext = nullptr;
    AutotextRowHooks().SetAutotextDefs = nullptr;
    AutotextRowHooks().CheckBoxChange = nullptr;
    AutotextRowHooks().ComboBoxChange = nullptr;
    AutotextRowHooks().CustomCharsChange = nullptr;
    AutotextRowHooks().TimingChange = nullptr;
}

} // namespace bvx
