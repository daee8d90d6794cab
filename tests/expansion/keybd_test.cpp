#include "expansion/keybd.h"
#include "expansion/output_keys.h"
#include "keyhook/own_input_tag.h"
#include "recording_injection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

using namespace bvx;
using bvx::test::TRecordingInjection;

namespace {

class KeybdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetKeyInjection(&In);
        TypingAborted = false;
        TypingIdleCallback = nullptr;
    }
    void TearDown() override
    {
        SetKeyInjection(nullptr);
        TypingIdleCallback = nullptr;
    }
    TRecordingInjection In;
};

using Ev = std::vector<std::string>;

} // namespace

TEST_F(KeybdTest, UnicodeTypersSendControlKeysAndDropTheRest)
{
    struct Case {
        QString Text;
        Ev Expected;
        int Dropped;
    };
    const QString mouseCodes = QString(QChar(1)) + QChar(2) + QChar(4) + QChar(5) + QChar(6);
    const Case cases[] = {
        {QString(), {}, 0},
        // CR LF is one Enter; a lone LF is not lost.
        {QStringLiteral("Hi\r\n"), {"u:48", "u:69", "+13", "-13"}, 0},
        {QStringLiteral("a\nb"), {"u:61", "+13", "-13", "u:62"}, 0},
        {QStringLiteral("\r\r\n"), {"+13", "-13", "+13", "-13"}, 0},
        {QStringLiteral("a\tb\b"), {"u:61", "+9", "-9", "u:62", "+8", "-8"}, 0},
        // Codes that would be mouse clicks never reach the injection.
        {mouseCodes + u'x', {"u:78"}, 5},
        // A surrogate pair is one character.
        {QString::fromUcs4(U"\U0001F600"), {"u:1F600"}, 0},
        {QStringLiteral("€ äß"), {"u:20AC", "u:20", "u:E4", "u:DF"}, 0},
    };
    for (const Case &c : cases) {
        In.Events.clear();
        In.Tags.clear();
        EXPECT_EQ(TypeUnicodeText(c.Text, 77), c.Dropped) << c.Text.toStdString();
        EXPECT_EQ(In.Events, c.Expected) << c.Text.toStdString();
        for (uint32_t t : In.Tags)
            EXPECT_EQ(t, 77u);
    }
}

TEST_F(KeybdTest, PacedTypingPausesCallsBackAndStopsWhenAborted)
{
    int calls = 0;
    TypingIdleCallback = [&] {
        if (++calls == 3)
            TypingAborted = true;
    };
    TypingAborted = true; // a stale abort from an earlier output does not count
    TypeUnicodeTextPaced(QStringLiteral("abcdef"), 5, false, OwnInputTag);
    EXPECT_EQ(In.Events, (Ev{"sleep:5", "u:61", "sleep:5", "u:62", "sleep:5"}));
    EXPECT_TRUE(TypingAborted);
}

TEST_F(KeybdTest, RandomPausesStayBelowTheDelay)
{
    TypeUnicodeTextPaced(QStringLiteral("abcdefghij"), 3, true, OwnInputTag);
    for (const std::string &e : In.Events)
        if (e.rfind("sleep:", 0) == 0) {
            EXPECT_LT(std::stoi(e.substr(6)), 3) << e;
        }
}

TEST_F(KeybdTest, LayoutTypingUsesModifiersAndFallsBackToCharacters)
{
    In.Keys = {{u'a', 0x41}, {u'A', 0x141}, {u'@', 0x651}};
    In.Flags = kKeyFlagCapsLock;
    SendTextKeys(QStringLiteral("aA@€\r"), 0x0409, 0, false, 99);
    const Ev expected = {
        "+20", "-20",                                   // Caps Lock off
        "+65", "-65",                                   // a
        "+16", "+65", "-16", "-65",                     // Shift+A: same order down and up
        "+17", "+18", "+81", "-17", "-18", "-81",       // Ctrl+Alt+Q
        "u:20AC",                                       // no key: the character itself
        "+13", "-13",                                   // CR as Enter
        "+20", "-20",                                   // Caps Lock back on
    };
    EXPECT_EQ(In.Events, expected);
    ASSERT_EQ(In.Tags.size(), expected.size());
    EXPECT_EQ(In.Tags.front(), OwnInputTag);
    EXPECT_EQ(In.Tags.back(), OwnInputTag);
    EXPECT_EQ(In.Tags[2], 99u);
}

