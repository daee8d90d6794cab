#include "foundation/url_encoding.h"

#include "foundation/text_chars.h"

namespace bvx
{

QString URLEncode(const QString &S, bool BlankAsPlus, bool EncodeAmpAndQuestion,
                  bool KeepSlashAndColon)
{
    QString r;
    r.reserve(S.size() * 3);
    for (const QChar c : S) {
        const char16_t u = c.unicode();
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || u == u'\'' || u == u',' || u == u'-' ||
            u == u'.' || u == u'_') {
            r += c;
        } else if (u == u' ') {
            // Every blank is kept, also one after " &".
            r += BlankAsPlus ? u"+" : u"%20";
        } else if (u == u'&' || u == u'?') {
            if (EncodeAmpAndQuestion)
                r += u == u'&' ? u"%26" : u"%3F";
        } else if ((u == u'/' || u == u':') && KeepSlashAndColon) {
            r += c;
        } else {
            r += u'%' + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        }
    }
    return r;
}

QString URLDecode(const QString &S)
{
    QString r;
    r.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (S[i] == u'%' && i + 2 < S.size()) {
            bool ok = false;
            const int code = S.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && code >= 1 && code <= 255)
                r += QChar(code);
            i += 2;
            continue;
        }
        r += S[i];
    }
    return r;
}

} // namespace bvx
