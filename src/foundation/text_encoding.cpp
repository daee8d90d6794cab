#include "foundation/text_encoding.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/text_chars.h"

#include <QUuid>

#include <algorithm>

namespace bvx
{

namespace
{

QByteArray EncodeLines(const QByteArray &data)
{
    const QByteArray flat = data.toBase64();
    QByteArray r;
    r.reserve(flat.size() + flat.size() / 76 * 2);
    for (qsizetype i = 0; i < flat.size(); i += 76) {
        if (i > 0)
            r.append("\r\n", 2);
        r.append(flat.mid(i, 76));
    }
    return r;
}

QByteArray DecodeLines(QByteArray text)
{
    text.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return QByteArray::fromBase64(text);
}

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

void Base64EncodeStream(QIODevice &Input, QIODevice &Output)
{
    Output.write(EncodeLines(Input.readAll()));
}

void Base64DecodeStream(QIODevice &Input, QIODevice &Output)
{
    Output.write(DecodeLines(Input.readAll()));
}

QString Base64EncodeStr(const QString &S)
{
    return QString::fromLatin1(EncodeLines(S.toUtf8()));
}

QString Base64DecodeStr(const QString &S)
{
    return QString::fromUtf8(DecodeLines(S.toLatin1()));
}

QByteArray Base64DecodeToBytes(const QByteArray &S)
{
    return DecodeLines(S);
}

QString Utf8EncodeStr(const QString &S)
{
    return AnsiToString(S.toUtf8());
}

QByteArray HexToUtf16BEText(QStringView S)
{
    QByteArray bytes;
    bytes.reserve(S.size() / 2 + 1);
    for (qsizetype i = 0; i < S.size(); i += 2) {
        const int hi = HexValue(S[i]);
        if (hi < 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid hex digit").arg(S[i]));
        if (i + 1 == S.size()) {
            bytes.append(char(hi));
            break;
        }
        const int lo = HexValue(S[i + 1]);
        if (lo < 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid hex digit").arg(S[i + 1]));
        bytes.append(char(hi * 16 + lo));
    }
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype k = 0; k < text.size(); ++k)
        text[k] = QChar(char16_t((uchar(bytes[2 * k]) << 8) | uchar(bytes[2 * k + 1])));
    return StringToAnsi(text);
}

bool IsHexStr(QStringView S, int Count)
{
    const qsizetype n = (Count <= 0 || Count > S.size()) ? S.size() : Count;
    return std::all_of(S.begin(), S.begin() + n, IsAsciiHexDigit);
}

bool IsBase64Block(const QByteArray &B)
{
    if (B.isEmpty() || B.size() % 4 != 0)
        return false;
    for (char c : B) {
        const bool ok = c == 0 || c == '\r' || c == '\n' || c == '+' || c == '/' || c == '=' ||
                        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!ok)
            return false;
    }
    return true;
}

QString EncodeSpacesForURL(QStringView S)
{
    QString r = S.toString();
    r.replace(QLatin1Char(' '), QLatin1String("%20"));
    return r;
}

QString NewGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace bvx
