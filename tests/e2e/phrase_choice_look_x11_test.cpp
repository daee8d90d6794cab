// The choice menu of an insert macro as the user's pop-up settings make it
// look: the pop-up font and the text colours of its columns, with the real
// program running.
#include "e2e_program_suite.h"
#include "e2e_session.h"
#include "platform/x11/window_info.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

class PhraseChoiceLookOnDisplay : public TProgramSuite<PhraseChoiceLookOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fData = std::make_unique<QTemporaryDir>();
        const QString list = WritePhraseFile(fData->filePath(QStringLiteral("choice.qzp")),
                                             {{QStringLiteral("dup"), QStringLiteral("Alpha")},
                                              {QStringLiteral("dup"), QStringLiteral("Beta")},
                                              {QStringLiteral("chs"), QStringLiteral("{#insert dup}.")}},
                                             fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        // A large font; descriptions red, the selected one green, autotexts
        // blue, in the entry layout that shows the autotexts.
        fSession = std::make_unique<TProgramSession>(list, QString());
        ASSERT_TRUE(fSession->WriteSettings(
            QStringLiteral("<Expert><CharsBefore>#9 #13</CharsBefore></Expert>"
                           "<General><PopupDisplayMode>6</PopupDisplayMode></General>"
                           "<Popup><PopupFont>%1|20|000</PopupFont>"
                           "<PopupTextColor>255</PopupTextColor>"
                           "<PopupTextColorSelected>65280</PopupTextColorSelected>"
                           "<PopupAutoTextColor>16711680</PopupAutoTextColor></Popup>")
                .arg(FontFamily()),
            list));
        ASSERT_TRUE(fSession->Start(QStringLiteral(BVX_PROGRAM)));
        for (const QString &line :
             {QStringLiteral("Phrase files loaded: 1 files, 3 autotexts"), QStringLiteral("Main window ready")})
            ASSERT_TRUE(fSession->WaitLog(line)) << fSession->LogText().toStdString();
        fTarget = std::make_unique<TTextTarget>(QStringLiteral(BVX_TEXT_TARGET));
        ASSERT_NE(fTarget->Window(), 0u);
    }
    // A family this machine has, other than the menu font's.
    static QString FontFamily() { return QStringLiteral("DejaVu Serif"); }
};

// Pixels of the image close to the colour.
int PixelsNear(const QImage &Image, QColor Colour)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            if (std::abs(c.red() - Colour.red()) < 60 && std::abs(c.green() - Colour.green()) < 60 &&
                std::abs(c.blue() - Colour.blue()) < 60)
                ++n;
        }
    return n;
}

} // namespace

TEST_F(PhraseChoiceLookOnDisplay, MenuUsesThePopupFontAndColumnColours)
{
    ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
    ASSERT_TRUE(fTarget->Clear());
    QList<x11::TWindowId> windowsBefore;
    for (x11::TWindowId w : x11::TopLevelWindows())
        if (x11::WindowIsViewable(w))
            windowsBefore << w;
    ASSERT_TRUE(TypeSeen(QStringLiteral("chs ")));
    ASSERT_TRUE(fTarget->Wait([&] { return fSession->LogText().contains(QStringLiteral("Phrase choice: 2 entries")); }))
        << fSession->LogText().right(3000).toStdString();
    x11::TWindowId menu = 0;
    ASSERT_TRUE(fTarget->Wait([&] {
        for (x11::TWindowId w : x11::TopLevelWindows())
            if (x11::WindowIsViewable(w) && !windowsBefore.contains(w))
                menu = w;
        return menu != 0;
    }));
    // The menu has painted its rows once its picture shows the selected row.
    QImage shot;
    ASSERT_TRUE(fTarget->Wait([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(WId(menu)).toImage();
        return PixelsNear(shot, Qt::green) > 0;
    })) << "no selected row";
    if (const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR"); !dir.isEmpty())
        shot.save(dir + QStringLiteral("/brevantix_choice_look.png"));
    EXPECT_GT(PixelsNear(shot, Qt::red), 20) << "descriptions in their colour";
    EXPECT_GT(PixelsNear(shot, Qt::green), 20) << "the selected description in its colour";
    EXPECT_GT(PixelsNear(shot, Qt::blue), 20) << "autotexts in their colour";
    // Two rows of the 20 point font.
    const QFontMetrics big(QFont(FontFamily(), 20));
    EXPECT_GE(shot.height(), 2 * big.height()) << shot.height();
    fKeys.FocusWindow(menu);
    QThread::msleep(300);
    fKeys.TypeKeysym(XK_Escape);
    EXPECT_TRUE(fTarget->Wait([&] { return !x11::WindowIsViewable(menu); }));
}
