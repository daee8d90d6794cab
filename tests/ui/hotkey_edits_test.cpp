/*
 * Drives the hotkey editors with synthetic key presses and clicks, then compares the packed hotkey
 * code with what the widgets show. The low byte of a code is the key and the bits above it are the
 * modifiers. The acceptance table tests the rule function by itself; the later tests check that
 * lists, modifier buttons, warning and text agree with the code. Key names and the key name
 * function are global state, so the tests that change them put them back for the tests that
 * follow.
 */
#include "ui/hotkey_edits.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Names for the keys outside the name table, as the layout of a display
// gives them, for the time of a test.
struct ScopedKeyNames {
    // The made-up name depends on the code alone, so 186 is named K186 whatever keyboard layout
    // the machine has. The function is global: keep the object as a local for the whole test, and
    // its destructor takes the function out again.
    ScopedKeyNames()
    {
        SetKeyNameFunction([](uint8_t k) { return QStringLiteral("K%1").arg(k); });
    }
    ~ScopedKeyNames() { SetKeyNameFunction(nullptr); }
};

// Reduces the list to its codes in list order, so that one comparison checks both the contents and
// the order.
std::vector<uint16_t> Keys(const TVisualHotkeyEdit &e)
{
    std::vector<uint16_t> keys;
    for (const TKeyItem &item : e.KeyList())
        keys.push_back(item.Key);
    return keys;
}

