#include "expansion/hotkey_codes.h"
#include "expansion/hotkey_engine.h"

#include "../foundation/qstring_print.h"
#include "fake_clock.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace bvx;
using bvx::test::TFakeClock;

namespace
{
struct RecordingHotkeys : TSystemHotkeys {
    struct Call {
        bool Register;
        uintptr_t Wnd;
        int Id;
        unsigned Modifiers, Key;
    };
    std::vector<Call> Calls;
    bool RegisterHotKey(uintptr_t Wnd, int Id, unsigned Modifiers, unsigned Key) override
    {
        Calls.push_back({true, Wnd, Id, Modifiers, Key});
        return true;
    }
    bool UnregisterHotKey(uintptr_t Wnd, int Id) override
    {
        Calls.push_back({false, Wnd, Id, 0, 0});
        return true;
    }
};

struct RecordingPoster : THookThreadPoster {
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> Posts;
    void PostThreadMessage(uint32_t Msg, uintptr_t W, intptr_t L) override
    {
        Posts.emplace_back(Msg, W, L);
    }
    // The last swallow state posted for a code, -1 when none.
    int LastBlock(TExShortcut Code) const
    {
        for (auto it = Posts.rbegin(); it != Posts.rend(); ++it)
            if (std::get<0>(*it) == WM_BLOCKKEY && std::get<1>(*it) == Code)
                return int(std::get<2>(*it));
        return -1;
    }
};

int gPhrase, gOther;
void *const Phrase = &gPhrase;
void *const Other = &gOther;
} // namespace

TEST(HotkeyCodes, TextsToCodes)
{
    const struct {
        const char *Text;
        TExShortcut Code;
    } cases[] = {{"Shift+Ctrl+F5", 0x674},
                 {"ctrl-shift-f5", 0x674},
                 {"Shift-Ctrl-F5", 0x674},
                 {"Alt", 0x800},
                 {"None", 0},
                 {"none", 0},
                 {"Ctrl-Nosuchkey", 0x400},
                 {"Ctrl-Win-A", 0x1441},
                 {"Shift-Num0", 0x260},
                 {"Space", 0x20},
                 {"Alt-F24", 0x887},
                 {"LWin", 91}};
    for (const auto &c : cases)
        EXPECT_EQ(TextToHotkeyCode(c.Text), c.Code) << c.Text;
}

