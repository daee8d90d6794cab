// The decision core without a display: a fake clock and translator stand in
// for the X side.
#include "fake_hook_port.h"
#include "keyhook/hook_messages.h"
#include "keyhook/own_input_tag.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace bvx::test {

std::u16string TFakeHookPort::Chars() const
{
    std::u16string s;
    for (const auto &m : Posted)
        if (m.Msg == WM_HOOKCHAR)
            s.push_back(static_cast<char16_t>(m.W));
    return s;
}

bool TFakeHookPort::HasInfo(uint32_t sub, intptr_t l) const
{
    for (const auto &m : Posted)
        if (m.Msg == WM_HOOKINFO && m.W == sub && m.L == l)
            return true;
    return false;
}

namespace {

class KeyDecision : public ::testing::Test {
protected:
    KeyDecision() : s(std::make_unique<HookState>()) { ResetHookState(*s); }

    // One key event through the whole hook procedure; true when swallowed.
    bool Key(uint32_t vk, bool down, bool injected = false, uint32_t tag = 0,
             bool swallowable = true)
    {
        THookKeyEvent ev;
        ev.VK = vk;
        ev.Scan = 30;
        ev.Down = down;
        ev.Injected = injected;
        ev.Tag = tag;
        ev.Swallowable = swallowable;
        ev.Time = port.Now;
        return KeyboardHookProc(*s, port, ev);
    }
    // Down and up; the result of the key-down.
    bool Press(uint32_t vk, bool swallowable = true)
    {
        bool r = Key(vk, true, false, 0, swallowable);
        Key(vk, false, false, 0, swallowable);
        return r;
    }
    bool WithShift(uint32_t vk)
    {
        Key(VK_LSHIFT, true);
        bool r = Press(vk);
        Key(VK_LSHIFT, false);
        return r;
    }
    void Thread(uint32_t msg, uintptr_t w, intptr_t l = 0) { HandleThreadMessage(*s, port, msg, w, l); }

