#include "foundation/text_delimiters.h"

#include "foundation/text_chars.h"

namespace bvx
{

QString EncodeDelimiterChars(const QString &S)
{
    QString r;
    r.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        switch (c.unicode()) {
        case 0:
            r += QLatin1String("#0");
            break;
        case 9:
            r += QLatin1String("#9");
            break;
        case 10:
            r += QLatin1String("#10");
            break;
        case 13:
            r += QLatin1String("#13");
            break;
        case '#':
            // Only a following digit could turn "#" into a code.
            if (i + 1 < S.size() && IsAsciiDigit(S[i + 1]))
                r += QLatin1String("#35");
            else
                r += c;
            break;
        default:
            r += c;
        }
    }
    return r;
}

QString DecodeDelimiterChars(const QString &S)
{
    static const struct {
        const char *Code;
        char16_t Char;
    } codes[] = {{"#10", 10}, {"#13", 13}, {"#35", '#'}, {"#0", 0}, {"#9", 9}};
    QString r;
    r.reserve(S.size());
    qsizetype i = 0;
    while (i < S.size()) {
        bool done = false;
        if (S[i] == QLatin1Char('#')) {
            for (const auto &c : codes) {
                const QLatin1String code(c.Code);
                if (QStringView(S).mid(i).startsWith(code)) {
                    r += QChar(c.Char);
                    i += code.size();
                    done = true;
                    break;
                }
            }
        }
        if (!done)
            r += S[i++];
    }
    return r;
}

} // namespace bvx
