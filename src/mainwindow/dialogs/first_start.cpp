// The first start of a new user: the question at the first opening of the
// program window, the wizard and what its choices switch.
#include "learning/mail_stores.h"
#include "mainwindow/items/learning_wiring.h"
#include "mainwindow/popups/popup_hotkey_notice.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/dialogs/window_dialogs.h"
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

// Stored settings are found by these section names, so a changed name would leave the values
// already stored unread.
const QString kGeneralSection = QStringLiteral("General");
const QString kAutoLearn = QStringLiteral("AutoLearn");

} // namespace

// The flag is read here for the delay and again when the timer fires, which may start another
// wait. A start that lasts 500 ms is looked at after 200, 400 and 600 ms, and the third look goes
// on to the check; with no start under way the check runs at the next turn of the event loop.
void TWindowDialogs::OfferFirstStartLater()
{
    // A window shown while the program starts (no notification area) asks
    // once the start is over: a question inside the start would hold it.
    QTimer::singleShot(W.fStartingUp ? 200 : 0, this, [this] {
        if (W.fStartingUp)
            OfferFirstStartLater();
        else
            CheckFirstStart();
    });
}

// The question or the wizard stays in front of a window opened again while
// it runs, and nothing is offered a second time behind it.
bool TWindowDialogs::RaiseRunningFirstStart()
{
    // True tells the caller to stop, even when no modal window was found to raise.
    if (!fFirstStartRunning)
        return false;
    W.DoLog(QStringLiteral("First start: the open wizard is brought to the front"), 0);
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    return true;
}

void TWindowDialogs::CheckFirstStart()
{
    if (!W.isVisible() || RaiseRunningFirstStart())
        return;
    if (W.fFirstStartPending) {
        // Cleared before the question, so that a later call does not ask again, whatever the
        // answer was.
        W.fFirstStartPending = false;
        // Until the wizard is finished, a notice offers it again.
        W.Settings().SetValue(kGeneralSection, QStringLiteral("FirstStartHint"), true);
        W.DoLog(QStringLiteral("First start: the wizard is offered"), 0);
        // The message box runs its own event loop, in which this method can be entered again; the
        // flag sends such a call to RaiseRunningFirstStart.
        fFirstStartRunning = true;
        const int answer = ShowMessageBox(
            &W,
            AppTextOr(2319,
                      "Would you like to set up the program now? A few questions make it work "
                      "the way you like."),
            AppTextOr(840, "Question"), MB_YESNO | MB_ICONQUESTION);
        // Has to be reset before the wizard is called, which starts with the same test and would
        // otherwise return at once.
        fFirstStartRunning = false;
        if (answer == IDYES)
            ShowFirstStartWizard();
        return;
    }
    // The notice needs both the command line flag and the setting. Mode 15 is the one the finished
    // wizard looks for when it takes the notice away.
    if (W.CommandLine().doFirstStartHint &&
        W.Settings().Bool(kGeneralSection, QStringLiteral("FirstStartHint")))
        W.StatusBar().SetStatusBarHintMode(15);
}

