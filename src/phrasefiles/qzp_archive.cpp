/*
 * Turns a content document and its comment lines into password-protected archive bytes and back.
 * The free functions do it in one call, while the class keeps the state of a file being loaded or
 * saved. Added entries wait in memory and become bytes only in Save; Open attaches a reader that
 * unpacks entries on request. Open also picks the size limits that later extractions use, so it
 * has to come before reading from an archive.
 */
#include "phrasefiles/qzp_archive.h"

#include "foundation/builtin_secrets.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

namespace bvx {

QByteArray QzpArchivePassword()
{
    return StringToAnsi(GetBuiltinKey());
}

QByteArray QzpUserPassword(const QString &plainPassword)
{
    return StringToAnsi(GetBuiltinKey() + plainPassword);
}

TZipLimits QzpUntrustedLimits()
{
    TZipLimits l;
    l.MaxEntrySize = 512ull * 1024 * 1024;
    // An entry packed to 1 MiB may unpack to 200 MiB; above about 2.56 MiB packed, the 512 MiB cap
    // is reached first.
    l.MaxRatio = 200;
    return l;
}

QStringList QzpCommentLines(const QByteArray &raw)
{
    if (raw.isEmpty())
        return {};
    // Written as UTF-8 here; older archives carry CP1252.
    QString text = QString::fromUtf8(raw);
    // Bytes that are not valid UTF-8 decode to the replacement character, which triggers the
    // second decoding. A lone E9, "é" in CP1252, is such a case.
    if (text.contains(QChar::ReplacementCharacter))
        text = AnsiToString(raw);
    return text.split(QStringLiteral("\r\n"));
}

QByteArray WriteQzpArchive(const QByteArray &document, const QStringList &comment,
                           const QByteArray &password)
{
    TQzpArchive a(password);
    a.AddEntry(QString::fromLatin1(QzpEntryName), document);
    return a.Save(comment);
}

TQzpContents ReadQzpArchive(const QByteArray &bytes, const QByteArray &password, bool untrusted,
                            bool commentOnly)
{
    TZipReader z(bytes);
    TQzpContents c;
    c.Comment = QzpCommentLines(z.RawComment());
    if (!commentOnly)
        c.Document = z.Extract(QString::fromLatin1(QzpEntryName), password,
                               untrusted ? QzpUntrustedLimits() : TZipLimits());
    return c;
}

TQzpArchive::TQzpArchive(QByteArray password) : fPassword(std::move(password)) {}

TQzpArchive::~TQzpArchive() = default;

void TQzpArchive::AddEntry(const QString &name, const QByteArray &data)
{
    // Adding a name again replaces its data, so Save writes one entry per name.
    for (auto &e : fEntries) {
        if (e.first == name) {
            e.second = data;
            return;
        }
    }
    fEntries.append({name, data});
}

QByteArray TQzpArchive::ExtractEntry(const QString &name)
{
    // Entries added in memory win over those of the opened archive.
    for (const auto &e : fEntries)
        if (e.first == name)
            return e.second;
    if (!fReader)
        throw EQozFileError(QStringLiteral("Archive entry missing: ") + name);
    return fReader->Extract(name, fPassword, fLimits);
}

void TQzpArchive::Open(const QByteArray &bytes, bool untrusted)
{
    fReader = std::make_unique<TZipReader>(bytes);
    fLimits = untrusted ? QzpUntrustedLimits() : TZipLimits();
    fComment = QzpCommentLines(fReader->RawComment());
    // Entries added before Open are dropped, otherwise ExtractEntry would return them in place of
    // the archive's own.
    fEntries.clear();
}

bool TQzpArchive::HasEntry(const QString &name) const
{
    return fReader && fReader->HasEntry(name, true);
}

bool TQzpArchive::AcceptsPassword(const QString &name, const QByteArray &password) const
{
    return fReader && fReader->AcceptsPassword(name, password);
}

QByteArray TQzpArchive::ExtractWith(const QString &name, const QByteArray &password) const
{
    if (!fReader)
        throw EQozFileError(QStringLiteral("Archive entry missing: ") + name);
    return fReader->Extract(name, password, fLimits);
}

QByteArray TQzpArchive::Save(const QStringList &comment) const
{
    TZipWriter w;
    for (const auto &e : fEntries)
        w.Add(e.first, e.second, fPassword);
    return w.Save(comment.join(QStringLiteral("\r\n")).toUtf8());
}

} // namespace bvx
