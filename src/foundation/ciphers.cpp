#include "foundation/ciphers.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/text_encoding.h"

#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <memory>

namespace bvx
{

namespace
{

// Zero bytes appended up to the next multiple of N; an empty input becomes N zeros.
QByteArray FillZeros(QByteArray B, qsizetype N)
{
    const qsizetype rest = B.size() % N;
    if (B.isEmpty())
        B.fill('\0', N);
    else if (rest != 0)
        B.append(N - rest, '\0');
    return B;
}

void StripTrailingZeros(QByteArray &B)
{
    qsizetype n = B.size();
    while (n > 0 && B[n - 1] == '\0')
        --n;
    B.truncate(n);
}

// Fetched once: an implicit fetch on every initialisation costs more than
// enciphering a short text.
const EVP_CIPHER *CipherForKeyLength(qsizetype KeyLength)
{
    static EVP_CIPHER *const c128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    static EVP_CIPHER *const c192 = EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr);
    static EVP_CIPHER *const c256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    if (KeyLength <= 16)
        return c128 ? c128 : EVP_aes_128_cbc();
    if (KeyLength <= 24)
        return c192 ? c192 : EVP_aes_192_cbc();
    return c256 ? c256 : EVP_aes_256_cbc();
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

} // namespace

// AES-CBC without padding under one key and IV; the key is scheduled once
// per direction and only the IV is reset for each text.
struct TStrCipher::TState {
    TState(QByteArray KeyBytes, const QByteArray &IVBytes)
        : KeyLength(KeyBytes.size()), Key(FillZeros(KeyBytes, 32)), IV(FillZeros(IVBytes, 16))
    {
        OPENSSL_cleanse(KeyBytes.data(), size_t(KeyBytes.size()));
    }
    ~TState() { OPENSSL_cleanse(Key.data(), size_t(Key.size())); }

    // In place over the whole blocks of Data; a partial last block is dropped.
    QByteArray Run(bool Encrypt, QByteArray Data)
    {
        const qsizetype whole = Data.size() - Data.size() % 16;
        if (whole != Data.size())
            Data.truncate(whole);
        unsigned char *buf = reinterpret_cast<unsigned char *>(Data.data());
        int written = 0;
        int finalLen = 0;
        bool ok = Start(Encrypt);
        EVP_CIPHER_CTX *ctx = Ctx[Encrypt ? 1 : 0].get();
        ok = ok && (whole == 0 || EVP_CipherUpdate(ctx, buf, &written, buf, int(whole)) == 1);
        ok = ok && EVP_CipherFinal_ex(ctx, buf + written, &finalLen) == 1;
        if (!ok)
            throw Error(QStringLiteral("AES cipher failed"));
        Data.truncate(written + finalLen);
        return Data;
    }

    bool Start(bool Encrypt)
    {
        auto &ctx = Ctx[Encrypt ? 1 : 0];
        const auto *iv = reinterpret_cast<const unsigned char *>(IV.constData());
        if (ctx)
            return EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, nullptr, iv, Encrypt ? 1 : 0) == 1;
        ctx.reset(EVP_CIPHER_CTX_new());
        const bool ok = ctx &&
                        EVP_CipherInit_ex(ctx.get(), CipherForKeyLength(KeyLength), nullptr,
                                          reinterpret_cast<const unsigned char *>(Key.constData()), iv,
                                          Encrypt ? 1 : 0) == 1 &&
                        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1;
        if (!ok)
            ctx.reset();
        return ok;
    }

    qsizetype KeyLength;
    QByteArray Key;
    QByteArray IV;
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> Ctx[2];
};

namespace
{

QByteArray AesCbc(bool Encrypt, QByteArray Data, QByteArray KeyBytes, const QByteArray &IVBytes)
{
    TStrCipher::TState state(std::move(KeyBytes), IVBytes);
    return state.Run(Encrypt, std::move(Data));
}

// Two Base64 characters for every 12 bits.
struct Base64Pairs {
    char16_t pair[4096][2];
    Base64Pairs()
    {
        static const char alphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 4096; ++i) {
            pair[i][0] = char16_t(alphabet[i >> 6]);
            pair[i][1] = char16_t(alphabet[i & 63]);
        }
    }
};

