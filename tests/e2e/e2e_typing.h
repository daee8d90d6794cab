#pragma once
// Typing into the test target as a user does: a key once the target shows the
// one before, so that what follows the last key is the program's doing.
#include "e2e_keyboard.h"
#include "support/program_run.h"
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

// The program files a typed key under the window it knows as active, and it
// hears of an activation from the window manager a moment after the focus
// moved, where a user takes far longer between a click and a key. Wait
// returns once the last activation in the program's log is Window's.
class TActivationSeen
{
public:
    TActivationSeen(const TProgramRun &Program, unsigned long Window)
        : fProgram(Program),
          fId(QStringLiteral("%1").arg(qulonglong(Window), 8, 16, QLatin1Char('0')).toUpper())
    {
    }
    bool Wait(int Ms = 15000) const
    {
        return WaitFor(
            [&] {
                const QString log = fProgram.LogText();
                const QLatin1String mark("activated: ");
                const qsizetype at = log.lastIndexOf(mark);
                return at >= 0 && log.mid(at + mark.size(), fId.size()).toUpper() == fId;
            },
            Ms);
    }

private:
    const TProgramRun &fProgram;
    QString fId;
};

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

// Opens the target, types Typed into it once Program has seen the target
// activated and waits until it shows Shown; the failure says what the target
// showed.
inline ::testing::AssertionResult TypedExpands(const TProgramRun &Program, const QString &Target,
                                               const QString &Typed, const QString &Shown)
{
    TTextTarget target(Target);
    TKeyboard keys;
    const TActivationSeen seen(Program, target.Window());
    if (::testing::AssertionResult ready = FocusEmptyTarget(target, keys); !ready)
        return ready;
    if (!seen.Wait())
        return ::testing::AssertionFailure() << "the program did not see the target's activation";
    if (!TypeSeen(keys, target, Typed))
        return ::testing::AssertionFailure() << "typing showed: " << target.Line().toStdString();
    if (!target.WaitLine(Shown))
        return ::testing::AssertionFailure() << "the target shows: " << target.Line().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace bvx::test
