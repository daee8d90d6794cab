/*
 * Small text helpers that cut and escape SQL text and take host and file names out of paths.
 */
#include "database/sql_text_shim.h"

namespace bvx::dbshim {

QString SQLQuote(const QString &s, int maxLen, bool mysql)
{
    // The cut comes before the doubling, so the result can be longer than maxLen.
    QString r = s.left(qMax(0, maxLen));
    r.replace(QLatin1String("'"), QLatin1String("''"));
    if (mysql)
        r.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return r;
}

QString ExtractSQLHost(QString &path)
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    // A colon at index 1 is taken as a drive letter, so "C:\a" stays whole; "srv:db" returns "srv"
    // and leaves "db" in path.
    if (colon >= 2) {
        const QString host = path.left(colon);
        path = path.mid(colon + 1);
        return host;
    }
    return {};
}

QString ExtractFileBaseName(const QString &name)
{
    QString n = name;
    const qsizetype slash = qMax(n.lastIndexOf(QLatin1Char('/')), n.lastIndexOf(QLatin1Char('\\')));
    n = n.mid(slash + 1);
    const qsizetype dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        n = n.left(dot);
    return n.isEmpty() ? name : n;
}

} // namespace bvx::dbshim
