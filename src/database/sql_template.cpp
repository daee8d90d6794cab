#include "database/sql_template.h"

namespace bvx {
namespace {

// Index just past the literal that starts at i (a quote character).
qsizetype SkipQuoted(const QString &s, qsizetype i, QChar quote, bool backslashEscapes)
{
    const qsizetype n = s.size();
    ++i;
    while (i < n) {
        const QChar c = s[i];
        if (backslashEscapes && c == QLatin1Char('\\') && i + 1 < n) {
            i += 2;
            continue;
        }
        if (c == quote) {
            if (i + 1 < n && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

bool StartsAt(const QString &s, qsizetype i, QLatin1String what)
{
    return QStringView(s).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

class TExpander {
public:
    TExpander(const QString &text, TDriverType driver)
        : fText(text), fKind(DriverIdOf(driver)), fBackslash(driver == dtMySQL)
    {
    }

    // Expands from fPos until the end or, inside a block, its "{fi}".
    QString Expand(bool inBlock)
    {
        QString out;
        const qsizetype n = fText.size();
        while (fPos < n) {
            const QChar c = fText[fPos];
            if (c == QLatin1Char('\'')) {
                const qsizetype end = SkipQuoted(fText, fPos, c, fBackslash);
                out += QStringView(fText).mid(fPos, end - fPos);
                fPos = end;
                continue;
            }
            if (c == QLatin1Char('{')) {
                if (inBlock && StartsAt(fText, fPos, QLatin1String("{fi}"))) {
                    fPos += 4;
                    return out;
                }
                if (StartsAt(fText, fPos, QLatin1String("{IF "))) {
                    const qsizetype close = fText.indexOf(QLatin1Char('}'), fPos);
                    if (close > 0) {
                        const QString kind = fText.mid(fPos + 4, close - fPos - 4).trimmed();
                        fPos = close + 1;
                        const QString inner = Expand(true);
                        if (kind.compare(fKind, Qt::CaseInsensitive) == 0)
                            out += inner;
                        continue;
                    }
                }
                if (StartsAt(fText, fPos, QLatin1String("{iif"))) {
                    const qsizetype end = IifEnd(fPos + 4);
                    if (end > 0) {
                        out += IifValue(fText.mid(fPos + 4, end - fPos - 4));
                        fPos = end + 1;
                        continue;
                    }
                }
            }
            out += c;
            ++fPos;
        }
        return out;
    }

private:
    // Position of the "}" that closes an iif whose body starts at i; -1 if none.
    qsizetype IifEnd(qsizetype i) const
    {
        const qsizetype n = fText.size();
        int depth = 0;
        while (i < n) {
            const QChar c = fText[i];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
                i = SkipQuoted(fText, i, c, false);
                continue;
            }
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else if (c == QLatin1Char('}') && depth <= 0)
                return i;
            ++i;
        }
        return -1;
    }

    QString IifValue(QString body) const
    {
        body = body.trimmed();
        if (body.startsWith(QLatin1Char('(')) && body.endsWith(QLatin1Char(')')))
            body = body.mid(1, body.size() - 2);
        QStringList items;
        QString cur;
        int depth = 0;
        for (qsizetype i = 0; i < body.size();) {
            const QChar c = body[i];
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
                const qsizetype end = SkipQuoted(body, i, c, false);
                cur += QStringView(body).mid(i, end - i);
                i = end;
                continue;
            }
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            if (c == QLatin1Char(',') && depth == 0) {
                items << cur.trimmed();
                cur.clear();
            } else {
                cur += c;
            }
            ++i;
        }
        items << cur.trimmed();
        for (qsizetype i = 0; i + 1 < items.size(); i += 2)
            if (items[i].compare(fKind, Qt::CaseInsensitive) == 0)
                return items[i + 1];
        return {};
    }

    const QString &fText;
    QString fKind;
    bool fBackslash;
    qsizetype fPos = 0;
};

QString CollapseBlanks(const QString &s, bool backslash)
{
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = SkipQuoted(s, i, c, backslash);
            out += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char(' ')) {
            if (out.isEmpty() || !out.endsWith(QLatin1Char(' ')))
                out += c;
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out.trimmed();
}

} // namespace

QString ExpandSQLTemplate(const QString &sql, TDriverType driver)
{
    if (!sql.contains(QLatin1Char('{')))
        return sql;
    TExpander expander(sql, driver);
    return CollapseBlanks(expander.Expand(false), driver == dtMySQL);
}

TParsedSQL ParseNamedParams(const QString &sql, TDriverType driver)
{
    TParsedSQL result;
    const bool backslash = driver == dtMySQL;
    const qsizetype n = sql.size();
    result.Sql.reserve(n);
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const qsizetype end = SkipQuoted(sql, i, c, backslash && c != QLatin1Char('"'));
            result.Sql += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('[') && driver == dtMSSQL) {
            qsizetype end = sql.indexOf(QLatin1Char(']'), i);
            end = end < 0 ? n : end + 1;
            result.Sql += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            result.Sql += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            result.Sql += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n) {
            const QChar d = sql[i + 1];
            if (d == QLatin1Char(':')) {
                result.Sql += QLatin1String("::");
                i += 2;
                continue;
            }
            if (d.isLetter() || d == QLatin1Char('_')) {
                qsizetype j = i + 1;
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                    ++j;
                result.Names << sql.mid(i + 1, j - i - 1);
                result.Sql += QLatin1Char('?');
                i = j;
                continue;
            }
        }
        result.Sql += c;
        ++i;
    }
    return result;
}

QString QuoteSQLIdentifier(const QString &name, TDriverType driver)
{
    QString s = name;
    switch (driver) {
    case dtMSSQL:
        return QLatin1Char('[') + s.replace(QLatin1String("]"), QLatin1String("]]"))
            + QLatin1Char(']');
    case dtMySQL:
        return QLatin1Char('`') + s.replace(QLatin1String("`"), QLatin1String("``"))
            + QLatin1Char('`');
    default:
        return QLatin1Char('"') + s.replace(QLatin1String("\""), QLatin1String("\"\""))
            + QLatin1Char('"');
    }
}

} // namespace bvx
