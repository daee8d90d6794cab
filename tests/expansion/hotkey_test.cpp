#include "expansion/hotkey_codes.h"
#include "expansion/hotkey_engine.h"

#include "fake_clock.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace bvx;
using bvx::test::TFakeClock;

namespace
{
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

// The modifier test the hotkey code routines leave to the shared key tables.
TEST(HotkeyCodes, ModifierKeys)
{
    for (unsigned m : {16u, 17u, 18u, 91u, 92u, 160u, 165u})
        EXPECT_TRUE(IsModifierKey(m)) << m;
    for (unsigned m : {15u, 19u, 93u, 166u})
        EXPECT_FALSE(IsModifierKey(m)) << m;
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
