// The program window of the running program on the display: the folder tree
// lists the phrase file, a click lists a folder, keys move to a phrase and
// its frame is loaded.
#include "e2e/e2e_session.h"
#include "platform/ipc/instance_channel.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"
#include "shell_e2e/program_window.h"

#include <QDir>
#include <QThread>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

using namespace bvx;
using namespace bvx::test;

namespace
{

// A phrase file with a folder of two phrases; its entry of the file list.
QString WriteFolderFile(const QString &Path, const QString &DataFolder)
{
    // The list entry that comes back is what the tests hand to TProgramSession, so the running
    // program opens this file at its start. An empty result means it could not be written, and the
    // callers stop there before any program is started.
    return WritePhraseFileWith(Path, DataFolder, [](TTriggerRegistrySink &, TQozFile *file) {
        TCustomQozFolder *letters =
            file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false)->AsFolder();
        for (const char *name : {"dear", "Bye"}) {
            // Inserting behind the last child keeps the order dear, Bye. The tests below count on
            // it: one Down from ".." reaches dear, and in the phrase list dear is clicked at
            // ribbon + 39 and Bye at ribbon + 58, rows 19 pixels apart. A new or reordered phrase
            // here shifts those keys and offsets.
            auto *p = static_cast<TQozPhrase *>(
                letters->InsertNew(letters->LastChild(), dtPhrase, QLatin1String(name), QString(), false));
            // Plain text alone, for example "Text of dear"; the second argument, the formatted
            // text, stays empty. The font test at the end builds its own file because it needs
            // that argument filled.
            p->SetData(QStringLiteral("Text of ") + QLatin1String(name), {}, false, false, {}, {}, nullptr,
                       nullptr, {});
        }
    });
}

} // namespace

// Drives the program with keys and a click and follows it through its log: after a group of keys
// the test waits for the LoadFrame line of the item they should reach, so the next keys start from
// a known row. That line gives the path of the item and a number in parentheses.
TEST(MainWindowOnDisplay, AFolderClickListsItAndKeysLoadAPhrase)
{
    // Declared before the session, so it is destroyed after it: the folder with the phrase file is
    // still there while the session is being taken down, also when an ASSERT leaves the test
    // early.
    QTemporaryDir data;
    const QString list = WriteFolderFile(data.filePath(QStringLiteral("letters.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Phrase files loaded: 1 files"))) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Application is ready")));
    // Another process of the user asks for the version and the temporary folder.
    const QString socket = session.Folder(QStringLiteral("XDG_RUNTIME_DIR/brevantix/mainwnd"));
    TRequestAnswer answer;
    // The two requests answer in different fields. The first is judged by the number in Result,
    // which has to reach 18000000; the second brings a path in Text, and that folder must exist on
    // this machine while the program runs.
    ASSERT_TRUE(RequestFrom(socket, 0x44A, &answer));
    EXPECT_GE(answer.Result, 18000000);
    ASSERT_TRUE(RequestFrom(socket, 0x449, &answer));
    EXPECT_EQ(answer.Data, 4u);
    EXPECT_TRUE(QDir(answer.Text).exists()) << answer.Text.toStdString();
    // A second start shows the program window.
    EXPECT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {}), 0);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Show program window")));
    const QString window = ProgramWindow(session);
    ASSERT_FALSE(window.isEmpty());
    // The folder tree starts on the file and lists it in the phrase list beside it.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases ("), 10000)) << session.LogText().toStdString();
    // With --sync xdotool returns once the window is active, so the keys that follow do not race
    // with the change of focus.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    ASSERT_TRUE(SwitchToTwoTrees(session, window)) << session.LogText().toStdString();
    // Open it, move to its folder, then into the list and down to the first phrase.
    for (const char *key : {"Right", "Down"})
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QLatin1String(key)});
    // The wait keeps the next Tab from being sent while the tree is still on the file; the phrase
    // list would then show the file's children instead of those of Letters.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters (1)"), 10000))
        << session.LogText().toStdString();
    for (const char *key : {"Tab", "Down"})
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QLatin1String(key)});
    // An EXPECT and not an ASSERT: if the phrase does not load, the test goes on and still saves
    // the picture of what was on the screen.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/dear (1)"), 10000))
        << session.LogText().toStdString();
    // The log line tells that the frame was loaded, not that it was painted; the picture needs the
    // painted one.
    QThread::msleep(300);
    // What the user sees, kept for a look.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // Window 0 stands for the whole screen, so menus and dialogs outside the program window
        // are in the picture too.
        const QImage shot = screen->grabWindow(0).toImage();
        const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
        shot.save(dir + QStringLiteral("/brevantix_main_window.png"));
    }
    // One key press must load the phrase once. The text leaves out the number in parentheses, so a
    // second load of dear counts whatever number it carries, and the pause above gives such a load
    // time to reach the log.
    EXPECT_EQ(session.LogText().count(QStringLiteral("LoadFrame: Test phrases/Letters/dear")), 1);
    // A click on the file's row, the first of the folder tree below the ribbon, lists the file again.
    const int ribbon = RibbonHeight(session);
    // The click's height is reckoned from this value: with a ribbon of 100 pixels the file's row
    // is hit at y = 108. A height of 0 would put the click on the ribbon itself.
    ASSERT_GT(ribbon, 0) << session.LogText().toStdString();
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("60"),
             QString::number(ribbon + 8), QStringLiteral("click"), QStringLiteral("1")});
    // " (1)" right behind the file's name keeps out the lines of its folder and phrases, whose
    // paths go on with "/Letters". One matching line comes from before the click, so the count
    // must go from 1 to 2.
    EXPECT_TRUE(WaitFor([&] { return session.LogText().count(QStringLiteral("LoadFrame: Test phrases (1)")) == 2; }, 10000))
        << session.LogText().toStdString();
}

