// The running program's views on the display: the desktop turning dark
// (the settings portal on a private bus) darkens the window, "1 Tree" on the
// ribbon shows the phrases in the folder tree, and the sort menu of the
// ribbon orders a folder; the captions over the trees follow the view, and
// the list button beside them opens the panel menu (hide, lock, split); a
// new user's window has the keys in the folder tree, and gets them back
// there when it is shown again; Escape in its search box clears the search
// and then leaves the window; a database with two content levels offers
// them in the levels menu of the View tab; a phrase of the search's result
// list dragged onto a folder row of the list goes into that folder, and
// resting on another phrase's row on the way shows that phrase.
#include "shell_e2e/program_window.h"
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The first row's centre below the ribbon and the row height of the result list.
constexpr int kListRow0 = 25, kListRowHeight = 18;

QString WriteLettersFile(const QString &Path, const QString &DataFolder)
{
    return WritePhraseFileWith(Path, DataFolder, [](TTriggerRegistrySink &, TQozFile *file) {
        TCustomQozFolder *letters =
            file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false)->AsFolder();
        for (const char *name : {"dear", "Bye"}) {
            auto *p = static_cast<TQozPhrase *>(
                letters->InsertNew(letters->LastChild(), dtPhrase, QLatin1String(name), QString(), false));
            p->SetData(QStringLiteral("Text of ") + QLatin1String(name), {}, false, false, {}, {}, nullptr,
                       nullptr, {});
        }
    });
}

QImage Shot(const QString &Name)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QImage shot = screen->grabWindow(0).toImage();
    shot.save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' + Name);
    return shot;
}

double DarkShare(const QImage &Shot, const QRect &Area)
{
    qint64 dark = 0, all = 0;
    const QRect a = Area.intersected(Shot.rect());
    for (int y = a.top(); y <= a.bottom(); y += 4)
        for (int x = a.left(); x <= a.right(); x += 4, ++all)
            dark += qGray(Shot.pixel(x, y)) < 80;
    return all ? double(dark) / double(all) : 0;
}

} // namespace

