// Phrases whose output needs typing and pasting in turn, and phrases that ask
// the user on the way, typed into real applications of each kind with the
// real program running: the target's text is the phrase's output in its
// order, and the blank that ended the abbreviation comes after it.
#include "e2e_program_suite.h"
#include "e2e_rich.h"
#include "e2e_xdotool.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

const QString kClipValue = QStringLiteral("CLIPBOARD-\u00dcn\u00ef \U0001F389");

// Keys with modifiers and windows of the display, as a user meets them.
class TDisplay
{
public:
    TDisplay() : fDisplay(XOpenDisplay(nullptr)) {}
    ~TDisplay()
    {
        if (fDisplay)
            XCloseDisplay(fDisplay);
    }
    bool Open() const { return fDisplay != nullptr; }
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
    void Focus(Window W)
    {
        XSetInputFocus(fDisplay, W, RevertToPointerRoot, CurrentTime);
        XSync(fDisplay, False);
    }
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

private:
    Display *fDisplay;
};

// An application of the desktop as the target, holding a file of its own:
// an editor saves its text there (Ctrl+S), the terminal runs cat into it, so
// that the file shows what the application received.
class TDesktopTarget
{
public:
    enum Kind { Editor, Terminal };
    TDesktopTarget(const QString &Program, Kind K, const QString &File) : fKind(K), fFile(File)
    {
        QFile(File).open(QIODevice::WriteOnly);
        QStringList args;
        if (K == Terminal)
            args << QStringLiteral("-u8") << QStringLiteral("-title") << QFileInfo(File).fileName()
                 << QStringLiteral("-e") << QStringLiteral("sh")
                 << QStringLiteral("-c") << QStringLiteral("stty iutf8; exec cat > '%1'").arg(File);
        else
            args << File;
        fProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fProcess.start(Program, args);
        fProcess.waitForStarted(10000);
        WaitFor(
            [&] {
                // The terminal's shell window carries its title; an editor's
                // window is the one of its process.
                fWindow = (K == Terminal
                               ? Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), QFileInfo(File).fileName()})
                               : Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--pid"), QString::number(fProcess.processId())}))
                              .section(u'\n', -1)
                              .toULong();
                return fWindow != 0;
            },
            20000);
        QThread::msleep(500); // the editor's text view takes keys once it is drawn
    }
    ~TDesktopTarget()
    {
        fProcess.terminate();
        if (!fProcess.waitForFinished(5000)) {
            fProcess.kill();
            fProcess.waitForFinished(5000);
        }
    }
    unsigned long Window() const { return fWindow; }
    // The lines the application holds, once Lines of them are there.
    QStringList Lines(TDisplay &Screen, int Lines)
    {
        QStringList lines;
        WaitFor(
            [&] {
                if (fKind == Editor)
                    Screen.Key(XK_s, XK_Control_L);
                QThread::msleep(300);
                QFile f(fFile);
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                lines = QString::fromUtf8(f.readAll()).split(u'\n');
                if (!lines.isEmpty() && lines.last().isEmpty())
                    lines.removeLast();
                return lines.size() >= Lines;
            },
            30000);
        return lines;
    }

private:
    Kind fKind;
    QString fFile;
    QProcess fProcess;
    unsigned long fWindow = 0;
};

