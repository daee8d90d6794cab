// Output into a real target application on the display: typing, pasting,
// the spare-key remap, the hook library's view of the program's own input,
// windows, focus, pointer and layouts. xdotool plays the user.
#include "expansion/keybd.h"
#include "expansion/main_expansion.h"
#include "expansion/null_sink.h"
#include "expansion/output_keys.h"
#include "foundation/clipboard.h"
#include "keyhook/hook_state.h"
#include "keyhook/own_input_tag.h"
#include "keyhook/qozkey.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "platform/x11/keyboard_senders.h"
#include "platform/x11/window_info.h"
#include "platform/x11/x11_selection_watch.h"
#include "tools/text_target_client.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>

// X11 headers define names that clash with Qt's: last.
#include "keyhook/x11_test_support.h"

namespace bvx::test {
namespace {

std::vector<KeySym> CoreKeymap()
{
    std::vector<KeySym> out;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return out;
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(dpy, &min, &max);
    KeySym *syms = XGetKeyboardMapping(dpy, KeyCode(min), max - min + 1, &per);
    if (syms) {
        out.assign(syms, syms + size_t(max - min + 1) * per);
        XFree(syms);
    }
    XCloseDisplay(dpy);
    return out;
}

// Moves the key of sym from whatever modifier it has to Shift.
bool MakeShiftKey(KeySym sym)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    const KeyCode kc = XKeysymToKeycode(dpy, sym);
    bool ok = false;
    if (XModifierKeymap *map = kc ? XGetModifierMapping(dpy) : nullptr) {
        for (int mod = 0; mod < 8; ++mod)
            map = XDeleteModifiermapEntry(map, kc, mod);
        map = XInsertModifiermapEntry(map, kc, ShiftMapIndex);
        ok = XSetModifierMapping(dpy, map) == MappingSuccess;
        XFreeModifiermap(map);
    }
    XCloseDisplay(dpy);
    return ok;
}

bool SetLayout(const QStringList &args)
{
    for (int attempt = 0; attempt < 3; ++attempt)
        if (RunTool(QStringLiteral("setxkbmap"), args))
            return true;
    return false;
}

class OutputOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("LC_CTYPE", "en_US.UTF-8", 1); }

    void SetUp() override
    {
        ASSERT_TRUE(SetLayout({"-layout", "us"}));
        fTarget = std::make_unique<TTextTarget>(QStringLiteral(BVX_TEXT_TARGET));
        ASSERT_NE(fTarget->Window(), 0u) << "target did not start";
        ASSERT_TRUE(ForceForegroundWindow(fTarget->Window(), true));
        ASSERT_TRUE(fTarget->Focus(false));
        MacroTargetWindow = fTarget->Window();
        Out.OutputBuffer = [this] { return &fBuffer; };
        ClipboardBackupActive = true;
        // Each test is one execution: a paste of an earlier test saved the
        // clipboard of that one, and its mark would skip this test's save.
        MacroState().OutputSavedClipboard = false;
    }
    void TearDown() override
    {
        StopHook();
        fTarget.reset();
        ClearSavedClipboard();
    }
    void StartHook()
    {
        WithHookState([](HookState &s, void *) { ResetHookState(s); }, nullptr);
        fHandle = RegisterMessageWindow(&fMain);
        ASSERT_NE(SetHook(fHandle), 0u);
        ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_HOOKREADY) == 1; }));
    }
    void StopHook()
    {
        if (!fHandle)
            return;
        QuitHookThread();
        UnregisterMessageWindow(fHandle);
        fHandle = 0;
    }

    std::unique_ptr<TTextTarget> fTarget;
    TNullMainWindowSink fSink;
    TMainExpansion Out{fSink};
    AutoWordRec fBuffer;
    TMainWindowProbe fMain;
    intptr_t fHandle = 0;
};

QString SampleText(int length)
{
    const QString alphabet = QStringLiteral("abcXYZ 0123,.;-=/[]'!@#$%&*()_+?<>:\"{}|~`");
    QString s;
    for (int i = 0; i < length; ++i)
        s += alphabet.at((i * 7) % alphabet.size());
    return s;
}

