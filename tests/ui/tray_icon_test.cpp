#include "ui/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

struct Recorder {
    QStringList events;
    void Attach(TTrayIconEx &tray)
    {
        tray.OnClick = [this] { events << QStringLiteral("click"); };
        tray.OnDblClick = [this] { events << QStringLiteral("dblclick"); };
        tray.OnBalloonClick = [this] { events << QStringLiteral("balloon"); };
        tray.OnMouseDown = [this](TMouseButton b, TShiftState s, QPoint) {
            events << QStringLiteral("down%1:%2").arg(int(b)).arg(s & ~7);
        };
        tray.OnMouseUp = [this](TMouseButton b, TShiftState s, QPoint) {
            events << QStringLiteral("up%1:%2").arg(int(b)).arg(s & ~7);
        };
    }
};

TImageList FourImages()
{
    TImageList list;
    for (QRgb c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u}) {
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(c);
        list.Add(img);
    }
    return list;
}

} // namespace

TEST(TrayIcon, MouseMessagesBecomeEvents)
{
    TTrayIconEx tray;
    Recorder r;
    r.Attach(tray);
    struct Case {
        QList<quint32> messages;
        QStringList expected;
    };
    const Case cases[] = {
        {{WM_LBUTTONUP}, {QStringLiteral("up0:8")}},
        {{WM_LBUTTONDOWN, WM_LBUTTONUP},
         {QStringLiteral("down0:8"), QStringLiteral("click"), QStringLiteral("up0:8")}},
        {{WM_LBUTTONUP}, {QStringLiteral("up0:8")}},
        {{WM_RBUTTONDBLCLK}, {QStringLiteral("dblclick")}},
        {{WM_MBUTTONDOWN, WM_MBUTTONUP}, {QStringLiteral("down2:32"), QStringLiteral("up2:32")}},
        {{WM_RBUTTONDOWN, WM_RBUTTONUP}, {QStringLiteral("down1:16"), QStringLiteral("up1:16")}},
        {{NIN_BALLOONUSERCLICK}, {QStringLiteral("balloon")}},
        {{WM_MOUSEMOVE, 9999}, {}},
    };
    for (const Case &c : cases) {
        r.events.clear();
        for (quint32 m : c.messages)
            tray.WindowProc(WM_TRAYICON, m);
        EXPECT_EQ(r.events, c.expected) << c.messages.first();
    }
    EXPECT_EQ(tray.WindowProc(WM_QUERYENDSESSION, 0), 1);
}

TEST(TrayIcon, ActivationFeedsTheDispatcher)
{
    TTrayIconEx tray;
    Recorder r;
    r.Attach(tray);
    QMenu menu;
    menu.addAction(QStringLiteral("entry"));
    tray.SetPopupMenu(&menu);
    tray.OnActivated(QSystemTrayIcon::Trigger);
    tray.OnActivated(QSystemTrayIcon::DoubleClick);
    tray.OnActivated(QSystemTrayIcon::Context);
    EXPECT_EQ(r.events, (QStringList{QStringLiteral("down0:8"), QStringLiteral("click"),
                                     QStringLiteral("up0:8"), QStringLiteral("dblclick"),
                                     QStringLiteral("down1:16"), QStringLiteral("up1:16")}));
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST(TrayIcon, HandlerFailuresAreSwallowed)
{
    TTrayIconEx tray;
    tray.OnClick = [] { throw std::runtime_error("handler"); };
    tray.WindowProc(WM_TRAYICON, WM_LBUTTONDOWN);
    EXPECT_NO_THROW(tray.WindowProc(WM_TRAYICON, WM_LBUTTONUP));
}

TEST(TrayIcon, TooltipIsCutAndFlagged)
{
    TTrayIconEx tray;
    tray.SetHint(QString(200, QLatin1Char('t')));
    EXPECT_EQ(tray.GetIconData().szTip.size(), 127);
    EXPECT_TRUE(tray.GetIconData().uFlags & NIF_TIP);
    EXPECT_EQ(tray.Hint().size(), 200);
    tray.SetHint(QString());
    EXPECT_FALSE(tray.GetIconData().uFlags & NIF_TIP);
    EXPECT_TRUE(tray.GetIconData().uFlags & NIF_MESSAGE);
    tray.SetBalloonHint(QString(300, QLatin1Char('b')));
    tray.SetBalloonTitle(QString(100, QLatin1Char('c')));
    EXPECT_EQ(tray.GetIconData().szInfo.size(), 255);
    EXPECT_EQ(tray.GetIconData().szInfoTitle.size(), 63);
    tray.SetBalloonTimeout(-5);
    EXPECT_EQ(tray.BalloonTimeout(), 0);
}

TEST(TrayIcon, AnimationRunsThroughTheListWhileVisible)
{
    TTrayIconEx tray;
    TImageList list = FourImages();
    tray.SetIcons(&list);
    tray.SetAnimate(true);
    EXPECT_FALSE(tray.AnimationRunning());
    tray.SetVisible(true);
    EXPECT_TRUE(tray.AnimationRunning());
    int animated = 0;
    tray.OnAnimate = [&] { ++animated; };
    QList<int> indices{tray.IconIndex()};
    for (int i = 0; i < 5; ++i) {
        tray.DoOnAnimate();
        indices << tray.IconIndex();
    }
    EXPECT_EQ(indices, (QList<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(animated, 5);
    const QImage shown = tray.GetIconData().hIcon.pixmap(16).toImage();
    EXPECT_EQ(shown.pixel(8, 8), list.Image(1).pixel(8, 8));
    tray.SetVisible(false);
    EXPECT_FALSE(tray.AnimationRunning());
    tray.SetVisible(true);
    EXPECT_TRUE(tray.AnimationRunning());
    tray.SetAnimate(false);
    EXPECT_FALSE(tray.AnimationRunning());
    EXPECT_FALSE(tray.Icon().isNull());
    tray.SetIcons(nullptr);
}

TEST(TrayIcon, BalloonsAndTheirInfoFlag)
{
    TTrayIconEx tray;
    tray.SetUseNotificationService(false);
    tray.SetVisible(true);
    tray.SetBalloonFlags(bfUser);
    tray.ShowBalloonHint();
    EXPECT_TRUE(tray.GetIconData().uFlags & NIF_INFO);
    EXPECT_EQ(tray.GetIconData().dwInfoFlags, bfUser);
    EXPECT_TRUE(tray.GetIconData().hBalloonIcon.isNull());

    QPixmap pix(16, 16);
    pix.fill(Qt::red);
    tray.SetBalloonIcon(QIcon(pix));
    tray.ShowBalloonHint();
    EXPECT_FALSE(tray.GetIconData().hBalloonIcon.isNull());

    for (quint32 end : {quint32(NIN_BALLOONHIDE), quint32(NIN_BALLOONTIMEOUT)}) {
        tray.ShowBalloonHint();
        tray.WindowProc(WM_TRAYICON, end);
        EXPECT_FALSE(tray.GetIconData().uFlags & NIF_INFO) << end;
    }
    tray.SetBalloonFlags(bfWarning);
    tray.ShowBalloonHint();
    EXPECT_TRUE(tray.GetIconData().hBalloonIcon.isNull());
}

TEST(TrayIcon, SessionEndRemovesTheIcon)
{
    TTrayIconEx tray;
    tray.SetVisible(true);
    EXPECT_TRUE(tray.IconShown());
    tray.WindowProc(WM_ENDSESSION, 0, 0);
    EXPECT_TRUE(tray.IconShown());
    tray.WindowProc(WM_ENDSESSION, 0, 1);
    EXPECT_FALSE(tray.IconShown());
}
