// The account pop-up as the signed-in user meets it (offscreen): the round
// photo or the initials on their blue disc, the names, "Sign out" and the
// pop-up going away when another window takes the activation.
#include "mainwindow/services/account_popup.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

QByteArray RedPhoto()
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 0, 0));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The paint box as the user sees it.
QImage Box(TAzureAccPopup &Popup)
{
    return Popup.PaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int WhitePixels(const QImage &Img, const QRect &Area)
{
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Img.pixelColor(x, y) == QColor(Qt::white))
                ++n;
    return n;
}

} // namespace

TEST(AccountPopup, ShowsThePhotoOrTheInitialsAndSignsOut)
{
    QTemporaryDir shots;
    struct Case {
        const char *name;
        QByteArray photo;
        QColor middleTop; // inside the circle, above the initials
        bool initials;
    };
    const Case cases[] = {
        {"no photo: initials on the blue disc", {}, QColor(0xDE, 0xB8, 0x87), true},
        {"a photo: the round photo", RedPhoto(), QColor(200, 0, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TAzureAccPopup popup;
        popup.Account.Authorized = true;
        popup.Account.DisplayName = QStringLiteral("Ada Lovelace");
        popup.Account.UserName = QStringLiteral("ada@example.org");
        popup.Account.Initials = QStringLiteral("AL");
        popup.Account.Photo = c.photo;
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        EXPECT_EQ(popup.UserDispNameLbl->text(), QStringLiteral("Ada Lovelace"));
        EXPECT_EQ(popup.UserNameLbl->text(), QStringLiteral("ada@example.org"));
        EXPECT_EQ(popup.PaintBox->size(), QSize(128, 128));
        EXPECT_EQ(popup.Img().isNull(), c.photo.isEmpty());
        const QImage box = Box(popup);
        EXPECT_EQ(box.pixelColor(64, 10), c.middleTop);
        // Outside the circle: the pop-up's own ground.
        EXPECT_EQ(box.pixelColor(1, 1), popup.WindowColor());
        EXPECT_EQ(box.pixelColor(126, 126), popup.WindowColor());
        EXPECT_EQ(WhitePixels(box, QRect(32, 40, 64, 48)) > 20, c.initials);
        // Everything inside the pop-up; "Sign out" 9 pixels from its right edge.
        for (QWidget *w :
             {static_cast<QWidget *>(popup.PaintBox), static_cast<QWidget *>(popup.UserDispNameLbl),
              static_cast<QWidget *>(popup.UserNameLbl),
              static_cast<QWidget *>(popup.SignOutLbl)}) {
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
            EXPECT_TRUE(popup.rect().contains(w->geometry())) << w->objectName().toStdString();
        }
        EXPECT_EQ(popup.width() - (popup.SignOutLbl->geometry().right() + 1), 9);
        EXPECT_FALSE(popup.UserNameLbl->geometry().intersects(popup.SignOutLbl->geometry()));
        popup.grab().save(shots.filePath(c.initials ? QStringLiteral("account_initials.png")
                                                    : QStringLiteral("account_photo.png")));
        int signedOut = 0;
        popup.OnSignOut = [&] { ++signedOut; };
        QTest::mouseClick(popup.SignOutLbl, Qt::LeftButton);
        EXPECT_EQ(signedOut, 1);
        EXPECT_FALSE(popup.isVisible());
        EXPECT_TRUE(popup.Img().isNull()) << "the picture goes with the pop-up";
    }
    if (qEnvironmentVariableIsSet("BVX_SHOT_DIR"))
        for (const QString &f : QDir(shots.path()).entryList(QDir::Files))
            QFile::copy(shots.filePath(f), qEnvironmentVariable("BVX_SHOT_DIR") + u'/' + f);
}

TEST(AccountPopup, AnotherWindowTakingTheActivationHidesIt)
{
    QWidget other;
    other.resize(200, 100);
    other.show();
    TAzureAccPopup popup;
    popup.Account.Initials = QStringLiteral("AL");
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    popup.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popup));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, 2000));
}
