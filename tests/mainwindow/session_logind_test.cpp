// The end of the session, lock and unlock, told by a stand-in login manager
// on a private session bus.
#include "foundation/logger.h"
#include "mainwindow/main_window.h"
#include "mainwindow/phrase_files_wiring.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "support/private_bus.h"
#include "support/wait_events.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>

using namespace bvx;

namespace
{

// Runs the real main window against a login manager played by two objects on a private bus, and
// checks how it reacts to the shutdown, lock and unlock signals. SetUp registers the objects and
// moves them to a service thread, Start builds a window pointed at that bus, and each test queues
// a signal on the service thread. The signal comes back over the bus, so a test has to wait for
// the window's state or its log lines to change. TearDown drops the window before the service, and
// the service objects before their thread stops.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_1");

// The manager's calls and signals the program uses. Inhibit hands out the
// write end of a pipe; the read end tells when the program lets it go.
class TLoginManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~TLoginManagerStandIn() override
    {
        if (fReadEnd >= 0)
            ::close(fReadEnd);
    }
    // Read by the test while Inhibit runs on the service thread, hence the atomic counter.
    int Inhibits() const { return fInhibits; }
    QString LastCall() const
    {
        std::lock_guard lock(fLock);
        return fLastCall;
    }
    // True while a handed-out inhibitor is still held by the program.
    bool InhibitorHeld() const
    {
        std::lock_guard lock(fLock);
        if (fReadEnd < 0)
            return false;
        pollfd p{fReadEnd, POLLIN, 0};
        // Nothing is ever written to the pipe, so poll reports an event only when the last write
        // end is closed. A result of 0 therefore means that a holder is left.
        return ::poll(&p, 1, 0) == 0;
    }

public slots:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(kSessionPath); }
    QDBusObjectPath GetSession(const QString &) { return QDBusObjectPath(kSessionPath); }
    QDBusUnixFileDescriptor Inhibit(const QString &What, const QString &Who, const QString &Why, const QString &Mode)
    {
        int fds[2];
        // With O_CLOEXEC a child process cannot inherit the write end and keep the inhibitor
        // looking held.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        // The original must be closed as well: a write end left open here would keep the read end
        // from ever reporting the release.
        QDBusUnixFileDescriptor fd(fds[1]); // a copy of the descriptor
        ::close(fds[1]);
        std::lock_guard lock(fLock);
        // Only the newest inhibitor is watched; the read end of an earlier one is dropped.
        if (fReadEnd >= 0)
            ::close(fReadEnd);
        fReadEnd = fds[0];
        // Joined in call order, so What opens the string and Mode ends it, as in
        // "shutdown:sleep|...|delay".
        fLastCall = QStringList{What, Who, Why, Mode}.join(QLatin1Char('|'));
        ++fInhibits;
        return fd;
    }

signals:
    void PrepareForShutdown(bool Start);

private:
    mutable std::mutex fLock;
    // -1 until the first Inhibit, which InhibitorHeld reports as not held.
    int fReadEnd = -1;
    QString fLastCall;
    std::atomic<int> fInhibits{0};
};

class TLoginSessionStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
signals:
    void Lock();
    void Unlock();
};

bool WaitFor(const std::function<bool()> &Cond, int Ms = 10000)
{
    return test::WaitWithEvents(Cond, Ms);
}

class LoginSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fBus.Address().isEmpty()) << "no private bus";
        ASSERT_TRUE(fHome.isValid());
        // Set before a window exists, so that settings, caches and temporary files looked up
        // through these variables land in the test's own folder.
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const QString folder = fHome.filePath(QLatin1String(v));
            QDir().mkpath(folder);
            qputenv(v, QFile::encodeName(folder));
        }
        QDir().mkpath(fHome.filePath("program"));
        LoggerMemoryMode = true;
        Log.SetActive(true);
        fManager = new TLoginManagerStandIn;
        fSession = new TLoginSessionStandIn;
        fService = QDBusConnection::connectToBus(fBus.Address(), QStringLiteral("login-stand-in"));
        // Both objects are in place before the service name is taken, so a caller that finds the
        // name also finds them.
        ASSERT_TRUE(fService.registerObject(QStringLiteral("/org/freedesktop/login1"), fManager,
                                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(fService.registerObject(kSessionPath, fSession, QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(fService.registerService(QStringLiteral("org.freedesktop.login1")));
        // The stand-in answers on a thread of its own: the program's calls block.
        fServiceThread.start();
        // From here on the test may reach the objects only through queued calls or through the
        // getters guarded by the lock or the atomic.
        fManager->moveToThread(&fServiceThread);
        fSession->moveToThread(&fServiceThread);
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
        fService.unregisterService(QStringLiteral("org.freedesktop.login1"));
        fService.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        fService.unregisterObject(kSessionPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("login-stand-in"));
        // Freed on their own thread, where their signals are relayed.
        QMetaObject::invokeMethod(fManager, [this] { delete fManager; }, Qt::BlockingQueuedConnection);
        // A blocking call needs the thread's event loop still running; after quit it would wait
        // forever.
        QMetaObject::invokeMethod(fSession, [this] { delete fSession; }, Qt::BlockingQueuedConnection);
        fServiceThread.quit();
        fServiceThread.wait();
    }
    // The reference is good until fWnd is reset or Start runs again. A second Start would build
    // the new window before the old one is destroyed, so reset fWnd first.
    TqozMWnd4 &Start(QStringList Extra = {})
    {
        TMainWindowOptions o;
        o.Args = QStringList{QStringLiteral("-nohook"), QStringLiteral("-noeventhook")} + Extra;
        o.ProgramFolder = fHome.filePath("program");
        o.Removable = 0;
        o.LoginBusAddress = fBus.Address();
        fWnd = std::make_unique<TqozMWnd4>(o);
        // Set before FormCreate, so a message raised during start-up is swallowed too.
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        return *fWnd;
    }
    // A phrase file with one new phrase, not yet saved.
    TQozFile *AddModifiedFile(TqozMWnd4 &W)
    {
        const QString path = fHome.filePath("changed.qzp");
        TMainFile &main = W.PhraseFiles()->MainFile();
        auto *file = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Changed"), QString(), false));
        file->SetLocationPath(path);
        // fHome lasts for the whole test, so a later call loads whatever an earlier window saved
        // under this path.
        file->LoadFile(false);
        auto *phrase = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("new"), QString(), false));
        phrase->SetData(QStringLiteral("new text"), {}, false, false, {}, {}, nullptr, nullptr, {});
        file->SetModified(true);
        return file;
    }
    // Returns at once; the signal is sent later on the manager's thread, so the caller must wait
    // for its effect.
    void Emit(const std::function<void()> &Signal)
    {
        QMetaObject::invokeMethod(fManager, Signal, Qt::QueuedConnection);
    }
    // Counts the lines holding Text, case-sensitively: "Session UNlocked" does not count as
    // "Session locked". Lines from before may still be there, so compare with an earlier count.
    int Logged(const char *Text) const { return Log.LogStrings().filter(QLatin1String(Text)).size(); }
    QString Config() const { return fWnd->Paths().UserDataFolder + QStringLiteral("config.xml"); }

    // One bus serves all tests of the fixture, which is why TearDown gives the service name back.
    static inline test::TPrivateSessionBus fBus;
    QTemporaryDir fHome;
    QThread fServiceThread;
    TLoginManagerStandIn *fManager = nullptr;
    TLoginSessionStandIn *fSession = nullptr;
    // Not connected until SetUp assigns the real connection.
    QDBusConnection fService{QString()};
    std::unique_ptr<TqozMWnd4> fWnd;
};

} // namespace

