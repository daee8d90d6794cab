// Shift held while the real program starts: it asks whether to start in
// debug mode; Yes (Alt+Y) starts the debug log.
#include "support/program_run.h"
#include "support/screen_grab.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace bvx::test;

namespace
{

// A connection of the test's own to the X server, closed when the test leaves, also through a
// failed ASSERT. d is null if no display opens, so the test checks it before calling a method.
struct TDisplay {
    Display *d = XOpenDisplay(nullptr);
    ~TDisplay()
    {
        if (d)
            XCloseDisplay(d);
    }
    void Key(KeySym Sym, bool Down)
    {
        // The key goes in through the server, so its state holds for every client, including a
        // program started later; XSync returns once the server has handled it.
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, Sym), Down, 0);
        XSync(d, False);
    }
    void Tap(KeySym Sym)
    {
        Key(Sym, true);
        Key(Sym, false);
    }
    // A viewable window below the root whose name starts with Title.
    Window Find(Window W, const QString &Title, int Depth)
    {
        // Depth first: Depth 1 looks at the direct children of W only, and 0 means no match. Xlib
        // allocates each name and child list, so both are freed here.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (!XQueryTree(d, W, &root, &parent, &children, &n))
            return 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a{};
            char *name = nullptr;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
                XFetchName(d, children[i], &name) && name) {
                if (QString::fromUtf8(name).startsWith(Title))
                    found = children[i];
                XFree(name);
            }
            if (!found && Depth > 1)
                found = Find(children[i], Title, Depth - 1);
        }
        if (children)
            XFree(children);
        return found;
    }
    QImage Grab() { return GrabRootWindow(d); }
};

} // namespace

TEST(DebugQuestion, ShiftAtStartOffersTheDebugMode)
{
    TDisplay screen;
    ASSERT_NE(screen.d, nullptr);
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    screen.Key(XK_Shift_L, true);
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {}));
    Window dlg = 0;
    const bool shown = WaitFor([&] {
        // Depth 3 still finds the window when a window manager has put it inside a frame.
        dlg = screen.Find(DefaultRootWindow(screen.d), QStringLiteral("Brevantix"), 3);
        return dlg != 0;
    });
    // Released before the check, so a failure leaves no Shift held on the display and Alt+Y
    // arrives without it.
    screen.Key(XK_Shift_L, false);
    ASSERT_TRUE(shown) << "no question window";
    QThread::msleep(500); // mapped, now painted
    const QImage shot = screen.Grab();
    shot.save(QDir::current().filePath(QStringLiteral("debug_question.png")));
    // The question has the focus: Alt+Y answers Yes.
    XSetInputFocus(screen.d, dlg, RevertToParent, CurrentTime);
    XSync(screen.d, False);
    QThread::msleep(200);
    screen.Key(XK_Alt_L, true);
    screen.Tap(XK_y);
    screen.Key(XK_Alt_L, false);
    // The start had no -filedebug, so the log has to come from the answer.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Starting Brevantix"))) << "the debug log did not start";
    EXPECT_TRUE(run.WaitLog(QStringLiteral("Application is ready"))) << run.LogText().toStdString();
    EXPECT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
}
