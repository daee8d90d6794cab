#pragma once
// ZIP archive of a phrase file: one AES-128 entry with the content document
// and a comment of text lines, on disk or in memory.

#include "phrasedata/file_services.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bvx {

inline constexpr const char *QzpEntryName = "phrases.qzp";

// Password of the archives this program writes (the built-in key as CP1252 bytes).
QByteArray QzpArchivePassword();

// Contents of an archive after reading.
struct TQzpContents {
    QStringList Comment; // comment lines (CR LF separated)
    QByteArray Document; // the entry's bytes, empty when only the comment was read
};

// Builds archive bytes holding `document` as the single entry "phrases.qzp".
// The comment is written as UTF-8 (pure ASCII is unchanged).
QByteArray WriteQzpArchive(const QByteArray &document, const QStringList &comment,
                           const QByteArray &password);

// Reads archive bytes. Throws EQozFileError when the bytes are not an archive
// or the entry is missing, EQozPassError on a wrong password. With
// `untrusted`, an entry larger than 512 MiB or 200 times its compressed size
// is refused with EQozFileError. With `commentOnly` the entry is not read.
TQzpContents ReadQzpArchive(const QByteArray &bytes, const QByteArray &password,
                            bool untrusted = false, bool commentOnly = false);

// Archive of one file while it is loaded or saved (memory form).
class TQzpArchive : public FileArchive {
public:
    explicit TQzpArchive(QByteArray password = QzpArchivePassword());
    void AddEntry(const QString &name, const QByteArray &data) override;
    QByteArray ExtractEntry(const QString &name) override;
    // Loads archive bytes; entries become available through ExtractEntry.
    void Open(const QByteArray &bytes);
    // Archive bytes of the entries added so far with `comment`.
    QByteArray Save(const QStringList &comment) const;
    QStringList Comment() const { return fComment; }

private:
    QByteArray fPassword;
    QByteArray fBytes; // opened archive
    QList<QPair<QString, QByteArray>> fEntries;
    QStringList fComment;
};

} // namespace bvx
