// Programs start from their argument vector: whatever the texts hold, each
// arrives as one argument and no shell reads it. Folders and selected files
// go to the file manager's bus interface when it is there.
#include "platform/desktop/launcher.h"
#include "support/private_bus.h"
#include "support/wait_events.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::desktop;

namespace
{

// A stand-in for the desktop's opener in a folder put first in PATH: it
// writes each argument on a line of its own.
class TRecordingOpener
{
public:
    TRecordingOpener()
    {
        fScript = fDir.filePath(QStringLiteral("xdg-open"));
        QFile f(fScript);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                "mv \"$0.args.tmp\" \"$0.args\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        fOldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(fDir.path()) + ':' + fOldPath);
    }
    ~TRecordingOpener() { qputenv("PATH", fOldPath); }
    QString Args() const { return fScript + QStringLiteral(".args"); }
    QStringList WaitArgs()
    {
        test::WaitWithEvents([&] { return QFile::exists(Args()); }, 10000);
        QFile f(Args());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLocal8Bit(f.readAll()).split(u'\n');
        lines.removeLast();
        f.close();
        QFile::remove(Args());
        return lines;
    }
    QString Folder() const { return fDir.path(); }

private:
    QTemporaryDir fDir;
    QString fScript;
    QByteArray fOldPath;
};

// The file manager's interface on a private bus: records what it is asked to show.
class TFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QString Method;
    QStringList Uris;
public slots:
    void ShowItems(const QStringList &U, const QString &) { Method = QStringLiteral("ShowItems"), Uris = U; }
    void ShowFolders(const QStringList &U, const QString &) { Method = QStringLiteral("ShowFolders"), Uris = U; }
};

} // namespace

