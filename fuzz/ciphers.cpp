// The AES and scrambling forms of stored texts with damaged cipher text:
// the first byte picks the key length, the rest is the stored form.
#include "fuzz_target.h"

#include "foundation/ciphers.h"

using namespace bvx;

// Feeds damaged cipher text to eight decrypting and unscrambling functions. The first byte modulo
// 5 selects the key, so a 7 selects index 2, the 16-character one; empty input returns early
// because it has no such byte. The remaining bytes are decoded once as Latin-1 and once as UTF-8,
// and both strings go through all eight calls. Each call has its own refusal wrapper, and the IV
// never varies.
BVX_FUZZ_TARGET
{
    if (Size == 0)
        return 0;
    static const QString keys[] = {QString(), QStringLiteral("k"),
                                   QStringLiteral("0123456789abcdef"),
                                   QStringLiteral("0123456789abcdefghijklmn"),
                                   QStringLiteral("0123456789abcdef0123456789abcdefXYZ")};
    const QString &key = keys[Data[0] % std::size(keys)];
    const QString iv = QStringLiteral("fedcba9876543210");
    const QString text = fuzz::Latin1(Data + 1, Size - 1);
    const QString utf8 = fuzz::Utf8(Data + 1, Size - 1);
    for (const QString &s : {text, utf8}) {
        fuzz::Refusable([&] { (void)DecryptStr(s, key, iv); });
        fuzz::Refusable([&] { (void)DecryptStrAES(s, key, iv); });
        fuzz::Refusable([&] { (void)DecryptStrAESBase64(s, key, iv); });
        fuzz::Refusable([&] { (void)TStrCipher(key, iv).Decrypt(s); });
        fuzz::Refusable([&] { (void)UnscrambleStr(s, key); });
        fuzz::Refusable([&] { (void)UnscrambleXorText(s, key); });
        fuzz::Refusable([&] { (void)UnscrambleBase64Str(s, key); });
        fuzz::Refusable([&] { (void)UnscrambleBytesStr(s, key); });
    }
    return 0;
}
