#pragma once
// What the expansion handlers ask of the main window (expansion/main_expansion.h),
// answered over the window: the window makes it first and hands it to its
// expansion, which keeps it to the end (window_sink.cpp). Commands that are
// the window's own routines go to the window, the rest to the area that does
// them.

#include "expansion/main_expansion.h"

namespace bvx
{

class TqozMWnd4;

class TWindowSink : public TMainWindowSink
{
public:
    explicit TWindowSink(TqozMWnd4 &Window);

    bool PhraseManagerExists() const override;
    void Log(const QString &Text, int MsgType = 0) override;
    void PostToSelf(uint32_t Msg, uintptr_t WParam = 0, intptr_t LParam = 0) override;

    // Actions of parts that are not built yet are recorded and logged.
    void ImportFile(const QString &Path) override;
    void OpenPhraseFile(const QString &Path) override;
    void AppendNewPhrase(const QString &Text) override;
    void ExecPhraseByID(const QString &Id) override;
    void CloseMainWindow() override;
    void ReloadSettings() override;
    void ExportCommand(const QString &Command) override;
    void ProcInstanceCommand(const QString &Tail) override;
    void AddNewPhrase(const QString &Text, const QString &Description) override;
    QString TempFolder() const override;
    void ExecText(const QString &Text, bool Literal) override;
    void ApplyConfigValue(const QString &Section, const QString &Name, int Type,
                          const QString &Value) override;
    void ExecCtrlCommand(const QString &Path) override;
    void OpenSettings(int BubbleHelp, int SwitchToTab) override;
    void ForgetBalloonPhrase() override;
    void SetTempDisabled(bool Value) override;
    bool IsTempDisabled() const override;
    void ShowInfoMessage(const QString &Text) override;
    bool Confirm(const QString &Question) override;
    bool ConfirmWarning(const QString &Caption, const QString &Question) override;
    void SetMailDataAvailable(bool Value) override;

    bool IsPasting() const override;
    bool AppReady() const override;
    // A request to cancel while no paste runs is ignored.
    void SetPasteCanceled(bool Value) override;
    void NewPhraseFromSelection() override;
    void EditPhrases() override;
    void OpenSettingsWindow() override;
    void FlushClipboardCache() override;
    void ShowTrayPopup() override;
    void StartTimedDisable() override;
    void StartSkipWait(TExShortcut Code, uint32_t ActionsAtPress) override;
    void ProcBufferKey(uint8_t Key, bool IsChar, uint8_t Modifiers) override;

    uint64_t WndBeforePopup() const override;
    void SetWndBeforePopup(uint64_t Wnd) override;
    uint64_t ForegroundWindow() const override;
    void ClearCaretRectCache() override;
    void RestartAppCaptionTimer(bool Start) override;

    // Pop-ups and content levels (popups/popup_commands.h).
    void PopupDataList(const QList<TQozData *> &List, int Kind, const QString &WndTitle,
                       const QString &AppExe, int PositionMode) override;
    void SetLevelsOfHotkey(TExShortcut Code) override;
    void FocusPopupQuickSearch() override;
    void EditPopupData(TCustomQozData *Item) override;

    void RefreshTrayIcon() override;
    bool OpenMain() override;
    void CopyTextToClipboard(const QString &Text) override;
    // Help bubbles and what balloon clicks open (frame/help_bubbles.h).
    void ShowNodeHint(TCustomQozData *Item, int Kind) override;
    void ShowTriggersHint() override;
    void RunWindowCommand(const QString &Name) override;
    // A phrase of its own: in Folder, in a phrase's folder, else in the main phrase file.
    void NewPhraseWizard(TCustomQozData *Folder) override;
    TCustomQozData *LastSelectedItem() const override;
    bool SelectInMainWindow(TCustomQozData *Item, bool PointOutSpecialFile) override;
    TCustomQozData *LastSentencesFile() const override;
    void OpenWebPage(const QString &Url) override;

private:
    TqozMWnd4 &W;
};

} // namespace bvx
