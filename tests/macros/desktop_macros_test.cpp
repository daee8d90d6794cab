// The desktop macros on their own: facts, temporary values, waits on a test
// clock, the input window played by the test, clipboard text, launching real
// child processes and the desktop opener replaced by a recording script.
#include "macros/desktop_ports.h"
#include "macros/input_clipboard_macros.h"
#include "macros/launch_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/text_macros.h"
#include "macros/wait_macros.h"
#include "platform/desktop/launcher.h"
#include "qstring_print.h"
#include "foundation/clipboard.h"
#include "ui/dialog_windows.h"
#include "ui/input_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

using namespace bvx;

namespace
{
struct TRun {
    bool Ok;
    QString Result;
    int Error;
    QString Detail;
};

TRun Exec(const QString &Body)
{
    MacroResult = u"<unset>"_qs;
    const bool ok = ExecuteMacro(Body);
    return {ok, MacroResult, MacroError, MacroErrorDetail};
}

// A clock that moves only when a wait pauses.
struct TestClock {
    qint64 Now = 0;
    int Pauses = 0;
    std::function<void()> OnPause;
    TestClock()
    {
        MacroClock().NowMs = [this] { return Now; };
        MacroClock().Pause = [this](int Slice) {
            ++Pauses;
            Now += Slice;
            if (OnPause)
                OnPause();
        };
    }
    ~TestClock() { ResetMacroClock(); }
};

class DesktopMacros : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitMacroExecution(nullptr);
        MacroDesktopPorts() = TMacroDesktopPorts();
    }
    void TearDown() override
    {
        MacroDesktopPorts() = TMacroDesktopPorts();
        MacroState().MacroTasksClosing = false;
        SetModalRunner({});
        SetMessageSink({});
        DesktopOpener() = u"xdg-open"_qs;
    }
};
} // namespace

TEST_F(DesktopMacros, SmallFacts)
{
    struct Case {
        QString Body;
        bool Ok;
        QString Result; // "<any>" for any
        int Error;
    } cases[] = {
        {u"rnd 1"_qs, true, u"0"_qs, 0},
        {u"asc 128"_qs, true, u"\u20ac"_qs, 0},
        {u"asc 65"_qs, true, u"A"_qs, 0},
        // Only the low eight bits count; undefined code points keep their value.
        {u"asc 321"_qs, true, u"A"_qs, 0},
        {u"asc 129"_qs, true, QString(QChar(0x81)), 0},
        {u"asc x"_qs, false, u"<any>"_qs, kMacroErrInvalidValue},
        {u"asc"_qs, false, u"<any>"_qs, kMacroErrEmptyParam},
        {u"env"_qs, false, u"<any>"_qs, kMacroErrEmptyParam},
        {u"getwindowtitle"_qs, false, u"<any>"_qs, kMacroErrUnknown},
        {u"getfocus"_qs, false, u"<any>"_qs, kMacroErrUnknown},
        {u"dde -app x -topic y -item z"_qs, false, u"<any>"_qs, kMacroErrUnknown},
        {u"ddeset -app x -topic y -item z -data a"_qs, false, u"<any>"_qs, kMacroErrUnknown},
        {u"ddemacro -app x -topic y -macro m"_qs, false, u"<any>"_qs, kMacroErrUnknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Body.toStdString());
        const TRun r = Exec(c.Body);
        EXPECT_EQ(r.Ok, c.Ok);
        if (c.Result != u"<any>")
            EXPECT_EQ(r.Result, c.Result);
        EXPECT_EQ(r.Error, c.Error);
    }
    // Numbers drawn one after another cover the range, not one value per tick.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const TRun r = Exec(u"rnd 4"_qs);
        ASSERT_TRUE(r.Ok);
        seen.insert(r.Result);
    }
    EXPECT_EQ(seen, (QSet<QString>{u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs}));
    EXPECT_FALSE(Exec(u"os"_qs).Result.isEmpty());
}

