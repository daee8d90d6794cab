/*
 * Turns one SQL text written for several database kinds into the text for one driver, and rewrites
 * named parameters as "?" marks. ExpandSQLTemplate runs TExpander over the text, which keeps the
 * parts for the driver's kind, and then CollapseBlanks closes the gaps left behind.
 * ParseNamedParams is a separate scan and expands no templates. Each scan steps over quoted text
 * with SkipQuoted, so braces, blanks and colons inside a literal stay as they are. Only for MySQL
 * may a backslash escape a character in a literal.
 */
#include "database/sql_template.h"

#include <algorithm>

namespace bvx {
namespace {

// Index just past the literal that starts at i (a quote character).
qsizetype SkipQuoted(const QString &s, qsizetype i, QChar quote, bool backslashEscapes)
{
    // A doubled quote belongs to the literal and does not end it: for 'it''s' at 0 the result is
    // 7, the length of the whole literal. If the closing quote is missing, the result is the
    // text's length, so callers copy the rest as it stands and their loops end.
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

// Compares without regard to case. Near the end of the text the slice is shorter than what, so the
// answer is false and nothing is read past the end.
bool StartsAt(const QString &s, qsizetype i, QLatin1String what)
{
    return QStringView(s).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Recursive expander for one text and one driver. An object serves for one pass, since fPos moves
// forward and is not reset.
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
        if (!inBlock)
            out.reserve(fText.size());
        // The size and the character pointer stay valid for the whole loop because the text is not
        // changed while it is read.
        const qsizetype n = fText.size();
        const QChar *text = fText.constData();
        while (fPos < n) {
            // Plain text up to the next literal or brace goes over in one piece.
            qsizetype run = fPos;
            while (run < n && text[run] != QLatin1Char('\'') && text[run] != QLatin1Char('{'))
                ++run;
            if (run > fPos) {
                out.append(text + fPos, run - fPos);
                fPos = run;
                continue;
            }
            const QChar c = text[fPos];
            if (c == QLatin1Char('\'')) {
                const qsizetype end = SkipQuoted(fText, fPos, c, fBackslash);
                out += QStringView(fText).mid(fPos, end - fPos);
                fPos = end;
                continue;
            }
            if (c == QLatin1Char('{')) {
                // Only a nested call takes "{fi}" as its end. At the outer level it matches no
                // template and is copied as ordinary text.
                if (inBlock && StartsAt(fText, fPos, QLatin1String("{fi}"))) {
                    fPos += 4;
                    return out;
                }
                if (StartsAt(fText, fPos, QLatin1String("{IF "))) {
                    // Without a closing brace the "{" is not a template and falls through to be
                    // copied as a character.
                    const qsizetype close = fText.indexOf(QLatin1Char('}'), fPos);
                    if (close > 0) {
                        // The 4 is the length of "{IF ". For "{IF FB}" at position 0, close is 6
                        // and two characters from position 4 give "FB".
                        const QString kind = fText.mid(fPos + 4, close - fPos - 4).trimmed();
                        fPos = close + 1;
                        // The block is expanded even when its kind does not match, because this
                        // call is what moves fPos past the matching "{fi}", nested blocks
                        // included. If "{fi}" is missing, the block reaches to the end of the
                        // text.
                        const QString inner = Expand(true);
                        if (kind.compare(fKind, Qt::CaseInsensitive) == 0)
                            out += inner;
                        continue;
                    }
                }
                if (StartsAt(fText, fPos, QLatin1String("{iif"))) {
                    const qsizetype end = IifEnd(fPos + 4);
                    if (end > 0) {
                        // The chosen value is added as it stands. It is not scanned again, so a
                        // template inside it would not be expanded.
                        out += IifValue(QStringView(fText).mid(fPos + 4, end - fPos - 4));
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
        // A "}" counts only outside quotes and with no parenthesis open. Testing depth <= 0
        // instead of == 0 lets a body with a surplus ")" still find its end.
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

    // The value paired with the connection's kind in "kind, value, ...".
    QString IifValue(QStringView body) const
    {
        // Takes off one optional pair of outer parentheses, so that the commas between the items
        // are at depth 0.
        body = body.trimmed();
        if (body.startsWith(QLatin1Char('(')) && body.endsWith(QLatin1Char(')')))
            body = body.mid(1, body.size() - 2);
        const QString text = body.toString();
        qsizetype itemStart = 0;
        int index = 0;
        int depth = 0;
        bool match = false;
        const qsizetype n = text.size();
        // The loop runs one step past the end and sees a made-up comma there, which closes the
        // last item even if a parenthesis is still open.
        for (qsizetype i = 0; i <= n;) {
            const QChar c = i < n ? text[i] : QLatin1Char(',');
            if (i < n && (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))) {
                i = SkipQuoted(text, i, c, false);
                continue;
            }
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            if (c == QLatin1Char(',') && (depth == 0 || i == n)) {
                const QStringView item = QStringView(text).mid(itemStart, i - itemStart).trimmed();
                // Items with an even index are kinds, those with an odd index are values. With
                // fKind "MSSQL", the body "FB, 1, MSSQL, f(a, b)" gives no match at item 0, passes
                // over item 1, matches at item 2 and returns "f(a, b)", whose inner comma is at
                // depth 1 and does not split it.
                if (index % 2 == 0)
                    match = i < n && item.compare(fKind, Qt::CaseInsensitive) == 0;
                else if (match)
                    return item.toString();
                ++index;
                itemStart = i + 1;
            }
            ++i;
        }
        // No pair for this kind: the whole iif disappears from the statement.
        return {};
    }

    // Held by reference, so the text must outlive the expander.
    const QString &fText;
    QString fKind;
    bool fBackslash;
    // Read position shared by the nested Expand calls; each one goes on where the last one
    // stopped.
    qsizetype fPos = 0;
};

QString CollapseBlanks(const QString &s, bool backslash)
{
    // The result is never longer than the input, so a buffer of the same size is enough and is cut
    // to the written length at the end.
    QString out(s.size(), Qt::Uninitialized);
    QChar *w = out.data();
    QChar *const begin = w;
    const QChar *r = s.constData();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = r[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = SkipQuoted(s, i, c, backslash);
            std::copy(r + i, r + end, w);
            w += end - i;
            i = end;
            continue;
        }
        // Drops a blank at the start or after another blank; w == begin is tested first so that
        // w[-1] is not read before the buffer. Only the space character collapses, while tabs and
        // line breaks inside the text stay.
        if (c == QLatin1Char(' ') && (w == begin || w[-1] == QLatin1Char(' '))) {
            ++i;
            continue;
        }
        *w++ = c;
        ++i;
    }
    out.truncate(w - begin);
    return out.trimmed();
}

} // namespace

QString ExpandSQLTemplate(const QString &sql, TDriverType driver)
{
    // A statement without a brace is returned unchanged, so its runs of blanks are not collapsed
    // either.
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
        // Bracketed names are recognised for MS SQL only; with the other drivers "[" is copied
        // like any other character.
        if (c == QLatin1Char('[') && driver == dtMSSQL) {
            qsizetype end = sql.indexOf(QLatin1Char(']'), i);
            end = end < 0 ? n : end + 1;
            result.Sql += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        // The line break that ends the comment is not part of the copied piece. The next round
        // copies it, so the text after it does not become part of the comment.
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
            // Both colons are taken together. Otherwise the second one in "a::text" would start a
            // parameter named "text".
            if (d == QLatin1Char(':')) {
                result.Sql += QLatin1String("::");
                i += 2;
                continue;
            }
            // A name must start with a letter or an underscore, so the colon in 12:30 stays. For
            // ":id_1," the loop stops at the comma, Names gets "id_1" and the text gets "?".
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
    // Works on a copy, since replace changes the string in place. Only the closing character is
    // doubled: a]b becomes [a]]b] for MS SQL.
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
