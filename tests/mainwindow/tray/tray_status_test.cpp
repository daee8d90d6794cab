// The decisions behind the tray icon, its gestures, the balloons and the
// status line, without widgets.
#include "mainwindow/files/found_files_dialog.h"
#include "mainwindow/tray/status_text.h"
#include "mainwindow/tray/tray_balloons.h"
#include "mainwindow/tray/tray_events.h"
#include "mainwindow/tray/tray_state.h"

#include <gtest/gtest.h>

using namespace bvx;

// The tests in these groups fill plain input structures, call one decision function and compare
// its answer, so no tray, menu or window is needed. Most are tables in which a case sets two or
// more conditions at once, and the expected value tells which one wins. A case starts from fresh
// input, so the order of these rows does not matter; where one input is changed step by step, it
// does.
TEST(TrayIconState, TheImageFollowsPasteBusyDisabledTargetAndFiles)
{
    // Without AppLoaded a state counts as busy, which would hide what the other cases test.
    const auto ready = [] {
        TTrayState s;
        s.AppLoaded = true;
        return s;
    };
    // Read together the cases give the rank: pasting, busy, disabled, blocked phrase, target not
    // served, cached main file, blocked file. Network activity is no rank of its own here; it
    // picks the second image for a blocked phrase.
    struct Case {
        const char *What;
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

// Letter case and a final ".exe" make no difference, but the rest of the name has to match.
TEST(TrayIconState, RemoteDesktopClientsAreKnownWhateverTheirSpelling)
{
    for (const char *exe : {"MSTSC.EXE", "mstsc", "TeamViewer.exe", "remmina", "xfreerdp", "vncviewer"})
        EXPECT_TRUE(IsRemoteDesktopClient(QString::fromLatin1(exe))) << exe;
    // "mstsc.exe.bak" holds a known name yet does not end in ".exe", so a search for part of the
    // name would wrongly accept it. The empty name must not match either.
    for (const char *exe : {"", "mstsc.exe.bak", "firefox", "xterm.exe"})
        EXPECT_FALSE(IsRemoteDesktopClient(QString::fromLatin1(exe))) << exe;
}

TEST(TrayIconState, AnUpdateWaitingIsTheMenusDefault)
{
    TTrayMenuInput in;
    EXPECT_EQ(TrayMenuState(in).Default, TTrayDefault::OpenMain);
    EXPECT_FALSE(TrayMenuState(in).UpdatePendingVisible);
    in.NeedInstallUpdate = true;
    // Disabled alone makes switching on the default, as the end of this test shows. Setting both
    // proves that the waiting update ranks higher.
    in.Disabled = true;
    TTrayMenuState s = TrayMenuState(in);
    EXPECT_TRUE(s.UpdatePendingVisible);
    // The entry's text depends on the kind of update: 4477 for one that needs installing, 3512 for
    // one that was merely found.
    EXPECT_EQ(s.UpdatePendingText, 4477);
    EXPECT_EQ(s.Default, TTrayDefault::UpdatePending);
    // An update found while its check still runs is not offered yet.
    in = {};
    in.UpdateAvailable = in.UpdateStatusCheckMode = true;
    EXPECT_FALSE(TrayMenuState(in).UpdatePendingVisible);
    // The same input with only the check ended, so it is the running check that held the entry
    // back.
    in.UpdateStatusCheckMode = false;
    EXPECT_EQ(TrayMenuState(in).UpdatePendingText, 3512);
    // Typing detection off: switching it on is the default, unchecked.
    in = {};
    in.Disabled = true;
    s = TrayMenuState(in);
    EXPECT_EQ(s.Default, TTrayDefault::Activate);
    EXPECT_FALSE(s.ActivateChecked);
}

// Modifiers is a bit mask. By the cases, 0x02 is shift, 0x04 alt, 0x08 ctrl and 0x10 the Windows
// key, so ctrl+shift is 0x0a. The program's state comes before any key: not loaded or temporarily
// disabled brings the window forward, then a running paste is cancelled, and only then do the
// modifiers count.
TEST(TrayGestures, ModifiersOnTheLeftButtonChooseTheShortcut)
{
    struct Case {
        const char *What;
        bool Loaded, TmpDisabled, Pasting;
        uint8_t Mods;
        // Conditions for two shortcuts: repeating needs a last execution, editing needs a file
        // that can be written. If the condition fails, the press waits for the click like a plain
        // one; ctrl+shift does not fall back to the action of ctrl or shift alone.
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
    for (const Case &c : cases) {
        TTrayPressInput in;
        in.AppLoaded = c.Loaded, in.TmpDisabled = c.TmpDisabled, in.Pasting = c.Pasting;
        in.Modifiers = c.Mods, in.HasLastExec = c.LastExec, in.AllFilesReadOnly = c.ReadOnly;
        EXPECT_EQ(TrayPressAction(in), c.Want) << c.What;
    }
}

// The click is the second half of the gesture. On a loaded program it opens the popup, unless a
// window, a dialog, loading or saving is in the way; then it brings the program forward.
TEST(TrayGestures, TheSingleClickShowsThePopupOnlyWhileNothingElseIsOpen)
{
    TTrayClickInput in;
    EXPECT_EQ(TrayClickAction(in), TTrayClick::Nothing);
    in.AppLoaded = true;
    EXPECT_EQ(TrayClickAction(in), TTrayClick::ShowPopup);
    // A pointer to member lets one loop try the flags singly, each on a fresh copy, so that each
    // is shown to be enough by itself.
    for (bool TTrayClickInput::*f : {&TTrayClickInput::WindowVisible, &TTrayClickInput::DialogVisible,
                                     &TTrayClickInput::Loading, &TTrayClickInput::Saving}) {
        TTrayClickInput c = in;
        c.*f = true;
        EXPECT_EQ(TrayClickAction(c), TTrayClick::BringForward);
    }
    // Temporarily disabled, the click does nothing, whereas the press in the test above already
    // brings the window forward.
    in.TmpDisabled = true;
    EXPECT_EQ(TrayClickAction(in), TTrayClick::Nothing);
}

// An option's value ends where the next option starts, whichever order they come in. In "Msg
// -title T -onclick {#x}" the title is "T" and not "T -onclick {#x}". Text before the first option
// is the message, and -text can name it instead.
TEST(MacroNotification, OptionsRunToTheEndOfWhatLaterOptionsLeft)
{
    struct Case {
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
    // The remaining rows cover the edges: "-TITLE" is read like "-title", and an empty "-text" at
    // the end does not wipe out the message "Rest" before it. Spaces around a value are dropped.
    for (const Case &c : cases) {
        const TMacroNotification n = ParseMacroNotification(QString::fromUtf8(c.Params));
        EXPECT_EQ(n.Text, QString::fromUtf8(c.Text)) << c.Params;
        EXPECT_EQ(n.Title, QString::fromUtf8(c.Title)) << c.Params;
        EXPECT_EQ(n.OnClick, QString::fromUtf8(c.OnClick)) << c.Params;
    }
    // The number is always part of the name, also for 0.
    EXPECT_EQ(MacroNotificationName(0), QStringLiteral("BrevantixMacroNotification0"));
    EXPECT_EQ(MacroNotificationName(1), QStringLiteral("BrevantixMacroNotification1"));
}

// At most the two largest units are shown. 90061 seconds are 1 day, 1 hour, 1 minute and 1 second,
// and the last two are left out.
TEST(StatusText, DurationsShowDaysHoursAndMinutesButNeverSeconds)
{
    EXPECT_EQ(FormatDuration(90061), QStringLiteral("1 day, 1 hour"));
    EXPECT_EQ(FormatDuration(3660), QStringLiteral("1 hour, 1 min"));
    // 2 days, 2 hours and 5 minutes: the minutes go, and the units take their plural.
    EXPECT_EQ(FormatDuration(2 * 86400 + 7200 + 300), QStringLiteral("2 days, 2 hours"));
    EXPECT_EQ(FormatDuration(600), QStringLiteral("10 min"));
    // Less than a minute gives an empty text, not "0 min", so whoever shows a duration has to
    // expect an empty one.
    EXPECT_EQ(FormatDuration(59), QString());
    EXPECT_EQ(FormatDuration(0), QString());
}

// Mode 0 replaces any mode tried here, and otherwise a notice needs a higher number than the
// current one: 10 replaces 5, but not another 10. Mode 1 is the exception, since even 10 does not
// replace it and only 0 ends it.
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

// The values fit a base of 96: (96 + 192) / 96 is 300 %, and (96 - 48) / 96 is 50 %. The argument
// is thus an offset from the normal size, with 0 for 100 %, and not a percentage.
TEST(StatusText, TheZoomLabelReadsInPercent)
{
    EXPECT_EQ(ZoomLabelText(0), QStringLiteral("100 %"));
    EXPECT_EQ(ZoomLabelText(192), QStringLiteral("300 %"));
    EXPECT_EQ(ZoomLabelText(-48), QStringLiteral("50 %"));
}

// The first input is built up step by step, and each field added must win over the ones already
// set. The later inputs start afresh, because a state text left over would hide the statistics and
// the path.
TEST(StatusText, TheLineTellsCountsStateAndSavings)
{
    TStatusTextInput in;
    in.HasItem = true;
    in.PhrasesFocused = true;
    in.TopCount = 11;
    // The row leading to the parent folder is among the 11 rows but is no item, so the line says
    // 10.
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
    // With 60 seconds and no phrase count there is still no text, and the mode stays 0.
    file.TotalTimeSaved = 60;
    r = StatusText(file);
    EXPECT_EQ(r.Text, QString());
    EXPECT_EQ(r.Mode, 0);
    file.TotalPhrases = 12;
    file.TotalTimeSaved = 3660;
    r = StatusText(file);
    // Mode 1 comes with the statistics text, while a line with nothing to say has mode 0.
    EXPECT_EQ(r.Mode, 1);
    EXPECT_TRUE(r.Text.contains(QStringLiteral("1 hour, 1 min"))) << r.Text.toStdString();
    file.TotalMoneySaved = 25;
    // The amount arrives as finished text and is put at the end of the line unchanged.
    file.MoneyText = QStringLiteral("$25");
    EXPECT_TRUE(StatusText(file).Text.endsWith(QStringLiteral("$25"))) << StatusText(file).Text.toStdString();
    // A phrase shows where it is.
    TStatusTextInput phrase;
    phrase.HasItem = true;
    phrase.HtmlPath = QStringLiteral("<a href=\"1\">Folder</a>");
    // The path is handed through with its markup, so the link stays usable.
    EXPECT_EQ(StatusText(phrase).Text, phrase.HtmlPath);
}

// ItemStateText has three kinds of answer: a text, an empty text that clears the line, and no
// value, which leaves the line to the counts. Most cases set a second condition that ranks lower,
// and the text must belong to the higher one, such as the offline copy before a block or the
// missing write right before a busy file.
TEST(StatusText, TheFileAndItemStateRowsWinInTheirOrder)
{
    const QString url = QStringLiteral("https://example.invalid/sql");
    // The address is set for every case, so where "Troubleshooting" is ruled out, it is missing by
    // decision and not for lack of an address.
    const auto base = [&] {
        TItemStateInput in;
        in.ShortFile = QStringLiteral("/data/team.qzp");
        in.TroubleshootUrl = url;
        // Already escaped for markup. The folder cases expect the same "&amp;" back; escaping it
        // again would give "&amp;amp;".
        in.Description = QStringLiteral("Mails &amp; more");
        return in;
    };
    // Each case: what is set, a text the line holds (empty: an empty line;
    // null: the count text stays) and one it must not hold.
    struct Case {
        const char *What;
        // DriverType matters only together with SQLFile in these cases: with block reason 12, type
        // 1 gives the address and type 0 names Firebird without it; with block reason 4, type 3
        // names MySQL.
        std::function<void(TItemStateInput &)> Set;
        const char *Holds;
        const char *Lacks;
    } cases[] = {
        {"nothing to say", [](TItemStateInput &) {}, nullptr, nullptr},
        {"offline copy before a block",
         [](TItemStateInput &i) { i.CacheLoaded = true, i.BlockReason = 12; },
         "offline copy: /data/team.qzp", "Troubleshooting"},
        {"server refused the version", [](TItemStateInput &i) { i.BlockReason = 6; },
         "does not accept", nullptr},
        {"database without connection on the server kind with a page",
         [](TItemStateInput &i) { i.BlockReason = 12, i.SQLFile = true, i.DriverType = 1; },
         "https://example.invalid/sql", nullptr},
        {"database without connection on another kind",
         [](TItemStateInput &i) { i.BlockReason = 12, i.SQLFile = true, i.DriverType = 0; },
         "Firebird", "Troubleshooting"},
        {"wrong password of a database",
         [](TItemStateInput &i) { i.BlockReason = 4, i.SQLFile = true, i.DriverType = 3; },
         "MySQL database /data/team.qzp", nullptr},
        {"wrong password of a local file", [](TItemStateInput &i) { i.BlockReason = 4; },
         "cannot be changed now", "database"},
        {"network file without a server", [](TItemStateInput &i) { i.BlockReason = 15; },
         "No phrase server", nullptr},
        {"network file without write right before busy",
         [](TItemStateInput &i) { i.NetworkNoWrite = i.Busy = true; }, "read but not change",
         nullptr},
        {"busy",
         [](TItemStateInput &i) {
             // ReadOnly is set as well, to show that a file someone is changing is reported as
             // busy first.
             i.Busy = true, i.BusyUser = QStringLiteral("ann"), i.ReadOnly = true;
         },
         "changed by ann", "read-only"},
        {"web file read-only", [](TItemStateInput &i) { i.ReadOnly = i.Web = true; },
         "web phrase file /data/team.qzp", nullptr},
        {"item removed while locked", [](TItemStateInput &i) { i.FailedToLock = i.Removed = true; },
         "", nullptr},
        {"item edited by another",
         [](TItemStateInput &i) {
             // The editor and the date are used once the lock has failed. If the item was removed
             // meanwhile, the case above expects an empty line instead.
             i.FailedToLock = true, i.Editor = QStringLiteral("bob"),
             i.EditDate = QStringLiteral("1/2/26");
         },
         "bob is editing this item since 1/2/26", nullptr},
        {"no right to change", [](TItemStateInput &i) { i.CannotChange = i.InactiveFolder = true; },
         "may not change", nullptr},
        {"trash keeps the count",
         [](TItemStateInput &i) { i.TrashOrTemplate = i.InactiveFolder = true; }, nullptr, nullptr},
        {"inactive folder before hidden",
         [](TItemStateInput &i) { i.InactiveFolder = i.HiddenFolder = true; },
         "Mails &amp; more is switched off", nullptr},
        {"hidden folder", [](TItemStateInput &i) { i.HiddenFolder = true; },
         "Mails &amp; more is not shown", nullptr},
        {"file whose sync failed", [](TItemStateInput &i) { i.PhraseFile = i.SyncFailed = true; },
         "synchronisation", nullptr},
        {"a local file with its date",
         [](TItemStateInput &i) {
             // The date adds the part behind the bar. The database case sets no date and must
             // therefore show no bar at all.
             i.PhraseFile = true, i.CurrentPath = QStringLiteral("/data/team.qzp"),
             i.DateText = QStringLiteral("1/2/26 10:00");
         },
         "Phrase file: /data/team.qzp | Modified: 1/2/26 10:00", nullptr},
        {"a server database names its kind",
         [](TItemStateInput &i) {
             // The kind brings its own leading space and brackets, so it can follow "Phrase file"
             // directly, and an empty kind leaves no gap.
             i.PhraseFile = true, i.FileTypeText = QStringLiteral(" (MySQL)"),
             i.CurrentPath = QStringLiteral("db");
         },
         "Phrase file (MySQL): db", "|"},
    };
    for (const Case &c : cases) {
        TItemStateInput in = base();
        c.Set(in);
        const std::optional<QString> t = ItemStateText(in);
        // No expected text means no value at all, which is not the same as an empty text. The rest
        // of the loop reads the value, so such a case has to end here.
        if (!c.Holds) {
            EXPECT_FALSE(t.has_value()) << c.What << ": " << t.value_or(QString()).toStdString();
            continue;
        }
        // An assertion, because the lines below read the value and must not run without one.
        ASSERT_TRUE(t.has_value()) << c.What;
        // Every string contains the empty one, so a search would pass with any text; emptiness
        // needs its own check.
        if (!*c.Holds)
            EXPECT_TRUE(t->isEmpty()) << c.What << ": " << t->toStdString();
        else
            EXPECT_TRUE(t->contains(QLatin1String(c.Holds))) << c.What << ": " << t->toStdString();
        if (c.Lacks)
            EXPECT_FALSE(t->contains(QLatin1String(c.Lacks))) << c.What << ": " << t->toStdString();
    }
    // An empty state row empties the line; none keeps the counts.
    TStatusTextInput line;
    line.HasItem = line.PhrasesFocused = true;
    line.TopCount = 4;
    // This sets a value that happens to be empty, unlike the reset below. The 4 items and the
    // saved time are both passed over, and the path fills the line.
    line.StateText = QString();
    line.TotalTimeSaved = 3660;
    line.DataClicked = true;
    line.HtmlPath = QStringLiteral("path");
    EXPECT_EQ(StatusText(line).Text, QStringLiteral("path"));
    // Without a value the count returns, although the path is still set, so for the focused phrase
    // list the count ranks before the path.
    line.StateText.reset();
    EXPECT_EQ(StatusText(line).Text, QStringLiteral("4 items"));
}

// The path is cut in front of the cloud folder and shown with the spelling on disk, while the
// source gets the service's own name: "dropbox" is listed as "Dropbox" and "iCloudDrive" as
// "iCloud Drive". Of two such folders in one path the outer one counts. A path without one is
// shown in full.
TEST(FoundFiles, TheListShowsThePathFromTheCloudFolderItsServiceAndKind)
{
    const struct {
        // The kind comes from the file's ending in any letter case. Endings without a kind of
        // their own, like ".txt", are listed as a plain phrase file.
        const char *Path, *Shown, *Source, *Type;
    } cases[] = {
        {"/home/u/OneDrive/Team/team.qzi", "OneDrive/Team/team.qzi", "OneDrive",
         "Shared phrase file"},
        {"/home/u/dropbox/a/b.QZA", "dropbox/a/b.QZA", "Dropbox", "Phone phrase file"},
        {"/home/u/Google Drive/x.qzp", "Google Drive/x.qzp", "Google Drive", "Phrase file"},
        {"/home/u/iCloudDrive/OneDrive/y.qzi", "iCloudDrive/OneDrive/y.qzi", "iCloud Drive",
         "Shared phrase file"},
        {"/srv/share/z.txt", "/srv/share/z.txt", "Other folder", "Phrase file"},
        // A folder merely starting with a service's name is none of them.
        {"/home/u/OneDriveOld/w.qzi", "/home/u/OneDriveOld/w.qzi", "Other folder",
         "Shared phrase file"},
    };
    for (const auto &c : cases) {
        const TFoundFileRow r = FoundFileRow(QString::fromUtf8(c.Path));
        EXPECT_EQ(r.Shown, QString::fromUtf8(c.Shown)) << c.Path;
        EXPECT_EQ(r.Source, QString::fromUtf8(c.Source)) << c.Path;
        EXPECT_EQ(r.Type, QString::fromUtf8(c.Type)) << c.Path;
    }
}

// Of the three portable modes only one is named, U3 before the launcher and the launcher before
// the removable drive. The states are different: they add up, each behind its own dash and in a
// fixed order with the update last.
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
        // Fresh for each case, since flags left from the one before would add their parts to the
        // caption.
        TAppCaptionInput in;
        in.Title = QStringLiteral("Brevantix");
        in.Version = QStringLiteral("3.1.0");
        c.Set(in);
        EXPECT_EQ(AppCaptionText(in), QLatin1String(c.Caption)) << c.What;
    }
}
