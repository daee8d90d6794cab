/*
 * Checks what a right click in a document view opens, with and without TDocHostUIHandler attached.
 * Each test shows a QTextBrowser, waits until its window is exposed and clicks through RightClick,
 * which returns the pop-up that appeared or null. Attaching the handler suppresses the view's own
 * menu; the widget given to SetWebBrowser then supplies the menu that opens in its place.
 */
#include "ui/browser_host.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// A right click in the view, as the window system delivers it; the pop-up
// that opened (a blocking menu is closed again).
QWidget *RightClick(QWidget *View, const QPoint &At)
{
    QWidget *shown = nullptr;
    // A menu run with exec() blocks inside the click. This repeating timer still fires in the
    // menu's nested event loop, notes the pop-up and closes it, so that the click can return.
    QTimer guard;
    guard.setInterval(50);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget *p = QApplication::activePopupWidget()) {
            shown = p;
            p->close();
        }
    });
    guard.start();
    QWidget *target = View;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(View))
        target = area->viewport();
    // The click is sent to the window, not the widget, so the point has to be in window
    // coordinates.
    const QPoint inWindow = target->mapTo(target->window(), At);
    QTest::mouseClick(target->window()->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    if (!shown)
        shown = QApplication::activePopupWidget();
    return shown;
}

} // namespace

TEST(DocHostUIHandler, TheViewsOwnMenuNeverShows)
{
    QTextBrowser view;
    view.setHtml(QStringLiteral("<p>Phrase <b>preview</b></p>"));
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Unhandled, a right click opens the view's standard menu.
    QWidget *before = RightClick(&view, QPoint(40, 20));
    ASSERT_NE(before, nullptr);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    TDocHostUIHandler handler;
    handler.Attach(&view);
    EXPECT_EQ(RightClick(&view, QPoint(40, 20)), nullptr);
    // After Detach the standard menu is back, which shows that the null above came from the
    // handler and not from a click that missed.
    handler.Detach(&view);
    EXPECT_NE(RightClick(&view, QPoint(40, 20)), nullptr);
}

TEST(DocHostUIHandler, TheBrowsersMenuOpensAtTheClickedPoint)
{
    QTextBrowser view;
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QWidget browser;
    auto *menu = new QMenu(&browser);
    menu->addAction(QStringLiteral("Copy"));
    TDocHostUIHandler handler;
    handler.Attach(&view);
    handler.SetWebBrowser(&browser);
    EXPECT_EQ(handler.BrowserMenu(), menu);

    const QPoint at(60, 30);
    const QPoint global = view.viewport()->mapToGlobal(at);
    QWidget *shown = RightClick(&view, at);
    EXPECT_EQ(shown, menu);
    EXPECT_EQ(menu->pos(), global);

    // A browser without a menu: nothing shows.
    QWidget bare;
    handler.SetWebBrowser(&bare);
    EXPECT_EQ(handler.BrowserMenu(), nullptr);
    EXPECT_EQ(RightClick(&view, at), nullptr);
}