TEST_F(DesktopMacros, EnvironmentReferencesKeepTheirSurroundings)
{
    qputenv("BVX_Test_Dir", "/srv/Data");
    qputenv("BVX_TEST_DIR", "/exact");
    qputenv("BVX_mixed", "/Mixed/Case");
    struct Case {
        QString Body, Result;
    } cases[] = {
        // The exact name first, then any letter case; the rest stays as written.
        {u"env %BVX_Test_Dir%/sub/File"_qs, u"/srv/Data/sub/File"_qs},
        {u"env %BVX_TEST_DIR%/x"_qs, u"/exact/x"_qs},
        {u"env %bvx_MIXED%/Y"_qs, u"/Mixed/Case/Y"_qs},
        {u"env %BVX_NOT_SET%/y"_qs, u"%BVX_NOT_SET%/y"_qs},
        {u"env plain Text"_qs, u"plain Text"_qs},
    };
    for (const Case &c : cases) {
        const TRun r = Exec(c.Body);
        EXPECT_TRUE(r.Ok) << c.Body.toStdString();
        EXPECT_EQ(r.Result, c.Result) << c.Body.toStdString();
    }
    // The result of env is outside text: a macro in it stays inert.
    qputenv("BVX_MACRO", "{#run x}");
    EXPECT_NE(Exec(u"env %BVX_MACRO%"_qs).Result, u"{#run x}"_qs);
}

TEST_F(DesktopMacros, TypedTextOfTheCurrentWindow)
{
    MacroDesktopPorts().GetCurrentInputBuffer = [](QString &Text, QString &Title) {
        Text = u"typed so far"_qs;
        Title = u"Editor - notes"_qs;
    };
    EXPECT_EQ(Exec(u"getfocus"_qs).Result, u"typed so far"_qs);
    EXPECT_EQ(Exec(u"getwindowtitle"_qs).Result, u"Editor - notes"_qs);
    MacroDesktopPorts().ProgramCaption = [] { return u"Brevantix 1.2"_qs; };
    EXPECT_EQ(Exec(u"qozversion"_qs).Result, u"Brevantix 1.2"_qs);
}

TEST_F(DesktopMacros, TemporaryValues)
{
    EXPECT_EQ(Exec(u"settemp -name x -content 5 -output"_qs).Result, u"5"_qs);
    EXPECT_EQ(Exec(u"gettemp x"_qs).Result, u"5"_qs);
    EXPECT_EQ(Exec(u"gettemp -name x"_qs).Result, u"5"_qs);
    const TRun quiet = Exec(u"settemp -name city -content New York"_qs);
    EXPECT_TRUE(quiet.Ok);
    EXPECT_EQ(quiet.Result, QString());
    EXPECT_EQ(Exec(u"gettemp city"_qs).Result, u"New York"_qs);
    EXPECT_EQ(Exec(u"gettemp never"_qs).Result, QString());
    EXPECT_FALSE(Exec(u"settemp -content 5"_qs).Ok);
    // A new execution starts without them.
    InitMacroExecution(nullptr);
    MacroState().TempMacroValues.clear();
    EXPECT_EQ(Exec(u"gettemp x"_qs).Result, QString());
}

TEST_F(DesktopMacros, SleepWaitsOnTheClockInSlices)
{
    TestClock clock;
    EXPECT_TRUE(Exec(u"sleep 15000"_qs).Ok);
    EXPECT_EQ(clock.Now, 10000);
    EXPECT_EQ(clock.Pauses, 5000); // 2 ms slices
    clock.Now = 0;
    EXPECT_TRUE(Exec(u"sqsleep 7"_qs).Ok);
    EXPECT_EQ(clock.Now, 7);
    const TRun neg = Exec(u"sleep -5"_qs);
    EXPECT_FALSE(neg.Ok);
    EXPECT_EQ(neg.Error, kMacroErrInvalidValue);
    EXPECT_EQ(Exec(u"sleep"_qs).Error, kMacroErrEmptyParam);
    EXPECT_TRUE(Exec(u"sleep abc"_qs).Ok);
    // Winding down the tasks ends the wait within one slice.
    clock.Now = 0;
    clock.Pauses = 0;
    clock.OnPause = [&] {
        if (clock.Now >= 100)
            MacroState().MacroTasksClosing = true;
    };
    Exec(u"sleep 5000"_qs);
    EXPECT_EQ(clock.Now, 100);
}

