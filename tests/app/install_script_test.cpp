// The package step of the scripts, run by bash against stand-ins for the
// package tools: only missing packages are installed, and apt-get (update
// included) runs only when something is missing.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Runs bvx_install_packages from common.sh in bash, with small scripts standing in for dpkg-query,
// apt-get, sudo and id. SetUp builds a folder with a copy of common.sh, a package list and these
// tools. Install puts the tools first in PATH, tells them through FAKE_ variables which packages
// are missing and which user id to report, and returns the calls they logged, whose text and order
// the tests compare. WriteFile creates the files and returns false if one cannot be opened, is
// written short or cannot be made executable.
bool WriteFile(const QString &path, const QByteArray &text, bool executable = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    f.close();
    return !executable || f.setPermissions(f.permissions() | QFile::ExeOwner);
}

class InstallScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        QDir root(fDir.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("scripts")) && root.mkpath(QStringLiteral("bin")));
        // A copy, so that the script works with the test's own packages.txt beside it and not with
        // the project's list.
        ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_SCRIPTS_DIR "/common.sh"),
                                root.filePath(QStringLiteral("scripts/common.sh"))));
        // A list with the forms people write: comments, blank lines, indents, CR LF.
        ASSERT_TRUE(WriteFile(root.filePath(QStringLiteral("scripts/packages.txt")),
                              "# build tools\n"
                              "pkg-a\n"
                              "\n"
                              "  pkg-b   # needed for x\n"
                              "pkg-c\r\n"));
        // Shared by two of the tools: the tool's name without its folder, then its arguments.
        // Appending to one file keeps the order of calls across the tools.
        const QByteArray log = "echo \"$(basename \"$0\") $*\" >>\"$FAKE_LOG\"\n";
        // Takes the last argument as the package name and fails for a name in FAKE_MISSING; any
        // other counts as installed. It can thus answer for only one package per call.
        ASSERT_TRUE(WriteFile(Bin("dpkg-query"),
                              "#!/bin/bash\n" + log +
                                  "pkg=${@: -1}\n"
                                  "for m in $FAKE_MISSING; do\n"
                                  "  if [ \"$m\" = \"$pkg\" ]; then echo 'dpkg-query: no packages "
                                  "found' >&2; exit 1; fi\n"
                                  "done\n"
                                  "printf 'install ok installed'\n",
                              true));
        // Logs DEBIAN_FRONTEND in brackets, to show whether the setting really arrived at apt-get.
        ASSERT_TRUE(WriteFile(Bin("apt-get"),
                              "#!/bin/bash\n"
                              "echo \"apt-get[${DEBIAN_FRONTEND:-}] $*\" >>\"$FAKE_LOG\"\n",
                              true));
        ASSERT_TRUE(WriteFile(Bin("sudo"), "#!/bin/bash\n" + log + "exec \"$@\"\n", true));
        // Lets a case play root or an ordinary user, whoever runs the tests.
        ASSERT_TRUE(WriteFile(Bin("id"), "#!/bin/bash\necho \"$FAKE_UID\"\n", true));
    }

    QString Bin(const QString &name) const { return fDir.filePath(QStringLiteral("bin/") + name); }

    // Runs the package step; returns the calls of apt-get and sudo, in order.
    QStringList Install(const QString &missing, const QString &uid)
    {
        const QString logPath = fDir.filePath(QStringLiteral("calls.log"));
        // The tools only append, so lines of an earlier run would count as calls of this one.
        QFile::remove(logPath);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), fDir.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                               env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("FAKE_LOG"), logPath);
        env.insert(QStringLiteral("FAKE_MISSING"), missing);
        env.insert(QStringLiteral("FAKE_UID"), uid);
        // With the inherited value gone, a "noninteractive" in the log can only have been set by
        // the script.
        env.remove(QStringLiteral("DEBIAN_FRONTEND"));
        QProcess bash;
        bash.setProcessEnvironment(env);
        // After the -c text the first argument becomes $0 and the second $1, hence the extra
        // "bash" before the path.
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"),
                    QStringLiteral("set -euo pipefail; source \"$1\"; bvx_install_packages"),
                    QStringLiteral("bash"), fDir.filePath(QStringLiteral("scripts/common.sh"))});
        EXPECT_TRUE(bash.waitForFinished(60000));
        EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().constData();
        QFile f(logPath);
        QStringList calls;
        // If no tool was called there is no log file, and the list stays empty.
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : f.readAll().split('\n')) {
                // The queries are left out of the result but stay in the file, where the test of
                // the listed packages reads them.
                if (!line.isEmpty() && !line.startsWith("dpkg-query"))
                    calls << QString::fromUtf8(line);
            }
        }
        return calls;
    }

    QTemporaryDir fDir;
};

} // namespace

TEST_F(InstallScriptTest, InstallsOnlyWhatIsMissing)
{
    struct Case {
        const char *missing;
        const char *uid;
        QStringList calls;
    };
    const Case cases[] = {
        // A second run on a prepared machine: no apt-get at all.
        {"", "0", {}},
        {"", "1000", {}},
        {"pkg-b pkg-c",
         "0",
         {"apt-get[noninteractive] update -qq",
          "apt-get[noninteractive] install -y --no-install-recommends pkg-b pkg-c"}},
        {"pkg-a",
         "1000",
         {"sudo apt-get update -qq", "apt-get[noninteractive] update -qq",
          "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "
          "pkg-a",
          "apt-get[noninteractive] install -y --no-install-recommends pkg-a"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Install(QString::fromLatin1(c.missing), QString::fromLatin1(c.uid))
                      .join(QLatin1Char('\n'))
                      .toStdString(),
                  c.calls.join(QLatin1Char('\n')).toStdString())
            << "missing '" << c.missing << "' uid " << c.uid;
    }
}

TEST_F(InstallScriptTest, AsksForEveryListedPackage)
{
    Install(QString(), QStringLiteral("0"));
    QFile f(fDir.filePath(QStringLiteral("calls.log")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList asked;
    // Install leaves its log in the folder. The last word of each query is the package name, so a
    // carriage return, indent or comment left over from the list would make the comparison fail: "
    // pkg-b   # needed for x" must be asked for as pkg-b.
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("dpkg-query"))
            asked << QString::fromUtf8(line.split(' ').last());
    }
    EXPECT_EQ(asked, (QStringList{QStringLiteral("pkg-a"), QStringLiteral("pkg-b"),
                                  QStringLiteral("pkg-c")}));
}
