/*
 * Enciphers or deciphers text inside macro parameters and leaves macro names, braces and variables
 * readable. TMacroScanner finds the start and the matching end of an item; TWalk copies or ciphers
 * the text around it and calls itself on the parameter of each macro it enters. Both directions
 * share this walk and differ in the cipher call and in how many names are excluded, so a text must
 * be deciphered with the list it was enciphered with. ReencodeRVFMacros hands the macros of a
 * formatted document to a callback, collects the changes and then writes them back.
 */
#include "foundation/macro_crypt.h"

#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include <vector>

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"

#include <algorithm>
#include <array>

namespace bvx
{

namespace
{

// The order counts: the earlier form uses the first kOldExcludedCount entries, so "insert" and
// "msgbox" must stay in front. Names must be in lower case, because Excluded compares them with a
// lower-cased name.
constexpr std::array<QStringView, 6> kExcluded{u"insert", u"msgbox",          u"embed",
                                               u"docgen", u"formphrasecombo", u"setphrase"};
constexpr qsizetype kOldExcludedCount = 2;

// Scanning works on 1-based positions over S. A macro token ("{#", "}") is
// escaped by three backslashes before it, a variable token ("{{", "}}") by one.
class TMacroScanner
{
public:
    // Keeps a bare pointer into the text, which must outlive the scanner.
    explicit TMacroScanner(QStringView S) : fS(S.utf16()), fLen(S.size()) {}

