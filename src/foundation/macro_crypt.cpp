#include "foundation/macro_crypt.h"

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"

#include <array>

namespace bvx
{

namespace
{

constexpr std::array<QStringView, 6> kExcluded{u"insert", u"msgbox",          u"embed",
                                               u"docgen", u"formphrasecombo", u"setphrase"};
constexpr qsizetype kOldExcludedCount = 2;

const QStringView kEscapeMacro = u"\\\\\\";
const QStringView kEscapeVariable = u"\\";

// Scanning works on 1-based positions over S.
class TMacroScanner
{
public:
    explicit TMacroScanner(const QString &S) : fS(S), fLen(S.size()) {}

    // S holds Token at P and the text before it is not Escape.
    bool TokenAt(QStringView Token, qsizetype P, QStringView Escape) const
    {
        if (P < 1 || P + Token.size() - 1 > fLen)
            return false;
        if (QStringView(fS).mid(P - 1, Token.size()) != Token)
            return false;
        const qsizetype e = Escape.size();
        return P <= e || QStringView(fS).mid(P - 1 - e, e) != Escape;
    }

    // Next macro ("{#") or variable ("{{") start at or after From; 0 for none.
    qsizetype NextStart(qsizetype From, bool &IsVariable) const
    {
        for (qsizetype p = qMax<qsizetype>(From, 1); p <= fLen; ++p) {
            if (TokenAt(u"{#", p, kEscapeMacro)) {
                IsVariable = false;
                return p;
            }
            if (TokenAt(u"{{", p, kEscapeVariable)) {
                // "{{#" without a variable end is a brace before a macro.
                if (p + 2 <= fLen && fS[p + 1] == u'#' && End(p + 2, true) == 0)
                    continue;
                IsVariable = true;
                return p;
            }
        }
        return 0;
    }

    // Position of the end of the item whose content starts at From (the "}"
    // of a macro, the first brace of a variable's "}}"); 0 when unbalanced.
    qsizetype End(qsizetype From, bool IsVariable) const
    {
        int depth = 0;
        bool inVariable = false;
        qsizetype p = From;
        while (p <= fLen) {
            if (TokenAt(u"{{", p, kEscapeVariable)) {
                ++depth;
                inVariable = true;
                p += 2;
            } else if (!IsVariable && !inVariable && TokenAt(u"}", p, kEscapeMacro)) {
                if (depth == 0)
                    return p;
                --depth;
                p += 1;
            } else if (TokenAt(u"}}", p, kEscapeVariable)) {
                inVariable = false;
                if (depth == 0)
                    return p;
                --depth;
                p += 2;
            } else if (TokenAt(u"{#", p, kEscapeMacro)) {
                ++depth;
                p += 2;
            } else {
                p += 1;
            }
        }
        return 0;
    }

private:
    const QString &fS;
    qsizetype fLen;
};

struct TWalk {
    bool Encrypt;
    bool IsRtf;
    qsizetype ExcludedCount;
    QString Key;
    QString IV;

    QString Cipher(QStringView Piece) const
    {
        const QString piece = Piece.toString();
        return Encrypt ? EncryptStr(piece, Key, IV) : DecryptStr(piece, Key, IV);
    }

    bool Excluded(QStringView Name) const
    {
        for (qsizetype i = 0; i < ExcludedCount; ++i)
            if (Name == kExcluded[size_t(i)])
                return true;
        return false;
    }

    QString Run(const QString &S, bool InMacro) const
    {
        const qsizetype c = IsRtf ? 1 : 0;
        const QStringView closing = IsRtf ? QStringView(u"\\}") : QStringView(u"}");
        // Text from 1-based From through To.
        const auto span = [&S](qsizetype From, qsizetype To) {
            return From > To ? QStringView() : QStringView(S).mid(From - 1, To - From + 1);
        };
        const TMacroScanner scan(S);
        QString out;
        out.reserve(S.size() + S.size() / 2);
        qsizetype index = 1;
        bool isVariable = false;
        qsizetype a = scan.NextStart(1, isVariable);
        qsizetype b = a > 0 ? scan.End(a + 2, isVariable) : 0;
        while (a > 0 && b > 0) {
            if (isVariable) {
                out += span(index, b + 1);
                index = b + 2;
            } else {
                // The first blank at or after a counts only before the end.
                const qsizetype blank = QStringView(S).mid(a - 1, b - a + 1).indexOf(u' ');
                const qsizetype space = blank < 0 ? 0 : a + blank;
                // In RTF a macro ends with "\}"; a bare "}" there closes an RTF
                // group, so the item is copied as it stands rather than cut short.
                const bool closed = !IsRtf || S[b - 2] == u'\\';
                if (a < space && space < b && closed) {
                    const QString name = span(a + 2, space - 1).toString().toLower();
                    if (Excluded(name)) {
                        out += span(index, b);
                    } else {
                        if (InMacro) {
                            out += Cipher(span(index, a - 1 - c));
                            out += span(a - c, space);
                        } else {
                            out += span(index, space);
                        }
                        out += Run(span(space + 1, b - 1 - c).toString(), true);
                        out += closing;
                    }
                } else {
                    out += span(index, b);
                }
                index = b + 1;
            }
            a = scan.NextStart(index, isVariable);
            b = a > 0 ? scan.End(a + 2, isVariable) : 0;
        }
        const QStringView rest = span(index, S.size());
        if (InMacro)
            out += Cipher(rest);
        else
            out += rest;
        return out;
    }
};

} // namespace

QString EncryptMacroText(const QString &S, bool InMacro, bool IsRtf)
{
    const TWalk walk{true, IsRtf, qsizetype(kExcluded.size()), GetMacroKey(), GetCodecIV()};
    return walk.Run(S, InMacro);
}

QString DecryptMacroText(const QString &S, bool InMacro, bool IsRtf, bool OldExclusions)
{
    const TWalk walk{false, IsRtf, OldExclusions ? kOldExcludedCount : qsizetype(kExcluded.size()),
                     GetMacroKey(), GetCodecIV()};
    return walk.Run(S, InMacro);
}

QString UpdEncryptMacroText(const QString &S, bool IsRtf)
{
    return EncryptMacroText(DecryptMacroText(S, false, IsRtf, true), false, IsRtf);
}

} // namespace bvx
