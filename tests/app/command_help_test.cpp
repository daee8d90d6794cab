// The program asked for its switches: the list on standard output, exit 0,
// nothing started and nothing written into the user's folders; a switch it
// does not know is named on standard error and the program starts anyway.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Starts the real program with a home of its own and looks at what it prints and leaves behind.
// SetUp points HOME and the XDG folders at temporary ones, picks Qt's offscreen platform so that
// no display is needed, and names the program without starting it; each test sets its arguments
// and starts it. TearDown ends a program that still runs, as after a failed ASSERT, before the
// temporary folders are removed. One test expects a prompt exit, the other waits for a line in the
// debug log.
class CommandHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), fHome.path());
        // XDG variables inherited from the session would take precedence over HOME and lead the
        // program into the user's real folders.
        for (const char *v :
             {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.insert(QLatin1String(v), fHome.filePath(QLatin1String(v)));
        // A folder apart from the home, so that files created there do not count in FilesInHome.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fRun.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        fProgram.setProcessEnvironment(env);
        fProgram.setProgram(QStringLiteral(BVX_PROGRAM));
    }
    void TearDown() override
    {
        if (fProgram.state() != QProcess::NotRunning) {
            fProgram.kill();
            // kill() only sends the signal; the wait makes sure the process is gone before its
            // folders are deleted.
            fProgram.waitForFinished();
        }
    }
    // Every file the program left in the home.
    QStringList FilesInHome() const
    {
        QStringList files;
        // Without QDir::Hidden files whose names start with a dot would be missed. Folders alone
        // are not counted.
        QDirIterator it(fHome.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    QTemporaryDir fHome, fRun;
    QProcess fProgram;
};

} // namespace

TEST_F(CommandHelp, EachHelpSwitchListsTheSwitchesAndTouchesNothing)
{
    for (const char *help : {"--help", "-h", "-?", "-HELP"}) {
        fProgram.setArguments({QLatin1String(help)});
        fProgram.start();
        ASSERT_TRUE(fProgram.waitForFinished(60000)) << help;
        EXPECT_EQ(fProgram.exitStatus(), QProcess::NormalExit) << help;
        EXPECT_EQ(fProgram.exitCode(), 0) << help;
        const QStringList lines =
            QString::fromLocal8Bit(fProgram.readAllStandardOutput()).split(u'\n');
        // One line per switch, each with what it does.
        for (const char *known : {"-open=FILE", "-nohook", "-filedebug", "-shutdown",
                                  "-configfile=FILE", "-nowizard"}) {
            const QStringList with = lines.filter(QLatin1String(known));
            ASSERT_EQ(with.size(), 1) << help << " " << known;
            // simplified() folds runs of blanks, so padding cannot pass for a description: more
            // than ten characters must remain beyond the switch.
            EXPECT_GT(with.first().simplified().size(), qstrlen(known) + 10)
                << with.first().toStdString();
        }
        EXPECT_TRUE(FilesInHome().isEmpty())
            << help << ": " << FilesInHome().join(u' ').toStdString();
        EXPECT_FALSE(QFile::exists(fHome.filePath("XDG_CONFIG_HOME/Brevantix/config.xml")));
    }
}

TEST_F(CommandHelp, AnUnknownSwitchIsNamedAndTheProgramStarts)
{
    fProgram.setArguments(
        {QStringLiteral("-nohook"), QStringLiteral("-bogus-switch"), QStringLiteral("-filedebug")});
    fProgram.start();
    ASSERT_TRUE(fProgram.waitForStarted());
    // The program runs on: its debug log says it is ready.
    QByteArray err;
    bool ready = false;
    // At most 600 waits of up to 100 ms, about a minute, and fewer once the log has the line.
    for (int i = 0; i < 600 && !ready; ++i) {
        fProgram.waitForReadyRead(100);
        // Reading empties the process buffer, so the text is collected here for the checks after
        // the loop.
        err += fProgram.readAllStandardError();
        QDirIterator it(fHome.path(), {QStringLiteral("Debug_Brevantix_*.txt")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && !ready) {
            QFile f(it.next());
            ready = f.open(QIODevice::ReadOnly) && f.readAll().contains("Application is ready");
        }
        // A program that has ended will never become ready; this fails at once and shows what it
        // printed.
        ASSERT_EQ(fProgram.state(), QProcess::Running) << err.constData();
    }
    EXPECT_TRUE(ready) << err.constData();
    err += fProgram.readAllStandardError();
    EXPECT_TRUE(err.contains("unknown switch -bogus-switch")) << err.constData();
    EXPECT_FALSE(err.contains("unknown switch -nohook"));
    EXPECT_FALSE(err.contains("unknown switch -filedebug"));
    fProgram.terminate();
    EXPECT_TRUE(fProgram.waitForFinished(60000));
}