TEST_F(OutputOnDisplay, AtTheLimitTypedOneMorePastedBothArriveExactly)
{
    Out.RoadSettings.UseClbFrom = 750;
    const QString typed = SampleText(750);
    Out.PasteText(typed, {}, {}, {}, false, {});
    EXPECT_TRUE(Out.OutputByKeys);
    ASSERT_TRUE(fTarget->WaitLine(typed)) << fTarget->Line().size();

    ASSERT_TRUE(fTarget->Clear());
    const QString pasted = SampleText(751);
    Out.PasteText(pasted, {}, {}, {}, false, {});
    EXPECT_FALSE(Out.OutputByKeys);
    ASSERT_TRUE(fTarget->WaitLine(pasted)) << fTarget->Line().toStdString();
}

TEST_F(OutputOnDisplay, CrLfIsOneEnterAndTabIsTab)
{
    ASSERT_TRUE(fTarget->Focus(true));
    Out.PasteKeyByKey(QStringLiteral("Hi\r\n\tx"), {}, false, {});
    ASSERT_TRUE(fTarget->WaitPlain(QStringLiteral("Hi\n\tx"))) << fTarget->Plain().toStdString();
}

TEST_F(OutputOnDisplay, CharactersOffTheLayoutArriveAndTheKeymapComesBack)
{
    const std::vector<KeySym> before = CoreKeymap();
    ASSERT_FALSE(before.empty());
    const QString text = QStringLiteral("\u20AC \u00E4\u00DF \u00A9");
    for (int mode : {0, 1}) {
        ASSERT_TRUE(fTarget->Clear());
        Out.KeyMode = mode;
        Out.PasteKeyByKey(text, {}, false, {});
        EXPECT_TRUE(fTarget->WaitLine(text))
            << "mode " << mode << ": " << fTarget->Line().toStdString();
        EXPECT_TRUE(WaitUntil([&] { return CoreKeymap() == before; })) << "mode " << mode;
    }
    // More distinct characters than there are spare keycodes.
    ASSERT_TRUE(fTarget->Clear());
    QString many;
    for (char16_t c = 0x3B1; c <= 0x3C9; ++c) // Greek small letters
        many += QChar(c);
    Out.KeyMode = 0;
    Out.PasteKeyByKey(many, {}, false, {});
    EXPECT_TRUE(fTarget->WaitLine(many)) << fTarget->Line().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return CoreKeymap() == before; }));
}

TEST_F(OutputOnDisplay, PasteRestoresTheUsersClipboardWithEveryFormat)
{
    ASSERT_TRUE(fTarget->OwnClipboard(QStringLiteral("earlier"), QStringLiteral("<b>earlier</b>")));
    const QMimeData *old = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(old && old->hasText());
    QMap<QString, QByteArray> formats;
    const QStringList meta = {"TARGETS", "MULTIPLE", "SAVE_TARGETS", "TIMESTAMP"};
    for (const QString &f : old->formats())
        if (!meta.contains(f))
            formats.insert(f, old->data(f));
    ASSERT_TRUE(formats.contains(QStringLiteral("text/html")));

    IgnoreNextClipboardChange = false;
    Out.PasteByClipboard(QStringLiteral("new text"), {}, true, false, {}, {}, 0, nullptr, nullptr,
                         {});
    EXPECT_TRUE(IgnoreNextClipboardChange) << "the own change is marked for the viewer";
    ASSERT_TRUE(fTarget->WaitLine(QStringLiteral("new text")));
    RestoreClipboard(false, false); // the end of the execution

    const QMimeData *now = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(now, nullptr);
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        EXPECT_TRUE(now->hasFormat(it.key())) << it.key().toStdString();
        EXPECT_EQ(now->data(it.key()), it.value()) << it.key().toStdString();
    }
    // The target pastes the restored content too.
    ASSERT_TRUE(fTarget->Clear());
    SendPasteKeys(0);
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("earlier")));
}

TEST_F(OutputOnDisplay, PasteKeysFollowTheLayout)
{
    // Dvorak has V on another key than scan code 47.
    ASSERT_TRUE(SetLayout({"-layout", "us", "-variant", "dvorak"}));
    SetClipboardText(QStringLiteral("by layout"));
    const uint64_t fetches = x11::ClipboardFetchCount();
    // The injector follows the layout change from its XKB events: V sits
    // where the full stop is on a US keyboard.
    ASSERT_TRUE(WaitUntil([] { return PlainScanCodeOf(U'v') == 52; }, 5000));
    SendPasteKeys(0);
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("by layout"))) << fTarget->Line().toStdString();
    EXPECT_GT(x11::ClipboardFetchCount(), fetches) << "the fetch was seen";
}

