#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/value_codec.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Sets the writer modes for one scope and clears them afterwards.
class ModeScope
{
public:
    ModeScope(bool Encrypted, bool Escaped)
    {
        EncryptedValueMode = Encrypted;
        EscapedValueMode = Escaped;
    }
    ~ModeScope()
    {
        EncryptedValueMode = false;
        EscapedValueMode = false;
    }
};

// The text between the element's opening and closing tags.
QString Inner(const QString &Element, const QString &Tag)
{
    const qsizetype open = Element.indexOf(u'>') + 1;
    const qsizetype close = Element.lastIndexOf(QStringLiteral("</") + Tag + u'>');
    return Element.mid(open, close - open);
}

} // namespace

TEST(WriteXMLElement, ElementShapes)
{
    const ModeScope none(false, false);
    struct Case {
        const char *value;
        bool open, close, encode, withLength;
        const char *expected;
    };
    const Case cases[] = {
        {"v", true, true, false, false, "<t>v</t>\r\n"},
        {"v", true, false, false, false, "<t>v"},
        {"", true, false, false, false, "<t>\r\n"},
        {"", true, true, false, false, "<t></t>\r\n"},
        {"v", false, true, false, false, "</t>\r\n"},
        {"", false, false, false, false, ""},
        {"abc", true, true, false, true, "<t l=\"3\">abc</t>\r\n"},
        {"", true, true, true, true, "<t></t>\r\n"},
        {"a", true, true, true, true, "<t l=\"4\">YQ==</t>\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WriteXMLElement(QStringLiteral("t"), QString::fromUtf8(c.value), c.open, c.close,
                                  c.encode, c.withLength),
                  QString::fromUtf8(c.expected))
            << c.value << c.open << c.close << c.encode << c.withLength;
}

TEST(WriteXMLElement, EncodingFollowsWriterModes)
{
    {
        const ModeScope escaped(false, true);
        EXPECT_EQ(
            WriteXMLElement(QStringLiteral("name"), QStringLiteral("a<b"), true, true, true, false),
            QStringLiteral("<name>a&lt;b</name>\r\n"));
    }
    {
        const ModeScope none(false, false);
        const QString value = QString(57, u'x') + QStringLiteral("ä"); // 59 UTF-8 bytes
        const QString w = WriteXMLElement(QStringLiteral("v"), value, true, true, true, true);
        const QString inner = Inner(w, QStringLiteral("v"));
        EXPECT_EQ(inner.indexOf(QStringLiteral("\r\n")), 76);
        EXPECT_EQ(inner.count(QStringLiteral("\r\n")), 1);
        EXPECT_TRUE(w.startsWith(QStringLiteral("<v l=\"%1\">").arg(inner.size())));
        EXPECT_EQ(DecodeStoredValue(inner, 3), value);
        // 57 bytes fill one line exactly: no break.
        EXPECT_FALSE(
            WriteXMLElement(QStringLiteral("v"), QString(57, u'x'), true, true, true, false)
                .contains(QStringLiteral("==\r\n<")));
    }
    {
        // Encryption wins over escaping.
        const ModeScope both(true, true);
        const QString w =
            WriteXMLElement(QStringLiteral("v"), QStringLiteral("a<b"), true, true, true, false);
        EXPECT_EQ(Inner(w, QStringLiteral("v")),
                  EncryptStrAES(QStringLiteral("a<b"), GetCodecKey(), GetCodecIV()));
    }
}

TEST(DecodeStoredValue, RoundTripsWriterOutput)
{
    const QStringList values = {QStringLiteral("plain"),   QStringLiteral("<a & 'b' \"c\">"),
                                QStringLiteral("Größe €"), QString::fromUtf8("\xF0\x9F\x98\x80"),
                                QString(300, u'q'),        QStringLiteral("line\r\nbreak")};
    for (const QString &v : values) {
        {
            const ModeScope none(false, false);
            const QString w = WriteXMLElement(QStringLiteral("v"), v, true, true, true, false);
            EXPECT_EQ(DecodeStoredValue(Inner(w, QStringLiteral("v")), 3), v);
        }
        {
            // An 8-bit reader delivers the UTF-8 bytes of the file one per character.
            const ModeScope escaped(false, true);
            const QString w = WriteXMLElement(QStringLiteral("v"), v, true, true, true, false);
            const QString asRead = AnsiToString(Inner(w, QStringLiteral("v")).toUtf8());
            EXPECT_EQ(DecodeStoredValue(asRead, 4), v);
        }
        {
            const ModeScope encrypted(true, false);
            const QString w = WriteXMLElement(QStringLiteral("v"), v, true, true, true, false);
            EXPECT_EQ(DecodeStoredValue(Inner(w, QStringLiteral("v")), 5), v);
        }
    }
}

