#pragma once
// ZIP archives held in memory, over libzip: entries with an optional password
// (WinZip AES or traditional encryption on reading, AES-128 on writing) and a
// raw archive comment.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace bvx {

// Limits for archives from outside (web, network, cache copies).
struct TZipLimits {
    quint64 MaxEntrySize = 0;  // 0: no limit
    quint64 MaxRatio = 0;      // uncompressed / compressed; 0: no limit
};

// One entry as listed in the central directory.
struct TZipEntryInfo {
    QString Name;
    quint64 Size = 0;
    quint64 CompressedSize = 0;
    bool Encrypted = false;
    int EncryptionMethod = 0; // libzip ZIP_EM_* value
};

// An archive opened for reading from bytes.
class TZipReader {
public:
    // Throws EQozFileError when the bytes are not a ZIP archive.
    explicit TZipReader(QByteArray bytes);
    ~TZipReader();
    TZipReader(const TZipReader &) = delete;
    TZipReader &operator=(const TZipReader &) = delete;

    // Comment bytes as stored.
    QByteArray RawComment() const;
    QList<TZipEntryInfo> Entries() const;
    // Entry by exact name, or by name ignoring case when `anyCase`.
    bool HasEntry(const QString &name, bool anyCase = false) const;
    // True when the entry opens with this password (empty: none).
    bool AcceptsPassword(const QString &name, const QByteArray &password) const;
    // Whole entry. Throws EQozPassError on a wrong or missing password and
    // EQozFileError when the entry is missing, damaged or over the limits.
    QByteArray Extract(const QString &name, const QByteArray &password,
                       const TZipLimits &limits = {}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// An archive built in memory. Entries are AES-128 encrypted when a password is
// given, deflated, with the DOS archive attribute and the time of writing.
class TZipWriter {
public:
    void Add(const QString &name, const QByteArray &data, const QByteArray &password);
    // Archive bytes; throws EQozFileError. The comment must be UTF-8 (libzip
    // refuses anything else).
    QByteArray Save(const QByteArray &comment) const;

private:
    struct Pending {
        QString Name;
        QByteArray Data;
        QByteArray Password;
    };
    QList<Pending> fEntries;
};

} // namespace bvx