    // Next macro ("{#") or variable ("{{") start at or after From; 0 for none.
    qsizetype NextStart(qsizetype From, bool &IsVariable) const
    {
        // Stops one short of the end, since an opener needs two characters; an empty text is not
        // read at all.
        for (qsizetype p = qMax<qsizetype>(From, 1); p < fLen; ++p) {
            if (At(p) != u'{')
                continue;
            const char16_t next = At(p + 1);
            if (next == u'#' && !MacroEscaped(p)) {
                IsVariable = false;
                return p;
            }
            // In "{{#a b}" no "}}" follows, so position 1 is passed over and the macro is found at
            // 2.
            if (next == u'{' && !VariableEscaped(p)) {
                // "{{#" without a variable end is a brace before a macro.
                if (p + 2 <= fLen && At(p + 2) == u'#' && End(p + 2, true) == 0)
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
        // Counts the items opened inside this one. In "{#a {#b c} d}", scanned from 3, it rises at
        // 5 and falls at 10, and the brace at 13 is returned.
        int depth = 0;
        // While set, a single "}" is plain text and only "}}" closes something.
        bool inVariable = false;
        qsizetype p = From;
        while (p <= fLen) {
            const char16_t c = At(p);
            // The last character has no follower; NUL matches none of the tokens.
            const char16_t next = p < fLen ? At(p + 1) : u'\0';
            if (c == u'{' && next == u'{' && !VariableEscaped(p)) {
                ++depth;
                inVariable = true;
                p += 2;
            } else if (c == u'}' && !IsVariable && !inVariable && !MacroEscaped(p)) {
                if (depth == 0)
                    return p;
                --depth;
                // One step, not two: in "{#a {#b c}}" the adjacent braces close two different
                // macros.
                p += 1;
            } else if (c == u'}' && next == u'}' && !VariableEscaped(p)) {
                inVariable = false;
                if (depth == 0)
                    return p;
                --depth;
                p += 2;
            } else if (c == u'{' && next == u'#' && !MacroEscaped(p)) {
                ++depth;
                p += 2;
            } else {
                p += 1;
            }
        }
        return 0;
    }

private:
    char16_t At(qsizetype P) const { return fS[P - 1]; }
    bool MacroEscaped(qsizetype P) const
    {
        // P > 3 also keeps the three look-backs inside the text, as P - 3 is then at least 1.
        return P > 3 && At(P - 1) == u'\\' && At(P - 2) == u'\\' && At(P - 3) == u'\\';
    }
    bool VariableEscaped(qsizetype P) const { return P > 1 && At(P - 1) == u'\\'; }

    const char16_t *fS;
    qsizetype fLen;
};

// The settings and the cipher of one call, set up once and shared by all nested runs.
struct TWalk {
    bool Encrypt;
    bool IsRtf;
    qsizetype ExcludedCount;
    TStrCipher Cipher;

    TWalk(bool Encrypt, bool IsRtf, qsizetype ExcludedCount)
        : Encrypt(Encrypt), IsRtf(IsRtf), ExcludedCount(ExcludedCount), Cipher(GetMacroKey(), GetCodecIV())
    {
    }

    void AddCipher(QStringView Piece, QString &Out) const
    {
        Out += Encrypt ? Cipher.Encrypt(Piece) : Cipher.Decrypt(Piece);
    }

    // Name compared as its lower-case form; ASCII names without a copy.
    bool Excluded(QStringView Name) const
    {
        const bool ascii = std::all_of(Name.begin(), Name.end(), [](QChar ch) { return ch.unicode() < 0x80; });
        const QString lower = ascii ? QString() : Name.toString().toLower();
        // ExcludedCount picks the current or the earlier list by its length.
        for (qsizetype i = 0; i < ExcludedCount; ++i) {
            const QStringView n = kExcluded[size_t(i)];
            if (ascii ? Name.compare(n, Qt::CaseInsensitive) == 0 : lower == n)
                return true;
        }
        return false;
    }

    QString Run(QStringView S, bool InMacro) const
    {
        QString out;
        // The extra half makes room for enciphered pieces, which are longer than their text; the
        // string still grows when that is not enough.
        out.reserve(S.size() + S.size() / 2);
        Run(S, InMacro, out);
        return out;
    }

    void Run(QStringView S, bool InMacro, QString &out) const
    {
        // In RTF a backslash stands before each macro brace. c is the length of that backslash,
        // which must stay out of the ciphered text.
        const qsizetype c = IsRtf ? 1 : 0;
        const QStringView closing = IsRtf ? QStringView(u"\\}") : QStringView(u"}");
        // Text from 1-based From through To.
        const auto span = [S](qsizetype From, qsizetype To) {
            // From lies beyond To when two items touch; the piece between them is then empty.
            return From > To ? QStringView() : S.mid(From - 1, To - From + 1);
        };
        const TMacroScanner scan(S);
        // First position not yet written to out; each branch below must move it past what it has
        // copied.
        qsizetype index = 1;
        bool isVariable = false;
        qsizetype a = scan.NextStart(1, isVariable);
        qsizetype b = a > 0 ? scan.End(a + 2, isVariable) : 0;
        // An unbalanced item gives b = 0 and ends the loop; the text from index on is then handled
        // as the rest.
        while (a > 0 && b > 0) {
            if (isVariable) {
                // b is the first brace of "}}", so the copy runs through b + 1 and goes on at b +
                // 2.
                out += span(index, b + 1);
                index = b + 2;
            } else {
                // The first blank at or after a counts only before the end.
                const qsizetype blank = S.mid(a - 1, b - a + 1).indexOf(u' ');
                // Back to a 1-based position: in "{#a b}" a is 1, the blank has offset 3 and space
                // is 4.
                const qsizetype space = blank < 0 ? 0 : a + blank;
                // In RTF a macro ends with "\}"; a bare "}" there closes an RTF
                // group, so the item is copied as it stands rather than cut short.
                const bool closed = !IsRtf || S[b - 2] == u'\\';
                // A macro without a blank, such as "{#name}", has no parameter and is copied as it
                // stands.
                if (a < space && space < b && closed) {
                    if (Excluded(span(a + 2, space - 1))) {
                        // Copied whole: macros nested in an excluded one are not entered either.
                        out += span(index, b);
                    } else {
                        if (InMacro) {
                            // Text before a nested macro is a cipher piece of its own; it ends
                            // before the RTF backslash, which is copied with the name.
                            AddCipher(span(index, a - 1 - c), out);
                            out += span(a - c, space);
                        } else {
                            out += span(index, space);
                        }
                        // For "{#a b}" this is the span from 5 to 5, "b"; the output is "{#a ",
                        // the ciphered "b" and the closing brace.
                        Run(span(space + 1, b - 1 - c), true, out);
                        out += closing;
                    }
                } else {
                    out += span(index, b);
                }
                // Resuming behind the end keeps nested items, already handled by the inner run,
                // from being found again.
                index = b + 1;
            }
            a = scan.NextStart(index, isVariable);
            b = a > 0 ? scan.End(a + 2, isVariable) : 0;
        }
        const QStringView rest = span(index, S.size());
        if (InMacro)
            AddCipher(rest, out);
        else
            out += rest;
    }
};

} // namespace

QString EncryptMacroText(const QString &S, bool InMacro, bool IsRtf)
{
    const TWalk walk(true, IsRtf, qsizetype(kExcluded.size()));
    return walk.Run(S, InMacro);
}

QString DecryptMacroText(const QString &S, bool InMacro, bool IsRtf, bool OldExclusions)
{
    const TWalk walk(false, IsRtf, OldExclusions ? kOldExcludedCount : qsizetype(kExcluded.size()));
    return walk.Run(S, InMacro);
}

QString UpdEncryptMacroText(const QString &S, bool IsRtf)
{
    // Deciphering with the two-name list and enciphering with the full one leaves the parameters
    // of the four later names plain.
    return EncryptMacroText(DecryptMacroText(S, false, IsRtf, true), false, IsRtf);
}

} // namespace bvx

// ------------------------------------------------------------ formatted data

namespace bvx
{

bool ReencodeRVFMacros(QByteArray &RVFData, const std::function<bool(QString &Text)> &Callback)
{
    if (!Callback || !IsRTF(RVFData))
        return false;
    try {
        RichDocument doc;
        if (!ReadRTF(doc, RVFData).Ok)
            return false;
        constexpr int kLocalMacroLabel = -221;
        struct Edit {
            TRichItem Item;
            QString Value;
            bool IsTag;
        };
        std::vector<Edit> edits;
        // Edits are collected first, because changing the document during the walk would move the
        // items still to come.
        ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
            const bool macroTag = it.Tag.startsWith(QLatin1String("[MACRO]"));
            if (it.Kind == TRichItemKind::Text && macroTag) {
                QString t = it.Text;
                if (Callback(t) && t != it.Text)
                    edits.push_back({it, t, false});
            } else if (it.Kind == TRichItemKind::Label && it.StyleNo == kLocalMacroLabel && !macroTag) {
                QString t = it.Tag;
                if (Callback(t) && t != it.Tag)
                    edits.push_back({it, t, true});
            }
        });
        if (edits.empty())
            return false;
        // Backwards, so that a text of another length does not shift the positions of edits still
        // to do. This relies on items having been visited in rising position.
        for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
            QTextCursor c(doc.Document());
            c.setPosition(e->Item.Position);
            c.setPosition(e->Item.EndPosition(), QTextCursor::KeepAnchor);
            if (e->IsTag) {
                QTextCharFormat f = e->Item.Format;
                // A label keeps its shown text; its new value goes into the tag property of the
                // format.
                f.setProperty(richprop::Tag, e->Value);
                c.setCharFormat(f);
            } else {
                c.insertText(e->Value, e->Item.Format);
            }
        }
        const QByteArray out = WriteRTF(doc, {}, false, IsNativeRTF(RVFData));
        if (out.isEmpty())
            return false;
        RVFData = out;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace bvx
