#include "foundation/web_texts.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace bvx
{

namespace
{

QString Md5Of(const QByteArray &Bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace

QString MD5Hex(const QString &Text)
{
    QByteArray ascii;
    ascii.reserve(Text.size());
    for (const QChar c : Text)
        ascii.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    return Md5Of(ascii);
}

QString MD5HexUtf8(const QString &Text)
{
    return Md5Of(Text.toUtf8());
}

QString BrToCRLF(const QString &Text)
{
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    QString s = Text;
    return s.replace(br, QStringLiteral("\r\n"));
}

QString LineBreaksToPlus(const QString &Text)
{
    QString s = Text;
    s.replace(QLatin1String("\r\n"), QLatin1String("+"));
    s.replace(u'\n', u'+');
    s.replace(u'\r', u'+');
    s.replace(u'&', u'+');
    s.replace(u' ', u'+');
    return s;
}

QString UnescapeJSONQuotes(const QString &Text)
{
    QString s = Text;
    s.replace(QLatin1String("\\u0026quot;"), QLatin1String("\""));
    s.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return s;
}

} // namespace bvx
