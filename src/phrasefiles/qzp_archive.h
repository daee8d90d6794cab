#pragma once
// The archive of a phrase file: one AES-128 entry with the content document
// and a comment of text lines, over the platform ZIP layer.

#include "phrasedata/file_services.h"
#include "platform/archive/zip_archive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace bvx {

inline constexpr const char *QzpEntryName = "phrases.qzp";
inline constexpr const char *QzpPasswordEntryName = "pwd.xml";

// Password of the archives this program writes (the built-in key as CP1252 bytes).
QByteArray QzpArchivePassword();
// Password of an entry protected with a user password: the built-in key followed by it.
QByteArray QzpUserPassword(const QString &plainPassword);

// Limits of archives that come from outside (web, network, cache copies).
TZipLimits QzpUntrustedLimits();

// Contents of an archive after reading.
struct TQzpContents {
    QStringList Comment; // comment lines (CR LF separated)
    QByteArray Document; // the entry's bytes, empty when only the comment was read
};

// The password document of older archives (its entry pwd.xml, under the
// built-in key): the password it keeps and whether opening asks for it.
struct TQzpPasswordDocument {
    bool Read = false;      // the document parsed
    QString Error;          // why not
    QString StoredPassword; // the Base64 of <pwd> decoded (UTF-8)
    bool PwdOnOpen = false; // <pwdonopen>
};
TQzpPasswordDocument ReadQzpPasswordDocument(const QByteArray &bytes);

// Comment lines of raw comment bytes (UTF-8, else CP1252).
QStringList QzpCommentLines(const QByteArray &raw);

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
    ~TQzpArchive() override;
    void AddEntry(const QString &name, const QByteArray &data) override;
    QByteArray ExtractEntry(const QString &name) override;
    // Opens archive bytes; entries become available through ExtractEntry.
    void Open(const QByteArray &bytes, bool untrusted = false);
    // Archive bytes of the entries added so far with `comment`.
    QByteArray Save(const QStringList &comment) const;
    QStringList Comment() const { return fComment; }

    bool IsOpen() const { return fReader != nullptr; }
    bool HasEntry(const QString &name) const;
    bool AcceptsPassword(const QString &name, const QByteArray &password) const;
    QByteArray Password() const { return fPassword; }
    void SetPassword(const QByteArray &password) { fPassword = password; }
    // An entry with a password other than the archive's own.
    QByteArray ExtractWith(const QString &name, const QByteArray &password) const;

private:
    QByteArray fPassword;
    std::unique_ptr<TZipReader> fReader; // opened archive
    TZipLimits fLimits;
    QList<QPair<QString, QByteArray>> fEntries;
    QStringList fComment;
};

} // namespace bvx
