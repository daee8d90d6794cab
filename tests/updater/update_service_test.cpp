#include "updater_fixture.h"

#include "support/program_run.h"
#include "updater/service_socket.h"
#include "updater/update_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <thread>

using namespace bvx;
using bvx::test::TRecorders;
using bvx::test::TSetups;
using bvx::test::TStepClock;
using bvx::test::WaitFor;

namespace
{

mode_t ModeOf(const QString &Path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

int OpenRead(const QString &Path) { return ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC); }

bool WriteText(const QString &Path, const QByteArray &Text)
{
    QFile f(Path);
    return f.open(QIODevice::WriteOnly) && f.write(Text) == Text.size();
}

// Sends Frame (and Fd when not negative) to Addr and reads the answer code,
// with system calls only, so that a forked child may use it too.
quint32 SendFrameRaw(const sockaddr_un &Addr, const char *Frame, size_t Size, int Fd)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0 || ::connect(s, reinterpret_cast<const sockaddr *>(&Addr), sizeof Addr) != 0)
        return 98;
    iovec iov{const_cast<char *>(Frame), Size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    if (Fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        memcpy(CMSG_DATA(c), &Fd, sizeof(int));
    }
    char reply[8] = {};
    const bool ok = ::sendmsg(s, &msg, MSG_NOSIGNAL) == ssize_t(Size) &&
                    ::recv(s, reply, sizeof reply, MSG_WAITALL) == 8;
    ::close(s);
    return ok ? qFromLittleEndian<quint32>(reply + 4) : 99;
}

sockaddr_un AddressOf(const QString &Path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(Path);
    memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    return addr;
}

QByteArray FrameOf(const QByteArray &Command)
{
    QByteArray frame(4, '\0');
    qToLittleEndian<quint32>(quint32(Command.size()), frame.data());
    return frame + Command;
}

TUserSession SeatSession()
{
    return {QStringLiteral("c7"), QStringLiteral("seat0"),
            {QStringLiteral("DISPLAY=:74"), QStringLiteral("XAUTHORITY=/home/ada/.Xauthority"),
             QStringLiteral("XDG_RUNTIME_DIR=/run/user/1000"),
             QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus")}};
}

class UpdateServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fSetups->Signers.ok);
        ASSERT_TRUE(fRoot.isValid());
        QDir().mkpath(fRoot.filePath("usr/bin"));
        fProgram = fRoot.filePath("usr/bin/brevantix");
        ASSERT_TRUE(WriteText(fProgram, "#!/bin/sh\n"));
        ASSERT_TRUE(WriteText(fRoot.filePath("installed"), "18.0.22\n"));
        fOptions.StagingFolder = fRoot.filePath("staging");
        fOptions.SocketPath = fRoot.filePath("run/socket");
        fOptions.RebootMarker = fRoot.filePath("reboot-required");
        fOptions.Signer = fSetups->Expected();
        fOptions.Tools.DpkgQuery =
            fTools.Add("dpkg-query", "cat '" + fRoot.filePath("installed") + "' 2>/dev/null || exit 1");
        fOptions.Tools.Dpkg = fTools.Add(
            "dpkg", "case \"$1\" in\n--compare-versions) exec /usr/bin/dpkg \"$@\";;\n-L) printf '/usr/share/doc/brevantix\\n" +
                        fProgram + "\\n';;\nesac");
        // The installer waits while "block" exists, makes the reboot marker
        // when "reboot" exists and ends with the code in "exitcode".
        fOptions.Installer = {fTools.Add(
            "installer", "while [ -f '" + fRoot.filePath("block") + "' ]; do sleep 0.01; done\n[ -f '" +
                             fRoot.filePath("reboot") + "' ] && touch '" + fOptions.RebootMarker + "'\nexit $(cat '" +
                             fRoot.filePath("exitcode") + "' 2>/dev/null || echo 0)")};
        fOptions.Systemctl = fTools.Add("systemctl");
    }

    std::unique_ptr<TUpdateService> MakeService(TUpdateClock &Clock = SystemUpdateClock())
    {
        auto s = std::make_unique<TUpdateService>(fOptions, Clock);
        s->SessionLookup = [this](uid_t Uid) -> std::optional<TUserSession> {
            fLookedUp.push_back(Uid);
            if (!fHasSession)
                return std::nullopt;
            return SeatSession();
        };
        s->Launcher = [this](const TLaunchPlan &Plan) {
            std::lock_guard<std::mutex> lock(fMutex);
            fPlans.push_back(Plan);
            return true;
        };
        s->OnInstalled = [this](TInstallOutcome Outcome) {
            std::lock_guard<std::mutex> lock(fMutex);
            fOutcomes.push_back(Outcome);
        };
        s->Log = [](const QString &) {};
        return s;
    }

    size_t OutcomeCount()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fOutcomes.size();
    }

    TSetups *fSetups = &bvx::test::SharedSetups();
    QTemporaryDir fRoot;
    TRecorders fTools;
    TServiceOptions fOptions;
    QString fProgram;
    bool fHasSession = true;
    std::vector<uid_t> fLookedUp;
    std::mutex fMutex;
    std::vector<TLaunchPlan> fPlans;
    std::vector<TInstallOutcome> fOutcomes;
};

} // namespace

