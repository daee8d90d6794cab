// An encrypted phrase database opened by the program: the password window
// shows, the typed password opens the database and its phrase expands.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "tools/text_target_client.h"

#include <QDir>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include "support/screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The display as the user sees it: the program's windows, keys, a picture.
class TScreen
{
public:
    TScreen() : fDisplay(XOpenDisplay(nullptr)) {}
    ~TScreen()
    {
        if (fDisplay)
            XCloseDisplay(fDisplay);
    }
    bool Open() const { return fDisplay != nullptr; }
    // A viewable top-level window of the program (its class names it).
    Window ProgramWindow()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (!XQueryTree(fDisplay, DefaultRootWindow(fDisplay), &root, &parent, &children, &n))
            return 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a{};
            XClassHint hint{};
            if (!XGetWindowAttributes(fDisplay, children[i], &a) || a.map_state != IsViewable ||
                a.override_redirect || !XGetClassHint(fDisplay, children[i], &hint))
                continue;
            if (QString::fromLatin1(hint.res_class).contains(QLatin1String("brevantix"), Qt::CaseInsensitive))
                found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (children)
            XFree(children);
        return found;
    }
    // Keys go to W from now on.
    void Focus(Window W)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(fDisplay, W, &a);
        XWarpPointer(fDisplay, None, W, 0, 0, 0, 0, a.width / 2, a.height / 2);
        XSetInputFocus(fDisplay, W, RevertToPointerRoot, CurrentTime);
        XSync(fDisplay, False);
    }
    void Key(KeySym Sym)
    {
        const KeyCode code = XKeysymToKeycode(fDisplay, Sym);
        XTestFakeKeyEvent(fDisplay, code, True, 0);
        XTestFakeKeyEvent(fDisplay, code, False, 0);
        XSync(fDisplay, False);
    }
    void Type(const QString &Text)
    {
        for (QChar c : Text)
            Key(KeySym(c.unicode()));
    }
    QImage Grab() { return GrabRootWindow(fDisplay); }

private:
    Display *fDisplay;
};

} // namespace

TEST(PasswordWindowOnDisplay, TheRightPasswordOpensAnEncryptedDatabase)
{
    TScreen screen;
    ASSERT_TRUE(screen.Open());
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString secret = run.Folder(QStringLiteral("secret.qozdb"));
    // A database with one phrase and a load password.
    ASSERT_TRUE(WriteDatabaseWith(
        secret, run.Folder(QString()) + QLatin1Char('/'),
        [](TQozFile *f) { AddSavedPhrase(f, QStringLiteral("qpw"), QStringLiteral("Behind the password")); },
        [](TQozFile *f) { return f->ProcPWDWrite(QStringLiteral("opensesame"), true, false, false, false); }));

    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM),
                          {QStringLiteral("-filedebug"), QStringLiteral("-open=") + secret}));
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = screen.ProgramWindow()) != 0; })) << run.LogText().toStdString();
    // Let it paint, then keep what the user saw.
    QThread::msleep(500);
    const QString picture = run.Folder(QStringLiteral("password_window.png"));
    screen.Grab().save(picture);
    std::printf("password window: %s\n", qPrintable(picture));
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("Phrase file opened: ") + secret)) << "waits for the password";

    screen.Focus(dialog);
    screen.Type(QStringLiteral("opensesame"));
    screen.Key(XK_Return);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Phrase file opened: ") + secret)) << run.LogText().toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    EXPECT_TRUE(run.LogText().contains(QStringLiteral("File loaded in ")));
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("opensesame"))) << "a password is never logged";

    EXPECT_TRUE(TypedExpands(run, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("qpw "), QStringLiteral("Behind the password ")))
        << run.LogText().right(4000).toStdString();
}
