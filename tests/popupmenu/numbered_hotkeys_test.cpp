// Numbered quick keys of pop-up entries: the keys a setting gives, the
// column that shows them for the visible page, and a key pressed in the
// menu window running its entry.

#include "foundation/hotkey_codes.h"
#include "popupmenu/menu_window.h"
#include "popupmenu/popup_settings.h"
#include "popupmenu/qt_popup_menu.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace bvx {
namespace {

// SetupPopupQuickKeys turns a kind and a modifier into the StaticHotkeys table, and the menu then
// uses that table both to fill one text column and to find the entry for a pressed key. The tests
// check the table on a bare menu first, then its effect on a pop-up that is really on screen.
// Entries made with Add write their own text to a string list when they run, so a test can tell
// which entry a key reached.
TEST(QuickKeys, KindAndModifierGiveTheKeys)
{
    struct Case {
        const char *name;
        int kind, modifier;
        size_t count;
        TExShortcut first, last;
    } cases[] = {
        {"none", 0, 1, 0, 0, 0},
        {"digits", 1, 0, 9, '1', '9'},
        {"numeric pad with Ctrl", 2, 3, 9, TExShortcut(97 | HotkeyCtrlBit), TExShortcut(105 | HotkeyCtrlBit)},
        {"letters with Alt", 3, 2, 26, TExShortcut('A' | HotkeyAltBit), TExShortcut('Z' | HotkeyAltBit)},
        {"function keys with Shift", 4, 1, 12, TExShortcut(112 | HotkeyShiftBit),
         TExShortcut(123 | HotkeyShiftBit)},
        {"letters with Win", 3, 4, 26, TExShortcut('A' | HotkeyWinBit), TExShortcut('Z' | HotkeyWinBit)},
        {"unknown kind", 7, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TExPopupMenu menu;
        // An old key is put in first, so the rows with a count of 0 show that the setup empties
        // the table instead of leaving it as it was.
        menu.StaticHotkeys = {42};
        SetupPopupQuickKeys(menu, c.kind, c.modifier, 3);
        EXPECT_EQ(menu.StaticHotkeys.size(), c.count);
        EXPECT_EQ(menu.StaticHotkeyPosition, 3);
        EXPECT_FALSE(menu.ShowAddStr);
        if (c.count > 0) {
            EXPECT_EQ(menu.StaticHotkeys.front(), c.first);
            EXPECT_EQ(menu.StaticHotkeys.back(), c.last);
            // The index counts from zero: '9' in the digits row gives 8.
            EXPECT_EQ(menu.StaticHotkeyIndex(c.last), int(c.count) - 1);
        }
    }
    // Here the first argument counts from one: with kind 3 the result is 64 plus that argument, so
    // 1 gives 65, the code of 'A', and 0 gives 64, just below the letters.
    EXPECT_EQ(QuickKeyVK(0, 3), 64);
    EXPECT_EQ(QuickKeyVK(1, 3), 65);
}

TExMenuItem *Add(TExMenuItem &parent, const QString &text, QStringList *ran)
{
    auto item = std::make_unique<TExMenuItem>();
    item->SetMenuText(text);
    // The handler keeps only the pointer, so the list must outlive the menu; the tests therefore
    // declare it before the pop-up.
    item->OnClick = [ran](TExCustomMenuItem *i) { *ran << static_cast<TExMenuItem *>(i)->MenuText(); };
    return static_cast<TExMenuItem *>(parent.InsertLast(std::move(item)));
}

// Texts of the numbered-hotkey column of a level's laid-out rows.
QStringList NumberColumn(const TQtPopupMenu &popup, const TExMenuItem &level, int column)
{
    QStringList r;
    // A row without a number stays in the result as an empty string, so the list lines up with the
    // visible rows.
    for (const TMenuRow &row : popup.LayoutOf(&level)->Rows)
        if (!row.Static)
            r << static_cast<TExMenuItem *>(row.Item)->FullCaption(column);
    return r;
}

TEST(QuickKeys, TheColumnNumbersTheVisiblePageAndAKeyRunsItsEntry)
{
    QStringList ran;
    TQtPopupMenu popup;
    // Seven entries against a page of four force the level to scroll, which the second half of the
    // test needs.
    popup.MaxItems = 4;
    TExMenuItem &root = popup.Items();
    for (const char *t : {"one", "two", "off", "three", "four", "five", "six"})
        Add(root, QLatin1String(t), &ran);
    root.ChildMenu(2)->Enabled = false; // not selectable: no number
    auto extra = std::make_unique<TExMenuItem>();
    extra->SetMenuText(QStringLiteral("static"));
    root.StaticAdd(std::move(extra));
    SetupPopupQuickKeys(popup, 1, 0, 3);
    popup.Popup(40, 40, 0, 0);
    TExForm *form = popup.FormOf(&root);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(NumberColumn(popup, root, 3), (QStringList{"1", "2", "", "3"}));
    EXPECT_GT(popup.LayoutOf(&root)->TabWidths[3], 0);
    // Static entries and other columns carry no number.
    EXPECT_EQ(static_cast<TExMenuItem *>(root.StaticItem(root.StaticCount() - 1))->FullCaption(3),
              QString());
    EXPECT_EQ(static_cast<TExMenuItem *>(root.ChildMenu(0))->FullCaption(2), QString());

    // Scrolled down, the numbers start again at the first visible row.
    root.SelectChild(4, false, false);
    root.ScrollDown();
    QCoreApplication::processEvents();
    // Without this check the numbers below would also be right on a page that had never moved.
    ASSERT_GT(root.VisItemsStart(), 0);
    // The first selectable row of the page is number 1 again.
    QStringList texts, numbers;
    // Both lists grow in step, so texts.value(1) is the entry beside the number 2.
    for (const TMenuRow &row : popup.LayoutOf(&root)->Rows)
        if (!row.Static && TExMenuItem::Selectable(row.Item)) {
            texts << static_cast<TExMenuItem *>(row.Item)->MenuText();
            numbers << static_cast<TExMenuItem *>(row.Item)->FullCaption(3);
        }
    ASSERT_GE(texts.size(), 2);
    EXPECT_NE(texts.first(), QStringLiteral("one"));
    EXPECT_EQ(numbers.mid(0, 2), (QStringList{"1", "2"}));

    // The second number runs the second selectable entry of the page.
    QTest::keyClick(form, Qt::Key_2);
    QTRY_COMPARE(ran.size(), 1);
    EXPECT_EQ(ran.first(), texts.value(1));
    EXPECT_FALSE(popup.IsVisible());
}

// Text and width are worked out on each call from the entries present at that moment. With one
// entry both calls come back empty; after the second is added, letters (kind 3) give "B" to the
// entry at index 1 and the width becomes 1. No window has to be shown for this.
TEST(QuickKeys, ALevelOfOneEntryShowsNoNumber)
{
    QStringList ran;
    TQtPopupMenu popup;
    Add(popup.Items(), QStringLiteral("alone"), &ran);
    SetupPopupQuickKeys(popup, 3, 0, 1);
    EXPECT_EQ(popup.GetStaticHotkeyText(popup.Items().ChildMenu(0), 1), QString());
    EXPECT_EQ(popup.GetStaticHotkeyWidth(&popup.Items(), 1), 0);
    Add(popup.Items(), QStringLiteral("second"), &ran);
    EXPECT_EQ(popup.GetStaticHotkeyText(popup.Items().ChildMenu(1), 1), QStringLiteral("B"));
    EXPECT_EQ(popup.GetStaticHotkeyWidth(&popup.Items(), 1), 1);
}

} // namespace
} // namespace bvx