    std::unique_ptr<HookState> s;
    TFakeHookPort port;
};

TEST_F(KeyDecision, EscapeDownIsReportedInEveryModeAndNeverHeld)
{
    struct Case {
        const char *name;
        bool paused, active, blocked;
    } cases[] = {{"normal", false, true, false},
                 {"paused", true, true, false},
                 {"inactive", false, false, false},
                 {"blocked", false, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ResetHookState(*s);
        port = TFakeHookPort();
        s->HookPaused = c.paused;
        s->HookFunctionsActive = c.active;
        if (c.blocked)
            SetKeyboardBlocked(*s, port, true);
        port.Posted.clear();
        EXPECT_FALSE(Key(VK_ESCAPE, true));
        EXPECT_FALSE(Key(VK_ESCAPE, false));
        EXPECT_EQ(port.Posted, (std::vector<TMsg>{{WM_HOOKKEYDOWN, VK_ESCAPE, 0}}));
        EXPECT_EQ(port.Translations, 0);
        EXPECT_EQ(s->BufferCount, 0);
    }
}

TEST_F(KeyDecision, HotkeyEntryIsSwallowedOnlyOnceHotkeysAreEnabled)
{
    Thread(WM_BLOCKKEY, 0x0241, 1);
    EXPECT_FALSE(WithShift('A'));
    EXPECT_EQ(port.Chars(), u"A");

    Thread(WM_BLOCK, 1);
    port.Posted.clear();
    EXPECT_TRUE(WithShift('A'));
    EXPECT_TRUE(port.HasInfo(HookInfoSwallowed, 0x10041));
    EXPECT_EQ(port.Chars(), u"");
    // Plain A is no hotkey.
    EXPECT_FALSE(Press('A'));

    // Only the low byte of wParam switches: 256 is off.
    Thread(WM_BLOCK, 256);
    EXPECT_FALSE(WithShift('A'));
}

TEST_F(KeyDecision, HotkeyCodesOutsideTheTableAreIgnored)
{
    Thread(WM_BLOCKKEY, 65536 + 0x41, 1);
    Thread(WM_BLOCK, 1);
    EXPECT_FALSE(Press('A'));
    for (int i = 0; i < 65536; ++i)
        ASSERT_EQ(s->HotkeyTable[i], 0) << i;
}

TEST_F(KeyDecision, EnterAndTabAreReportedButHeldBackWhileBlockEnterIsOn)
{
    EXPECT_TRUE(Press(VK_RETURN));
    EXPECT_TRUE(Press(VK_TAB));
    EXPECT_EQ(port.Chars(), u"\r\t");
    Thread(WM_BLOCKENTER, 0);
    EXPECT_FALSE(Press(VK_RETURN));
    EXPECT_FALSE(Press(VK_TAB));
    EXPECT_EQ(port.Chars(), u"\r\t\r\t");
}

TEST_F(KeyDecision, TranslationRules)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> held;
        uint16_t key;
        std::u16string chars;
        bool notTranslated;
    } cases[] = {
        {"plain letter", {}, 'E', u"e", false},
        {"shifted letter", {VK_LSHIFT}, 'E', u"E", false},
        {"Ctrl+I is a space", {VK_LCONTROL}, 'I', u" ", false},
        {"Ctrl+A is its control code", {VK_LCONTROL}, 'A', u"\x01", false},
        {"Shift+Tab", {VK_LSHIFT}, VK_TAB, u"", true},
        {"Alt+E", {VK_LMENU}, 'E', u"", true},
        {"Win+E", {VK_LWIN}, 'E', u"", true},
        {"Ctrl+Alt+E is AltGr", {VK_LCONTROL, VK_LMENU}, 'E', u"\u20AC", false},
        {"modifier alone", {}, VK_LSHIFT, u"", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ResetHookState(*s);
        port = TFakeHookPort();
        for (uint16_t h : c.held)
            Key(h, true);
        port.Posted.clear();
        EXPECT_FALSE(Key(c.key, true));
        EXPECT_EQ(port.Chars(), c.chars);
        EXPECT_EQ(port.HasInfo(HookInfoNotTranslated, c.key + 0x10000), c.notTranslated);
    }
}

TEST_F(KeyDecision, KeyWithoutCharacterPassesWithSubCode20)
{
    EXPECT_FALSE(Key(VK_F1, true));
    EXPECT_TRUE(port.HasInfo(HookInfoNoCharacter, VK_F1 + 0x10000));
}

TEST_F(KeyDecision, OutOfRangeEventsPassUnprocessed)
{
    THookKeyEvent ev;
    ev.VK = 300;
    ev.Down = true;
    EXPECT_FALSE(HandleKeyEvent(*s, port, ev));
    ev.VK = 'A';
    ev.Scan = 70000;
    EXPECT_FALSE(HandleKeyEvent(*s, port, ev));
    EXPECT_EQ(port.PostedOf(WM_HOOKINFO).size(), 2u);
    EXPECT_TRUE(port.HasInfo(HookInfoOutOfRange, 0));
    EXPECT_EQ(port.Translations, 0);
}

TEST_F(KeyDecision, OwnPassThroughAndReplayedEvents)
{
    // Own input: reported as injected, never translated or swallowed.
    s->KeyboardBlocked = true;
    EXPECT_FALSE(Key('A', true, true, OwnInputTag));
    EXPECT_FALSE(Key('A', false, true, OwnInputTag));
    EXPECT_EQ(port.Posted,
              (std::vector<TMsg>{{WM_HOOKKEYDOWN, 'A', 1}, {WM_HOOKKEYUP, 'A', 1}}));
    EXPECT_EQ(port.Translations, 0);
    EXPECT_EQ(s->BufferCount, 0);

    // Pass-through: not reported, only the key state follows.
    port.Posted.clear();
    EXPECT_FALSE(Key(VK_LSHIFT, true, true, PassThroughTag));
    EXPECT_TRUE(s->KeyState[VK_SHIFT] & 0x80);
    EXPECT_EQ(port.PostedOf(WM_HOOKKEYDOWN).size(), 0u);
    Key(VK_LSHIFT, false, true, PassThroughTag);

    // A replayed key (tag 0) is typed input again.
    s->KeyboardBlocked = false;
    port.Posted.clear();
    EXPECT_FALSE(Key('B', true, true, 0));
    EXPECT_EQ(port.PostedOf(WM_HOOKKEYDOWN), (std::vector<TMsg>{{WM_HOOKKEYDOWN, 'B', 1}}));
    EXPECT_EQ(port.Chars(), u"b");

    // Injected input of other programs is swallowed only on request.
    s->BlockInjected = true;
    EXPECT_TRUE(Key('B', true, true, 0));
    EXPECT_TRUE(port.HasInfo(HookInfoInjectedSwallowed, 0));
}

TEST_F(KeyDecision, PausedOrInactiveHookPassesKeysButKeepsState)
{
    for (int mode = 0; mode < 2; ++mode) {
        ResetHookState(*s);
        port = TFakeHookPort();
        if (mode == 0)
            s->HookPaused = true;
        else
            s->HookFunctionsActive = false;
        Thread(WM_BLOCKKEY, 'A', 1);
        Thread(WM_BLOCK, 1);
        EXPECT_FALSE(Key('A', true));
        EXPECT_EQ(port.Chars(), u"");
        EXPECT_FALSE(Key(VK_LSHIFT, true));
        EXPECT_TRUE(s->KeyState[VK_SHIFT] & 0x80);
        EXPECT_EQ(port.PostedOf(WM_HOOKMODIFIERS),
                  (std::vector<TMsg>{{WM_HOOKMODIFIERS, VK_LSHIFT, 0x02}}));
    }
}

TEST_F(KeyDecision, KeyStateOfSidedModifiersAndLockKeys)
{
    Key(VK_LSHIFT, true);
    Key(VK_RSHIFT, true);
    Key(VK_LSHIFT, false);
    EXPECT_TRUE(s->KeyState[VK_SHIFT] & 0x80) << "right Shift still down";
    Key(VK_RSHIFT, false);
    EXPECT_FALSE(s->KeyState[VK_SHIFT] & 0x80);

    Key(VK_CAPITAL, true);
    EXPECT_EQ(s->KeyState[VK_CAPITAL] & 1, 0) << "the toggle flips on the key-up";
    Key(VK_CAPITAL, false);
    EXPECT_EQ(s->KeyState[VK_CAPITAL] & 1, 1);
    EXPECT_TRUE(port.HasInfo(HookInfoLockToggled, 1));
    Press('A');
    EXPECT_EQ(port.Chars(), u"A");
    Press(VK_CAPITAL);
    EXPECT_EQ(s->KeyState[VK_CAPITAL] & 1, 0);
}

TEST_F(KeyDecision, HeldKeyIsReleasedAtTheNextEventAfter3000ms)
{
    Key(VK_LSHIFT, true);
    port.Now += 3000;
    Press('A');
    EXPECT_TRUE(s->KeyState[VK_SHIFT] & 0x80) << "3000 ms is not yet stuck";
    // Typing a character restarts the timers, so wait from here.
    port.Now += 3500;
    EXPECT_FALSE(port.HasInfo(HookInfoStuckKey, VK_LSHIFT)) << "not before the next event";
    Key('B', true);
    EXPECT_TRUE(port.HasInfo(HookInfoStuckKey, VK_LSHIFT));
    EXPECT_FALSE(s->KeyState[VK_SHIFT] & 0x80);
    EXPECT_EQ(port.Chars(), u"Ab") << "B is typed without the stuck Shift";
    EXPECT_EQ(port.PostedOf(WM_HOOKMODIFIERS).back(), (TMsg{WM_HOOKMODIFIERS, VK_LSHIFT, 0}));
}

TEST_F(KeyDecision, FifthHeldKeyIsNotTracked)
{
    uint16_t keys[] = {'A', 'B', 'C', 'D', 'E'};
    for (uint16_t k : keys)
        Key(k, true);
    EXPECT_TRUE(port.HasInfo(HookInfoHeldTableFull, 'E'));
    EXPECT_FALSE(port.HasInfo(HookInfoHeldTableFull, 'D'));
}

TEST_F(KeyDecision, IgnoreCapsSuppressesTurningCapsLockOn)
{
    Thread(WM_IGNORECAPS, 1);
    EXPECT_TRUE(port.Inputs.empty()) << "Caps Lock was off: nothing to send";
    EXPECT_TRUE(Key(VK_CAPITAL, true));
    EXPECT_EQ(port.PostedOf(WM_HOOKCAPSLOCK), (std::vector<TMsg>{{WM_HOOKCAPSLOCK, 20, 0}}));

    // Switched on while Caps Lock is on: it is turned off with own input.
    ResetHookState(*s);
    port = TFakeHookPort();
    port.CapsOn = true;
    Thread(WM_IGNORECAPS, 1);
    EXPECT_EQ(port.Inputs, (std::vector<TInput>{{'k', VK_CAPITAL, true, OwnInputTag},
                                                {'k', VK_CAPITAL, false, OwnInputTag}}));
}

TEST_F(KeyDecision, DeadKeyPassesAndTheNextKeyReportsTheComposedCharacter)
{
    EXPECT_FALSE(Key(VK_OEM_7, true));
    EXPECT_EQ(s->DeadKey, VK_OEM_7);
    Key(VK_OEM_7, false);
    EXPECT_FALSE(Press('E'));
    EXPECT_EQ(port.Chars(), u"\u00E9");
    EXPECT_EQ(s->DeadKey, 0);
    EXPECT_TRUE(port.Inputs.empty()) << "the display composes; nothing is sent again";
}

TEST_F(KeyDecision, MouseButtonsAreReportedAndSwallowedByTheirEntry)
{
    struct Case {
        uint32_t button, down, up;
    } cases[] = {{1, WM_LBUTTONDOWN, WM_LBUTTONUP},
                 {2, WM_RBUTTONDOWN, WM_RBUTTONUP},
                 {4, WM_MBUTTONDOWN, WM_MBUTTONUP}};
    for (const auto &c : cases) {
        port.Posted.clear();
        EXPECT_FALSE(MouseHookProc(*s, port, c.button, c.down, 10, 20));
        EXPECT_FALSE(MouseHookProc(*s, port, c.button, c.up, 10, 20));
        EXPECT_EQ(port.Posted, (std::vector<TMsg>{{WM_HOOKMOUSEPOS, 10, 20},
                                                  {WM_MOUSEHOOK, c.button, c.down},
                                                  {WM_HOOKMOUSEPOS, 10, 20},
                                                  {WM_MOUSEHOOK, c.button, c.up}}));
    }
    // Entries hold whatever the switches say; Shift+right button is its own entry.
    s->HookPaused = true;
    s->HookFunctionsActive = false;
    Thread(WM_BLOCKKEY, 0x0202, 1);
    EXPECT_FALSE(MouseHookProc(*s, port, 2, WM_RBUTTONDOWN, 0, 0));
    Key(VK_LSHIFT, true);
    EXPECT_TRUE(MouseHookProc(*s, port, 2, WM_RBUTTONDOWN, 0, 0));
    EXPECT_TRUE(MouseHookProc(*s, port, 2, WM_RBUTTONUP, 0, 0));
}

TEST_F(KeyDecision, PingAndBlockMod)
{
    s->KeyboardHook = 7;
    s->MouseHook = 8;
    Thread(WM_HOOKPING, 0);
    EXPECT_EQ(port.PostedOf(WM_HOOKHANDLES), (std::vector<TMsg>{{WM_HOOKHANDLES, 7, 8}}));
    auto table = std::make_unique<uint8_t[]>(65536);
    table[0x441] = 3;
    Thread(WM_BLOCKMOD, reinterpret_cast<uintptr_t>(table.get()));
    EXPECT_EQ(s->HotkeyTable[0x441], 3);
    EXPECT_FALSE(HandleThreadMessage(*s, port, WM_QUIT, 0, 0));
}

// Blocked typing and its replay.
class BlockedTyping : public KeyDecision {
protected:
    void TypeLetters(const char *letters)
    {
        for (const char *p = letters; *p; ++p)
            EXPECT_TRUE(Press(static_cast<uint32_t>(*p - 32)));
    }
    std::u16string Replayed() const
    {
        std::u16string r;
        for (const auto &i : port.Inputs) {
            EXPECT_EQ(i.Kind, 'c');
            EXPECT_EQ(i.Extra, 0u) << "replayed as typed input";
            r.push_back(static_cast<char16_t>(i.Code));
        }
        return r;
    }
};

// A modifier held as typing is blocked and let go meanwhile (the Windows key
// of a numbered pop-up entry, Shift) is up once typing is released: the next
// letters give characters, and the main window hears of the change.
TEST_F(BlockedTyping, AModifierLetGoWhileBlockedIsUpAfterwards)
{
    for (uint32_t modifier : {uint32_t(VK_LWIN), uint32_t(VK_LSHIFT)}) {
        SCOPED_TRACE(modifier);
        port.Posted.clear();
        Key(modifier, true);
        SetKeyboardBlocked(*s, port, true);
        Key(modifier, false);
        SetKeyboardBlocked(*s, port, false);
        EXPECT_EQ(s->KeyState[modifier] & 0x80, 0);
        EXPECT_FALSE(port.PostedOf(WM_HOOKMODIFIERS).empty());
        EXPECT_FALSE(Press('A'));
        EXPECT_EQ(port.Chars(), u"a");
    }
    // Held all through the block, it stays down.
    Key(VK_LSHIFT, true);
    SetKeyboardBlocked(*s, port, true);
    SetKeyboardBlocked(*s, port, false);
    EXPECT_NE(s->KeyState[VK_LSHIFT] & 0x80, 0);
}

TEST_F(BlockedTyping, SeventeenCharactersGiveSixteenReplayed)
{
    SetKeyboardBlocked(*s, port, true);
    TypeLetters("abcdefghijklmnopq");
    EXPECT_EQ(s->BufferCount, 16);
    SetKeyboardBlocked(*s, port, false);
    EXPECT_EQ(Replayed(), u"abcdefghijklmnop");
    EXPECT_EQ(s->BufferCount, 0);
    EXPECT_EQ(port.Sent.front(), (TMsg{WM_HOOKFLUSHBUFFER, 16, 0}));
    EXPECT_EQ(port.BlockChanges, (std::vector<bool>{true, false}));
}

TEST_F(BlockedTyping, PositiveCheckStopsTheReplayAndKeepsTheRest)
{
    port.CheckPositiveFor = u"b";
    SetKeyboardBlocked(*s, port, true);
    TypeLetters("abc");
    SetKeyboardBlocked(*s, port, false);
    EXPECT_EQ(Replayed(), u"ab");
    EXPECT_EQ(s->BufferCount, 1);
    EXPECT_EQ(s->Buffer[0], u'c');
    EXPECT_EQ(port.Sent, (std::vector<TMsg>{{WM_HOOKFLUSHBUFFER, 3, 0},
                                            {WM_HOOKCHECKCHAR, 'a', 0},
                                            {WM_HOOKCHECKCHAR, 'b', 0}}));
}

TEST_F(BlockedTyping, KeysPastTheGrabAreReportedNotTypedAgain)
{
    // "a" and "c" were caught by the grab; "b" and "d" were typed while the
    // grab was lifted for our own output, so the target has them already.
    SetKeyboardBlocked(*s, port, true);
    EXPECT_TRUE(Press('A'));
    Press('B', false);
    EXPECT_TRUE(Press('C'));
    Press('D', false);
    EXPECT_EQ(port.Chars(), u"") << "nothing is reported while typing is blocked";
    SetKeyboardBlocked(*s, port, false);
    EXPECT_EQ(Replayed(), u"ac") << "only the held keys are typed again";
    EXPECT_EQ(port.Chars(), u"bd") << "the passed keys are reported as typed";
    EXPECT_EQ(port.PostedOf(WM_HOOKCHAR),
              (std::vector<TMsg>{{WM_HOOKCHAR, 'b', 'B'}, {WM_HOOKCHAR, 'd', 'D'}}));
    // They reached the target before the replay: they are checked first.
    EXPECT_EQ(port.Sent, (std::vector<TMsg>{{WM_HOOKFLUSHBUFFER, 4, 0},
                                            {WM_HOOKCHECKCHAR, 'b', 0},
                                            {WM_HOOKCHECKCHAR, 'd', 0},
                                            {WM_HOOKCHECKCHAR, 'a', 0},
                                            {WM_HOOKCHECKCHAR, 'c', 0}}));
    EXPECT_EQ(s->BufferCount, 0);

    // A held key kept after a positive check is not taken for a passed one later.
    port = TFakeHookPort{};
    port.CheckPositiveFor = u"a";
    SetKeyboardBlocked(*s, port, true);
    Press('A');
    Press('E', false);
    Press('C');
    SetKeyboardBlocked(*s, port, false);
    EXPECT_EQ(Replayed(), u"a");
    EXPECT_EQ(port.Chars(), u"e");
    ASSERT_EQ(s->BufferCount, 1);
    EXPECT_EQ(s->Buffer[0], u'c');
    EXPECT_EQ(s->BufferPassed[0], 0);

    // An abbreviation completed by passed keys: the held ones wait for its output.
    port = TFakeHookPort{};
    port.CheckPositiveFor = u"d";
    SetKeyboardBlocked(*s, port, true);
    Press('A');
    Press('D', false);
    SetKeyboardBlocked(*s, port, false);
    EXPECT_EQ(Replayed(), u"");
    EXPECT_EQ(port.Chars(), u"d");
    EXPECT_EQ(std::u16string(s->Buffer, s->BufferCount), u"ca");
}

TEST_F(BlockedTyping, ResetBeforeReleaseReplaysNothing)
{
    SetKeyboardBlocked(*s, port, true);
    TypeLetters("abc");
    // What the ResetKeyBuffer export does.
    s->BufferCount = 0;
    s->ReplayPending = false;
    SetKeyboardBlocked(*s, port, false);
    EXPECT_TRUE(port.Inputs.empty());
    EXPECT_TRUE(port.Sent.empty());
}

TEST_F(BlockedTyping, BlockStateIsReportedOnEachChangeOnly)
{
    port.Now = 5000;
    SetKeyboardBlocked(*s, port, true);
    SetKeyboardBlocked(*s, port, true);
    port.Now = 6000;
    SetKeyboardBlocked(*s, port, false);
    SetKeyboardBlocked(*s, port, false);
    EXPECT_EQ(port.PostedOf(WM_HOOKBLOCKSTATE),
              (std::vector<TMsg>{{WM_HOOKBLOCKSTATE, 1, 5000}, {WM_HOOKBLOCKSTATE, 0, 6000}}));
}

TEST_F(BlockedTyping, ModifiersChangeTheSnapshotAndShapeTheBufferedText)
{
    SetKeyboardBlocked(*s, port, true);
    EXPECT_TRUE(Key(VK_LSHIFT, true));
    EXPECT_TRUE(Press('A'));
    EXPECT_TRUE(Key(VK_LSHIFT, false));
    EXPECT_TRUE(Press('B'));
    EXPECT_FALSE(s->KeyState[VK_SHIFT] & 0x80) << "the live state is not touched";
    EXPECT_TRUE(port.HasInfo(HookInfoBlockedKey, 'A'));
    EXPECT_EQ(std::u16string(s->Buffer, s->BufferCount), u"Ab");
    EXPECT_EQ(port.Chars(), u"") << "buffered keys are not reported as characters";
}

// Automatic capitalisation, fed with characters as the key decision does.
struct TCapsCase {
    const char *name;
    bool first, doubleCaps, allCaps;
    int32_t startState;
    std::u16string typed;
    std::u16string reported;   // characters after correction
    std::u16string swallowed;  // '1' where the key is swallowed, '0' where not
    std::vector<TInput> sent;
};

void PrintTo(const TCapsCase &c, std::ostream *os)
{
    *os << c.name;
}

class AutoCaps : public ::testing::TestWithParam<TCapsCase> {};

constexpr uint32_t kOwn = OwnInputTag;
const TInput kBackDown{'k', VK_BACK, true, kOwn};
const TInput kBackUp{'k', VK_BACK, false, kOwn};
TInput U(char16_t c) { return {'u', c, true, kOwn}; }

TEST_P(AutoCaps, Corrects)
{
    const TCapsCase &c = GetParam();
    auto s = std::make_unique<HookState>();
    ResetHookState(*s);
    TFakeHookPort port;
    s->AutoFirstCaps = c.first;
    s->AutoFixDoubleCaps = c.doubleCaps;
    s->AutoFixAllCaps = c.allCaps;
    s->AutoCapsState = c.startState;
    std::u16string reported, swallowed;
    for (char16_t ch : c.typed) {
        bool sw = AutoCapsProcessChar(*s, port, ch, true);
        reported.push_back(ch);
        swallowed.push_back(sw ? u'1' : u'0');
    }
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(swallowed, c.swallowed);
    EXPECT_EQ(port.Inputs, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AutoCaps,
    ::testing::Values(
        TCapsCase{"SentenceStart", true, false, false, 0, u". t", u". T", u"001", {U(u'T')}},
        TCapsCase{"NoSpaceAfterMark", true, false, false, 0, u".t", u".t", u"00", {}},
        TCapsCase{"StateSetFromOutside", true, false, false, 2, u"a", u"A", u"1", {U(u'A')}},
        TCapsCase{"DoubleCapital", false, true, false, 3, u"THe", u"THe", u"001",
                  {kBackDown, kBackUp, U(u'h'), U(u'e')}},
        TCapsCase{"ThreeCapitalsStay", false, true, false, 3, u"THE", u"THE", u"000", {}},
        TCapsCase{"CapsLockPattern", false, false, true, 3, u"tHIS", u"this", u"0111",
                  {kBackDown, kBackUp, U(u'T'), U(u'h'), U(u'i'), U(u's')}},
        TCapsCase{"BackspaceResets", false, true, false, 3, u"TH\bi", u"TH\bi", u"0000", {}},
        TCapsCase{"DigitResets", true, false, false, 1, u" 7t", u" 7t", u"000", {}},
        TCapsCase{"SwitchesOffStillAdvance", false, false, false, 0, u". tHIS", u". tHIS",
                  u"000000", {}}),
    [](const ::testing::TestParamInfo<TCapsCase> &info) { return std::string(info.param.name); });

TEST(AutoCapsX, CorrectingAKeyThatAlreadyPassedErasesItFirst)
{
    auto s = std::make_unique<HookState>();
    ResetHookState(*s);
    TFakeHookPort port;
    s->AutoFixAllCaps = true;
    s->AutoCapsState = 3;
    char16_t t = u't', h = u'H';
    EXPECT_FALSE(AutoCapsProcessChar(*s, port, t, false));
    EXPECT_TRUE(AutoCapsProcessChar(*s, port, h, false));
    EXPECT_EQ(h, u'h');
    // One Backspace for the H that reached the target, one for the t.
    EXPECT_EQ(port.Inputs, (std::vector<TInput>{kBackDown, kBackUp, kBackDown, kBackUp, U(u'T'),
                                                U(u'h')}));
}

TEST(AutoCapsX, SentenceStartThroughTheKeyDecision)
{
    auto s = std::make_unique<HookState>();
    ResetHookState(*s);
    TFakeHookPort port;
    s->AutoFirstCaps = true;
    auto press = [&](uint32_t vk) {
        THookKeyEvent ev;
        ev.VK = vk;
        ev.Down = true;
        ev.Swallowable = false; // an ungrabbed letter
        bool r = KeyboardHookProc(*s, port, ev);
        ev.Down = false;
        KeyboardHookProc(*s, port, ev);
        return r;
    };
    EXPECT_FALSE(press(VK_OEM_PERIOD));
    EXPECT_FALSE(press(VK_SPACE));
    EXPECT_TRUE(press('T'));
    EXPECT_EQ(port.Chars(), u". T") << "the corrected character is reported once";
    EXPECT_EQ(port.Inputs, (std::vector<TInput>{kBackDown, kBackUp, U(u'T')}));
}

} // namespace
} // namespace bvx::test
