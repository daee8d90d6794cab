// A new user makes a phrase in the program window: Ctrl+N puts a new phrase
// into the phrase database the first start made, its name is typed in its
// row, and the database holds it by that name once the program has ended.
#include "e2e/e2e_session.h"
#include "e2e/e2e_xdotool.h"
#include "e2e/e2e_typing.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Polls for up to 20 seconds, since the window may come some time after the log announces it. Of
// several visible windows the last one listed is taken: output of two lines, 11 and then 22, gives
// 22. When none shows in time the result is empty, so callers check it before using it as a window
// id.
QString ProgramWindow(TProgramRun &Run)
{
    QString window;
    WaitFor([&] {
        window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(Run.Process().processId())})
                     .section(u'\n', -1);
        return !window.isEmpty();
    }, 20000);
    return window;
}

// Takes the whole screen, not one window, so balloons and other windows beside the program's are
// in the picture too. Without a primary screen nothing is saved; no check depends on the picture.
void Screenshot(const char *Name)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).toImage().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                                             QLatin1String(Name));
}

} // namespace

TEST(NewItemsOnDisplay, CtrlNMakesAPhraseNamedInItsRowAndStoredInTheDatabase)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    // Ends in a slash, as the database's file name is appended to it directly below.
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready"))) << run.LogText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }))
        << run.LogText().toStdString();
    // A second start shows the program window.
    EXPECT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {}), 0);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Show program window")));
    const QString window = ProgramWindow(run);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: "), 10000)) << run.LogText().toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);

    // The window opens on the user's phrase database, not on the last-used
    // items, where nothing can be added.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000)) << run.LogText().right(3000).toStdString();
    // The shortcut is sent only once the log reports the new-phrase command as on; a key pressed
    // before that could go unanswered.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Menu states: tree phrases; new phrase on"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("ctrl+n")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New item: "), 10000)) << run.LogText().right(3000).toStdString();
    // The wizard's first balloon stands at the new phrase's row.
    const QRegularExpression nodeStep(
        QStringLiteral("New phrase wizard step 0 at its node, next at (\\d+),(\\d+)"));
    // Filled by the wait below from the log and clicked later as a screen position: "next at
    // 640,412" gives the point (640, 412).
    QPoint next;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The log is read afresh on each poll, and the first match in it counts. That is
            // enough here, as this run makes a single phrase.
            const QRegularExpressionMatch m = nodeStep.match(run.LogText());
            if (m.hasMatch())
                next = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
            return m.hasMatch();
        },
        10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    // The row's editor holds the whole default name: typing replaces it.
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Lunch note")});
    QThread::msleep(300);
    Screenshot("brevantix_new_phrase_editing.png");
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: "), 10000));
    QThread::msleep(500);
    Screenshot("brevantix_new_phrase.png");
    // Its Next goes on to the phrase's text in the editor.
    Xdotool({QStringLiteral("mousemove"), QString::number(next.x()), QString::number(next.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(run.WaitLog(QStringLiteral("New phrase wizard step 1 at RichMemo"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    Screenshot("brevantix_new_phrase_wizard_next.png");
    // Starting the program again with this switch ends the running instance. The wait for its
    // process must follow, so that the database is read only after the program has finished with
    // it.
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));

    // The database as the program's phrase-file code reads it.
    QStringList names;
    // Used only for reading here: the callback collects names and changes nothing. Entries of
    // other types are passed over, so a folder named like the phrase would not count.
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [&](TQozFile *f) {
        for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
            if (n->DataType() == dtPhrase)
                names << n->Description();
    }));
    EXPECT_TRUE(names.contains(QStringLiteral("Lunch note"))) << names.join(u',').toStdString();
}

// Runs the program twice on the same folders: the first run only creates the databases, a phrase
// is put in while nothing runs, and the second run expands it. The link is looked for after the
// second run has ended.
TEST(NewItemsOnDisplay, AnExpandedPhraseGetsALinkInTheLastUsedItems)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }));
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [](TQozFile *f) {
        AddSavedPhrase(f, QStringLiteral("qlu"), QStringLiteral("Used lately"));
    }));
    QDir logs(run.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
    // Both runs log the same lines. With the first run's logs left in place, the waits after the
    // second start could be met by old lines before the program is ready.
    for (const QString &f : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
        logs.remove(f);
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }));
    // The space typed after "qlu" is expected behind the expanded text as well, hence the trailing
    // space in both strings.
    EXPECT_TRUE(TypedExpands(run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("qlu "), QStringLiteral("Used lately ")))
        << run.LogText().right(3000).toStdString();
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    // The last-used database holds a link to the phrase.
    QStringList links;
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("lastused.qozdb"), data, [&](TQozFile *f) {
        for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
            if (n->IsLink())
                links << n->Description();
    }));
    // Compares the whole list, so a missing link, a second link to the same phrase or a link to
    // anything else fails the test.
    EXPECT_EQ(links, QStringList{QStringLiteral("qlu")});
}