TEST(HotkeyCodes, CodesToTexts)
{
    SetKeyNameFunction(
        [](uint8_t Key) { return Key == 0xBA ? QStringLiteral("semicolon") : QString(); });
    const struct {
        TExShortcut Code;
        const char *Text;
    } cases[] = {{0x1441, "Ctrl-Win-A"},
                 {0x260, "Shift-Num0"},
                 {0x641, "Shift-Ctrl-A"},
                 {0x400, "Ctrl-"},
                 {0, "None"},
                 {0x0D, "Enter"},
                 {0xA3, "RCtrl"},
                 {0xAC, "Browser Home"},
                 {0x4BA, "Ctrl-semicolon"},
                 {0x01, "Left Mouse Button"},
                 {0x204, "Shift-Middle Mouse Button"},
                 {0xFF, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(HotkeyCodeToText(c.Code), c.Text) << c.Code;
    // Every key the name table holds converts back.
    for (unsigned k = 8; k < 256; ++k) {
        const TExShortcut code = TExShortcut(k | 0xE00);
        if (!HotkeyCodeToText(TExShortcut(k)).isEmpty()) {
            EXPECT_EQ(TextToHotkeyCode(HotkeyCodeToText(code)), code) << k;
        }
    }
    SetKeyNameFunction(nullptr);
}

TEST(HotkeyCodes, Conversions)
{
    EXPECT_EQ(HotkeyCodeToShortCut(0x1441), 0x4041);
    EXPECT_EQ(ShortCutToHotkeyCode(HotkeyCodeToShortCut(0x1441)), 0x441);
    EXPECT_EQ(KeyStateToHotkeyCode(0x41, 0x02 | 0x08 | 0x10), 0x1641);
    uint8_t key, state;
    HotkeyCodeToKeyState(0x1A41, key, state);
    EXPECT_EQ(key, 0x41);
    EXPECT_EQ(state, 0x02 | 0x04 | 0x10);
    EXPECT_EQ(KeyStateToShiftState(0x02 | 0x04 | 0x08), ssShift | ssAlt | ssCtrl);
    EXPECT_TRUE(HotkeyCodeHasFlag(3, 0x441));
    EXPECT_FALSE(HotkeyCodeHasFlag(1, 0x441));
    EXPECT_FALSE(HotkeyCodeHasFlag(9, 0xFFFF));
    uint8_t k;
    TShiftState s;
    bool win;
    SplitHotkeyCode(0x1A41, k, s, win);
    EXPECT_EQ(MakeHotkeyCode(k, s, win), 0x1A41);
    for (unsigned m : {16u, 17u, 18u, 91u, 92u, 160u, 165u})
        EXPECT_TRUE(IsModifierKey(m)) << m;
    for (unsigned m : {15u, 19u, 93u, 166u})
        EXPECT_FALSE(IsModifierKey(m)) << m;
}

TEST(HotkeyCodes, SystemRegistration)
{
    RecordingHotkeys rec;
    SetSystemHotkeys(&rec);
    EXPECT_TRUE(RegisterHotkeyCode(7, 0x641));
    EXPECT_FALSE(RegisterHotkeyCode(7, 0));
    EXPECT_FALSE(UnregisterHotkeyCode(7, 0));
    EXPECT_TRUE(UnregisterHotkeyCode(7, 0x641));
    ASSERT_EQ(rec.Calls.size(), 2u);
    EXPECT_TRUE(rec.Calls[0].Register);
    EXPECT_EQ(rec.Calls[0].Wnd, 7u);
    EXPECT_EQ(rec.Calls[0].Id, 0x641);
    EXPECT_EQ(rec.Calls[0].Modifiers, MOD_CONTROL | MOD_SHIFT);
    EXPECT_EQ(rec.Calls[0].Key, 0x41u);
    EXPECT_FALSE(rec.Calls[1].Register);
    EXPECT_EQ(rec.Calls[1].Id, 0x641);
    SetSystemHotkeys(nullptr);
    EXPECT_FALSE(RegisterHotkeyCode(7, 0x641));
    const TSystemHotkey all = HotkeyCodeToSystemHotkey(0x1E41);
    EXPECT_EQ(all.Modifiers, MOD_CONTROL | MOD_SHIFT | MOD_ALT | MOD_WIN);
}

class HotkeyTable : public ::testing::Test
{
protected:
    TFakeClock Clock;
    RecordingPoster Poster;
    THKEngine Engine{&Poster, &Clock};

    bool Press(TExShortcut Code, uint32_t AfterMs, THotkeyDataState S = hdsAny)
    {
        Clock.AddTicks(AfterMs);
        return Engine.IsActiveHotkey(Code, S);
    }
};

TEST_F(HotkeyTable, PressesInARow)
{
    Engine.SetEnabled(true);
    Engine.hke_RegisterHotkey(0x441, Phrase);
    Press(0x441, 1000);
    EXPECT_EQ(Engine.KeyCount(0x441), 1);
    Press(0x441, 250);
    EXPECT_EQ(Engine.KeyCount(0x441), 2);
    Press(0x441, 300);
    EXPECT_EQ(Engine.KeyCount(0x441), 1);
}

TEST_F(HotkeyTable, PressCountRegistration)
{
    Engine.SetEnabled(true);
    Engine.hke_RegisterHotkey(0x1B, nullptr, 3, true);
    EXPECT_FALSE(Press(0x1B, 1000));
    EXPECT_FALSE(Press(0x1B, 100));
    EXPECT_TRUE(Press(0x1B, 100));
    // Other owners on a taken code: nothing is added.
    Engine.hke_RegisterHotkey(0x1B, Phrase, 1, true);
    EXPECT_EQ(Engine.KeyBlockCount(0x1B), 1);
}

TEST_F(HotkeyTable, DataStateFilters)
{
    Engine.SetEnabled(true);
    Engine.hke_RegisterHotkey(0x441, Phrase);
    Engine.hke_RegisterHotkey(0x441, nullptr);
    Engine.SetDisabledDataState(hdsSet);
    EXPECT_FALSE(Press(0x441, 1000, hdsSet));
    EXPECT_TRUE(Press(0x441, 1000, hdsNil));
    Engine.SetDisabledDataState(hdsAny);
    EXPECT_FALSE(Press(0x441, 1000, hdsAny));
    Engine.SetEnabled(false);
    Engine.SetDisabledDataState(hdsNone);
    EXPECT_FALSE(Press(0x441, 1000));
    QList<void *> found;
    Engine.FindActiveHotkeys(0x441, found);
    EXPECT_TRUE(found.isEmpty());
    Engine.SetEnabled(true);
    Engine.FindActiveHotkeys(0x441, found);
    EXPECT_EQ(found, QList<void *>{Phrase});
}

TEST_F(HotkeyTable, RegistrationsAndPosts)
{
    Engine.SetEnabled(true);
    Engine.hke_RegisterHotkey(0x441, Phrase);
    Engine.hke_RegisterHotkey(0x441, Phrase);
    EXPECT_EQ(Engine.KeyBlockCount(0x441), 1);
    EXPECT_EQ(Engine.KeyBlockMode(0x441), 1);
    Poster.Posts.clear();
    Engine.hke_UnregisterHotkey(0x441, Phrase);
    EXPECT_EQ(Engine.KeyBlockMode(0x441), 0);
    ASSERT_EQ(Poster.Posts.size(), 1u);
    EXPECT_EQ(Poster.Posts[0], std::make_tuple(WM_BLOCKKEY, uintptr_t(0x441), intptr_t(0)));

    // Removing an owner everywhere frees each code it held.
    Engine.hke_RegisterHotkey(0x641, Other);
    Engine.hke_RegisterHotkey(0x642, Other);
    Engine.hke_RegisterHotkey(0x642, Phrase);
    Poster.Posts.clear();
    Engine.hke_UnregisterHotkeys(Other);
    EXPECT_EQ(Engine.KeyBlockMode(0x641), 0);
    EXPECT_EQ(Engine.KeyBlockCount(0x642), 1);
    EXPECT_EQ(Poster.LastBlock(0x641), 0);
    EXPECT_EQ(Poster.LastBlock(0x642), 1);
}

TEST_F(HotkeyTable, SendKeyTablePostsOnlyRegisteredCodes)
{
    Engine.hke_RegisterHotkey(0x441, Phrase);
    Engine.hke_RegisterHotkey(0x1B, nullptr, 2, false);
    Poster.Posts.clear();
    Engine.SetEnabled(true);
    ASSERT_EQ(Poster.Posts.size(), 3u);
    EXPECT_EQ(Poster.Posts[0], std::make_tuple(WM_BLOCK, uintptr_t(1), intptr_t(0)));
    EXPECT_EQ(Poster.LastBlock(0x441), 1);
    EXPECT_EQ(Poster.LastBlock(0x1B), 0);
}

TEST_F(HotkeyTable, SwallowStateDoesNotDependOnTheLastCall)
{
    Engine.SetEnabled(true);
    Engine.hke_RegisterHotkey(0x441, Phrase);
    EXPECT_EQ(Poster.LastBlock(0x441), 1);
    Engine.SetEnabled(false);
    Engine.SetEnabled(true);
    EXPECT_EQ(Poster.LastBlock(0x441), 1);

    // A press-count call that changes nothing posts the unchanged state.
    Engine.hke_RegisterHotkey(0x441, Other, 1, false);
    EXPECT_EQ(Poster.LastBlock(0x441), 1);

    // Switched-off phrase hotkeys pass through, and come back.
    Engine.SetDisabledDataState(hdsSet);
    EXPECT_EQ(Poster.LastBlock(0x441), 0);
    Engine.SetDisabledDataState(hdsNone);
    EXPECT_EQ(Poster.LastBlock(0x441), 1);

    Engine.SetEnabled(false);
    EXPECT_EQ(Poster.Posts.back(), std::make_tuple(WM_BLOCK, uintptr_t(0), intptr_t(0)));
}
