// The output routines against recording ports: which road a text takes, what
// goes onto the clipboard, what is typed around it, the typed-text buffer, the
// hook library's auto-caps state and the keyboard-block pause.
#include "expansion/main_expansion.h"
#include "expansion/null_sink.h"
#include "expansion/output_fakes.h"
#include "foundation/clipboard.h"
#include "foundation/logger.h"
#include "keyhook/own_input_tag.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "platform/x11/virtual_keys.h"
#include "recording_injection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bvx;
using bvx::test::TFakeClipboard;
using bvx::test::TFakeHook;
using bvx::test::TFakeWindows;
using bvx::test::TRecordingInjection;

namespace {

using Ev = std::vector<std::string>;

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetKeyInjection(&In);
        Out.OutWindows = &Windows;
        Out.OutClipboard = &Clip;
        Out.OutHook = &Hook;
        MacroTargetWindow = 0x2A;
        MacroState().OutputSavedClipboard = false;
        Out.OutputBuffer = [this] { return &Buffer; };
        ClipboardBackupActive = true;
        LoggerMemoryMode = true;
        Log.SetActive(true);
    }
    void TearDown() override
    {
        SetKeyInjection(nullptr);
        TypingIdleCallback = nullptr;
        Log.SetActive(false);
    }
    // Characters typed as Unicode events, with Enter as "\r", Tab "\t", Space " ".
    std::u32string Typed() const
    {
        std::u32string s;
        for (const std::string &e : In.Events) {
            if (e.rfind("u:", 0) == 0)
                s.push_back(char32_t(std::stoul(e.substr(2), nullptr, 16)));
            else if (e == "+13")
                s.push_back(U'\r');
            else if (e == "+9")
                s.push_back(U'\t');
            else if (e == "+32")
                s.push_back(U' ');
            else if (e == "s+47")
                s.push_back(U'V'); // the paste key
        }
        return s;
    }
    bool Logged(const QString &line) const
    {
        for (const QString &l : Log.LogStrings())
            if (l.contains(line))
                return true;
        return false;
    }

    TRecordingInjection In;
    TFakeWindows Windows;
    TFakeClipboard Clip;
    TFakeHook Hook;
    AutoWordRec Buffer;
    test::TNullMainWindowSink Sink;
    TMainExpansion Out{Sink};
};

} // namespace

TEST_F(OutputTest, PasteMethodByLengthFormatClassAndApplication)
{
    struct Case {
        int UseClbFrom, Length;
        bool Rich;
        const char *Class;
        int AppMethod; // -1 none
        int Forced;    // -1 none
        bool Word;
        bool Keys;
        int Method;
    };
    const Case cases[] = {
        {750, 750, false, "Editor", -1, -1, false, true, 0},
        {750, 751, false, "Editor", -1, -1, false, false, 0},
        {750, 10, true, "Editor", -1, -1, false, false, 0},
        {99999, 10, true, "Editor", -1, -1, false, true, 0},
        {99999, 100000, true, "Editor", -1, -1, false, false, 0},
        {750, 10, false, "gdkWindowToplevel", -1, -1, false, true, 1},
        {750, 10, false, "Editor", 1, -1, false, false, 0},
        {750, 5000, false, "Editor", 3, -1, false, true, 1},
        {750, 10, false, "Editor", 4, -1, false, true, 2},
        {750, 10, false, "Editor", -1, 0, false, false, 0},
        {750, 5000, false, "Editor", -1, 1, false, true, 0},
        {750, 10, false, "Editor", 4, 0, false, false, 0},
        {750, 10, false, "Editor", -1, 1, true, false, 0},
    };
    for (const Case &c : cases) {
        Out.RoadSettings.UseClbFrom = c.UseClbFrom;
        Out.RoadSettings.KeyByKeyPasteMethod = 0;
        Windows.Class = QString::fromLatin1(c.Class);
        Out.AppMethodsOn = c.AppMethod >= 0;
        Out.fAppMethodList.clear();
        if (c.AppMethod >= 0)
            Out.fAppMethodList.insert(QStringLiteral("editor"), c.AppMethod);
        Out.Road().ForcedMethod = c.Forced;
        Out.WordOutputActive = c.Word;
        int method = -1;
        EXPECT_EQ(Out.GetCurrentPasteMethod(nullptr, method, c.Rich, c.Length), c.Keys)
            << c.UseClbFrom << " " << c.Length << " " << c.Class << " " << c.AppMethod;
        if (c.Keys) {
            EXPECT_EQ(method, c.Method) << c.Class << " " << c.AppMethod;
            EXPECT_EQ(Out.KeyMode, c.Method) << "the key mode of the output that follows";
        }
    }
}

