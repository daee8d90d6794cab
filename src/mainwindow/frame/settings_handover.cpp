// The settings window's hand-over: made once on first demand, shown modally
// from the Settings action, and what changed applied after it closes.
#include "mainwindow/frame/settings_handover.h"

#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_hooks.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/frame/window_looks.h"
#include "mainwindow/tray/target_watch.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/services/main_updates.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/trees/phrase_views.h"

#include "dialogs/settings_window.h"
#include "ai/ai_presets.h"
#include "ai/ai_translation.h"
#include "expansion/hotkey_engine.h"
#include "expansion/keybd.h"
#include "foundation/system_shell.h"
#include "foundation/web_links.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "ui/dialog_windows.h"
#include "ui/hotkey_edits.h"
#include "ui/language.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace bvx
{

TWindowDialogs::TWindowDialogs(TqozMWnd4 &Window) : W(Window) {}

namespace
{

// What the window is shown with, to see afterwards what it changed.
struct TSettingsBefore {
    int PopupDisplayMode = 0, PopupHintLength = 0, PopupModifier = 0, PopupShortcutType = 0;
    bool PopupHint = false, SaveMeta = false, LoadAllSQL = false;

    static TSettingsBefore Take(const TSettings &S)
    {
        TSettingsBefore b;
        b.PopupDisplayMode = S.Int(QStringLiteral("General"), QStringLiteral("PopupDisplayMode"));
        b.PopupHintLength = S.Int(QStringLiteral("Popup"), QStringLiteral("PopupHintLength"));
        b.PopupModifier = S.Int(QStringLiteral("General"), QStringLiteral("PopupModifier"));
        b.PopupShortcutType = S.Int(QStringLiteral("General"), QStringLiteral("PopupShortcutType"));
        b.PopupHint = S.Int(QStringLiteral("Popup"), QStringLiteral("PopupHintLength")) > 0;
        b.SaveMeta = S.Bool(QStringLiteral("Expert"), QStringLiteral("SaveMeta"));
        b.LoadAllSQL = S.Bool(QStringLiteral("Phrase File"), QStringLiteral("LoadAllSQLData"));
        return b;
    }
    bool PopupChanged(const TSettingsBefore &After) const
    {
        return PopupDisplayMode != After.PopupDisplayMode ||
               PopupHintLength != After.PopupHintLength || PopupModifier != After.PopupModifier ||
               PopupShortcutType != After.PopupShortcutType || PopupHint != After.PopupHint;
    }
};

} // namespace

TSettingsHost TWindowDialogs::MakeSettingsHost()
{
    TSettingsHost h;
    h.Settings = &W.Settings();
    h.Portable = W.Paths().DoPortable;
    h.AdminMode = !W.CommandLine().RootUser.isEmpty();
    h.ProgramPath = QCoreApplication::applicationFilePath();
    h.ProgramVersion = AppVersionText;
    h.UserDataFolder = W.Paths().UserDataFolder;
    h.ProgramFolder = W.Paths().ProgramFolder;
    h.UserStartupFolder = W.Paths().UserStartupFolder;
    h.CommonStartupFolder = W.Paths().CommonStartupFolder;
    h.UILanguageId = UserUILanguage;
    h.ResetFirstStart = [this] { W.Tray().ResetFirstStart(); };
    h.ResetPopupSize = [this] { W.PopupCommands().ResetPopupSize(); };
    h.ShowDebug = W.CommandLine().doDebug;
    // The custom instructions, glossaries and ignored words are offered for
    // the configured engines that take them.
    h.TextEngineHasCustomInstructions = [] {
        const auto e = GetTextEngine(AITextSettings().DefAITextEngine);
        return e && e->SupportsCustomInstructions();
    };
    h.TranslateEngineHasIgnoredWords = [] {
        const auto e = GetTranslateEngine(TranslationSettings().DefTranslationEngine);
        return e && e->SupportsIgnoredWords();
    };
    h.TranslateEngineHasGlossaries = [] {
        const auto e = GetTranslateEngine(TranslationSettings().DefTranslationEngine);
        return e && e->SupportsGlossaries();
    };
    h.ScanPhrases = [this] { W.FileCommands().ScanRVFBtnClick(); };
    h.EditAppLists = [this](QString &Allowed, QString &Declined) {
        return !W.ItemCommands().EditAppLists || W.ItemCommands().EditAppLists(Allowed, Declined, W.Target().AppExe, W.Target().AppTitle);
    };
    // The known cloud files are forgotten: the next scan asks about them again.
    h.ResetCloudSync = [this] {
        W.Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("LastCloudFiles"),
                              QString());
    };
    h.ThemeChanged = [this](int Index) {
        // The look changes at once; automatic follows the desktop from now on.
        W.Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("AutoThemeChange"),
                              Index == 0);
        if (Index == 0) {
            bool appsLight = true, systemLight = true;
            if (GetWindowsLightTheme(appsLight, systemLight))
                W.Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("AppsLight"),
                                      appsLight);
        } else {
            W.Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("AppsLight"),
                                  Index == 1);
        }
    };
    h.DeleteDBStats = [this] {
        if (W.Tray().DeleteDBStats)
            W.Tray().DeleteDBStats();
    };
    h.ClipCacheOn = [this] {
        return W.PhraseFiles() && W.PhraseFiles()->MainFile().ClipboardCacheActive();
    };
    h.LastUsedOn = [this] {
        return W.PhraseFiles() && W.PhraseFiles()->MainFile().LastItemsActive();
    };
    h.SetClipCacheOn = [this](bool On) { SetSpecialFileActive(0, On); };
    h.SetLastUsedOn = [this](bool On) { SetSpecialFileActive(1, On); };
    h.ImportSettings = [this](const QString &File) { return W.LoadSettings(false, File, true); };
    h.ExportSettings = [this](const QString &File) {
        try {
            W.SaveSettings(File, true);
        } catch (...) {
            return false;
        }
        return QFileInfo::exists(File);
    };
    h.HotkeyTakenBy = [this](int Code, const QString &Setting) {
        return HotkeyTakenBy(Code, Setting);
    };
    h.UpdatesEnabled = [this] { return W.Updates().UpdatesEnabled(); };
    h.UpdateState = [this] {
        if (W.Updates().NeedInstallUpdate && W.Updates().NeedInstallUpdate())
            return 3;
        return 0;
    };
    h.GetUpdates = [this](bool Automatic, bool ShowMessages, bool Local) {
        return W.Updates().GetUpdates(Automatic, ShowMessages, Local);
    };
    h.OpenUrl = [](const QString &Url) { QDesktopServices::openUrl(QUrl(Url)); };
    h.DownloadUrl = [] { return GetDownloadURL(AppLanguage().CurLanguageID(), false); };
    h.ShowInFileManager = [](const QString &Path) {
        TFailedSaveDlg::ShowInFileManager()(Path, true);
    };
    return h;
}

