// The macro scanners over phrase text: starts and ends of macros and
// variables, nesting, top-level splits and the escapes.
#include "fuzz_target.h"

#include "macros/macro_syntax.h"

using namespace bvx;

// Runs each scanner over the input read as UTF-8 and drops the results, so only a crash, a hang or
// a sanitizer report counts. Positions are 1-based. A walk from macro to macro comes first, then a
// sparse sweep of positions, then the functions that take the whole text, with a fresh copy for
// those that change it in place.
BVX_FUZZ_TARGET
{
    const QString text = fuzz::Utf8(Data, Size);
    (void)HasNoMacros(text);
    (void)IsBalancedMacroText(text);
    int p = 1;
    for (int guard = 0; guard <= text.size() + 1; ++guard) {
        bool isVariable = false;
        const int start = FindNextMacroStart(text, p, isVariable);
        if (start <= 0 || start > text.size())
            break;
        const int end = FindMacroEnd(text, start, isVariable);
        int depth = 0;
        (void)FindMacroClose(text, start, depth);
        (void)IsInsideMacroAt(text, start, u"{#", u"}");
        // An end that is not beyond the start still moves p on by one, so unclosed macros cannot
        // stall the walk.
        p = end > start ? end : start + 1;
    }
    for (int q = 0; q <= text.size() + 1; q += 1 + text.size() / 16) {
        int a = q, b = q;
        (void)PrevTopLevelPos(text, a);
        (void)NextTopLevelPos(text, b);
        (void)IsMacroStartAt(text, q);
        (void)IsVariableEndAt(text, q);
    }
    (void)SplitTopLevel(text, QLatin1Char('|'), true);
    QStringList parts;
    (void)SplitTopLevelAny(text, u"|,;", false, parts);
    QString s = text;
    UnescapeMacroText(s, true);
    s = text;
    EscapeMacroText(s);
    (void)UnescapeMacroTextAll(text);
    (void)EscapeStrayBraces(text);
    (void)StripControlChars(text);
    s = text;
    WrapMacros(s, QStringLiteral("M"));
    (void)MapTextOutsideMacros(
        text, [](const QString &T, int Start, int Count) { return T.mid(Start - 1, Count); });
    return 0;
}