TEST(UpdateServiceCommandLine, SwitchesInAnyCaseWithEitherSign)
{
    const struct {
        QStringList Args;
        TServiceCommand Expected;
    } cases[] = {
        {{}, TServiceCommand::Run},
        {{"-INSTALL"}, TServiceCommand::Install},
        {{"/install", "SILENT"}, TServiceCommand::Install},
        {{"-Install", "/silent"}, TServiceCommand::Install},
        {{"/UNINSTALL"}, TServiceCommand::Uninstall},
        {{"-uninstall", "-SILENT"}, TServiceCommand::Uninstall},
        {{"INSTALL"}, TServiceCommand::Invalid},
        {{"-install", "-uninstall"}, TServiceCommand::Invalid},
        {{"-bogus"}, TServiceCommand::Invalid},
        {{"-"}, TServiceCommand::Invalid},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseServiceCommand(c.Args), c.Expected) << c.Args.join(' ').toStdString();
}

TEST_F(UpdateServiceTest, UnitIsWrittenEnabledAndRemoved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the unit is written for programs root owns";
    QTemporaryDir units;
    fOptions.UnitFolder = units.path();
    // The usual places: the service starts without options.
    fOptions.SocketPath = DefaultServiceSocket();
    fOptions.StagingFolder = TServiceOptions().StagingFolder;
    // A program root owns and only root may change, in a folder of the same kind.
    QTemporaryDir bin;
    const QString program = bin.filePath("qozUpdateService");
    ASSERT_TRUE(WriteText(program, "#!/bin/sh\n"));
    ::chmod(QFile::encodeName(program).constData(), 0755);
    QString why;
    ASSERT_TRUE(InstallServiceUnit(fOptions, program, &why)) << why.toStdString();
    const QString unitPath = units.filePath("brevantix-update.service");
    QFile unit(unitPath);
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(unit.readAll());
    EXPECT_TRUE(text.contains("\nExecStart=\"" + program + "\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Description=Brevantix Update Service\n"));
    EXPECT_TRUE(text.contains("# Provides Brevantix automatic updates"));
    EXPECT_TRUE(text.contains("WantedBy=multi-user.target"));
    EXPECT_EQ(ModeOf(unitPath), 0644u);
    EXPECT_EQ(fTools.Calls("systemctl"),
              QStringList({"systemctl daemon-reload", "systemctl enable --now brevantix-update.service"}));

    ASSERT_TRUE(UninstallServiceUnit(fOptions, &why)) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unitPath));
    EXPECT_EQ(fTools.Calls("systemctl").mid(2),
              QStringList({"systemctl disable --now brevantix-update.service", "systemctl daemon-reload"}));
    // Nothing left to remove: said so, and systemd is not asked.
    EXPECT_FALSE(UninstallServiceUnit(fOptions, &why));
    EXPECT_EQ(fTools.Calls("systemctl").size(), 4);
}

