#pragma once
// The whole X screen as a picture, for the display tests' screenshots.
#include <QDir>
#include <QImage>
#include <QString>

// Xlib's macros (None, Bool, Status, KeyPress…) break the Qt and GoogleTest
// headers read after it, so those come first.
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace bvx::test {

inline QImage GrabRootWindow(Display *Dpy)
{
    const Window root = DefaultRootWindow(Dpy);
    XWindowAttributes a{};
    XGetWindowAttributes(Dpy, root, &a);
    XImage *x = XGetImage(Dpy, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!x)
        return {};
    QImage img(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y)
        for (int c = 0; c < a.width; ++c)
            img.setPixel(c, y, QRgb(XGetPixel(x, c, y)) | 0xff000000u);
    XDestroyImage(x);
    return img;
}

// The screen for a look, saved as Name into BVX_SHOTS when that is set.
inline void SaveScreenToShots(const char *Name)
{
    const QString folder = qEnvironmentVariable("BVX_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    if (Display *dpy = XOpenDisplay(nullptr)) {
        GrabRootWindow(dpy).save(folder + u'/' + QLatin1String(Name));
        XCloseDisplay(dpy);
    }
}

} // namespace bvx::test
