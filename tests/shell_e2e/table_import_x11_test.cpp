// Table rows in the running program as a new user meets them: a
// spreadsheet through "Import spreadsheet" under the import group's "More",
// the file dialog and the column preview where one row is unticked with the
// keys, the phrases of the other rows expanding in another program; and a
// phrase of three lines split into a folder of three phrases.
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "integrations/spreadsheet_writer.h"
#include "shell_e2e/program_window.h"

#include "phrasedata/phrase.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// No window is named to xdotool, so the presses go to whichever window has the focus: activate the
// target first. Keys are sent one at a time in list order, each followed by 250 ms for the program
// to act on it.
void Keys(std::initializer_list<const char *> Keys)
{
    for (const char *k : Keys) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(250);
    }
}

} // namespace

TEST(TableImportOnDisplay, TheTickedRowsOfASpreadsheetBecomePhrasesThatExpand)
{
    // Three parts follow one another: write the sheet, import it through the menu and the file
    // dialog, then type an autotext in another program. A failed ASSERT ends the test at once, as
    // later parts need the state left by earlier ones.
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    // The sheet: a header row of known names, three greetings.
    const QString sheet = run.Folder(QStringLiteral("greetings.xlsx"));
    // The sheet functions take no handle and so share one current sheet: create it, fill it, then
    // save it, in that order.
    ASSERT_TRUE(NewExcelSheet());
    const char *cells[][3] = {{"Beschreibung", "Autotext", "Inhalt"},
                              {"Regards", "krx", "Kind regards"},
                              {"Thanks", "tyx", "Thank you"},
                              {"Bye", "gbx", "Goodbye"}};
    // The array counts from 0 and the sheet from 1, so cells[1][1], "krx", goes to row 2, column
    // 2.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(SetExcelCellText(r + 1, c + 1, QString::fromUtf8(cells[r][c])));
    // The file must be on disk before the file dialog is asked to pick it.
    ASSERT_TRUE(SaveExcelSheetAs(sheet));

    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    // A fixed place and size keep the ribbon's layout the same from run to run; --sync makes
    // xdotool wait until the window has really changed before the next step.
    Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("0"),
             QStringLiteral("0")});
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("1270"),
             QStringLiteral("960")});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(500);
    // Leaving the Phrases tab and returning to it makes the program log where that tab's buttons
    // are, which the menu lookup below needs.
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabEdit"))) << run.LogText().toStdString();
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabPhrases"))) << run.LogText().toStdString();

    // The point is relative to the window, as Click takes it; a null point means that the entry
    // was not found.
    const QPoint entry = MenuEntryAt(run, window, QStringLiteral("ImportExportBarMore"), QStringLiteral("ExcelImportAct"));
    ASSERT_FALSE(entry.isNull()) << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_import_spreadsheet_menu.png"));
    Click(window, entry);
    ASSERT_TRUE(PickInFileDialog(run, QStringLiteral("Import"), sheet)) << run.LogText().right(3000).toStdString();

    // The preview: the header row comes unticked, the keys untick "Thanks".
    const QString preview = ProgramWindowNamed(run, QStringLiteral("Import of greetings.xlsx"), window);
    ASSERT_FALSE(preview.isEmpty()) << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), preview});
    QThread::msleep(500);
    // Counted from the header row, the first Down reaches "Regards" and the second "Thanks", whose
    // tick Space then takes away. Another row order in the sheet needs other keys here.
    Keys({"Down", "Down", "space"});
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_import_spreadsheet_preview.png"));
    Keys({"Return"});
    // Four rows less the header and "Thanks" leave two phrases, "Regards" and "Bye". The log line
    // holds the sheet's full path, put in for %1.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Table import of %1: 2 phrases").arg(sheet), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_import_spreadsheet_tree.png"));

    // Typed in another program, a kept row's autotext expands.
    EXPECT_TRUE(TypedExpands(run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("krx "),
                             QStringLiteral("Kind regards ")))
        << run.LogText().right(3000).toStdString();
}

// The phrase is put into the database before the program shows its window, split through the menu,
// and then looked up in the database again after shutdown, so the result is checked as stored and
// not just as logged.
TEST(TableImportOnDisplay, SplitMakesAFolderOfTheThreeLinesOfAPhrase)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    // The closing slash is needed: the database name is appended to this text directly.
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    ASSERT_TRUE(FirstStartThenAdd(run, data, [](TQozFile *f) {
        // InsertNew returns the general node type; the cast holds because dtPhrase asks for a
        // phrase.
        auto *p = static_cast<TQozPhrase *>(
            f->InsertNew(f->LastChild(), dtPhrase, QStringLiteral("Colours"), QString(), false));
        // Two line breaks make three lines, so the split should give "red", "green" and "blue".
        p->SetData(QStringLiteral("red\r\ngreen\r\nblue"), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
    }));
    // Split is among the commands "-hidden" shows.
    const QString window = RestartWithWindow(run, {QStringLiteral("-hidden")});
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    // The keys below act on the phrase list, so they wait until the window has loaded its first
    // frame.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000)) << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("0"),
             QStringLiteral("0")});
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("1270"),
             QStringLiteral("960")});
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    // The phrase in the list.
    PressKeys(window, {"Tab", "Home"});
    bool shown = false;
    // How many entries stand above "Colours" is not assumed: from the top, Down is pressed up to
    // ten times, with up to 1.5 seconds each for the phrase to load. The loop stops at the hit,
    // because one more Down would select another entry for the split.
    for (int i = 0; i < 10 && !shown; ++i) {
        PressKeys(window, {"Down"});
        shown = run.WaitLog(QStringLiteral("LoadFrame: phrases/Colours"), 1500);
    }
    ASSERT_TRUE(shown) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabEdit"))) << run.LogText().right(2000).toStdString();
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabPhrases"))) << run.LogText().right(2000).toStdString();
    const QPoint entry = MenuEntryAt(run, window, QStringLiteral("EditRecordsBarMore"), QStringLiteral("SplitAct"));
    ASSERT_FALSE(entry.isNull()) << run.LogText().right(3000).toStdString();
    Click(window, entry);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Split Colours into 3 phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_split_tree.png"));

    // Stored: the folder in place of the phrase, its rows in their order.
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    // The second start only passes on the shutdown request; the running program must have ended
    // before its database is opened here.
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    QStringList rows;
    bool phraseLeft = false;
    // Used for reading only: the callback collects names and changes nothing.
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [&](TQozFile *f) {
        for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData()) {
            if (n->Description() != QLatin1String("Colours"))
                continue;
            // AsFolder gives null for a node that is no folder, so a "Colours" found here is the
            // unsplit phrase.
            if (!n->AsFolder()) {
                phraseLeft = true;
                continue;
            }
            for (TCustomQozData *c = n->AsFolder()->FirstChild(); c; c = c->NextData())
                rows << c->Description();
        }
    }));
    EXPECT_FALSE(phraseLeft);
    // The lists are compared in order, so a swapped, missing or extra row fails too.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")}));
}