// Colours dear through the menu and checks it twice: in the log, which names the colour and the
// number of items, and on the screen, by counting pixels of that exact red.
TEST(MainWindowOnDisplay, TheTreeMenuColoursAPhrase)
{
    QTemporaryDir data;
    const QString list = WriteFolderFile(data.filePath(QStringLiteral("letters.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    const auto keys = [&](std::initializer_list<const char *> Keys) { PressKeys(window, Keys); };
    keys({"Right", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters (1)"), 10000));
    keys({"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/dear (1)"), 10000));
    // The menu key opens the tree menu; Color, its first palette entry (red).
    keys({"Menu"});
    // Keys sent before the popup has taken the keyboard would move the selection in the phrase
    // list instead.
    QThread::msleep(300);
    // The open menu has the keyboard: Select All, Color, into it (None), red.
    for (const char *k : {"Down", "Down", "Right", "Down", "Return"}) {
        // Without --window xdotool sends the key as real keyboard input, which goes to whatever
        // holds the keyboard, here the popup. With --window it would be addressed to the program
        // window underneath.
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(150);
    }
    // The count of 1 shows that the colour went to dear alone and not to a wider selection, which
    // the presses passing over Select All could have made if one of them had been lost.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Colour #FF0000 on 1 items"), 10000)) << session.LogText().toStdString();
    // Off the row, so its own colour shows.
    keys({"Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/Bye (1)"), 10000));
    QThread::msleep(300);
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QImage shot = screen->grabWindow(0).toImage();
    shot.save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + QStringLiteral("/brevantix_tree_menu.png"));
    int red = 0;
    // Looks at every second pixel both ways, a quarter of the screen's pixels, so more than 200
    // hits stand for about 800 red pixels. A row 19 pixels high and 100 wide would give about 500
    // hits. The comparison is exact: blended edges of letters and other shades of red do not
    // count.
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            red += shot.pixelColor(x, y) == QColor(0xFF, 0, 0);
    EXPECT_GT(red, 200) << "no red row on the screen";
}

// Takes the menu's entries from the log line written when it opens, and uses the same list to work
// out how many times Down must be pressed to reach Rename. New entries above Rename therefore do
// not break the test.
TEST(MainWindowOnDisplay, ARightClickOnAPhraseOpensItsMenuAndRenameNamesIt)
{
    QTemporaryDir data;
    const QString list = WriteFolderFile(data.filePath(QStringLiteral("letters.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"Right", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters (1)"), 10000));
    // The phrase list below the ribbon: "..", dear, Bye; a right click on dear.
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    // x = 270 lies in the phrase list, where x = 60 lies in the folder tree; ribbon + 39 is the
    // second row, below "..". Button 3 is the right one.
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("270"),
             QString::number(ribbon + 39), QStringLiteral("click"), QStringLiteral("3")});
    const QString opened = QStringLiteral("Tree menu TreePopup: ");
    ASSERT_TRUE(session.WaitLog(opened, 10000)) << session.LogText().toStdString();
    // The right click also focuses the row it hits. This line proves that the offset met dear and
    // not a neighbour, whose menu would otherwise be checked and whose name would be changed.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/dear (1)"), 10000));
    // One copy of the log serves both the search and the cut below, so the position found fits the
    // text it is used on even while the program goes on logging.
    const QString log = session.LogText();
    // Cuts from behind the prefix to the end of that line and splits it: "Select All | Color |
    // Copy" gives three entries. They are compared by their beginnings below, so an entry may
    // carry more text after its name.
    const QStringList entries =
        log.mid(log.indexOf(opened) + opened.size()).section(u'\n', 0, 0).split(QStringLiteral(" | "));
    // The item commands of a phrase, each usable.
    for (const char *e : {"Select All", "Color", "Copy", "Cut", "Duplicate", "Rename", "Delete", "New phrase"})
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [&](const QString &t) { return t.startsWith(QLatin1String(e), Qt::CaseInsensitive); }))
            << e << " in " << entries.join(u',').toStdString();
    QThread::msleep(300);
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    screen->grabWindow(0).toImage().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                         QStringLiteral("/brevantix_row_menu.png"));
    // The open menu has the keyboard: down to "Rename", then the new name in the row.
    const qsizetype rename = std::find_if(entries.begin(), entries.end(),
                                          [](const QString &t) { return t.startsWith(QLatin1String("Rename")); }) -
                             entries.begin();
    // If no entry matches, the distance from begin is entries.size(), so this check catches a
    // missing Rename before the keys are sent to some other entry.
    ASSERT_LT(rename, entries.size()) << entries.join(u',').toStdString();
    // Nothing is highlighted when the menu opens, so the first Down lands on entry 0 and entry n
    // takes n + 1 presses: index 5 needs six. This holds as long as the logged entries are the
    // ones that Down stops at.
    for (qsizetype i = 0; i <= rename; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(100);
    }
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(300);
    // Typed as real input into the editor that Rename opened in the row. The text has to replace
    // the old name: the path awaited below ends in "greeting", with nothing left of "dear".
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("greeting")});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/greeting (1)"), 10000))
        << session.LogText().toStdString();
}