TEST_F(UpdateServiceTest, UnitIsRefusedForAProgramOthersMayChange)
{
    QTemporaryDir units;
    fOptions.UnitFolder = units.path();
    const QString program = fRoot.filePath("usr/bin/qozUpdateService");
    ASSERT_TRUE(WriteText(program, "#!/bin/sh\n"));
    ::chmod(QFile::encodeName(program).constData(), 0777);
    QString why;
    EXPECT_FALSE(InstallServiceUnit(fOptions, program, &why));
    EXPECT_TRUE(why.contains(program));
    EXPECT_TRUE(QDir(units.path()).isEmpty());
    EXPECT_TRUE(fTools.Calls("systemctl").isEmpty());
}

TEST_F(UpdateServiceTest, ANewerGenuineSetupIsInstalledOnceAndTheProgramStartsForTheRequester)
{
    const QString setup = fSetups->Make("18.1.0", &fSetups->Signers.own);
    ASSERT_FALSE(setup.isEmpty());
    qputenv("BVX_SERVICE_ONLY", "secret-of-the-service");
    auto service = MakeService();
    std::thread run([&] { EXPECT_TRUE(service->Run()); });
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(fOptions.SocketPath); }));
    EXPECT_EQ(ModeOf(fOptions.SocketPath), 0666u);

    // The sender read its file to the end: the service copies from the start.
    const int fd = OpenRead(setup);
    ASSERT_GE(fd, 0);
    ::lseek(fd, 0, SEEK_END);
    quint32 answer = 99;
    ASSERT_TRUE(SendInstallRequest(fOptions.SocketPath, fd, &answer));
    ::close(fd);
    EXPECT_EQ(answer, quint32(saAccepted));
    ASSERT_TRUE(WaitFor([&] { return OutcomeCount() == 1; }));
    service->Stop();
    run.join();
    qunsetenv("BVX_SERVICE_ONLY");

    EXPECT_EQ(fOutcomes, std::vector<TInstallOutcome>({TInstallOutcome::Started}));
    const QString deb = QDir(fOptions.StagingFolder).filePath("BrevantixSetup.deb");
    EXPECT_EQ(fTools.Calls("installer"), QStringList({"installer " + deb}));
    EXPECT_EQ(fTools.Calls("dpkg-query"), QStringList({"dpkg-query -W -f=${Version} brevantix"}));
    EXPECT_TRUE(fTools.Calls("dpkg").contains("dpkg --compare-versions 18.1.0 gt 18.0.22"));
    EXPECT_TRUE(fTools.Calls("dpkg").contains("dpkg -L brevantix"));
    // The staging folder is root's alone, and empty once the run ended.
    EXPECT_EQ(ModeOf(fOptions.StagingFolder), 0700u);
    EXPECT_TRUE(QDir(fOptions.StagingFolder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fOptions.SocketPath));

    ASSERT_EQ(fPlans.size(), 1u);
    const TLaunchPlan &plan = fPlans[0];
    EXPECT_EQ(fLookedUp, std::vector<uid_t>({::getuid()}));
    EXPECT_EQ(plan.Uid, ::getuid());
    EXPECT_EQ(plan.Gid, ::getgid());
    EXPECT_EQ(plan.SessionId, "c7");
    EXPECT_EQ(plan.Program, fProgram);
    EXPECT_EQ(plan.Arguments, QStringList({fProgram}));
    for (const QString &v : SeatSession().Environment)
        EXPECT_TRUE(plan.Environment.contains(v)) << v.toStdString();
    for (const QString &v : plan.Environment)
        EXPECT_FALSE(v.startsWith("BVX_SERVICE_ONLY")) << "the service's environment reached the program";
}

