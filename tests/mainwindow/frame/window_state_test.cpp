// Minimising and cancelling with modified phrase files.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/window_home.h"

#include "editors/phrase_frame.h"
#include "expansion/trigger_list_frame.h"
#include "foundation/web_links.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/dialogs/new_phrase_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/frame/program_state.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Runs a complete main window on a prepared home, with one extra local phrase file, and checks how
// its state follows the user's commands: saving, cancelling, refreshing, hiding, history, simple
// and expert mode, and application lists. Dialogs never wait for a user, because a test sets a
// modal runner that counts the questions and returns an answer. The runner, the DlgFlags and the
// log are global, so the tests and TearDown put them back. SetUp shows the window, so each test
// starts from a visible one.
class WindowState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes the test body be skipped, so the tests can use fWnd and
        // fFile without checking them; TearDown still runs.
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow();
        fFile = fHome.AddFile(*fWnd, QStringLiteral("Edited"), QStringLiteral("edited.qzp"));
        ASSERT_NE(fFile, nullptr);
        fWnd->show();
    }
    void TearDown() override
    {
        // Runners hold references to locals of the test body, which are gone by now. Clearing
        // comes before the window's destruction, so a question asked there cannot reach them.
        SetModalRunner({});
        // The flag outlives the window, so it is set on again for the next test.
        DlgFlags[30] = true;
        fWnd.reset();
        Log.SetActive(false);
    }
    // An edit that marks the file modified.
    void Modify()
    {
        // The new phrase also raises the file's node count by one, which the refresh test relies
        // on.
        fFile->InsertNew(fFile->LastChild(), dtPhrase, QStringLiteral("new"), QString(), false);
        fFile->SetModified(true);
        // An ASSERT in a helper leaves only the helper; the calling test goes on after a failure
        // here.
        ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AnyFileModified(true));
    }
    // Declared before fWnd and so destroyed after it: the window never outlives its home.
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    // A plain pointer that is not deleted here; it is not to be used once fWnd is reset.
    TQozFile *fFile = nullptr;
};

} // namespace

TEST_F(WindowState, MinimisingSavesModifiedFilesAndHides)
{
    Modify();
    fWnd->showMinimized();
    // Hiding may need several rounds of events. The limit of ten makes a window that stays visible
    // fail the test instead of hanging it.
    for (int i = 0; i < 10 && fWnd->isVisible(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(fWnd->isVisible());
    EXPECT_FALSE(fWnd->PhraseFiles()->MainFile().AnyFileModified(true));
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(QStringLiteral("Saved all files in")));
}

TEST_F(WindowState, CancelWithChangesAsksAndNoLeavesEverything)
{
    Modify();
    int asked = 0;
    SetModalRunner([&asked](QDialog &) {
        ++asked;
        return int(mrNo);
    });
    // After No the call reports false, and the window, the modified mark and the forwarded actions
    // are all as before.
    EXPECT_FALSE(fWnd->CancelActExecute());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fWnd->isVisible());
    EXPECT_TRUE(fWnd->PhraseFiles()->MainFile().AnyFileModified(true));
    EXPECT_FALSE(fWnd->ForwardedActions().contains(QStringLiteral("CancelChanges")));
    // The same edit is still pending, so the second call asks again and this time goes through.
    SetModalRunner([](QDialog &) { return int(mrYes); });
    EXPECT_TRUE(fWnd->CancelActExecute());
    EXPECT_FALSE(fWnd->isVisible());
    EXPECT_TRUE(fWnd->ForwardedActions().contains(QStringLiteral("CancelChanges")));
}

TEST_F(WindowState, RefreshAsksForAModifiedLocalFileAndNeverForADatabase)
{
    // Saved before the edit below, so this phrase is part of the stored file and can be selected
    // to name the file to refresh.
    TCustomQozData *kept =
        fFile->InsertNew(fFile->LastChild(), dtPhrase, QStringLiteral("kept"), QString(), false);
    ASSERT_TRUE(fFile->SaveFile());
    // With n nodes stored, Modify makes n + 1; No has to leave n + 1 and Yes has to bring back n.
    const int stored = fFile->Count();
    Modify();
    // Lets the views take in the new nodes before one is looked up in them.
    QCoreApplication::processEvents();
    TPhraseViews *views = fWnd->PhraseViews();
    ASSERT_GE(views->SelectDataNode(kept, true, true, false), 0);
    int asked = 0;
    int answer = mrNo;
    SetModalRunner([&](QDialog &) {
        ++asked;
        return answer;
    });
    // No keeps the edit; Yes reads the stored file again.
    EXPECT_FALSE(fWnd->TreeCommands().RefreshActExecute());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fFile->Count(), stored + 1);
    answer = mrYes;
    // The file is read anew here, so the pointer kept is not used after this call.
    EXPECT_TRUE(fWnd->TreeCommands().RefreshActExecute());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(fFile->Count(), stored);
    EXPECT_FALSE(fFile->Modified());
    // The first start's phrase database holds every edit already: no question.
    TQozFile *db = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->QozFileType(), ftSQL);
    // Marked modified on purpose: the missing question then comes from the file's type, not from a
    // file without changes.
    db->SetModified(true);
    QCoreApplication::processEvents();
    ASSERT_GE(views->SelectDataNode(db, true, true, true), 0);
    EXPECT_TRUE(fWnd->TreeCommands().RefreshActExecute());
    // Still the two questions asked for the local file.
    EXPECT_EQ(asked, 2);
    // F5 and Shift+F5 are the window's actions.
    EXPECT_EQ(fWnd->NamedAction(QStringLiteral("RefreshAct"))->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(fWnd->NamedAction(QStringLiteral("RefreshAllAct"))->shortcut(),
              QKeySequence(Qt::SHIFT | Qt::Key_F5));
}