class OutputOrderOnDisplay : public TProgramSuite<OutputOrderOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fData = std::make_unique<QTemporaryDir>();
        const QString list = WritePhraseFileWith(
            fData->filePath(QStringLiteral("order.qzp")), fData->path() + u'/',
            [](TTriggerRegistrySink &, TQozFile *file) {
                auto *bold = static_cast<TQozPhrase *>(
                    file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("Bold part"), QString(), false));
                bold->SetData(QStringLiteral("Bold part"), BoldWordThen(QStringLiteral(" part")), false,
                              false, {}, {}, nullptr, nullptr, {});
                const auto add = [&](const QString &Autotext, const QString &Text) {
                    auto *p = static_cast<TQozPhrase *>(
                        file->InsertNew(file->LastChild(), dtPhrase, Autotext, QString(), false));
                    p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
                    p->AddDefaultAutotextTriggerWithText(Autotext);
                };
                add(QStringLiteral("ord"),
                    QStringLiteral("Clip: [{#clipboard}] in {#date -f yyyy}, {#insert -id %1} end")
                        .arg(bold->ID()));
                add(QStringLiteral("nme"), QStringLiteral("Name: {#input -head Name -single}"));
                add(QStringLiteral("dar"), QStringLiteral("Dear {#input -head Whom -single}, hello"));
                add(QStringLiteral("frm"),
                    QStringLiteral("Dear {#forminput -text Name -type 0 -def Bob}, hi"));
                add(QStringLiteral("jd"), QStringLiteral("Jane Doe"));
            });
        ASSERT_FALSE(list.isEmpty());
        StartProgram(list, QString(), {QStringLiteral("Main window ready"), QStringLiteral("Hook Ready")});
    }
    void SetUp() override { ASSERT_TRUE(fScreen.Open()); }
    qsizetype Finished() const { return fSession->LogText().count(QLatin1String("Paste finished in")); }
    // The target has the keyboard and the program knows it as active.
    ::testing::AssertionResult Activate(unsigned long Window)
    {
        if (!Window || !fKeys.Open())
            return ::testing::AssertionFailure() << "no target window";
        const TActivationSeen seen(*fSession, Window);
        fScreen.Focus(Window);
        fKeys.SetActiveWindow(Window);
        if (!seen.Wait())
            return ::testing::AssertionFailure() << "the program did not see the target's activation";
        return ::testing::AssertionSuccess();
    }
    // Types the abbreviation and its blank, as fast as a user, and waits
    // until the program's output is over.
    bool Expand(const char *Abbreviation)
    {
        const qsizetype before = Finished();
        for (const char *k = Abbreviation; *k; ++k) {
            fKeys.Type(*k);
            QThread::msleep(40);
        }
        fKeys.Type(' ');
        const bool done = WaitFor([&] { return Finished() > before; }, 30000);
        QThread::msleep(150); // the keyboard block ends after the output
        return done;
    }
    TDisplay fScreen;
};

} // namespace

// Typed text, the paste of what another program put on the clipboard, a date
// and a formatted phrase pasted in between: a GTK editor, a Qt editor and a
// terminal of the X toolkit each get it in the phrase's order, every time.
TEST_F(OutputOrderOnDisplay, TypedAndPastedPartsArriveInOrderInEveryKindOfTarget)
{
    struct Case {
        const char *name, *program;
        TDesktopTarget::Kind kind;
    };
    const Case cases[] = {
        {"GTK editor", "mousepad", TDesktopTarget::Editor},
        {"Qt editor", "featherpad", TDesktopTarget::Editor},
        {"terminal of the X toolkit", "xterm", TDesktopTarget::Terminal},
    };
    const QString expected = QStringLiteral("Clip: [%1] in %2, Bold part end ")
                                 .arg(kClipValue)
                                 .arg(QDate::currentDate().year());
    // Another program owns the clipboard, as after a copy in it (xclip keeps
    // serving it until the next owner takes over).
    const QString valueFile = fData->filePath(QStringLiteral("value.txt"));
    {
        QFile f(valueFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kClipValue.toUtf8());
    }
    const auto copyElsewhere = [&] {
        QProcess::execute(QStringLiteral("xclip"),
                          {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"), valueFile});
        return WaitFor(
            [&] {
                QProcess out;
                out.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                    QStringLiteral("-o")});
                out.waitForFinished(5000);
                return QString::fromUtf8(out.readAllStandardOutput()) == kClipValue;
            },
            10000);
    };
    constexpr int kRuns = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = QStandardPaths::findExecutable(QLatin1String(c.program));
        ASSERT_FALSE(program.isEmpty()) << c.program << " is not installed";
        TDesktopTarget target(program, c.kind, fData->filePath(QString::fromLatin1(c.program) + QStringLiteral(".txt")));
        ASSERT_TRUE(Activate(target.Window()));
        for (int run = 0; run < kRuns; ++run) {
            ASSERT_TRUE(copyElsewhere());
            ASSERT_TRUE(Expand("ord")) << fSession->LogText().right(3000).toStdString();
            fScreen.Key(XK_Return);
        }
        const QStringList lines = target.Lines(fScreen, kRuns);
        ASSERT_EQ(lines.size(), kRuns) << lines.join(u'\n').toStdString() << "\n"
                                        << fSession->LogText().right(3000).toStdString();
        int exact = 0;
        for (int run = 0; run < kRuns; ++run) {
            if (lines[run] == expected)
                ++exact;
            else
                ADD_FAILURE() << "run " << run << ": \"" << lines[run].toStdString() << "\"\n"
                              << (exact == run ? fSession->LogText().right(3000).toStdString() : std::string());
        }
        EXPECT_EQ(exact, kRuns);
    }
}

