// A phrase with a form field, typed into another application with the real
// program running: the fill-in form comes up, the user's answer goes into
// the phrase, and a cancelled form puts nothing in.
#include "e2e_program_suite.h"
#include "e2e_xdotool.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"

#include "support/screen_grab.h"

#include <QDir>
#include <QRect>
#include <QRegularExpression>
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
    // Where a top-level window is on the screen.
    QRect Geometry(Window W)
    {
        XWindowAttributes a{};
        Window child = 0;
        int x = 0, y = 0;
        if (!XGetWindowAttributes(fDisplay, W, &a) ||
            !XTranslateCoordinates(fDisplay, W, DefaultRootWindow(fDisplay), 0, 0, &x, &y, &child))
            return {};
        return {x, y, a.width, a.height};
    }
    // The window's place once it has stopped moving and growing.
    QRect SettledGeometry(Window W)
    {
        QRect last = Geometry(W);
        WaitFor(
            [&] {
                QThread::msleep(250);
                const QRect now = Geometry(W);
                const bool same = now == last && now.isValid();
                last = now;
                return same;
            },
            10000);
        return last;
    }
    // On top of whatever other windows the display holds.
    void Raise(Window W)
    {
        XRaiseWindow(fDisplay, W);
        XSync(fDisplay, False);
    }
    void Click(int X, int Y)
    {
        XTestFakeMotionEvent(fDisplay, -1, X, Y, 0);
        XSync(fDisplay, False);
        QThread::msleep(50);
        XTestFakeButtonEvent(fDisplay, 1, True, 0);
        XSync(fDisplay, False);
        QThread::msleep(50);
        XTestFakeButtonEvent(fDisplay, 1, False, 0);
        XSync(fDisplay, False);
        QThread::msleep(30);
    }

private:
    Display *fDisplay;
};

