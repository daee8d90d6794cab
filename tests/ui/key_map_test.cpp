/*
 * Runs a table of Qt keys, paired with keyboard modifiers, through VirtualKeyOf and compares the
 * results with the Windows virtual-key codes written beside them.
 */
#include "ui/key_map.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(KeyMap, QtKeysBecomeVirtualKeys)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        uint16_t vk;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier;
    // The keypad modifier picks between two codes for the same Qt key: Key_0 gives '0' alone but
    // 0x60 with pad, and Key_Plus gives 0xBB or 0x6B. Enter and Home have no separate keypad code
    // here. A shifted character maps to the key that carries it, so Key_Exclam gives '1' and
    // Key_Colon the same 0xBA as Key_Semicolon. A key without a code gives 0.
    const Case cases[] = {
        {Qt::Key_Shift, none, 16},        {Qt::Key_Control, none, 17},
        {Qt::Key_Alt, none, 18},          {Qt::Key_Meta, none, 91},
        {Qt::Key_Super_L, none, 91},      {Qt::Key_Super_R, none, 92},
        {Qt::Key_Menu, none, 93},         {Qt::Key_Backspace, none, 8},
        {Qt::Key_Tab, none, 9},           {Qt::Key_Backtab, none, 9},
        {Qt::Key_Return, none, 13},       {Qt::Key_Enter, pad, 13},
        {Qt::Key_Escape, none, 27},       {Qt::Key_Space, none, 32},
        {Qt::Key_Delete, none, 46},       {Qt::Key_Home, pad, 36},
        {Qt::Key_A, none, 'A'},           {Qt::Key_Z, none, 'Z'},
        {Qt::Key_0, none, '0'},           {Qt::Key_Exclam, none, '1'},
        {Qt::Key_0, pad, 0x60},           {Qt::Key_9, pad, 0x69},
        {Qt::Key_Asterisk, pad, 0x6A},    {Qt::Key_Plus, pad, 0x6B},
        {Qt::Key_Minus, pad, 0x6D},       {Qt::Key_Period, pad, 0x6E},
        {Qt::Key_Slash, pad, 0x6F},       {Qt::Key_Plus, none, 0xBB},
        {Qt::Key_Semicolon, none, 0xBA},  {Qt::Key_Colon, none, 0xBA},
        {Qt::Key_Comma, none, 0xBC},      {Qt::Key_Minus, none, 0xBD},
        {Qt::Key_Period, none, 0xBE},     {Qt::Key_Question, none, 0xBF},
        {Qt::Key_QuoteLeft, none, 0xC0},  {Qt::Key_BracketLeft, none, 0xDB},
        {Qt::Key_Bar, none, 0xDC},        {Qt::Key_BraceRight, none, 0xDD},
        {Qt::Key_Apostrophe, none, 0xDE}, {Qt::Key_F1, none, 0x70},
        {Qt::Key_F12, none, 0x7B},        {Qt::Key_F13, none, 0x7C},
        {Qt::Key_F24, none, 0x87},        {Qt::Key_CapsLock, none, 20},
        {Qt::Key_NumLock, none, 144},     {Qt::Key_unknown, none, 0},
        {Qt::Key_Adiaeresis, none, 0},
    };
    // EXPECT_EQ lets the loop go on after a wrong row, so one run reports them all. The key and
    // the modifiers are both printed in hex, because std::hex stays set on the stream.
    for (const Case &c : cases)
        EXPECT_EQ(VirtualKeyOf(c.key, c.mods), c.vk) << std::hex << c.key << " " << int(c.mods);
}