TEST_F(UpdateServiceTest, OnlyAGenuineNewerSetupOfTheProgramIsInstalledAndStarted)
{
    const auto &s = fSetups->Signers;
    const QString signedTiny = fSetups->Dir.filePath("tiny.deb.p7m");
    const QString tampered = fSetups->Dir.filePath("tampered.deb.p7m");
    ASSERT_TRUE(s.Sign(s.deb, s.own, signedTiny));
    ASSERT_TRUE(s.Tamper(signedTiny, tampered));
    const struct {
        const char *Name;
        QString Setup;
        QByteArray Installed; // empty: not installed
        QByteArray InstallerExit;
        bool Reboot;
        bool Session;
        TInstallOutcome Expected;
        int InstallerRuns;
    } cases[] = {
        {"unsigned package", fSetups->Make("18.1.0", nullptr), "18.0.22", "0", false, true,
         TInstallOutcome::NotGenuine, 0},
        {"foreign signer", fSetups->Make("18.1.0", &s.foreign), "18.0.22", "0", false, true,
         TInstallOutcome::NotGenuine, 0},
        {"revoked signer", fSetups->Make("18.1.0", &s.revoked), "18.0.22", "0", false, true,
         TInstallOutcome::NotGenuine, 0},
        {"tampered package", tampered, "18.0.22", "0", false, true, TInstallOutcome::NotGenuine, 0},
        {"same version", fSetups->Make("18.0.22", &s.own), "18.0.22", "0", false, true,
         TInstallOutcome::NotNewer, 0},
        {"older version", fSetups->Make("18.0.9", &s.own), "18.0.22", "0", false, true,
         TInstallOutcome::NotNewer, 0},
        {"program not installed", fSetups->Make("18.1.0", &s.own), "", "0", false, true,
         TInstallOutcome::NotNewer, 0},
        {"another package", fSetups->Make("19.0.0", &s.own, "brevantix-tools"), "18.0.22", "0", false, true,
         TInstallOutcome::NotOurPackage, 0},
        {"installer fails", fSetups->Make("18.1.0", &s.own), "18.0.22", "1", false, true,
         TInstallOutcome::InstallerFailed, 1},
        {"restart required", fSetups->Make("18.1.0", &s.own), "18.0.22", "0", true, true,
         TInstallOutcome::RebootRequired, 1},
        {"no session", fSetups->Make("18.1.0", &s.own), "18.0.22", "0", false, false,
         TInstallOutcome::NoSession, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Setup.isEmpty());
        QFile::remove(fRoot.filePath("installed"));
        if (!c.Installed.isEmpty()) {
            ASSERT_TRUE(WriteText(fRoot.filePath("installed"), c.Installed + "\n"));
        }
        ASSERT_TRUE(WriteText(fRoot.filePath("exitcode"), c.InstallerExit));
        QFile::remove(fRoot.filePath("reboot"));
        QFile::remove(fOptions.RebootMarker);
        if (c.Reboot) {
            ASSERT_TRUE(WriteText(fRoot.filePath("reboot"), ""));
        }
        fHasSession = c.Session;
        fPlans.clear();
        QFile::remove(fTools.Log());
        auto service = MakeService();
        EXPECT_EQ(service->InstallUpdate({OpenRead(c.Setup), ::getuid()}), c.Expected);
        EXPECT_EQ(fTools.Calls("installer").size(), c.InstallerRuns);
        EXPECT_TRUE(fPlans.empty());
        EXPECT_TRUE(QDir(fOptions.StagingFolder).isEmpty());
        // The requester's own file is never touched by the service.
        EXPECT_TRUE(QFileInfo::exists(c.Setup));
    }
}

