// System hotkeys, key names and hook-thread posts on a private X display.
#include <gtest/gtest.h>

#include "expansion/hotkey_system.h"

#include "../keyhook/x11_test_support.h"
#include "keyhook/hook_state.h"
#include "keyhook/qozkey.h"

#include <X11/extensions/XTest.h>

namespace bvx
{

using namespace test;

namespace
{

// Presses keys (by keysym) from a connection of its own, as another client.
class TKeyPresser
{
public:
    explicit TKeyPresser(const std::string &display) : fDisplay(XOpenDisplay(display.c_str())) {}
    ~TKeyPresser()
    {
        if (fDisplay)
            XCloseDisplay(fDisplay);
    }
    bool Ok() const { return fDisplay != nullptr; }
    // Presses the keys in order, then releases them in reverse.
    void Chord(const std::vector<KeySym> &syms)
    {
        for (KeySym s : syms)
            XTestFakeKeyEvent(fDisplay, XKeysymToKeycode(fDisplay, s), True, 0);
        for (auto it = syms.rbegin(); it != syms.rend(); ++it)
            XTestFakeKeyEvent(fDisplay, XKeysymToKeycode(fDisplay, *it), False, 0);
        XSync(fDisplay, False);
    }

private:
    Display *fDisplay;
};

class SystemHotkeysOnDisplay : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sXvfb = new TPrivateXvfb;
        ASSERT_FALSE(sXvfb->Name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", sXvfb->Name().c_str(), 1);
        // The server resets when its last client leaves, and refuses new
        // connections meanwhile: one connection stays open between the tests.
        sKeeper = XOpenDisplay(sXvfb->Name().c_str());
        ASSERT_NE(sKeeper, nullptr);
    }
    static void TearDownTestSuite()
    {
        if (sKeeper)
            XCloseDisplay(sKeeper);
        sKeeper = nullptr;
        delete sXvfb;
        sXvfb = nullptr;
    }
    void SetUp() override
    {
        fHotkeys = std::make_unique<TX11SystemHotkeys>(sXvfb->Name());
        ASSERT_TRUE(fHotkeys->IsValid());
        InstallSystemHotkeys(fHotkeys.get());
        fWnd = uintptr_t(RegisterMessageWindow(&fMain));
        fPresser = std::make_unique<TKeyPresser>(sXvfb->Name());
        ASSERT_TRUE(fPresser->Ok());
    }
    void TearDown() override
    {
        InstallSystemHotkeys(nullptr);
        fHotkeys.reset();
        UnregisterMessageWindow(intptr_t(fWnd));
    }
    bool WaitForHotkey(TExShortcut code)
    {
        return WaitUntil([&] { return Fired(code) > 0; }, 5000);
    }
    size_t Fired(TExShortcut code) const
    {
        size_t n = 0;
        for (const THookMsg &m : fMain.Messages)
            n += m.Msg == WM_HOTKEY && m.W == code;
        return n;
    }

    static TPrivateXvfb *sXvfb;
    static Display *sKeeper;
    TMainWindowProbe fMain;
    uintptr_t fWnd = 0;
    std::unique_ptr<TX11SystemHotkeys> fHotkeys;
    std::unique_ptr<TKeyPresser> fPresser;
};
TPrivateXvfb *SystemHotkeysOnDisplay::sXvfb = nullptr;
Display *SystemHotkeysOnDisplay::sKeeper = nullptr;

} // namespace

