#include "database/sql_script.h"

#include <QStringDecoder>

namespace bvx {
namespace {

bool LineIs(QStringView line, QLatin1String word)
{
    return line.trimmed().compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

QString DecodeScriptBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

QStringList SplitSQLScript(const QString &script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString cur;
    const QString s = QString(script).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const qsizetype n = s.size();
    bool lineStart = true;

    auto flush = [&]() {
        const QString stmt = cur.trimmed();
        if (!stmt.isEmpty())
            out << stmt;
        cur.clear();
    };

    for (qsizetype i = 0; i < n;) {
        if (lineStart) {
            qsizetype eol = s.indexOf(QLatin1Char('\n'), i);
            if (eol < 0)
                eol = n;
            const QStringView line = QStringView(s).mid(i, eol - i);
            const QStringView t = line.trimmed();
            if (LineIs(t, QLatin1String("GO"))) {
                flush();
                i = eol;
                continue;
            }
            if (t.startsWith(QLatin1String("delimiter "), Qt::CaseInsensitive)) {
                flush();
                term = t.mid(10).trimmed().toString();
                if (term.isEmpty())
                    term = QStringLiteral(";");
                i = eol;
                continue;
            }
            if (cur.trimmed().isEmpty() && t.startsWith(QLatin1String("SET TERM"), Qt::CaseInsensitive)) {
                QString rest = t.mid(8).trimmed().toString();
                if (rest.endsWith(term))
                    rest.chop(term.size());
                rest = rest.trimmed();
                if (!rest.isEmpty())
                    term = rest;
                cur.clear();
                i = eol;
                continue;
            }
            lineStart = false;
        }
        const QChar c = s[i];
        if (c == QLatin1Char('\n')) {
            cur += c;
            ++i;
            lineStart = true;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            cur += QStringView(s).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            qsizetype eol = s.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            cur += QLatin1Char(' ');
            continue;
        }
        if (QStringView(s).mid(i).startsWith(term)) {
            flush();
            i += term.size();
            continue;
        }
        cur += c;
        ++i;
    }
    flush();
    return out;
}

} // namespace bvx
