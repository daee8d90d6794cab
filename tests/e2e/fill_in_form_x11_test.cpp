// A phrase with a form field, typed into another application with the real
// program running: the fill-in form comes up, the user's answer goes into
// the phrase, and a cancelled form puts nothing in.
#include "e2e_program_suite.h"

#include "support/screen_grab.h"

#include <QDir>
#include <QSet>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The program's windows on the display as the user meets them.
class TFormScreen
{
public:
    TFormScreen() : fDisplay(XOpenDisplay(nullptr)) {}
    ~TFormScreen()
    {
        if (fDisplay)
            XCloseDisplay(fDisplay);
    }
    bool Open() const { return fDisplay != nullptr; }
    // The viewable top-level windows of the program.
    QSet<Window> ProgramWindows()
    {
        QSet<Window> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(fDisplay, DefaultRootWindow(fDisplay), &root, &parent, &children, &n))
            return found;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a{};
            XClassHint hint{};
            if (!XGetWindowAttributes(fDisplay, children[i], &a) || a.map_state != IsViewable ||
                a.override_redirect || !XGetClassHint(fDisplay, children[i], &hint))
                continue;
            if (QString::fromLatin1(hint.res_class).contains(QLatin1String("brevantix"), Qt::CaseInsensitive))
                found.insert(children[i]);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (children)
            XFree(children);
        return found;
    }
    void Focus(Window W)
    {
        XSetInputFocus(fDisplay, W, RevertToPointerRoot, CurrentTime);
        XSync(fDisplay, False);
    }
    void Key(KeySym Sym, KeySym Modifier = 0)
    {
        const KeyCode mod = Modifier ? XKeysymToKeycode(fDisplay, Modifier) : 0;
        const KeyCode code = XKeysymToKeycode(fDisplay, Sym);
        if (mod)
            XTestFakeKeyEvent(fDisplay, mod, True, 0);
        XTestFakeKeyEvent(fDisplay, code, True, 0);
        XTestFakeKeyEvent(fDisplay, code, False, 0);
        if (mod)
            XTestFakeKeyEvent(fDisplay, mod, False, 0);
        XSync(fDisplay, False);
        QThread::msleep(30);
    }
    void Type(const QString &Text)
    {
        for (QChar c : Text)
            Key(KeySym(c.unicode()), c.isUpper() ? XK_Shift_L : 0);
    }
    QImage Grab() { return GrabRootWindow(fDisplay); }

private:
    Display *fDisplay;
};

class FillInFormOnDisplay : public TProgramSuite<FillInFormOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fData = std::make_unique<QTemporaryDir>();
        const QString list = WritePhraseFile(fData->filePath(QStringLiteral("forms.qzp")),
                                             {{QStringLiteral("hfm"), QStringLiteral("Hello {#formeditbox -text Name}")}},
                                             fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        StartProgram(list, QString(),
                     {QStringLiteral("Phrase files loaded: 1 files, 1 autotexts"), QStringLiteral("Main window ready")});
    }
    void SetUp() override
    {
        ASSERT_TRUE(fScreen.Open());
        ASSERT_NO_FATAL_FAILURE(FocusTarget());
        ASSERT_TRUE(fTarget->Clear());
    }
    // Types the abbreviation and waits for the form window to come up.
    Window TypeAndWaitForForm()
    {
        const QSet<Window> before = fScreen.ProgramWindows();
        fLifted = fSession->LogText().count(QLatin1String("UnBlocking keyboard: 1"));
        if (!TypeSeen(QStringLiteral("hfm")) || !TypeSeen(QStringLiteral(" ")))
            return 0;
        Window form = 0;
        WaitFor(
            [&] {
                for (Window w : fScreen.ProgramWindows())
                    if (!before.contains(w))
                        form = w;
                return form != 0;
            },
            15000);
        return form;
    }
    // The form lifts the keyboard block once it is active; then it takes keys.
    bool WaitForInput()
    {
        const bool active =
            WaitFor([&] { return fSession->LogText().count(QLatin1String("UnBlocking keyboard: 1")) > fLifted; });
        QThread::msleep(200);
        return active;
    }
    TFormScreen fScreen;
    qsizetype fLifted = 0;
};

} // namespace

TEST_F(FillInFormOnDisplay, TheFormAsksAndTheAnswerGoesIntoThePhrase)
{
    const Window form = TypeAndWaitForForm();
    ASSERT_NE(form, 0u) << fSession->LogText().right(3000).toStdString();
    fScreen.Focus(form);
    ASSERT_TRUE(WaitForInput());
    fScreen.Type(QStringLiteral("Ann"));
    QThread::msleep(400);
    const QString picture = QDir::temp().filePath(QStringLiteral("bvx_fill_in_form.png"));
    fScreen.Grab().save(picture);
    std::printf("fill-in form: %s\n", qPrintable(picture));
    // The name field takes several lines, so Ctrl+Enter confirms.
    fScreen.Key(XK_Return, XK_Control_L);
    // Without a window manager nobody gives the focus back to the target.
    fScreen.Focus(fTarget->Window());
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Hello Ann ")))
        << fTarget->Line().toStdString() << "\n"
        << fSession->LogText().right(3000).toStdString();
}

TEST_F(FillInFormOnDisplay, EscapeCancelsTheForm)
{
    const Window form = TypeAndWaitForForm();
    ASSERT_NE(form, 0u) << fSession->LogText().right(3000).toStdString();
    fScreen.Focus(form);
    ASSERT_TRUE(WaitForInput());
    fScreen.Type(QStringLiteral("Bob"));
    fScreen.Key(XK_Escape);
    fScreen.Focus(fTarget->Window());
    ASSERT_TRUE(WaitFor([&] { return fSession->LogText().contains(QStringLiteral("Form cancelled")); }, 15000))
        << fSession->LogText().right(3000).toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(fTarget->Line().contains(QStringLiteral("Hello"))) << fTarget->Line().toStdString();
    EXPECT_FALSE(fTarget->Line().contains(QStringLiteral("Bob"))) << fTarget->Line().toStdString();
}
