// The decisions behind the tray icon, its gestures, the balloons and the
// status line, without widgets.
#include "mainwindow/status_text.h"
#include "mainwindow/tray_balloons.h"
#include "mainwindow/tray_events.h"
#include "mainwindow/tray_state.h"

#include <gtest/gtest.h>

using namespace bvx;

// Several conditions can hold at once but there is one image, so the rows with two or more flags
// fix the ranking: pasting, busy, disabled, blocked phrase, target not served, cached main file,
// blocked file.
TEST(TrayIconState, TheImageFollowsPasteBusyDisabledTargetAndFiles)
{
    // A default state counts as busy because AppLoaded is false. Without this start nearly every
    // row would yield tiBusy and test nothing else.
    const auto ready = [] {
        TTrayState s;
        s.AppLoaded = true;
        return s;
    };
    struct Case {
        const char *What;
        // Changes just the fields that matter to the row, on a state made new for it, so the flags
        // of one row can't reach another.
        std::function<void(TTrayState &)> Set;
        int Index;
    } cases[] = {
        {"normal", [](TTrayState &) {}, tiNormal},
        {"pasting while busy and off", [](TTrayState &s) { s.Pasting = s.TmpDisabled = s.Disabled = true; }, tiPasting},
        {"not ready", [](TTrayState &s) { s.AppLoaded = false; }, tiBusy},
        {"saving", [](TTrayState &s) { s.SaveCount = 1; }, tiBusy},
        {"busy before disabled", [](TTrayState &s) { s.LoadCount = 1, s.Disabled = true; }, tiBusy},
        {"disabled", [](TTrayState &s) { s.Disabled = true; }, tiDisabled},
        {"remote desktop", [](TTrayState &s) { s.RDPFocused = true, s.MainFileCached = true; }, tiNotServed},
        {"declined target", [](TTrayState &s) { s.TargetAppAllowed = false; }, tiNotServed},
        {"cached main file", [](TTrayState &s) { s.MainFileCached = s.AnyFileBlocked = true; }, tiCached},
        {"blocked file", [](TTrayState &s) { s.AnyFileBlocked = true; }, tiBlocked},
        {"blocked phrase in a declined target", [](TTrayState &s) { s.PhraseBlocked = true, s.TargetAppAllowed = false; },
         tiPhraseBlocked},
        {"blocked phrase with network activity", [](TTrayState &s) { s.PhraseBlocked = s.NetworkActive = true; },
         tiPhraseBlockedNet},
        {"blocked phrase while disabled", [](TTrayState &s) { s.PhraseBlocked = s.Disabled = true; }, tiDisabled},
    };
    for (const Case &c : cases) {
        TTrayState s = ready();
        c.Set(s);
        EXPECT_EQ(TrayIconIndex(s), c.Index) << c.What;
    }
}

TEST(TrayIconState, RemoteDesktopClientsAreKnownWhateverTheirSpelling)
{
    // Upper and lower case are treated alike and the ".exe" may be missing, so one list serves
    // names from Windows and Linux.
    for (const char *exe : {"MSTSC.EXE", "mstsc", "TeamViewer.exe", "remmina", "xfreerdp", "vncviewer"})
        EXPECT_TRUE(IsRemoteDesktopClient(QString::fromLatin1(exe))) << exe;
    // The extension is dropped only at the very end and the rest must match as a whole:
    // "mstsc.exe.bak" is not taken for mstsc. An empty name, as for an unknown program, is no
    // client.
    for (const char *exe : {"", "mstsc.exe.bak", "firefox", "xterm.exe"})
        EXPECT_FALSE(IsRemoteDesktopClient(QString::fromLatin1(exe))) << exe;
}

