#pragma once
// Shared phrase files in the local folders of cloud services: the walk that
// finds their hub files, and which of the found files are worth offering.

#include <QString>
#include <QStringList>

#include <functional>

namespace bvx
{

// The local folders of the cloud services that exist, in the order they are
// searched: Dropbox, SkyDrive, Google Drive, OneDrive, iCloud Drive.
QStringList CloudScanFolders();

// Full paths of the files under the folders whose name ends with Suffix (any
// case), down to MaxDepth levels below each folder (a folder at that depth is
// not entered); names starting with "." are skipped, unreadable folders too.
QStringList ScanCloudFolders(const QStringList &Folders,
                             const QString &Suffix = QStringLiteral(".qzi"), int MaxDepth = 12);

// The found files to offer: those whose file name no open phrase file has
// (IsFree), and in an automatic scan only those the previous scan had not
// reported (Reported); order kept.
QStringList CloudFilesToOffer(const QStringList &Found, const QStringList &Reported, bool Manual,
                              const std::function<bool(const QString &Path)> &IsFree);

} // namespace bvx
