#pragma once
// The settings pages of the learning engine and the expert options: what is
// learned, the characters around autotexts, Enter, the programs where the
// program works, the mail method, how text is put out, the output delays and
// the default phrase format and font.

#include "dialogs/settings_page_group.h"

#include <QFont>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace bvx
{

class TStdSpinEdit;
class TSettings;

// The entry of the format list for a stored format, and back.
int FormatToIndex(int Format);
int IndexToFormat(int Index);

class TExpertPages : public TSettingsPageGroup
{
public:
    bool Owns(int Page) const override;
    void Build(TSettingsForm &Form) override;
    void Load(TSettingsForm &Form) override;
    void Save(TSettingsForm &Form) override;
    void Reset(TSettingsForm &Form, int Page) override;
    void Translate(TSettingsForm &Form) override;

    // The value UseClbFrom takes on save (0 clipboard, 99999 key by key).
    int UseClbLength() const { return fUseClbLength; }

    // Auto-learn
    QCheckBox *DoLWCheck = nullptr, *DoLSCheck = nullptr, *CorrectCheck = nullptr,
              *SentenceLetterCheck = nullptr, *SentenceBigCheck = nullptr,
              *SentenceNumCheck = nullptr, *SentenceSpecCheck = nullptr;
    // Expert
    QLineEdit *BeforeCharsEdit = nullptr, *AfterCharsEdit = nullptr;
    QCheckBox *EnterCheck = nullptr, *AllowAppsCheck2 = nullptr, *UTFCheck = nullptr;
    QLabel *AllowAppsLbl2 = nullptr, *AllowAppsMoreLbl2 = nullptr;
    QRadioButton *MailToRadio = nullptr, *MAPIRadio = nullptr, *OLRadio = nullptr,
                 *GMailRadio = nullptr;
    QPushButton *ScanRVFBtn = nullptr;
    // Output
    QRadioButton *KbkRadio = nullptr, *ClbRadio = nullptr;
    QCheckBox *AutoCheck = nullptr, *AllowAppsCheck3 = nullptr, *AutoCapsCheck = nullptr,
              *ClbBackupCheck = nullptr, *FFCheck = nullptr, *MinOnExecCheck = nullptr;
    TStdSpinEdit *clbLenEdit = nullptr, *AutoCapsEdit = nullptr;
    QComboBox *MethodCombo = nullptr, *ClbModeCombo = nullptr;
    QLabel *AllowAppsLbl3 = nullptr, *AllowAppsMoreLbl3 = nullptr;
    // Delays
    QSlider *pdEdit = nullptr, *PlainDelayEdit = nullptr, *SimKeyDelayEdit = nullptr,
            *RestoreClbDelayEdit = nullptr;
    QLabel *DelayLbl2 = nullptr, *PlainDelayLbl2 = nullptr, *KeyDelayLbl2 = nullptr,
           *RestoreClbDelayLbl2 = nullptr;
    // Formats
    QComboBox *FormatCombo = nullptr, *HTMLFontCombo = nullptr;
    QPushButton *DefFontBtn = nullptr;

    // The paste-method dialog's list for a stored one; false: cancelled
    // (unset: the dialog of the running X clients).
    std::function<bool(QString &AppMethods)> EditAppMethods;
    // The font dialog; false: cancelled.
    std::function<bool(QFont &Font)> ChooseFont;

private:
    void ShowUseClb(int Value);
    void MethodClicked();
    void UpdateAppsLabels();
    void OpenAppLists();
    void OpenAppMethods();
    void UpdateDelayLabels();
    void SetDefFont(const QFont &Font);
    TSettingsForm *fForm = nullptr;
    int fUseClbLength = 100;
    QFont fDefFont;
};

} // namespace bvx
