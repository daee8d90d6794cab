// The program's own icon on the real display: the window the program shows
// carries every size of it for the window manager and the task bar.
#include "support/program_run.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>

using namespace bvx::test;

namespace
{

// The images of _NET_WM_ICON of the program's window, by size.
std::map<int, QImage> WindowIcons(Display *D)
{
    std::map<int, QImage> icons;
    const Atom iconAtom = XInternAtom(D, "_NET_WM_ICON", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(D, DefaultRootWindow(D), &root, &parent, &children, &n))
        return icons;
    for (unsigned i = 0; i < n; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(D, children[i], &hint))
            continue;
        const bool ours = hint.res_name && QByteArray(hint.res_name) == "brevantix";
        XFree(hint.res_name);
        XFree(hint.res_class);
        XWindowAttributes a{};
        if (!ours || !XGetWindowAttributes(D, children[i], &a) || a.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(D, children[i], iconAtom, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) != Success || !data)
            continue;
        // Width, height, then ARGB pixels, one long each; image after image.
        const auto *v = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long at = 0; at + 2 <= count;) {
            const int w = int(v[at]), h = int(v[at + 1]);
            at += 2;
            if (w <= 0 || h <= 0 || at + static_cast<unsigned long>(w * h) > count)
                break;
            QImage img(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    img.setPixel(x, y, QRgb(v[at + static_cast<unsigned long>(y * w + x)]));
            at += static_cast<unsigned long>(w * h);
            icons[w] = img;
        }
        XFree(data);
    }
    if (children)
        XFree(children);
    return icons;
}

} // namespace

TEST(ProgramIcon, TheProgramWindowCarriesTheProgramsOwnIcon)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString program = QStringLiteral(BVX_PROGRAM);
    ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Application is ready"))) << run.LogText().toStdString();
    // A second start shows the program window.
    ASSERT_EQ(run.StartAgain(program, {}), 0);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Show program window")));
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    std::map<int, QImage> icons;
    WaitFor([&] { return !(icons = WindowIcons(d)).empty(); }, 10000);
    XCloseDisplay(d);
    ASSERT_FALSE(icons.empty()) << "no icon on the program window";
    // The sizes window managers and task bars ask for, each the drawing
    // shipped in the program's data folder.
    QImage sheet(16 + 22 + 24 + 32 + 48 + 64 + 128 + 9 * 8, 136, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int x = 8;
    for (int size : {16, 22, 24, 32, 48, 64, 128}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(icons.count(size), 1u);
        const QImage own(QStringLiteral(BVX_DATA_DIR "/icons/hicolor/%1x%1/apps/brevantix.png").arg(size));
        ASSERT_FALSE(own.isNull());
        const QImage shown = icons[size];
        EXPECT_EQ(shown.pixel(size / 2, size / 4), own.convertToFormat(QImage::Format_ARGB32).pixel(size / 2, size / 4));
        p.drawImage(x, 4, shown);
        x += size + 8;
    }
    p.end();
    sheet.save(QDir::current().filePath(QStringLiteral("program_window_icons.png")));
}