TEST_F(LoginSession, ShutdownSavesModifiedFilesUnderADelayInhibitor)
{
    struct TCase {
        const char *Name;
        bool ModifiedFile;
        const char *Switch;
        bool Saves;      // settings (and files) written
        bool Inhibits;   // a delay inhibitor taken
    } cases[] = {
        {"modified file", true, nullptr, true, true},
        {"nothing modified", false, nullptr, true, false},
        {"-noshutdownblock", true, "-noshutdownblock", false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Read before Start, so an inhibitor taken during start-up would count as well. The
        // counter runs on through the cases: the first takes it from 0 to 1, and the other two
        // must leave it at 1.
        const int inhibitsBefore = fManager->Inhibits();
        TqozMWnd4 &w = Start(c.Switch ? QStringList{QLatin1String(c.Switch)} : QStringList{});
        ASSERT_NE(w.PhraseFiles(), nullptr);
        TMainFile &main = w.PhraseFiles()->MainFile();
        TQozFile *file = nullptr;
        if (c.ModifiedFile)
            file = AddModifiedFile(w);
        else
            ASSERT_TRUE(main.AcceptChanges()); // a new default file is saved first
        ASSERT_EQ(main.AnyFileModified(true), c.ModifiedFile);
        // Start-up may have written the settings already; with the file gone, its presence at the
        // end proves a write on shutdown.
        QFile::remove(Config());
        const int doneBefore = Logged("Saving data on shutdown done");
        Emit([this] { emit fManager->PrepareForShutdown(true); });
        ASSERT_TRUE(WaitFor([&] { return w.SessionEnding(); }));
        if (c.Inhibits) {
            ASSERT_TRUE(WaitFor([&] { return Logged("Saving data on shutdown done") > doneBefore; }));
            EXPECT_EQ(fManager->Inhibits(), inhibitsBefore + 1);
            EXPECT_TRUE(fManager->LastCall().startsWith(QLatin1String("shutdown:sleep|")));
            EXPECT_TRUE(fManager->LastCall().endsWith(QLatin1String("|delay")));
            // The inhibitor goes once the files are written.
            EXPECT_TRUE(WaitFor([&] { return !fManager->InhibitorHeld(); }));
            EXPECT_FALSE(w.ShutdownInhibited());
            EXPECT_FALSE(file->Modified());
            EXPECT_FALSE(main.AnyFileModified(true));
        } else {
            // There is no event to wait for when nothing should happen, so a few rounds of the
            // event loop give an unwanted save the chance to show.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(fManager->Inhibits(), inhibitsBefore);
            EXPECT_EQ(Logged("Saving data on shutdown done"), doneBefore);
            // Null in the "nothing modified" case, which adds no file.
            if (file) {
                EXPECT_TRUE(file->Modified());
            }
        }
        // The settings are written even with nothing modified and no inhibitor; only
        // -noshutdownblock leaves them out.
        EXPECT_EQ(QFile::exists(Config()), c.Saves);
        fWnd.reset();
    }
}

TEST_F(LoginSession, LockAndUnlockAreLogged)
{
    Start();
    // Counted after Start, so only lines logged from here on can end the waits.
    const int locked = Logged("Session locked"), unlocked = Logged("Session UNlocked");
    QMetaObject::invokeMethod(fSession, [this] { emit fSession->Lock(); }, Qt::QueuedConnection);
    EXPECT_TRUE(WaitFor([&] { return Logged("Session locked") > locked; }));
    // Sent after the wait for the lock line, so the two signals are normally handled one at a
    // time.
    QMetaObject::invokeMethod(fSession, [this] { emit fSession->Unlock(); }, Qt::QueuedConnection);
    EXPECT_TRUE(WaitFor([&] { return Logged("Session UNlocked") > unlocked; }));
}

#include "session_logind_test.moc"