TEST_F(WindowState, SaveWithCtrlStaysAndWithoutItHides)
{
    Modify();
    // The argument stands for the Ctrl key: true saves and stays, false saves and hides.
    fWnd->OkBtnClick(true);
    EXPECT_TRUE(fWnd->isVisible());
    EXPECT_FALSE(fWnd->PhraseFiles()->MainFile().AnyFileModified(true));
    // Every disabling made during the save has been undone; a count left above zero would show
    // here.
    EXPECT_EQ(fWnd->ProgramState().DisabledCount(), 0);
    Modify();
    fWnd->OkBtnClick(false);
    EXPECT_FALSE(fWnd->isVisible());
    EXPECT_FALSE(fWnd->PhraseFiles()->MainFile().AnyFileModified(true));
    EXPECT_EQ(fWnd->ProgramState().DisabledCount(), 0);
}

TEST_F(WindowState, ShortcutsLeaveWhileHiddenAndComeBackWhenShown)
{
    QAction *back = fWnd->BackAct();
    ASSERT_NE(back, nullptr);
    // A copy taken while the shortcut is set, to compare with after it has been removed and
    // restored.
    const QKeySequence key = back->shortcut();
    ASSERT_FALSE(key.isEmpty());
    // Shown first: nothing was stored, so nothing changes.
    EXPECT_TRUE(fWnd->ActionHotkeysEnabled());
    EXPECT_EQ(back->shortcut(), key);
    fWnd->hide();
    EXPECT_FALSE(fWnd->ActionHotkeysEnabled());
    // Not just the Back action: each action in the list has to give up its keys while the window
    // is hidden.
    for (QAction *a : fWnd->ActionList())
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
    fWnd->show();
    EXPECT_EQ(back->shortcut(), key);
    // A text field with the focus takes the keys; a tree gives them back.
    fWnd->EnableActionHotkeys(false);
    EXPECT_TRUE(back->shortcut().isEmpty());
    fWnd->EnableActionHotkeys(true);
    EXPECT_EQ(back->shortcut(), key);
}

