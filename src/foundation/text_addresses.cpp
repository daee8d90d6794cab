#include "foundation/text_addresses.h"

#include "foundation/text_compare.h"
#include "foundation/text_splitting.h"

#include <algorithm>

namespace bvx
{

QString EnsureURLScheme(QStringView S)
{
    if (S.startsWith(u"http://") || S.startsWith(u"https://") || S.startsWith(u"ftp://"))
        return S.toString();
    return QStringLiteral("http://") + S.toString();
}

bool IsWebAddress(QStringView S)
{
    const QString s = TrimCtl(S).toLower();
    if (!(s.startsWith(QLatin1String("http://")) || s.startsWith(QLatin1String("https://")) ||
          s.startsWith(QLatin1String("www."))))
        return false;
    if (s.size() < 9)
        return false;
    for (QChar c : s) {
        if (c == u' ' || c == u'\r' || c == u'\n' || c == u'\t')
            return false;
    }
    return true;
}

QString StrAfterAt(QStringView S)
{
    const qsizetype idx = S.indexOf(u'@');
    return S.sliced(idx + 1).toString();
}

QString StrAfterBar(QStringView S)
{
    const qsizetype idx = S.indexOf(u'|');
    return S.sliced(idx + 1).toString();
}

void ParseFlagIntPrefix(QStringView S, QString &Rest, int &Num, bool &Flag)
{
    Rest = S.toString();
    const qsizetype bar = S.indexOf(u'|');
    if (bar >= 1) {
        Flag = S[0] != u'0';
        bool ok = false;
        const int n = S.sliced(1, bar - 1).toInt(&ok, 10);
        Num = ok ? n : 0;
        Rest = S.sliced(bar + 1).toString();
    } else {
        Num = 0;
    }
}

void TakeHostPart(QString &S, QString &Host)
{
    const qsizetype colon = S.indexOf(QLatin1Char(':'));
    if (colon >= 2) {
        Host = S.first(colon);
        S.remove(0, colon + 1);
    } else {
        Host.clear();
    }
}

namespace
{

struct ConnectionParts {
    int kind = 0;
    QString host;
    QString database;
};

ConnectionParts ParseConnection(QStringView text)
{
    ConnectionParts p;
    bool flag = false;
    ParseFlagIntPrefix(text, p.database, p.kind, flag);
    TakeHostPart(p.database, p.host);
    if (p.kind == 1) {
        // SQL Server names a database by its file's base name.
        QStringView db = p.database;
        const qsizetype sep = std::max(db.lastIndexOf(u'\\'), db.lastIndexOf(u'/'));
        db = db.sliced(sep + 1);
        const qsizetype dot = db.lastIndexOf(u'.');
        if (dot >= 0)
            db = db.first(dot);
        p.database = db.toString();
    }
    return p;
}

} // namespace

bool SameConnectionPath(QStringView A, QStringView B)
{
    const ConnectionParts a = ParseConnection(A);
    const ConnectionParts b = ParseConnection(B);
    return a.kind == b.kind && SameTextAscii(a.host, b.host) &&
           SameTextAscii(a.database, b.database);
}

QString AddressPattern(int Kind)
{
    static const char16_t *const patterns[] = {
        u"(?i)[\\w.-]+@([\\w-]+\\.)+[\\w-]{2,63}",
        u"(?i)((([A-Za-z]{3,9}:(?:\\/\\/)?)(?:[-;:&=\\+\\$,\\w]+@)?[A-Za-z0-9.-]+|"
        u"(?:www.|[-;:&=\\+\\$,\\w]+@)[A-Za-z0-9.-]+)((?:\\/[\\+~%\\/.\\w\\-_]*)?"
        u"\\?\?(?:[-\\+=&;%@.\\w_]*)#?(?:[\\w]*))?)",
        // Drive and network paths as stored by other installations, or a path of
        // this system ("/home/ann/notes.txt", "~/notes.txt") that is not part of
        // a web address.
        u"(?:(([a-zA-Z]:)|(\\\\))(\\\\(\\w[\\w ]*.*))+\\.[a-zA-Z]{2,4}|"
        u"(?<![\\w:/.~-])~?(?:/[\\w.-]+)*/[\\w-][\\w.-]*\\.[a-zA-Z0-9]{1,5}(?![\\w/]))",
        u"(?:^([a-zA-Z]:)(\\\\(\\w[\\w ]*.*))+|^~?(?:/[\\w.-]+)+/?)"};
    return Kind >= apMail && Kind <= apFolderPath ? QString::fromUtf16(patterns[Kind]) : QString();
}

} // namespace bvx
