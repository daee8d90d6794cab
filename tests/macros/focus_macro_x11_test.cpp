// The focus macro on the display: it finds an application window by its
// title and program, makes it the target of the output and brings it to the
// front; a window it does not find fails the macro unless -silent is given.
#include "macros/macro_dispatch.h"
#include "platform/x11/window_info.h"
#include "tools/text_target_client.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(FocusMacro, FindsTheWindowByTitleAndProgram)
{
    if (!x11::DisplayAvailable())
        GTEST_SKIP() << "no display";
    TTextTarget editor(QStringLiteral(BVX_TEXT_TARGET), false, QStringLiteral("Focus Editor"));
    TTextTarget other(QStringLiteral(BVX_TEXT_TARGET), false, QStringLiteral("Other window"));
    ASSERT_NE(editor.Window(), 0u);
    ASSERT_NE(other.Window(), 0u);
    ASSERT_TRUE(editor.Wait([&] { return x11::WindowIsViewable(editor.Window()); }));
    const QString exe = QFileInfo(QStringLiteral(BVX_TEXT_TARGET)).fileName();
    const quintptr none = 0x5;
    struct Case {
        QString Macro;
        bool Result;
        quintptr Target; // 0: the editor's window
        int Error;
    } cases[] = {
        {u"focus -window *editor* -exe "_qs + exe, true, 0, 0},
        // Without -window the rest is the title pattern, in any letter case.
        {u"focus FOCUS ED*"_qs, true, 0, 0},
        {u"focus -window *editor* -exe nano"_qs, false, none, kMacroErrWindowNotFound},
        {u"focus -window *no such window* -silent"_qs, true, none, 0},
        {u"focus -window *no such window*"_qs, false, none, kMacroErrWindowNotFound},
        {u"focus"_qs, false, none, kMacroErrEmptyParam},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Macro.toStdString());
        MacroTargetWindow = none;
        MacroError = 0;
        EXPECT_EQ(ExecuteMacro(c.Macro), c.Result);
        EXPECT_EQ(MacroError, c.Error);
        const quintptr expected = c.Target ? c.Target : quintptr(editor.Window());
        EXPECT_EQ(MacroTargetWindow, expected);
    }
    // The found window is the active one.
    EXPECT_TRUE(editor.Wait([&] { return x11::ForegroundWindow() == editor.Window(); }, 5000));
    MacroTargetWindow = 0;
}
