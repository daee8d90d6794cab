// The first start of a new user: the wizard's pages follow what is already
// switched on, its answers reach the settings, and the program window offers
// it once at its first opening and later through a status notice.
#include "mainwindow/window_home.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/tray/main_status_bar.h"

#include "foundation/logger.h"
#include "mainwindow/dialogs/first_start_wizard.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "support/wait_events.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The switches a running program holds, as the wizard reads and sets them.
struct TSwitches {
    // The rows of the page test fill these by position, so their order is part of those rows:
    // {true, false, false, false, false} is a clipboard history that is on with the rest off.
    bool Clip = false, Correct = false, Sentence = false, Words = false, Broadcasts = false;

    // The callbacks hold this object's address, not its values, so a TSwitches must outlive the
    // dialog built from its host; the tests declare it before the dialog for that reason. The mail
    // callbacks are left unset.
    TFirstStartHost Host()
    {
        TFirstStartHost h;
        // Clip has a reader but no setter here: a test sets it before the dialog is built to
        // decide whether page 4 appears.
        h.ClipCacheActive = [this] { return Clip; };
        h.DoCorrectFolder = [this] { return Correct; };
        h.DoLastSentence = [this] { return Sentence; };
        h.DoLastWords = [this] { return Words; };
        h.SetDoCorrectFolder = [this](bool On) { Correct = On; };
        h.SetDoLastSentence = [this](bool On) { Sentence = On; };
        h.SetDoLastWords = [this](bool On) { Words = On; };
        h.Broadcasts = [this] { return Broadcasts; };
        h.SetBroadcasts = [this](bool On) { Broadcasts = On; };
        return h;
    }
};

// Tests of the wizard alone, with TSwitches in place of a running program and no main window.
class FirstStartWizard : public ::testing::Test
{
protected:
    // A sink set by a test refers to that test's local variables, which are gone by now, so it
    // must not stay for the next test.
    void TearDown() override { SetMessageSink({}); }
};

} // namespace