// Opens dear in a tab from its menu and Bye with Alt and a click, then double-clicks below the
// rows. The mouse steps share one ribbon height, measured once, so they rely on the ribbon keeping
// its size throughout the test.
TEST(MainWindowOnDisplay, OpenInTabFromTheRowMenuAndWithAltAndAClickAndADoubleClickMakesAPhrase)
{
    QTemporaryDir data;
    const QString list =
        WriteFolderFile(data.filePath(QStringLiteral("letters.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"Right", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters (1)"), 10000));
    // The phrase list below the ribbon: "..", dear, Bye; the menu of dear.
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("270"),
             QString::number(ribbon + 39), QStringLiteral("click"), QStringLiteral("3")});
    const QString opened = QStringLiteral("Tree menu TreePopup: ");
    ASSERT_TRUE(session.WaitLog(opened, 10000)) << session.LogText().toStdString();
    const QString log = session.LogText();
    const QStringList entries = log.mid(log.indexOf(opened) + opened.size())
                                    .section(u'\n', 0, 0)
                                    .split(QStringLiteral(" | "));
    // The whole entry must match here, unlike the search by beginnings in the rename test; indexOf
    // gives -1 when there is none, which the next check refuses.
    const qsizetype inTab = entries.indexOf(QStringLiteral("Open in tab"));
    ASSERT_GE(inTab, 0) << entries.join(u',').toStdString();
    for (qsizetype i = 0; i <= inTab; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(100);
    }
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Open in tab: dear"), 10000))
        << session.LogText().toStdString();
    // Alt held with a click on Bye opens it in a second tab.
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("270"),
             QString::number(ribbon + 58)});
    // One xdotool call holds Alt, clicks where the pointer already stands and lets Alt go again.
    // Alt must be up before the double click below, which would otherwise be a click with Alt too.
    Xdotool({QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("click"),
             QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("alt")});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Open in tab: Bye"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    screen->grabWindow(0).toImage().save(
        qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
        QStringLiteral("/brevantix_open_in_tab_program.png"));
    // A double click on the list's empty space below its rows makes a new phrase there.
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("270"),
             QString::number(ribbon + 300), QStringLiteral("click"), QStringLiteral("--repeat"),
             QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
             QStringLiteral("1")});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("New phrase"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    screen->grabWindow(0).toImage().save(
        qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
        QStringLiteral("/brevantix_double_click_new_phrase.png"));
}

