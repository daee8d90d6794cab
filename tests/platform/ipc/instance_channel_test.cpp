/*
 * Drives a listening TInstanceServer over a Unix socket in a temporary runtime folder, with
 * clients on other threads, in forked processes or on raw sockets, then checks the per-user lock
 * and the window messages inside one process. The fixture's server lives on the test thread, so
 * its callbacks run only while something turns the event loop, and a client that blocks that
 * thread would wait for an answer that cannot come. The callbacks fill three lists that the tests
 * read. WithLoop runs a blocking client beside the loop, and SpinUntil gives late events time to
 * arrive.
 */
#include "platform/ipc/instance_channel.h"
#include "platform/ipc/named_objects.h"
#include "platform/ipc/single_instance.h"
#include "platform/ipc/window_messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <dirent.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

using namespace bvx;

namespace
{

class InstanceChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSaved = qgetenv("XDG_RUNTIME_DIR");
        // Set before the path is asked for, so that the socket lands in the temporary folder and
        // not beside one of a program the user is running.
        setenv("XDG_RUNTIME_DIR", QFile::encodeName(fRuntime.path()).constData(), 1);
        fPath = InstanceSocketPath();
        ASSERT_FALSE(fPath.isEmpty());
        // A failed assertion here skips the test body, but TearDown still runs and puts the
        // variable back.
        ASSERT_TRUE(fServer.Listen(fPath));
        fServer.OnCopyData = [this](quint32 Code, const QString &Text) {
            fReceived.push_back({Code, Text});
            // Only code 13 is answered with 1, so a test can tell an answer that was carried back
            // from a plain 0.
            return qint64(Code == 13 ? 1 : 0);
        };
        fServer.OnPost = [this](quint32 Msg) { fPosted.push_back(Msg); };
        fServer.OnRejected = [this](const QString &Why) { fRejected.push_back(Why); };
    }
    void TearDown() override
    {
        // A null array means the variable was not set at all, which differs from set but empty, so
        // it is removed and not set to "".
        if (fSaved.isNull())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", fSaved.constData(), 1);
    }
    // Runs Client on a thread while the server's loop turns.
    template <typename F> auto WithLoop(F Client)
    {
        // The async policy forces a real thread. A deferred task would never report ready, and the
        // loop below would not end.
        auto result = std::async(std::launch::async, Client);
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The client may be done before the server has handled the last of what it sent, so the
        // loop gets one more turn.
        QCoreApplication::processEvents();
        return result.get();
    }
    // Gives up after 5 seconds without failing the test, so the caller has to check the condition
    // again afterwards.
    void SpinUntil(const std::function<bool()> &Done)
    {
        QElapsedTimer t;
        t.start();
        while (!Done() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Declared before fServer and so destroyed after it: the server is gone before the folder
    // holding its socket is removed.
    QTemporaryDir fRuntime;
    QByteArray fSaved;
    QString fPath;
    TInstanceServer fServer;
    std::vector<std::pair<quint32, QString>> fReceived;
    std::vector<quint32> fPosted;
    QStringList fRejected;
};

} // namespace

TEST_F(InstanceChannel, CopyDataArrivesWithItsAnswer)
{
    // The texts include an empty one and one that begins with a NUL, which would arrive empty if a
    // terminator marked its end.
    struct Case {
        quint32 Code;
        QString Text;
        qint64 Answer;
    } cases[] = {
        {18, QStringLiteral("-open=\"/tmp/A B.qzp\""), 0},
        {13, QStringLiteral("/tmp/rec.sqx"), 1},
        {11, QString(), 0},
        {9, QString(QChar(0)) + QStringLiteral("after a NUL \u00e9\U0001F600"), 0},
    };
    for (const Case &c : cases) {
        // No case expects -1, so an answer that was never filled in shows up as a failure.
        qint64 answer = -1;
        EXPECT_TRUE(WithLoop([&] { return SendCopyDataTo(fPath, c.Code, c.Text, &answer); }));
        EXPECT_EQ(answer, c.Answer);
        ASSERT_FALSE(fReceived.empty());
        EXPECT_EQ(fReceived.back().first, c.Code);
        EXPECT_EQ(fReceived.back().second, c.Text); // whole text by frame length
    }
    EXPECT_TRUE(WithLoop([&] { return PostMessageTo(fPath, 1058); }));
    // A post brings no answer back, so its success does not prove that the server has handled it
    // yet.
    SpinUntil([&] { return !fPosted.empty(); });
    EXPECT_EQ(fPosted, std::vector<quint32>{1058});
    EXPECT_TRUE(fRejected.isEmpty());
}

