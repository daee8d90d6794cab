// The end of the session, lock and unlock, told by a stand-in login manager
// on a private session bus.
#include "foundation/logger.h"
#include "foundation/system_users.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_session.h"
#include "mainwindow/services/main_services.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "support/login_stand_in.h"
#include "support/private_bus.h"
#include "support/wait_events.h"
#include "ui/network_watcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace bvx;

namespace
{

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
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const QString folder = fHome.filePath(QLatin1String(v));
            QDir().mkpath(folder);
            qputenv(v, QFile::encodeName(folder));
        }
        QDir().mkpath(fHome.filePath("program"));
        LoggerMemoryMode = true;
        Log.SetActive(true);
        fLogin = std::make_unique<test::TLoginStandIn>(fBus.Address());
        ASSERT_TRUE(fLogin->Valid());
        fManager = &fLogin->Manager();
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
        fLogin.reset();
    }
    TqozMWnd4 &Start(QStringList Extra = {})
    {
        TMainWindowOptions o;
        o.Args = QStringList{QStringLiteral("-nohook"), QStringLiteral("-noeventhook"),
                             QStringLiteral("-nowizard")} +
                 Extra;
        o.ProgramFolder = fHome.filePath("program");
        o.Removable = 0;
        o.LoginBusAddress = fBus.Address();
        fWnd = std::make_unique<TqozMWnd4>(o);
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
        file->LoadFile(false);
        auto *phrase = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("new"), QString(), false));
        phrase->SetData(QStringLiteral("new text"), {}, false, false, {}, {}, nullptr, nullptr, {});
        file->SetModified(true);
        return file;
    }
    int Logged(const char *Text) const { return Log.LogStrings().filter(QLatin1String(Text)).size(); }
    QString Config() const { return fWnd->Paths().UserDataFolder + QStringLiteral("config.xml"); }

    static inline test::TPrivateSessionBus fBus;
    QTemporaryDir fHome;
    std::unique_ptr<test::TLoginStandIn> fLogin;
    test::TLoginManagerStandIn *fManager = nullptr;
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
        QFile::remove(Config());
        const int doneBefore = Logged("Saving data on shutdown done");
        fLogin->EmitPrepareForShutdown(true);
        ASSERT_TRUE(WaitFor([&] { return w.Session().SessionEnding(); }));
        if (c.Inhibits) {
            ASSERT_TRUE(WaitFor([&] { return Logged("Saving data on shutdown done") > doneBefore; }));
            EXPECT_EQ(fManager->Inhibits(), inhibitsBefore + 1);
            EXPECT_TRUE(fManager->LastCall().startsWith(QLatin1String("shutdown:sleep|")));
            EXPECT_TRUE(fManager->LastCall().endsWith(QLatin1String("|delay")));
            // The inhibitor goes once the files are written.
            EXPECT_TRUE(WaitFor([&] { return !fManager->InhibitorHeld(); }));
            EXPECT_FALSE(w.Session().ShutdownInhibited());
            EXPECT_FALSE(file->Modified());
            EXPECT_FALSE(main.AnyFileModified(true));
        } else {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(fManager->Inhibits(), inhibitsBefore);
            EXPECT_EQ(Logged("Saving data on shutdown done"), doneBefore);
            if (file) {
                EXPECT_TRUE(file->Modified());
            }
        }
        EXPECT_EQ(QFile::exists(Config()), c.Saves);
        fWnd.reset();
    }
}

TEST_F(LoginSession, LockAndUnlockAreLoggedOnceEach)
{
    Start();
    const int locked = Logged("Session locked"), unlocked = Logged("Session UNlocked");
    const int inactive = Logged("Disconnected from console"), active = Logged("Connected to the console");
    fLogin->EmitLock();
    EXPECT_TRUE(WaitFor([&] { return Logged("Session locked") > locked; }));
    fLogin->EmitUnlock();
    EXPECT_TRUE(WaitFor([&] { return Logged("Session UNlocked") > unlocked; }));
    // The session becoming inactive and active again.
    fLogin->EmitActive(false);
    EXPECT_TRUE(WaitFor([&] { return Logged("Disconnected from console") == inactive + 1; }));
    fLogin->EmitActive(true);
    EXPECT_TRUE(WaitFor([&] { return Logged("Connected to the console") == active + 1; }));
    // Each notice arrived through the one subscription, once.
    EXPECT_EQ(Logged("Session locked"), locked + 1);
    EXPECT_EQ(Logged("Session UNlocked"), unlocked + 1);
}

TEST_F(LoginSession, TheDomainNetworkReachedRenewsTheDirectoryIdentity)
{
    const int started = Logged("Start the domain watcher..."), authed = Logged("Domain authenticated");
    const int domains = Logged("Domain: "), groups = Logged("Groups: ");
    TqozMWnd4 &w = Start();
    EXPECT_EQ(Logged("Start the domain watcher..."), started + 1);
    TNetworkEvents *watcher = w.MainServices().NetworkEvents();
    ASSERT_NE(watcher, nullptr);
    TMainFile &main = w.PhraseFiles()->MainFile();
    main.UpdateUserADInfo(QStringLiteral("someone"), QStringLiteral("old groups"), QStringLiteral("OLD"));
    watcher->SetSettleDelay(0);
    // Not reached: nothing changes.
    watcher->SetDomainCheck([] { return false; });
    watcher->NetworkConnectivityChanged();
    ASSERT_TRUE(WaitFor([&] { return !watcher->UpdateRunning(); }));
    EXPECT_EQ(Logged("Domain authenticated"), authed);
    EXPECT_EQ(main.GetWorkDomain(), QStringLiteral("OLD"));
    // Reached: the user's groups and domain are read again.
    watcher->SetDomainCheck([] { return true; });
    watcher->NetworkConnectivityChanged();
    ASSERT_TRUE(WaitFor([&] { return Logged("Domain authenticated") == authed + 1; }));
    EXPECT_EQ(Logged("Domain: "), domains + 1);
    EXPECT_EQ(Logged("Groups: "), groups + 1);
    EXPECT_EQ(main.GetWorkDomain(), GetWorkgroupName());
    EXPECT_EQ(main.GetUserGroups(), GetUserGroups());
    EXPECT_TRUE(watcher->IsDomainAuthenticated());
}
