/*
 * Runs the built program as a child process and judges it from outside, by its exit status and by
 * the log files it leaves. The fixture points the child's state, settings and runtime folders into
 * one temporary folder per test. A test calls Start, then StopWith, and reads the result through
 * LogFiles and LogBytes. StopWith must first see a SIGTERM handler in the kernel's process status,
 * since a signal sent too early would kill the child by default action. The polling works on
 * Linux's /proc.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace
{

// Waits until cond holds; false after a generous limit (a hung program).
bool WaitFor(const std::function<bool()> &cond)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds costs no sleep and is
    // tried at least once.
    while (!cond()) {
        if (t.elapsed() > 60000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Has the process installed its own SIGTERM handler?
bool CatchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Read whole: files under /proc report size 0, so a loop on atEnd would stop at once.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            // Signal n is bit n-1 of this hex mask. SIGTERM is 15, so bit 14, 0x4000:
            // "0000000000004002" matches, "0000000000000002" (SIGINT alone) does not.
            const qulonglong mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return mask & (1ULL << (SIGTERM - 1));
        }
    }
    return false;
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fState.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_STATE_HOME"), fState.path());
        // A private runtime and settings folder: one instance per test.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fState.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), fState.filePath(QStringLiteral("config")));
        QDir().mkpath(fState.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        fProgram.setProcessEnvironment(env);
        fProgram.setProgram(QStringLiteral(BVX_PROGRAM));
    }
    void TearDown() override
    {
        // A failed assertion can leave the child running. Waiting after the kill lets it end
        // before fState removes its folder.
        if (fProgram.state() != QProcess::NotRunning) {
            fProgram.kill();
            fProgram.waitForFinished();
        }
    }

    QString LogFolder() const { return fState.filePath(QStringLiteral("Brevantix")); }
    QStringList LogFiles() const
    {
        return QDir(LogFolder()).entryList({QStringLiteral("Debug_Brevantix_*.txt")}, QDir::Files);
    }
    // Empty for no file, several files or one that cannot be opened, so a poll reads it as "not
    // yet".
    QByteArray LogBytes() const
    {
        const QStringList files = LogFiles();
        if (files.size() != 1)
            return {};
        QFile f(QDir(LogFolder()).filePath(files.first()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Start(const QStringList &args)
    {
        // Logging is under test here, not the keyboard hook (no display needed).
        fProgram.setArguments(args + QStringList{QStringLiteral("-nohook")});
        fProgram.start();
        ASSERT_TRUE(fProgram.waitForStarted());
    }
    // Sends the signal and expects a clean exit.
    void StopWith(int sig)
    {
        // The SIGTERM handler is taken as the sign of readiness for SIGINT too.
        ASSERT_TRUE(WaitFor([this] { return CatchesSigterm(fProgram.processId()); }));
        ::kill(pid_t(fProgram.processId()), sig);
        ASSERT_TRUE(fProgram.waitForFinished(60000));
        EXPECT_EQ(fProgram.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(fProgram.exitCode(), 0) << fProgram.readAllStandardError().constData();
    }

    QTemporaryDir fState;
    QProcess fProgram;
};

} // namespace

TEST_F(ProgramTest, FileDebugLogsReadinessAndQuitsOnSigterm)
{
    Start({QStringLiteral("-filedebug")});
    // Read while the program still runs: with this switch the line must reach the file before
    // exit.
    ASSERT_TRUE(WaitFor([this] { return LogBytes().contains("Application is ready\r\n"); }))
        << fProgram.readAllStandardError().constData();
    StopWith(SIGTERM);
    const QStringList files = LogFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^Debug_Brevantix_\d\d-\d\d-\d{4}_\d\d\.\d\d\.txt$)"))
            .match(files.first())
            .hasMatch())
        << files.first().toStdString();
    // The file starts with the UTF-8 byte order mark, directly followed by the first line's
    // bracket.
    EXPECT_TRUE(LogBytes().startsWith("\xEF\xBB\xBF["));
    EXPECT_EQ(QFile(LogFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(ProgramTest, MemoryDebugWritesTheLogAtExit)
{
    struct Case {
        QStringList args;
        int sig;
    };
    const Case cases[] = {
        {{QStringLiteral("-debug")}, SIGTERM},
        {{QStringLiteral("-memdebug"), QStringLiteral("-logcount=5")}, SIGINT},
        // A negative count is refused; the program runs on without a limit.
        {{QStringLiteral("-logcount=-1"), QStringLiteral("-debug")}, SIGTERM},
    };
    for (const Case &c : cases) {
        // The cases share one state folder. An older log beside the new one would make LogBytes
        // return nothing.
        QDir(LogFolder()).removeRecursively();
        Start(c.args);
        StopWith(c.sig);
        const QByteArray bytes = LogBytes();
        const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The kept lines reach the file at exit; the last is the close time.
        ASSERT_FALSE(lines.isEmpty()) << c.args.join(' ').toStdString();
        // The 23 characters fit a stamp such as "01.02.2030 10:20:30.123".
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\[00\] [\d.: ]{23} Close time: \d+ms$)"))
                        .match(lines.last())
                        .hasMatch())
            << c.args.join(' ').toStdString() << ": " << bytes.constData();
        // With five lines kept, the readiness line may have been dropped, so only the count is
        // checked.
        if (c.args.contains(QStringLiteral("-logcount=5")))
            EXPECT_LE(lines.size(), 5);
        else
            EXPECT_TRUE(bytes.contains("Application is ready\r\n")) << bytes.constData();
    }
}

TEST_F(ProgramTest, WithoutDebugSwitchesNothingIsLogged)
{
    Start({QStringLiteral("-logcount=3")});
    // The program has exited before the check, so a log written at exit would be noticed as well.
    StopWith(SIGTERM);
    EXPECT_FALSE(QDir(LogFolder()).exists());
}