TEST(ViewsOnDisplay, TheDarkDesktopOneTreeAndTheSortMenu)
{
    TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    QDBusConnection portal = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("views-portal"));
    ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    QTemporaryDir data;
    const QString list = WriteLettersFile(data.filePath(QStringLiteral("letters.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    session.Env().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    QThread::msleep(400);
    const QRect rect = WindowRect(window);
    ASSERT_GT(rect.width(), 300);
    // Two trees, each under its caption.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Tree captions: Folders | Phrases"), 10000))
        << session.LogText().toStdString();
    const double lightShare = DarkShare(Shot(QStringLiteral("brevantix_views_light.png")), rect);

    // The desktop prefers dark: the window follows.
    QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                QStringLiteral("org.freedesktop.portal.Settings"),
                                                QStringLiteral("SettingChanged"));
    m << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
      << QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(1))));
    ASSERT_TRUE(portal.send(m));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Theme applied: dark"), 10000)) << session.LogText().toStdString();
    QThread::msleep(600);
    const double darkShare = DarkShare(Shot(QStringLiteral("brevantix_views_dark.png")), rect);
    EXPECT_GT(darkShare, 0.5);
    EXPECT_GT(darkShare, lightShare + 0.3);

    // "1 Tree" on the View tab: the phrases are rows of the folder tree.
    ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabView"))) << session.LogText().toStdString();
    const QPoint oneTree = ButtonAt(session, QStringLiteral("OneTreeAct"));
    ASSERT_FALSE(oneTree.isNull()) << session.LogText().toStdString();
    Click(window, oneTree);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Tree view: one tree"), 10000)) << session.LogText().toStdString();
    // The folder tree's caption now names the phrases; the phrase list's caption went with it.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Tree captions: Phrases | -"), 10000)) << session.LogText().toStdString();
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    // The file stays shown, now from the folder tree; a click there gives the tree the keys.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases (0)"), 10000)) << session.LogText().toStdString();
    Click(window, QPoint(60, ribbon + 8));
    QThread::msleep(400);
    PressKeys(window, {"Right", "Down", "Right", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/dear (0)"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_views_one_tree.png"));

    // The sort menu under "More" of the Edit group, for the folder: "By description" sorts it.
    PressKeys(window, {"Up"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters (0)"), 10000))
        << session.LogText().toStdString();
    ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabPhrases"))) << session.LogText().toStdString();
    const QPoint more = ButtonAt(session, QStringLiteral("EditRecordsBarMore"));
    ASSERT_FALSE(more.isNull()) << session.LogText().toStdString();
    Click(window, more);
    QThread::msleep(400);
    // Up from the top three times: past the last entries (Find and replace,
    // Change formatting) to Sort; into it, and down to "By description".
    for (const char *k : {"Up", "Up", "Up", "Right", "Down"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    Shot(QStringLiteral("brevantix_views_sort_menu.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Sorted Letters: field 0, mode 0, ascending"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_views_sorted.png"));
    // The folder's rows in the new order: Bye right below the folder's row, which a click gives the keys.
    Click(window, QPoint(60, ribbon + 27));
    QThread::msleep(300);
    PressKeys(window, {"Down"});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/Bye (0)"), 10000))
        << session.LogText().toStdString();
    QDBusConnection::disconnectFromBus(QStringLiteral("views-portal"));
}

namespace
{

// The list button's centre from the last "List button beside <Caption>" line.
QPoint ListButtonAt(TProgramRun &Session, const QString &Caption)
{
    const QRegularExpression re(QStringLiteral("List button beside %1 at (\\d+),(\\d+)").arg(Caption));
    QPoint at;
    for (auto it = re.globalMatch(Session.LogText()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        at = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return at;
}

void MoveTo(const QString &Window, QPoint At)
{
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), Window, QString::number(At.x()),
             QString::number(At.y())});
}

// The pointer comes onto a caption, the button shows beside it and is
// clicked; true once the panel menu logs Entries.
bool OpenPanelMenu(TProgramSession &Session, const QString &Window, QPoint Caption, const QString &Name,
                   const QString &Entries)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const qsizetype before = Session.LogText().count(QStringLiteral("List button beside ") + Name);
        MoveTo(Window, Caption + QPoint(0, 80));
        QThread::msleep(150);
        MoveTo(Window, Caption);
        if (!WaitFor([&] { return Session.LogText().count(QStringLiteral("List button beside ") + Name) > before; },
                     5000))
            continue;
        const qsizetype menus = Session.LogText().count(Entries);
        Click(Window, ListButtonAt(Session, Name));
        if (WaitFor([&] { return Session.LogText().count(Entries) > menus; }, 3000)) {
            QThread::msleep(300);
            return true;
        }
    }
    return false;
}

} // namespace

TEST(ViewsOnDisplay, TheListButtonBesideACaptionOpensThePanelMenu)
{
    QTemporaryDir data;
    const QString list = WriteLettersFile(data.filePath(QStringLiteral("letters.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Tree captions: Folders | Phrases"), 10000))
        << session.LogText().toStdString();
    const int trees = RibbonHeight(session);
    ASSERT_GT(trees, 0);
    const QRect rect = WindowRect(window);
    const auto count = [&](const char *Text) { return session.LogText().count(QLatin1String(Text)); };
    const auto waitMore = [&](const char *Text, qsizetype Before) {
        return WaitFor([&] { return count(Text) > Before; }, 10000);
    };
    // Along the caption bar: the button comes beside the folder caption, then
    // beside the phrase list's.
    const int y = trees - 7;
    int phrasesX = -1;
    for (int x = 10; x < rect.width() - 10 && phrasesX < 0; x += 25) {
        MoveTo(window, QPoint(x, y));
        if (WaitFor([&] { return session.LogText().contains(QStringLiteral("List button beside PhrasesLbl")); }, 250))
            phrasesX = x;
    }
    ASSERT_GT(phrasesX, 0) << session.LogText().toStdString();
    EXPECT_TRUE(session.LogText().contains(QStringLiteral("List button beside DirLbl")));

    // The phrase list's menu: hide this panel.
    ASSERT_TRUE(OpenPanelMenu(session, window, QPoint(phrasesX, y), QStringLiteral("PhrasesLbl"),
                              QStringLiteral("Panel menu 3: Lock, Resize to fit contents, List subfolders, "
                                             "Hide this panel")))
        << session.LogText().toStdString();
    Shot(QStringLiteral("brevantix_panel_menu.png"));
    const qsizetype oneBefore = count("Tree view: one tree");
    Xdotool({QStringLiteral("key"), QStringLiteral("Up")});
    QThread::msleep(200);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitMore("Tree view: one tree", oneBefore)) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Tree captions: Phrases | -"), 10000))
        << session.LogText().toStdString();

    // The one tree's menu: lock its width; locked, it no longer offers to fit.
    const QString oneTree = QStringLiteral("Panel menu 1: Lock, Resize to fit contents, Split panel");
    ASSERT_TRUE(OpenPanelMenu(session, window, QPoint(20, y), QStringLiteral("DirLbl"), oneTree))
        << session.LogText().toStdString();
    Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    QThread::msleep(200);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Panel lock 1: "), 10000)) << session.LogText().toStdString();
    const QString log = session.LogText();
    const qsizetype at = log.indexOf(QStringLiteral("Panel lock 1: "));
    EXPECT_GT(log.mid(at + 14, log.indexOf(u'\n', at) - at - 14).trimmed().toInt(), 100);
    ASSERT_TRUE(OpenPanelMenu(session, window, QPoint(20, y), QStringLiteral("DirLbl"),
                              QStringLiteral("Panel menu 1: Lock, Split panel")))
        << session.LogText().toStdString();
    Shot(QStringLiteral("brevantix_panel_menu_locked.png"));
    // Split the panel again: both trees, each under its caption.
    const qsizetype twoBefore = count("Tree view: two trees");
    const qsizetype captionsBefore = count("Tree captions: Folders | Phrases");
    Xdotool({QStringLiteral("key"), QStringLiteral("Up")});
    QThread::msleep(200);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitMore("Tree view: two trees", twoBefore)) << session.LogText().toStdString();
    EXPECT_TRUE(waitMore("Tree captions: Folders | Phrases", captionsBefore)) << session.LogText().toStdString();
}