const Base64Pairs &Pairs()
{
    static const Base64Pairs pairs;
    return pairs;
}

// Encodes N bytes (a multiple of 3 except for the last group) into Out.
char16_t *EncodeGroups(const unsigned char *In, qsizetype N, char16_t *Out)
{
    const auto &p = Pairs().pair;
    qsizetype i = 0;
    for (; i + 3 <= N; i += 3) {
        const unsigned v = (unsigned(In[i]) << 16) | (unsigned(In[i + 1]) << 8) | In[i + 2];
        Out[0] = p[v >> 12][0];
        Out[1] = p[v >> 12][1];
        Out[2] = p[v & 0xFFF][0];
        Out[3] = p[v & 0xFFF][1];
        Out += 4;
    }
    if (i < N) {
        const unsigned v = (unsigned(In[i]) << 16) | (i + 1 < N ? unsigned(In[i + 1]) << 8 : 0u);
        Out[0] = p[v >> 12][0];
        Out[1] = p[v >> 12][1];
        Out[2] = i + 1 < N ? p[v & 0xFFF][0] : u'=';
        Out[3] = u'=';
        Out += 4;
    }
    return Out;
}

QByteArray FromBase64(const QByteArray &Text)
{
    QByteArray t = Text;
    t.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return QByteArray::fromBase64(t);
}

} // namespace

std::uint32_t FileCRC32(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(chunk.data(), chunk.size());
        if (n < 0)
            return 0;
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(n));
    }
    return std::uint32_t(crc);
}

