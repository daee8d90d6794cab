// The first start of a new user: the question at the first opening of the
// program window, the wizard and what its choices switch.
#include "mainwindow/popups/popup_hotkey_notice.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/tray/main_tray.h"

#include "foundation/date_utils.h"
#include "mainwindow/dialogs/first_start_wizard.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QTimer>

namespace bvx
{

namespace
{

const QString kGeneralSection = QStringLiteral("General");
const QString kAutoLearn = QStringLiteral("AutoLearn");

} // namespace

void TqozMWnd4::OfferFirstStartLater()
{
    // A window shown while the program starts (no notification area) asks
    // once the start is over: a question inside the start would hold it.
    QTimer::singleShot(fStartingUp ? 200 : 0, this, [this] {
        if (fStartingUp)
            OfferFirstStartLater();
        else
            CheckFirstStart();
    });
}

// The question or the wizard stays in front of a window opened again while
// it runs, and nothing is offered a second time behind it.
bool TqozMWnd4::RaiseRunningFirstStart()
{
    if (!fFirstStartRunning)
        return false;
    DoLog(QStringLiteral("First start: the open wizard is brought to the front"), 0);
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    return true;
}

void TqozMWnd4::CheckFirstStart()
{
    if (!isVisible() || RaiseRunningFirstStart())
        return;
    if (fFirstStartPending) {
        fFirstStartPending = false;
        // Until the wizard is finished, a notice offers it again.
        fSettings.SetValue(kGeneralSection, QStringLiteral("FirstStartHint"), true);
        DoLog(QStringLiteral("First start: the wizard is offered"), 0);
        fFirstStartRunning = true;
        const int answer = ShowMessageBox(
            this,
            AppTextOr(2319,
                      "Would you like to set up the program now? A few questions make it work "
                      "the way you like."),
            AppTextOr(840, "Question"), MB_YESNO | MB_ICONQUESTION);
        fFirstStartRunning = false;
        if (answer == IDYES)
            ShowFirstStartWizard();
        return;
    }
    if (fCmd.doFirstStartHint && fSettings.Bool(kGeneralSection, QStringLiteral("FirstStartHint")))
        StatusBar().SetStatusBarHintMode(15);
}

void TqozMWnd4::ShowFirstStartWizard()
{
    if (RaiseRunningFirstStart())
        return;
    TFirstStartHost host;
    host.PopupHotkeyText = [this] {
        return PopupHotkeyText(TExShortcut(fSettings.Int(QStringLiteral("General"), QStringLiteral("TrayPopupShortcut"))));
    };
    host.ClipCacheActive = [this] {
        return fPhraseFiles && fPhraseFiles->MainFile().ClipboardCacheActive();
    };
    const auto learning = [this](const char *Name) {
        const QString name = QLatin1String(Name);
        return std::pair{
            std::function<bool()>([this, name] { return fSettings.Bool(kAutoLearn, name); }),
            std::function<void(bool)>([this, name](bool On) {
                fSettings.SetValue(kAutoLearn, name, On);
                DoLog(QStringLiteral("Learning %1 %2")
                          .arg(name, On ? QStringLiteral("on") : QStringLiteral("off")),
                      0);
            })};
    };
    std::tie(host.DoCorrectFolder, host.SetDoCorrectFolder) = learning("AutoCorrect");
    std::tie(host.DoLastSentence, host.SetDoLastSentence) = learning("LastSentences");
    std::tie(host.DoLastWords, host.SetDoLastWords) = learning("LastWords");
    host.Broadcasts = [this] {
        return fSettings.Bool(kGeneralSection, QStringLiteral("BroadcastsEnabled"));
    };
    host.SetBroadcasts = [this](bool On) {
        fSettings.SetValue(kGeneralSection, QStringLiteral("BroadcastsEnabled"), On);
    };

    TFirstStartWizDlg dlg(host, this);
    DoLog(QStringLiteral("First-start wizard shown"), 0);
    fFirstStartRunning = true;
    const int result = RunModal(dlg);
    fFirstStartRunning = false;
    if (result != mrOk) {
        DoLog(QStringLiteral("First-start wizard closed unfinished"), 0);
        return;
    }
    fCmd.doFirstStartHint = false;
    fSettings.SetValue(kGeneralSection, QStringLiteral("FirstStartHint"), false);
    fSettings.SetValue(kGeneralSection, QStringLiteral("FirstStart"), false);
    fSettings.SetValue(kGeneralSection, QStringLiteral("LastUpdateSuccess"),
                       DateTimeFromQt(QDateTime::currentDateTime()));
    if (StatusBar().StatusBarHintMode() == 15)
        StatusBar().SetStatusBarHintMode(0);
    const int channel = std::clamp(dlg.UpdatesCombo->currentIndex(), 0, 3);
    fSettings.SetValue(kGeneralSection, QStringLiteral("CheckUpdates"), channel);
    fSettings.SetValue(kGeneralSection, QStringLiteral("CheckBetaUpdates"),
                       dlg.BetaCheck->isChecked());
    fSettings.SetValue(kGeneralSection, QStringLiteral("SilentUpdates"),
                       dlg.SilentUpdateCheck->isChecked());
    // A clipboard history already kept stays as it is, with its own choice of
    // clearing at the end.
    bool history = false;
    if (fPhraseFiles) {
        TMainFile &main = fPhraseFiles->MainFile();
        history = main.ClipboardCacheActive();
        if (!history) {
            main.SetClipboardCacheActive(dlg.ClbActiveCheck->isChecked());
            if (main.ClipboardCacheActive() && main.ClipboardCache())
                main.ClipboardCache()->SetClearOnExit(dlg.ClbFlushCheck->isChecked());
            history = main.ClipboardCacheActive();
        }
    }
    if (!fSettings.Bool(kGeneralSection, QStringLiteral("BroadcastsEnabled")))
        fSettings.SetValue(kGeneralSection, QStringLiteral("BroadcastsEnabled"),
                           dlg.BroadcastCheck->isChecked());
    Tray().SetDoStatistics(dlg.StatsActiveCheck->isChecked());
    DoLog(QStringLiteral(
              "First-start wizard finished: updates %1, beta %2, silent %3, clipboard history %4, "
              "statistics %5")
              .arg(channel)
              .arg(int(dlg.BetaCheck->isChecked()))
              .arg(int(dlg.SilentUpdateCheck->isChecked()))
              .arg(int(history))
              .arg(int(dlg.StatsActiveCheck->isChecked())),
          0);
    SaveSettings(QString(), false);
}

} // namespace bvx
