#pragma once
// A main window that does nothing, for tests of the expansion methods that
// do not reach it.

#include "expansion/main_expansion.h"

namespace bvx::test {

class TNullMainWindowSink : public TMainWindowSink {
public:
    bool PhraseManagerExists() const override { return false; }
    void Log(const QString &, int) override {}
    void PostToSelf(uint32_t, uintptr_t, intptr_t) override {}
    void ImportFile(const QString &) override {}
    void OpenPhraseFile(const QString &) override {}
    void AppendNewPhrase(const QString &) override {}
    void ExecPhraseByID(const QString &) override {}
    void CloseMainWindow() override {}
    void ReloadSettings() override {}
    void ExportCommand(const QString &) override {}
    void ProcInstanceCommand(const QString &) override {}
    void AddNewPhrase(const QString &, const QString &) override {}
    QString TempFolder() const override { return {}; }
    void ExecText(const QString &, bool) override {}
    void ApplyConfigValue(const QString &, const QString &, int, const QString &) override {}
    void ExecCtrlCommand(const QString &) override {}
    void OpenSettings(int, int) override {}
    void ForgetBalloonPhrase() override {}
    void SetTempDisabled(bool) override {}
    bool IsTempDisabled() const override { return false; }
    void ShowInfoMessage(const QString &) override {}
    bool Confirm(const QString &) override { return false; }
    void SetMailDataAvailable(bool) override {}
    bool IsPasting() const override { return false; }
    bool AppReady() const override { return true; }
    void SetPasteCanceled(bool) override {}
    void NewPhraseFromSelection() override {}
    void EditPhrases() override {}
    void OpenSettingsWindow() override {}
    void FlushClipboardCache() override {}
    void ShowTrayPopup() override {}
    void StartTimedDisable() override {}
    void StartSkipWait(TExShortcut, uint32_t) override {}
    void ProcBufferKey(uint8_t, bool, uint8_t) override {}
    uint64_t WndBeforePopup() const override { return 0; }
    void SetWndBeforePopup(uint64_t) override {}
    uint64_t ForegroundWindow() const override { return 0; }
    void ClearCaretRectCache() override {}
    void RestartAppCaptionTimer(bool) override {}
};

} // namespace bvx::test
