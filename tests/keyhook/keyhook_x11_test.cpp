// The hook library on a real X display: xdotool types from outside into a
// small X client while the test plays the main window.
#include <gtest/gtest.h>

#include "keyhook/hook_state.h"
#include "keyhook/own_input_tag.h"
#include "keyhook/qozkey.h"
#include "platform/x11/keyboard_senders.h"
#include "platform/x11/virtual_keys.h"
#include "x11_test_support.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace bvx::test {
namespace {

class HookOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sXvfb = new TPrivateXvfb;
        ASSERT_FALSE(sXvfb->Name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", sXvfb->Name().c_str(), 1);
        setenv("LC_CTYPE", "en_US.UTF-8", 1);
    }
    static void TearDownTestSuite()
    {
        QuitHookThread();
        delete sXvfb;
        sXvfb = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(SetLayout({"-layout", "us"}));
        QuitHookThread();
        WithHookState([](HookState &s, void *) { ResetHookState(s); }, nullptr);
        fTarget = std::make_unique<TTargetWindow>(sXvfb->Name());
        ASSERT_TRUE(fTarget->Ready());
        fHandle = RegisterMessageWindow(&fMain);
        fThreadId = SetHook(fHandle);
        ASSERT_NE(fThreadId, 0u);
        ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_HOOKREADY) == 1; }))
            << "no WM_HOOKREADY";
    }
    void TearDown() override
    {
        QuitHookThread();
        UnregisterMessageWindow(fHandle);
        fTarget.reset();
    }

    // setxkbmap now and then fails on a busy server; it is idempotent, so try again.
    static bool SetLayout(const QStringList &args)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (RunTool("setxkbmap",
                        QStringList{"-display", QString::fromStdString(sXvfb->Name())} + args))
                return true;
        return false;
    }
    void Thread(uint32_t msg, uintptr_t w, intptr_t l = 0)
    {
        ASSERT_EQ(PostHookThreadMessage(fThreadId, msg, w, l), 1);
    }
    // Thread messages are handled in order: once the ping is answered, all
    // before it (and their grabs) are in place.
    void SyncThread()
    {
        size_t before = fMain.Count(WM_HOOKHANDLES);
        Thread(WM_HOOKPING, 0);
        ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_HOOKHANDLES) > before; }));
    }
    // Types a sentinel key and waits until both the hook and the target have
    // seen it, so everything typed before is settled. Keys sent just before
    // may still be on their way to the target, so its text is judged by the
    // sentinel at its end, not by a copy taken before.
    void Settle()
    {
        auto sentinels = [this] {
            std::u16string chars = fMain.Chars();
            return std::count(chars.begin(), chars.end(), u'z');
        };
        auto shown = [this] {
            std::string text = fTarget->Utf8Text();
            return std::count(text.begin(), text.end(), 'z');
        };
        auto before = sentinels();
        auto shownBefore = shown();
        ASSERT_TRUE(Xdotool({"key", "z"}));
        ASSERT_TRUE(WaitUntil([&] {
            const std::string text = fTarget->Utf8Text();
            return sentinels() > before && shown() > shownBefore && !text.empty() &&
                   text.back() == 'z';
        })) << "target shows '" << fTarget->Utf8Text() << "', the hook reported "
            << sentinels() - before << " sentinel(s)";
    }
    std::string TargetBeforeSentinel()
    {
        std::string t = fTarget->Utf8Text();
        return t.empty() ? t : t.substr(0, t.size() - 1);
    }

    static TPrivateXvfb *sXvfb;
    TMainWindowProbe fMain;
    std::unique_ptr<TTargetWindow> fTarget;
    intptr_t fHandle = 0;
    uint32_t fThreadId = 0;
};

TPrivateXvfb *HookOnDisplay::sXvfb = nullptr;

TEST_F(HookOnDisplay, StartReportsCapsAndModifiersBeforeReady)
{
    size_t caps = fMain.IndexOf(WM_HOOKINFO, HookInfoCapsAtStart, 0);
    size_t mods = fMain.IndexOf(WM_HOOKMODIFIERS, 0, 0);
    size_t ready = fMain.IndexOf(WM_HOOKREADY, 0, 0);
    ASSERT_NE(caps, size_t(-1));
    ASSERT_NE(mods, size_t(-1));
    EXPECT_LT(caps, ready);
    EXPECT_LT(mods, ready);
    EXPECT_EQ(GetThreadID(), fThreadId);
    EXPECT_EQ(SetAutoFirstCaps(5), 1);
    EXPECT_EQ(SetAutoFirstCaps(0), 0);
    EXPECT_EQ(SetAutoState(9), 9);
    EXPECT_EQ(qozkey_version(), 18000022);
    EXPECT_EQ(PostHookThreadMessage(fThreadId + 1, WM_BLOCK, 1, 0), 0) << "no such thread";

    EXPECT_EQ(RemoveHook(), -1);
    EXPECT_EQ(RemoveHook(), 0);
    // Removed hooks report nothing.
    size_t before = fMain.Messages.size();
    ASSERT_TRUE(Xdotool({"key", "a"}));
    ASSERT_TRUE(WaitUntil([&] { return fTarget->Utf8Text() == "a"; }));
    SyncThread();
    EXPECT_EQ(fMain.Messages.size(), before + 1) << "only the ping's answer";
}