TEST_F(OutputTest, ApplicationMethodsReadFromTheirStoredText)
{
    const struct {
        const char *Text; // Expert/AppMethods
        bool Keys;
        int Method;
    } cases[] = {
        {"", true, 0},                         // none listed: a short text is typed
        {"pidgin.exe|3:EDITOR|0", false, 0},   // the clipboard for this application
        {" editor.exe |3", true, 1},           // stored with ".exe", blanks around
        {"editor|x", true, 0},                 // an unreadable method counts as 2
        {"editor|4:editor|0", true, 2},        // the first entry of a name counts
    };
    Windows.Exe = QStringLiteral("editor");
    Windows.Class = QStringLiteral("Editor");
    Out.RoadSettings.UseClbFrom = 750;
    Out.RoadSettings.KeyByKeyPasteMethod = 0;
    Out.Road().ForcedMethod = -1;
    Out.WordOutputActive = false;
    for (const auto &c : cases) {
        Out.SetAppMethods(QLatin1String(c.Text));
        EXPECT_EQ(Out.AppMethods(), QLatin1String(c.Text));
        EXPECT_EQ(Out.AppMethodsOn, *c.Text != 0) << c.Text;
        int method = -1;
        EXPECT_EQ(Out.GetCurrentPasteMethod(nullptr, method, false, 10), c.Keys) << c.Text;
        if (c.Keys) {
            EXPECT_EQ(method, c.Method) << c.Text;
        }
    }
}

TEST_F(OutputTest, TextAtTheLimitIsTypedOneMoreIsPasted)
{
    Out.RoadSettings.UseClbFrom = 5;
    Out.PasteText(QStringLiteral("abcde"), {}, {}, {}, false, {});
    EXPECT_EQ(Typed(), U"abcde");
    EXPECT_EQ(Clip.Fills, 0);
    EXPECT_TRUE(Out.OutputByKeys);

    In.Events.clear();
    Out.PasteText(QStringLiteral("abcdef"), {}, {}, {}, false, {});
    EXPECT_EQ(Typed(), U"V");
    EXPECT_EQ(Clip.Text, QStringLiteral("abcdef"));
    EXPECT_FALSE(Out.OutputByKeys);
    EXPECT_EQ(Clip.OwnMarks, 1) << "the program's own clipboard change is marked";
}

TEST_F(OutputTest, KeyByKeyDropsLineFeedsAndTagsByTheSetting)
{
    Out.PasteKeyByKey(QStringLiteral("Hi\r\nthere\tx"), QStringLiteral("!"), false,
                      QStringLiteral(">"));
    EXPECT_EQ(Typed(), U">Hi\rthere\tx!");
    for (uint32_t t : In.Tags)
        EXPECT_EQ(t, OwnInputTag);
    EXPECT_EQ(Buffer.Text, QStringLiteral(">Hi\rthere\tx!"));

    In.Events.clear();
    In.Tags.clear();
    Out.doKeyExtraInfo = false;
    Out.PasteKeyByKey(QStringLiteral("ab"), {}, true, {});
    EXPECT_EQ(Typed(), U"AB");
    for (uint32_t t : In.Tags)
        EXPECT_EQ(t, 0u);
}

