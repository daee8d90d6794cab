#include "macros/macro_cipher.h"

#include "macros/macro_syntax.h"
#include "macros/macro_table.h"

#include <openssl/evp.h>

#include <memory>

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

using TCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool RunCipher(bool encrypt, const QByteArray &in, QByteArray &out)
{
    const auto &k = MacroCipherKeys();
    TCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                          reinterpret_cast<const unsigned char *>(k.Key.constData()),
                          reinterpret_cast<const unsigned char *>(k.IV.constData()),
                          encrypt ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    out.resize(in.size() + 16);
    int n = 0, m = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n,
                         reinterpret_cast<const unsigned char *>(in.constData()),
                         int(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + n, &m) != 1)
        return false;
    out.resize(n + m);
    return true;
}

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
    QByteArray in = Plain.toUtf8();
    if (in.size() % 16)
        in.append(QByteArray(16 - in.size() % 16, '\0'));
    QByteArray out;
    if (!RunCipher(true, in, out))
        return Plain;
    return QString::fromLatin1(out.toBase64());
}

QString DecryptMacroStretch(const QString &Cipher)
{
    if (Cipher.isEmpty())
        return QString();
    const auto r = QByteArray::fromBase64Encoding(Cipher.toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.isEmpty() || r.decoded.size() % 16)
        return Cipher;
    QByteArray out;
    if (!RunCipher(false, r.decoded, out))
        return Cipher;
    while (!out.isEmpty() && out.back() == '\0')
        out.chop(1);
    return QString::fromUtf8(out);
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