class FillInFormOnDisplay : public TProgramSuite<FillInFormOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fData = std::make_unique<QTemporaryDir>();
        // The third phrase as the editor stores a designed field: formatted,
        // the field a label of its own name.
        RichDocument doc;
        ApplyDefaultFont(doc);
        InsertPhraseText(
            doc, QStringLiteral("Dear {#forminput -text Name -type 0 -def Bob -variablename Name}"),
            0, false);
        const QByteArray rich = GetRichViewRVF(doc);
        const QString plain = GetRichViewText(doc);
        const QString list = WritePhraseFileWith(
            fData->filePath(QStringLiteral("forms.qzp")), fData->path() + u'/',
            [&](TTriggerRegistrySink &, TQozFile *file) {
                const auto add = [&](const QString &Autotext, const QString &Text,
                                     const QByteArray &Rich) {
                    auto *p = static_cast<TQozPhrase *>(
                        file->InsertNew(file->LastChild(), dtPhrase, Autotext, QString(), false));
                    p->SetData(Text, Rich, !Rich.isEmpty(), false, {}, {}, nullptr, nullptr, {});
                    if (!Rich.isEmpty())
                        p->SetViewMode(1);
                    p->AddDefaultAutotextTriggerWithText(Autotext);
                };
                add(QStringLiteral("hfm"), QStringLiteral("Hello {#formeditbox -text Name}"), {});
                add(QStringLiteral("hfo"),
                    QStringLiteral("{#form -text Order}{#formtext -text Your order}"
                                   "{#forminput -text Name -type 0 -def Bob}"),
                    {});
                add(QStringLiteral("hfr"), plain, rich);
            });
        ASSERT_FALSE(list.isEmpty());
        StartProgram(list, QString(),
                     {QStringLiteral("Phrase files loaded: 1 files, 3 autotexts"), QStringLiteral("Main window ready")});
    }
    void SetUp() override
    {
        ASSERT_TRUE(fScreen.Open());
        ASSERT_NO_FATAL_FAILURE(FocusTarget());
        ASSERT_TRUE(fTarget->Clear());
    }
    // Types the abbreviation and waits for the form window to come up.
    Window TypeAndWaitForForm(const QString &Abbreviation = QStringLiteral("hfm"))
    {
        const QSet<Window> before = fScreen.ProgramWindows();
        fLifted = fSession->LogText().count(QLatin1String("UnBlocking keyboard: 1"));
        if (!TypeSeen(Abbreviation) || !TypeSeen(QStringLiteral(" ")))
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

// The form macro names the window; the label and the designed field show,
// the field with its default from the first run on.
TEST_F(FillInFormOnDisplay, TheFormShowsItsTitleLabelAndDefaultAtTheFirstRun)
{
    const Window form = TypeAndWaitForForm(QStringLiteral("hfo"));
    ASSERT_NE(form, 0u) << fSession->LogText().right(3000).toStdString();
    fScreen.Focus(form);
    ASSERT_TRUE(WaitForInput());
    // The window manager's title may carry the program's name behind a dash.
    EXPECT_EQ(Xdotool({QStringLiteral("getwindowname"), QString::number(form)})
                  .trimmed()
                  .section(u" \u2014 "_qs, 0, 0),
              QStringLiteral("Order"));
    const QString picture = QDir::temp().filePath(QStringLiteral("bvx_fill_in_form_designed.png"));
    fScreen.Grab().save(picture);
    std::printf("designed fill-in form: %s\n", qPrintable(picture));
    // The label and the field make the window taller than the buttons alone.
    EXPECT_GT(fScreen.Geometry(form).height(), 110);
    fScreen.Key(XK_Return, XK_Control_L);
    fScreen.Focus(fTarget->Window());
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Bob ")))
        << fTarget->Line().toStdString() << "\n"
        << fSession->LogText().right(3000).toStdString();
}

// A designed field the editor stored in a formatted phrase, under the name
// of its result, shows its default as well.
TEST_F(FillInFormOnDisplay, AFormattedPhrasesDesignedFieldShowsItsDefault)
{
    const Window form = TypeAndWaitForForm(QStringLiteral("hfr"));
    ASSERT_NE(form, 0u) << fSession->LogText().right(3000).toStdString();
    fScreen.Focus(form);
    ASSERT_TRUE(WaitForInput());
    const QString picture = QDir::temp().filePath(QStringLiteral("bvx_fill_in_form_formatted.png"));
    fScreen.Grab().save(picture);
    std::printf("formatted phrase's form: %s\n", qPrintable(picture));
    fScreen.Key(XK_Return, XK_Control_L);
    fScreen.Focus(fTarget->Window());
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Dear Bob ")))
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

namespace
{

// The program with its clipboard history on: the form's e-mail field gets the
// clipboard button, whose menu offers the address out of a copied sentence
// (what it offers for each kind of field is checked offscreen).
class FormClipboardOnDisplay : public TProgramSuite<FormClipboardOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fData = std::make_unique<QTemporaryDir>();
        QString list = WritePhraseFile(
            fData->filePath(QStringLiteral("forms.qzp")),
            {{QStringLiteral("hfc"), QStringLiteral("Mail to {#formeditbox -text Address -required email}")}},
            fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        // The clipboard history, as the user switches it on.
        list.replace(QStringLiteral("</phrases>"), QStringLiteral("<clipboard></clipboard></phrases>"));
        StartProgram(list, QString(),
                     {QStringLiteral("Phrase files loaded: 1 files, 1 autotexts"), QStringLiteral("Main window ready")});
    }
    qsizetype Count(const QString &Line) const { return fSession->LogText().count(Line); }
    // The program's shown windows, by their ids.
    QStringList Shown() const
    {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(fSession->Process().processId())})
            .split(u'\n', Qt::SkipEmptyParts);
    }
    TFormScreen fScreen;
};

} // namespace