TEST_F(OutputOnDisplay, TheHookSeesTheProgramsTypingAsItsOwn)
{
    // One injector in the process: the one of the hook library.
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&SendCharacter), &where), 0);
    EXPECT_NE(std::string(where.dli_fname).find("libqozkey"), std::string::npos)
        << where.dli_fname;

    StartHook();
    Out.PasteKeyByKey(QStringLiteral("own"), {}, false, {});
    ASSERT_TRUE(fTarget->WaitLine(QStringLiteral("own")));
    ASSERT_TRUE(Xdotool({"type", "k"}));
    ASSERT_TRUE(fTarget->WaitLine(QStringLiteral("ownk")));
    ASSERT_TRUE(WaitUntil([&] { return fMain.Chars() == u"k"; })) << Dump(fMain.Messages);
    for (char vk : {'O', 'W', 'N'})
        EXPECT_TRUE(fMain.Has(WM_HOOKKEYDOWN, uintptr_t(vk), 1)) << vk << " reported as injected";
}

TEST_F(OutputOnDisplay, KeysTypedDuringAnOutputComeAfterIt)
{
    StartHook();
    Out.PrepareTargetForInput(fTarget->Window(), 0, true, false, true, true);
    ASSERT_EQ(GetBlockState(), -1);
    ASSERT_TRUE(Xdotool({"type", "abc"}));
    ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_HOOKKEYDOWN) >= 3; }));
    Out.PasteKeyByKey(QStringLiteral("XYZ"), {}, false, {});
    ASSERT_TRUE(fTarget->WaitLine(QStringLiteral("XYZ")));
    BlockKeyboard(0);
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("XYZabc"))) << fTarget->Line().toStdString();
}

TEST_F(OutputOnDisplay, OutputEndingASentenceLeavesAutoCapsStateTwo)
{
    StartHook();
    Out.PasteKeyByKey(QStringLiteral("The end. "), {}, false, {});
    ASSERT_TRUE(fTarget->WaitLine(QStringLiteral("The end. ")));
    int state = -1;
    WithHookState([](HookState &s, void *p) { *static_cast<int *>(p) = s.AutoCapsState; }, &state);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(fBuffer.Text, QStringLiteral("The end. "));
    EXPECT_EQ(fBuffer.Pos, 9);
}

TEST_F(OutputOnDisplay, ActiveTopWindowAndFocusSkipTheProgramsOwnWindows)
{
    QWidget own;
    own.setWindowTitle(QStringLiteral("own window"));
    own.resize(100, 100);
    own.show();
    ASSERT_TRUE(WaitUntil([&] { return x11::WindowIsViewable(uint32_t(own.winId())); }));
    EXPECT_EQ(FindActiveTopWindow(0), fTarget->Window());
    EXPECT_EQ(LastActiveTopWindow, fTarget->Window());

    ASSERT_TRUE(ForceForegroundWindow(fTarget->Window(), false));
    const TWnd focus = GetFocusWindowOf(fTarget->Window());
    EXPECT_NE(focus, 0u);
    EXPECT_EQ(GetFocusWindowOf(uint32_t(own.winId())), 0u);
    EXPECT_TRUE(ForceForegroundWindow(uint32_t(own.winId()), false));
    EXPECT_EQ(x11::ForegroundWindow(), uint32_t(own.winId()));
    EXPECT_FALSE(ForceForegroundWindow(0, false));
}

TEST_F(OutputOnDisplay, PointerMovesAndButtons)
{
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    auto pointer = [dpy](int &x, int &y, unsigned &mask) {
        Window root, child;
        int wx, wy;
        XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &x, &y, &wx, &wy, &mask);
    };
    int x = 0, y = 0;
    unsigned mask = 0;
    ASSERT_TRUE(SendMouseMove(600, 500, false, 10, 20, OwnInputTag));
    pointer(x, y, mask);
    EXPECT_EQ(x, 610);
    EXPECT_EQ(y, 520);
    ASSERT_TRUE(SendMouseMove(-15, 7, true, 99, 99, OwnInputTag));
    pointer(x, y, mask);
    EXPECT_EQ(x, 595);
    EXPECT_EQ(y, 527);
    ASSERT_TRUE(SendMouseEvent(kMouseRightDown, 0, OwnInputTag));
    pointer(x, y, mask);
    EXPECT_TRUE(mask & Button3Mask);
    ASSERT_TRUE(SendMouseEvent(kMouseRightUp, 0, OwnInputTag));
    pointer(x, y, mask);
    EXPECT_FALSE(mask & Button3Mask);
    EXPECT_FALSE(SendMouseEvent(kMouseWheel, 0, OwnInputTag)) << "no amount, no wheel";
    EXPECT_TRUE(SendMouseEvent(kMouseWheel, -300, OwnInputTag));
    XCloseDisplay(dpy);
}