bool Has(const TVisualHotkeyEdit &e, uint16_t key)
{
    const auto keys = Keys(e);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

// Calls the rule function without a widget, so a failing row points at the rules and not at key
// handling.
TEST(HotkeyEdits, AcceptanceRules)
{
    const TExShortcut Shift = HotkeyShiftBit, Ctrl = HotkeyCtrlBit, Alt = HotkeyAltBit,
                      Win = HotkeyWinBit;
    struct Case {
        TExShortcut code;
        TKeyViewMode mode;
        bool restrict, allowSingle, valid;
    };
    // Pairs of rows differ in one input to show what that input decides. F5 (0x74) alone is
    // refused until allowSingle is set, yet 'A' stays refused with it. Ctrl alone is refused in
    // full mode but accepted in modifier mode, where Win alone is not. Code 0, no hotkey, is
    // valid. With restrict off, 'A' alone passes while Win alone still fails.
    const Case cases[] = {
        {TExShortcut(Ctrl | 'C'), kvmFull, true, false, false},
        {TExShortcut(Alt | '5'), kvmFull, true, false, false},
        {TExShortcut(Shift | 'A'), kvmFull, true, false, false},
        {TExShortcut(Win | 'E'), kvmFull, true, false, false},
        {TExShortcut(Ctrl | Alt | 'A'), kvmFull, true, false, true},
        {TExShortcut(Ctrl | Shift | 0x74), kvmFull, true, false, true},
        {TExShortcut(Win | Ctrl | 'A'), kvmFull, true, false, true},
        {TExShortcut(Ctrl | 0x74), kvmFull, true, false, true},
        {0x74, kvmFull, true, false, false},
        {0x74, kvmFull, true, true, true},
        {'A', kvmFull, true, true, false},
        {'0', kvmFull, true, true, false},
        {32, kvmFull, true, true, false},
        {46, kvmFull, true, true, false},
        {8, kvmFull, true, true, false},
        {13, kvmFull, true, true, false},
        {1, kvmFull, true, true, false},
        {0xBA, kvmFull, true, true, false},
        {0, kvmFull, true, false, true},
        {Ctrl, kvmFull, true, false, false},
        {Ctrl, kvmModifiers, true, false, true},
        {TExShortcut(Ctrl | Shift), kvmModifiers, true, false, true},
        {TExShortcut(Ctrl | 'A'), kvmModifiers, true, false, false},
        {Win, kvmModifiers, true, false, false},
        {162, kvmOneKey, true, false, true},
        {Ctrl, kvmOneKey, true, false, false},
        {Win, kvmFull, false, false, false},
        {Ctrl, kvmFull, false, false, true},
        {'A', kvmFull, false, false, true},
    };
    // The code is streamed in hex so that a failing row shows its modifier bits apart from the key
    // byte.
    for (const Case &c : cases)
        EXPECT_EQ(IsValidHotkey(c.code, c.mode, c.restrict, c.allowSingle), c.valid)
            << std::hex << c.code << " mode " << c.mode << " restrict " << c.restrict;
}

TEST(HotkeyEdits, KeyList)
{
    ScopedKeyNames names;
    const auto &defaults = DefaultHotkeyKeys();
    // The spot checks below index fixed positions of this list, so adding or moving a key means
    // updating both the count and these positions.
    ASSERT_EQ(defaults.size(), 119u);
    EXPECT_EQ(defaults.front(), 186);
    EXPECT_EQ(defaults[7], 219);
    EXPECT_EQ(defaults[11], 'A');
    EXPECT_EQ(defaults[37], '0');
    EXPECT_EQ(defaults[47], 20);
    EXPECT_EQ(defaults[48], 96);
    EXPECT_EQ(defaults.back(), 2);

    TVisualHotkeyEdit e;
    // Full mode: "None", then the defaults without the 11 modifier keys.
    ASSERT_EQ(e.KeyList().size(), 1u + 119u - 11u);
    // Code 0 is the entry for no hotkey. It takes row 0 and pushes the defaults down by one, which
    // is why 186, the first default, is found in row 1.
    EXPECT_EQ(e.KeyList()[0].Key, 0);
    EXPECT_EQ(e.KeyList()[0].Name, QStringLiteral("None"));
    EXPECT_EQ(e.KeyList()[1].Key, 186);
    EXPECT_EQ(e.KeyCombo->count(), int(e.KeyList().size()));
    EXPECT_EQ(e.KeyCombo->maxVisibleItems(), 16);
    // These are the 11 codes subtracted from the size above: the general Shift, Ctrl and Alt, the
    // two Win keys, and the left and right variants. In full mode the modifier buttons stand for
    // them.
    for (uint16_t m : {16, 17, 18, 91, 92, 160, 161, 162, 163, 164, 165})
        EXPECT_FALSE(Has(e, m)) << m;
    EXPECT_TRUE(Has(e, 27));
    EXPECT_TRUE(Has(e, 1));

    e.SetExcludeKeys(QStringLiteral("27"));
    EXPECT_FALSE(Has(e, 27));
    // Codes 1, 2 and 4 are mouse buttons. Key 1 was in the list a few lines earlier, so its
    // absence now comes from this switch.
    e.SetShowMouse(false);
    for (uint16_t m : {1, 2, 4})
        EXPECT_FALSE(Has(e, m)) << m;

    // An include list replaces the defaults. The empty items, before the first comma and between
    // the two in the middle, add no entry, so only 65 and 66 remain after "None".
    e.SetIncludeKeys(QStringLiteral(",65,,66"));
    EXPECT_EQ(Keys(e), (std::vector<uint16_t>{0, 'A', 'B'}));
    // The drop-down shrinks with a short list: three entries give three visible rows in place of
    // 16.
    EXPECT_EQ(e.KeyCombo->maxVisibleItems(), 3);
    e.SetShowNoneKey(false);
    EXPECT_EQ(Keys(e), (std::vector<uint16_t>{'A', 'B'}));
    EXPECT_FALSE(e.KeyCombo->isEditable());

    // An empty include list brings the defaults back. Without this step the mode checks below
    // would still see only A and B.
    e.SetIncludeKeys(QString());
    e.SetShowMouse(true);
    e.SetKeyViewMode(kvmOneKey);
    // With one key and no modifier bits, the modifiers become ordinary choices, but as left and
    // right keys. The general codes 16 to 18 stay out, and the modifier buttons are hidden.
    for (uint16_t k : {162, 165, 91, 92, 160})
        EXPECT_TRUE(Has(e, k)) << k;
    for (uint16_t k : {16, 17, 18})
        EXPECT_FALSE(Has(e, k)) << k;
    EXPECT_FALSE(e.ModButtons[0]->isVisibleTo(&e));

    e.SetKeyViewMode(kvmModifiers);
    // Modifier mode offers just the general codes, in the order Ctrl, Alt, Shift and without
    // "None".
    EXPECT_EQ(Keys(e), (std::vector<uint16_t>{17, 18, 16}));
}

TEST(HotkeyEdits, PressingKeysInTheVisualEditor)
{
    TVisualHotkeyEdit e;
    int changes = 0;
    e.OnChange = [&] { ++changes; };
    e.show();
    QApplication::setActiveWindow(&e);
    e.setFocus();
    QWidget *combo = e.KeyCombo;

    // Ctrl alone: only the Ctrl flag, refused; the warning shows on release.
    QTest::keyPress(combo, Qt::Key_Control);
    // The key byte stays 0: a held modifier is stored as its flag and not as key code 17.
    EXPECT_EQ(e.Hotkey(), 0x400);
    EXPECT_TRUE(e.IsBadHotkey());
    EXPECT_FALSE(e.WarnBtn->isVisible());
    EXPECT_EQ(changes, 1);
    QTest::keyRelease(combo, Qt::Key_Control);
    EXPECT_TRUE(e.WarnBtn->isVisible());
    EXPECT_TRUE(e.ResetBtn->isVisible());
    // The release is reported as a change of its own, although the code was already 0x400 after
    // the press.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(e.ModButtons[1]->isChecked());

    QTest::keyClick(combo, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    // 0x674 is Ctrl (0x400) plus Shift (0x200) plus F5 (0x74).
    EXPECT_EQ(e.Hotkey(), 0x674);
    EXPECT_FALSE(e.IsBadHotkey());
    EXPECT_FALSE(e.WarnBtn->isVisible());
    EXPECT_EQ(e.KeyCombo->currentText(), QStringLiteral("F5"));
    EXPECT_TRUE(e.ModButtons[0]->isChecked());

    // Backspace clears; Shift+Backspace is a hotkey.
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(e.Hotkey(), 0);
    EXPECT_EQ(e.KeyCombo->currentText(), QStringLiteral("None"));
    EXPECT_FALSE(e.ResetBtn->isVisible());
    QTest::keyClick(combo, Qt::Key_Backspace, Qt::ShiftModifier);
    // 0x200 for Shift plus 8 for Backspace. The modifier is what keeps the key from clearing the
    // editor.
    EXPECT_EQ(e.Hotkey(), 0x208);

    // A letter with the buttons held: the buttons give the modifiers; no
    // text is typed.
    e.Reset();
    e.ModButtons[1]->setChecked(true);
    e.ModButtons[2]->setChecked(true);
    QTest::keyClick(combo, Qt::Key_Q);
    EXPECT_EQ(e.Hotkey(), TExShortcut(HotkeyCtrlBit | HotkeyAltBit | 'Q'));
    EXPECT_EQ(e.KeyCombo->currentText(), QStringLiteral("Q"));

    // Apps is captured and opens no menu.
    QTest::keyClick(combo, Qt::Key_Menu);
    // The mask leaves only the key byte, so modifiers still held by the buttons do not matter
    // here.
    EXPECT_EQ(e.Hotkey() & 0xFF, 93);
    EXPECT_EQ(e.KeyCombo->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // A choice from the list with a modifier button.
    e.Reset();
    changes = 0;
    e.ModButtons[3]->click();
    e.KeyCombo->setCurrentIndex(e.KeyCombo->findText(QStringLiteral("E")));
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test emits
    // it to stand in for a click in the list.
    emit e.KeyCombo->activated(e.KeyCombo->currentIndex());
    EXPECT_EQ(e.Hotkey(), TExShortcut(HotkeyWinBit | 'E'));
    EXPECT_TRUE(e.IsBadHotkey());
    // A lower bound, since the button click and the list choice may each report a change.
    EXPECT_GE(changes, 1);
    e.ResetBtn->click();
    EXPECT_EQ(e.Hotkey(), 0);
    EXPECT_FALSE(e.ModButtons[3]->isChecked());
}

TEST(HotkeyEdits, TabAndLeavingTheEditor)
{
    QWidget w;
    auto *e = new TVisualHotkeyEdit(&w);
    auto *next = new QLineEdit(&w);
    // Moves the line edit clear of the editor. It exists to give Tab somewhere to go.
    next->move(0, 40);
    w.show();
    QApplication::setActiveWindow(&w);
    e->setFocus();
    // Focus given to the editor must land on its inner combo box, because that is where the keys
    // are sent.
    ASSERT_TRUE(e->KeyCombo->hasFocus());

    e->SetWantTab(true);
    QTest::keyClick(e->KeyCombo, Qt::Key_Tab);
    // With WantTab set, Tab is the hotkey with code 9 and does not move the focus.
    EXPECT_EQ(e->Hotkey(), 9);
    EXPECT_TRUE(e->KeyCombo->hasFocus());

    e->SetWantTab(false);
    e->Reset();
    // Typed into without a key press that makes a hotkey, the text is left
    // as "None" when the focus goes.
    e->KeyCombo->setEditText(QStringLiteral("junk"));
    QTest::keyClick(e->KeyCombo, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(e->Hotkey(), 0);
    EXPECT_EQ(e->KeyCombo->currentText(), QStringLiteral("None"));
}

TEST(HotkeyEdits, OneKeyModeAndModifierMode)
{
    TVisualHotkeyEdit e;
    e.SetKeyViewMode(kvmOneKey);
    e.show();
    QTest::keyClick(e.KeyCombo, Qt::Key_F7, Qt::ControlModifier);
    // Ctrl was held during the press, yet the code is 0x76 and not 0x476: this mode drops the
    // modifier bits.
    EXPECT_EQ(e.Hotkey(), 0x76);
    EXPECT_FALSE(e.IsBadHotkey());
    EXPECT_EQ(e.KeyCombo->currentText(), QStringLiteral("F7"));

    e.SetKeyViewMode(kvmModifiers);
    QTest::keyPress(e.KeyCombo, Qt::Key_Shift);
    EXPECT_EQ(e.Hotkey(), HotkeyShiftBit);
    EXPECT_FALSE(e.IsBadHotkey());
}

TEST(HotkeyEdits, PlainHotkeyEditShowsTheKeyText)
{
    TExHotkeyEdit e;
    int changes = 0;
    e.OnHotkeyChange = [&] { ++changes; };
    e.show();
    QTest::keyClick(&e, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier);
    // 0x200 for Shift, 0x400 for Ctrl and 0x58 for X. The text names Shift before Ctrl.
    EXPECT_EQ(e.Hotkey(), 0x658);
    EXPECT_EQ(e.text(), QStringLiteral("Shift-Ctrl-X"));
    EXPECT_EQ(e.cursorPosition(), e.text().size());
    QTest::keyClicks(&e, QStringLiteral("ab"));
    EXPECT_EQ(e.text(), QStringLiteral("B")) << "a key press is the hotkey, never text";

    e.SetHotkey(TExShortcut(HotkeyAltBit | 0x70));
    e.SetOneKeyMode(true);
    // Switching the mode strips the Alt bit from the hotkey already set, leaving 0x70, F1.
    EXPECT_EQ(e.Hotkey(), 0x70);
    EXPECT_EQ(e.text(), QStringLiteral("F1"));
    QTest::keyClick(&e, Qt::Key_Control);
    // 17 is the key code of Ctrl. Here it is stored as a key, unlike the flag 0x400 in the visual
    // editor.
    EXPECT_EQ(e.Hotkey(), 17) << "one-key mode keeps any key";

    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_EQ(e.Hotkey(), 0);
    EXPECT_EQ(e.text(), QString());
    // X, a, b, Ctrl and Delete make five key clicks, so five reports are the least that can be
    // right.
    EXPECT_GE(changes, 5);
    EXPECT_EQ(e.contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(HotkeyEdits, TranslatedKeyNames)
{
    // The table is global and handed out by reference. This copy is what the last line of the test
    // restores.
    const THotkeyNames saved = HotkeyNames();
    {
        test::ScopedLanguage german(test::EnglishBlock({{1550, "Rück"},
                                                        {1565, "Umschalt"},
                                                        {1566, "Strg"},
                                                        {1567, "Alt"},
                                                        {1568, "Win"},
                                                        {1569, "Keine"},
                                                        {1853, "Menü"},
                                                        {829, "Kein guter#13Hotkey"},
                                                        {837, "Hinweis"}},
                                                       "Deutsch|10000:7;"));
        // Must run while the German texts are installed. The names are stored in the table, so
        // they outlast the scope, as the checks below show.
        TranslateKeyNameTable();
    }
    EXPECT_EQ(HotkeyCodeToText(TExShortcut(HotkeyShiftBit | HotkeyCtrlBit | 'X')),
              QStringLiteral("Umschalt-Strg-X"));
    EXPECT_EQ(HotkeyNames().Tab, QStringLiteral("Tab")) << "a name without a text stays";
    // "#13" in the language text stands for a carriage return in the stored name.
    EXPECT_EQ(HotkeyNames().Warning, QStringLiteral("Kein guter\rHotkey"));

    QWidget window;
    auto *e = new TVisualHotkeyEdit(&window);
    // Sits one widget deeper than the other editor, so the translation has to go through all
    // descendants and not just the direct children.
    auto *inner = new TVisualHotkeyEdit(new QWidget(&window));
    // Changed after both editors were built, so they can only show it if TranslateHotkeyEdits
    // writes the current table into them.
    HotkeyNames().Shift = QStringLiteral("Hoch");
    TranslateHotkeyEdits(&window);
    EXPECT_EQ(e->ModButtons[0]->text(), QStringLiteral("Hoch"));
    EXPECT_EQ(inner->ModButtons[1]->text(), QStringLiteral("Strg"));
    EXPECT_EQ(e->KeyCombo->itemText(0), QStringLiteral("Keine"));
    // The tool tip is rich text, where a carriage return would not break the line, so it becomes a
    // br tag.
    EXPECT_EQ(e->WarnBtn->toolTip(), QStringLiteral("Kein guter<br/>Hotkey"));
    e->SetHotkey(8);
    EXPECT_EQ(e->KeyCombo->currentText(), QStringLiteral("Rück"));

    // The warning button shows the warning with its title.
    test::CapturedMessages messages;
    // Shift with a letter is refused in full mode, which makes the warning button appear.
    e->SetHotkey(TExShortcut(HotkeyShiftBit | 'A'));
    window.show();
    ASSERT_TRUE(e->WarnBtn->isVisible());
    e->WarnBtn->click();
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Kein guter\rHotkey")});
    HotkeyNames() = saved;
}