TEST(ViewsOnDisplay, TheNewUsersWindowOpensWithTheKeysInTheFolderTree)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString program = QStringLiteral(BVX_PROGRAM);
    // A new user's first start, then the window opened as a user does.
    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    const auto loads = [&](const char *Path) {
        return run.LogText().count(QStringLiteral("LoadFrame: ") + QLatin1String(Path) + u' ');
    };
    const auto waitMore = [&](const char *Path, qsizetype Before) {
        return WaitFor([&] { return loads(Path) > Before; }, 10000);
    };
    // The first key goes to the folder tree: Up moves from the database to
    // the last-used list above it, Down back.
    qsizetype lastUsed = loads("Last used items");
    PressKeys(window, {"Up"});
    ASSERT_TRUE(waitMore("Last used items", lastUsed)) << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_start_focus.png"));
    const qsizetype database = loads("phrases");
    PressKeys(window, {"Down"});
    ASSERT_TRUE(waitMore("phrases", database)) << run.LogText().right(3000).toStdString();
    // Tab goes on to the phrase list (End: its trash), Shift+Tab back to the
    // folder tree.
    const qsizetype trash = loads("phrases/Trash");
    PressKeys(window, {"Tab", "End"});
    ASSERT_TRUE(waitMore("phrases/Trash", trash)) << run.LogText().right(3000).toStdString();
    lastUsed = loads("Last used items");
    PressKeys(window, {"shift+Tab", "Up"});
    ASSERT_TRUE(waitMore("Last used items", lastUsed)) << run.LogText().right(3000).toStdString();
    // Asked to show again (another start) while the search box has the
    // keys, the window hands them back to the tree worked in last.
    const QRect rect = WindowRect(window);
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("200"),
             QString::number(rect.height() - 40), QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(300);
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    const QString again = ProgramWindow(run);
    ASSERT_FALSE(again.isEmpty()) << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), again});
    QThread::msleep(300);
    const qsizetype database2 = loads("phrases");
    PressKeys(again, {"Down"});
    EXPECT_TRUE(waitMore("phrases", database2)) << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    Shot(QStringLiteral("brevantix_reopen_focus.png"));
}

