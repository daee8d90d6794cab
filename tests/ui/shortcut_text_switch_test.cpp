#include "ui/shortcut_text_switch.h"

#include "foundation/hotkey_codes.h"
#include "ui/language.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

QString Replacement(quint16 ShortCut)
{
    return QStringLiteral("R%1").arg(ShortCut);
}

// A menu item drawn by the application's style into an image.
QImage DrawItem(const QString &Text)
{
    QMenu menu;
    QStyleOptionMenuItem opt;
    opt.initFrom(&menu);
    opt.rect = QRect(0, 0, 240, 22);
    opt.text = Text;
    opt.menuItemType = QStyleOptionMenuItem::Normal;
    opt.maxIconWidth = 16;
    opt.reservedShortcutWidth = 80;
    QImage img(opt.rect.size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QApplication::style()->drawControl(QStyle::CE_MenuItem, &opt, &p, &menu);
    return img;
}

} // namespace

TEST(ShortcutTextSwitch, OnAndOffActOnce)
{
    const quint16 ctrlC = 0x4000 | 'C';
    EXPECT_EQ(QtShortCutText(ctrlC), QStringLiteral("Ctrl+C"));
    EXPECT_EQ(QtShortCutText(0x2000 | 0x70), QStringLiteral("Shift+F1"));
    EXPECT_EQ(QtShortCutText(0), QString());

    {
        TBigProcHook hook(&QtShortCutText, &Replacement, false);
        EXPECT_EQ(ShortCutToText(ctrlC), QStringLiteral("Ctrl+C"));
        hook.SetHooked(true);
        hook.SetHooked(true);
        EXPECT_EQ(hook.Switches(), 1) << "on twice acts once";
        EXPECT_EQ(ShortCutToText(ctrlC), QStringLiteral("R%1").arg(ctrlC));
        hook.SetHooked(false);
        hook.SetHooked(false);
        EXPECT_EQ(hook.Switches(), 2);
        EXPECT_EQ(ShortCutToText(ctrlC), QStringLiteral("Ctrl+C"));
        hook.SetHooked(true);
    }
    EXPECT_EQ(ShortCutToText(ctrlC), QStringLiteral("Ctrl+C")) << "freed switched off";
}

TEST(ShortcutTextSwitch, MenusShowTheKeyNameTable)
{
    const THotkeyNames saved = HotkeyNames();
    HotkeyNames().Ctrl = QStringLiteral("Strg");
    TBigProcHook &hook = ShortCutTextHook();
    hook.SetHooked(true);
    EXPECT_EQ(ShortCutToText(0x4000 | 'C'), QStringLiteral("Strg-C"));
    EXPECT_NE(dynamic_cast<QProxyStyle *>(QApplication::style()), nullptr);
    // The item with Qt's text is drawn as the item with the table's text.
    EXPECT_EQ(DrawItem(QStringLiteral("Copy\tCtrl+C")), DrawItem(QStringLiteral("Copy\tStrg-C")));
    // A column that is no shortcut stays as it is.
    EXPECT_NE(DrawItem(QStringLiteral("Copy\tnotes")), DrawItem(QStringLiteral("Copy\tStrg-C")));
    hook.SetHooked(false);
    EXPECT_NE(DrawItem(QStringLiteral("Copy\tCtrl+C")), DrawItem(QStringLiteral("Copy\tStrg-C")));
    HotkeyNames() = saved;
}
