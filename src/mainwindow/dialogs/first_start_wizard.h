#pragma once
// The wizard a new user meets at the first opening of the program window:
// update checks, the clipboard history, learning of typed text, network
// discovery and statistics, each page shown only while its feature is off.

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace bvx
{

// What the wizard reads and switches in the running program while it runs.
struct TFirstStartHost {
    std::function<bool()> ClipCacheActive;
    std::function<bool()> DoCorrectFolder, DoLastSentence, DoLastWords;
    std::function<void(bool)> SetDoCorrectFolder, SetDoLastSentence, SetDoLastWords;
    std::function<bool()> Broadcasts;
    std::function<void(bool)> SetBroadcasts;
    // "Alt+Space opens the phrase menu" with the configured key (empty: none).
    std::function<QString()> PopupHotkeyText;
    // A mail program's profile with an account: Learn and its help are shown.
    std::function<bool()> MailAvailable;
    // Learn: sentences of the sent mail; its help button: how that works.
    std::function<void()> LearnFromMail, ShowLearnHelp;
};

class TFirstStartWizDlg : public QDialog
{
    Q_OBJECT
public:
    enum : int {
        kWelcomePage = 0,
        kUpdatesPage = 1,
        kClbPage = 4,
        kAutoLearnPage = 5,
        kNetworkPage = 6,
        kStatsPage = 7,
        kFinishPage = 8,
    };

    TFirstStartWizDlg(const TFirstStartHost &Host, QWidget *Parent = nullptr);

    // The next page shown from Start (-1: the current one) one Step on.
    int NextVisiblePage(int Start, int Step);
    int CurPage() const { return fCurPage; }
    int PageCount() const { return fPageCount; }

    QStackedWidget *PageControl;
    QLabel *LogoImg;
    QLabel *WelcomeLbl;
    QLabel *UpdatesLbl, *UpdatesInfoLbl;
    // "Do not check", major, minor, experimental versions.
    QComboBox *UpdatesCombo;
    QCheckBox *BetaCheck, *SilentUpdateCheck;
    QLabel *SilentUpdInfoImg;
    QLabel *ClbLbl, *ClbInfoLbl;
    QCheckBox *ClbActiveCheck, *ClbFlushCheck;
    QLabel *ACLbl, *ACInfoLbl;
    QCheckBox *ACActiveCheck, *ALSActiveCheck, *ALWActiveCheck;
    QPushButton *LearnBtn, *HelpBtn;
    QLabel *NetworkLbl, *NetInfoLbl;
    QCheckBox *BroadcastCheck;
    QLabel *StatsLbl, *StatsInfoLbl;
    QCheckBox *StatsActiveCheck;
    QLabel *FinishLbl;
    QProgressBar *AdvProgress, *PageBar;
    QPushButton *PrevBtn, *NextBtn;

    void NextBtnClick();
    void PrevBtnClick();

protected:
    void showEvent(QShowEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    void GoToPage(int Page);
    void Advance(int Step);
    void UpdatesComboChange();
    void ClbActiveCheckClick();
    void LearnChecksChanged();
    void ShowSilentHint();

    TFirstStartHost fHost;
    int fCurPage = 0;
    int fPageCount = 4;
    bool fShowNetwork = false;
    bool fSkipCheck = false;
};

} // namespace bvx
