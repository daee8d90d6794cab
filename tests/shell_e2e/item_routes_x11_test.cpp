// A new user's phrase that travels by one of the routes that read items in
// again (cut and paste, copy and paste, a drag within the trees, a drag out
// to another program and back in) still expands afterwards: its abbreviation
// typed in another application writes it (or, while the original stays, offers
// both), and the program keeps running.
#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "shell_e2e/program_window.h"
#include "tools/text_target_client.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <X11/keysym.h>

#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

void Pump(int Ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Another program's window: takes the program's drag, and drags what it
// got back out when the mouse is pressed on it, as a file manager would.
class TFileWindow : public QWidget
{
public:
    TFileWindow() { setAcceptDrops(true); }
    QList<QUrl> Urls;
    bool Dropped = false;

protected:
    void dragEnterEvent(QDragEnterEvent *E) override
    {
        if (E->source())
            return;
        E->setDropAction(Qt::CopyAction);
        E->accept();
    }
    void dragMoveEvent(QDragMoveEvent *E) override
    {
        E->setDropAction(Qt::CopyAction);
        E->accept();
    }
    void dropEvent(QDropEvent *E) override
    {
        Urls = E->mimeData()->urls();
        Dropped = true;
        E->setDropAction(Qt::CopyAction);
        E->accept();
    }
    void mouseMoveEvent(QMouseEvent *E) override
    {
        if (!(E->buttons() & Qt::LeftButton) || Urls.isEmpty() || fDragging)
            return;
        fDragging = true;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setUrls(Urls);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
        fDragging = false;
    }

private:
    bool fDragging = false;
};

// The mouse moves of a drag, run beside the test's own event loop (which a
// drag from this process holds).
void MouseWay(const std::vector<QPoint> &Points)
{
    for (const QPoint &p : Points) {
        const std::string c =
            "xdotool mousemove " + std::to_string(p.x()) + ' ' + std::to_string(p.y());
        if (std::system(c.c_str()) != 0)
            return;
        QThread::msleep(200);
    }
}

enum class TRoute { Cut, Copy, DragWithin, DragOutAndBack };

struct TRouteCase {
    const char *Name;
    TRoute Route;
    // The original stays: the abbreviation then offers both phrases.
    bool Kept;
};

} // namespace