TEST_F(HookOnDisplay, TypedKeysAreReportedAndReachTheTarget)
{
    ASSERT_TRUE(Xdotool({"type", "Hi 1"}));
    Settle();
    EXPECT_EQ(fMain.Chars(), u"Hi 1z");
    EXPECT_EQ(fTarget->Utf8Text(), "Hi 1z");
    // xdotool types through XTest: input synthesized by another program.
    EXPECT_TRUE(fMain.Has(WM_HOOKKEYDOWN, 'H', 1));
    EXPECT_TRUE(fMain.Has(WM_HOOKMODIFIERS, VK_LSHIFT, 0x02));
}

TEST_F(HookOnDisplay, HotkeyIsSwallowedOnlyAfterHotkeysAreEnabled)
{
    Thread(WM_BLOCKKEY, 0x0241, 1);
    SyncThread();
    ASSERT_TRUE(Xdotool({"key", "shift+a"}));
    Settle();
    EXPECT_EQ(fTarget->Utf8Text(), "Az");

    Thread(WM_BLOCK, 1);
    SyncThread();
    ASSERT_TRUE(Xdotool({"key", "shift+a"}));
    Settle();
    EXPECT_EQ(fTarget->Utf8Text(), "Azz") << "Shift+A was swallowed";
    EXPECT_TRUE(fMain.Has(WM_HOOKINFO, HookInfoSwallowed, 0x10041));

    // Key grabs go with the switch.
    Thread(WM_BLOCK, 0);
    SyncThread();
    ASSERT_TRUE(Xdotool({"key", "shift+a"}));
    Settle();
    EXPECT_EQ(fTarget->Utf8Text(), "AzzAz");
}

TEST_F(HookOnDisplay, AKeyIsHeldBackOnceTheWaitForItsRegistrationReturns)
{
    Thread(WM_BLOCK, 1);
    Thread(WM_BLOCKKEY, 0x0241, 1);
    // No ping: the wait itself says the grab is in force.
    ASSERT_EQ(WaitHookThreadMessages(fThreadId, 5000), 1);
    ASSERT_TRUE(Xdotool({"key", "shift+a"}));
    Settle();
    EXPECT_EQ(fTarget->Utf8Text(), "z") << "Shift+A was swallowed";
    EXPECT_EQ(WaitHookThreadMessages(fThreadId + 1, 0), 1) << "no such thread: nothing to wait for";
}

TEST_F(HookOnDisplay, EscapeIsReportedWhilePausedAndNeverHeldBack)
{
    Thread(WM_HOOKPAUSE, 1);
    SyncThread();
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    ASSERT_TRUE(WaitUntil([&] { return fTarget->Count("escape") == 1; }));
    ASSERT_TRUE(Xdotool({"key", "a"}));
    ASSERT_TRUE(WaitUntil([&] { return fTarget->Utf8Text() == "a"; }));
    SyncThread();
    EXPECT_TRUE(fMain.Has(WM_HOOKKEYDOWN, VK_ESCAPE, 0));
    EXPECT_FALSE(fMain.Has(WM_HOOKKEYUP, VK_ESCAPE, 0));
    EXPECT_FALSE(fMain.Has(WM_HOOKKEYUP, VK_ESCAPE, 1));
    EXPECT_EQ(fMain.Chars(), u"") << "paused: no characters";

    // While typing is blocked, Escape still reaches the target.
    Thread(WM_HOOKPAUSE, 0);
    SyncThread();
    ASSERT_EQ(BlockKeyboard(1), -1);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return fTarget->Count("escape") == 2; }));
    ASSERT_EQ(BlockKeyboard(0), 0);
}