TEST_F(WindowState, BackAndForwardWalkTheItemsVisited)
{
    TCustomQozData *a = fFile->InsertNew(fFile->LastChild(), dtPhrase, QStringLiteral("a"), QString(), false);
    TCustomQozData *b = fFile->InsertNew(fFile->LastChild(), dtPhrase, QStringLiteral("b"), QString(), false);
    // The views must know both phrases before they can be selected.
    QCoreApplication::processEvents();
    TPhraseViews *views = fWnd->PhraseViews();
    ASSERT_GE(views->SelectDataNode(a, true, true, false), 0);
    ASSERT_GE(views->SelectDataNode(b, true, true, false), 0);
    ASSERT_EQ(views->LastSelected, b);
    EXPECT_TRUE(fWnd->BackAct()->isEnabled());
    EXPECT_FALSE(fWnd->FwdAct()->isEnabled());
    // The visits end in a, b. Back goes to a and leaves b ahead, Forward returns to b, and then
    // nothing is ahead any more.
    fWnd->BackAct()->trigger();
    EXPECT_EQ(views->LastSelected, a);
    EXPECT_TRUE(fWnd->FwdAct()->isEnabled());
    fWnd->FwdAct()->trigger();
    EXPECT_EQ(views->LastSelected, b);
    EXPECT_FALSE(fWnd->FwdAct()->isEnabled());
    // The jumps themselves are not recorded again.
    EXPECT_EQ(views->History().count(b), 1);

    // The "Edit history" menu lists the same items, the current one checked;
    // choosing an entry shows that item.
    QAction *history = fWnd->NamedAction(QStringLiteral("HistoryItem"));
    ASSERT_TRUE(history->menu());
    // The menu is not opened here, so the signal that announces its opening is sent by hand before
    // the entries are read.
    emit history->menu()->aboutToShow();
    const QList<QAction *> entries = history->menu()->actions();
    ASSERT_EQ(entries.size(), views->History().size());
    QStringList texts;
    for (QAction *e : entries)
        texts << e->text();
    // Only the last two are compared, as items selected before this test's own may stand ahead of
    // them.
    EXPECT_EQ(texts.mid(texts.size() - 2), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Forward ended on b, the newest entry, so that is the current one.
    EXPECT_TRUE(entries.last()->isChecked());
    EXPECT_FALSE(entries.last()->icon().isNull());
    // The second entry from the end is a.
    entries.at(entries.size() - 2)->trigger();
    EXPECT_EQ(views->LastSelected, a);
    EXPECT_EQ(views->History().count(a), 1) << "a jump from the menu is not recorded again";
}

TEST_F(WindowState, HelpOpensTheDocumentationPage)
{
    QStringList opened;
    // Collects the address instead of opening a browser.
    fWnd->OpenUrl = [&](const QString &Url) { opened << Url; };
    fWnd->RDPItemClick();
    ASSERT_EQ(opened.size(), 1);
    // Built from the current language, so the test does not depend on which one is set.
    EXPECT_EQ(opened.first(), GetDocsPageURL(AppLanguage().CurLanguageID(), QStringLiteral("rdp")));
}

TEST_F(WindowState, IntoTheExpertModeAsksOnlyWhileTheQuestionIsOn)
{
    const QString general = QStringLiteral("General"), simple = QStringLiteral("SimpleMode");
    int asked = 0;
    int answer = mrNo;
    SetModalRunner([&](QDialog &) {
        ++asked;
        return answer;
    });
    fWnd->Settings().SetValue(general, simple, true);
    DlgFlags[4] = true;
    // With No the switch reports false and the setting stays simple.
    EXPECT_FALSE(fWnd->SwitchSimpleMode());
    EXPECT_TRUE(fWnd->Settings().Bool(general, simple));
    answer = QMessageBox::Yes;
    EXPECT_TRUE(fWnd->SwitchSimpleMode());
    EXPECT_FALSE(fWnd->Settings().Bool(general, simple));
    EXPECT_EQ(asked, 2);
    // Back to simple: no question; with the question off, none either.
    EXPECT_TRUE(fWnd->SwitchSimpleMode());
    // The mode is simple again at this point, so the next switch goes to expert, the direction
    // that would ask; only the flag keeps it quiet.
    DlgFlags[4] = false;
    EXPECT_TRUE(fWnd->SwitchSimpleMode());
    EXPECT_EQ(asked, 2);
    // The flag is global and has to be on again for later tests.
    DlgFlags[4] = true;
}

// "Expert Mode" is the switch: the simple mode leaves the details out of
// the editor frame and of the new-phrase window, made before or after.
TEST_F(WindowState, TheExpertModeCommandShowsOrHidesTheDetails)
{
    const QString general = QStringLiteral("General"), simple = QStringLiteral("SimpleMode");
    QAction *expert = fWnd->NamedAction(QStringLiteral("ExpertAct"));
    ASSERT_FALSE(fWnd->Settings().Bool(general, simple));
    EXPECT_TRUE(expert->isCheckable());
    EXPECT_TRUE(expert->isChecked());
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    EXPECT_TRUE(frame->DetailsVisible());
    // The command is a button of the View tab.
    TRibbon *ribbon = fWnd->Ribbon();
    ASSERT_NE(ribbon, nullptr);
    // Buttons on a tab that is not current are not visible, so the tab is brought to the front
    // before the search.
    ribbon->setCurrentIndex(ribbon->TabIndex(QStringLiteral("RibbonTabView")));
    QCoreApplication::processEvents();
    bool onTab = false;
    // The button is recognised by the action it carries, not by its text.
    for (QToolButton *b : ribbon->currentWidget()->findChildren<QToolButton *>())
        onTab = onTab || (b->defaultAction() == expert && b->isVisible());
    EXPECT_TRUE(onTab);
    // A picture for looking at; whether it could be saved does not decide the test.
    ribbon->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                        QStringLiteral("/ribbon_view_expert.png"));
    // Fetched while the expert mode is on, so the checks below show that an existing dialog
    // follows the switch.
    TNewPhraseDesc *before = fWnd->NewItems().NewPhraseDescDialog();
    EXPECT_TRUE(before->DetailsVisible());
    int asked = 0;
    SetModalRunner([&](QDialog &) {
        ++asked;
        return int(QMessageBox::Yes);
    });
    // The question is on, so the count of zero below shows that going to simple does not ask at
    // all.
    DlgFlags[4] = true;
    expert->trigger();
    EXPECT_TRUE(fWnd->Settings().Bool(general, simple));
    EXPECT_FALSE(expert->isChecked());
    EXPECT_FALSE(frame->DetailsVisible());
    EXPECT_FALSE(before->DetailsVisible());
    // Widgets in a hidden dialog are never visible, so without showing it the three checks for
    // hidden fields would pass for no reason.
    before->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(before->TriggersEdit->isVisible());
    EXPECT_FALSE(before->AllowAppsCheck->isVisible());
    EXPECT_FALSE(before->TemplateCombo->isVisible());
    // The counter-check: the dialog is really on show and only the details are missing.
    EXPECT_TRUE(before->DescEdit->isVisible());
    before->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                        QStringLiteral("/new_phrase_simple_mode.png"));
    before->hide();
    EXPECT_EQ(asked, 0);
    // Back to the expert mode after the question; a No keeps the check mark off.
    SetModalRunner([&](QDialog &) {
        ++asked;
        return int(QMessageBox::No);
    });
    // Triggering a checkable action turns its check mark over first, so after a No the mark has to
    // be taken back to match the unchanged mode.
    expert->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(expert->isChecked());
    EXPECT_FALSE(frame->DetailsVisible());
    SetModalRunner([&](QDialog &) {
        ++asked;
        return int(QMessageBox::Yes);
    });
    // Yes brings the details back both in the editor frame and in the dialog made earlier.
    expert->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(expert->isChecked());
    EXPECT_TRUE(frame->DetailsVisible());
    EXPECT_TRUE(before->DetailsVisible());
    before->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(before->AllowAppsCheck->isVisible());
    EXPECT_TRUE(before->TriggersEdit->isVisible());
    before->hide();
    SetModalRunner({});
    // The mode as set elsewhere (the settings) is followed too.
    fWnd->Settings().SetValue(general, simple, true);
    EXPECT_FALSE(expert->isChecked());
    EXPECT_FALSE(frame->DetailsVisible());
}