// The menu has one default entry. A waiting update ranks before switching detection on, and
// opening the main window is left when neither applies.
TEST(TrayIconState, AnUpdateWaitingIsTheMenusDefault)
{
    TTrayMenuInput in;
    EXPECT_EQ(TrayMenuState(in).Default, TTrayDefault::OpenMain);
    EXPECT_FALSE(TrayMenuState(in).UpdatePendingVisible);
    in.NeedInstallUpdate = true;
    // Disabled alone would make Activate the default. Setting both flags shows that the update
    // wins.
    in.Disabled = true;
    TTrayMenuState s = TrayMenuState(in);
    EXPECT_TRUE(s.UpdatePendingVisible);
    EXPECT_EQ(s.UpdatePendingText, 4477);
    EXPECT_EQ(s.Default, TTrayDefault::UpdatePending);
    // An update found while its check still runs is not offered yet.
    in = {};
    // The check mode hides the entry although an update is known. Clearing that one flag must be
    // enough to show it, with a text number other than that of an update waiting to be installed.
    in.UpdateAvailable = in.UpdateStatusCheckMode = true;
    EXPECT_FALSE(TrayMenuState(in).UpdatePendingVisible);
    in.UpdateStatusCheckMode = false;
    EXPECT_EQ(TrayMenuState(in).UpdatePendingText, 3512);
    // Typing detection off: switching it on is the default, unchecked.
    in = {};
    in.Disabled = true;
    s = TrayMenuState(in);
    EXPECT_EQ(s.Default, TTrayDefault::Activate);
    EXPECT_FALSE(s.ActivateChecked);
}

// Decides what a press of the button does by itself. WaitForClick means that the press does
// nothing yet and leaves the gesture to the click that may follow.
TEST(TrayGestures, ModifiersOnTheLeftButtonChooseTheShortcut)
{
    struct Case {
        const char *What;
        bool Loaded, TmpDisabled, Pasting;
        // A bit mask, readable from the rows: 0x02 is shift, 0x04 alt, 0x08 ctrl and 0x10 the
        // Windows key. So 0x0a is ctrl+shift and 0x1a adds Windows to it. Combinations are judged
        // before single keys: ctrl+shift with nothing to repeat waits for the click and does not
        // fall back to the action of ctrl.
        uint8_t Mods;
        bool LastExec, ReadOnly;
        TTrayPress Want;
    } cases[] = {
        {"not loaded", false, false, false, 0, false, false, TTrayPress::BringForward},
        {"temporarily disabled", true, true, true, 0x08, true, false, TTrayPress::BringForward},
        {"pasting", true, false, true, 0x0a, true, false, TTrayPress::CancelPaste},
        {"ctrl+shift repeats", true, false, false, 0x0a, true, false, TTrayPress::RepeatLast},
        {"ctrl+shift+win repeats", true, false, false, 0x1a, true, false, TTrayPress::RepeatLast},
        {"ctrl+shift without an execution", true, false, false, 0x0a, false, false, TTrayPress::WaitForClick},
        {"ctrl+alt", true, false, false, 0x0c, false, false, TTrayPress::OpenHelpSettings},
        {"ctrl", true, false, false, 0x08, false, false, TTrayPress::ToggleDetection},
        {"shift", true, false, false, 0x02, false, false, TTrayPress::EditPhrases},
        {"shift with read-only files", true, false, false, 0x02, false, true, TTrayPress::WaitForClick},
        {"alt", true, false, false, 0x04, false, false, TTrayPress::OpenSettings},
        {"plain", true, false, false, 0, true, false, TTrayPress::WaitForClick},
    };
    // The state flags are checked before the modifiers: with TmpDisabled, Pasting and ctrl all set
    // the result is BringForward, and with Pasting and ctrl+shift the paste is cancelled and
    // nothing repeated.
    for (const Case &c : cases) {
        TTrayPressInput in;
        in.AppLoaded = c.Loaded, in.TmpDisabled = c.TmpDisabled, in.Pasting = c.Pasting;
        in.Modifiers = c.Mods, in.HasLastExec = c.LastExec, in.AllFilesReadOnly = c.ReadOnly;
        EXPECT_EQ(TrayPressAction(in), c.Want) << c.What;
    }
}

// Before loading has finished a click does nothing. Afterwards it shows the popup, unless a
// window, a dialog, loading or saving is in the way.
TEST(TrayGestures, TheSingleClickShowsThePopupOnlyWhileNothingElseIsOpen)
{
    TTrayClickInput in;
    EXPECT_EQ(TrayClickAction(in), TTrayClick::Nothing);
    in.AppLoaded = true;
    EXPECT_EQ(TrayClickAction(in), TTrayClick::ShowPopup);
    // Pointers to members let one loop set each flag on a separate copy, so every one of the four
    // must suffice alone to bring the window forward.
    for (bool TTrayClickInput::*f : {&TTrayClickInput::WindowVisible, &TTrayClickInput::DialogVisible,
                                     &TTrayClickInput::Loading, &TTrayClickInput::Saving}) {
        TTrayClickInput c = in;
        c.*f = true;
        EXPECT_EQ(TrayClickAction(c), TTrayClick::BringForward);
    }
    // Here a click does nothing, whereas the press in the same state already answers with
    // BringForward.
    in.TmpDisabled = true;
    EXPECT_EQ(TrayClickAction(in), TTrayClick::Nothing);
}