TEST_F(HookOnDisplay, EnterAndTabAreReportedButHeldBack)
{
    SyncThread();
    for (const char *key : {"Return", "Tab", "KP_Enter"}) {
        ASSERT_TRUE(Xdotool({"key", key}));
        Settle();
        EXPECT_EQ(fTarget->Count("enter") + fTarget->Count("tab"), 0) << key;
    }
    EXPECT_EQ(fMain.Chars(), u"\rz\tz\rz");
    EXPECT_EQ(fTarget->Count("enter"), 0);
    EXPECT_EQ(fTarget->Count("tab"), 0);

    Thread(WM_BLOCKENTER, 0);
    SyncThread();
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    Settle();
    EXPECT_EQ(fTarget->Count("enter"), 1);
}

TEST_F(HookOnDisplay, BlockedTypingIsReplayedOnRelease)
{
    fMain.CheckPositiveFor = u"b";
    ASSERT_EQ(BlockKeyboard(1), -1);
    EXPECT_EQ(GetBlockState(), -1);
    ASSERT_TRUE(Xdotool({"type", "abc"}));
    // The keys went to the hook's grab, not to the target.
    SyncThread();
    ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_HOOKKEYDOWN) >= 3; }));
    EXPECT_EQ(fTarget->Utf8Text(), "");
    ASSERT_EQ(BlockKeyboard(0), 0);
    ASSERT_TRUE(WaitUntil([&] { return fTarget->Utf8Text() == "ab"; }))
        << "target shows '" << fTarget->Utf8Text() << "'";
    Settle();
    EXPECT_EQ(TargetBeforeSentinel(), "ab") << "c stays buffered";
    EXPECT_EQ(fMain.Chars(), u"abz") << "the replayed keys come back as typed input";
    EXPECT_EQ(fMain.Count(WM_HOOKBLOCKSTATE), 2u);
    EXPECT_TRUE(fMain.Has(WM_HOOKFLUSHBUFFER, 3, 0));
}

TEST_F(HookOnDisplay, SeventeenBlockedCharactersGiveSixteen)
{
    ASSERT_EQ(BlockKeyboard(1), -1);
    ASSERT_TRUE(Xdotool({"type", "abcdefghijklmnopq"}));
    ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_HOOKKEYDOWN) >= 17; }));
    ASSERT_EQ(BlockKeyboard(0), 0);
    ASSERT_TRUE(WaitUntil([&] { return fTarget->Utf8Text().size() >= 16; }));
    Settle();
    EXPECT_EQ(TargetBeforeSentinel(), "abcdefghijklmnop");
}

TEST_F(HookOnDisplay, ResetKeyBufferBeforeReleaseReplaysNothing)
{
    ASSERT_EQ(BlockKeyboard(1), -1);
    ASSERT_TRUE(Xdotool({"type", "abc"}));
    ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_HOOKKEYDOWN) >= 3; }));
    EXPECT_EQ(ResetKeyBuffer(), -1);
    ASSERT_EQ(BlockKeyboard(0), 0);
    Settle();
    EXPECT_EQ(fTarget->Utf8Text(), "z");
    EXPECT_EQ(fMain.Count(WM_HOOKFLUSHBUFFER), 0u);
}

TEST_F(HookOnDisplay, AutoCapsCorrectsWhatTheTargetShows)
{
    // Each key waits until the target shows the correction of the one before:
    // a correction is typed after the key has reached the target, so a key
    // typed meanwhile would land between them.
    auto typeAndSee = [this](const char *keys, const char *shows) {
        EXPECT_TRUE(Xdotool({"type", keys}));
        EXPECT_TRUE(WaitUntil([&] { return fTarget->Utf8Text() == shows; }))
            << "after '" << keys << "' the target shows '" << fTarget->Utf8Text() << "' "
            << Dump(fMain.Messages);
    };
    SetAutoFirstCaps(1);
    SetAutoFixAllCaps(1);
    SetAutoState(0);
    typeAndSee(". ", ". ");
    typeAndSee("t", ". T");
    EXPECT_TRUE(WaitUntil([&] { return fMain.Chars() == u". T"; })) << Dump(fMain.Messages);

    fTarget->Clear();
    fMain.Messages.clear();
    SetAutoState(3);
    typeAndSee("t", "t");
    typeAndSee("H", "Th");
    typeAndSee("I", "Thi");
    typeAndSee("S", "This");
    // Each character once; the corrections come back as own input.
    EXPECT_TRUE(WaitUntil([&] { return fMain.Chars() == u"this"; })) << Dump(fMain.Messages);
    EXPECT_TRUE(fMain.Has(WM_HOOKKEYDOWN, 'T', 1));
}

