// A phrase hotkey pressed on the display with the real program running: the
// hook reports the combination, the program finds the phrase of its hotkey
// and writes it into the application in front.
#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "foundation/hotkey_codes.h"
#include "tools/text_target_client.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

constexpr uint8_t kCtrlAlt = 0x0C;

// Ctrl+Alt with Key pressed and released on the display.
void PressCtrlAlt(KeySym Key)
{
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L), alt = XKeysymToKeycode(d, XK_Alt_L),
                  key = XKeysymToKeycode(d, Key);
    for (auto [code, down] : {std::pair{ctrl, True}, {alt, True}, {key, True}, {key, False},
                              {alt, False}, {ctrl, False}}) {
        XTestFakeKeyEvent(d, code, down, 0);
        XSync(d, False);
        QThread::msleep(20);
    }
    XCloseDisplay(d);
}

} // namespace

TEST(PhraseHotkeyOnDisplay, ExpandsThePhraseIntoTheApplication)
{
    QTemporaryDir data;
    const QString list = WritePhraseFile(
        data.filePath(QStringLiteral("hotkeys.qzp")),
        {{QStringLiteral("gruss"), QStringLiteral("Viele Gruesse"), KeyStateToHotkeyCode('G', kCtrlAlt)}},
        data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QStringLiteral("<UseClbFrom>750</UseClbFrom>"));
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Phrase files loaded: 1 files")))
        << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Hook Ready")));
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(FocusEmptyTarget(target, keys));

    PressCtrlAlt(XK_g);
    EXPECT_TRUE(target.WaitLine(QStringLiteral("Viele Gruesse")))
        << target.Line().toStdString() << "\n" << session.LogText().toStdString();
    EXPECT_TRUE(session.LogText().contains(QStringLiteral("Hotkey catched: ")));
    // The combination itself never reached the application.
    EXPECT_EQ(target.Line(), QStringLiteral("Viele Gruesse"));
}
