#include "foundation/system_versions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#ifndef BVX_VERSION_TEXT
// Without a version from the build, the marker holds the same text that GetFileVersionStr gives
// for a file without one.
#define BVX_VERSION_TEXT "0.0.0"
#endif

// File information embedded in every binary that links this library.
extern "C" __attribute__((used)) const char bvx_file_info_marker[] =
    "BVX-FILE-INFO:FileVersion=" BVX_VERSION_TEXT
    "\nFileDescription=Brevantix\nLegalCopyright=Copyright (C) Brevantix developers\n";

namespace bvx {

namespace {

// Value of one key of the marker in FileName; empty when there is none.
QString FileInfoValue(const QString &FileName, const char *key)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = f.size();
    if (size <= 0)
        return {};
    const uchar *data = f.map(0, size);
    if (!data)
        return {};
    // Built at run time so that the search text itself is not found in the binary.
    const QByteArray needle = QByteArray("BVX-FILE-INFO") + ':' + "FileVersion=";
    const char *begin = reinterpret_cast<const char *>(data);
    const char *end = begin + size;
    const char *hit = std::search(begin, end, needle.begin(), needle.end());
    QString result;
    if (hit != end) {
        const char *stop = std::find(hit, end, '\0');
        // Steps back over "FileVersion=" so that the block starts with that key, and the loop
        // reads it like the key=value lines after it.
        const char *start = hit + needle.size() - qstrlen("FileVersion=");
        const QByteArray block(start, stop - start);
        for (const QByteArray &line : block.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0 && line.left(eq) == key) {
                result = QString::fromUtf8(line.mid(eq + 1));
                break;
            }
        }
    }
    f.unmap(const_cast<uchar *>(data));
    return result;
}

QString VersionTriple(const QString &v)
{
    const QStringList parts = v.split(u'.');
    QStringList out;
    // A missing part, or one that is not a plain number, counts as 0: "18.1" gives "18.1.0".
    for (int i = 0; i < 3; ++i)
        out << QString::number(i < parts.size() ? parts[i].toInt() : 0);
    return out.join(u'.');
}

} // namespace

QString GetFileVersionStr(const QString &FileName)
{
    const QString v = FileInfoValue(FileName, "FileVersion");
    return v.isEmpty() ? QStringLiteral("0.0.0") : VersionTriple(v);
}

QString GetFileDescription(const QString &FileName)
{
    return FileInfoValue(FileName, "FileDescription").left(64);
}

QString GetFileCopyright(const QString &FileName)
{
    return FileInfoValue(FileName, "LegalCopyright").left(64);
}

QString GetAppDisplayName(const QString &FileName)
{
    QString name = GetFileDescription(FileName);
    if (!name.isEmpty())
        return name;
    // Backslashes become slashes so that a Windows path is cut to its file name as well:
    // "C:\Tools\MYAPP.EXE" gives "Myapp".
    QString base = QFileInfo(QString(FileName).replace(u'\\', u'/')).fileName();
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    base = base.toLower();
    if (!base.isEmpty())
        base[0] = base.at(0).toUpper();
    return base;
}

QString CapitalizeFirst(const QString &Text)
{
    if (Text.size() <= 1)
        return Text;
    return Text.at(0).toUpper() + Text.mid(1);
}

QString IntToVersion(int V)
{
    if (V <= 0)
        return {};
    const QString digits = QString::number(V);
    QStringList groups;
    qsizetype end = digits.size();
    // Cuts the digits in threes from the right, as only the first group may be shorter: 13005010
    // gives 13, 005 and 010, and the loop below then drops the leading zeros.
    while (end > 0) {
        const qsizetype start = qMax<qsizetype>(0, end - 3);
        groups.prepend(digits.mid(start, end - start));
        end = start;
    }
    for (qsizetype i = 1; i < groups.size(); ++i)
        groups[i] = QString::number(groups[i].toInt());
    return groups.join(u'.');
}

int VersionToInt(int Width, const QString &Text)
{
    if (Width <= 0)
        return 0;
    QString s = Text;
    // Works from the right, so that the digits behind a dot are already padded when the dot is
    // removed: "13.5.10" becomes "13.5010", then "13005010".
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s.at(i) != u'.')
            continue;
        // Digits after this dot up to the next group already padded.
        qsizetype j = i + 1;
        while (j < s.size() && s.at(j).isDigit())
            ++j;
        const qsizetype len = j - i - 1;
        // Rounds the digit count up to a multiple of Width: with Width 3, the two digits of "10"
        // get one zero and the four of "5010" get two.
        const qsizetype padded = ((len + Width - 1) / Width) * Width;
        s = s.left(i) + QString(padded - len, u'0') + s.mid(i + 1);
    }
    bool ok = false;
    // Letters in the text, or a number too large for int, give 0: with Width 3, "2148.0.0" no
    // longer fits.
    const int v = s.toInt(&ok, 10);
    return ok ? v : 0;
}

int ReleaseVersionNumber(const QString &VersionText)
{
    const QString t = VersionText.trimmed();
    qsizetype n = 0;
    while (n < t.size() && (t.at(n).isDigit() || t.at(n) == u'.'))
        ++n;
    QString number = t.left(n);
    while (number.endsWith(u'.'))
        number.chop(1);
    return VersionToInt(3, number);
}

int ProgramVersionNumber()
{
    return ReleaseVersionNumber(QCoreApplication::applicationVersion());
}

bool IsBetaVersionText(const QString &Version)
{
    return Version.contains(QLatin1String("beta"), Qt::CaseInsensitive);
}

bool ProgramIsBetaBuild()
{
    return IsBetaVersionText(QCoreApplication::applicationVersion());
}

} // namespace bvx