TEST_F(DesktopMacros, WaitForEvents)
{
    TestClock clock;
    int removed = 0;
    bool typed = false;
    QString waitedFor;
    MacroDesktopPorts().WaitForChars = [&](const QString &Chars) {
        waitedFor = Chars;
        TMacroWait w;
        w.Done = [&] { return typed; };
        w.Remove = [&] { ++removed; };
        return w;
    };
    const TRun timedOut = Exec(u"waitfor -chars abc -timeout 5000"_qs);
    EXPECT_FALSE(timedOut.Ok);
    EXPECT_EQ(timedOut.Error, kMacroErrWaitFailed);
    EXPECT_EQ(waitedFor, u"abc"_qs);
    EXPECT_EQ(clock.Now, 5000);
    EXPECT_EQ(removed, 1);
    // Typed after a second: the wait ends then, and is removed too.
    clock.Now = 0;
    clock.OnPause = [&] { typed = clock.Now >= 1000; };
    EXPECT_TRUE(Exec(u"waitfor -chars abc -timeout 5000"_qs).Ok);
    EXPECT_EQ(clock.Now, 1000);
    EXPECT_EQ(removed, 2);
    // No kind, a time, a key without the monitor.
    EXPECT_EQ(Exec(u"waitfor -timeout 100"_qs).Error, kMacroErrWaitFailed);
    clock.Now = 0;
    EXPECT_TRUE(Exec(u"waitfor -time 300 -timeout 100"_qs).Ok);
    EXPECT_EQ(clock.Now, 300);
    EXPECT_EQ(Exec(u"waitfor -input 13 -timeout 100"_qs).Error, kMacroErrWaitFailed);
}

TEST_F(DesktopMacros, InputAsksOncePerTitle)
{
    int shown = 0;
    QString caption, field;
    bool single = false;
    QString answer = u"Berlin"_qs;
    bool cancel = false;
    SetModalRunner([&](QDialog &D) {
        auto &f = dynamic_cast<TInputForm &>(D);
        ++shown;
        caption = f.windowTitle();
        field = f.InputMemo->toPlainText();
        single = !f.InputMemo->WantReturns;
        if (cancel)
            return int(mrCancel);
        f.InputMemo->setPlainText(answer);
        return int(mrOk);
    });
    const TRun first = Exec(u"input City"_qs);
    EXPECT_TRUE(first.Ok);
    EXPECT_EQ(first.Result, u"Berlin"_qs);
    EXPECT_EQ(caption, u"City"_qs);
    EXPECT_EQ(field, QString());
    EXPECT_FALSE(single);
    // The same title in other letters gets the first answer without asking.
    EXPECT_EQ(Exec(u"input -head CITY -single"_qs).Result, u"Berlin"_qs);
    EXPECT_EQ(shown, 1);
    // Another title asks; the default fills the field.
    answer = u"10115"_qs;
    EXPECT_EQ(Exec(u"input -head Zip -def 00000 -single"_qs).Result, u"10115"_qs);
    EXPECT_EQ(field, u"00000"_qs);
    EXPECT_TRUE(single);
    EXPECT_EQ(shown, 2);
    cancel = true;
    const TRun cancelled = Exec(u"input Street"_qs);
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_EQ(cancelled.Error, kMacroErrCancelled);
    EXPECT_EQ(cancelled.Result, QString());
}

