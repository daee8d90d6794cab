#include "foundation/codepage.h"

#include <QtGlobal>

#include <array>
#include <cerrno>
#include <iconv.h>

namespace bvx
{

namespace
{

struct Cp1252Table {
    std::array<char16_t, 256> toUnicode{};
    // The characters of bytes 0x80..0x9F, for the way back; all other bytes
    // equal their character code.
    std::array<char16_t, 32> high{};
};

// Decodes one byte through iconv; 0 when the code page does not assign it.
char16_t DecodeByte(iconv_t cd, unsigned char byte)
{
    char in[1] = {char(byte)};
    char16_t out[2] = {0, 0};
    char *inPtr = in;
    size_t inLeft = 1;
    char *outPtr = reinterpret_cast<char *>(out);
    size_t outLeft = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || outLeft != sizeof(out) - 2)
        return 0;
    return out[0];
}

const Cp1252Table &Table()
{
    static const Cp1252Table table = [] {
        Cp1252Table t;
        for (int b = 0; b < 256; ++b)
            t.toUnicode[b] = char16_t(b);
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
        if (cd == iconv_t(-1)) {
            qCritical("Windows-1252 converter not available; 8-bit text falls back to Latin-1");
        } else {
            for (int b = 0x80; b < 0x100; ++b) {
                if (const char16_t c = DecodeByte(cd, static_cast<unsigned char>(b)))
                    t.toUnicode[b] = c;
            }
            iconv_close(cd);
        }
        for (int b = 0x80; b < 0xA0; ++b)
            t.high[b - 0x80] = t.toUnicode[b];
        return t;
    }();
    return table;
}

} // namespace

QString AnsiToString(const QByteArray &bytes)
{
    const Cp1252Table &t = Table();
    QString r(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(r.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = t.toUnicode[static_cast<unsigned char>(bytes[i])];
    return r;
}

QByteArray StringToAnsi(const QString &text)
{
    const Cp1252Table &t = Table();
    QByteArray r;
    r.reserve(text.size());
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = s[i];
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            r.append(char(c));
            continue;
        }
        int byte = -1;
        for (int k = 0; k < 32; ++k) {
            if (t.high[k] == c) {
                byte = 0x80 + k;
                break;
            }
        }
        if (byte >= 0) {
            r.append(char(byte));
        } else {
            r.append('?');
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(s[i + 1]))
                ++i;
        }
    }
    return r;
}

} // namespace bvx
