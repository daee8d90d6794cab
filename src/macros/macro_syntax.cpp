#include "macros/macro_syntax.h"

#include "foundation/text_scanning.h"

namespace bvx
{

namespace
{

constexpr QStringView kEsc3 = u"\\\\\\";
constexpr QStringView kEsc1 = u"\\";

// Character at 1-based p, NUL outside the text.
inline QChar At(QStringView t, int p)
{
    return (p >= 1 && p <= t.size()) ? t[p - 1] : QChar();
}

inline bool Has2(QStringView t, int p, char16_t a, char16_t b)
{
    return p >= 1 && p < t.size() && t[p - 1] == a && t[p] == b;
}

inline bool Esc3Before(QStringView t, int p)
{
    return p >= 4 && t[p - 2] == u'\\' && t[p - 3] == u'\\' && t[p - 4] == u'\\';
}

inline bool Esc1Before(QStringView t, int p)
{
    return p >= 2 && t[p - 2] == u'\\';
}

inline bool MacroOpenAt(QStringView t, int p)
{
    return Has2(t, p, u'{', u'#') && !Esc3Before(t, p);
}

inline bool MacroCloseAt(QStringView t, int p)
{
    return At(t, p) == u'}' && !Esc3Before(t, p);
}

inline bool VarOpenAt(QStringView t, int p)
{
    return Has2(t, p, u'{', u'{') && !Esc1Before(t, p);
}

inline bool VarCloseAt(QStringView t, int p)
{
    return Has2(t, p, u'}', u'}') && !Esc1Before(t, p);
}

bool TokenAt(QStringView t, int p, QStringView tok)
{
    return p >= 1 && p - 1 + tok.size() <= t.size() && t.mid(p - 1, tok.size()) == tok;
}

} // namespace

bool MatchUnescapedAt(QStringView Token, QStringView Text, int p, QStringView Escape)
{
    if (!TokenAt(Text, p, Token))
        return false;
    return p <= Escape.size() || Text.mid(p - 1 - Escape.size(), Escape.size()) != Escape;
}

bool IsMacroStartAt(QStringView Text, int p)
{
    return MacroOpenAt(Text, p) || VarOpenAt(Text, p);
}

bool IsMacroEndAt(QStringView Text, int p)
{
    return MacroCloseAt(Text, p);
}

bool IsVariableStartAt(QStringView Text, int p)
{
    return VarOpenAt(Text, p);
}

bool IsVariableEndAt(QStringView Text, int p)
{
    return VarCloseAt(Text, p);
}

int FindNextMacroStart(QStringView Text, int From, bool &IsVariable)
{
    const int n = int(Text.size());
    const QChar *d = Text.data();
    for (int p = qMax(1, From); p < n; ++p) {
        if (d[p - 1] != u'{')
            continue;
        const QChar c = d[p];
        if (c == u'#') {
            if (!Esc3Before(Text, p)) {
                IsVariable = false;
                return p;
            }
        } else if (c == u'{' && !Esc1Before(Text, p)) {
            if (p + 2 > n || d[p + 1] != u'#' || FindMacroEnd(Text, p + 2, true) >= p) {
                IsVariable = true;
                return p;
            }
        }
    }
    IsVariable = false;
    return 0;
}

int FindMacroEnd(QStringView Text, int From, bool IsVariable)
{
    const int n = int(Text.size());
    const QChar *d = Text.data();
    int depth = 0;
    bool inVar = false;
    int p = qMax(1, From);
    while (p <= n) {
        const QChar c = d[p - 1];
        if (c != u'{' && c != u'}') {
            ++p;
            continue;
        }
        if (VarOpenAt(Text, p)) {
            ++depth;
            inVar = true;
            p += 2;
        } else if (!IsVariable && !inVar && MacroCloseAt(Text, p)) {
            if (depth == 0)
                return p;
            --depth;
            ++p;
        } else if (VarCloseAt(Text, p)) {
            if (depth == 0)
                return p;
            --depth;
            inVar = false;
            p += 2;
        } else if (MacroOpenAt(Text, p)) {
            ++depth;
            p += 2;
        } else {
            ++p;
        }
    }
    return 0;
}

int FindMacroClose(QStringView Text, int From, int &Depth)
{
    const int n = int(Text.size());
    for (int p = From + 1; p <= n; ++p) {
        if (MacroOpenAt(Text, p))
            ++Depth;
        else if (Depth > 0 && MacroCloseAt(Text, p)) {
            if (--Depth == 0)
                return p;
        }
    }
    return 0;
}

bool IsInsideMacroAt(QStringView Text, int p, QStringView OpenToken, QStringView CloseToken)
{
    int sum = 0;
    for (int i = 1; i <= p - CloseToken.size(); ++i) {
        if (TokenAt(Text, i, OpenToken))
            ++sum;
        else if (TokenAt(Text, i, CloseToken))
            --sum;
    }
    return sum > 0;
}

bool HasNoMacros(QStringView Text)
{
    bool v = false;
    return Text.size() < 11 || FindNextMacroStart(Text, 1, v) == 0;
}

bool IsBalancedMacroText(QStringView Text)
{
    const int n = int(Text.size());
    const QChar *d = Text.data();
    int md = 0, vd = 0;
    int p = 1;
    while (p <= n) {
        const QChar c = d[p - 1];
        if (c != u'{' && c != u'}') {
            ++p;
            continue;
        }
        if (VarOpenAt(Text, p)) {
            ++vd;
            p += 2;
        } else if (vd == 0 && MacroCloseAt(Text, p)) {
            --md;
            ++p;
        } else if (vd == 0 && MacroOpenAt(Text, p)) {
            ++md;
            p += 2;
        } else if (vd > 0 && VarCloseAt(Text, p)) {
            vd = 0;
            p += 2;
        } else {
            ++p;
        }
    }
    return md == 0 && vd == 0;
}

bool PrevTopLevelPos(QStringView Text, int &p)
{
    int depth = 0;
    for (;;) {
        if (p <= 1)
            return false;
        --p;
        if (MacroCloseAt(Text, p))
            ++depth;
        else if (depth > 0 && MacroOpenAt(Text, p))
            --depth;
        else if (VarOpenAt(Text, p))
            depth -= 2;
        else if (depth == 0)
            return true;
    }
}

bool NextTopLevelPos(QStringView Text, int &p)
{
    int depth = 0;
    const int n = int(Text.size());
    for (;;) {
        if (p >= n)
            return false;
        ++p;
        if (MacroOpenAt(Text, p))
            ++depth;
        else if (depth > 0 && MacroCloseAt(Text, p))
            --depth;
        else if (VarOpenAt(Text, p))
            depth += 2;
        else if (depth == 0)
            return true;
    }
}

QStringList SplitTopLevel(QStringView Text, QChar Delimiter, bool KeepEmpty)
{
    QStringList parts;
    int p = 0, start = 1;
    while (NextTopLevelPos(Text, p)) {
        if (p > 1 && Text[p - 1] == Delimiter) {
            if (p > start || KeepEmpty)
                parts << Text.mid(start - 1, p - start).toString();
            start = p + 1;
        }
    }
    if (start <= Text.size())
        parts << Text.mid(start - 1).toString();
    return parts;
}

int SplitTopLevelAny(QStringView Text, QStringView Delimiters, bool KeepEmpty, QStringList &Parts)
{
    Parts.clear();
    if (Text.isEmpty())
        return 0;
    QStringView cur = Text;
    int p = int(cur.size()) + 1;
    while (PrevTopLevelPos(cur, p)) {
        if (Delimiters.contains(cur[p - 1])) {
            const QStringView tail = cur.mid(p);
            if (!tail.isEmpty() || KeepEmpty)
                Parts << tail.toString();
            cur = cur.left(p - 1);
        }
    }
    if (!cur.isEmpty() || KeepEmpty)
        Parts << cur.toString();
    return int(Parts.size());
}

void UnescapeMacroText(QString &Text, bool KeepMacroEscapes)
{
    if (!KeepMacroEscapes) {
        Text.replace(u"\\\\\\}"_qs, u"}"_qs);
        Text.replace(u"\\\\\\{#"_qs, u"{#"_qs);
        Text.replace(u"\\*)"_qs, u"*)"_qs);
        Text.replace(u"\\(*"_qs, u"(*"_qs);
    }
    Text.replace(u"\\}}"_qs, u"}}"_qs);
    Text.replace(u"\\{{"_qs, u"{{"_qs);
    Text.replace(u"~pipe~"_qs, u"|"_qs);
}

QString UnescapeMacroTextAll(const QString &Text)
{
    QString s = Text;
    s.replace(u"\\\\\\}"_qs, u"}"_qs);
    s.replace(u"\\\\\\{#"_qs, u"{#"_qs);
    s.replace(u"\\}}"_qs, u"}}"_qs);
    s.replace(u"\\{{"_qs, u"{{"_qs);
    s.replace(u"\\*)"_qs, u"*)"_qs);
    s.replace(u"\\(*"_qs, u"(*"_qs);
    s.replace(u"~pipe~"_qs, u"|"_qs);
    return s;
}

void EscapeMacroText(QString &Text)
{
    Text.replace(u"{#"_qs, u"\\\\\\{#"_qs);
    Text.replace(u"}"_qs, u"\\\\\\}"_qs);
    Text.replace(u"(*"_qs, u"\\(*"_qs);
    Text.replace(u"*)"_qs, u"\\*)"_qs);
}

int EscapeLiteralRange(int From, int To, QString &Text)
{
    const int old = int(Text.size());
    To = qMin(To, old);
    for (int p = To; p >= qMax(1, From); --p) {
        const QChar c = Text[p - 1];
        if (c == u'}' && !Esc3Before(Text, p)) {
            Text.insert(p - 1, kEsc3);
        } else if (MacroOpenAt(Text, p)) {
            Text.insert(p - 1, kEsc3);
        } else if ((Has2(Text, p, u'}', u'}') || Has2(Text, p, u'{', u'{') ||
                    Has2(Text, p, u'*', u')') || Has2(Text, p, u'(', u'*')) &&
                   !Esc1Before(Text, p)) {
            Text.insert(p - 1, kEsc1);
        } else if (c == u'|') {
            Text.replace(p - 1, 1, u"~pipe~"_qs);
        }
    }
    return int(Text.size()) - old;
}

QString EscapeStrayBraces(const QString &Text)
{
    QString s = Text;
    int p = 1;
    for (;;) {
        bool isVar = false;
        int start = FindNextMacroStart(s, p, isVar);
        if (start == 0)
            break;
        start += EscapeLiteralRange(p, start - 1, s);
        const int end = FindMacroEnd(s, start + 2, isVar);
        if (end == 0) {
            const QStringView esc = isVar ? kEsc1 : kEsc3;
            s.insert(start - 1, esc);
            p = start + int(esc.size()) + 2;
        } else {
            p = end + (isVar ? 2 : 1);
        }
    }
    EscapeLiteralRange(p, int(s.size()), s);
    return s;
}

QString StripControlChars(QStringView Text)
{
    qsizetype last = -1;
    for (qsizetype i = Text.size() - 1; i >= 0; --i) {
        const QChar c = Text[i];
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            last = i;
            break;
        }
    }
    QString r;
    r.reserve(Text.size());
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = Text[i];
        if (c != u'\t' && c != u'\n' && c != u'\r')
            r += c;
    }
    QStringView tail = Text.mid(last + 1);
    qsizetype a = 0, b = tail.size();
    while (a < b && tail[a].unicode() < 33)
        ++a;
    while (b > a && tail[b - 1].unicode() < 33)
        --b;
    r += tail.mid(a, b - a);
    return r;
}