TEST(ViewsOnDisplay, TheLevelsMenuOfADatabaseWithTwoLevelsSwitchesTheShownLevel)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString program = QStringLiteral(BVX_PROGRAM);
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    // A new user's first start makes the phrase database; the program ends
    // and the database gets a second content level.
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready")))
        << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }));
    ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [](TQozFile *f) {
        ASSERT_NE(f->AddNewGlobalLevel(QStringLiteral("Deutsch")), nullptr);
    }));
    ClearLogs(run);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready")))
        << run.LogText().right(3000).toStdString();
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    const QString window = ProgramWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    // The database is shown: the caption of the one tree (folders and
    // phrases together) names its level.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(run.WaitLog(QStringLiteral("Folder caption: Phrases (level: Standard)"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    // One file with two levels: the View tab offers the levels menu.
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabView")))
        << run.LogText().right(3000).toStdString();
    const QPoint levels = ButtonAt(run, QStringLiteral("LevelsMenu"));
    ASSERT_FALSE(levels.isNull()) << run.LogText().right(3000).toStdString();
    Click(window, levels);
    QThread::msleep(600);
    Shot(QStringLiteral("brevantix_levels_menu.png"));
    // Its second entry, the new level, is chosen by the keys.
    for (const char *k : {"Down", "Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Level switched: Deutsch"), 10000))
        << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(run.WaitLog(QStringLiteral("Folder caption: Phrases (level: Deutsch)"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_levels_switched.png"));
}

TEST(ViewsOnDisplay, EscapeInTheSearchBoxClearsTheSearchThenLeavesTheWindow)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString window = OpenNewUsersWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    // Into the search box under the trees, a term typed.
    const QRect rect = WindowRect(window);
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("200"),
             QString::number(rect.height() - 40), QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("--window"), window, QStringLiteral("zz")});
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_escape_typed.png"));
    // The first Escape takes the term away, the window stays.
    PressKeys(window, {"Escape"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Escape: search cleared"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    Shot(QStringLiteral("brevantix_escape_cleared.png"));
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("Escape: changes cancelled")));
    // The second, in the now empty box, leaves the window as a new user
    // has it set: the changes of the shown item are discarded and the
    // window hides.
    PressKeys(window, {"Escape"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Escape: changes cancelled"), 10000))
        << run.LogText().right(3000).toStdString();
    EXPECT_TRUE(WaitFor(
        [&] {
            return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--pid"), QString::number(run.Process().processId())})
                .trimmed()
                .isEmpty();
        },
        10000));
}

TEST(ViewsOnDisplay, APhraseOfTheResultListDraggedOntoItsFolderRowGoesIntoTheFolder)
{
    QTemporaryDir data;
    const QString list = WritePhraseFileWith(
        data.filePath(QStringLiteral("results.qzp")), data.path() + u'/',
        [](TTriggerRegistrySink &, TQozFile *file) {
            for (const char *name : {"dear friend", "dear colleague"}) {
                auto *p = static_cast<TQozPhrase *>(file->InsertNew(
                    file->LastChild(), dtPhrase, QLatin1String(name), QString(), false));
                p->SetData(QStringLiteral("Text of ") + QLatin1String(name), {}, false, false, {},
                           {}, nullptr, nullptr, {});
            }
            file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("dear replies"), QString(),
                            false);
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"ctrl+f"});
    Xdotool({QStringLiteral("type"), QStringLiteral("--window"), window, QStringLiteral("dear")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Result list shown, "), 10000))
        << session.LogText().toStdString();
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    QThread::msleep(400);
    const auto at = [&](int Y) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QStringLiteral("60"), QString::number(ribbon + Y)});
        QThread::msleep(100);
    };
    // The rows: "dear friend", "dear colleague", "dear replies"; the first is chosen.
    at(kListRow0);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear friend"), 10000))
        << session.LogText().toStdString();
    Shot(QStringLiteral("brevantix_result_list_before_drag.png"));
    // Past the double-click time, so that the press starts no double click.
    QThread::msleep(1000);
    // Dragged down: a rest on "dear colleague" shows it, then onto the folder row.
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int y = kListRow0 + 4; y <= kListRow0 + kListRowHeight; y += 4)
        at(y);
    QThread::msleep(1600);
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear colleague"), 5000))
        << session.LogText().toStdString();
    for (int y = kListRow0 + kListRowHeight + 4; y <= kListRow0 + 2 * kListRowHeight; y += 4)
        at(y);
    at(kListRow0 + 2 * kListRowHeight);
    Shot(QStringLiteral("brevantix_result_list_dragging.png"));
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Dropped 1 items (1)"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(500);
    Shot(QStringLiteral("brevantix_result_list_dragged.png"));
    // The drop took the one dragged row.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Drop takes 1 of 1 rows, 1 items in all"), 1000));
}