TEST_F(FirstStartWizard, ItsPagesAreThoseWhoseFeatureIsStillOff)
{
    struct Case {
        const char *name;
        TSwitches on;
        QList<int> pages;
    };
    // The switches stand in the order of TSwitches. Pages 0, 1, 7 and 8 come in each row; page 4
    // needs Clip off, page 5 at least one of the three learning switches off, page 6 Broadcasts
    // off. One learning switch off, as in the fourth row, is enough to keep page 5.
    const std::vector<Case> cases{
        {"everything on", {true, true, true, true, true}, {0, 1, 7, 8}},
        {"everything off", {}, {0, 1, 4, 5, 6, 7, 8}},
        {"history on", {true, false, false, false, false}, {0, 1, 5, 6, 7, 8}},
        {"one learning switch off", {true, true, false, true, true}, {0, 1, 5, 7, 8}},
        {"broadcasts on", {false, true, true, true, true}, {0, 1, 4, 7, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the wizard writes to its switches while it is clicked through: with
        // everything off, leaving page 6 turns Broadcasts on.
        TSwitches s = c.on;
        TFirstStartWizDlg dlg(s.Host());
        dlg.show();
        EXPECT_EQ(dlg.PageCount(), int(c.pages.size()));
        // The bar counts pages of this run, not page numbers: with everything on it goes from 1 to
        // 4 although the last page is number 8.
        EXPECT_EQ(dlg.AdvProgress->maximum(), int(c.pages.size()));
        EXPECT_EQ(dlg.AdvProgress->value(), 1);
        EXPECT_FALSE(dlg.PrevBtn->isVisible()) << "no way back from the welcome page";
        bool finishShown = false;
        // Called on the spot: it collects the pages in the order shown, beginning with the one
        // open before the first click.
        const QList<int> pages = [&] {
            QList<int> p{dlg.CurPage()};
            // The longest run has 7 pages, so 12 clicks are enough, and a wizard that never closes
            // fails the comparison below instead of hanging the test.
            for (int i = 0; i < 12 && dlg.isVisible(); ++i) {
                if (dlg.CurPage() == TFirstStartWizDlg::kFinishPage)
                    finishShown = dlg.NextBtn->text().contains(QStringLiteral("Finish"));
                else
                    EXPECT_TRUE(dlg.PrevBtn->isVisible() || dlg.CurPage() == 0);
                dlg.NextBtn->click();
                // The click on the finish page hides the dialog, so no page is added for it and
                // the progress is not read again.
                if (dlg.isVisible()) {
                    p << dlg.CurPage();
                    EXPECT_EQ(dlg.AdvProgress->value(), p.size());
                }
            }
            return p;
        }();
        EXPECT_EQ(pages, c.pages);
        EXPECT_TRUE(finishShown) << "the last page's button finishes";
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    }
}

// Learn and its help show only with a mail program's account, and act.
TEST_F(FirstStartWizard, LearnFromMailShowsWithAMailAccount)
{
    for (const bool mail : {false, true}) {
        TSwitches s;
        // With the history on, page 4 drops out and two clicks on Next lead from the welcome page
        // over the updates page to the learning page.
        s.Clip = true;
        TFirstStartHost host = s.Host();
        int learned = 0, helped = 0;
        host.MailAvailable = [mail] { return mail; };
        host.LearnFromMail = [&] { ++learned; };
        host.ShowLearnHelp = [&] { ++helped; };
        TFirstStartWizDlg dlg(host);
        dlg.show();
        dlg.NextBtn->click();
        dlg.NextBtn->click();
        ASSERT_EQ(dlg.CurPage(), TFirstStartWizDlg::kAutoLearnPage);
        EXPECT_EQ(dlg.LearnBtn->isVisible(), mail);
        EXPECT_EQ(dlg.HelpBtn->isVisible(), mail);
        // Without an account both buttons are hidden, so there is nothing to click in this round.
        if (!mail)
            continue;
        EXPECT_FALSE(dlg.LearnBtn->isEnabled()) << "nothing is learned yet";
        // One learning switch is enough to enable Learn: the click sets Sentence through the host
        // while Correct and Words stay off.
        dlg.ALSActiveCheck->click();
        ASSERT_TRUE(dlg.LearnBtn->isEnabled());
        dlg.LearnBtn->click();
        dlg.HelpBtn->click();
        EXPECT_EQ(learned, 1);
        EXPECT_EQ(helped, 1);
        dlg.grab().save(QDir::temp().filePath(QStringLiteral("brevantix_wizard_learn.png")));
    }
}

TEST_F(FirstStartWizard, DoNotCheckIsConfirmedAndNoPutsMajorBack)
{
    // Both answers run through the same steps and part only at the end, where No keeps the page
    // and Yes moves on.
    for (const int answer : {int(IDNO), int(IDYES)}) {
        SCOPED_TRACE(answer);
        QStringList asked;
        SetMessageSink([&](QWidget *, const QString &Text, const QString &, int Flags) {
            asked << Text;
            EXPECT_TRUE(Flags & MB_DEFBUTTON2) << "No is the default";
            return answer;
        });
        TSwitches s;
        TFirstStartWizDlg dlg(s.Host());
        dlg.show();
        EXPECT_EQ(dlg.UpdatesCombo->currentIndex(), 1) << "major versions are offered";
        EXPECT_TRUE(dlg.BetaCheck->isChecked());
        dlg.NextBtn->click();
        ASSERT_EQ(dlg.CurPage(), TFirstStartWizDlg::kUpdatesPage);
        // Choosing the first entry turns off the two options that depend on checking, but asks
        // nothing yet; the question comes when Next leaves the page.
        dlg.UpdatesCombo->setCurrentIndex(0);
        EXPECT_FALSE(dlg.BetaCheck->isEnabled());
        EXPECT_FALSE(dlg.SilentUpdateCheck->isEnabled());
        dlg.NextBtn->click();
        // Exactly one question after both the choice and the click, so neither asks twice.
        EXPECT_EQ(asked.size(), 1);
        if (answer == IDNO) {
            EXPECT_EQ(dlg.CurPage(), TFirstStartWizDlg::kUpdatesPage);
            // No also undoes the choice: the list is back at entry 1, which enables the beta box
            // again.
            EXPECT_EQ(dlg.UpdatesCombo->currentIndex(), 1);
            EXPECT_TRUE(dlg.BetaCheck->isEnabled());
        } else {
            // Clip is off in these switches, so the clipboard page is the next one.
            EXPECT_EQ(dlg.CurPage(), TFirstStartWizDlg::kClbPage);
            EXPECT_EQ(dlg.UpdatesCombo->currentIndex(), 0);
        }
    }
}

TEST_F(FirstStartWizard, LearningAndBroadcastsSwitchWhileItRuns)
{
    TSwitches s;
    s.Clip = true;
    TFirstStartWizDlg dlg(s.Host());
    dlg.show();
    dlg.NextBtn->click();
    dlg.NextBtn->click();
    ASSERT_EQ(dlg.CurPage(), TFirstStartWizDlg::kAutoLearnPage);
    // Learning from a mail store has no mail program to learn from here.
    EXPECT_FALSE(dlg.LearnBtn->isVisible());
    EXPECT_FALSE(dlg.HelpBtn->isVisible());
    // The boxes start unchecked like their switches, so one click each turns them on, and the
    // setters run before Next is clicked.
    for (QCheckBox *box : {dlg.ACActiveCheck, dlg.ALSActiveCheck, dlg.ALWActiveCheck})
        box->click();
    EXPECT_TRUE(s.Correct && s.Sentence && s.Words) << "each box switches at once";
    EXPECT_TRUE(dlg.LearnBtn->isEnabled());
    dlg.NextBtn->click();
    ASSERT_EQ(dlg.CurPage(), TFirstStartWizDlg::kNetworkPage);
    // The box is checked although broadcasts are still off: it shows a proposal that takes effect
    // only when the page is left, unlike the learning boxes, which switch at once.
    EXPECT_TRUE(dlg.BroadcastCheck->isChecked());
    EXPECT_FALSE(s.Broadcasts);
    dlg.NextBtn->click();
    EXPECT_TRUE(s.Broadcasts) << "leaving the page switches broadcasts";
    ASSERT_EQ(dlg.CurPage(), TFirstStartWizDlg::kStatsPage);
    // Back: the network page was shown and comes again; the learning page is
    // passed over now that its switches are on.
    dlg.PrevBtn->click();
    EXPECT_EQ(dlg.CurPage(), TFirstStartWizDlg::kNetworkPage);
    dlg.PrevBtn->click();
    // Going back runs 7, 6, 1: page 5 was shown on the way forward but is left out, while page 6
    // stays even though its switch is on now.
    EXPECT_EQ(dlg.CurPage(), TFirstStartWizDlg::kUpdatesPage);
    // The clipboard check decides whether clearing can be chosen.
    dlg.ClbActiveCheck->setChecked(false);
    EXPECT_FALSE(dlg.ClbFlushCheck->isEnabled());
    dlg.ClbActiveCheck->setChecked(true);
    EXPECT_TRUE(dlg.ClbFlushCheck->isEnabled());
    // Closing any other way than by finishing is no OK.
    dlg.reject();
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
}

namespace
{

// Tests of the offer in the real main window, from the question over the wizard to the stored
// settings. A test calls Start, sets its message sink and modal runner, and then Open, which
// brings up the question.
class FirstStartWindow : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fHome.Prepare()); }
    void TearDown() override
    {
        // Both hooks refer to locals of the finished test, so they are removed before the window
        // is destroyed and could still call them.
        SetModalRunner({});
        SetMessageSink({});
        fWnd.reset();
        Log.SetActive(false);
    }
    // A new user's window (no settings file yet) offering the wizard.
    void Start(const QStringList &Extra = {})
    {
        TMainWindowOptions o = fHome.Options();
        // Removed first and added after, so that a test can pass the same switch in Extra and have
        // it kept.
        o.Args.removeAll(QStringLiteral("-nowizard"));
        o.Args << Extra;
        fWnd = std::make_unique<TqozMWnd4>(o);
        // This answers the window's own questions; the wizard's question goes through the message
        // sink, where the tests count and answer it.
        fWnd->AskUser = [](const QString &) { return true; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
    }
    void Open()
    {
        fWnd->ShowProgramWindow();
        // Several rounds, since work handled in one round can queue more for the next. The
        // question and the wizard run inside this call, so their results can be checked once it
        // returns.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // This and Main reach into the window, so they may be used only after Start.
    TSettings &S() { return fWnd->Settings(); }
    TMainFile &Main() { return fWnd->PhraseFiles()->MainFile(); }

    // Declared before the window, so it is destroyed after it.
    TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
};

} // namespace

TEST_F(FirstStartWindow, TheFirstOpeningOffersTheWizardAndItsChoicesAreStored)
{
    Start();
    ASSERT_TRUE(fWnd->FirstStartPending());
    ASSERT_FALSE(Main().ClipboardCacheActive()) << "a new user starts without a clipboard history";
    QStringList questions;
    SetMessageSink([&](QWidget *, const QString &Text, const QString &, int) {
        questions << Text;
        return int(IDYES);
    });
    int shown = 0;
    // Runs in place of the dialog's own modal loop: it must show the wizard, click it through and
    // return the result the caller would have got. Other dialogs are cancelled and not counted.
    SetModalRunner([&](QDialog &D) {
        auto *dlg = qobject_cast<TFirstStartWizDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        ++shown;
        dlg->show();
        dlg->NextBtn->click();
        dlg->UpdatesCombo->setCurrentIndex(2);
        dlg->BetaCheck->setChecked(false);
        dlg->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                         QStringLiteral("/bvx_first_start_wizard.png"));
        dlg->NextBtn->click();
        EXPECT_EQ(dlg->CurPage(), TFirstStartWizDlg::kClbPage);
        dlg->ClbActiveCheck->setChecked(true);
        dlg->ClbFlushCheck->setChecked(true);
        // Passes the pages between the clipboard and the statistics page with their boxes
        // untouched, whichever of them are shown.
        while (dlg->CurPage() != TFirstStartWizDlg::kStatsPage)
            dlg->NextBtn->click();
        dlg->StatsActiveCheck->setChecked(false);
        // The first click leads to the finish page, the second finishes.
        dlg->NextBtn->click();
        dlg->NextBtn->click();
        dlg->hide();
        return dlg->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    Open();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(fWnd->FirstStartPending());
    // The list's index is stored as it is: entry 2 gives 2.
    EXPECT_EQ(S().Int("General", "CheckUpdates"), 2);
    EXPECT_FALSE(S().Bool("General", "CheckBetaUpdates"));
    EXPECT_FALSE(S().Bool("General", "SilentUpdates"));
    EXPECT_FALSE(S().Bool("General", "FirstStartHint"));
    EXPECT_FALSE(S().Bool("General", "DoStats"));
    EXPECT_TRUE(S().Bool("General", "BroadcastsEnabled"))
        << "the network page's box was left checked";
    // The history was off before the opening, so the wizard's checked box turned it on.
    EXPECT_TRUE(Main().ClipboardCacheActive());
    ASSERT_NE(Main().ClipboardCache(), nullptr);
    EXPECT_TRUE(Main().ClipboardCache()->ClearOnExit());
    // Only once: a later opening asks nothing.
    fWnd->hide();
    Open();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_NE(fWnd->StatusBar().StatusBarHintMode(), 15);
}

TEST_F(FirstStartWindow, AKeptClipboardHistoryStaysAsItWas)
{
    Start();
    // Turned on between the start and the first opening, so the wizard finds the history active
    // and leaves out its page.
    Main().SetClipboardCacheActive(true);
    ASSERT_TRUE(Main().ClipboardCacheActive());
    Main().ClipboardCache()->SetClearOnExit(false);
    SetMessageSink([&](QWidget *, const QString &, const QString &, int) { return int(IDYES); });
    bool clbPage = false;
    SetModalRunner([&](QDialog &D) {
        auto *dlg = qobject_cast<TFirstStartWizDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        dlg->show();
        // Both boxes are set against the present state, on a page that is never shown. If the
        // wizard stored them anyway, the history would go off and clearing on exit would come on,
        // and the last two checks would fail.
        dlg->ClbActiveCheck->setChecked(false);
        dlg->ClbFlushCheck->setChecked(true);
        for (int i = 0; i < 10 && dlg->isVisible(); ++i) {
            // Read before each click, so the page is noticed wherever it might come in the run.
            clbPage = clbPage || dlg->CurPage() == TFirstStartWizDlg::kClbPage;
            dlg->NextBtn->click();
        }
        return dlg->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    Open();
    EXPECT_FALSE(clbPage);
    EXPECT_TRUE(Main().ClipboardCacheActive());
    EXPECT_FALSE(Main().ClipboardCache()->ClearOnExit());
}

TEST_F(FirstStartWindow, NoToTheQuestionLeavesANoticeThatOpensTheWizard)
{
    Start();
    SetMessageSink([&](QWidget *, const QString &, const QString &, int) { return int(IDNO); });
    int shown = 0;
    SetModalRunner([&](QDialog &D) {
        if (qobject_cast<TFirstStartWizDlg *>(&D))
            ++shown;
        // Cancel stands for a wizard the user left before its end.
        return int(mrCancel);
    });
    Open();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(S().Bool("General", "FirstStartHint"));
    EXPECT_NE(fWnd->StatusBar().StatusBarHintMode(), 15) << "the first opening only asks";
    fWnd->hide();
    Open();
    // Mode 15 is the notice with the wizard's link; it needs the stored FirstStartHint and a
    // second opening.
    ASSERT_EQ(fWnd->StatusBar().StatusBarHintMode(), 15);
    fWnd->StatusBar().StatusBarAnchorClick(QStringLiteral("wizard"));
    EXPECT_EQ(shown, 1);
    // Unfinished: the notice stays and still offers it.
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 15);
    EXPECT_TRUE(S().Bool("General", "FirstStartHint"));
    // Closing the notice ends the offer.
    fWnd->StatusBar().StatusNoticeCloseClick();
    EXPECT_FALSE(S().Bool("General", "FirstStartHint"));
}

TEST_F(FirstStartWindow, AWindowOpenedAgainWhileTheQuestionOrTheWizardRunsOffersNothingBehindIt)
{
    Start();
    // The user opens the program window again (tray, hotkey, a second start)
    // while the question and then the wizard wait for an answer.
    int questions = 0, wizards = 0;
    QStringList seen;
    // Called from inside the question and the wizard, so this Open runs within the outer one. It
    // records the notice's mode before it clicks the link, as the click could change it.
    const auto reopen = [&](const char *While) {
        fWnd->hide();
        Open();
        seen << QStringLiteral("%1: notice %2")
                    .arg(QLatin1String(While))
                    .arg(fWnd->StatusBar().StatusBarHintMode());
        // The notice's link, clicked meanwhile, opens no second wizard.
        fWnd->StatusBar().StatusBarAnchorClick(QStringLiteral("wizard"));
    };
    SetMessageSink([&](QWidget *, const QString &, const QString &, int) {
        // Counted before reopening: if the inner opening asked again, the sink would be entered a
        // second time and the count would pass 1.
        ++questions;
        reopen("question");
        return int(IDYES);
    });
    SetModalRunner([&](QDialog &D) {
        auto *dlg = qobject_cast<TFirstStartWizDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        ++wizards;
        EXPECT_TRUE(fWnd->Dialogs().FirstStartRunning());
        dlg->show();
        // The link is clicked while the wizard is up; a second wizard would come through this same
        // runner and raise the count.
        reopen("wizard");
        EXPECT_TRUE(dlg->isVisible()) << "the wizard stays open";
        dlg->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                         QStringLiteral("/bvx_first_start_reopened.png"));
        for (int i = 0; i < 10 && dlg->isVisible(); ++i)
            dlg->NextBtn->click();
        return dlg->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    Open();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(wizards, 1);
    // The mode stays 0 both times, so no notice appears behind the open question or the open
    // wizard.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("question: notice 0"),
                                 QStringLiteral("wizard: notice 0")}));
    EXPECT_FALSE(fWnd->Dialogs().FirstStartRunning());
    EXPECT_FALSE(S().Bool("General", "FirstStartHint"));
    // Finished: a later opening offers nothing either.
    fWnd->hide();
    Open();
    EXPECT_NE(fWnd->StatusBar().StatusBarHintMode(), 15);
}

TEST_F(FirstStartWindow, TheNoWizardSwitchOffersNothing)
{
    // The switch is checked at the start already: no offer is pending even before the window
    // opens.
    Start({QStringLiteral("-nowizard")});
    EXPECT_FALSE(fWnd->FirstStartPending());
    int asked = 0;
    // Answers Yes, so a question asked by mistake would be counted and not wait for an answer.
    SetMessageSink(
        [&](QWidget *, const QString &, const QString &, int) { return ++asked, int(IDYES); });
    Open();
    EXPECT_EQ(asked, 0);
}