TEST_F(DesktopMacros, InputLastAnswerAndRequiredKind)
{
    QString field, answer = u"first"_qs;
    SetModalRunner([&](QDialog &D) {
        auto &f = dynamic_cast<TInputForm &>(D);
        field = f.InputMemo->toPlainText();
        f.InputMemo->setPlainText(answer);
        return int(mrOk);
    });
    const QString macro = u"input -head Name -def @last"_qs;
    EXPECT_EQ(Exec(macro).Result, u"first"_qs);
    EXPECT_EQ(field, QString());
    InitMacroExecution(nullptr);
    answer = u"second"_qs;
    EXPECT_EQ(Exec(macro).Result, u"second"_qs);
    EXPECT_EQ(field, u"first"_qs); // the last answer to this very text
    InitMacroExecution(nullptr);
    Exec(macro);
    EXPECT_EQ(field, u"second"_qs);

    // A kind that the answer must have keeps the window open on OK.
    SetModalRunner([&](QDialog &D) {
        auto &f = dynamic_cast<TInputForm &>(D);
        f.show();
        f.InputMemo->setPlainText(u"not a number"_qs);
        QPushButton *ok = f.OkBtn;
        f.setResult(mrNone);
        ok->click();
        const bool stayed = f.result() != mrOk;
        f.InputMemo->setPlainText(u" 42 "_qs);
        ok->click();
        return stayed ? f.result() : int(mrCancel);
    });
    InitMacroExecution(nullptr);
    InputFormHooks().TestInput = [](const QString &Text, const QString &Kind, bool Single) {
        return RegexMatchText(Text, Kind, Single);
    };
    const TRun checked = Exec(u"input -head Count -required numbers -single"_qs);
    InputFormHooks().TestInput = nullptr;
    EXPECT_TRUE(checked.Ok);
    EXPECT_EQ(checked.Result.trimmed(), u"42"_qs);
}

TEST_F(DesktopMacros, ClipboardTextStaysLiteralUnlessExecuted)
{
    ClipboardBackupActive = false;
    SetClipboardText(u"line1\r\nline2 {#run x}"_qs);
    const TRun literal = Exec(u"insertclipboard"_qs);
    EXPECT_TRUE(literal.Ok);
    EXPECT_NE(literal.Result, u"line1\rline2 {#run x}"_qs);
    EXPECT_TRUE(literal.Result.startsWith(u"line1\rline2 "_qs));
    EXPECT_FALSE(literal.Result.contains(u"\n"_qs));
    QString unescaped = literal.Result;
    UnescapeMacroText(unescaped, false);
    EXPECT_EQ(unescaped, u"line1\rline2 {#run x}"_qs);
    EXPECT_EQ(Exec(u"insertclipboard -exec"_qs).Result, u"line1\rline2 {#run x}"_qs);
    // A history entry that does not exist is empty and no failure.
    int asked = 0;
    MacroDesktopPorts().ClipboardHistoryEntry = [&](int Index) -> TCustomQozData * {
        asked = Index;
        return nullptr;
    };
    const TRun none = Exec(u"insertclipboard -item 2"_qs);
    EXPECT_TRUE(none.Ok);
    EXPECT_EQ(none.Result, QString());
    EXPECT_EQ(asked, 2);
    // setclipboard puts CR LF line ends on the clipboard.
    EXPECT_TRUE(Exec(u"setclipboard a\nb\rc"_qs).Ok);
    EXPECT_EQ(GetClipboardText(), u"a\r\nb\r\nc"_qs);
    // The clipboard keys go to the output road.
    QStringList keys;
    MacroDesktopPorts().SendCopyKeys = [&] { keys << u"copy"_qs; };
    MacroDesktopPorts().SendCutKeys = [&] { keys << u"cut"_qs; };
    MacroDesktopPorts().SendPasteKeys = [&] { keys << u"paste"_qs; };
    Exec(u"clipboard -copy"_qs);
    Exec(u"clipboard -cut"_qs);
    Exec(u"clipboard"_qs);
    EXPECT_EQ(keys, (QStringList{u"copy"_qs, u"cut"_qs, u"paste"_qs}));
    EXPECT_EQ(Exec(u"outputall {#x} as is"_qs).Result, u"{#x} as is"_qs);
}