TEST_F(UpdateServiceTest, RequestsDuringAnInstallationMakeOneMoreRun)
{
    const QString setup = fSetups->Make("18.1.0", &fSetups->Signers.own);
    ASSERT_TRUE(WriteText(fRoot.filePath("block"), ""));
    TStepClock clock;
    auto service = MakeService(clock);
    int idleWaitsAtSecondEnd = -1;
    service->OnInstalled = [&](TInstallOutcome Outcome) {
        std::lock_guard<std::mutex> lock(fMutex);
        fOutcomes.push_back(Outcome);
        if (fOutcomes.size() == 2)
            idleWaitsAtSecondEnd = clock.fWaits;
    };
    std::thread run([&] { service->Run(); });
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(fOptions.SocketPath); }));
    auto send = [&] {
        const int fd = OpenRead(setup);
        quint32 answer = 99;
        const bool sent = SendInstallRequest(fOptions.SocketPath, fd, &answer);
        ::close(fd);
        return sent && answer == saAccepted;
    };
    ASSERT_TRUE(send());
    ASSERT_TRUE(WaitFor([&] { return fTools.Calls("installer").size() == 1; }));
    // Two more while the first installation runs.
    EXPECT_TRUE(send());
    EXPECT_TRUE(send());
    QFile::remove(fRoot.filePath("block"));
    ASSERT_TRUE(WaitFor([&] { return OutcomeCount() == 2; }));
    // The worker went back to idle waits: nothing else was queued.
    ASSERT_TRUE(WaitFor([&] { return clock.fWaits > idleWaitsAtSecondEnd + 1; }));
    service->Stop();
    run.join();
    EXPECT_EQ(fTools.Calls("installer").size(), 2);
    EXPECT_EQ(fOutcomes, std::vector<TInstallOutcome>(2, TInstallOutcome::Started));
    EXPECT_EQ(fPlans.size(), 2u);
}

TEST_F(UpdateServiceTest, AnIdleStopEndsWithinTheNextSlice)
{
    TStepClock clock;
    auto service = MakeService(clock);
    service->StartWorker();
    ASSERT_TRUE(WaitFor([&] { return clock.fWaits >= 3; }));
    const qint64 stoppedAt = clock.NowMs();
    service->Stop();
    service->JoinWorker();
    EXPECT_LE(clock.NowMs() - stoppedAt, 500);
    // Each idle wait is one slice of 500 ms.
    EXPECT_EQ(clock.NowMs() - 1000000, qint64(clock.fWaits) * 500);
}

TEST_F(UpdateServiceTest, SocketTakesOnlyTheInstallFrameWithOneRegularFile)
{
    QString why;
    const int listener = ListenServiceSocket(fOptions.SocketPath, &why);
    ASSERT_GE(listener, 0) << why.toStdString();
    EXPECT_EQ(ModeOf(QFileInfo(fOptions.SocketPath).path()), 0755u);
    // Blocking accepts for the test.
    ::fcntl(listener, F_SETFL, 0);

    auto serve = [&](TReceivedRequest &Got) {
        const int conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        const TServiceAnswer a = ReadInstallRequest(conn, Got, 2000);
        WriteServiceAnswer(conn, a);
        ::close(conn);
        return a;
    };
    auto exchange = [&](int Fd, TReceivedRequest &Got, TServiceAnswer &Seen) {
        quint32 answer = 99;
        std::thread server([&] { Seen = serve(Got); });
        const bool sent = SendInstallRequest(fOptions.SocketPath, Fd, &answer);
        server.join();
        return sent ? answer : 99u;
    };

    // A regular file: taken, with the sender's credentials, readable from the service side.
    const QString file = fRoot.filePath("setup.deb.p7m");
    ASSERT_TRUE(WriteText(file, "package bytes"));
    TReceivedRequest got;
    TServiceAnswer seen{};
    int fd = OpenRead(file);
    EXPECT_EQ(exchange(fd, got, seen), quint32(saAccepted));
    ::close(fd);
    ASSERT_GE(got.Fd, 0);
    EXPECT_EQ(got.Uid, ::getuid());
    EXPECT_GT(got.Pid, 0);
    char buf[32] = {};
    EXPECT_EQ(::pread(got.Fd, buf, sizeof buf, 0), 13);
    EXPECT_STREQ(buf, "package bytes");
    ::close(got.Fd);

    // A folder and a pipe are no setups.
    got = {};
    fd = ::open(QFile::encodeName(fRoot.path()).constData(), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(exchange(fd, got, seen), quint32(saNotAFile));
    ::close(fd);
    EXPECT_EQ(got.Fd, -1);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_EQ(exchange(pipeFds[0], got, seen), quint32(saNotAFile));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);

    // The frame without a descriptor, and another command with one.
    auto raw = [&](const QByteArray &Command, int Fd) {
        std::thread server([&] { seen = serve(got); });
        const QByteArray frame = FrameOf(Command);
        const quint32 answer = SendFrameRaw(AddressOf(fOptions.SocketPath), frame.constData(), size_t(frame.size()), Fd);
        server.join();
        return answer;
    };
    EXPECT_EQ(raw("install", -1), quint32(saMalformed));
    fd = OpenRead(file);
    EXPECT_EQ(raw("remove", fd), quint32(saMalformed));
    EXPECT_EQ(raw("install-all", fd), quint32(saMalformed));
    ::close(fd);
    EXPECT_EQ(got.Fd, -1);
    ::close(listener);
}