TEST_F(OutputTest, AbortFromTheIdleCallbackStopsBetweenCharacters)
{
    int calls = 0;
    TypingIdleCallback = [&calls] {
        if (++calls == 3)
            TypingAborted = true;
    };
    Out.PasteKeyByKey(QStringLiteral("abcdef"), {}, false, {});
    EXPECT_EQ(Typed(), U"ab");
}

TEST_F(OutputTest, LayoutModeTypesThroughTheTargetsLayout)
{
    Out.KeyMode = 1;
    In.Keys = {{u'a', 0x41}, {u'B', 0x142}};
    Out.PasteKeyByKey(QStringLiteral("aB"), {}, false, {});
    EXPECT_EQ(In.Events, (Ev{"+65", "-65", "+16", "+66", "-16", "-66"}));
}

TEST_F(OutputTest, BufferGetsTheOutputAfterTheCaret)
{
    Buffer.Text = QStringLiteral("one  two");
    Buffer.Pos = 4;
    Out.PasteByClipboard(QStringLiteral("A\r\nB"), {}, true, false, QStringLiteral("["),
                         QStringLiteral("]"), 0, nullptr, nullptr, {});
    EXPECT_EQ(Buffer.Text, QStringLiteral("one [A\rB] two"));
    EXPECT_EQ(Buffer.Pos, 9);
    EXPECT_EQ(Clip.Text, QStringLiteral("A\r\nB"));
    EXPECT_EQ(Typed(), U"[V]");
}

TEST_F(OutputTest, ClipboardThatCannotBeFilledLeavesOnlyTheTypedPartsInTheBuffer)
{
    Clip.Fillable = false;
    Out.PasteByClipboard(QStringLiteral("lost"), {}, true, false, QStringLiteral("<"),
                         QStringLiteral(">"), 0, nullptr, nullptr, {});
    EXPECT_EQ(Typed(), U"<>") << "no paste keys";
    EXPECT_EQ(Buffer.Text, QStringLiteral("<>"));
    EXPECT_TRUE(Logged(QStringLiteral("Failed to set clipboard!")));
}

TEST_F(OutputTest, ClipboardIsSavedOncePerExecutionAndTheFetchAwaited)
{
    Out.PasteByClipboard(QStringLiteral("x"), {}, true, false, {}, {}, 0, nullptr, nullptr, {});
    Out.PasteByClipboard(QStringLiteral("y"), {}, true, false, {}, {}, 0, nullptr, nullptr, {});
    EXPECT_EQ(Clip.Saves, 1);
    EXPECT_FALSE(Logged(QStringLiteral("CLIPBOARD WAIT TIMEOUT")));
    Clip.Fetched = false;
    Out.PasteByClipboard(QStringLiteral("z"), {}, true, false, {}, {}, 0, nullptr, nullptr, {});
    EXPECT_TRUE(Logged(QStringLiteral("CLIPBOARD WAIT TIMEOUT")));
    // The delay setting bounds the wait for the data to be in place.
    EXPECT_EQ(Clip.OwnWaits, (std::vector<int>{50, 50, 50}));
    Out.PlainClbDelay2 = 80;
    Out.PasteByClipboard(QStringLiteral("w"), {}, true, false, {}, {}, 0, nullptr, nullptr, {});
    EXPECT_EQ(Clip.OwnWaits.back(), 130);
}

