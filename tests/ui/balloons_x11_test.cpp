// A permanent balloon on a real display leaves the keyboard focus where the
// user types, as the X server reports it.
#include "ui/balloons.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

using namespace bvx;

TEST(BalloonsX11, PermanentBalloonKeepsTheFocusElsewhere)
{
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    QWidget window;
    window.resize(300, 80);
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(10, 10, 200, 24);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    auto focused = [d] {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(d, &w, &revert);
        return w;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == Window(window.winId()); }));

    std::unique_ptr<TPermanentBubbleDlg> b(
        ShowPermanentBubble(QRect(window.geometry().topLeft() + QPoint(20, 40), QSize(10, 10)),
                            QStringLiteral("Saved in the background"), {}));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b.get()));
    QTest::qWait(300);
    EXPECT_EQ(focused(), Window(window.winId()));
    EXPECT_EQ(QApplication::activeWindow(), &window);
    QTest::keyClicks(edit, QStringLiteral("still typing"));
    EXPECT_EQ(edit->text(), QStringLiteral("still typing"));
    b.reset();
    XCloseDisplay(d);
}