// Checks two things by the log: that a click on the tab bar changes the tab, and that the state of
// the delete command follows the focused item, with 199 while the file has the focus and 258 once
// its folder has it.
TEST(MainWindowOnDisplay, TheRibbonSwitchesTabsAndItsActionsFollowTheFocusedItem)
{
    QTemporaryDir data;
    const QString list = WriteFolderFile(data.filePath(QStringLiteral("letters.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Application is ready"))) << session.LogText().toStdString();
    EXPECT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {}), 0);
    const QString window = ProgramWindow(session);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Ribbon shown: 4 tabs"), 10000)) << session.LogText().toStdString();
    // The file is focused: deleting it closes it.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Menu states: tree Test phrases; new phrase on, delete 199"), 10000))
        << session.LogText().toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // Along the tab bar until the next tab takes the click.
    bool switched = false;
    // The place of the tab depends on how wide the captions are drawn, so the clicks feel their
    // way along: x = 40, 60 and so on up to 380, at most 18 clicks with 300 ms each to show in the
    // log. The loop ends at the first hit, since a further click could choose the tab after it.
    for (int x = 40; x < 400 && !switched; x += 20) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                 QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("1")});
        switched = WaitFor([&] { return session.LogText().contains(QStringLiteral("Ribbon tab: RibbonTabEdit")); }, 300);
    }
    EXPECT_TRUE(switched) << session.LogText().toStdString();
    QThread::msleep(300);
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    screen->grabWindow(0).toImage().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                                         QStringLiteral("/brevantix_ribbon_tab.png"));
    // Its folder: a folder is deleted, not closed.
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    // The clicks above went to the ribbon. This one goes back to the file's row in the folder
    // tree, from where Right opens the file and Down moves to Letters.
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("60"),
             QString::number(ribbon + 8), QStringLiteral("click"), QStringLiteral("1")});
    for (const char *key : {"Right", "Down"}) {
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QLatin1String(key)});
        QThread::msleep(150);
    }
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Menu states: tree Test phrases/Letters; new phrase on, delete 258"),
                                10000))
        << session.LogText().toStdString();
}