TEST_F(OutputTest, FormatsFollowTheClipboardModeAndTarget)
{
    struct Case {
        int ClbMode;
        const char *Exe;
        bool Rich, Html;
    };
    const Case cases[] = {
        {0, "editor", true, true},   {2, "editor", true, false}, {3, "editor", false, true},
        {0, "winword.exe", true, false},
    };
    for (const Case &c : cases) {
        Out.ClbMode = c.ClbMode;
        Windows.Exe = QString::fromLatin1(c.Exe);
        Out.PasteByClipboard(QStringLiteral("t"), QStringLiteral("{\\rtf1 t\\par}"), true, false,
                             {}, {}, 1, nullptr, nullptr, QStringLiteral("<b>t</b>"));
        EXPECT_EQ(!Clip.Rich.isEmpty(), c.Rich) << c.ClbMode << c.Exe;
        EXPECT_EQ(!Clip.HTML.isEmpty(), c.Html) << c.ClbMode << c.Exe;
        EXPECT_EQ(Clip.Text, QStringLiteral("t"));
        if (c.Rich) {
            EXPECT_FALSE(Clip.Rich.contains(QLatin1String("\\par"))) << "last paragraph mark goes";
        }
    }
}

TEST_F(OutputTest, OfficeTargetsGetEdgeBlanksAndBreaksAsKeys)
{
    Windows.Exe = QStringLiteral("winword.exe");
    Out.PasteByClipboard(QStringLiteral(" text \r\n"), {}, true, false, {}, {}, 0, nullptr,
                         nullptr, {});
    EXPECT_EQ(Clip.Text, QStringLiteral("text"));
    EXPECT_EQ(Typed(), U" V \r");
    EXPECT_EQ(Buffer.Text, QStringLiteral("text \r"));

    // The formatted text loses the same blanks and line end, and its closing mark.
    In.Events.clear();
    Out.PasteByClipboard(QStringLiteral(" text \r\n"),
                         QStringLiteral("{\\rtf1{\\fonttbl{\\f0  Sans;}}\\f0  text \\par\\par}"),
                         true, false, {}, {}, 1, nullptr, nullptr, {});
    EXPECT_EQ(Clip.Rich, QStringLiteral("{\\rtf1{\\fonttbl{\\f0  Sans;}}\\f0 text}"));
    EXPECT_EQ(Typed(), U" V \r");

    In.Events.clear();
    Windows.Exe = QStringLiteral("editor");
    Out.PasteByClipboard(QStringLiteral(" text "), {}, true, false, {}, {}, 0, nullptr, nullptr,
                         {});
    EXPECT_EQ(Clip.Text, QStringLiteral(" text "));
    EXPECT_EQ(Typed(), U"V");
}

TEST_F(OutputTest, ObjectWithoutWordProcessorPastesItsStandInText)
{
    const QByteArray ole("object");
    Out.PasteByClipboard(QStringLiteral("ignored"), QStringLiteral("{\\rtf1 x}"), true, false, {},
                         {}, 4, &ole, nullptr, {});
    EXPECT_EQ(Clip.Fills, 1);
    EXPECT_NE(Clip.Text, QStringLiteral("ignored"));
    EXPECT_TRUE(Clip.Rich.isEmpty());
}

TEST_F(OutputTest, CountersFollowEveryOutput)
{
    int stats = 0;
    Out.fDoStats = true;
    Out.UpdateStatsChars = [&stats](int n) { stats += n; };
    Out.Road().CursorOffset = 0;
    Out.Road().OutputChars = 0;
    Out.PasteKeyByKey(QStringLiteral("ab\ncd"), {}, false, {});
    EXPECT_EQ(Out.KeyByKeyChars, 4);
    EXPECT_EQ(Out.Road().CursorOffset, 4);
    EXPECT_EQ(Out.Road().OutputChars, 4);
    Out.PasteByClipboard(QStringLiteral("x\ny"), {}, true, false, QStringLiteral("p"), {}, 0,
                         nullptr, nullptr, {});
    EXPECT_EQ(Out.Road().CursorOffset, 4 + 1 + 2);
    EXPECT_EQ(Out.Road().OutputChars, 4 + 3);
    EXPECT_EQ(stats, 4 + 4) << "the clipboard text counts with its CR LF";
}

