// The main window's answers to the expansion handlers.
#include "mainwindow/frame/window_sink.h"

#include "datatools/main_data_tools.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/tray/main_tray.h"

#include "macros/macro_syntax.h"
#include "ui/language.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace bvx
{

TWindowSink::TWindowSink(TqozMWnd4 &Window) : W(Window) {}

bool TWindowSink::PhraseManagerExists() const { return W.fPhraseManagerReady; }
void TWindowSink::Log(const QString &Text, int MsgType) { W.DoLog(Text, MsgType); }
void TWindowSink::PostToSelf(uint32_t Msg, uintptr_t WParam, intptr_t LParam)
{
    W.PostToSelf(Msg, WParam, LParam);
}

// Actions of parts that are not built yet: recorded and logged.
void TWindowSink::ImportFile(const QString &Path) { W.Forward(QStringLiteral("ImportFile: ") + Path); }
void TWindowSink::OpenPhraseFile(const QString &Path) { W.FileCommands().OpenPhraseFile(Path); }
void TWindowSink::AppendNewPhrase(const QString &Text) { W.NewItems().AppendNewPhrase(Text); }
void TWindowSink::ExecPhraseByID(const QString &Id)
{
    W.Forward(QStringLiteral("ExecPhraseByID: ") + Id);
    W.fExpansion->ExecPhraseByID(Id);
}
void TWindowSink::CloseMainWindow() { W.CloseMainWindow(); }
void TWindowSink::ReloadSettings() { W.LoadSettings(false, QString(), false); }
void TWindowSink::ExportCommand(const QString &Command) { W.DataTools().ExportCommand(Command); }
void TWindowSink::ProcInstanceCommand(const QString &Tail) { W.ProcInstanceCommand(Tail); }
void TWindowSink::AddNewPhrase(const QString &Text, const QString &Description)
{
    W.NewItems().AddNewPhrase(Text, Description);
}
QString TWindowSink::TempFolder() const { return W.Paths().TempFolder; }
void TWindowSink::ExecText(const QString &Text, bool Literal)
{
    QString text = Text;
    if (Literal)
        EscapeMacroText(text);
    W.Forward(QStringLiteral("ExecText: ") + text);
    // The text goes out as a phrase of its own would (a literal one with
    // its macros escaped, so they come out as typed).
    if (W.fExpansion)
        W.fExpansion->ExecTextOut(text);
}
void TWindowSink::ApplyConfigValue(const QString &Section, const QString &Name, int Type,
                                   const QString &Value)
{
    W.ApplyConfigValue(Section, Name, Type, Value);
}
void TWindowSink::ExecCtrlCommand(const QString &Path) { W.ExecCtrlCommand(Path); }
void TWindowSink::OpenSettings(int BubbleHelp, int SwitchToTab) { W.OpenSettings(BubbleHelp, SwitchToTab); }
void TWindowSink::ForgetBalloonPhrase() { W.fExpansion->Road().BalloonPhrase = nullptr; }
void TWindowSink::SetTempDisabled(bool Value) { W.SetTempDisabled(Value); }
bool TWindowSink::IsTempDisabled() const { return W.IsTempDisabled(); }
void TWindowSink::ShowInfoMessage(const QString &Text) { W.ShowInfoMessage(Text); }
bool TWindowSink::Confirm(const QString &Question) { return W.Confirm(Question); }
bool TWindowSink::ConfirmWarning(const QString &Caption, const QString &Question)
{
    return W.ConfirmWarning(Caption, Question);
}
void TWindowSink::SetMailDataAvailable(bool Value) { W.fMailDataAvailable = Value; }

bool TWindowSink::IsPasting() const { return W.IsPasting(); }
bool TWindowSink::AppReady() const { return W.AppLoaded(); }
void TWindowSink::SetPasteCanceled(bool Value)
{
    const bool was = W.fExpansion->Road().PasteCanceled;
    const bool pasting = W.fExpansion->Road().PasteCount > 0;
    W.fExpansion->SetPasteCanceled(Value);
    // The user is told once per cancelled paste; a request while nothing is
    // pasted changes nothing and says nothing.
    if (Value && pasting && !was)
        W.Tray().ShowBubble(AppTextOr(4368, "The paste was canceled."), 0, false);
}
void TWindowSink::NewPhraseFromSelection() { W.NewItems().NewPhraseFromSelection(); }
void TWindowSink::EditPhrases() { W.EditPhrases(); }
void TWindowSink::OpenSettingsWindow() { W.Dialogs().OpenSettingsWindow(); }
void TWindowSink::FlushClipboardCache() { W.NewItems().FlushClipboardCache(); }
void TWindowSink::ShowTrayPopup() { W.Tray().ShowTrayPopup(); }
void TWindowSink::StartTimedDisable()
{
    W.Forward(QStringLiteral("StartTimedDisable"));
    W.fExpansion->StartTimedDisable();
}
void TWindowSink::StartSkipWait(TExShortcut Code, uint32_t ActionsAtPress)
{
    TqozMWnd4 *w = &W;
    QTimer::singleShot(500, w, [w, Code, ActionsAtPress] { w->Expansion().SkipWaitEnded(Code, ActionsAtPress); });
}
void TWindowSink::ProcBufferKey(uint8_t Key, bool IsChar, uint8_t Modifiers)
{
    W.fExpansion->ProcBufferKey(Key, IsChar, Modifiers);
}

uint64_t TWindowSink::WndBeforePopup() const { return W.WndBeforePopup(); }
void TWindowSink::SetWndBeforePopup(uint64_t Wnd) { W.SetWndBeforePopup(Wnd); }
uint64_t TWindowSink::ForegroundWindow() const { return W.ForegroundWindow(); }
void TWindowSink::ClearCaretRectCache() { W.ClearCaretRectCache(); }
void TWindowSink::RestartAppCaptionTimer(bool Start)
{
    if (Start)
        W.AppCaptionTimer.start();
    else
        W.AppCaptionTimer.stop();
}

void TWindowSink::PopupDataList(const QList<TQozData *> &List, int Kind, const QString &WndTitle,
                                const QString &AppExe, int PositionMode)
{
    W.PopupCommands().PopupDataList(List, Kind, WndTitle, AppExe, PositionMode);
}
void TWindowSink::SetLevelsOfHotkey(TExShortcut Code) { W.PopupCommands().SetLevelsOfHotkey(Code); }
void TWindowSink::FocusPopupQuickSearch() { W.PopupCommands().FocusPopupQuickSearch(); }
void TWindowSink::EditPopupData(TCustomQozData *Item) { W.EditPopupData(Item); }

void TWindowSink::RefreshTrayIcon() { W.Tray().UpdateTrayIcon(); }
bool TWindowSink::OpenMain() { return W.OpenMain(); }
void TWindowSink::CopyTextToClipboard(const QString &Text) { QGuiApplication::clipboard()->setText(Text); }

void TWindowSink::ShowNodeHint(TCustomQozData *Item, int Kind) { W.HelpBubbles().ShowNodeHint(Item, Kind); }
void TWindowSink::ShowTriggersHint() { W.HelpBubbles().ShowTriggersHint(); }
void TWindowSink::RunWindowCommand(const QString &Name)
{
    if (Name == QLatin1String("OpenStats"))
        W.Tray().StatsActExecute();
    else if (Name == QLatin1String("EditDataAppsMenuClick"))
        W.ItemCommands().EditDataAppsMenuClick();
    else
        W.Forward(Name);
}
void TWindowSink::NewPhraseWizard(TCustomQozData *Folder) { W.NewItems().NewPhraseWizard(Folder); }
TCustomQozData *TWindowSink::LastSelectedItem() const { return W.HelpBubbles().LastSelectedItem(); }
bool TWindowSink::SelectInMainWindow(TCustomQozData *Item, bool PointOutSpecialFile)
{
    return W.HelpBubbles().SelectInMainWindow(Item, PointOutSpecialFile);
}
TCustomQozData *TWindowSink::LastSentencesFile() const { return W.HelpBubbles().LastSentencesFile(); }
void TWindowSink::OpenWebPage(const QString &Url) { W.HelpBubbles().OpenWebPage(Url); }

} // namespace bvx
