// The font of the pop-ups as the "Popup" section gives it: the program's font
// text (name, size and styles joined by bars), or the system menu font.

#include "popupmenu/popup_settings.h"
#include "popupmenu/qt_popup_menu.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace bvx {
namespace {

TEST(PopupSettings, FontTextGivesTheMenuFont)
{
    const QFont system = QApplication::font("QMenu");
    struct Case {
        const char *text;
        bool custom;
        const char *family; // empty: the system menu font's
        int size;           // 0: the system menu font's
        bool bold, italic, underline;
    } cases[] = {
        {"DejaVu Serif|16|100", true, "DejaVu Serif", 16, true, false, false},
        {"DejaVu Serif|16|011", true, "DejaVu Serif", 16, false, true, true},
        {"DejaVu Sans|x|000", true, "DejaVu Sans", 0, false, false, false}, // not a number: the size stays
        {"", false, "", 0, false, false, false},
        {"DejaVu Serif|16", false, "", 0, false, false, false}, // no styles: not a font text
        {"|12|000", false, "", 0, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TQtPopupMenu menu;
        // A font set before is replaced, also by the system font.
        menu.CustomFont = true;
        menu.CustomFontName = QStringLiteral("Old");
        menu.CustomFontSize = 30;
        menu.CustomFontItalic = true;
        EXPECT_TRUE(ApplyPopupSetting(menu, QStringLiteral("PopupFont"), QString::fromUtf8(c.text)));
        EXPECT_EQ(menu.CustomFont, c.custom);
        const QFont f = menu.MenuFont();
        EXPECT_EQ(f.family(), *c.family ? QString::fromUtf8(c.family) : system.family());
        EXPECT_EQ(f.pointSize(), c.size ? c.size : system.pointSize());
        EXPECT_EQ(f.bold(), c.custom ? c.bold : system.bold());
        EXPECT_EQ(f.italic(), c.custom ? c.italic : system.italic());
        EXPECT_EQ(f.underline(), c.custom ? c.underline : system.underline());
    }
}

} // namespace
} // namespace bvx