void TWindowDialogs::ProcSettingsWindowReady()
{
    if (fSettingsForm)
        return;
    W.DoLog(QStringLiteral("Creating settings window..."), 0);
    const QString wait = AppTextOr(957, "Please wait...");
    W.StatusBar().StartWaitProgress(wait, false, 0);
    W.EnableProgram(false);
    struct TFinally {
        TqozMWnd4 *W;
        ~TFinally()
        {
            W->EnableProgram(true);
            W->StatusBar().StopWaitProgress();
        }
    } finally{&W};
    QElapsedTimer t;
    t.start();
    fSettingsForm = new TSettingsForm(MakeSettingsHost(), &W);
    W.DoLog(QStringLiteral("Settings window created in %1 ms").arg(t.elapsed()), 0);
    ApplyHotkeyRestriction();
    fSettingsForm->Translate();
    TranslateHotkeyEdits(fSettingsForm);
}

void TWindowDialogs::ApplyHotkeyRestriction()
{
    if (!fSettingsForm)
        return;
    const bool restrict =
        W.Settings().Bool(QStringLiteral("Expert"), QStringLiteral("HotkeyCheck"));
    for (const char *name :
         {"NewPhraseHotkeyEdit", "LastUsedEdit", "ClearClbHKEdit", "OpenSetHKEdit", "ExecEdit"})
        if (auto *e = fSettingsForm->findChild<TVisualHotkeyEdit *>(QLatin1String(name)))
            e->SetRestrictHotkeys(restrict);
}

QString TWindowDialogs::HotkeyTakenBy(int Code, const QString &Setting) const
{
    (void)Setting;
    if (!Code || !W.fHooks)
        return {};
    // The program's own hotkeys are in the table without data; phrases with theirs.
    QList<void *> owners;
    W.Hooks().HotkeyEngine().FindActiveHotkeys(TExShortcut(Code), owners);
    for (void *o : owners)
        if (o)
            return AppTextOr(4801, "a phrase");
    return {};
}

bool TWindowDialogs::SettingsAllowed() const
{
    return !W.doNoSettings() &&
           (!W.PhraseFiles() || W.PhraseFiles()->MainFile().GetConfigAllowed(false));
}

