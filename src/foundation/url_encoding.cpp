#include "foundation/url_encoding.h"

#include "foundation/text_chars.h"

namespace bvx
{

namespace
{

// One character (UTF-16 unit or byte) of the encoders; Prev1/Prev2 are the
// two characters before it.
void EncodeOne(QString &r, char16_t u, char16_t Prev1, char16_t Prev2, bool BlankAsPlus,
               bool EncodeAmpAndQuestion, bool KeepSlashAndColon, int MinDigits)
{
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'\'' ||
        u == u',' || u == u'-' || u == u'.' || u == u'_') {
        r += QChar(u);
    } else if (u == u' ') {
        if (!EncodeAmpAndQuestion && Prev1 == u'&' && Prev2 == u' ')
            return; // goes with the left-out "&" of " & "
        r += BlankAsPlus ? u"+" : u"%20";
    } else if (u == u'&' || u == u'?') {
        if (EncodeAmpAndQuestion)
            r += u == u'&' ? u"%26" : u"%3F";
    } else if ((u == u'/' || u == u':') && KeepSlashAndColon) {
        r += QChar(u);
    } else {
        r += u'%' + QString::number(u, 16).toUpper().rightJustified(MinDigits, u'0');
    }
}

// Length of the valid UTF-8 sequence at Bytes[i], 0 when there is none.
int Utf8SequenceAt(const QByteArray &Bytes, qsizetype i)
{
    const auto b = [&](qsizetype k) { return uchar(Bytes[k]); };
    const uchar lead = b(i);
    int n = 0;
    uchar lo = 0x80, hi = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0)
            lo = 0xA0;
        else if (lead == 0xED)
            hi = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (i + n > Bytes.size())
        return 0;
    if (b(i + 1) < lo || b(i + 1) > hi)
        return 0;
    for (int k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    return n;
}

void FlushRun(QString &r, QByteArray &Run)
{
    for (qsizetype i = 0; i < Run.size();) {
        const int n = Utf8SequenceAt(Run, i);
        if (n > 0) {
            r += QString::fromUtf8(Run.constData() + i, n);
            i += n;
        } else {
            r += QChar(uchar(Run[i]));
            ++i;
        }
    }
    Run.clear();
}

} // namespace

QString URLEncode(const QString &S, bool BlankAsPlus, bool EncodeAmpAndQuestion,
                  bool KeepSlashAndColon)
{
    QString r;
    r.reserve(S.size() * 3);
    char16_t prev1 = 0, prev2 = 0;
    for (const QChar c : S) {
        EncodeOne(r, c.unicode(), prev1, prev2, BlankAsPlus, EncodeAmpAndQuestion, KeepSlashAndColon, 2);
        prev2 = prev1;
        prev1 = c.unicode();
    }
    return r;
}

QString URLEncodeBytes(const QByteArray &Bytes, bool BlankAsPlus, bool KeepSlashAndColon)
{
    QString r;
    r.reserve(Bytes.size() * 3);
    char16_t prev1 = 0, prev2 = 0;
    for (const char ch : Bytes) {
        const char16_t u = uchar(ch);
        EncodeOne(r, u, prev1, prev2, BlankAsPlus, false, KeepSlashAndColon, 2);
        prev2 = prev1;
        prev1 = u;
    }
    return r;
}

QString URLDecode(const QString &S)
{
    QString r;
    r.reserve(S.size());
    QByteArray run; // escaped bytes in a row
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (S[i] == u'%' && i + 2 < S.size()) {
            const int h = HexDigitValue(S[i + 1]), l = HexDigitValue(S[i + 2]);
            if (h >= 0 && l >= 0 && (h * 16 + l) != 0)
                run.append(char(h * 16 + l));
            i += 2;
            continue;
        }
        FlushRun(r, run);
        r += S[i];
    }
    FlushRun(r, run);
    return r;
}

} // namespace bvx
