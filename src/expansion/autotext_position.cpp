// Whether the characters around a typed autotext let its trigger fire.
#include "expansion/trigger_events.h"

#include "foundation/text_chars.h"

namespace bvx
{

namespace
{
// NUL stands for "no character" and belongs to no class.
bool InSet(QChar C, const QString &Set)
{
    // The explicit test matters because a set could itself contain a NUL, which must still not
    // match a missing character.
    return C.unicode() != 0 && Set.contains(C);
}

// Tests the modes that mean the same on both sides, 3 to 10. A mode not listed here matches
// nothing, so an unknown one keeps the trigger from firing.
bool ClassTest(int Mode, QChar C, const QString &Custom)
{
    switch (Mode) {
    case 3:
        return IsAsciiLetter(C);
    case 4:
        return IsAsciiDigit(C);
    case 5:
        return C.unicode() == 13 || C.unicode() == 10;
    case 6:
        return C.unicode() == 9;
    case 7:
        return C.unicode() == ' ';
    case 8:
        return C.unicode() == '.';
    case 9:
        return C.unicode() == ',';
    case 10:
        return InSet(C, Custom);
    default:
        return false;
    }
}

QChar FirstChar(const QString &S)
{
    return S.isEmpty() ? QChar(0) : S[0];
}
} // namespace

// The left side is judged first; when it fails, the right side is not looked at and BadPostfix
// stays false.
bool TAutotextEvent::CheckAutotextPosition(const QString &PrevChar, const QString &NextChar,
                                           bool &BadPostfix) const
{
    BadPostfix = false;
    const QChar prev = FirstChar(PrevChar);
    const QChar next = FirstChar(NextChar);
    const bool prevNul = prev.unicode() == 0;
    const bool nextNul = next.unicode() == 0;

    bool left;
    switch (LeftAutoCharsMode) {
    case 0:
        left = prevNul;
        break;
    case 1:
    case 11:
    case 12:
    case 13:
        left = true;
        break;
    case 2:
        // The start of the text counts as a boundary here, while mode 2 on the right needs a real
        // character out of CharsAfter.
        left = prevNul || InSet(prev, CharsBefore);
        break;
    default:
        left = ClassTest(LeftAutoCharsMode, prev, LeftChars());
    }
    if (!left)
        return false;

    bool right;
    switch (RightAutoCharsMode) {
    case 0:
    case 11:
    case 12:
        right = nextNul;
        break;
    case 1:
        right = !nextNul;
        break;
    case 2:
        right = InSet(next, CharsAfter);
        break;
    case 13:
        right = true;
        break;
    default:
        right = ClassTest(RightAutoCharsMode, next, RightChars());
    }
    // Tells the caller that only the right side stood in the way. With both modes 2, a fitting
    // character before and an "x" that is not in CharsAfter behind, the result is false and
    // BadPostfix true; with right mode 0 it stays false.
    if (!right)
        BadPostfix = LeftAutoCharsMode == 2 && RightAutoCharsMode != 0 && RightAutoCharsMode != 11;
    return right;
}

} // namespace bvx
