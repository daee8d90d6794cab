#include "foundation/hotkey_codes.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bvx;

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
