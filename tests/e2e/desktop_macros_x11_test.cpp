// Desktop macros in phrases typed into another application with the real
// program running: the input window answered at the display, the clipboard
// and temporary values, a program started with its arguments, and a phrase
// that moves its output to another window.
#include "e2e_keyboard.h"
#include "e2e_program_suite.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "platform/x11/window_info.h"
#include "tools/text_target_client.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Writes its arguments, one a line, to <script>.args.
QString ArgsRecorder(const QString &Path)
{
    QFile f(Path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.tmp\"\n"
                           "mv \"%1.tmp\" \"%1.args\"\n")
                .arg(Path)
                .toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return Path;
}

std::string WindowTitles()
{
    std::string r;
    for (x11::TWindowId w : x11::TopLevelWindows())
        r += x11::WindowTitle(w).toStdString() + (x11::WindowIsViewable(w) ? " (viewable)\n" : "\n");
    return r;
}

x11::TWindowId WindowTitled(const QString &Title)
{
    for (x11::TWindowId w : x11::TopLevelWindows())
        // The desktop shows the program's name after the window's own title.
        if (x11::WindowTitle(w).startsWith(Title) && x11::WindowIsViewable(w))
            return w;
    return 0;
}

// A program that the phrase starts: the test target under another title,
// its reports written to <script>.out and its process id to <script>.pid.
// Its input stays open (the target ends at the end of its input).
QString SpawnedEditor(const QString &Path)
{
    QFile f(Path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/bash\necho $$ > \"%1.pid\"\n"
                           "exec \"%2\" --title \"Spawned editor\" > \"%1.out\" < <(sleep 120 2>/dev/null)\n")
                .arg(Path, QStringLiteral(BVX_TEXT_TARGET))
                .toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return Path;
}

// The last text of the line edit that the spawned target reported.
QString SpawnedLine(const QString &Script)
{
    QFile f(Script + u".out"_qs);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString line;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("LINE "))
            line = QString::fromUtf8(QByteArray::fromBase64(l.mid(5)));
    return line;
}