TEST_F(KeybdTest, LayoutTypingOfEmptyTextStillTogglesCapsLock)
{
    In.Flags = kKeyFlagCapsLock;
    SendTextKeys(QString(), 0x0409, 0, false, 99);
    EXPECT_EQ(In.Events, (Ev{"+20", "-20", "+20", "-20"}));
    In.Events.clear();
    In.Flags = 0;
    SendTextKeys(QString(), 0x0409, 0, false, 99);
    EXPECT_TRUE(In.Events.empty());
}

TEST_F(KeybdTest, BackspacesCarryTheOwnTag)
{
    SendBackspaces(2, 4);
    EXPECT_EQ(In.Events, (Ev{"+8", "-8", "sleep:4", "+8", "-8", "sleep:4"}));
    for (uint32_t t : In.Tags)
        EXPECT_EQ(t, OwnInputTag);
    In.Events.clear();
    SendBackspaces(0, 4);
    SendBackspaces(-3, 0);
    EXPECT_TRUE(In.Events.empty());
}

TEST_F(KeybdTest, CopyCutPasteKeys)
{
    struct Case {
        void (*Send)(int);
        const char *Scan;
    };
    for (const Case &c : {Case{SendCopyKeys, "46"}, Case{SendCutKeys, "45"}, Case{SendPasteKeys, "47"}}) {
        In.Events.clear();
        In.Tags.clear();
        c.Send(0);
        EXPECT_EQ(In.Events, (Ev{"+17", std::string("s+") + c.Scan, std::string("s-") + c.Scan, "-17"}));
        for (uint32_t t : In.Tags)
            EXPECT_EQ(t, OwnInputTag);
    }
}

TEST_F(KeybdTest, CopyCutPasteKeysTakeTheLetterKeyOfTheLayout)
{
    // A layout where c, x and v sit elsewhere (Dvorak-like keycodes).
    In.PlainScans = {{U'c', 23}, {U'x', 48}, {U'v', 52}};
    struct Case {
        void (*Send)(int);
        const char *Scan;
    };
    for (const Case &c : {Case{SendCopyKeys, "23"}, Case{SendCutKeys, "48"}, Case{SendPasteKeys, "52"}}) {
        In.Events.clear();
        c.Send(0);
        EXPECT_EQ(In.Events, (Ev{"+17", std::string("s+") + c.Scan, std::string("s-") + c.Scan, "-17"}));
    }
}

TEST_F(KeybdTest, ActivateForInputReleasesOnlyHeldModifiersInOrder)
{
    struct Case {
        std::map<uint16_t, uint16_t> Held;
        bool AlwaysAlt;
        uint8_t Flags;
        Ev Expected;
    };
    const Case cases[] = {
        {{}, false, 0, {}},
        {{{VK_LSHIFT, 0x8000}, {VK_SHIFT, 0x8000}, {VK_RCONTROL, 0x8000}}, false, kKeyFlagShift,
         {"-160", "-16", "-163"}},
        // Alt keys only when held or always asked for.
        {{{VK_LMENU, 0x8000}}, false, 0, {}},
        {{{VK_LMENU, 0x8000}}, true, 0, {"-164"}},
        {{{VK_MENU, 0x8000}, {VK_RMENU, 0x8000}}, false, kKeyFlagAlt, {"-18", "-165"}},
        {{{VK_RWIN, 0x8000}, {VK_LWIN, 0x8000}}, false, kKeyFlagWin, {"-91", "-92"}},
        {{{VK_CAPITAL, 1}}, true, kKeyFlagCapsLock, {}},
    };
    for (const Case &c : cases) {
        In.Events.clear();
        In.Tags.clear();
        In.States = c.Held;
        In.Flags = c.Flags;
        EXPECT_EQ(ActivateForInput(0, 0, true, c.AlwaysAlt, false), 0u);
        EXPECT_EQ(In.Events, c.Expected);
        for (uint32_t t : In.Tags)
            EXPECT_EQ(t, OwnInputTag);
    }
    In.Events.clear();
    In.States = {{VK_LSHIFT, 0x8000}};
    ActivateForInput(0, 30, false, true, false);
    EXPECT_EQ(In.Events, Ev{}) << "no releases unless asked, no wait without a held key";
}

