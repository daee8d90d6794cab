#include "foundation/value_codec.h"

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <algorithm>
#include <array>

namespace bvx
{

bool EncryptedValueMode = false;
bool EscapedValueMode = false;

namespace
{

struct Entity {
    QChar Char;
    QStringView Text;
};

constexpr std::array<Entity, 5> kEntities{{
    {u'&', u"&amp;"},
    {u'<', u"&lt;"},
    {u'>', u"&gt;"},
    {u'"', u"&quot;"},
    {u'\'', u"&apos;"},
}};

QString Base64Lines(const QByteArray &Bytes)
{
    return Base64Text(Bytes, true);
}

QByteArray FromBase64(QByteArray Text)
{
    Text.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return QByteArray::fromBase64(Text);
}

QString EncodeValue(const QString &Value)
{
    if (EncryptedValueMode)
        return EncryptStrAES(Value, GetCodecKey(), GetCodecIV());
    if (EscapedValueMode)
        return XMLEscape(Value);
    return Base64Lines(Value.toUtf8());
}

QString BuildElement(const QString &Tag, const QString &Written, bool HasValue, bool Open,
                     bool Close, bool WithLength)
{
    QString r;
    r.reserve(Written.size() + 2 * Tag.size() + 24);
    if (Open && HasValue) {
        r += u'<';
        r += Tag;
        if (WithLength) {
            r += QLatin1String(" l=\"");
            r += QString::number(Written.size());
            r += u'"';
        }
        r += u'>';
        r += Written;
    } else if (Open) {
        r += u'<';
        r += Tag;
        r += u'>';
        if (!Close)
            r += QLatin1String("\r\n");
    }
    if (Close) {
        r += QLatin1String("</");
        r += Tag;
        r += QLatin1String(">\r\n");
    }
    return r;
}

} // namespace

QString WriteXMLElement(const QString &Tag, const QString &Value, bool Open, bool Close,
                        bool Encode, bool WithLength)
{
    const bool hasValue = !Value.isEmpty();
    QString written;
    if (Open && hasValue)
        written = Encode ? EncodeValue(Value) : Value;
    return BuildElement(Tag, written, hasValue, Open, Close, WithLength);
}

QString WriteXMLElementBytes(const QString &Tag, const QByteArray &Value, bool Open, bool Close,
                             bool Encode, bool WithLength)
{
    const bool hasValue = !Value.isEmpty();
    QString written;
    if (Open && hasValue) {
        if (!Encode)
            written = AnsiToString(Value);
        else if (EncryptedValueMode || EscapedValueMode)
            written = EncodeValue(AnsiToString(Value));
        else
            written = Base64Lines(Value);
    }
    return BuildElement(Tag, written, hasValue, Open, Close, WithLength);
}

QString DecodeStoredValue(const QString &S, int EncType)
{
    switch (EncType) {
    case 1:
        return UnscrambleBase64Str(S, GetBuiltinKey());
    case 2:
        return UnscrambleBytesStr(S, GetBuiltinKey());
    case 3:
        return Base64DecodeUtf8(S);
    case 4:
        return XMLUnescape(QString::fromUtf8(StringToAnsi(S)));
    case 5:
        return DecryptStrAES(S, GetCodecKey(), GetCodecIV());
    default:
        return XMLUnescape(S);
    }
}

// The entity of a character that needs one, else null. Long texts (a mail's
// body) pass through here, so the test is one comparison for most characters.
static const QStringView *EntityOf(char16_t C)
{
    static const QStringView kTexts[] = {u"&amp;", u"&lt;", u"&gt;", u"&quot;", u"&apos;"};
    if (C > u'>')
        return nullptr;
    switch (C) {
    case u'&':
        return &kTexts[0];
    case u'<':
        return &kTexts[1];
    case u'>':
        return &kTexts[2];
    case u'"':
        return &kTexts[3];
    case u'\'':
        return &kTexts[4];
    default:
        return nullptr;
    }
}

QString XMLEscape(const QString &S)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(S.utf16());
    const qsizetype n = S.size();
    // Branch-free, so that the compiler can take many characters at a time.
    qsizetype extra = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        extra += 4 * (c == u'&') + 3 * (c == u'<') + 3 * (c == u'>') + 5 * (c == u'"') +
                 5 * (c == u'\'');
    }
    if (extra == 0)
        return S;
    // Written straight into the result: runs without entities whole.
    QString r(n + extra, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(r.data());
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView *e = EntityOf(p[i]);
        if (!e)
            continue;
        out = std::copy(p + run, p + i, out);
        out = std::copy(e->utf16(), e->utf16() + e->size(), out);
        run = i + 1;
    }
    std::copy(p + run, p + n, out);
    return r;
}

QString XMLUnescape(const QString &S)
{
    if (!S.contains(u'&'))
        return S;
    QString r;
    r.reserve(S.size());
    qsizetype i = 0;
    while (i < S.size()) {
        const qsizetype amp = S.indexOf(u'&', i);
        if (amp < 0) {
            r += QStringView(S).mid(i);
            break;
        }
        r += QStringView(S).mid(i, amp - i);
        const qsizetype semi = S.indexOf(u';', amp + 1);
        // A candidate runs from the "&" to the next ";" and holds no other "&".
        const qsizetype nextAmp = S.indexOf(u'&', amp + 1);
        bool matched = false;
        if (semi >= 0 && (nextAmp < 0 || nextAmp > semi)) {
            const QStringView candidate = QStringView(S).mid(amp, semi - amp + 1);
            for (const Entity &e : kEntities) {
                if (candidate == e.Text) {
                    r += e.Char;
                    i = semi + 1;
                    matched = true;
                    break;
                }
            }
        }
        if (!matched) {
            r += u'&';
            i = amp + 1;
        }
    }
    return r;
}

QString Base64DecodeUtf8(const QString &S)
{
    if (S.isEmpty())
        return {};
    return QString::fromUtf8(FromBase64(S.toLatin1()));
}

QByteArray Base64DecodeAnsi(const QString &S)
{
    return FromBase64(S.toLatin1());
}

QString Base64EncodeAnsi(const QByteArray &B)
{
    return Base64Lines(B);
}

QString Base64EncodeBytesStr(const QByteArray &B)
{
    return Base64Lines(B);
}

TStreamEncoding DetectStreamEncoding(QIODevice &Stream)
{
    char head[6];
    if (Stream.read(head, 6) != 6)
        throw EQozFileError(QStringLiteral("Stream read error"));
    const auto b = [&](int i) { return static_cast<unsigned char>(head[i]); };
    if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF)
        return TStreamEncoding::Utf8;
    if (b(0) == 0xFF && b(1) == 0xFE)
        return TStreamEncoding::Utf16LE;
    if (b(0) == 0xFE && b(1) == 0xFF)
        return TStreamEncoding::Utf16BE;
    return TStreamEncoding::Ansi;
}

} // namespace bvx