TEST_F(SystemHotkeysOnDisplay, RegisteredHotkeyFiresWhenPressed)
{
    struct Case {
        TExShortcut code;
        std::vector<KeySym> keys;
        intptr_t lParam;
    };
    const Case cases[] = {
        {0x674, {XK_Control_L, XK_Shift_L, XK_F5}, MOD_CONTROL | MOD_SHIFT | (0x74 << 16)},
        {0x858, {XK_Alt_L, XK_x}, MOD_ALT | (0x58 << 16)},
        {0x1441, {XK_Super_L, XK_Control_L, XK_a}, MOD_WIN | MOD_CONTROL | (0x41 << 16)},
        {0x0078, {XK_F9}, 0x78 << 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(HotkeyCodeToText(c.code).toStdString());
        ASSERT_TRUE(RegisterHotkeyCode(fWnd, c.code));
        fPresser->Chord(c.keys);
        ASSERT_TRUE(WaitForHotkey(c.code));
        EXPECT_TRUE(fMain.Has(WM_HOTKEY, c.code, c.lParam));
    }
    // With Num Lock and Caps Lock on the combination still counts.
    fPresser->Chord({XK_Num_Lock});
    fPresser->Chord({XK_Caps_Lock});
    const size_t before = Fired(0x674);
    fPresser->Chord({XK_Control_L, XK_Shift_L, XK_F5});
    EXPECT_TRUE(WaitUntil([&] { return Fired(0x674) > before; }, 5000));
    fPresser->Chord({XK_Num_Lock});
    fPresser->Chord({XK_Caps_Lock});
}

TEST_F(SystemHotkeysOnDisplay, RegistrationRules)
{
    EXPECT_FALSE(RegisterHotkeyCode(fWnd, 0)) << "no hotkey";
    EXPECT_FALSE(UnregisterHotkeyCode(fWnd, 0x675));
    ASSERT_TRUE(RegisterHotkeyCode(fWnd, 0x675));
    EXPECT_TRUE(RegisterHotkeyCode(fWnd, 0x675)) << "the same registration again";
    // The same combination for another window is taken.
    EXPECT_FALSE(fHotkeys->RegisterHotKey(fWnd + 1, 0x675, MOD_CONTROL | MOD_SHIFT, 0x75));
    // Another client holding a combination makes the registration fail.
    Display *other = XOpenDisplay(sXvfb->Name().c_str());
    ASSERT_NE(other, nullptr);
    const KeyCode f7 = XKeysymToKeycode(other, XK_F7);
    XGrabKey(other, f7, ControlMask, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);
    EXPECT_FALSE(RegisterHotkeyCode(fWnd, 0x476));
    XCloseDisplay(other);
    EXPECT_TRUE(RegisterHotkeyCode(fWnd, 0x476)) << "free again";

    // An unregistered hotkey stays quiet: a later sentinel hotkey arrives,
    // the first does not.
    ASSERT_TRUE(UnregisterHotkeyCode(fWnd, 0x675));
    fPresser->Chord({XK_Control_L, XK_Shift_L, XK_F6});
    fPresser->Chord({XK_Control_L, XK_F7});
    ASSERT_TRUE(WaitForHotkey(0x476));
    EXPECT_EQ(Fired(0x675), 0u);
}

TEST_F(SystemHotkeysOnDisplay, KeysOutsideTheTableAreNamedByTheLayout)
{
    const struct {
        TExShortcut code;
        const char *text;
    } cases[] = {
        {0x2BA, "Shift-semicolon"}, // VK_OEM_1 on a US layout
        {0x4BD, "Ctrl-minus"},
        {0x6A, "KP_Multiply"},
        {0x41, "A"},       // in the table
        {0x01, "Left Mouse Button"}, // no key: the mouse-button name
    };
    for (const auto &c : cases)
        EXPECT_EQ(HotkeyCodeToText(c.code), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(SystemHotkeysOnDisplay, HotkeyTableReachesTheHookThread)
{
    const intptr_t hookWnd = RegisterMessageWindow(&fMain);
    const uint32_t thread = SetHook(hookWnd);
    ASSERT_NE(thread, 0u);
    ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_HOOKREADY) == 1; }));
    THookLibraryPoster poster(thread);
    THKEngine engine(&poster);
    engine.SetEnabled(true);
    int owner;
    engine.hke_RegisterHotkey(TExShortcut(0x674), &owner);
    struct Ctx {
        TExShortcut code;
        uint8_t value;
        bool enabled;
    };
    const auto hookCopy = [](TExShortcut code) {
        Ctx ctx{code, 0, false};
        WithHookState(
            [](HookState &s, void *p) {
                auto *c = static_cast<Ctx *>(p);
                c->value = s.HotkeyTable[c->code];
                c->enabled = s.HotkeysEnabled;
            },
            &ctx);
        return ctx;
    };
    const auto tableEntry = [&](TExShortcut code) { return hookCopy(code).value; };
    EXPECT_TRUE(WaitUntil([&] { return tableEntry(0x674) != 0; }, 5000));
    EXPECT_TRUE(hookCopy(0x674).enabled);
    engine.hke_UnregisterHotkey(TExShortcut(0x674), &owner);
    EXPECT_TRUE(WaitUntil([&] { return tableEntry(0x674) == 0; }, 5000));
    engine.SetEnabled(false);
    EXPECT_TRUE(WaitUntil([&] { return !hookCopy(0x674).enabled; }, 5000));
    QuitHookThread();
    UnregisterMessageWindow(hookWnd);
}

} // namespace bvx