TEST_F(KeybdTest, ActivateForInputWaitsForTheKeysToComeUp)
{
    // The wait ends once the hook sees no key down, at the latest after the
    // delay; a key still down then (the trigger key) is released before the output.
    struct Case {
        const char *name;
        int delay;
        bool held;   // the hook sees the trigger key down at the start ...
        int upAfter; // ... until this many pauses passed; -1 never
        bool released;
    };
    const Case cases[] = {
        {"nothing held", 200, false, -1, false},
        {"up after three pauses", 200, true, 3, false},
        {"never up, delay 0", 0, true, -1, true},
        {"never up, delay 5", 5, true, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        In.Events.clear();
        In.Down = c.held ? std::vector<uint8_t>{VK_SPACE} : std::vector<uint8_t>{};
        In.UpAfterSleeps = c.upAfter;
        In.States = {{VK_SPACE, 0x8000}};
        ActivateForInput(0, c.delay, true, false, false);
        const auto pauses = std::count(In.Events.begin(), In.Events.end(), std::string("sleep:1"));
        EXPECT_EQ(!In.Events.empty() && In.Events.back() == "-" + std::to_string(VK_SPACE), c.released);
        if (c.upAfter > 0 || !c.held || c.delay == 0)
            EXPECT_EQ(pauses, std::max(c.upAfter, 0));
    }
    In.Down.clear();
}

TEST_F(KeybdTest, ToggleStateOfAKey)
{
    In.States = {{VK_CAPITAL, 1}, {VK_NUMLOCK, 0x8001}, {VK_SHIFT, 0x8000}};
    EXPECT_EQ(GetKeyToggleState(VK_CAPITAL), 2);
    EXPECT_EQ(GetKeyToggleState(VK_NUMLOCK), 0);
    EXPECT_EQ(GetKeyToggleState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyToggleState(VK_SCROLL), 1);
}

TEST(KeybdLanguages, PrimaryLanguageOfLocaleNames)
{
    struct Case {
        const char *Locale;
        int Id;
    };
    const Case cases[] = {{"de_DE.UTF-8", 0x07}, {"en_GB", 0x09}, {"fr", 0x0C},
                          {"pt_BR.UTF-8@x", 0x16}, {"nb_NO", 0x14}, {"C", 0x09},
                          {"POSIX", 0x09}, {"xx_YY", 0}, {"", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(PrimaryLanguageOf(QString::fromLatin1(c.Locale)), c.Id) << c.Locale;
}

TEST(KeybdTables, ExtendedAndModifierKeys)
{
    for (uint16_t vk : {0x25, 0x28, 0xA1, 0xA3, 0xA5, 0x2E, 0x5B, 0x5D, 0x6F, 0x90})
        EXPECT_TRUE(IsExtendedKey(vk)) << vk;
    for (uint16_t vk : {0x41, 0x10, 0xA0, 0xA2, 0xA4, 0x0D, 0x60})
        EXPECT_FALSE(IsExtendedKey(vk)) << vk;
    for (uint16_t vk : {16, 17, 18, 91, 92, 160, 165})
        EXPECT_TRUE(IsModifierKey(vk)) << vk;
    for (uint16_t vk : {15, 19, 90, 93, 159, 166, 20})
        EXPECT_FALSE(IsModifierKey(vk)) << vk;
}

TEST(KeybdLayouts, LayoutIdentifiers)
{
    EXPECT_EQ(LayoutToKLID(0x04090409), QStringLiteral("00000409"));
    EXPECT_EQ(LayoutToKLID(0xF00A040C), QStringLiteral("0000040C"));
    EXPECT_EQ(LayoutToKLID(0), QStringLiteral("00000000"));
    EXPECT_EQ(XkbLayoutToKLID(QStringLiteral("us")), QStringLiteral("00000409"));
    EXPECT_EQ(XkbLayoutToKLID(QStringLiteral("de(nodeadkeys)")), QStringLiteral("00000407"));
    EXPECT_EQ(XkbLayoutToKLID(QStringLiteral("FR")), QStringLiteral("0000040C"));
    EXPECT_TRUE(XkbLayoutToKLID(QStringLiteral("xx")).isEmpty());
}