namespace
{

// A connection that never sends anything, as a flooding process makes it;
// -1 while the server's queue is full.
int IdleConnection(const QString &Path)
{
    // Non-blocking, because the server accepts on this same thread: with a full queue a blocking
    // connect would wait here while the loop that empties the queue stands still.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(Path);
    // At most one byte less than the field is copied into the zeroed address, which keeps the path
    // terminated.
    std::memcpy(a.sun_path, p.constData(), std::min<size_t>(p.size(), sizeof a.sun_path - 1));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Takes the largest entry name in /proc/self/fd. The names "." and ".." convert to 0 and do no
// harm, and the descriptor opened for the listing counts too. Without that folder the result is 2,
// the standard error stream.
int HighestDescriptor()
{
    int high = 2;
    if (DIR *d = ::opendir("/proc/self/fd")) {
        while (const dirent *e = ::readdir(d))
            high = std::max(high, std::atoi(e->d_name));
        ::closedir(d);
    }
    return high;
}

// Lowers the soft limit for a scope and restores it at the end. The hard limit stays as it was,
// since a process without privileges could not raise it again.
struct TDescriptorLimit {
    rlimit Saved{};
    explicit TDescriptorLimit(rlim_t Soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &Saved);
        rlimit l = Saved;
        // A soft limit above the hard one would be refused, so the smaller of the two is used.
        l.rlim_cur = std::min(Soft, Saved.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &l);
    }
    ~TDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &Saved); }
};

} // namespace

