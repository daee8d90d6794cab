#pragma once
// The features, hotkeys, dialogs and sounds pages of the settings window.

#include "dialogs/settings_page_group.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace bvx
{

class TStdSpinEdit;
class TVisualHotkeyEdit;
class TSoundPlayer;

// The file of the autostart entry in a startup folder.
QString AutostartFile(const QString &StartupFolder);

class TFeaturesPages : public TSettingsPageGroup
{
public:
    TFeaturesPages();
    ~TFeaturesPages() override;

    bool Owns(int Page) const override;
    void Build(TSettingsForm &Form) override;
    void Load(TSettingsForm &Form) override;
    void Save(TSettingsForm &Form) override;
    void Reset(TSettingsForm &Form, int Page) override;
    bool CanClose(TSettingsForm &Form) override;
    void Translate(TSettingsForm &Form) override;
    void Hidden(TSettingsForm &Form) override;

    // Features.
    QGroupBox *GeneralGroup = nullptr, *StartupGroup = nullptr;
    QCheckBox *DoCCCheck = nullptr, *DoLUPCheck = nullptr, *NoCapsCheck = nullptr,
              *DoStatsCheck = nullptr, *AutoSkipCheck = nullptr, *FirstCapsCheck = nullptr,
              *FixDoubleCapsCheck = nullptr, *GenderCheck = nullptr, *StartCheck = nullptr,
              *DebugCheck = nullptr;
    QToolButton *GotoClbBtn = nullptr, *GotoLastUsedBtn = nullptr, *StatsImg = nullptr,
                *DebugImg = nullptr;
    // Hotkeys.
    QGroupBox *TntGroupBox5 = nullptr;
    TVisualHotkeyEdit *NewPhraseHotkeyEdit = nullptr, *LastUsedEdit = nullptr,
                      *OpenSetHKEdit = nullptr, *ClearClbHKEdit = nullptr,
                      *TrayPopupHKEdit = nullptr, *SkipHKEdit = nullptr;
    TStdSpinEdit *SkipCountEdit = nullptr, *SkipLengthEdit = nullptr;
    // Dialogs.
    QPushButton *ShowAllBtn = nullptr;
    QCheckBox *NewPhraseDlgCheck = nullptr, *EmptyLevelsCheck = nullptr, *MinWndCheck = nullptr;
    QGroupBox *WndGroup = nullptr, *LangGroup = nullptr, *SkinGroup = nullptr;
    QRadioButton *ESCCancelRadio = nullptr, *ESCOkRadio = nullptr;
    QComboBox *LangCombo = nullptr, *SkinCombo = nullptr;
    // Sounds.
    QGroupBox *GroupBox5 = nullptr;
    std::array<QCheckBox *, 6> SoundChecks{};
    std::array<QToolButton *, 6> BrowseSoundButtons{}, PlayButtons{};
    std::array<QString, 6> NewSoundFiles;

    // The sound file chooser; tests replace it. Empty: cancelled.
    std::function<QString(const QString &Folder)> OpenSoundDialog;
    // Plays a row's file ("beep": the desktop's beep); tests replace it.
    std::function<void(const QString &File)> PlaySound;

    // Handlers, public for the window's tests.
    void StartCheckClick(TSettingsForm &Form);
    void SoundCheckClick(TSettingsForm &Form, int Row);
    void BrowseSound(TSettingsForm &Form, int Row);
    void ShowAllBtnClick(TSettingsForm &Form);
    void LangComboChange(TSettingsForm &Form);
    void ApplyHotkeyEdit(TSettingsForm &Form, TVisualHotkeyEdit *Edit);

private:
    void FillLanguages(TSettingsForm &Form);
    void UpdateSkipLength();
    void UpdateSoundButtons();
    void LoadStartupState(TSettingsForm &Form);
    QString fSoundFolder;
    std::unique_ptr<TSoundPlayer> fPlayer;
};

} // namespace bvx