void WrapMacros(QString &Text, const QString &Marker)
{
    const int ml = int(Marker.size());
    int from = 1;
    for (;;) {
        int p = 0;
        for (int i = qMax(1, from); i < Text.size(); ++i) {
            if (Has2(Text, i, u'{', u'#') &&
                (i <= ml || QStringView(Text).mid(i - 1 - ml, ml) != Marker)) {
                p = i;
                break;
            }
        }
        if (p == 0)
            return;
        const int close = FindMatchingClose(Text, p, u"{#", kEsc3, u"}");
        if (close <= 0) {
            from = p + 2;
            continue;
        }
        Text.insert(close, Marker);
        Text.insert(p - 1, Marker);
        from = 1;
    }
}

QString MapTextOutsideMacros(const QString &Occurrence, const TLiteralCallback &Callback)
{
    const QStringView t = Occurrence;
    const int n = int(t.size());
    QString out;
    out.reserve(n);
    int depth = 0;
    int lit = 0; // 1-based start of the open literal stretch, 0 when none
    int i = 1;
    auto flush = [&](int end) {
        if (lit > 0) {
            out += Callback(Occurrence.mid(lit - 1, end - lit), lit, end - lit);
            lit = 0;
        }
    };
    auto isOptionStart = [&](int p) {
        return At(t, p) == u'-' && p < n && At(t, p + 1) != u' ';
    };
    // Copies an option name as structure; its blank starts a literal.
    auto optionName = [&](int p) {
        int q = p;
        while (q <= n && At(t, q) != u' ' && !MacroCloseAt(t, q))
            ++q;
        out += t.mid(p - 1, q - p);
        if (At(t, q) == u' ')
            lit = q;
        return q;
    };
    while (i <= n) {
        if (MacroOpenAt(t, i)) {
            flush(i);
            ++depth;
            int q = i + 2;
            while (q <= n && At(t, q) != u' ' && !MacroCloseAt(t, q))
                ++q;
            out += t.mid(i - 1, q - i);
            if (At(t, q) == u' ') {
                while (At(t, q) == u' ')
                    out += t[q++ - 1];
                if (isOptionStart(q))
                    q = optionName(q);
                else if (q <= n && !MacroCloseAt(t, q) && !MacroOpenAt(t, q))
                    lit = q;
            }
            i = q;
            continue;
        }
        if (depth == 0) {
            out += t[i - 1];
            ++i;
            continue;
        }
        if (MacroCloseAt(t, i)) {
            flush(i);
            --depth;
            out += t[i - 1];
            ++i;
            if (depth > 0)
                lit = i;
            else {
                out += t.mid(i - 1);
                return out;
            }
            continue;
        }
        if (VarOpenAt(t, i)) {
            const int e = FindMacroEnd(t, i + 2, true);
            if (e > 0) {
                const int from = lit > 0 ? lit : i;
                out += t.mid(from - 1, e + 1 - from + 1);
                lit = e + 2;
                i = e + 2;
                continue;
            }
        }
        if (lit > 0 && isOptionStart(i) && At(t, i - 1) == u' ') {
            flush(i);
            i = optionName(i);
            continue;
        }
        if (t[i - 1] == u'|') {
            flush(i);
            out += u'|';
            lit = i + 1;
            ++i;
            continue;
        }
        if (lit == 0)
            out += t[i - 1];
        ++i;
    }
    if (lit > 0)
        out += t.mid(lit - 1);
    return out;
}

} // namespace bvx