TEST_F(OutputTest, AutoCapsStateFromTheEndOfTheOutput)
{
    struct Case {
        const char *Text;
        int State;
    };
    const Case cases[] = {
        {"", 0},       {"end.", 1},   {"end. ", 2},  {"end!\r", 2}, {"why?\t", 2},
        {"word ", 3},  {" ", 3},      {"x\r", 3},    {"end. T", 4}, {"end.\rT", 4},
        {"end.T", 0},  {"a T", 0},    {"word", 0},   {". t", 0},    {".", 1},
    };
    for (const Case &c : cases) {
        Hook.AutoState = -1;
        Out.SetAutoCapsStateFromText(QString::fromLatin1(c.Text));
        EXPECT_EQ(Hook.AutoState, c.State) << '"' << c.Text << '"';
    }
    Out.PasteKeyByKey(QStringLiteral("The end. "), {}, false, {});
    EXPECT_EQ(Hook.AutoState, 2);
}

TEST_F(OutputTest, BlockPauseLiftsAndRestoresTheBlock)
{
    Out.Road().PasteCount = 1;
    Out.RoadSettings.BlockEnter = true;
    Out.RoadSettings.FocusDelay = 20;
    Out.SetBlockPauseCount(1);
    EXPECT_EQ(Hook.Calls, (Ev{"block:0", "blockenter:0"}));
    Hook.Calls.clear();
    Out.SetBlockPauseCount(0);
    EXPECT_EQ(Hook.Calls, (Ev{"blockenter:1", "block:-1", "block:-1"}));
    EXPECT_EQ(Windows.Calls.back(), "activate:42,20,100");

    Hook.Calls.clear();
    Out.SetBlockPauseCount(-4);
    EXPECT_EQ(Out.BlockPauseCount(), 0);
    Out.Road().PasteCount = 0;
    Hook.Calls.clear();
    Out.SetBlockPauseCount(0);
    EXPECT_TRUE(Hook.Calls.empty()) << "no output runs: nothing to block";

    Out.Road().PasteCount = 1;
    // Nothing pasted yet: nothing saved to give back.
    MacroState().OutputSavedClipboard = false;
    Out.OnModalBegin();
    EXPECT_EQ(Out.BlockPauseCount(), 1);
    EXPECT_EQ(Clip.Restores, 0);
    Out.OnModalEnd();
    // After a paste the user gets the clipboard back in the dialog, and the
    // saved copy stays for the restore at the end of the output.
    MacroState().OutputSavedClipboard = true;
    Out.OnModalBegin();
    EXPECT_EQ(Clip.Restores, 0) << "not the restore that drops the saved copy";
    EXPECT_TRUE(MacroState().OutputSavedClipboard);
    MacroState().OutputSavedClipboard = false;
    Out.OnModalEnd();
    EXPECT_EQ(Out.BlockPauseCount(), 0);
    EXPECT_EQ(Hook.Calls.back(), "block:-1");

    Windows.Calls.clear();
    Out.TargetIsFrameHost = true;
    Out.WaitForTargetFocus();
    EXPECT_EQ(Windows.Calls, (Ev{"delay:620"}));
    Out.PauseKeyboardBlock();
    Windows.Calls.clear();
    Out.WaitForTargetFocus();
    EXPECT_TRUE(Windows.Calls.empty());
}

TEST_F(OutputTest, PrepareTargetBlocksThenActivates)
{
    Out.PrepareTargetForInput(7, 15, true, true, true, true);
    EXPECT_EQ(Hook.Calls, (Ev{"block:-1"}));
    EXPECT_EQ(Windows.Calls, (Ev{"activate:7,15,111"}));
    EXPECT_TRUE(Logged(QStringLiteral("Blocking keyboard -> Reset keyboard")));
    Hook.Calls.clear();
    Out.PrepareTargetForInput(7, 0, false, false, false, false);
    EXPECT_TRUE(Hook.Calls.empty());
}

