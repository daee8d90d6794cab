#include "platform/x11/virtual_keys.h"

#include <gtest/gtest.h>

namespace bvx {
namespace {

TEST(VirtualKeys, ExtendedKeysAreTheNineteenE0Keys)
{
    const uint16_t extended[] = {VK_LEFT,  VK_RIGHT, VK_UP,     VK_DOWN,   VK_RSHIFT,
                                 VK_RCONTROL, VK_RMENU, VK_SNAPSHOT, VK_INSERT, VK_DELETE,
                                 VK_PRIOR, VK_NEXT,  VK_END,    VK_HOME,   VK_LWIN,
                                 VK_RWIN,  VK_APPS,  VK_DIVIDE, VK_NUMLOCK};
    int count = 0;
    for (int vk = 0; vk < 256; ++vk)
        count += IsExtendedKey(static_cast<uint16_t>(vk));
    EXPECT_EQ(count, 19);
    for (uint16_t vk : extended)
        EXPECT_TRUE(IsExtendedKey(vk)) << vk;
    EXPECT_FALSE(IsExtendedKey(VK_RETURN)) << "keypad Enter is extended by position, not by key";
}

TEST(VirtualKeys, ModifierKeys)
{
    int count = 0;
    for (int vk = 0; vk < 256; ++vk)
        count += IsModifierKey(static_cast<uint16_t>(vk));
    EXPECT_EQ(count, 11);
    for (uint16_t vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN, VK_LSHIFT, VK_RMENU})
        EXPECT_TRUE(IsModifierKey(vk)) << vk;
    EXPECT_FALSE(IsModifierKey(VK_CAPITAL));
}

TEST(VirtualKeys, EvdevCodes)
{
    struct Case {
        uint32_t evdev;
        uint16_t vk;
        bool extended;
    } cases[] = {{1, VK_ESCAPE, false},   {28, VK_RETURN, false}, {96, VK_RETURN, true},
                 {30, 'A', false},        {11, '0', false},       {42, VK_LSHIFT, false},
                 {54, VK_RSHIFT, false},  {97, VK_RCONTROL, true}, {100, VK_RMENU, true},
                 {103, VK_UP, true},      {125, VK_LWIN, true},   {98, VK_DIVIDE, true},
                 {200, VK_NONE, false},   {0, VK_NONE, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(VirtualKeyOfEvdevCode(c.evdev), c.vk) << c.evdev;
        EXPECT_EQ(IsExtendedEvdevCode(c.evdev), c.extended) << c.evdev;
    }
}

} // namespace
} // namespace bvx
