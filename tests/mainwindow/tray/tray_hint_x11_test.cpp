// The hint beside the tray icon on a real display leaves the keyboard focus
// where the user types, as the X server reports it, while it slides in and
// after.
#include "mainwindow/tray/tray_hint_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

using namespace bvx;

// Gives a window with a line edit the focus, slides the hint in near the bottom right of the work
// area and asks the X server twice who has the focus, once during the slide and once after it. The
// focus must be settled before the hint appears, otherwise a late change could not be told from
// one that the hint caused.
TEST(HintBesideTheTrayX11, KeepsTheFocusWhereTheUserTypes)
{
    // A connection of the test's own, so the answer comes from the server and not from what Qt
    // believes. It needs a running display and is closed at the end.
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
    const auto focused = [d] {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(d, &w, &revert);
        return w;
    };
    // The server may follow Qt's activation with a delay. The line edit has no X window of its own
    // here, so the focus is expected on the top-level window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == Window(window.winId()); }));

    TTrayHintDlg hint;
    hint.MsgLbl->setText(
        QStringLiteral("Brevantix keeps running here. Type an abbreviation anywhere."));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The rectangle stands in for the icon: 20 pixels wide, on the last row of the work area.
    // PlaceNear returns the direction that SlideIn needs, so it has to run first.
    const int direction =
        hint.PlaceNear(QRect(work.right() - 30, work.bottom(), 20, 1), teBottom, work);
    hint.SlideIn(direction, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hint));
    QScreen *screen = QGuiApplication::primaryScreen();
    const QString shots = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp"));
    const auto shot = [&](const char *Name) {
        // Grabs the area from the screen rather than from the widget, so the picture shows what
        // the user would see there.
        screen->grabWindow(0, hint.x(), hint.y(), hint.width(), hint.height())
            .save(shots + QLatin1String(Name));
    };
    // 150 milliseconds fall within the slide of 500. The wait of 600 further down goes past its
    // end.
    QTest::qWait(150);
    shot("/bvx_tray_hint_x11_sliding.png");
    EXPECT_EQ(focused(), Window(window.winId())) << "while it slides in";
    EXPECT_TRUE(work.contains(hint.frameGeometry()));
    QTest::qWait(600);
    EXPECT_EQ(focused(), Window(window.winId()));
    EXPECT_EQ(QApplication::activeWindow(), &window);
    QTest::keyClicks(edit, QStringLiteral("still typing"));
    EXPECT_EQ(edit->text(), QStringLiteral("still typing"));
    shot("/bvx_tray_hint_x11.png");
    XCloseDisplay(d);
}