TEST_F(WindowState, TheErrorReportEndsEveryLineWithALineFeed)
{
    // Holds both a lone carriage return and a full line end. The first gains a line feed, the
    // second stays as it is, and the last line gets an end of its own before the next entry.
    const QString report = fWnd->GenerateErrorLog(QStringLiteral("first\rsecond\r\nthird"));
    EXPECT_TRUE(report.startsWith(QStringLiteral("Error log: \r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("first\r\nsecond\r\nthird\r\nWindows Version: ")));
    // Adding a line feed after every carriage return without looking ahead would turn the full
    // line end into this sequence.
    EXPECT_FALSE(report.contains(QStringLiteral("\r\n\n")));
}

TEST_F(WindowState, DetectTypingInTheCurrentApplicationMovesItBetweenTheLists)
{
    const QString ex = QStringLiteral("Expert");
    // Makes "editor", with a window titled "Notes", the application the command acts on.
    fWnd->UpdateAppVis(QStringLiteral("editor"), QString(), true, nullptr, QStringLiteral("Notes"));
    fWnd->Settings().SetValue(ex, QStringLiteral("AllowedApps"), QStringLiteral("editor"));
    // Declined for the window "Other" alone, while the allowed list names the application without
    // a title.
    fWnd->Settings().SetValue(ex, QStringLiteral("DeclinedApps"), QStringLiteral("editor \"Other\""));
    // The dialog shows the lists; Cancel changes nothing.
    QString shownDeclined;
    // Takes the place of the dialog. Declined arrives with the proposed change already in it, and
    // returning false stands for Cancel.
    fWnd->ItemCommands().EditAppLists = [&](QString &, QString &Declined, const QString &Exe, const QString &Title) {
        EXPECT_EQ(Exe, QStringLiteral("editor"));
        EXPECT_EQ(Title, QStringLiteral("Notes"));
        shownDeclined = Declined;
        return false;
    };
    fWnd->EnAtextAppMenuClick(true);
    EXPECT_EQ(fWnd->Settings().Str(ex, QStringLiteral("DeclinedApps")), QStringLiteral("editor \"Other\""));
    // Declined already for another window: this window's title joins it.
    EXPECT_TRUE(shownDeclined.contains(QStringLiteral("\"Notes\""))) << shownDeclined.toStdString();
    // With no dialog set, the proposed lists are stored directly.
    fWnd->ItemCommands().EditAppLists = {};
    fWnd->EnAtextAppMenuClick(true);
    // What is stored is exactly what the dialog was offered, and the application has left the
    // allowed list.
    EXPECT_EQ(fWnd->Settings().Str(ex, QStringLiteral("DeclinedApps")), shownDeclined);
    EXPECT_TRUE(fWnd->Settings().Str(ex, QStringLiteral("AllowedApps")).isEmpty());
}