TEST_F(OutputTest, ForcedFocusAndStoreAppTargetsBeforeThePaste)
{
    Out.fForceFocus = true;
    Out.PasteByClipboard(QStringLiteral("x"), {}, true, false, {}, {}, 0, nullptr, nullptr, {});
    EXPECT_NE(std::find(Windows.Calls.begin(), Windows.Calls.end(), "foreground:42"),
              Windows.Calls.end());
    Windows.Calls.clear();
    Out.fForceFocus = false;
    Out.TargetIsFrameHost = true;
    Out.RoadSettings.FocusDelay = 5;
    Out.PasteKeyByKey(QStringLiteral("y"), {}, false, {});
    EXPECT_EQ(Windows.Calls, (Ev{"delay:605"}));
}

TEST_F(OutputTest, PasteCountBlocksForTheWholeExecutionAndPutsTheClipboardBack)
{
    Out.SetPasteCount(1);
    EXPECT_EQ(Hook.Calls, (Ev{"block:-1"}));
    Out.PasteByClipboard(QStringLiteral("x"), {}, true, false, {}, {}, 0, nullptr, nullptr, {});
    Out.PasteKeyByKey(QStringLiteral("y"), {}, false, {});
    EXPECT_EQ(Out.KeyByKeyChars, 1);
    EXPECT_TRUE(Out.OutputByKeys);

    // A nested paste keeps the execution's state.
    Out.SetPasteCount(2);
    EXPECT_EQ(Out.KeyByKeyChars, 1);
    Out.SetPasteCount(1);
    EXPECT_EQ(Clip.Restores, 0) << "not before the last paste ends";

    Hook.Calls.clear();
    Out.SetPasteCount(0);
    EXPECT_EQ(Hook.Calls, (Ev{"block:0"}));
    EXPECT_EQ(Clip.Saves, 1);
    EXPECT_EQ(Clip.Restores, 1);

    // The next execution starts afresh; nothing saved, nothing put back.
    Out.SetPasteCount(1);
    EXPECT_EQ(Out.KeyByKeyChars, 0);
    EXPECT_FALSE(Out.OutputByKeys);
    Out.SetPasteCount(0);
    EXPECT_EQ(Clip.Restores, 1);

    // A dialog's pause from before leaves the keyboard free.
    Out.PauseKeyboardBlock();
    Hook.Calls.clear();
    Out.Road().PasteCount = 1;
    Out.SetPasteCount(2);
    EXPECT_EQ(Hook.Calls, (Ev{"block:0"}));
}

TEST_F(OutputTest, ACancelStopsTheRunningPasteAndFreesTheKeyboardAndIsIgnoredWithoutOne)
{
    struct TCase {
        const char *What;
        uint32_t Running; // pastes running at the request
        bool Value;
        bool Canceled;    // the paste's cancel flag afterwards
        Ev HookCalls;
    };
    const TCase cases[] = {
        {"cancel with no paste running: nothing", 0, true, false, {}},
        {"cancel of a paste: its typed keys go, the keyboard is free", 1, true, true,
         {"resetbuffer", "block:0"}},
        {"cancel of a nested paste", 2, true, true, {"resetbuffer", "block:0"}},
        {"the next paste may run", 1, false, false, {}},
        {"no paste, not cancelled", 0, false, false, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        Out.Road().PasteCount = c.Running;
        Out.Road().PasteCanceled = false;
        Hook.Calls.clear();
        Out.SetPasteCanceled(c.Value);
        EXPECT_EQ(Out.Road().PasteCanceled, c.Canceled);
        EXPECT_EQ(Hook.Calls, c.HookCalls);
    }
    // A cancel already set stays set while no paste runs.
    Out.Road().PasteCount = 0;
    Out.Road().PasteCanceled = true;
    Out.SetPasteCanceled(true);
    EXPECT_TRUE(Out.Road().PasteCanceled);
    Out.Road().PasteCanceled = false;
}