// A phrase that asks on the way (an input window, a fill-in form): the text
// before the question, the answer and the rest arrive in order, and the
// blank that ended the abbreviation comes after all of it, not in the
// middle, in the program's own Qt target, a GTK editor and a terminal of the
// X toolkit. Plain phrases typed into a terminal keep that blank at their end
// every time.
TEST_F(OutputOrderOnDisplay, TheBlankAfterTheAbbreviationFollowsTheWholeOutput)
{
    struct Case {
        const char *abbreviation, *answer;
        QString shown;
    };
    const Case cases[] = {
        {"nme", "Bob Miller", QStringLiteral("Name: Bob Miller ")},
        {"dar", "Anna", QStringLiteral("Dear Anna, hello ")},
        // The form confirms its default with Ctrl+Enter.
        {"frm", "", QStringLiteral("Dear Bob, hi ")},
    };
    // Types the abbreviation, answers in the window that comes up and gives
    // the keys back to the target.
    const auto expand = [&](const Case &c, unsigned long Target) {
        fScreen.Focus(Target);
        const QSet<Window> before = fScreen.ProgramWindows();
        const qsizetype lifted = fSession->LogText().count(QLatin1String("UnBlocking keyboard: 1"));
        const qsizetype finished = Finished();
        for (const char *k = c.abbreviation; *k; ++k) {
            fKeys.Type(*k);
            QThread::msleep(40);
        }
        fKeys.Type(' ');
        Window input = 0;
        if (!WaitFor(
                [&] {
                    for (Window w : fScreen.ProgramWindows())
                        if (!before.contains(w))
                            input = w;
                    return input != 0;
                },
                15000))
            return ::testing::AssertionFailure() << "no window asks\n"
                                                 << fSession->LogText().right(3000).toStdString();
        fScreen.Focus(input);
        if (!WaitFor([&] {
                return fSession->LogText().count(QLatin1String("UnBlocking keyboard: 1")) > lifted;
            }))
            return ::testing::AssertionFailure() << "the window takes no keys";
        QThread::msleep(300);
        fScreen.Type(QString::fromLatin1(c.answer));
        if (*c.answer)
            fScreen.Key(XK_Return);
        else
            fScreen.Key(XK_Return, XK_Control_L);
        // Without a window manager nobody gives the focus back to the target.
        fScreen.Focus(Target);
        if (!WaitFor([&] { return Finished() > finished; }, 30000))
            return ::testing::AssertionFailure() << "no output\n"
                                                 << fSession->LogText().right(3000).toStdString();
        QThread::msleep(300);
        return ::testing::AssertionSuccess();
    };

    {
        SCOPED_TRACE("Qt target");
        TTextTarget qt(QStringLiteral(BVX_TEXT_TARGET));
        ASSERT_TRUE(qt.Focus(false));
        ASSERT_TRUE(Activate(qt.Window()));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.abbreviation);
            ASSERT_TRUE(qt.Clear());
            ASSERT_TRUE(expand(c, qt.Window()));
            EXPECT_TRUE(qt.WaitLine(c.shown)) << "\"" << qt.Line().toStdString() << "\"\n"
                                              << fSession->LogText().right(3000).toStdString();
        }
    }
    struct Desktop {
        const char *name, *program;
        TDesktopTarget::Kind kind;
    };
    for (const Desktop &d :
         {Desktop{"GTK editor", "mousepad", TDesktopTarget::Editor},
          Desktop{"terminal of the X toolkit", "xterm", TDesktopTarget::Terminal}}) {
        SCOPED_TRACE(d.name);
        const QString program = QStandardPaths::findExecutable(QLatin1String(d.program));
        ASSERT_FALSE(program.isEmpty()) << d.program << " is not installed";
        TDesktopTarget target(program, d.kind,
                              fData->filePath(QStringLiteral("asked-") + QLatin1String(d.program) +
                                              QStringLiteral(".txt")));
        ASSERT_TRUE(Activate(target.Window()));
        QStringList shown;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.abbreviation);
            ASSERT_TRUE(expand(c, target.Window()));
            fScreen.Key(XK_Return);
            shown << c.shown;
        }
        EXPECT_EQ(target.Lines(fScreen, int(shown.size())), shown);
    }

    const QString xterm = QStandardPaths::findExecutable(QStringLiteral("xterm"));
    ASSERT_FALSE(xterm.isEmpty()) << "xterm is not installed";
    TDesktopTarget terminal(xterm, TDesktopTarget::Terminal, fData->filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(Activate(terminal.Window()));
    constexpr int kRuns = 20;
    for (int run = 0; run < kRuns; ++run) {
        ASSERT_TRUE(Expand("jd")) << fSession->LogText().right(3000).toStdString();
        fScreen.Key(XK_Return);
    }
    const QStringList lines = terminal.Lines(fScreen, kRuns);
    ASSERT_EQ(lines.size(), kRuns) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("Jane Doe ")), kRuns) << lines.join(u'\n').toStdString();
}