TEST(ItemRoutesOnDisplay, APhraseMovedOrCopiedByEachRouteStillExpands)
{
    const std::vector<TRouteCase> cases = {
        {"cut and paste", TRoute::Cut, false},
        {"copy and paste", TRoute::Copy, true},
        {"drag within the trees", TRoute::DragWithin, false},
        {"drag out to another program and back", TRoute::DragOutAndBack, true},
    };
    for (const TRouteCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TProgramRun run;
        ASSERT_TRUE(run.Valid());
        const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
        const QString program = QStringLiteral(BVX_PROGRAM);
        // The first start makes the new user's database; a folder and a
        // phrase with its abbreviation go into it.
        ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
        ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready")))
            << run.LogText().toStdString();
        ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
        ASSERT_TRUE(run.Process().waitForFinished(30000));
        ASSERT_TRUE(
            WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [](TQozFile *f) {
                f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false)
                    ->SaveAllSQL(true);
                AddSavedPhrase(f, QStringLiteral("qgr"), QStringLiteral("Kind greetings"));
            }));
        ClearLogs(run);
        const QString window = OpenNewUsersWindow(run);
        ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
        // The phrase list: "..", Letters, qgr.
        PressKeys(window, {"Tab", "Down", "Down"});
        ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/qgr (1)"), 10000))
            << run.LogText().right(3000).toStdString();
        ASSERT_TRUE(run.WaitLog(QStringLiteral("Ribbon shown: "), 10000));
        const int ribbon = TreesTopInLog(run.LogText());
        ASSERT_GT(ribbon, 0);
        const QRect frame = WindowRect(window);
        // Rows of the list, 14 pixels apart below its header.
        const auto row = [&](int Index) { return QPoint(270, ribbon + 25 + 14 * Index); };
        switch (c.Route) {
        case TRoute::Cut:
        case TRoute::Copy:
            PressKeys(window, {c.Route == TRoute::Cut ? "ctrl+x" : "ctrl+c"});
            ASSERT_TRUE(run.WaitLog(QStringLiteral("Copied 1 database items"), 10000))
                << run.LogText().right(3000).toStdString();
            PressKeys(window, {"Up"});
            ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/Letters (1)"), 10000))
                << run.LogText().right(3000).toStdString();
            PressKeys(window, {"ctrl+v"});
            ASSERT_TRUE(run.WaitLog(QStringLiteral("Pasted 1 items"), 10000))
                << run.LogText().right(3000).toStdString();
            break;
        case TRoute::DragWithin: {
            // The phrase's row pressed and dragged up onto the folder's row.
            const auto at = [&](QPoint P) {
                Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                         QString::number(P.x()), QString::number(P.y())});
                QThread::msleep(120);
            };
            // A press on the selected row drags it.
            Click(window, row(2));
            QThread::msleep(600);
            at(row(2));
            Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
            for (int dy : {4, 8, 12, 16, 8, 0, -6, -10, -14, -14, -14})
                at(row(2) + QPoint(0, dy));
            Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            QThread::msleep(300);
            SaveScreen(QStringLiteral("brevantix_item_route_dragged.png"));
            ASSERT_TRUE(run.WaitLog(QStringLiteral("Dropped 1 items"), 10000))
                << run.LogText().right(3000).toStdString();
            break;
        }
        case TRoute::DragOutAndBack: {
            TFileWindow files;
            files.setWindowTitle(QStringLiteral("Files"));
            files.setGeometry(950, 700, 300, 250);
            files.show();
            files.raise();
            Pump(500);
            const auto at = [&](QPoint P) {
                Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                         QString::number(P.x()), QString::number(P.y())});
                Pump(100);
            };
            Click(window, row(2));
            Pump(600);
            at(row(2));
            Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
            for (int dy : {4, 8, 12})
                at(row(2) + QPoint(0, dy));
            for (const QPoint &p : {QPoint(600, 500), QPoint(900, 700), QPoint(1050, 800),
                                    QPoint(1100, 820), QPoint(1100, 825)}) {
                Xdotool(
                    {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
                Pump(200);
            }
            Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            QElapsedTimer wait;
            wait.start();
            while (!files.Dropped && wait.elapsed() < 10000)
                Pump(100);
            ASSERT_TRUE(files.Dropped) << run.LogText().right(3000).toStdString();
            ASSERT_EQ(files.Urls.size(), 1);
            EXPECT_TRUE(QFileInfo(files.Urls.first().toLocalFile()).isFile());
            // Back in from the other window, onto the folder's row.
            const QPoint folder = frame.topLeft() + row(1);
            Xdotool({QStringLiteral("mousemove"), QStringLiteral("1100"), QStringLiteral("800")});
            Pump(200);
            Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
            std::thread way(MouseWay, std::vector<QPoint>{QPoint(1090, 790), QPoint(1080, 780),
                                                          QPoint(800, 500), folder + QPoint(10, 10),
                                                          folder + QPoint(4, 2), folder, folder});
            Pump(300);
            Xdotool({QStringLiteral("mousemove"), QStringLiteral("1095"), QStringLiteral("795")});
            Pump(1800);
            way.join();
            if (std::system("xdotool mouseup 1") != 0)
                ADD_FAILURE() << "no mouse";
            Pump(500);
            ASSERT_TRUE(run.WaitLog(QStringLiteral("Dropped from outside: 1 items"), 10000))
                << run.LogText().right(3000).toStdString();
            break;
        }
        }
        EXPECT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/Letters/qgr"), 10000))
            << run.LogText().right(3000).toStdString();
        QThread::msleep(300);
        SaveScreen(QStringLiteral("brevantix_item_route_%1.png").arg(int(c.Route)));

        // The abbreviation typed in another application.
        TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
        TKeyboard keys;
        const TActivationSeen seen(run, target.Window());
        ASSERT_TRUE(FocusEmptyTarget(target, keys));
        ASSERT_TRUE(seen.Wait()) << run.LogText().right(3000).toStdString();
        const qsizetype found = run.LogText().count(QStringLiteral("Found phrases"));
        ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("qgr")));
        keys.Type(' ');
        if (c.Kept) {
            // Both phrases have it: the program offers them.
            EXPECT_TRUE(WaitFor(
                [&] { return run.LogText().count(QStringLiteral("Found phrases")) > found; },
                15000))
                << run.LogText().right(3000).toStdString();
            QThread::msleep(1000);
            SaveScreen(QStringLiteral("brevantix_item_route_offer_%1.png").arg(int(c.Route)));
            keys.TypeKeysym(XK_Escape);
            QThread::msleep(500);
        } else {
            EXPECT_TRUE(target.WaitLine(QStringLiteral("Kind greetings ")))
                << target.Line().toStdString() << "\n"
                << run.LogText().right(3000).toStdString();
        }
        EXPECT_TRUE(run.Running());
    }
}
