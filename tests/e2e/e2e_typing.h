#pragma once
// Typing into the test target as a user does: a key once the target shows the
// one before, so that what follows the last key is the program's doing.
#include "e2e_keyboard.h"
#include "tools/text_target_client.h"

#include <gtest/gtest.h>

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

// Brings the target to the front, empty, with Keys open on the display to
// type into it; the failure says which step did not happen.
inline ::testing::AssertionResult FocusEmptyTarget(TTextTarget &Target, TKeyboard &Keys)
{
    if (Target.Window() == 0u)
        return ::testing::AssertionFailure() << "no target window";
    if (!Keys.Open() || !Target.Focus(false))
        return ::testing::AssertionFailure() << "the target has no keyboard";
    Keys.SetActiveWindow(Target.Window());
    if (!Target.Clear())
        return ::testing::AssertionFailure() << "the target was not emptied";
    return ::testing::AssertionSuccess();
}

// Opens the target, types Typed into it and waits until it shows Shown; the
// failure says what the target showed.
inline ::testing::AssertionResult TypedExpands(const QString &Target, const QString &Typed, const QString &Shown)
{
    TTextTarget target(Target);
    TKeyboard keys;
    if (::testing::AssertionResult ready = FocusEmptyTarget(target, keys); !ready)
        return ready;
    if (!TypeSeen(keys, target, Typed))
        return ::testing::AssertionFailure() << "typing showed: " << target.Line().toStdString();
    if (!target.WaitLine(Shown))
        return ::testing::AssertionFailure() << "the target shows: " << target.Line().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace bvx::test
