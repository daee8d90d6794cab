#pragma once
// Typing into the test target as a user does: a key once the target shows the
// one before, so that what follows the last key is the program's doing.
#include "e2e_keyboard.h"
#include "tools/text_target_client.h"

namespace bvx::test
{

// Types Text key by key; the first blank ends it (what follows is the
// program's). False when the target did not show a key.
inline bool TypeSeen(TKeyboard &Keys, TTextTarget &Target, const QString &Text)
{
    QString shown = Target.Line();
    for (QChar c : Text) {
        Keys.Type(char(c.unicode()));
        shown += c;
        if (c == u' ')
            return true;
        if (!Target.WaitLine(shown))
            return false;
    }
    return true;
}

} // namespace bvx::test