// Runs in three stages: it writes a phrase in DejaVu Serif, lets the program change the font
// through its dialog, and opens the file again in the test itself once the program has stopped.
// The result is thus read from the stored data and not from the log or the screen.
TEST(MainWindowOnDisplay, ChangeFormattingFromTheRibbonGivesTheFolderItsNewFont)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("fonts.qzp"));
    const QString list =
        WritePhraseFileWith(path, data.path() + u'/', [](TTriggerRegistrySink &, TQozFile *file) {
            TCustomQozFolder *letters = file->InsertNew(file->LastChild(), dtFolder,
                                                        QStringLiteral("Letters"), QString(), false)
                                            ->AsFolder();
            auto *p = static_cast<TQozPhrase *>(letters->InsertNew(
                letters->LastChild(), dtPhrase, QStringLiteral("dear"), QString(), false));
            RichDocument doc;
            QTextCharFormat f;
            f.setFontFamilies({QStringLiteral("DejaVu Serif")});
            f.setFontPointSize(12);
            // The style is made current before the text goes in, so that "Dear Ann" is inserted in
            // DejaVu Serif, the font the dialog is later told to replace.
            doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(f));
            doc.InsertText(QStringLiteral("Dear Ann"));
            // The same words are given twice, as plain text and as RTF; it is the RTF that names
            // the font.
            p->SetData(QStringLiteral("Dear Ann"), WriteRTF(doc), false, false, {}, {}, nullptr,
                       nullptr, {});
            // Read back at the end, where it must still be 1: changing the font may not alter how
            // the phrase is kept.
            p->SetViewMode(1);
        });
    ASSERT_FALSE(list.isEmpty());
    {
        // The block ends the session's life before the file is opened again below.
        TProgramSession session(list, QString());
        const QString window = OpenProgramWindow(session);
        ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
        PressKeys(window, {"Right", "Down"});
        ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters (1)"), 10000))
            << session.LogText().toStdString();
        // The last but one of the more commands of the Phrases tab's Edit group (the last is Find and replace).
        ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabEdit")))
            << session.LogText().toStdString();
        // Going over the Edit tab first makes this a real change of tab, even if the Phrases tab
        // was already the one shown at the start.
        ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabPhrases")))
            << session.LogText().toStdString();
        const QPoint more = ButtonAt(session, QStringLiteral("EditRecordsBarMore"));
        // A null point, (0, 0), is taken as no such button; a click there would hit the corner of
        // the window.
        ASSERT_FALSE(more.isNull()) << session.LogText().toStdString();
        Click(window, more);
        QThread::msleep(500);
        // In a menu just opened nothing is highlighted, so the first Up goes round to the last
        // entry and the second to the one before it.
        for (const char *k : {"Up", "Up", "Return"}) {
            Xdotool({QStringLiteral("key"), QLatin1String(k)});
            QThread::msleep(200);
        }
        QString dialog;
        ASSERT_TRUE(WaitFor(
            [&] {
                // Gives the ids of visible windows with this title, or nothing while there are
                // none. The id serves just for the wait: the keys below are sent without a window
                // and reach the dialog because it has the focus.
                dialog = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("Change Font")});
                return !dialog.isEmpty();
            },
            10000));
        QThread::msleep(300);
        // The font to replace, the new one (an inline completion taken off), every size, size 20.
        const auto type = [](const char *Text) {
            // A field may complete the typed text with a selected remainder, such as " Condensed"
            // behind "DejaVu Serif". Delete takes that remainder away; with nothing selected and
            // the cursor at the end it changes nothing.
            Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                     QLatin1String(Text)});
            Xdotool({QStringLiteral("key"), QStringLiteral("Delete")});
            QThread::msleep(150);
        };
        const auto key = [](const char *Key) {
            Xdotool({QStringLiteral("key"), QLatin1String(Key)});
            QThread::msleep(150);
        };
        // Selects what the field already holds, so that the typed name replaces it and is not
        // added to it.
        key("ctrl+a");
        type("DejaVu Serif");
        key("Tab");
        key("ctrl+a");
        type("DejaVu Sans Mono");
        // Two Tabs in a row: the first leaves the new font's name, the second passes over the size
        // to replace, which keeps its setting for every size. The 20 then goes into the new size.
        key("Tab");
        key("Tab");
        type("20");
        const auto shot = [](const char *Name) {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).toImage().save(
                    qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                    QLatin1String(Name));
        };
        shot("brevantix_change_font_dialog.png");
        key("Return");
        // The focus is on Letters, and dear is its one phrase, hence the count of 1.
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Formatting changed: 1 phrases"), 10000))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(400);
        shot("brevantix_change_font_done.png");
        key("Return");
        QThread::msleep(300);
        // The program must have ended before the file is read below, so that the test sees what it
        // left behind and the two do not have the file open together.
        session.Stop();
    }
    // The phrase as the program stored it: formatted, in the new font.
    QByteArray rich;
    // The values for a phrase that is not found: -1 and the empty text fail both checks at the
    // end, so a missing folder or phrase cannot pass unnoticed.
    int mode = -1;
    WithPhraseFile(path, data.path() + u'/',
                   [&](TMainFile &, TTriggerRegistrySink &, TQozFile *file) {
                       TCustomQozFolder *letters =
                           file->FirstChild() ? file->FirstChild()->AsFolder() : nullptr;
                       // The index starts at 1 here: Letters holds one phrase, and GetChild(1) is
                       // dear. The cast gives null for an item of another kind, and the values set
                       // above then stay.
                       if (letters && letters->Count() > 0)
                           if (auto *p = dynamic_cast<TQozPhrase *>(letters->GetChild(1))) {
                               rich = p->RichText();
                               mode = p->ViewMode();
                           }
                   });
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(rich.contains("DejaVu Sans Mono")) << rich.left(400).toStdString();
}
