// What another process of the user asks the running program and gets back
// on its connection.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/window_home.h"

#include "mainwindow/trees/phrase_views.h"
#include "platform/ipc/instance_channel.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace bvx;

namespace
{
// Asks on another thread while this one serves the socket.
TRequestAnswer Ask(const QString &Path, quint32 Msg, bool *Ok)
{
    TRequestAnswer a;
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread t([&] {
        ok = RequestFrom(Path, Msg, &a, 5000);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    t.join();
    *Ok = ok;
    return a;
}
} // namespace

TEST(PeerMessages, TheWindowAnswersTemporaryFolderVersionAndDraggedItem)
{
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    const QString savedVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("18.0.22"));
    TqozMWnd4 w(home.Options());
    TInstanceServer server;
    const QString path = home.Home.filePath(QStringLiteral("mainwnd"));
    ASSERT_TRUE(server.Listen(path));
    server.OnRequest = [&w](quint32 Msg) { return w.PeerRequest(Msg); };

    bool ok = false;
    TRequestAnswer version = Ask(path, 0x44A, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(version.Result, 18000022);
    EXPECT_FALSE(version.HasText);

    const TRequestAnswer temp = Ask(path, 0x449, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(temp.Result, 0);
    EXPECT_TRUE(temp.HasText);
    EXPECT_EQ(temp.Data, 4u);
    EXPECT_EQ(temp.Text, w.Paths().TempFolder);

    // Nothing is dragged: no text and 0.
    const TRequestAnswer none = Ask(path, 0x44F, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(none.Result, 0);
    EXPECT_FALSE(none.HasText);
    // Another number gets the neutral answer.
    EXPECT_EQ(Ask(path, 0x450, &ok).Result, 0);
    QCoreApplication::setApplicationVersion(savedVersion);
    Log.SetActive(false);
}