// The clipboard as another program holds it, and as a program reads it.
bool SetClipboard(const QString &Text)
{
    QProcess p;
    p.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    p.write(Text.toUtf8());
    p.closeWriteChannel();
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

QString ClipboardText()
{
    QProcess p;
    p.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    return p.waitForFinished(5000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

class DesktopMacrosOnDisplay : public TProgramSuite<DesktopMacrosOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fData = std::make_unique<QTemporaryDir>();
        fScript = ArgsRecorder(fData->filePath(QStringLiteral("helper")));
        fEditor = SpawnedEditor(fData->filePath(QStringLiteral("editor")));
        const QString list = WritePhraseFile(
            fData->filePath(QStringLiteral("desktop.qzp")),
            {{QStringLiteral("inp"), QStringLiteral("Hi {#input -head Your name -single}!")},
             {QStringLiteral("clp"), QStringLiteral("{#setclipboard from clip}{#insertclipboard} "
                                                    "{#settemp -name t -content 5}{#gettemp t}")},
             {QStringLiteral("rnx"),
              QStringLiteral("{#run -file %1 -params \"a b\" c;rm -f /srv/x}ran").arg(fScript)},
             {QStringLiteral("fcs"), QStringLiteral("{#focus -window *second editor*}moved")},
             {QStringLiteral("mbx"),
              QStringLiteral("{#msgbox -head Question -text Go? -yes Ja -no Nein}.")},
             {QStringLiteral("spk"),
              QStringLiteral("{#say -text hello}{#sound}{#dde -app x -topic y}said")},
             {QStringLiteral("edt"),
              QStringLiteral(
                  "{#run -file %1}{#sleep 500}{#focus -window *spawned editor*}ls{#ENTER}")
                  .arg(fEditor)},
             // Two phrases under one abbreviation: the insert lets the user choose.
             {QStringLiteral("dup"), QStringLiteral("Alpha")},
             {QStringLiteral("dup"), QStringLiteral("Beta")},
             {QStringLiteral("chs"), QStringLiteral("{#insert dup}.")},
             // The choice comes after part of the phrase is already in the target.
             {QStringLiteral("chb"), QStringLiteral("<{#insert dup}>")},
             // Text on both sides of a macro window, typed and pasted.
             {QStringLiteral("itb"), QStringLiteral("<{#input -head Town typed -single}>")},
             {QStringLiteral("ipb"),
              QStringLiteral("{#pasteoptions -method cb}<{#input -head Town pasted -single}>")},
             {QStringLiteral("mpb"),
              QStringLiteral("{#pasteoptions -method cb}<{#msgbox -head Pasted question -text Go? "
                             "-yes Ja -no Nein}>")},
             {QStringLiteral("cpb"), QStringLiteral("{#pasteoptions -method cb}<{#insert dup}>")}},
            fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        StartProgram(list, QStringLiteral("<CharsBefore>#9 #13</CharsBefore>"),
                     {QStringLiteral("Phrase files loaded: 1 files, 15 autotexts"),
                      QStringLiteral("Main window ready")});
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
        ASSERT_TRUE(fTarget->Clear());
    }
    std::string Log() const { return fSession->LogText().right(3000).toStdString(); }

    static QString fScript;
    static QString fEditor;
};

QString DesktopMacrosOnDisplay::fScript;
QString DesktopMacrosOnDisplay::fEditor;

} // namespace

TEST_F(DesktopMacrosOnDisplay, InputWindowAnswerGoesIntoThePhrase)
{
    ASSERT_TRUE(TypeSeen(QStringLiteral("inp ")));
    x11::TWindowId dialog = 0;
    ASSERT_TRUE(fTarget->Wait([&] { return (dialog = WindowTitled(QStringLiteral("Your name"))) != 0; }))
        << WindowTitles() << Log();
    fKeys.FocusWindow(dialog);
    QThread::msleep(300);
    for (char c : std::string("ann"))
        fKeys.Type(c);
    fKeys.TypeKeysym(XK_Return);
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Hi ann! "))) << fTarget->Line().toStdString() << "\n" << Log();
    EXPECT_TRUE(fTarget->Wait([] { return WindowTitled(QStringLiteral("Your name")) == 0; }));
}

TEST_F(DesktopMacrosOnDisplay, ClipboardAndTemporaryValues)
{
    ASSERT_TRUE(TypeSeen(QStringLiteral("clp ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("from clip 5 "))) << fTarget->Line().toStdString() << "\n" << Log();
}

TEST_F(DesktopMacrosOnDisplay, RunStartsTheProgramWithItsArguments)
{
    QFile::remove(fScript + u".args"_qs);
    ASSERT_TRUE(TypeSeen(QStringLiteral("rnx ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("ran "))) << fTarget->Line().toStdString() << "\n" << Log();
    ASSERT_TRUE(fTarget->Wait([&] { return QFile::exists(fScript + u".args"_qs); }));
    QFile f(fScript + u".args"_qs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), "a b\nc;rm\n-f\n/srv/x\n");
}

TEST_F(DesktopMacrosOnDisplay, FocusMovesTheOutputToAnotherWindow)
{
    TTextTarget second(QStringLiteral(BVX_TEXT_TARGET), false, QStringLiteral("Second editor"));
    ASSERT_NE(second.Window(), 0u);
    // The new window takes the focus when it shows; the user goes back to the first.
    ASSERT_TRUE(second.Wait([&] { return x11::WindowIsViewable(second.Window()); }));
    QThread::msleep(300);
    fKeys.FocusWindow(fTarget->Window());
    ASSERT_TRUE(fTarget->Focus(false));
    fKeys.SetActiveWindow(fTarget->Window());
    ASSERT_TRUE(TypeSeen(QStringLiteral("fcs ")));
    EXPECT_TRUE(second.Wait([&] { return second.Line().startsWith(QStringLiteral("moved")); }))
        << second.Line().toStdString() << "\n" << Log();
    // The abbreviation went from the first window, and nothing else came there.
    EXPECT_TRUE(fTarget->WaitLine(QString())) << fTarget->Line().toStdString();
}

TEST_F(DesktopMacrosOnDisplay, MessageBoxButtonChoosesTheText)
{
    ASSERT_TRUE(TypeSeen(QStringLiteral("mbx ")));
    x11::TWindowId box = 0;
    ASSERT_TRUE(fTarget->Wait([&] { return (box = WindowTitled(QStringLiteral("Question"))) != 0; }))
        << fTarget->Line().toStdString() << "\n" << WindowTitles() << Log();
    fKeys.FocusWindow(box);
    QThread::msleep(300);
    // Yes is the default button.
    fKeys.TypeKeysym(XK_Return);
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Ja. "))) << fTarget->Line().toStdString() << "\n" << Log();
}

TEST_F(DesktopMacrosOnDisplay, SpeechSoundAndDdeLetThePhraseGoOn)
{
    // Without a sound device the voice is logged as failed; DDE is not
    // available and gives nothing; the rest of the phrase arrives.
    ASSERT_TRUE(TypeSeen(QStringLiteral("spk ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("said "))) << fTarget->Line().toStdString() << "\n" << Log();
    EXPECT_TRUE(fSession->LogText().contains(QStringLiteral("DDE is not available"))) << Log();
}

TEST_F(DesktopMacrosOnDisplay, RunSleepFocusTypesIntoTheStartedProgram)
{
    const QString pidFile = fEditor + u".pid"_qs;
    QFile::remove(pidFile);
    ASSERT_TRUE(TypeSeen(QStringLiteral("edt ")));
    // The started program's window gets the rest of the phrase; the blank
    // that ended the abbreviation follows the output into that window.
    EXPECT_TRUE(fTarget->Wait([&] { return SpawnedLine(fEditor).startsWith(u"ls"_qs) &&
                                           SpawnedLine(fEditor).mid(2).trimmed().isEmpty(); }, 20000))
        << SpawnedLine(fEditor).toStdString() << "\n" << WindowTitles() << Log();
    EXPECT_TRUE(fTarget->WaitLine(QString())) << fTarget->Line().toStdString();
    QFile pid(pidFile);
    if (pid.open(QIODevice::ReadOnly))
        if (const int p = pid.readAll().trimmed().toInt(); p > 0)
            ::kill(p, SIGTERM);
    EXPECT_TRUE(fTarget->Wait([] { return WindowTitled(QStringLiteral("Spawned editor")) == 0; }));
}

TEST_F(DesktopMacrosOnDisplay, InsertOfTwoPhrasesAsksInAMenu)
{
    struct Case {
        const char *Name;
        const char *Typed;
        unsigned long Key; // pressed while the choice shows
        QStringList Shown;        // what the target may show afterwards
        bool ClipboardBack = false; // the clipboard's content is back afterwards
    } cases[] = {
        // The first entry is selected: Enter takes it, whichever it is.
        {"Enter", "chs ", XK_Return, {QStringLiteral("Alpha. "), QStringLiteral("Beta. ")}},
        // Escape closes the choice, and the phrase gives nothing.
        {"Escape", "chs ", XK_Escape, {QString()}},
        // Text before the choice is already in the target: the chosen phrase
        // and the rest follow it.
        {"AfterText", "chb ", XK_Return, {QStringLiteral("<Alpha> "), QStringLiteral("<Beta> ")}, true},
        // Closing the choice keeps what was output before it.
        {"AfterTextEscape", "chb ", XK_Escape, {QStringLiteral("<")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
        ASSERT_TRUE(fTarget->Clear());
        if (c.ClipboardBack) {
            ASSERT_TRUE(SetClipboard(QStringLiteral("kept")));
        }
        const int before = int(fSession->LogText().count(QStringLiteral("Phrase choice: 2 entries")));
        QList<x11::TWindowId> windowsBefore;
        for (x11::TWindowId w : x11::TopLevelWindows())
            if (x11::WindowIsViewable(w))
                windowsBefore << w;
        ASSERT_TRUE(TypeSeen(QString::fromUtf8(c.Typed)));
        ASSERT_TRUE(fTarget->Wait(
            [&] { return fSession->LogText().count(QStringLiteral("Phrase choice: 2 entries")) > before; }))
            << Log();
        // The user turns to the menu: the window that came with it.
        x11::TWindowId menu = 0;
        ASSERT_TRUE(fTarget->Wait([&] {
            for (x11::TWindowId w : x11::TopLevelWindows())
                if (x11::WindowIsViewable(w) && !windowsBefore.contains(w))
                    menu = w;
            return menu != 0;
        })) << WindowTitles();
        fKeys.FocusWindow(menu);
        QThread::msleep(300);
        if (const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR"); !dir.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                dir + QStringLiteral("/brevantix_choice_%1.png").arg(QString::fromUtf8(c.Name)));
        fKeys.TypeKeysym(c.Key);
        EXPECT_TRUE(fTarget->Wait([&] { return c.Shown.contains(fTarget->Line()); }))
            << fTarget->Line().toStdString() << "\n" << fSession->LogText().right(9000).toStdString();
        if (c.ClipboardBack) {
            EXPECT_TRUE(fTarget->Wait([] { return ClipboardText() == u"kept"_qs; }))
                << ClipboardText().toStdString();
        }
    }
}

TEST_F(DesktopMacrosOnDisplay, TextAroundAMacroWindowArrivesWhole)
{
    struct Case {
        const char *Typed;
        const char *Window; // the title of the window the user answers; empty: the choice menu
        const char *Answer; // typed into it before Enter
        QStringList Shown;
        bool Pasted; // the text goes through the clipboard
    } cases[] = {
        {"itb ", "Town typed", "ann", {QStringLiteral("<ann> ")}, false},
        {"ipb ", "Town pasted", "bob", {QStringLiteral("<bob> ")}, true},
        {"mpb ", "Pasted question", "", {QStringLiteral("<Ja> ")}, true},
        {"cpb ", "", "", {QStringLiteral("<Alpha> "), QStringLiteral("<Beta> ")}, true},
    };
    // A paste through the clipboard saves the user's clipboard first.
    auto pastes = [this] { return fSession->LogText().count(QStringLiteral("Save Clipboard ")); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Typed);
        ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
        ASSERT_TRUE(fTarget->Clear());
        // The user's own clipboard content is there before and after.
        ASSERT_TRUE(SetClipboard(QStringLiteral("mine")));
        QList<x11::TWindowId> windowsBefore;
        for (x11::TWindowId w : x11::TopLevelWindows())
            if (x11::WindowIsViewable(w))
                windowsBefore << w;
        const qsizetype pastesBefore = pastes();
        ASSERT_TRUE(TypeSeen(QString::fromUtf8(c.Typed)));
        x11::TWindowId window = 0;
        ASSERT_TRUE(fTarget->Wait([&] {
            if (*c.Window)
                return (window = WindowTitled(QString::fromUtf8(c.Window))) != 0;
            for (x11::TWindowId w : x11::TopLevelWindows())
                if (x11::WindowIsViewable(w) && !windowsBefore.contains(w))
                    window = w;
            return window != 0;
        })) << fTarget->Line().toStdString()
            << "\n"
            << WindowTitles() << Log();
        // What came before the window is in the target while it is up.
        EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("<"))) << fTarget->Line().toStdString();
        fKeys.FocusWindow(window);
        QThread::msleep(300);
        if (const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR"); !dir.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                dir + QStringLiteral("/brevantix_around_%1.png")
                          .arg(QString::fromUtf8(c.Typed).trimmed()));
        for (const char *a = c.Answer; *a; ++a)
            fKeys.Type(*a);
        fKeys.TypeKeysym(XK_Return);
        EXPECT_TRUE(fTarget->Wait([&] { return c.Shown.contains(fTarget->Line()); }))
            << fTarget->Line().toStdString() << "\n"
            << fSession->LogText().right(6000).toStdString();
        EXPECT_TRUE(fTarget->Wait([] { return ClipboardText() == u"mine"_qs; }))
            << ClipboardText().toStdString();
        EXPECT_EQ(pastes() > pastesBefore, c.Pasted) << Log();
    }
}