namespace
{
// A script that writes its arguments, one a line, and its working folder.
QString ArgsRecorder(const QTemporaryDir &Dir, const QString &Name)
{
    const QString path = Dir.filePath(Name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\npwd > \"%1.dir\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; "
                           "done > \"%1.args\"\nexit ${BVX_EXIT:-0}\n")
                .arg(path)
                .toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

QStringList ReadLines(const QString &Path)
{
    for (int i = 0; i < 400 && !QFile::exists(Path); ++i)
        QThread::msleep(10);
    QThread::msleep(30);
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return {u"<none>"_qs};
    QStringList l = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}
} // namespace

TEST_F(DesktopMacros, RunStartsProgramsWithArgumentVectors)
{
    QTemporaryDir dir;
    const QString helper = ArgsRecorder(dir, u"helper"_qs);
    // Found in PATH; a missing path; nothing.
    EXPECT_TRUE(Exec(u"run -file true"_qs).Ok);
    EXPECT_TRUE(Exec(u"run true"_qs).Ok);
    const TRun missing = Exec(u"run /no/x"_qs);
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Error, kMacroErrFileNotFound);
    EXPECT_EQ(missing.Detail, u"/no/x"_qs);
    EXPECT_EQ(Exec(u"run"_qs).Error, kMacroErrEmptyParam);
    EXPECT_EQ(Exec(u"run bvx-no-such-program-here"_qs).Error, kMacroErrFileNotFound);
    // Shell characters are plain text in the arguments.
    const TRun r = Exec(QStringLiteral("run -file %1 -params \"a b\" c;rm -f /srv/x -workdir %2")
                           .arg(helper, dir.path()));
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(ReadLines(helper + u".args"_qs),
              (QStringList{u"a b"_qs, u"c;rm"_qs, u"-f"_qs, u"/srv/x"_qs}));
    EXPECT_EQ(ReadLines(helper + u".dir"_qs), QStringList{QDir(dir.path()).canonicalPath()});
    // Environment references in the file name.
    qputenv("BVX_HELPER_DIR", dir.path().toLocal8Bit());
    QFile::remove(helper + u".args"_qs);
    EXPECT_TRUE(Exec(u"run -file %BVX_HELPER_DIR%/helper -params \\\"q\\\""_qs).Ok);
    EXPECT_EQ(ReadLines(helper + u".args"_qs), QStringList{u"\"q\""_qs});
    // A file that is not executable cannot be started as a program.
    QFile plain(dir.filePath(u"plain.sh"_qs));
    plain.open(QIODevice::WriteOnly);
    plain.close();
    DesktopOpener() = ArgsRecorder(dir, u"opener"_qs);
    EXPECT_TRUE(Exec(u"run "_qs + plain.fileName()).Ok);
    EXPECT_EQ(ReadLines(DesktopOpener() + u".args"_qs), QStringList{plain.fileName()});
}