TEST_F(UpdateServiceTest, RequestCarriesTheSendersOwnUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a sender of another user needs root";
    // A sender of another user: the service learns that user from the socket.
    QString why;
    const int listener = ListenServiceSocket(fOptions.SocketPath, &why);
    ASSERT_GE(listener, 0);
    ::fcntl(listener, F_SETFL, 0);
    // The socket's folder must let the other user reach the socket.
    ::chmod(QFile::encodeName(fRoot.path()).constData(), 0755);
    const QString file = fRoot.filePath("setup.deb.p7m");
    ASSERT_TRUE(WriteText(file, "x"));
    const int fd = OpenRead(file);
    // All the child needs is made before the fork.
    const sockaddr_un addr = AddressOf(fOptions.SocketPath);
    const QByteArray frame = FrameOf("install");
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        ::_exit(SendFrameRaw(addr, frame.constData(), size_t(frame.size()), fd) == saAccepted ? 0 : 1);
    }
    const int conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    TReceivedRequest got;
    const TServiceAnswer a = ReadInstallRequest(conn, got);
    WriteServiceAnswer(conn, a);
    ::close(conn);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(a, saAccepted);
    EXPECT_EQ(got.Uid, uid_t(65534));
    EXPECT_EQ(got.Gid, gid_t(65534));
    EXPECT_EQ(got.Pid, child);
    ::close(got.Fd);
    ::close(fd);
    ::close(listener);
}

TEST_F(UpdateServiceTest, SocketPathTakenByAnotherFileIsLeftAlone)
{
    QDir().mkpath(QFileInfo(fOptions.SocketPath).path());
    ASSERT_TRUE(WriteText(fOptions.SocketPath, "not a socket"));
    QString why;
    EXPECT_LT(ListenServiceSocket(fOptions.SocketPath, &why), 0);
    QFile f(fOptions.SocketPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "not a socket");
    // A folder others may write to is not the service's.
    const QString open = fRoot.filePath("open");
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_LT(ListenServiceSocket(open + "/socket", &why), 0);
    // A socket left by an earlier run is replaced.
    const int first = ListenServiceSocket(fRoot.filePath("run2/socket"), &why);
    ASSERT_GE(first, 0);
    ::close(first);
    const int second = ListenServiceSocket(fRoot.filePath("run2/socket"), &why);
    EXPECT_GE(second, 0) << why.toStdString();
    ::close(second);
}

