// The menu entry and icons that scripts/run installs for the user: under the
// user's XDG data folder, never system-wide.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DesktopEntry, InstalledIntoTheUsersDataFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("data"));
    // A program path with a blank and quotes stays one Exec argument (quotes
    // escaped for the argument, the backslashes again for the file's strings).
    const QString program = home.filePath(QStringLiteral("my \"build\"/brevantix"));
    for (int run = 0; run < 2; ++run) { // a second run replaces the first
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        bash.setProcessEnvironment(env);
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"),
                                            QStringLiteral("set -euo pipefail; source \"$1\"; bvx_install_desktop_entry \"$2\""),
                                            QStringLiteral("bash"), QStringLiteral(BVX_SCRIPTS_DIR "/common.sh"), program});
        ASSERT_TRUE(bash.waitForFinished(30000));
        ASSERT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().constData();
    }
    QFile entry(data + QStringLiteral("/applications/brevantix.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=brevantix\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + home.path() + QStringLiteral("/my \\\\\"build\\\\\"/brevantix\"\n")))
        << text.toStdString();
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/applications/brevantix.desktop.new")));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(data + QStringLiteral("/icons/hicolor/%1x%1/apps/brevantix.png").arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    QFile svg(data + QStringLiteral("/icons/hicolor/scalable/apps/brevantix.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}