TEST(Launcher, EveryTextArrivesAsOneArgumentOfItsOwn)
{
    TRecordingOpener opener;
    const QString marker = opener.Folder() + QStringLiteral("/ran");
    const QStringList targets = {
        QStringLiteral("https://example.org/a b?x=1&y=2"),
        QStringLiteral("mailto:someone@example.org"),
        QStringLiteral("/tmp/x; touch ") + marker,
        QStringLiteral("$(touch ") + marker + u')',
        QStringLiteral("`touch ") + marker + QStringLiteral("` \"quoted\" 'single'"),
        QStringLiteral("Übersicht ✓.txt"),
    };
    for (const QString &t : targets) {
        const TLaunchResult r = OpenWithDesktop(t);
        ASSERT_TRUE(r.Started()) << t.toStdString();
        EXPECT_EQ(opener.WaitArgs(), QStringList{t}) << t.toStdString();
    }
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(Launcher, ATargetLikeAnOptionOpensAsAFile)
{
    TRecordingOpener opener;
    ASSERT_TRUE(OpenWithDesktop(QStringLiteral("--version")).Started());
    const QStringList args = opener.WaitArgs();
    ASSERT_EQ(args.size(), 1);
    EXPECT_TRUE(args[0].startsWith(QLatin1String("file:///"))) << args[0].toStdString();
    EXPECT_TRUE(args[0].endsWith(QLatin1String("/--version")));
}

TEST(Launcher, AMissingProgramOrTargetIsReportedNotStarted)
{
    const TLaunchResult missing = SpawnDetached(QStringLiteral("bvx-no-such-program-here"), {});
    EXPECT_FALSE(missing.Started());
    EXPECT_NE(missing.Error, 0);
    EXPECT_FALSE(SpawnDetached(QStringLiteral("/nonexistent/folder/prog"), {}).Started());
    EXPECT_FALSE(OpenWithDesktop(QString()).Started());
}

TEST(Launcher, RunnableTargetsAreRecognised)
{
    QTemporaryDir dir;
    const auto write = [&](const QString &Name, bool Exec) {
        QFile f(dir.filePath(Name));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        if (Exec)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        return f.fileName();
    };
    struct Case {
        QString Path;
        bool Runnable;
    } cases[] = {
        {write(QStringLiteral("notes.txt"), false), false},
        {write(QStringLiteral("tool"), true), true},
        {write(QStringLiteral("app.desktop"), false), true},
        {write(QStringLiteral("App.DESKTOP"), false), true},
        {dir.path(), false},
        {dir.filePath(QStringLiteral("missing")), false},
        {QStringLiteral("file://") + dir.filePath(QStringLiteral("tool")), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsRunnableTarget(c.Path), c.Runnable) << c.Path.toStdString();
}

TEST(Launcher, TheFileManagerShowsFoldersAndSelectedFiles)
{
    test::TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    QDBusConnection server = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("fm-server"));
    TFileManager fm;
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fm,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    QDBusConnection client = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("fm-client"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a b.txt"));
    ASSERT_TRUE(ShowInFileManager(file, true, client));
    ASSERT_TRUE(test::WaitWithEvents([&] { return !fm.Method.isEmpty(); }, 5000));
    EXPECT_EQ(fm.Method, QStringLiteral("ShowItems"));
    EXPECT_EQ(fm.Uris, QStringList{QUrl::fromLocalFile(file).toString()});
    fm.Method.clear();
    ASSERT_TRUE(ShowInFileManager(dir.path(), false, client));
    ASSERT_TRUE(test::WaitWithEvents([&] { return !fm.Method.isEmpty(); }, 5000));
    EXPECT_EQ(fm.Method, QStringLiteral("ShowFolders"));
    EXPECT_EQ(fm.Uris, QStringList{QUrl::fromLocalFile(dir.path()).toString()});
}

TEST(Launcher, WithoutAFileManagerTheFolderOpens)
{
    test::TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    QDBusConnection client = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("fm-none"));
    TRecordingOpener opener;
    QTemporaryDir dir;
    ASSERT_TRUE(ShowInFileManager(dir.filePath(QStringLiteral("x.txt")), true, client));
    EXPECT_EQ(opener.WaitArgs(), QStringList{dir.path()});
    ASSERT_TRUE(ShowInFileManager(dir.path(), false, client));
    EXPECT_EQ(opener.WaitArgs(), QStringList{dir.path()});
}

#include "launcher_test.moc"

TEST(Launcher, InstalledBrowsersComeFromTheDesktopEntries)
{
    QTemporaryDir home, system;
    const auto entry = [](const QString &Folder, const QString &Name, const QByteArray &Text) {
        QDir().mkpath(Folder + QStringLiteral("/applications"));
        QFile f(Folder + QStringLiteral("/applications/") + Name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    };
    entry(home.path(), QStringLiteral("quill.desktop"),
          "[Desktop Entry]\nType=Application\nName=Quill Browser\nName[de]=Feder\n"
          "Exec=\"/opt/quill/quill bin\" --new-window %u\nMimeType=text/html;x-scheme-handler/http;\n"
          "[Desktop Action private]\nName=Private\nExec=/opt/quill/private\n");
    // The user's own entry hides the system's of the same file name.
    entry(system.path(), QStringLiteral("quill.desktop"),
          "[Desktop Entry]\nType=Application\nName=Old Quill\nExec=/usr/bin/quill\n"
          "MimeType=x-scheme-handler/http;\n");
    entry(system.path(), QStringLiteral("editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Editor\nExec=/usr/bin/editor %F\nMimeType=text/plain;\n");
    entry(system.path(), QStringLiteral("gone.desktop"),
          "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\nExec=/usr/bin/gone\n"
          "MimeType=x-scheme-handler/http;\n");
    entry(system.path(), QStringLiteral("lynx.desktop"),
          "[Desktop Entry]\nType=Application\nName=Lynx\nExec=lynx %u\nMimeType=x-scheme-handler/http;\n");
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system.path()));
    const QList<TInstalledBrowser> list = InstalledBrowsers();
    QStringList names;
    for (const TInstalledBrowser &b : list)
        names << b.Name + u'=' + b.Command;
    EXPECT_EQ(names, (QStringList{u"Quill Browser=/opt/quill/quill bin"_qs, u"Lynx=lynx"_qs}));
    EXPECT_EQ(InstalledBrowserCommand(u"quill browser"_qs), u"/opt/quill/quill bin"_qs);
    EXPECT_EQ(InstalledBrowserCommand(u"Editor"_qs), QString());
    EXPECT_EQ(InstalledBrowserCommand(u"Old Quill"_qs), QString());
    qputenv("XDG_DATA_HOME", oldHome);
    qputenv("XDG_DATA_DIRS", oldDirs);
}
