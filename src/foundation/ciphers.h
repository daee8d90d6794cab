#pragma once
// File checksums, AES string ciphers and the keyed scrambling of stored
// texts. Keys and initialisation vectors are always supplied by the caller.
//
// The AES forms (CBC with zero fill, no padding of their own) and the XOR
// scrambling are the stored formats of existing files and shared databases;
// they are kept for reading and writing those formats only.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace bvx
{

// Standard CRC-32 of the file content; 0 when it is missing or unreadable.
std::uint32_t FileCRC32(const QString &FileName);

// UTF-8 of Plain, zero-filled to whole blocks, enciphered; Base64 without
// line breaks. The key size follows the byte length of Key (8-bit text):
// up to 16 AES-128, up to 24 AES-192, else AES-256.
QString EncryptStrAES(const QString &Plain, const QString &Key, const QString &IV);
// Inverse of EncryptStrAES; trailing zero bytes are stripped. A wrong key
// gives a meaningless text, not an error; a partial last block is ignored.
QString DecryptStrAES(const QString &Cipher, const QString &Key, const QString &IV);
// The same over the 8-bit form of Plain; empty input gives empty output.
QString EncryptStrAESBase64(const QString &Plain, const QString &Key, const QString &IV);
QString DecryptStrAESBase64(const QString &Cipher, const QString &Key, const QString &IV);
// EncryptStrAES / DecryptStrAES with empty output for empty input.
QString EncryptStr(const QString &Plain, const QString &Key, const QString &IV);
QString DecryptStr(const QString &Cipher, const QString &Key, const QString &IV);

// EncryptStr / DecryptStr for many texts under one key and IV: the key is
// converted and scheduled once. Not for use by several threads at once.
class TStrCipher
{
public:
    TStrCipher(const QString &Key, const QString &IV);
    ~TStrCipher();
    TStrCipher(const TStrCipher &) = delete;
    TStrCipher &operator=(const TStrCipher &) = delete;

    QString Encrypt(QStringView Plain) const;
    QString Decrypt(QStringView Cipher) const;

    struct TState; // the scheduled key, also behind EncryptStrAES

private:
    TState *fState;
};

// Reversible scrambling with a key of 8-bit characters: the Base64 text of
// the UTF-8 bytes XORed with the key, followed by a length trailer.
QString ScrambleStr(const QString &S, const QString &Key);
// Inverse of ScrambleStr; throws EConvertError when the trailer is invalid.
QString UnscrambleStr(const QString &S, const QString &Key);
// Only the XOR stage of UnscrambleStr (no Base64 decoding).
QString UnscrambleXorText(const QString &S, const QString &Key);
// S is Base64 of UTF-8 text that goes through UnscrambleXorText.
QString UnscrambleBase64Str(const QString &S, const QString &Key);
// S is Base64 of bytes XORed with the key starting at its second byte.
QString UnscrambleBytesStr(const QString &S, const QString &Key);

// Base64 of Bytes as text (standard alphabet, "=" fill), with CR LF after
// every 76 characters when LineBreaks: the encoder of the stored formats.
QString Base64Text(const QByteArray &Bytes, bool LineBreaks);

} // namespace bvx