// Many idle connections of the same user (each one a descriptor on both
// ends) must not use up the program's descriptors: the server keeps a
// bounded number open, closes idle ones, and still takes a command after.
TEST_F(InstanceChannel, IdleConnectionsCannotUseUpTheDescriptors)
{
    // With 900 client ends out of 1024, some 124 descriptors remain for everything else, so a
    // server that kept its end of each connection would run out.
    TDescriptorLimit limit(1024);
    std::vector<int> clients;
    QElapsedTimer t;
    t.start();
    while (clients.size() < 900 && t.elapsed() < 60000) {
        const int fd = IdleConnection(fPath);
        if (fd >= 0)
            clients.push_back(fd);
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Turning the loop at multiples of 16 lets the server accept during the flood and not only
        // once its queue is full.
        if (clients.size() % 16 == 0)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(clients.size(), 900u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fServer.Listening());
    EXPECT_LE(fServer.OpenConnections(), TInstanceServer::kMaxConnections);
    EXPECT_TRUE(WithLoop([&] { return SendCopyDataTo(fPath, 18, QStringLiteral("after the flood")); }));
    ASSERT_FALSE(fReceived.empty());
    EXPECT_EQ(fReceived.back().second, QStringLiteral("after the flood"));
    for (int fd : clients)
        ::close(fd);

    // Idle ones are closed on their own.
    fServer.SetIdleTimeout(20);
    for (int i = 0; i < 5; ++i)
        if (const int fd = IdleConnection(fPath); fd >= 0)
            clients.push_back(fd);
    SpinUntil([&] { return fServer.OpenConnections() == 0; });
    EXPECT_EQ(fServer.OpenConnections(), 0);
    for (int fd : clients)
        ::close(fd);
}

// An accept that fails for want of a descriptor ends the listening (and
// removes the socket file); the server listens again once it can.
TEST_F(InstanceChannel, ListensAgainAfterAFailedAccept)
{
    std::vector<int> fds;
    bool stopped = false;
    {
        // Every descriptor below the limit taken but one, which the client's
        // end gets: the server's accept finds none.
        TDescriptorLimit limit(rlim_t(HighestDescriptor() + 8));
        // Each dup takes the lowest free number, so gaps are filled as well, until none is left
        // below the limit. With 20 as the highest descriptor the limit is 28, and 27 is the last
        // number handed out.
        for (int fd; (fd = ::dup(0)) >= 0;)
            fds.push_back(fd);
        if (!fds.empty()) {
            ::close(fds.back());
            fds.pop_back();
        }
        // The connect succeeds before any accept, because the kernel queues the connection, and it
        // uses up the one descriptor just freed.
        if (const int fd = IdleConnection(fPath); fd >= 0)
            fds.push_back(fd);
        QElapsedTimer t;
        t.start();
        while (fServer.Listening() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Noted while the limit still holds, since the server may listen again soon after
        // descriptors are free.
        stopped = !fServer.Listening();
    }
    for (int fd : fds)
        ::close(fd);
    EXPECT_TRUE(stopped);
    // Clients find the server through the socket file, so both the state and the file are waited
    // for.
    SpinUntil([&] { return fServer.Listening() && QFileInfo::exists(fPath); });
    ASSERT_TRUE(fServer.Listening());
    EXPECT_TRUE(WithLoop([&] { return SendCopyDataTo(fPath, 18, QStringLiteral("listening again")); }));
    ASSERT_FALSE(fReceived.empty());
    EXPECT_EQ(fReceived.back().second, QStringLiteral("listening again"));
}

TEST_F(InstanceChannel, RefusesWhatItCannotTake)
{
    // Too long for a frame: never sent.
    const QString big(int(kMaxCopyDataBytes / 2) + 1, QLatin1Char('x'));
    // At two bytes per QChar the text is one character too long: a limit of 1000 bytes would give
    // 501 characters, or 1002 bytes.
    EXPECT_FALSE(SendCopyDataTo(fPath, 9, big));
    // Nobody listens there.
    EXPECT_FALSE(SendCopyDataTo(fPath + QStringLiteral("-none"), 9, QStringLiteral("x"), nullptr, 500));
    // A frame that claims more than the limit is dropped with its connection.
    const bool sent = WithLoop([&] {
        // A raw socket is used because SendCopyDataTo refuses such a length itself. The header
        // goes out with no text behind it, so the server has to decide on the claimed size alone.
        QLocalSocket s;
        s.connectToServer(fPath);
        if (!s.waitForConnected(2000))
            return false;
        QByteArray frame(12, '\0');
        qToLittleEndian<quint32>(kMaxCopyDataBytes + 100, frame.data());
        qToLittleEndian<quint32>(1, frame.data() + 4);
        qToLittleEndian<quint32>(9, frame.data() + 8);
        s.write(frame);
        s.waitForBytesWritten(2000);
        s.waitForDisconnected(2000);
        return true;
    });
    EXPECT_TRUE(sent);
    SpinUntil([&] { return !fRejected.isEmpty(); });
    EXPECT_EQ(fRejected.size(), 1);
    EXPECT_TRUE(fReceived.empty());
}

TEST_F(InstanceChannel, AnotherUserCannotSend)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Open the way to the socket so that only the peer check stands between.
    ::chmod(QFile::encodeName(fRuntime.path()).constData(), 0755);
    ::chmod(QFile::encodeName(fRuntime.path() + QStringLiteral("/brevantix")).constData(), 0755);
    ::chmod(QFile::encodeName(fPath).constData(), 0777);
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const int status = WithLoop([&] {
        // Forked on the client thread, so that waitpid blocks there while the test thread keeps
        // serving the socket.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The group goes first, because after setuid the process no longer has the right to
            // change it. Exit code 3 keeps a failure here apart from a refused send, which gives
            // 1.
            if (::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(3);
            qint64 answer = 0;
            ::_exit(SendCopyDataTo(fPath, 9, QStringLiteral("setsetting:General,DoStats,0,2"), &answer, 2000) ? 0 : 1);
        }
        int st = 0;
        ::waitpid(pid, &st, 0);
        return st;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(fReceived.empty());
    SpinUntil([&] { return !fRejected.isEmpty(); });
    ASSERT_EQ(fRejected.size(), 1);
    // The user id in the reason ties the refusal to the peer check and not to some other error.
    EXPECT_TRUE(fRejected[0].contains(QString::number(uid)));
}

TEST_F(InstanceChannel, OneInstancePerUser)
{
    TSingleInstance first(QStringLiteral("Brevantix"));
    TSingleInstance second(QStringLiteral("Brevantix"));
    TSingleInstance other(QStringLiteral("Global\\BrevantixMutex"));
    EXPECT_TRUE(first.Acquire());
    // Two objects in one process exclude each other too, which a lock owned by the process as a
    // whole would not achieve.
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(other.Acquire());
    // A child process sees the lock as taken too.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child leaves through _exit, so it runs neither the destructors it inherited nor the
        // rest of the tests.
        TSingleInstance child(QStringLiteral("Brevantix"));
        ::_exit(child.Acquire() ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_EQ(WEXITSTATUS(st), 1);
}

TEST_F(InstanceChannel, LockHeldElsewhereIsSeenWithoutTakingIt)
{
    const QString lockFile = NamedObjectFolder() + QStringLiteral("/Brevantix.instance");
    // No program ran: nothing is held, and asking leaves no file behind.
    EXPECT_FALSE(TSingleInstance::HeldElsewhere(QStringLiteral("Brevantix")));
    EXPECT_FALSE(QFileInfo::exists(lockFile));

    // One pipe reports that the child has tried the lock, the other keeps it alive until the
    // parent has asked its questions.
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        TSingleInstance child(QStringLiteral("Brevantix"));
        const char ok = child.Acquire() ? '1' : '0';
        (void)!::write(toParent[1], &ok, 1);
        char c;
        (void)!::read(toChild[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(toParent[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    EXPECT_TRUE(TSingleInstance::HeldElsewhere(QStringLiteral("Brevantix")));
    // The "Global\" prefix does not count as part of the name, while a longer name that merely
    // begins the same is another lock.
    EXPECT_TRUE(TSingleInstance::HeldElsewhere(QStringLiteral("Global\\Brevantix")));
    EXPECT_FALSE(TSingleInstance::HeldElsewhere(QStringLiteral("BrevantixMutex")));
    // Asking did not take it: the holder keeps it and others still fail.
    TSingleInstance mine(QStringLiteral("Brevantix"));
    EXPECT_FALSE(mine.Acquire());

    // The holder ends without removing its file: a left file is not held.
    (void)!::write(toChild[1], "x", 1);
    // Once the child is reaped its descriptors are closed, so the checks below cannot race with
    // its end.
    int st = 0;
    ::waitpid(pid, &st, 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        ::close(fd);
    EXPECT_FALSE(TSingleInstance::HeldElsewhere(QStringLiteral("Brevantix")));
    EXPECT_TRUE(mine.Acquire());
    // This process's own lock is not held elsewhere.
    EXPECT_FALSE(TSingleInstance::HeldElsewhere(QStringLiteral("Brevantix")));
}

TEST(WindowMessages, PostedInOrderSentWithAnswer)
{
    struct TReceiver : QObject {
        std::vector<uint32_t> Got;
        bool event(QEvent *e) override
        {
            if (e->type() != TWindowMessageEvent::EventType())
                return QObject::event(e);
            auto *m = static_cast<TWindowMessageEvent *>(e);
            Got.push_back(m->Msg);
            // The sum makes the answer depend on both parameters: 2 and 3 give 5, 4 and 4 give 8.
            m->Result = intptr_t(m->WParam) + m->LParam;
            return true;
        }
    } r;
    const intptr_t h = RegisterMessageWindow(&r);
    EXPECT_TRUE(PostWindowMessage(h, 1054, 0, 0));
    EXPECT_TRUE(PostWindowMessage(h, 1096, 0, 0));
    // A send from the receiver's own thread is delivered at once and overtakes the two posts still
    // in the queue, hence 1075 first in the list.
    EXPECT_EQ(SendWindowMessage(h, 1075, 2, 3), 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.Got, (std::vector<uint32_t>{1075, 1054, 1096}));
    // From another thread the send waits for the receiver's thread.
    auto fromThread = std::async(std::launch::async, [h] { return SendWindowMessage(h, 1, 4, 4); });
    // The receiver lives on this thread, so its loop must turn or the sender would wait without
    // end.
    while (fromThread.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(fromThread.get(), 8);
    UnregisterMessageWindow(h);
    EXPECT_FALSE(PostWindowMessage(h, 1, 0, 0));
    EXPECT_EQ(SendWindowMessage(h, 1, 0, 0), 0);
}
