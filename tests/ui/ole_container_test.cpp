/*
 * Draws TFixOleContainer into an image with grab() and checks where each size mode puts its
 * object, both by ObjectRect and by pixel. The content is plain red and the icon plain blue, so
 * one pixel at the centre of the expected rectangle tells which of them was drawn.
 */
#include "ui/ole_container.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace bvx;

TEST(OleContainer, PaintsTheObjectByItsSizeMode)
{
    QImage content(200, 100, QImage::Format_RGB32);
    content.fill(Qt::red);
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(Qt::blue);
    struct Case {
        const char *name;
        TFixOleContainer::TSizeMode mode;
        bool iconic;
        QRect expected; // in a 304 x 204 control with its 2-pixel frame
    };
    // The frame leaves 300 x 200 inside. Scaling enlarges 200 x 100 by 1.5 to 300 x 150, with its
    // top at 2 + (200 - 150) / 2 = 27. Centring gives 2 + (300 - 200) / 2 = 52, and for the icon 2
    // + (300 - 32) / 2 = 136.
    const Case cases[] = {
        {"scale keeps the aspect, centred", TFixOleContainer::smScale, false, QRect(2, 27, 300, 150)},
        {"stretch fills", TFixOleContainer::smStretch, false, QRect(2, 2, 300, 200)},
        {"clip at the top-left", TFixOleContainer::smClip, false, QRect(2, 2, 200, 100)},
        {"centre at natural size", TFixOleContainer::smCenter, false, QRect(52, 52, 200, 100)},
        {"icon centred", TFixOleContainer::smStretch, true, QRect(136, 86, 32, 32)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFixOleContainer o;
        o.resize(304, 204);
        o.SizeMode = c.mode;
        o.Iconic = c.iconic;
        o.SetObject(content, content.size(), icon);
        EXPECT_EQ(o.ObjectRect(), c.expected);
        const QImage shot = o.grab().toImage();
        const QColor want = c.iconic ? QColor(Qt::blue) : QColor(Qt::red);
        EXPECT_EQ(shot.pixelColor(c.expected.center()), want);
        EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black)); // the frame
        if (c.mode == TFixOleContainer::smScale)
            shot.save(QDir::temp().filePath(QStringLiteral("bvx_ole_scale.png")));
    }
    // Without an object its text is drawn centred.
    TFixOleContainer empty;
    empty.resize(200, 60);
    empty.Text = QStringLiteral("No object");
    const QImage shot = empty.grab().toImage();
    // A pixel left of the centred text at half the height gives the background; any different
    // pixel in the middle part of that row counts as text.
    const QColor bg = shot.pixelColor(10, 30);
    bool inked = false;
    for (int x = 60; x < 140 && !inked; ++x)
        inked = shot.pixelColor(x, 30) != bg;
    EXPECT_TRUE(inked);
}