TEST_F(HookOnDisplay, DeadKeyComposesInTheTargetAndInTheReport)
{
    ASSERT_TRUE(SetLayout({"-layout", "us", "-variant", "intl"}));
    fTarget->ReloadKeymap();
    SyncThread();
    ASSERT_TRUE(Xdotool({"key", "dead_acute", "e"}));
    ASSERT_TRUE(WaitUntil([&] { return fTarget->Utf8Text() == "\xC3\xA9"; }))
        << "target shows '" << fTarget->Utf8Text() << "'";
    ASSERT_TRUE(WaitUntil([&] { return fMain.Chars() == u"\u00E9"; })) << Dump(fMain.Messages);
}

TEST_F(HookOnDisplay, LettersTakeTheirVirtualKeyFromTheLayout)
{
    // The German layout swaps Y and Z: the key left of U is Z there.
    ASSERT_TRUE(SetLayout({"-layout", "de"}));
    fTarget->ReloadKeymap();
    // The hook learns of the new layout from an XKB event of its own; type
    // until a key shows it has (at most a few times).
    bool switched = false;
    for (int attempt = 0; attempt < 20 && !switched; ++attempt) {
        fMain.Messages.clear();
        ASSERT_TRUE(Xdotool({"key", "z"}));
        ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_HOOKCHAR) == 1; }));
        switched = fMain.Chars() == u"z";
    }
    ASSERT_TRUE(switched) << Dump(fMain.Messages);
    EXPECT_TRUE(fMain.Has(WM_HOOKKEYDOWN, 'Z', 1));
    EXPECT_TRUE(fMain.Has(WM_HOOKCHAR, 'z', 'Z'));
}

TEST_F(HookOnDisplay, OwnPassThroughAndReplayedInput)
{
    const char16_t x = u'x';
    SendCharsAsKeys(&x, 1, OwnInputTag);
    ASSERT_TRUE(WaitUntil([&] { return fTarget->Utf8Text() == "x"; }));
    const char16_t y = u'y';
    SendCharsAsKeys(&y, 1, PassThroughTag);
    ASSERT_TRUE(WaitUntil([&] { return fTarget->Utf8Text() == "xy"; }));
    const char16_t w = u'w';
    SendCharsAsKeys(&w, 1, 0);
    ASSERT_TRUE(WaitUntil([&] { return fMain.Chars() == u"w"; }));
    Settle();
    EXPECT_EQ(fTarget->Utf8Text(), "xywz");
    EXPECT_TRUE(fMain.Has(WM_HOOKKEYDOWN, 'X', 1)) << "own input is reported as injected";
    EXPECT_FALSE(fMain.Has(WM_HOOKKEYDOWN, 'Y', 1)) << "pass-through input is not reported";
    EXPECT_FALSE(fMain.Has(WM_HOOKKEYDOWN, 'Y', 0));
    EXPECT_TRUE(fMain.Has(WM_HOOKKEYDOWN, 'W', 1)) << "replayed input is injected typing";
    EXPECT_EQ(fMain.Chars(), u"wz") << "own and pass-through input is never translated";
}

// Another program that types a key through XTest on a connection of its own,
// each press and release in one request burst (two programs pressing the
// same key of the one XTest keyboard at once would drop each other's events).
void TypeKeyFromAnotherProgram(const std::string &display, KeySym key, int count)
{
    Display *dpy = XOpenDisplay(display.c_str());
    ASSERT_NE(dpy, nullptr);
    const KeyCode code = XKeysymToKeycode(dpy, key);
    for (int i = 0; i < count; ++i) {
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
        XSync(dpy, False);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    XCloseDisplay(dpy);
}

// The same key typed by us and by another program at the same time: the
// hook tells each event by the request that made it.
TEST_F(HookOnDisplay, AnotherProgramsKeysAmongOurOwnAreToldApart)
{
    const std::u16string ours(400, u'a');
    std::thread typing([&] { SendCharsAsKeys(ours.data(), int(ours.size()), OwnInputTag); });
    TypeKeyFromAnotherProgram(sXvfb->Name(), XK_a, 80);
    typing.join();
    Settle();
    const std::string shown = TargetBeforeSentinel();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 'a'), 480);
    const std::u16string reported = fMain.Chars();
    EXPECT_EQ(std::count(reported.begin(), reported.end(), u'a'), 80)
        << "exactly the other program's keys are reported as typed";
}

