// The shared-folder synchronisation and the cloud scan of the main window,
// made with the window and handed what they need of the program: the trees
// and the phrase files they work on, the window's notices and lock, and the
// ribbon that points out the sync buttons of a newly shared file.
#include "mainwindow/files/cloud_sync.h"
#include "foundation/value_codec.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/tray/main_status_bar.h"

#include "mainwindow/items/item_moves.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "phrasefiles/phrase_file.h"
#include "ui/balloons.h"

#include <QToolBar>

namespace bvx
{

void TqozMWnd4::CreateCloudSync()
{
    fCloudSync = std::make_unique<TCloudSyncCommands>(fSettings, fCmd);
    TCloudSyncCommands &c = *fCloudSync;
    c.Views = [this] { return fPhraseViews; };
    c.PhraseFiles = [this] { return fPhraseFiles.get(); };
    c.DialogParent = [this]() -> QWidget * { return this; };
    c.NamedAction = [this](const QString &Name) { return NamedAction(Name); };
    c.Log = [this](const QString &Text, int MsgType) { DoLog(Text, MsgType); };
    c.Forward = [this](const QString &Action) { Forward(Action); };
    c.SaveEdits = [this] {
        if (TFrameHost *host = FrameHost())
            host->SaveCurrentData(false, false);
    };
    c.SaveSettings = [this] { SaveSettings(); };
    c.StartWaitProgress = [this](const QString &Text, bool CanCancel, int Max) {
        StatusBar().StartWaitProgress(Text, CanCancel, Max);
    };
    c.StopWaitProgress = [this] { StatusBar().StopWaitProgress(); };
    c.EnableProgram = [this](bool Enable) { EnableProgram(Enable); };
    c.UpdateMenuStatesFocused = [this] { ActionStates().UpdateMenuStatesFocused(); };
    c.SetStatusBarHintMode = [this](int Mode) { StatusBar().SetStatusBarHintMode(Mode); };
    c.UpdateStatusBar = [this] { StatusBar().UpdateStatusBar(); };
    c.OpenSettings = [this](int BubbleHelp, int SwitchToTab) {
        OpenSettings(BubbleHelp, SwitchToTab);
    };
    c.ShowNodeHint = [this](TCustomQozData *Item, int Kind) { HelpBubbles().ShowNodeHint(Item, Kind); };
    c.ShowMessage = [this](const QString &Text) { ShowMessage(Text); };
    c.ShowStatusNotice = [this](const QString &Text) {
        StatusBar().ShowStatusNotice(1, XMLEscape(Text), false, QString(), QString());
    };
    c.SetGlobalConfigUser = [this](const QString &GlobalUser) { Dialogs().GlobalCfgUser = GlobalUser; };
    c.OpenWebPage = [this](const QString &Url) { HelpBubbles().OpenWebPage(Url); };
    c.OpenLocalPhraseFile = [this](const QString &Path) { return OpenLocalPhraseFile(Path); };
    c.ImportIntoFolder = [this](const QString &Database, TQozFile *File) {
        if (!fItemMoves)
            return QList<TCustomQozData *>();
        return fItemMoves->ImportFileIntoFolder(fPhraseViews ? fPhraseViews->ActiveTree()
                                                             : TPhraseViews::ttDirTree,
                                                Database, true, nullptr, File);
    };
    c.WindowVisible = [this] { return isVisible(); };
    c.ActivateWindow = [this](bool Raise) {
        activateWindow();
        if (Raise)
            raise();
    };
    c.PointOutSyncBar = [this](const QString &Text) {
        if (fRibbon && isVisible() && fRibbon->GroupShown(QStringLiteral("SyncBar")))
            if (TRibbonGroup *bar = fRibbon->Group(QStringLiteral("SyncBar"));
                bar && !bar->Bar()->actions().isEmpty())
                if (QWidget *first = bar->Bar()->widgetForAction(bar->Bar()->actions().first());
                    first && first->isVisible())
                    ShowHelpBubbleAt(QRect(first->mapToGlobal(QPoint(0, 0)), first->size()), Text,
                                     false, bpNone, false, -1);
    };
    c.Closing = [this] { return fClosing; };
    c.NoSettings = [this] { return fNoSettings; };
    c.AskUserHook = [this] { return AskUser; };
    c.PickFileHook = [this] { return NewItems().PickFile; };
}

} // namespace bvx