TEST_F(DesktopMacros, OpenFolderAndLinksGoToTheDesktopOpener)
{
    QTemporaryDir dir;
    DesktopOpener() = ArgsRecorder(dir, u"opener"_qs);
    const QString args = DesktopOpener() + u".args"_qs;
    struct Case {
        QString Body;
        bool Ok;
        int Error;
        QString Opened; // empty: the opener is not called
    } cases[] = {
        {u"open "_qs + DesktopOpener(), true, 0, DesktopOpener()},
        {u"open /no/such/file"_qs, false, kMacroErrFileNotFound, {}},
        {u"open"_qs, false, kMacroErrEmptyParam, {}},
        {u"openfolder "_qs + dir.path(), true, 0, dir.path()},
        {u"openfolder "_qs + DesktopOpener(), false, kMacroErrPathNotFound, {}},
        {u"url https://example.org/a?b=c"_qs, true, 0, u"https://example.org/a?b=c"_qs},
        {u"url www.example.org"_qs, true, 0, u"http://www.example.org"_qs},
        {u"url mailto:a@example.org"_qs, true, 0, u"mailto:a@example.org"_qs},
        // Launchers and local files are not links.
        {u"url file:///etc/passwd"_qs, false, kMacroErrLaunch, {}},
        {u"url /usr/share/applications/x.desktop"_qs, false, kMacroErrLaunch, {}},
        {u"url"_qs, false, kMacroErrEmptyParam, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Body.toStdString());
        QFile::remove(args);
        const TRun r = Exec(c.Body);
        EXPECT_EQ(r.Ok, c.Ok);
        EXPECT_EQ(r.Error, c.Error);
        if (!c.Opened.isEmpty())
            EXPECT_EQ(ReadLines(args), QStringList{c.Opened});
        else
            EXPECT_FALSE(QFile::exists(args));
    }
    // The opener's "no program for this kind" and "no such file".
    qputenv("BVX_EXIT", "3");
    EXPECT_EQ(Exec(u"url https://example.org"_qs).Error, kMacroErrNoAssociation);
    qputenv("BVX_EXIT", "4");
    EXPECT_EQ(Exec(u"url https://example.org"_qs).Error, kMacroErrLaunch);
    qunsetenv("BVX_EXIT");
    // A browser given as a program gets the address.
    const QString browser = ArgsRecorder(dir, u"browser"_qs);
    EXPECT_TRUE(Exec(QStringLiteral("url https://example.org/x -browser %1").arg(browser)).Ok);
    EXPECT_EQ(ReadLines(browser + u".args"_qs), QStringList{u"https://example.org/x"_qs});
}

TEST_F(DesktopMacros, ARelativeBrowserIsTheOneBesideTheProgramNeverOneInTheCurrentFolder)
{
    QTemporaryDir dir;
    DesktopOpener() = ArgsRecorder(dir, u"opener"_qs);
    // A program of the same relative name in the current folder and beside
    // this program: only the one beside the program may start.
    QTemporaryDir own(QCoreApplication::applicationDirPath() + u"/relbrowser-XXXXXX"_qs);
    ASSERT_TRUE(own.isValid());
    const QString sub = QFileInfo(own.path()).fileName();
    ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
    const QString planted = ArgsRecorder(dir, sub + u"/browser"_qs);
    const QString beside = ArgsRecorder(own, u"browser"_qs);
    const QString oldCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const TRun r = Exec(QStringLiteral("url https://example.org/r -browser %1/browser").arg(sub));
    QDir::setCurrent(oldCwd);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(ReadLines(beside + u".args"_qs), QStringList{u"https://example.org/r"_qs});
    EXPECT_FALSE(QFile::exists(planted + u".args"_qs));
    EXPECT_FALSE(QFile::exists(DesktopOpener() + u".args"_qs));

    // Without a program beside this one the name is not one: the desktop
    // opens the address, the planted program still does not start.
    QFile::remove(beside);
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const TRun r2 = Exec(QStringLiteral("url https://example.org/s -browser %1/browser").arg(sub));
    QDir::setCurrent(oldCwd);
    EXPECT_TRUE(r2.Ok);
    EXPECT_EQ(ReadLines(DesktopOpener() + u".args"_qs), QStringList{u"https://example.org/s"_qs});
    EXPECT_FALSE(QFile::exists(planted + u".args"_qs));
}