TEST_F(FormClipboardOnDisplay, TheFieldsClipboardButtonOffersTheAddressOfACopiedSentence)
{
    ASSERT_TRUE(fScreen.Open());
    ASSERT_NO_FATAL_FAILURE(FocusTarget());
    ASSERT_TRUE(fTarget->Clear());
    // Another program copies a sentence with an address in it.
    ASSERT_TRUE(fTarget->OwnClipboard(QStringLiteral("Write to ann@example.org today"), QString()));
    ASSERT_TRUE(WaitFor([&] { return Count(QStringLiteral("Clipboard item added")) > 0; }, 15000))
        << fSession->LogText().right(3000).toStdString();
    const QSet<Window> before = fScreen.ProgramWindows();
    const qsizetype lifted = Count(QStringLiteral("UnBlocking keyboard: 1"));
    ASSERT_TRUE(TypeSeen(QStringLiteral("hfc")) && TypeSeen(QStringLiteral(" ")));
    Window form = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (Window w : fScreen.ProgramWindows())
                if (!before.contains(w))
                    form = w;
            return form != 0;
        },
        15000))
        << fSession->LogText().right(3000).toStdString();
    fScreen.Focus(form);
    ASSERT_TRUE(WaitFor([&] { return Count(QStringLiteral("UnBlocking keyboard: 1")) > lifted; }));
    // The clipboard button stands right of the field's top; the form says
    // where once it is laid out.
    const QRect at = fScreen.SettledGeometry(form);
    ASSERT_TRUE(at.isValid());
    QPoint button;
    ASSERT_TRUE(WaitFor(
        [&] {
            const QString log = fSession->LogText();
            const qsizetype line = log.lastIndexOf(QStringLiteral("Form clipboard buttons: "));
            if (line < 0)
                return false;
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("Form clipboard buttons: (\\d+),(\\d+)")).match(log, line);
            button = m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
            return !button.isNull();
        },
        10000))
        << fSession->LogText().right(3000).toStdString();
    const QStringList withForm = Shown();
    const QString offered = QStringLiteral("Clipboard history offered: ");
    const qsizetype offers = Count(offered);
    // A click lost on its way (the form still settling) is clicked again, as
    // a user would.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        fScreen.Raise(form);
        fScreen.Click(at.x() + button.x(), at.y() + button.y());
        opened = WaitFor([&] { return Count(offered) > offers; }, 5000);
    }
    if (!opened)
        fScreen.Grab().save(QDir::temp().filePath(QStringLiteral("bvx_form_clipboard_missed.png")));
    ASSERT_TRUE(opened) << "form at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << "\n"
                        << fSession->LogText().right(3000).toStdString();
    QString menu;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString &w : Shown())
                if (!withForm.contains(w))
                    menu = w;
            return !menu.isEmpty();
        },
        15000))
        << "the menu of the history opens";
    QThread::msleep(300);
    const QString picture = QDir::temp().filePath(QStringLiteral("bvx_form_clipboard.png"));
    fScreen.Grab().save(picture);
    std::printf("form with the clipboard menu: %s\n", qPrintable(picture));
    // The copied sentence's address is the one entry the e-mail field is offered.
    EXPECT_TRUE(fSession->LogText().contains(QStringLiteral("Clipboard history offered: 1 entries")));
    // The menu has the keys while it shows: Enter takes its entry into the field.
    const qsizetype chosen = Count(QStringLiteral("Clipboard history entry chosen"));
    fScreen.Key(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return Count(QStringLiteral("Clipboard history entry chosen")) > chosen; }, 15000))
        << fSession->LogText().right(3000).toStdString();
    EXPECT_TRUE(WaitFor([&] { return Shown().size() == withForm.size(); }, 15000)) << "the menu closes";
    // Back in the form (the field takes several lines), Ctrl+Enter confirms
    // it with the address in the field.
    fScreen.Focus(form);
    fScreen.Key(XK_Return, XK_Control_L);
    // Without a window manager nobody gives the focus back to the target.
    fScreen.Focus(fTarget->Window());
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Mail to ann@example.org ")))
        << fTarget->Line().toStdString() << "\n"
        << fSession->LogText().right(3000).toStdString();
}
