#include "foundation/system_drives.h"
#include "foundation/system_files.h"
#include "foundation/system_processes.h"
#include "foundation/system_winver.h"
#include "foundation/system_users.h"

#include "qstring_print.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace bvx;

TEST(SystemDrives, KindsByFilesystemType)
{
    const std::tuple<QString, QString, int> cases[] = {
        {"nfs4", "srv:/x", 4}, {"nfs", "srv:/x", 4}, {"cifs", "//srv/s", 4}, {"smb3", "//srv/s", 4},
        {"fuse.sshfs", "u@h:", 4}, {"tmpfs", "tmpfs", 6}, {"iso9660", "/dev/sr0-missing", 5},
        {"udf", "/dev/sr0-missing", 5}, {"ext4", "/dev/nonexistent", 3}, {"overlay", "overlay", 3},
    };
    for (const auto &[type, source, kind] : cases)
        EXPECT_EQ(DriveKindOf(type, source), kind) << type.toStdString();
}

TEST(SystemDrives, MountListHasTheRootWithSizes)
{
    const auto drives = GetLogicalDriveList();
    ASSERT_GT(drives->Count(), 0);
    bool root = false;
    for (int i = 0; i < drives->Count(); ++i) {
        const auto d = drives->Drives(i);
        if (d->Name() != "/")
            continue;
        root = true;
        const auto size = d->Size();
        EXPECT_GT(size->TotalBytes(), 0u);
        EXPECT_LE(size->AvailableBytes(), size->FreeBytes());
        EXPECT_LE(size->FreeBytes(), size->TotalBytes());
    }
    EXPECT_TRUE(root);
    EXPECT_GE(GetDriveFreeMB("/"), 0);
    EXPECT_EQ(GetDriveFreeMB("/no/such/mount"), 0);
}

TEST(SystemDrives, RemotePaths)
{
    EXPECT_FALSE(IsRemotePath(""));
    EXPECT_TRUE(IsRemotePath("\\\\srv\\share\\x"));
    EXPECT_TRUE(IsRemotePath("relative\\x"));
    EXPECT_FALSE(IsRemotePath("C:\\data\\x"));
    EXPECT_EQ(GetPathDriveKind("\\\\server\\share\\x"), 3);
    EXPECT_EQ(GetPathDriveKind("C:\\x"), 0);
    // The program's own folder lies on a local disk of this machine.
    const QString exe = QCoreApplication::applicationFilePath();
    EXPECT_FALSE(IsRemotePath(exe));
    EXPECT_EQ(GetPathDriveKind(exe), 1);
    EXPECT_TRUE(IsOnExeDrive(QFileInfo(exe).path() + "/not-yet-created/file"));
}

TEST(SystemProcesses, OwnProcessIsListed)
{
    QList<TProcessEntry> list;
    ListProcesses(list);
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    bool found = false;
    for (const TProcessEntry &p : list)
        if (p.Pid == getpid()) {
            found = true;
            EXPECT_EQ(p.Name, self);
        }
    EXPECT_TRUE(found);
    EXPECT_TRUE(IsProcessRunning(self.toUpper()));
    EXPECT_FALSE(IsProcessRunning("no-such-program-here"));
    EXPECT_EQ(GetProcessImagePath(getpid()), QCoreApplication::applicationFilePath());
    EXPECT_EQ(GetProcessImagePath(0), "");
    EXPECT_EQ(GetWindowExeName(0), "explorer.exe");
}

TEST(SystemProcesses, JoinAppNamesUsesTheConnector)
{
    EXPECT_EQ(JoinAppNames({"/usr/bin/WORD.EXE"}), "Word");
    EXPECT_EQ(JoinAppNames({"/a/word", "/b/excel"}), "Word and Excel");
    const QString saved = AndSeparator;
    AndSeparator = " und ";
    EXPECT_EQ(JoinAppNames({"word", "excel", "outlook"}), "Word, Excel und Outlook");
    AndSeparator = saved;
    EXPECT_EQ(JoinAppNames({}), "");
}

TEST(SystemVersionName, FromOsRelease)
{
    const QString osr = "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
    EXPECT_EQ(VersionNameFrom(osr, "6.1.0-18-amd64", false), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(VersionNameFrom(osr, "6.1.0-18-amd64", true),
              "Debian GNU/Linux 12 (bookworm) (Build 6.1.0-18-amd64)");
    EXPECT_EQ(VersionNameFrom("", "6.1", false), "Linux");
    EXPECT_EQ(VirtualMachinePrefix("VMware Virtual Platform\n"), "VMWare ");
    EXPECT_EQ(VirtualMachinePrefix("Virtual Machine"), "Virtual PC ");
    EXPECT_EQ(VirtualMachinePrefix("ThinkPad X1"), "");
    EXPECT_FALSE(GetWindowsVersionName(true, true).isEmpty());
    EXPECT_TRUE(GetSessionTypeName().endsWith(" session"));
}

TEST(SystemUsers, NamesOfUserAndMachine)
{
    const QString user = GetCurrentUserName();
    EXPECT_FALSE(user.isEmpty());
    UserNameOverride = "override";
    EXPECT_EQ(GetCurrentUserName(), "override");
    UserNameOverride.clear();
    EXPECT_EQ(GetCurrentUserName(), user);

    const QString host = GetComputerNameStr();
    EXPECT_FALSE(host.isEmpty());
    EXPECT_LE(host.size(), 15);
    EXPECT_EQ(host, host.toUpper());
    EXPECT_FALSE(host.contains('.'));
    EXPECT_EQ(GetTerminalClientName(), "");
    EXPECT_EQ(GetClientComputerName(), host);
    EXPECT_EQ(GetServerList(), "");
    EXPECT_FALSE(DomainHasController(""));
}
