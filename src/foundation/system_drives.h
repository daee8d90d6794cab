#pragma once
// Mounted filesystems as the program's drive list: name = mount point, kind by
// filesystem type (0 unknown, 1 no root, 2 removable, 3 fixed, 4 network,
// 5 optical, 6 RAM disk), sizes by statvfs.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace bvx {

class IDriveSize
{
public:
    virtual ~IDriveSize() = default;
    virtual std::uint64_t AvailableBytes() const = 0;
    virtual std::uint64_t FreeBytes() const = 0;
    virtual std::uint64_t TotalBytes() const = 0;
};

class ILogicalDrive
{
public:
    virtual ~ILogicalDrive() = default;
    virtual QString Name() const = 0;
    virtual std::uint16_t Kind() const = 0;
    // Throws EQozFileError when the sizes cannot be read.
    virtual std::shared_ptr<IDriveSize> Size() const = 0;
};

class ILogicalDrives
{
public:
    virtual ~ILogicalDrives() = default;
    virtual int Count() const = 0;
    virtual std::shared_ptr<ILogicalDrive> Drives(int Index) const = 0;
};

class TDriveSize : public IDriveSize
{
public:
    explicit TDriveSize(const QString &Root);
    std::uint64_t AvailableBytes() const override { return FAvailableBytes; }
    std::uint64_t FreeBytes() const override { return FFreeBytes; }
    std::uint64_t TotalBytes() const override { return FTotalBytes; }

private:
    std::uint64_t FAvailableBytes = 0;
    std::uint64_t FFreeBytes = 0;
    std::uint64_t FTotalBytes = 0;
};

class TLogicalDrive : public ILogicalDrive
{
public:
    TLogicalDrive(const QString &Name, std::uint16_t Kind) : FName(Name), FKind(Kind) {}
    QString Name() const override { return FName; }
    std::uint16_t Kind() const override { return FKind; }
    std::shared_ptr<IDriveSize> Size() const override;

private:
    QString FName;
    std::uint16_t FKind;
};

class TLogicalDrives : public ILogicalDrives
{
public:
    // Throws EQozFileError when the mount table cannot be read.
    TLogicalDrives();
    int Count() const override { return int(FDrives.size()); }
    std::shared_ptr<ILogicalDrive> Drives(int Index) const override;

private:
    QStringList FDrives;
    QList<std::uint16_t> FKinds;
};

std::shared_ptr<ILogicalDrives> GetLogicalDriveList();
int GetPathDriveKind(const QString &Path);
int GetDriveFreeMB(const QString &DriveRoot);
bool IsRemotePath(const QString &Path);

// Kind of a filesystem type and mount source (the drive kinds above).
std::uint16_t DriveKindOf(const QString &FsType, const QString &Source);

} // namespace bvx
