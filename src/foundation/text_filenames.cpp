/*
 * Turns names, paths and file bytes into plain texts. The name and path routines work purely on
 * the characters given and never touch the disk, while the text reader opens a file and picks a
 * decoder from its first bytes. Nothing is shared between calls, so they can run in any order.
 */
#include "foundation/text_filenames.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/text_compare.h"

#include <QFile>
#include <QStringDecoder>

namespace bvx
{

QString CleanFileName(QStringView S)
{
    QString r = S.toString();
    r.replace(QLatin1Char(':'), QLatin1Char('-'));
    r.replace(QLatin1Char('\\'), QLatin1Char('_'));
    r.replace(QLatin1Char('/'), QLatin1Char('_'));
    r.replace(QLatin1Char('|'), QLatin1Char('-'));
    // Removal comes before the cut to 65, so dropped characters use up none of the room: "a:b?"
    // becomes "a-b".
    r.removeIf(
        [](QChar c) { return c == u'?' || c == u'*' || c == u'"' || c == u'>' || c == u'<'; });
    return r.left(65);
}

QString ChangeFileNameExt(QStringView Path, QStringView Name, QStringView Ext, bool AllowDrive,
                          bool ReplaceName)
{
    qsizetype sep = Path.size() - 1;
    while (sep >= 0 && Path[sep] != u'/' && Path[sep] != u':' && Path[sep] != u'\\')
        --sep;
    // With no separator at all, Name and Ext play no part: the path comes back whole or as an
    // empty text.
    if (sep < 0)
        return AllowDrive ? Path.toString() : QString();
    if (Path[sep] == u':') {
        if (!AllowDrive)
            throw EArgumentError(QStringLiteral("Wrong file name!"));
        // After a drive colon, Name is appended as it stands, without Ext.
        if (ReplaceName)
            return Path.first(sep + 1).toString() + Name.toString();
        return Path.toString();
    }
    const QString head = Path.first(sep + 1).toString();
    const QString ext = Ext.toString();
    QString file;
    if (ReplaceName) {
        file = Name.toString() + QLatin1Char('.') + ext;
    } else {
        file = Path.sliced(sep + 1).toString();
        // The extension starts at the first dot, so "a.tar.gz" with Ext "zip" gives "a.zip". One
        // that already matches keeps its own spelling.
        const qsizetype dot = file.indexOf(QLatin1Char('.'));
        if (dot < 0)
            file += QLatin1Char('.') + ext;
        else if (!SameTextAscii(QStringView(file).sliced(dot + 1), Ext))
            file = file.first(dot + 1) + ext;
        // A path ending in a separator has an empty file part, which is by now just "." and Ext;
        // "dir/" with "new" and "txt" gives "dir/new.txt".
        if (file == QLatin1Char('.') + ext)
            file = Name.toString() + file;
    }
    return head + file;
}

QString ReadTextFileAutoEnc(const QString &FileName)
{
    QFile f(FileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    struct Bom {
        const char *mark;
        qsizetype size;
        QStringConverter::Encoding encoding;
    };
    static const Bom boms[] = {{"\xEF\xBB\xBF", 3, QStringConverter::Utf8},
                               {"\xFF\xFE", 2, QStringConverter::Utf16LE},
                               {"\xFE\xFF", 2, QStringConverter::Utf16BE}};
    for (const Bom &bom : boms) {
        if (bytes.startsWith(QByteArrayView(bom.mark, bom.size))) {
            QStringDecoder decoder(bom.encoding, QStringConverter::Flag::Stateless);
            QString text = decoder.decode(QByteArrayView(bytes).sliced(bom.size));
            // Incomplete input (an odd UTF-16 byte) counts as a failure too.
            if (!decoder.hasError() &&
                (bom.encoding == QStringConverter::Utf8 || (bytes.size() - bom.size) % 2 == 0))
                return text;
            // A failed decode starts again from the raw bytes, mark included.
            return AnsiToString(bytes);
        }
    }
    return AnsiToString(bytes);
}

QString ExtractURLFileName(QStringView S)
{
    // Without a slash the index is -1, so the slice starts at 0 and returns all of S.
    const qsizetype idx = S.lastIndexOf(u'/');
    return S.sliced(idx + 1).toString();
}

} // namespace bvx
