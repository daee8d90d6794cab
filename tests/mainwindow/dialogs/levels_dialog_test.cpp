// The levels window: the names its rows show, how a typed name becomes a
// level's name and language, and "Content levels" on a new user's database
// (offscreen): a level added there is in the levels menu and in the file
// after a restart, a renamed one keeps its name, level 1 stays.
#include "mainwindow/dialogs/levels_dialog.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "phrasedata/nodes.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Each test gets its own home with one main window on it. Start() serves as first start and as
// restart, and message boxes are answered by a sink that records their text. Pointers taken from a
// window, such as the dialog or a level, must not be used after Start(), because it destroys that
// window.
class LevelsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // Installed before Start(), so that a message raised while the window starts is answered
        // too. The sink reads fAnswer at the time of each message, which lets a test change the
        // answer between two clicks.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return fAnswer;
        });
        Start();
    }
    void TearDown() override
    {
        // The window goes first, while messages can still be answered. The sink holds this
        // fixture's pointer and must not outlive it.
        fWnd.reset();
        SetMessageSink({});
    }
    void Start()
    {
        // Without this reset the assignment below would build the new window while the old one
        // still had the same files open.
        fWnd.reset();
        fWnd = fHome.StartWindow(true);
        test::SettleEvents();
    }
    TQozFile *Database() { return fWnd->PhraseFiles()->MainFile().MainPhraseFile(); }
    // The main file's list can hold levels of several files, so it is filtered by parent file. The
    // list's order is kept, and the tests compare it.
    QStringList LevelNames(TCustomQozFile *File)
    {
        QStringList out;
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        for (int i = 0; i < main.LevelsCount(); ++i)
            if (main.Level(i)->ParentFile() == File)
                out << TLevelsDlg::LevelName(main.Level(i));
        return out;
    }
    // Selects the database in the folder tree, updates the menu states and triggers the action.
    // The levels window does not block here: trigger() returns and the dialog is then fetched from
    // FileCommands(). Callers check the result for null.
    TLevelsDlg *Open()
    {
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        v->SelectDataNode(Database(), true, true, true);
        v->DirTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttDirTree;
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
        QAction *a = fWnd->NamedAction(QStringLiteral("ManageLevelsAct"));
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_TRUE(a->isVisible() && a->isEnabled());
        a->trigger();
        test::SettleEvents();
        return fWnd->FileCommands().LevelsDialog();
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    QStringList fMessages;
    int fAnswer = IDYES;
};

TEST_F(LevelsWindow, ARowShowsItsNameItsLanguageOrTheDefaultText)
{
    // The language table the window made at its start.
    const QString german = LanguageAbbreviations().value(QStringLiteral("DE"));
    // An empty name here would make the "DE" cases below expect an empty text.
    ASSERT_FALSE(german.isEmpty());
    struct TCase {
        const char *Desc, *Abbr;
        int LID;
        QString Shown;
    };
    // The order of choice is the level's own description, then the language of its abbreviation in
    // either case, then a default by number. So "Support" with "DE" shows "Support", "de" alone
    // shows the German entry, and with both empty level 1 shows "Standard" and level 4 "New
    // level".
    for (const TCase &c : {TCase{"", "DE", 2, german}, TCase{"", "de", 3, german},
                           TCase{"Support", "DE", 2, QStringLiteral("Support")},
                           TCase{"", "", 1, QStringLiteral("Standard")},
                           TCase{"", "", 4, QStringLiteral("New level")}}) {
        TQozLevel level(QLatin1String(c.Desc), QLatin1String(c.Abbr), c.LID, 0, nullptr);
        EXPECT_EQ(TLevelsDlg::LevelName(&level), c.Shown) << c.Desc << "/" << c.Abbr;
    }
}