int TWindowDialogs::SettingsActExecute()
{
    ProcSettingsWindowReady();
    if (!SettingsAllowed()) {
        const QString text =
            GlobalCfgUser.isEmpty()
                ? AppTextOr(4462, "The settings of this installation are managed centrally.")
                : AppTextOr(4466, "The settings are managed by %s.")
                      .replace(QLatin1String("%s"), GlobalCfgUser);
        ShowMessageBox(nullptr, text, AppTextOr(837, "Information"), MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (fSettingsForm->isVisible()) {
        fSettingsForm->raise();
        fSettingsForm->activateWindow();
        return 0;
    }
    const TSettingsBefore before = TSettingsBefore::Take(W.Settings());
    // The floating toolbars stay out of the way while the window is open.
    if (W.PhraseFiles())
        W.PhraseFiles()->MainFile().HideFloatingPopups();
    const int result = RunModal(*fSettingsForm);
    const TSettingsBefore after = TSettingsBefore::Take(W.Settings());
    if (result != IDCANCEL) {
        W.SaveSettings();
        if (before.SaveMeta && !after.SaveMeta) {
            W.DoLog(QStringLiteral("Saving metadata switched off"), 0);
            W.ItemCommands().RemoveMetadata();
        }
        if (fSettingsForm->ColorsChanged || before.PopupChanged(after)) {
            // The entries take their columns, colours and keys at once: the
            // caret pop-up through its colours, the floating toolbars built again.
            SetMenuColumnLayout(after.PopupDisplayMode);
            W.Looks().UpdatePopupColors();
            W.PopupCommands().UpdatePopupQuickKeys();
            W.PopupCommands().UpdatePopupPosition();
            if (W.PhraseFiles())
                W.PhraseFiles()->MainFile().UpdateToolbars(true);
        }
        W.ActionStates().UpdateMenuStatesFocused();
    }
    if (before.LoadAllSQL != after.LoadAllSQL)
        W.TreeCommands().RefreshAllActExecute();
    if (!W.isVisible() && W.PhraseFiles())
        W.PhraseFiles()->MainFile().ShowFloatingPopups();
    if (result == srOpenClipCache || result == srOpenLastUsed)
        ShowSpecialFolder(result == srOpenClipCache ? 0 : 1);
    return result;
}

void TWindowDialogs::OpenSettings(int BubbleHelp, int SwitchToTab)
{
    W.Forward(QStringLiteral("OpenSettings: %1, %2").arg(BubbleHelp).arg(SwitchToTab));
    ShowSettingsWindow(BubbleHelp, SwitchToTab);
}

void TWindowDialogs::ShowSettingsWindow(int BubbleHelp, int SwitchToTab)
{
    ProcSettingsWindowReady();
    fSettingsForm->PrepareBubbleHelp(BubbleHelp, SwitchToTab);
    if (fSettingsForm->isVisible()) {
        fSettingsForm->raise();
        fSettingsForm->activateWindow();
        fSettingsForm->ShowHelpHint();
        return;
    }
    SettingsActExecute();
}

void TWindowDialogs::OpenSettingsWindow()
{
    W.Forward(QStringLiteral("OpenSettingsWindow"));
    ShowSettingsWindow(-1, -1);
}

void TWindowDialogs::SetSpecialFileActive(int Kind, bool On)
{
    if (!W.PhraseFiles())
        return;
    TMainFile &main = W.PhraseFiles()->MainFile();
    TExtendedFile *file = Kind == 0 ? main.ClipboardCache() : main.LastItemsFolder();
    const bool now = Kind == 0 ? main.ClipboardCacheActive() : main.LastItemsActive();
    if (now == On)
        return;
    // Switching a feature off removes its file: the views and the editor let
    // go of its nodes first.
    if (!On && file && W.PhraseViews() &&
        (W.PhraseViews()->LastSelected == file ||
         (W.PhraseViews()->LastSelected && W.PhraseViews()->LastSelected->ParentFile() == file))) {
        if (W.FrameHost())
            W.FrameHost()->ClearFrameData();
        W.PhraseViews()->LastSelected = nullptr;
    }
    if (Kind == 0)
        main.SetClipboardCacheActive(On);
    else
        main.SetLastItemsActive(On);
}

void TWindowDialogs::ShowSpecialFolder(int Kind)
{
    if (!W.PhraseFiles())
        return;
    TMainFile &main = W.PhraseFiles()->MainFile();
    TExtendedFile *file = Kind == 0 ? main.ClipboardCache() : main.LastItemsFolder();
    if (!file)
        return;
    W.NewItems().SetEditPhrasesItem(file);
    W.ShowProgramWindow();
    QTimer::singleShot(0, this, [this, file, Kind] {
        if (!W.PhraseViews() || !W.PhraseFiles())
            return;
        TMainFile &m = W.PhraseFiles()->MainFile();
        if ((Kind == 0 ? m.ClipboardCache() : m.LastItemsFolder()) == file)
            W.PhraseViews()->SelectDataNode(file, true, true, true);
    });
}

void TqozMWnd4::OpenSettings(int BubbleHelp, int SwitchToTab)
{
    Dialogs().OpenSettings(BubbleHelp, SwitchToTab);
}

} // namespace bvx
