#pragma once
// What the service and the helper do with a setup before it runs: a private
// copy, the signature check of that copy (the program's own check), and the
// package's name and version.

#include <QString>
#include <QStringList>

namespace bvx
{

// The signer a setup must come from, and where the trust anchors are.
struct TSetupSigner {
    QStringList Thumbprints; // SHA-256 of the signer certificate
    QString Publisher;
    QString CAFile;  // extra trusted roots beside the system's
    QString CRLFile; // revocation lists beside the certificates' own
};

// The signer every program that verifies setups expects by default.
TSetupSigner DefaultSetupSigner();

// The signer values of a system-wide file (lines "Name=Value": Thumbprint,
// which may repeat, Publisher, SetupCAFile, SetupCRLFile). The file counts
// only when root owns it and nobody else may write it, so a user cannot
// change whom the updater trusts. False when it was not taken.
bool ReadSignerFile(const QString &Path, TSetupSigner &Signer);

// The system-wide signer file.
QString DefaultSignerFile();

// True when Path is a setup of ours: its name ends in ".deb.p7m", in any
// letter case.
bool IsSetupName(const QString &Path);

// Whether Path carries a valid signature of Signer; Message says why not.
bool SetupIsGenuine(const QString &Path, const TSetupSigner &Signer, QString *Message);

// A folder only its owner may enter: made with mode 0700 when missing; an
// existing one must be a real folder (not a link) owned by this process's
// user, and is set to 0700.
bool MakePrivateFolder(const QString &Path);

// Copies what Fd reads from its start (at most MaxBytes) into a new file
// Target of mode 0600. Fd must be a regular file.
bool CopyDescriptorTo(int Fd, const QString &Target, qint64 MaxBytes, QString *Message);

// Tool commands the package checks use; tests put stand-ins in their place.
struct TPackageTools {
    QString DpkgDeb = QStringLiteral("dpkg-deb");
    QString Dpkg = QStringLiteral("dpkg");
    QString DpkgQuery = QStringLiteral("dpkg-query");
};

// The "Package" and "Version" fields of a package file.
bool ReadPackageFields(const TPackageTools &Tools, const QString &Deb, QString *Package,
                       QString *Version);

// The installed version of Package, empty when it is not installed.
QString InstalledVersion(const TPackageTools &Tools, const QString &Package);

// True when version A is newer than B by the package system's rules.
bool VersionIsNewer(const TPackageTools &Tools, const QString &A, const QString &B);

// The installed program of Package: the file ending in "/bin/<Program>" the
// package system lists for it; empty when there is none.
QString InstallPathLookup(const TPackageTools &Tools, const QString &Package,
                          const QString &Program = QStringLiteral("brevantix"));

} // namespace bvx