TEST_F(UpdateServiceTest, TheSignerFileCountsOnlyWhenOnlyRootMayChangeIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file root owns needs root";
    const QString file = fRoot.filePath("update-signer.conf");
    ASSERT_TRUE(WriteText(file, "# the maker's signer\nThumbprint=AA:BB\nthumbprint = cc dd\nPublisher=Brevantix\n"
                                "SetupCAFile=/etc/brevantix/ca.pem\nbogus line\n"));
    ::chmod(QFile::encodeName(file).constData(), 0644);
    TSetupSigner signer;
    signer.CRLFile = "/kept.crl";
    ASSERT_TRUE(ReadSignerFile(file, signer));
    EXPECT_EQ(signer.Thumbprints, QStringList({"AA:BB", "cc dd"}));
    EXPECT_EQ(signer.Publisher, "Brevantix");
    EXPECT_EQ(signer.CAFile, "/etc/brevantix/ca.pem");
    EXPECT_EQ(signer.CRLFile, "/kept.crl");
    // Writable by others: not taken, nothing changed.
    for (const mode_t mode : {0664, 0646}) {
        ::chmod(QFile::encodeName(file).constData(), mode);
        TSetupSigner other;
        EXPECT_FALSE(ReadSignerFile(file, other));
        EXPECT_TRUE(other.Thumbprints.isEmpty());
    }
    // A file of another user neither.
    ::chmod(QFile::encodeName(file).constData(), 0644);
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    TSetupSigner other;
    EXPECT_FALSE(ReadSignerFile(file, other));
}

TEST_F(UpdateServiceTest, TheServiceProgramRegistersItselfServesAndEndsOnSigterm)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the unit is written for programs root owns";
    QTemporaryDir units, bin;
    // The program as installed: in a folder and a file only root may change.
    const QString program = bin.filePath("qozUpdateService");
    ASSERT_TRUE(QFile::copy(BVX_UPDATE_SERVICE, program));
    ::chmod(QFile::encodeName(program).constData(), 0755);
    QProcess service;
    const QStringList places{"--socket=" + fOptions.SocketPath, "--staging=" + fOptions.StagingFolder};
    service.start(program,
                  QStringList{"--unit-folder=" + units.path(), "--systemctl=" + fOptions.Systemctl, "/Install", "SILENT"} +
                      places);
    ASSERT_TRUE(service.waitForFinished(60000));
    EXPECT_EQ(service.exitCode(), 0) << service.readAllStandardError().toStdString();
    QFile unit(units.filePath("brevantix-update.service"));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(unit.readAll())
                    .contains("\nExecStart=\"" + program + "\" \"" + places[0] + "\" \"" + places[1] + "\"\n"));
    EXPECT_EQ(fTools.Calls("systemctl").size(), 2);

    // As the service: a request is taken; this setup's signer is none the
    // system trusts, so nothing is installed. SIGTERM ends it.
    service.start(program, places);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(fOptions.SocketPath); }));
    const QString setup = fSetups->Make("18.1.0", &fSetups->Signers.own);
    const int fd = OpenRead(setup);
    quint32 answer = 99;
    EXPECT_TRUE(SendInstallRequest(fOptions.SocketPath, fd, &answer));
    ::close(fd);
    EXPECT_EQ(answer, quint32(saAccepted));
    QByteArray log;
    ASSERT_TRUE(WaitFor([&] {
        service.waitForReadyRead(10);
        log += service.readAllStandardError();
        return log.contains("Installation file is not genuine");
    }));
    service.terminate();
    ASSERT_TRUE(service.waitForFinished(30000));
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(fOptions.SocketPath));
    EXPECT_TRUE(fTools.Calls("installer").isEmpty());

    // Unknown options and switches are refused.
    service.start(program, {"--unit=x"});
    ASSERT_TRUE(service.waitForFinished(60000));
    EXPECT_EQ(service.exitCode(), 2);
}

TEST(UpdateServiceWaits, TheInstalledProgramIsAwaitedThirtySecondsInQuarters)
{
    QTemporaryDir dir;
    TStepClock clock;
    EXPECT_FALSE(WaitForFileExists(dir.filePath("brevantix"), 30000, clock));
    EXPECT_EQ(clock.SleptMs(), 30000);
    EXPECT_EQ(clock.Sleeps(), std::vector<int>(120, 250));
    TStepClock other;
    ASSERT_TRUE(WriteText(dir.filePath("brevantix"), ""));
    EXPECT_TRUE(WaitForFileExists(dir.filePath("brevantix"), 30000, other));
    EXPECT_TRUE(other.Sleeps().empty());
    EXPECT_FALSE(WaitForFileExists(QString(), 30000, other));
    EXPECT_FALSE(WaitForFileExists(dir.path(), 0, other)); // a folder is no program
}