TEST_F(OutputOnDisplay, ModifierStateAndCapsLockAroundLayoutTyping)
{
    ASSERT_TRUE(Xdotool({"keydown", "shift"}));
    uint8_t flags = 0;
    GetKeyStateFlags(flags);
    EXPECT_EQ(flags & kKeyFlagShift, kKeyFlagShift);
    EXPECT_EQ(GetKeyToggleState(VK_SHIFT), 0);
    ASSERT_TRUE(Xdotool({"keyup", "shift"}));
    GetKeyStateFlags(flags);
    EXPECT_EQ(flags & kKeyFlagShift, 0);

    ASSERT_TRUE(Xdotool({"key", "Caps_Lock"}));
    GetKeyStateFlags(flags);
    ASSERT_EQ(flags & kKeyFlagCapsLock, kKeyFlagCapsLock);
    EXPECT_EQ(GetKeyToggleState(VK_CAPITAL), 2);
    Out.KeyMode = 1;
    Out.PasteKeyByKey(QStringLiteral("aB"), {}, false, {});
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("aB"))) << fTarget->Line().toStdString();
    GetKeyStateFlags(flags);
    EXPECT_EQ(flags & kKeyFlagCapsLock, kKeyFlagCapsLock) << "Caps Lock is on again after";
    ASSERT_TRUE(Xdotool({"key", "Caps_Lock"}));
}

// Keys the user holds while a text is typed do not change it: Shift held, a
// key made a Shift key after typing began (the modifier map is read again),
// and Caps Lock locked.
TEST_F(OutputOnDisplay, HeldAndLockedModifiersLeaveTypedTextAsWritten)
{
    Out.KeyMode = 0;
    Out.PasteKeyByKey(QStringLiteral("x"), {}, false, {});
    ASSERT_TRUE(fTarget->WaitLine(QStringLiteral("x")));
    struct TCase {
        const char *name;
        KeySym madeShift;
        QStringList hold, tearDown;
    };
    const TCase cases[] = {
        {"Shift held", NoSymbol, {"keydown", "shift"}, {"keyup", "shift"}},
        {"a key made Shift", XK_F12, {"keydown", "F12"}, {"keyup", "F12"}},
        {"Caps Lock on", NoSymbol, {"key", "Caps_Lock"}, {"key", "Caps_Lock"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fTarget->Clear());
        if (c.madeShift != NoSymbol)
            ASSERT_TRUE(MakeShiftKey(c.madeShift));
        ASSERT_TRUE(Xdotool(c.hold));
        Out.PasteKeyByKey(QStringLiteral("ab Cd"), {}, false, {});
        EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("ab Cd"))) << fTarget->Line().toStdString();
        ASSERT_TRUE(Xdotool(c.tearDown));
    }
    ASSERT_TRUE(SetLayout({"-layout", "us"}));
}

TEST_F(OutputOnDisplay, LayoutOfTheKeyboardAndSwitchingIt)
{
    ASSERT_TRUE(SetLayout({"-layout", "us,de"}));
    ASSERT_TRUE(LockKeyboardGroup(0));
    EXPECT_EQ(LayoutToKLID(GetWindowKeyboardLayout(fTarget->Window())), QStringLiteral("00000409"));
    SwitchKeyboardLayout(QStringLiteral("00000407"));
    const uint32_t layout = GetWindowKeyboardLayout(fTarget->Window());
    EXPECT_EQ(LayoutToKLID(layout), QStringLiteral("00000407"));
    EXPECT_EQ(layout >> 16, 1u);
    // Typing through the German layout: z and y trade places.
    Out.KeyMode = 1;
    Out.PasteKeyByKey(QStringLiteral("zy"), {}, false, {});
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("zy"))) << fTarget->Line().toStdString();
    SwitchKeyboardLayout(QStringLiteral("0000040C")); // not loaded: nothing happens
    EXPECT_EQ(GetWindowKeyboardLayout(0) >> 16, 1u);
    SwitchKeyboardLayout(QStringLiteral("bad"));
    LockKeyboardGroup(0);
}

} // namespace
} // namespace bvx::test