// The parameters are free text with options that may come in any order and any letter case. Each
// value runs up to the next option or the end, and the spaces around it are dropped.
TEST(MacroNotification, OptionsRunToTheEndOfWhatLaterOptionsLeft)
{
    struct Case {
        // Text is what stands before the first option, or the value of -text. An empty -text does
        // not erase the leading text: "Rest -text " still gives "Rest". Options that are absent
        // give empty strings.
        const char *Params, *Text, *Title, *OnClick;
    } cases[] = {
        {"Msg -title T -onclick {#x}", "Msg", "T", "{#x}"},
        {"Msg -onclick {#x} -title T", "Msg", "T", "{#x}"},
        {"-text Hello -title World", "Hello", "World", ""},
        // A keyword inside a macro of the text is part of the text.
        {"A {#input -title Q} B", "A {#input -title Q} B", "", ""},
        {"A {#input -title Q} -TITLE Z", "A {#input -title Q}", "Z", ""},
        {"Only text", "Only text", "", ""},
        {"Rest -text ", "Rest", "", ""},
    };
    for (const Case &c : cases) {
        const TMacroNotification n = ParseMacroNotification(QString::fromUtf8(c.Params));
        EXPECT_EQ(n.Text, QString::fromUtf8(c.Text)) << c.Params;
        EXPECT_EQ(n.Title, QString::fromUtf8(c.Title)) << c.Params;
        EXPECT_EQ(n.OnClick, QString::fromUtf8(c.OnClick)) << c.Params;
    }
    // The number is appended as it stands, so different numbers give different names.
    EXPECT_EQ(MacroNotificationName(0), QStringLiteral("BrevantixMacroNotification0"));
    EXPECT_EQ(MacroNotificationName(1), QStringLiteral("BrevantixMacroNotification1"));
}

// At most two neighbouring units are shown here. 2 * 86400 + 7200 + 300 is 2 days, 2 hours and 5
// minutes, and the minutes are dropped because days are present. Below 60 s the text is empty,
// which callers can use as "nothing to tell".
TEST(StatusText, DurationsShowDaysHoursAndMinutesButNeverSeconds)
{
    EXPECT_EQ(FormatDuration(90061), QStringLiteral("1 day, 1 hour"));
    EXPECT_EQ(FormatDuration(3660), QStringLiteral("1 hour, 1 min"));
    EXPECT_EQ(FormatDuration(2 * 86400 + 7200 + 300), QStringLiteral("2 days, 2 hours"));
    EXPECT_EQ(FormatDuration(600), QStringLiteral("10 min"));
    EXPECT_EQ(FormatDuration(59), QString());
    EXPECT_EQ(FormatDuration(0), QString());
}