TEST_F(LevelsWindow, ATypedNameBecomesTheLanguageAsTheTableSpellsItOrStaysAsTyped)
{
    const QString german = LanguageAbbreviations().value(QStringLiteral("DE"));
    ASSERT_FALSE(german.isEmpty());
    struct TCase {
        QString Typed, Desc, Abbr;
    };
    // A language name matches whatever its case and leading spaces, and sets the abbreviation to
    // "DE". An unknown name goes into both fields. Blanks alone give "New level" and an empty
    // abbreviation.
    for (const TCase &c :
         {TCase{german.toUpper(), german, QStringLiteral("DE")},
          TCase{QStringLiteral("  ") + german.toLower(), german, QStringLiteral("DE")},
          TCase{QStringLiteral("Customer letters"), QStringLiteral("Customer letters"),
                QStringLiteral("Customer letters")},
          TCase{QStringLiteral("   "), QStringLiteral("New level"), QString()}}) {
        // Starts with values that no case expects, so a field SetLevelName leaves untouched shows
        // up; the blank name, for one, has to clear "XX".
        TQozLevel level(QStringLiteral("old"), QStringLiteral("XX"), 2, 0, nullptr);
        TLevelsDlg::SetLevelName(&level, c.Typed);
        EXPECT_EQ(level.Description(), c.Desc) << c.Typed.toStdString();
        EXPECT_EQ(level.Abbr(), c.Abbr) << c.Typed.toStdString();
    }
}

TEST_F(LevelsWindow, ALevelAddedAndRenamedThereIsInTheMenuAndInTheFileAfterARestart)
{
    TLevelsDlg *dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    // A new user's database starts with a single level, so the added one makes two.
    ASSERT_EQ(dlg->LevelTree->topLevelItemCount(), 1);
    // Add, then the name typed in its row.
    dlg->AddBtn->click();
    test::SettleEvents();
    ASSERT_EQ(dlg->LevelTree->topLevelItemCount(), 2);
    TQozLevel *added = dlg->FocusedLevel();
    ASSERT_NE(added, nullptr);
    // Its name cell is open for typing.
    auto *name =
        qobject_cast<QComboBox *>(dlg->LevelTree->indexWidget(dlg->LevelTree->currentIndex()));
    ASSERT_NE(name, nullptr);
    // setEditText only fills the box; the Return key after it commits the name to the level, which
    // is checked before OK is clicked.
    name->setEditText(QStringLiteral("Customer letters"));
    QTest::keyClick(name, Qt::Key_Return);
    test::SettleEvents();
    EXPECT_EQ(added->Description(), QStringLiteral("Customer letters"));
    dlg->OkBtn->click();
    test::SettleEvents();
    EXPECT_FALSE(dlg->isVisible());
    // The levels menu offers both levels of the file now.
    QAction *levels = fWnd->NamedAction(QStringLiteral("LevelsMenu"));
    EXPECT_TRUE(levels->isVisible());
    ASSERT_NE(levels->menu(), nullptr);
    QStringList entries;
    // Menu texts can carry '&' as a shortcut marker, which would split the name being looked for.
    for (QAction *a : levels->menu()->actions())
        if (!a->isSeparator())
            entries << a->text().remove(u'&');
    EXPECT_TRUE(entries.join(u'|').contains(QStringLiteral("Customer letters")))
        << entries.join(u'|').toStdString();

    // From here dlg, added and levels belong to a destroyed window; the names are read from the
    // newly loaded database.
    Start();
    EXPECT_EQ(LevelNames(Database()),
              (QStringList{QStringLiteral("Standard"), QStringLiteral("Customer letters")}));
}

TEST_F(LevelsWindow, LevelOneIsNeverDeletedAndAnotherGoesForGoodAfterYes)
{
    TLevelsDlg *dlg = Open();
    ASSERT_NE(dlg, nullptr);
    dlg->AddBtn->click();
    test::SettleEvents();
    ASSERT_EQ(dlg->LevelTree->topLevelItemCount(), 2);
    // Level 1 focused: refused with its message.
    dlg->LevelTree->setCurrentItem(dlg->LevelTree->topLevelItem(0));
    // Emptied so that the count below covers this one click.
    fMessages.clear();
    dlg->DelBtn->click();
    EXPECT_EQ(fMessages.size(), 1);
    EXPECT_EQ(dlg->LevelTree->topLevelItemCount(), 2);
    // The added level, No: it stays; Yes: it goes.
    for (const int answer : {IDNO, IDYES}) {
        // The row is selected again in each pass: after No the added level is still at index 1,
        // and Yes then removes it, leaving one row.
        dlg->LevelTree->setCurrentItem(dlg->LevelTree->topLevelItem(1));
        fAnswer = answer;
        dlg->DelBtn->click();
        test::SettleEvents();
    }
    EXPECT_EQ(dlg->LevelTree->topLevelItemCount(), 1);
    // The window is left without OK, and the restart then shows that the deleted level is gone
    // from the file as well.
    dlg->close();
    Start();
    EXPECT_EQ(LevelNames(Database()), QStringList{QStringLiteral("Standard")});
}

} // namespace
