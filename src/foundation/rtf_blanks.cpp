/*
 * Removes blanks and line ends at the edges of an RTF text by cutting source ranges. ShownTokens
 * reads the source once and lists the ranges that show something. RemoveRtfEdgeBlanks marks tokens
 * from both ends of that list and copies the source between the marked ones. The copy relies on
 * tokens being in source order without overlap. TrimRtfLastPar works on the raw characters alone.
 */
#include "foundation/rtf_blanks.h"

#include "foundation/text_chars.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace bvx
{

namespace
{

enum class TKind { Blank, Par, Line, Other };

// A shown character, paragraph mark or line break of the document text, as
// the source range that writes it (with a control word's delimiter).
struct TToken {
    qsizetype Start;
    qsizetype End;
    TKind Kind;
};

bool OneOf(QStringView Word, const auto &Words)
{
    return std::any_of(std::begin(Words), std::end(Words),
                       [Word](std::string_view w) { return Word == QLatin1StringView(w); });
}

// Groups that are not document text when they start with this word.
constexpr std::array<std::string_view, 30> kDestinations = {
    "fonttbl",   "colortbl",  "stylesheet", "info",      "listtable", "listoverridetable",
    "revtbl",    "rsidtbl",   "generator",  "pict",      "object",    "header",
    "headerl",   "headerr",   "headerf",    "footer",    "footerl",   "footerr",
    "footerf",   "footnote",  "xmlnstbl",   "themedata", "colorschememapping",
    "datastore", "latentstyles", "pgdsctbl", "fldinst",  "filetbl",   "nonshppict",
    "userprops"};

// Control words that write a character other than a blank or a line end.
constexpr std::array<std::string_view, 20> kTextWords = {
    "tab",     "emdash",  "endash",    "emspace",   "enspace", "qmspace", "bullet",
    "lquote",  "rquote",  "ldblquote", "rdblquote", "zwj",     "zwnj",    "ltrmark",
    "rtlmark", "cell",    "nestcell",  "row",       "sect",    "page"};

std::vector<TToken> ShownTokens(QStringView s)
{
    struct TGroup {
        int Uc = 1;       // characters of a \u fallback
        bool Hidden = false;
    };
    std::vector<TToken> out;
    // The first entry stands for text outside all braces and is not popped, so back() is valid
    // even with surplus closing braces.
    std::vector<TGroup> groups{TGroup{}};
    bool groupStart = false; // right after "{"
    int fallback = 0;        // \u fallback characters still to skip
    const qsizetype n = s.size();

    // One character-like element; fallback characters of a \u are dropped.
    auto add = [&](qsizetype a, qsizetype b, TKind k) {
        // Elements in a hidden group use up the fallback count too.
        if (fallback > 0) {
            --fallback;
            return;
        }
        if (!groups.back().Hidden)
            out.push_back({a, b, k});
    };

    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        if (c == u'{' || c == u'}') {
            if (c == u'{')
                groups.push_back(groups.back());
            else if (groups.size() > 1)
                groups.pop_back();
            groupStart = c == u'{';
            fallback = 0;
            ++i;
            continue;
        }
        // Raw line ends show nothing in RTF. They leave groupStart set, so a control word on the
        // next line still counts as the first of its group.
        if (c == u'\r' || c == u'\n') {
            ++i;
            continue;
        }
        const bool atGroupStart = std::exchange(groupStart, false);
        if (c != u'\\') {
            add(i, i + 1, c == u' ' ? TKind::Blank : TKind::Other);
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break;
        const QChar d = s[i + 1];
        if (IsAsciiLetter(d)) {
            qsizetype j = i + 1;
            while (j < n && IsAsciiLetter(s[j]))
                ++j;
            const QStringView word = s.sliced(i + 1, j - i - 1);
            // A "-" belongs to the word only when digits follow; in "\par-x" it is text, and k
            // goes back to j below.
            qsizetype k = j < n && s[j] == u'-' ? j + 1 : j;
            const qsizetype digits = k;
            while (k < n && IsAsciiDigit(s[k]))
                ++k;
            const bool hasParam = k > digits;
            if (!hasParam)
                k = j;
            const int param = hasParam ? s.sliced(j, k - j).toInt() : 0;
            // One blank after a control word is its delimiter and part of its range. In "\par  x"
            // only the second blank is a Blank token.
            const qsizetype end = k < n && s[k] == u' ' ? k + 1 : k;
            if (atGroupStart && OneOf(word, kDestinations))
                groups.back().Hidden = true;
            if (word == u"bin" && hasParam) {
                // The raw bytes after \bin may contain braces or backslashes, so they are jumped
                // over unread, at most to the end of the text.
                i = std::min(n, end + std::max(param, 0));
                continue;
            }
            if (word == u"uc" && hasParam)
                groups.back().Uc = std::max(param, 0);
            if (word == u"u" && hasParam) {
                add(i, end, TKind::Other);
                fallback = groups.back().Uc;
            } else if (word == u"par") {
                add(i, end, TKind::Par);
            } else if (word == u"line") {
                add(i, end, TKind::Line);
            } else if (OneOf(word, kTextWords)) {
                add(i, end, TKind::Other);
            } else if (fallback > 0) {
                // Any other control word counts as one fallback element, though it shows nothing.
                --fallback;
            }
            i = end;
            continue;
        }
        if (d == u'*') {
            if (atGroupStart)
                groups.back().Hidden = true;
            i += 2;
            continue;
        }
        if (d == u'\'') {
            // Cut at the end of the text, so an incomplete "\'2" is still taken as one element.
            const qsizetype end = std::min(n, i + 4);
            add(i, end, s.sliced(i + 2, end - i - 2) == u"20" ? TKind::Blank : TKind::Other);
            i = end;
            continue;
        }
        if (d == u'\r' || d == u'\n') {
            // Backslash and line end together mean \par; CR LF counts as one line end.
            const qsizetype end = d == u'\r' && i + 2 < n && s[i + 2] == u'\n' ? i + 3 : i + 2;
            add(i, end, TKind::Par);
            i = end;
            continue;
        }
        // "\~", the non-breaking space, is Other and so is not trimmed as a blank.
        if (d == u'\\' || d == u'{' || d == u'}' || d == u'~' || d == u'_')
            add(i, i + 2, TKind::Other);
        else if (fallback > 0)
            --fallback;
        i += 2;
    }
    return out;
}

} // namespace

QString RemoveRtfEdgeBlanks(QStringView Rtf, int Lead, int TrailBlanks, int TrailBreaks)
{
    if (Lead <= 0 && TrailBlanks <= 0 && TrailBreaks <= 0)
        return Rtf.toString();
    const std::vector<TToken> tokens = ShownTokens(Rtf);
    std::vector<bool> drop(tokens.size(), false);
    qsizetype first = 0;
    const qsizetype count = qsizetype(tokens.size());
    // first is also the limit for the trailing loops, so no token is dropped twice when the text
    // is all blanks.
    for (int k = 0; k < Lead && first < count && tokens[first].Kind == TKind::Blank; ++k)
        drop[first++] = true;
    // The closing mark is passed over, then breaks go, then blanks. "a  \par\par}" with one break
    // and two blanks to remove becomes "a\par}".
    qsizetype last = count - 1;
    if (last >= first && tokens[last].Kind == TKind::Par)
        --last; // closes the last paragraph
    for (int k = 0; k < TrailBreaks && last >= first &&
                    (tokens[last].Kind == TKind::Par || tokens[last].Kind == TKind::Line);
         ++k)
        drop[last--] = true;
    for (int k = 0; k < TrailBlanks && last >= first && tokens[last].Kind == TKind::Blank; ++k)
        drop[last--] = true;

    QString out;
    out.reserve(Rtf.size());
    qsizetype from = 0;
    for (qsizetype t = 0; t < count; ++t) {
        if (!drop[t])
            continue;
        // What lies between dropped tokens, control words and braces included, is copied
        // unchanged.
        out += Rtf.sliced(from, tokens[t].Start - from);
        from = tokens[t].End;
    }
    out += Rtf.sliced(from);
    return out;
}

QString TrimRtfLastPar(QStringView S)
{
    // Line ends and NULs behind the final brace are passed over here but kept in the result.
    qsizetype b = S.size();
    while (b > 0 && (S[b - 1] == u'\r' || S[b - 1] == u'\n' || S[b - 1] == QChar(0)))
        --b;
    if (b == 0 || S[b - 1] != u'}')
        return S.toString();
    --b;
    qsizetype p = b;
    while (p > 0 && (S[p - 1] == u'\r' || S[p - 1] == u'\n'))
        --p;
    if (p > 0 && S[p - 1] == u' ')
        --p; // the control word's delimiter
    // Four characters are compared, so "\pard}", whose last four are "pard", does not match.
    if (p < 4 || S.sliced(p - 4, 4) != u"\\par")
        return S.toString();
    // "\\par" is the text "\par", not the control word.
    qsizetype slashes = 0;
    while (p - 4 - slashes > 0 && S[p - 5 - slashes] == u'\\')
        ++slashes;
    // An odd number means that the backslash of "\par" is itself escaped. With two before it,
    // "\\\par" is a written backslash followed by a real \par.
    if (slashes % 2 != 0)
        return S.toString();
    // The delimiter blank and the line ends between the mark and the brace go as well.
    return S.first(p - 4).toString() + S.sliced(b).toString();
}

} // namespace bvx