TEST_F(DesktopMacros, PhrasesFromOutsideAskBeforeStartingAnything)
{
    QTemporaryDir dir;
    DesktopOpener() = ArgsRecorder(dir, u"opener"_qs);
    int asked = 0;
    int answer = IDNO;
    SetMessageSink([&](QWidget *, const QString &Text, const QString &, int) {
        ++asked;
        EXPECT_TRUE(Text.contains(u"url"_qs));
        return answer;
    });
    MacroState().ExecFileType = 2;
    const TRun refused = Exec(u"url https://example.org"_qs);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Error, kMacroErrCancelled);
    EXPECT_FALSE(QFile::exists(DesktopOpener() + u".args"_qs));
    // Asked once per execution.
    Exec(u"url https://example.org"_qs);
    EXPECT_EQ(asked, 1);
    InitMacroExecution(nullptr);
    MacroState().ExecFileType = 1;
    answer = IDYES;
    EXPECT_TRUE(Exec(u"url https://example.org"_qs).Ok);
    EXPECT_EQ(asked, 2);
    // A local file's phrases do not ask.
    InitMacroExecution(nullptr);
    EXPECT_TRUE(Exec(u"url https://example.org"_qs).Ok);
    EXPECT_EQ(asked, 2);
}

TEST_F(DesktopMacros, WaitingForAPageGoesToTheBrowserWaiter)
{
    QStringList asked;
    BrowserWaiter = [&](const QString &Address, int TimeoutMs) {
        asked << Address + u' ' + QString::number(TimeoutMs);
        return Address.endsWith(u"/ok"_qs);
    };
    struct Case {
        QString Body;
        bool Ok;
        int Error;
        QString Asked; // empty: the waiter is not asked
    } cases[] = {
        {u"url https://example.org/ok -wait -timeout 5000"_qs, true, 0,
         u"https://example.org/ok 5000"_qs},
        {u"url www.example.org/late -wait"_qs, false, 0, u"http://www.example.org/late 0"_qs},
        // Neither a mail link nor a local file is a page to wait for.
        {u"url mailto:a@example.org -wait"_qs, false, kMacroErrUnknown, {}},
        {u"url file:///etc/passwd -wait"_qs, false, kMacroErrLaunch, {}},
        {u"waitfor -webpageloaded https://example.org/ok -timeout 100"_qs, true, 0,
         u"https://example.org/ok 100"_qs},
        {u"waitfor -webpageloaded https://example.org/late"_qs, false, kMacroErrWaitFailed,
         u"https://example.org/late 0"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Body.toStdString());
        asked.clear();
        const TRun r = Exec(c.Body);
        EXPECT_EQ(r.Ok, c.Ok);
        EXPECT_EQ(r.Error, c.Error);
        EXPECT_EQ(asked, c.Asked.isEmpty() ? QStringList() : QStringList{c.Asked});
    }
    // A phrase from outside asks before a page is shown, too.
    SetMessageSink([](QWidget *, const QString &, const QString &, int) { return IDNO; });
    MacroState().ExecFileType = 2;
    asked.clear();
    EXPECT_EQ(Exec(u"url https://example.org/ok -wait"_qs).Error, kMacroErrCancelled);
    InitMacroExecution(nullptr);
    MacroState().ExecFileType = 2;
    EXPECT_EQ(Exec(u"waitfor -webpageloaded https://example.org/ok"_qs).Error, kMacroErrCancelled);
    EXPECT_TRUE(asked.isEmpty());
    BrowserWaiter = nullptr;
    InitMacroExecution(nullptr);
    // Without the browser window the wait is not available.
    EXPECT_EQ(Exec(u"url https://example.org/ok -wait"_qs).Error, kMacroErrUnknown);
}

TEST(CommandLineSplit, QuotesGroupAndBackslashEscapesAQuote)
{
    struct Case {
        QString In;
        QStringList Out;
    } cases[] = {
        {u"a b  c"_qs, {u"a"_qs, u"b"_qs, u"c"_qs}},
        {u"\"a b\" c"_qs, {u"a b"_qs, u"c"_qs}},
        {u"x\"y z\"w"_qs, {u"xy zw"_qs}},
        {u"\\\"q\\\" \"\""_qs, {u"\"q\""_qs, QString()}},
        {u"back\\slash"_qs, {u"back\\slash"_qs}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCommandLine(c.In), c.Out) << c.In.toStdString();
}