TEST(DecodeStoredValue, HandBuiltOldEncodingsAndPlainNumbers)
{
    const QString key = GetBuiltinKey();
    // 1: the XOR stage of the scrambling, as UTF-8, in Base64.
    const QString value = QStringLiteral("user1");
    QString xored;
    for (qsizetype i = 0; i < value.size(); ++i)
        xored += QChar(char16_t(value[i].unicode() ^ key[i % key.size()].unicode()));
    xored += QStringLiteral("5") + QChar(1);
    EXPECT_EQ(DecodeStoredValue(QString::fromLatin1(xored.toUtf8().toBase64()), 1), value);

    // 2: UTF-8 bytes combined with the key from its second byte on.
    QByteArray bytes = QStringLiteral("pässwort").toUtf8();
    const QByteArray k = StringToAnsi(key);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ k[(i + 1) % k.size()]);
    EXPECT_EQ(DecodeStoredValue(QString::fromLatin1(bytes.toBase64()), 2),
              QStringLiteral("pässwort"));

    // 0 and unknown numbers only unescape.
    for (int enc : {0, 6, 7, -1, 99})
        EXPECT_EQ(DecodeStoredValue(QStringLiteral("YQ== &lt;x&gt;"), enc),
                  QStringLiteral("YQ== <x>"))
            << enc;
}

TEST(WriteXMLElementBytes, RawBytesPerMode)
{
    const QByteArray raw("{\\rtf1 \xE4<}", 10);
    {
        const ModeScope none(false, false);
        EXPECT_EQ(WriteXMLElementBytes(QStringLiteral("r"), raw, true, true, false, false),
                  QStringLiteral("<r>") + AnsiToString(raw) + QStringLiteral("</r>\r\n"));
        const QString w = WriteXMLElementBytes(QStringLiteral("r"), raw, true, true, true, false);
        EXPECT_EQ(Base64DecodeAnsi(Inner(w, QStringLiteral("r"))), raw);
    }
    {
        const ModeScope escaped(false, true);
        const QString w = WriteXMLElementBytes(QStringLiteral("r"), raw, true, true, true, false);
        EXPECT_EQ(Inner(w, QStringLiteral("r")), XMLEscape(AnsiToString(raw)));
    }
    {
        const ModeScope encrypted(true, false);
        const QString w = WriteXMLElementBytes(QStringLiteral("r"), raw, true, true, true, false);
        EXPECT_EQ(StringToAnsi(DecodeStoredValue(Inner(w, QStringLiteral("r")), 5)), raw);
    }
}

TEST(XMLEscape, EntitiesBothWays)
{
    EXPECT_EQ(XMLEscape(QStringLiteral("a&b<c>d\"e'f")),
              QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&apos;f"));
    EXPECT_EQ(XMLEscape(QStringLiteral("plain")), QStringLiteral("plain"));
    struct Case {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {"&amp;amp;", "&amp;"}, // one level only
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#38; &#x26;", "&#38; &#x26;"}, // numeric references stay
        {"a & b", "a & b"},
        {"&unknown; &amp;", "&unknown; &"},
        {"& stray &lt;", "& stray <"}, // a stray "&" does not hide a later entity
        {"tail &amp", "tail &amp"},
        {"&&amp;", "&&"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XMLUnescape(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Base64Helpers, LinesAndEmptyInput)
{
    EXPECT_EQ(Base64DecodeUtf8(QString()), QString());
    EXPECT_EQ(Base64EncodeAnsi(QByteArray()), QString());
    EXPECT_EQ(Base64EncodeBytesStr(QByteArray()), QString());
    const QByteArray bytes(120, '\xAB');
    const QString enc = Base64EncodeAnsi(bytes);
    EXPECT_EQ(enc, Base64EncodeBytesStr(bytes));
    EXPECT_EQ(enc.split(QStringLiteral("\r\n")).size(), 3); // 160 characters
    EXPECT_EQ(Base64DecodeAnsi(enc), bytes);
    EXPECT_EQ(Base64DecodeUtf8(QStringLiteral("w6Q=")), QStringLiteral("ä"));
}

TEST(DetectStreamEncoding, ByteOrderMarks)
{
    struct Case {
        QByteArray bytes;
        TStreamEncoding expected;
    };
    const Case cases[] = {
        {QByteArray("\xEF\xBB\xBF<a>b", 7), TStreamEncoding::Utf8},
        {QByteArray("\xFF\xFE<\0a\0", 6), TStreamEncoding::Utf16LE},
        {QByteArray("\xFE\xFF\0<\0a", 6), TStreamEncoding::Utf16BE},
        {QByteArray("<xml>\r\n"), TStreamEncoding::Ansi},
    };
    for (const Case &c : cases) {
        QBuffer b;
        b.setData(c.bytes);
        b.open(QIODevice::ReadOnly);
        EXPECT_EQ(DetectStreamEncoding(b), c.expected);
        EXPECT_EQ(b.pos(), 6);
    }
    QBuffer shortStream;
    shortStream.setData("<a/>");
    shortStream.open(QIODevice::ReadOnly);
    EXPECT_THROW(DetectStreamEncoding(shortStream), EQozFileError);
}