// Keys typed while our output holds the keyboard: the grab keeps some back
// (typed again at the release) and lets through those that come while it is
// lifted for our own keys (reported at the release). Each reaches the target
// and the report once.
TEST_F(HookOnDisplay, KeysTypedDuringOurBlockedOutputAreNeitherLostNorDoubled)
{
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        fTarget->Clear();
        fMain.Messages.clear();
        ASSERT_EQ(BlockKeyboard(1), -1);
        const std::u16string ours(300, u'x');
        std::thread typing([&] {
            for (char16_t c : ours)
                SendCharsAsKeys(&c, 1, OwnInputTag);
        });
        ASSERT_TRUE(Xdotool({"type", "--delay", "5", "bbbbbbbbbbbb"}));
        typing.join();
        SyncThread();
        ASSERT_EQ(BlockKeyboard(0), 0);
        ASSERT_TRUE(WaitUntil([&] {
            const std::string t = fTarget->Utf8Text();
            return std::count(t.begin(), t.end(), 'b') >= 12;
        })) << "target shows '" << fTarget->Utf8Text() << "'";
        Settle();
        const std::string shown = TargetBeforeSentinel();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 'x'), 300);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 'b'), 12) << shown;
        EXPECT_EQ(fMain.Chars(), u"bbbbbbbbbbbbz") << Dump(fMain.Messages);
    }
}

TEST_F(HookOnDisplay, ControlCodesAreTypedAsCtrlLettersNeverAsClicks)
{
    const char16_t text[] = {1, 2, 4};
    SendCharsAsKeys(text, 3, 0);
    ASSERT_TRUE(WaitUntil([&] { return fTarget->Count("ctrl+d") == 1; }));
    EXPECT_EQ(fTarget->Count("ctrl+a"), 1);
    EXPECT_EQ(fTarget->Count("ctrl+b"), 1);
    EXPECT_EQ(fTarget->Count("press1") + fTarget->Count("press2") + fTarget->Count("press3"), 0);
}

TEST_F(HookOnDisplay, MouseButtonsAreReportedAndSwallowedByTheirEntry)
{
    ASSERT_TRUE(Xdotool({"mousemove", "100", "120"}));
    struct Case {
        const char *xButton;
        uint32_t button, down, up;
    } cases[] = {{"1", 1, WM_LBUTTONDOWN, WM_LBUTTONUP},
                 {"3", 2, WM_RBUTTONDOWN, WM_RBUTTONUP},
                 {"2", 4, WM_MBUTTONDOWN, WM_MBUTTONUP}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xButton);
        fMain.Messages.clear();
        ASSERT_TRUE(Xdotool({"click", c.xButton}));
        ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_MOUSEHOOK) == 2; }));
        std::vector<THookMsg> expected = {{WM_HOOKMOUSEPOS, 100, 120},
                                          {WM_MOUSEHOOK, c.button, c.down},
                                          {WM_HOOKMOUSEPOS, 100, 120},
                                          {WM_MOUSEHOOK, c.button, c.up}};
        EXPECT_EQ(fMain.Messages, expected);
        std::string b = c.xButton;
        ASSERT_TRUE(WaitUntil([&] { return fTarget->Count("release" + b) == 1; }));
    }

    // An entry swallows press and release, even while paused.
    Thread(WM_BLOCKKEY, 1, 1);
    Thread(WM_HOOKPAUSE, 1);
    SyncThread();
    fMain.Messages.clear();
    ASSERT_TRUE(Xdotool({"click", "1"}));
    ASSERT_TRUE(WaitUntil([&] { return fMain.Count(WM_MOUSEHOOK) == 2; }));
    ASSERT_TRUE(Xdotool({"click", "3"}));
    ASSERT_TRUE(WaitUntil([&] { return fTarget->Count("release3") == 2; }));
    EXPECT_EQ(fTarget->Count("press1"), 1) << "the swallowed click never reached the target";
    EXPECT_EQ(fTarget->Count("release1"), 1);
}

TEST(HookWithoutDisplay, FailsWithBothHooksMissing)
{
    QuitHookThread();
    const char *saved = getenv("DISPLAY");
    std::string keep = saved ? saved : "";
    setenv("DISPLAY", ":97", 1); // no server there
    TMainWindowProbe probe;
    intptr_t handle = RegisterMessageWindow(&probe);
    EXPECT_NE(SetHook(handle), 0u) << "the thread starts even so";
    EXPECT_TRUE(WaitUntil([&] { return probe.Count(WM_HOOKFAILED) == 1; }));
    EXPECT_TRUE(probe.Has(WM_HOOKFAILED, 1, 1));
    EXPECT_EQ(probe.Count(WM_HOOKREADY), 0u);
    QuitHookThread();
    UnregisterMessageWindow(handle);
    if (saved)
        setenv("DISPLAY", keep.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace
} // namespace bvx::test
