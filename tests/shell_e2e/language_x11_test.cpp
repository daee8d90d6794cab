// The running program's texts in the language its settings choose: the
// desktop's language for the stored 0, else the chosen one; a change while
// it runs applies at once.
#include "support/program_run.h"
#include "support/screen_grab.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace bvx::test;

namespace
{

// The display the program runs on, driven and read as a user sees it.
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

    void Key(KeySym Sym, bool Down)
    {
        XTestFakeKeyEvent(fDisplay, XKeysymToKeycode(fDisplay, Sym), Down, 0);
        XSync(fDisplay, False);
    }
    // A mapped top-level window whose title begins with Title (the desktop
    // may add the program's name).
    bool HasWindowTitled(const QString &Title) { return FindTitled(DefaultRootWindow(fDisplay), Title, 2); }
    // The whole screen as a picture.
    QImage Grab() { return GrabRootWindow(fDisplay); }

private:
    QString TitleOf(Window W)
    {
        const Atom name = XInternAtom(fDisplay, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(fDisplay, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        QString title;
        if (XGetWindowProperty(fDisplay, W, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
            XFree(data);
        }
        return title;
    }
    bool FindTitled(Window W, const QString &Title, int Depth)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(fDisplay, W, &root, &parent, &children, &n))
            return false;
        bool found = false;
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(fDisplay, children[i], &a) && a.map_state == IsViewable &&
                TitleOf(children[i]).startsWith(Title))
                found = true;
            else if (Depth > 1)
                found = FindTitled(children[i], Title, Depth - 1);
        }
        if (children)
            XFree(children);
        return found;
    }
    Display *fDisplay;
};

const QString kProgram = QStringLiteral(BVX_PROGRAM);

struct TLanguageCase {
    const char *Name;
    const char *Desktop; // the desktop's language (LANGUAGE)
    int Stored;          // Dialogs/Language; -1: a new user without settings
    // Caption of the settings-reset question before the settings are read
    // (the desktop's language) and once they chose the language.
    const char *AtStart, *Chosen;
};

void PrintTo(const TLanguageCase &C, std::ostream *Out) { *Out << C.Name; }

class LanguageOfTexts : public ::testing::TestWithParam<TLanguageCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fScreen.Open());
        ASSERT_TRUE(fRun.Valid());
        QProcessEnvironment &env = fRun.Env();
        for (const char *v : {"LC_ALL", "LC_MESSAGES", "LANG"})
            env.remove(QLatin1String(v));
        env.insert(QStringLiteral("LANGUAGE"), QLatin1String(GetParam().Desktop));
        QDir().mkpath(QFileInfo(Config()).path());
        if (GetParam().Stored >= 0)
            WriteLanguage(Config(), GetParam().Stored);
    }
    void TearDown() override
    {
        fScreen.Key(XK_Control_L, false);
        fScreen.Key(XK_Alt_L, false);
        fRun.Stop();
    }
    QString Config() const { return fRun.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/config.xml")); }
    static void WriteLanguage(const QString &Path, int Language)
    {
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml>\n<qozconfig>\n"
                               "<Dialogs><Language>%1</Language></Dialogs>\n</qozconfig>\n</xml>\n")
                    .arg(Language)
                    .toUtf8());
    }
    QString ConfigText() const
    {
        QFile f(Config());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool StartAndWait(bool HoldCtrlAlt = false)
    {
        if (HoldCtrlAlt) {
            fScreen.Key(XK_Control_L, true);
            fScreen.Key(XK_Alt_L, true);
        }
        return fRun.Start(kProgram, {QStringLiteral("-filedebug")});
    }
    // The reset question shows with Caption; it is answered No.
    void ExpectQuestionAndDecline(const QString &Caption, const char *Shot)
    {
        const bool shown = WaitFor([&] { return fScreen.HasWindowTitled(Caption); }, 30000);
        QThread::msleep(500); // mapped, now painted
        fScreen.Grab().save(QDir::current().filePath(QLatin1String(Shot)));
        fScreen.Key(XK_Control_L, false);
        fScreen.Key(XK_Alt_L, false);
        ASSERT_TRUE(shown) << "no window titled " << Caption.toStdString() << "\n" << fRun.LogText().toStdString();
        fScreen.Key(XK_Escape, true);
        fScreen.Key(XK_Escape, false);
    }

    TScreen fScreen;
    TProgramRun fRun;
};

} // namespace

TEST_P(LanguageOfTexts, TextsFollowTheChosenLanguageAndItsChange)
{
    const TLanguageCase &c = GetParam();
    // First start (a new user's settings are written by it); the stored
    // choice is written back unchanged.
    ASSERT_TRUE(StartAndWait());
    ASSERT_TRUE(fRun.WaitLog(QStringLiteral("Application is ready"))) << fRun.LogText().toStdString();
    EXPECT_EQ(fRun.StartAgain(kProgram, {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(fRun.Process().waitForFinished(30000));
    const QString saved = ConfigText();
    EXPECT_TRUE(saved.contains(QStringLiteral("<Language>%1</Language>").arg(qMax(0, c.Stored))))
        << saved.toStdString();

    // Started again with Ctrl+Alt held: the reset question comes before the
    // settings are read, in the desktop's language.
    ASSERT_TRUE(StartAndWait(true));
    ExpectQuestionAndDecline(QLatin1String(c.AtStart), "language_question_start.png");
    ASSERT_TRUE(fRun.WaitLog(QStringLiteral("Application is ready"))) << fRun.LogText().toStdString();

    // Settings loaded while it runs: the question before them is in the
    // chosen language; they choose English, and the next question is English.
    const QString english = fRun.Folder(QStringLiteral("english.xml"));
    WriteLanguage(english, 1);
    int step = 0;
    for (const char *caption : {c.Chosen, "Question"}) {
        fScreen.Key(XK_Control_L, true);
        fScreen.Key(XK_Alt_L, true);
        QProcess second;
        second.setProcessEnvironment(fRun.Env());
        second.start(kProgram, {QStringLiteral("-configfile=") + english});
        ExpectQuestionAndDecline(QLatin1String(caption),
                                 ++step == 1 ? "language_question_loaded.png" : "language_question_english.png");
        EXPECT_TRUE(second.waitForFinished(30000));
    }
    if (QLatin1String(c.Chosen) != QLatin1String("Question")) {
        EXPECT_TRUE(fRun.WaitLog(QStringLiteral("Language: English"))) << fRun.LogText().toStdString();
    }
    EXPECT_TRUE(fRun.Running());
}

INSTANTIATE_TEST_SUITE_P(
    DesktopAndStored, LanguageOfTexts,
    ::testing::Values(TLanguageCase{"NewUserGerman", "de_DE", -1, "Frage", "Frage"},
                      TLanguageCase{"NewUserEnglish", "en_US", -1, "Question", "Question"},
                      TLanguageCase{"EnglishOnGerman", "de_DE", 1, "Frage", "Question"},
                      TLanguageCase{"GermanOnEnglish", "en_US", 2, "Question", "Frage"},
                      // no texts for the desktop's language: the first language
                      TLanguageCase{"DesktopWithoutTexts", "fr_FR", 0, "Question", "Question"}),
    [](const ::testing::TestParamInfo<TLanguageCase> &I) { return std::string(I.param.Name); });