// In general a higher number replaces a lower one, an equal or lower one does not, and 0 clears
// what is shown. Mode 1 is the exception: 10 is higher but does not replace it, while 0 still
// does.
TEST(StatusText, NoticesRankAndTheProgressNoticeKeepsTheBar)
{
    struct Case {
        int Current, Mode;
        bool Replaces;
    } cases[] = {
        {0, 5, true},  {5, 3, false}, {5, 10, true}, {10, 10, false}, {10, 0, true},
        {1, 10, false}, {1, 0, true}, {12, 16, true}, {10, 18, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusHintModeReplaces(c.Current, c.Mode), c.Replaces) << c.Current << " <- " << c.Mode;
}

// The argument is an offset to a base of 96 and not a percentage: (96 + 192) / 96 gives 300 % and
// (96 - 48) / 96 gives 50 %. An offset of 0 is therefore the normal size.
TEST(StatusText, TheZoomLabelReadsInPercent)
{
    EXPECT_EQ(ZoomLabelText(0), QStringLiteral("100 %"));
    EXPECT_EQ(ZoomLabelText(192), QStringLiteral("300 %"));
    EXPECT_EQ(ZoomLabelText(-48), QStringLiteral("50 %"));
}

// The sources of the line are ranked. The input is built up step by step without clearing earlier
// fields, so each new text has to win over those still set.
TEST(StatusText, TheLineTellsCountsStateAndSavings)
{
    TStatusTextInput in;
    in.HasItem = true;
    in.PhrasesFocused = true;
    in.TopCount = 11;
    // The row leading to the parent folder is part of TopCount but is no item: 11 rows with it
    // shown make "3 of 10".
    in.ParentRowShown = true;
    in.SelCount = 3;
    TStatusTextResult r = StatusText(in);
    EXPECT_EQ(r.Text, QStringLiteral("3 of 10 items selected"));
    // A state of the item's file replaces the counts.
    in.StateText = QStringLiteral("read-only");
    EXPECT_EQ(StatusText(in).Text, QStringLiteral("read-only"));
    // A running operation's text wins.
    in.StatusString = QStringLiteral("Sorting");
    EXPECT_EQ(StatusText(in).Text, QStringLiteral("Sorting"));

    // Nothing to say about a file: the statistics, once a minute is saved.
    TStatusTextInput file;
    file.HasItem = file.ItemIsFile = true;
    // 60 s with no phrase counted leave the line empty and the mode 0. With 12 phrases and 3660 s
    // the statistics appear, and the mode changes to 1 along with the text.
    file.TotalTimeSaved = 60;
    r = StatusText(file);
    EXPECT_EQ(r.Text, QString());
    EXPECT_EQ(r.Mode, 0);
    file.TotalPhrases = 12;
    file.TotalTimeSaved = 3660;
    r = StatusText(file);
    EXPECT_EQ(r.Mode, 1);
    EXPECT_TRUE(r.Text.contains(QStringLiteral("1 hour, 1 min"))) << r.Text.toStdString();
    file.TotalMoneySaved = 25;
    // The amount comes in already formatted and goes to the end of the line unchanged, so currency
    // and number format are the caller's business.
    file.MoneyText = QStringLiteral("$25");
    EXPECT_TRUE(StatusText(file).Text.endsWith(QStringLiteral("$25"))) << StatusText(file).Text.toStdString();
    // A phrase shows where it is.
    TStatusTextInput phrase;
    phrase.HasItem = true;
    // The path is HTML and must come out untouched, without escaping, or the link would show as
    // plain markup.
    phrase.HtmlPath = QStringLiteral("<a href=\"1\">Folder</a>");
    EXPECT_EQ(StatusText(phrase).Text, phrase.HtmlPath);
}

// The address is passed in both calls but may appear only in the first, so handing one over is not
// enough to get a link.
TEST(StatusText, ABlockedServerDatabaseLinksItsTroubleshootingPage)
{
    const QString url = QStringLiteral("https://example.invalid/sql");
    EXPECT_TRUE(SqlBlockedText(QStringLiteral("SQL Server"), 1, QStringLiteral("db"), url).contains(url));
    EXPECT_FALSE(SqlBlockedText(QStringLiteral("Firebird"), 0, QStringLiteral("db"), url).contains(url));
}

// The caption has two parts: at most one word for the mode directly after the version, then the
// states, each set off by " - ".
TEST(StatusText, TheCaptionTellsVersionModeAndState)
{
    const struct {
        const char *What;
        std::function<void(TAppCaptionInput &)> Set;
        const char *Caption;
    } cases[] = {
        {"installed", [](TAppCaptionInput &) {}, "Brevantix v3.1.0"},
        {"U3 before the other modes", [](TAppCaptionInput &c) { c.U3 = c.PortableApps = c.Portable = true; },
         "Brevantix v3.1.0 U3"},
        {"launcher", [](TAppCaptionInput &c) { c.PortableApps = c.Portable = true; }, "Brevantix v3.1.0 Portable"},
        {"removable drive", [](TAppCaptionInput &c) { c.Portable = true; }, "Brevantix v3.1.0 USB"},
        {"beta in debug mode", [](TAppCaptionInput &c) { c.Beta = c.Debug = true; },
         "Brevantix v3.1.0 - Beta - Debug"},
        {"a master user", [](TAppCaptionInput &c) { c.MasterUser = true; }, "Brevantix v3.1.0 - Master user"},
        {"an update not installed yet, last", [](TAppCaptionInput &c) { c.Beta = c.UpdatePending = true; },
         "Brevantix v3.1.0 - Beta - Update not installed yet"},
    };
    for (const auto &c : cases) {
        // A new input for each row keeps the flags of earlier rows out; title and version are the
        // same throughout, so the captions differ by the flags alone.
        TAppCaptionInput in;
        in.Title = QStringLiteral("Brevantix");
        in.Version = QStringLiteral("3.1.0");
        c.Set(in);
        EXPECT_EQ(AppCaptionText(in), QLatin1String(c.Caption)) << c.What;
    }
}