// Runs the wizard modally. The learning and network choices reach the settings while it is open,
// through the functions in host; the others are read from its controls after it was finished.
void TWindowDialogs::ShowFirstStartWizard()
{
    if (RaiseRunningFirstStart())
        return;
    // These functions read the settings at each call, not once beforehand, so the wizard's choice
    // of the next page follows what was changed on an earlier one.
    TFirstStartHost host;
    host.PopupHotkeyText = [this] {
        return PopupHotkeyText(TExShortcut(
            W.Settings().Int(QStringLiteral("General"), QStringLiteral("TrayPopupShortcut"))));
    };
    host.ClipCacheActive = [this] {
        return W.PhraseFiles() && W.PhraseFiles()->MainFile().ClipboardCacheActive();
    };
    // Makes the getter and the setter for one learning setting. Both keep their own copy of the
    // name, because they are called long after this lambda has returned.
    const auto learning = [this](const char *Name) {
        const QString name = QLatin1String(Name);
        return std::pair{
            std::function<bool()>([this, name] { return W.Settings().Bool(kAutoLearn, name); }),
            std::function<void(bool)>([this, name](bool On) {
                W.Settings().SetValue(kAutoLearn, name, On);
                W.DoLog(QStringLiteral("Learning %1 %2")
                            .arg(name, On ? QStringLiteral("on") : QStringLiteral("off")),
                        0);
            })};
    };
    // The pair is taken apart in the order getter, setter.
    std::tie(host.DoCorrectFolder, host.SetDoCorrectFolder) = learning("AutoCorrect");
    std::tie(host.DoLastSentence, host.SetDoLastSentence) = learning("LastSentences");
    std::tie(host.DoLastWords, host.SetDoLastWords) = learning("LastWords");
    host.Broadcasts = [this] {
        return W.Settings().Bool(kGeneralSection, QStringLiteral("BroadcastsEnabled"));
    };
    host.SetBroadcasts = [this](bool On) {
        W.Settings().SetValue(kGeneralSection, QStringLiteral("BroadcastsEnabled"), On);
    };

    host.MailAvailable = [] { return MailStoresAvailable(); };
    host.LearnFromMail = [this] { W.Learning().DoLearnSource(0, QString()); };
    host.ShowLearnHelp = [this] {
        W.ShowInfoMessage(AppTextOr(5752, "Learn reads the sentences of the mails you sent with your mail "
                                          "program and offers them again while you type."));
    };
    TFirstStartWizDlg dlg(host, &W);
    if (host.MailAvailable())
        W.DoLog(QStringLiteral("First-start wizard: learning from sent mail offered"), 0);
    W.DoLog(QStringLiteral("First-start wizard shown"), 0);
    fFirstStartRunning = true;
    const int result = RunModal(dlg);
    fFirstStartRunning = false;
    // Closing early undoes nothing: learning and network settings already written stay, and
    // FirstStartHint is left as it was, so the notice can still offer the wizard.
    if (result != mrOk) {
        W.DoLog(QStringLiteral("First-start wizard closed unfinished"), 0);
        return;
    }
    W.fCmd.doFirstStartHint = false;
    W.Settings().SetValue(kGeneralSection, QStringLiteral("FirstStartHint"), false);
    W.Settings().SetValue(kGeneralSection, QStringLiteral("FirstStart"), false);
    W.Settings().SetValue(kGeneralSection, QStringLiteral("LastUpdateSuccess"),
                          DateTimeFromQt(QDateTime::currentDateTime()));
    // Only the wizard's own notice is taken away; a hint of another mode stays.
    if (W.StatusBar().StatusBarHintMode() == 15)
        W.StatusBar().SetStatusBarHintMode(0);
    // The index is the stored value, from 0 for no checks to 3 for the last entry; a combo box
    // without a selection gives -1, which becomes 0.
    const int channel = std::clamp(dlg.UpdatesCombo->currentIndex(), 0, 3);
    W.Settings().SetValue(kGeneralSection, QStringLiteral("CheckUpdates"), channel);
    W.Settings().SetValue(kGeneralSection, QStringLiteral("CheckBetaUpdates"),
                          dlg.BetaCheck->isChecked());
    W.Settings().SetValue(kGeneralSection, QStringLiteral("SilentUpdates"),
                          dlg.SilentUpdateCheck->isChecked());
    // A clipboard history already kept stays as it is, with its own choice of
    // clearing at the end.
    bool history = false;
    // Without phrase files nothing is switched and the log shows the history as 0.
    if (W.PhraseFiles()) {
        TMainFile &main = W.PhraseFiles()->MainFile();
        history = main.ClipboardCacheActive();
        if (!history) {
            main.SetClipboardCacheActive(dlg.ClbActiveCheck->isChecked());
            // The state is asked again after the switch, and the clearing choice is set only if
            // there is a history to set it on.
            if (main.ClipboardCacheActive() && main.ClipboardCache())
                main.ClipboardCache()->SetClearOnExit(dlg.ClbFlushCheck->isChecked());
            history = main.ClipboardCacheActive();
        }
    }
    // A setting that is on is left alone, since its page may have been passed over and the box
    // then holds no answer of the user. While it is off, the box's state is written.
    if (!W.Settings().Bool(kGeneralSection, QStringLiteral("BroadcastsEnabled")))
        W.Settings().SetValue(kGeneralSection, QStringLiteral("BroadcastsEnabled"),
                              dlg.BroadcastCheck->isChecked());
    W.Tray().SetDoStatistics(dlg.StatsActiveCheck->isChecked());
    W.DoLog(
        QStringLiteral(
            "First-start wizard finished: updates %1, beta %2, silent %3, clipboard history %4, "
            "statistics %5")
            .arg(channel)
            .arg(int(dlg.BetaCheck->isChecked()))
            .arg(int(dlg.SilentUpdateCheck->isChecked()))
            .arg(int(history))
            .arg(int(dlg.StatsActiveCheck->isChecked())),
        0);
    // Comes last, after the changes above have been made.
    W.SaveSettings(QString(), false);
}

} // namespace bvx
