#include "macros/macro_cipher.h"

#include "foundation/ciphers.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"

namespace bvx
{

TMacroCipherKeys &MacroCipherKeys()
{
    static TMacroCipherKeys k{QByteArray::fromHex("6d14621579bc093b3222abc8c95e3aa2"),
                              QByteArray::fromHex("56a2689bdcdf77b349b783e50c08e95f")};
    return k;
}

void SetMacroCipherKeys(const QByteArray &Key, const QByteArray &IV)
{
    if (Key.size() == 16 && IV.size() == 16)
        MacroCipherKeys() = {Key, IV};
}

namespace
{

template <typename F>
QString Walk(const QString &Text, bool Inner, bool RtfMode, F stretch)
{
    const QString close = RtfMode ? u"\\}"_qs : u"}"_qs;
    const int K = RtfMode ? 1 : 0;
    auto mid = [&Text](int from, int to) { // 1-based, inclusive
        return from > to ? QString() : Text.mid(from - 1, to - from + 1);
    };
    QString out;
    int index = 1;
    bool isVar = false;
    int a = FindNextMacroStart(Text, 1, isVar);
    int b = a > 0 ? FindMacroEnd(Text, a + 2, isVar) : 0;
    while (a > 0 && b > 0) {
        // A variable ends with both of its braces.
        if (isVar)
            b = qMin(b + 1, int(Text.size()));
        const qsizetype blank = Text.indexOf(u' ', a - 1);
        const int p = blank < 0 ? 0 : int(blank) + 1;
        if (!isVar && p > a && p < b) {
            const QString name = mid(a + 2, p - 1);
            if (IsPhraseRefMacroName(name)) {
                out += mid(index, b);
            } else {
                if (Inner) {
                    out += stretch(mid(index, a - 1 - K));
                    out += mid(a - K, p);
                } else {
                    out += mid(index, p);
                }
                out += Walk(mid(p + 1, b - 1 - K), true, RtfMode, stretch);
                out += close;
            }
        } else {
            out += mid(index, b);
        }
        index = b + 1;
        a = FindNextMacroStart(Text, index, isVar);
        b = a > 0 ? FindMacroEnd(Text, a + 2, isVar) : 0;
    }
    const QString rest = mid(index, int(Text.size()));
    out += Inner ? stretch(rest) : rest;
    return out;
}

} // namespace

QString EncryptMacroStretch(const QString &Plain)
{
    if (Plain.isEmpty())
        return QString();
    const auto &k = MacroCipherKeys();
    try {
        return EncryptStr(Plain, AnsiToString(k.Key), AnsiToString(k.IV));
    } catch (const Error &) {
        return Plain;
    }
}

QString DecryptMacroStretch(const QString &Cipher)
{
    if (Cipher.isEmpty())
        return QString();
    // Only Base64 of whole blocks was written by EncryptMacroStretch.
    const auto r = QByteArray::fromBase64Encoding(Cipher.toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.isEmpty() || r.decoded.size() % 16)
        return Cipher;
    const auto &k = MacroCipherKeys();
    try {
        // Plain text of an older row may look like Base64 of whole blocks; it
        // deciphers into bytes that do not encipher back to it.
        const QString plain = DecryptStr(Cipher, AnsiToString(k.Key), AnsiToString(k.IV));
        return EncryptMacroStretch(plain) == Cipher ? plain : Cipher;
    } catch (const Error &) {
        return Cipher;
    }
}

QString EncryptMacroParams(const QString &Text, bool Inner, bool RtfMode)
{
    return Walk(Text, Inner, RtfMode, EncryptMacroStretch);
}

QString DecryptMacroParams(const QString &Text, bool Inner, bool RtfMode)
{
    return Walk(Text, Inner, RtfMode, DecryptMacroStretch);
}

} // namespace bvx