QString Base64Text(const QByteArray &Bytes, bool LineBreaks)
{
    const qsizetype n = Bytes.size();
    const qsizetype chars = (n + 2) / 3 * 4;
    const qsizetype lines = (chars + 75) / 76;
    QString out(chars + (LineBreaks && lines > 1 ? (lines - 1) * 2 : 0), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    const unsigned char *s = reinterpret_cast<const unsigned char *>(Bytes.constData());
    if (!LineBreaks) {
        EncodeGroups(s, n, d);
        return out;
    }
    // 57 bytes make one line of 76 characters.
    for (qsizetype i = 0; i < n; i += 57) {
        if (i > 0) {
            *d++ = u'\r';
            *d++ = u'\n';
        }
        d = EncodeGroups(s + i, qMin<qsizetype>(57, n - i), d);
    }
    return out;
}

QString EncryptStrAES(const QString &Plain, const QString &Key, const QString &IV)
{
    QByteArray data = FillZeros(Plain.toUtf8(), 16);
    data = AesCbc(true, std::move(data), StringToAnsi(Key), StringToAnsi(IV));
    return Base64Text(data, false);
}

QString DecryptStrAES(const QString &Cipher, const QString &Key, const QString &IV)
{
    QByteArray plain =
        AesCbc(false, FromBase64(StringToAnsi(Cipher)), StringToAnsi(Key), StringToAnsi(IV));
    StripTrailingZeros(plain);
    return QString::fromUtf8(plain);
}

QString EncryptStrAESBase64(const QString &Plain, const QString &Key, const QString &IV)
{
    if (Plain.isEmpty())
        return {};
    QByteArray data = FillZeros(StringToAnsi(Plain), 16);
    data = AesCbc(true, std::move(data), StringToAnsi(Key), StringToAnsi(IV));
    return Base64Text(data, false);
}

QString DecryptStrAESBase64(const QString &Cipher, const QString &Key, const QString &IV)
{
    if (Cipher.isEmpty())
        return {};
    QByteArray plain =
        AesCbc(false, FromBase64(StringToAnsi(Cipher)), StringToAnsi(Key), StringToAnsi(IV));
    StripTrailingZeros(plain);
    return AnsiToString(plain);
}

QString EncryptStr(const QString &Plain, const QString &Key, const QString &IV)
{
    return Plain.isEmpty() ? QString() : EncryptStrAES(Plain, Key, IV);
}

QString DecryptStr(const QString &Cipher, const QString &Key, const QString &IV)
{
    return Cipher.isEmpty() ? QString() : DecryptStrAES(Cipher, Key, IV);
}

TStrCipher::TStrCipher(const QString &Key, const QString &IV)
    : fState(new TState(StringToAnsi(Key), StringToAnsi(IV)))
{
}

TStrCipher::~TStrCipher()
{
    delete fState;
}

QString TStrCipher::Encrypt(QStringView Plain) const
{
    if (Plain.isEmpty())
        return {};
    return Base64Text(fState->Run(true, FillZeros(Plain.toUtf8(), 16)), false);
}

QString TStrCipher::Decrypt(QStringView Cipher) const
{
    if (Cipher.isEmpty())
        return {};
    QByteArray plain = fState->Run(false, FromBase64(StringToAnsi(Cipher.toString())));
    StripTrailingZeros(plain);
    return QString::fromUtf8(plain);
}

QString ScrambleStr(const QString &S, const QString &Key)
{
    if (S.isEmpty() || Key.isEmpty())
        return {};
    const QByteArray d = Base64EncodeStr(S).toLatin1();
    const QByteArray k = StringToAnsi(Key);
    const qsizetype n = d.size();
    const qsizetype m = k.size();
    QByteArray out(qMax(n, m), Qt::Uninitialized);
    if (n > m) {
        for (qsizetype j = 0; j < n; ++j)
            out[j] = char(d[j] ^ k[j % m]);
    } else {
        for (qsizetype j = 0; j < m; ++j)
            out[j] = char((j < n ? d[j] : d[0]) ^ k[j]);
    }
    const QString count = QString::number(n);
    return AnsiToString(out) + count + QChar(char16_t(count.size()));
}

QString UnscrambleXorText(const QString &S, const QString &Key)
{
    if (S.isEmpty() || Key.isEmpty())
        return {};
    const QByteArray b = StringToAnsi(S);
    const QByteArray k = StringToAnsi(Key);
    const qsizetype t = static_cast<unsigned char>(b.back());
    const qsizetype dataEnd = b.size() - 1 - t;
    if (t == 0 || dataEnd < 0)
        throw EConvertError(QStringLiteral("Scrambled text has no valid length trailer"));
    const QByteArray digits = b.mid(dataEnd, t);
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    bool allDigits = true;
    for (char c : digits)
        allDigits = allDigits && c >= '0' && c <= '9';
    if (!ok || !allDigits)
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(digits)));
    if (n > dataEnd)
        throw EConvertError(QStringLiteral("Scrambled text is shorter than its length trailer"));
    QString out(qsizetype(n), Qt::Uninitialized);
    for (qsizetype j = 0; j < n; ++j)
        out[j] = QChar(char16_t(static_cast<unsigned char>(b[j] ^ k[j % k.size()])));
    return out;
}

QString UnscrambleStr(const QString &S, const QString &Key)
{
    if (S.isEmpty() || Key.isEmpty())
        return {};
    return QString::fromUtf8(FromBase64(UnscrambleXorText(S, Key).toLatin1()));
}

QString UnscrambleBase64Str(const QString &S, const QString &Key)
{
    return UnscrambleXorText(QString::fromUtf8(FromBase64(S.toLatin1())), Key);
}

QString UnscrambleBytesStr(const QString &S, const QString &Key)
{
    QByteArray b = FromBase64(S.toLatin1());
    const QByteArray k = StringToAnsi(Key);
    if (!k.isEmpty())
        for (qsizetype i = 0; i < b.size(); ++i)
            b[i] = char(b[i] ^ k[(i + 1) % k.size()]);
    return QString::fromUtf8(b);
}

} // namespace bvx
