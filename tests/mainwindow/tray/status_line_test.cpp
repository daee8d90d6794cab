// The program's state line: the caption and the first reason that applies.
#include "mainwindow/tray/status_text.h"

#include "foundation/text_shortening.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <functional>

using namespace bvx;

// One input starts with every reason switched on, and the table is walked from the highest rank
// down. A row first checks the line, then clears its own reason, so the next row sees what is
// left. The rows therefore depend on their order: a row moved or left out changes what the later
// ones get. The checks after the loop go on with the same input and rely on the state the loop
// leaves behind.
TEST(StatusLine, TheFirstReasonThatAppliesWins)
{
    // Every reason on; each row switches off the ones before it and expects
    // its own text.
    struct Row {
        const char *name;
        // Runs after the row's own check, so it prepares the input for the row below. It need not
        // clear a flag: the network row raises ConnectCount to NetworkCount, and the row for the
        // current file sets Paused.
        std::function<void(TStatusLineInput &)> off; // switches this reason off
        QString text;
    };
    // At 57 characters this is longer than the limit of 32 used for the loading text, so the row
    // also covers shortening. The current file further down has 21 characters against a limit of
    // 20, just one too many.
    const QString file = QStringLiteral("/home/user/Documents/Phrases/My long phrase file name.qzp");
    // Some rows share a field. ConnectionState 2 gives the blocked text; that row moves it to 3,
    // which gives "Not connected" two rows later, and 0 ends both. An update download and a
    // blocked file rank between these two states.
    const std::vector<Row> rows{
        {"the running operation's text", [](TStatusLineInput &i) { i.StatusString.clear(); },
         QStringLiteral("Importing")},
        {"starting", [](TStatusLineInput &i) { i.Starting = false; }, AppTextOr(2942, "Starting...")},
        {"closing", [](TStatusLineInput &i) { i.Closing = false; }, AppTextOr(2943, "Closing...")},
        {"loading a named file",
         [](TStatusLineInput &i) { i.LoadingFile.clear(); },
         QString(AppTextOr(953, "Loading %s")).replace(QLatin1String("%s"), ShortenText(file, 32, 5, 6, u"/\\"))},
        {"loading", [](TStatusLineInput &i) { i.Loading = false; }, AppTextOr(2940, "Loading phrase files")},
        {"saving", [](TStatusLineInput &i) { i.Saving = false; }, AppTextOr(2941, "Saving phrase files")},
        {"reading the shared configuration", [](TStatusLineInput &i) { i.ReadingSharedConfig = false; },
         AppTextOr(2736, "Reading the shared configuration")},
        {"writing it", [](TStatusLineInput &i) { i.WritingSharedConfig = false; },
         AppTextOr(2737, "Writing the shared configuration")},
        {"network files still connecting", [](TStatusLineInput &i) { i.ConnectCount = i.NetworkCount; },
         AppTextOr(959, "Connecting to the network phrase files")},
        {"disabled", [](TStatusLineInput &i) { i.Disabled = false; }, AppTextOr(870, "Disabled")},
        {"settings pending", [](TStatusLineInput &i) { i.SettingsPending = false; },
         AppTextOr(2949, "Refreshing the phrase files")},
        {"connection blocked", [](TStatusLineInput &i) { i.ConnectionState = 3; },
         AppTextOr(2706, "The phrase file is blocked.")},
        {"an update download",
         [](TStatusLineInput &i) { i.Downloading = false; },
         QString(AppTextOr(2788, "Downloading %s")).replace(QLatin1String("%s"), QStringLiteral("BrevantixSetup.exe"))},
        {"a blocked file", [](TStatusLineInput &i) { i.AnyFileBlocked = false; },
         AppTextOr(2713, "A phrase file is blocked")},
        {"not connected", [](TStatusLineInput &i) { i.ConnectionState = 0; }, AppTextOr(955, "Not connected")},
        {"busy users",
         [](TStatusLineInput &i) { i.BusyUsers.clear(); },
         QString(AppTextOr(869, "In use by %s")).replace(QLatin1String("%s"), QStringLiteral("anna, bert"))},
        {"block reason 6 before 9", [](TStatusLineInput &i) { i.BlockReasons = {9}; },
         AppTextOr(853, "The phrase file is busy")},
        {"block reason 9", [](TStatusLineInput &i) { i.BlockReasons.clear(); },
         AppTextOr(878, "The phrase file is outdated")},
        {"ready with the current file", [](TStatusLineInput &i) { i.Paused = true; },
         QString(AppTextOr(2685, "Ready: %s")).replace(QLatin1String("%s"), ShortenText(u"/srv/Work phrases.qzp", 20, 5, 6, u"/\\"))},
        {"pasting", [](TStatusLineInput &i) { i.Pasting = false; },
         QString(AppTextOr(931, "Pasting %s")).replace(QLatin1String("%s"), QStringLiteral("Greeting"))},
        {"time saved", [](TStatusLineInput &i) { i.SecondsSaved = 3599; },
         QString(AppTextOr(956, "Time saved: %s")).replace(QLatin1String("%s"), FormatDuration(7260))},
        {"under an hour counted", [](TStatusLineInput &) {}, AppTextOr(2818, "Ready")},
    };
    // Only the fields that take part in the ranking are set. Paused keeps its default until the
    // row for the current file sets it, because that row needs it off.
    TStatusLineInput in;
    in.Caption = QStringLiteral("Brevantix v1.0");
    in.StatusString = QStringLiteral("Importing");
    in.Starting = in.Closing = in.Loading = in.Saving = true;
    in.LoadingFile = file;
    in.ReadingSharedConfig = in.WritingSharedConfig = true;
    // One of two network files is connected, so the line still reports connecting. The row ends
    // this by making both counts 2.
    in.NetworkCount = 2;
    in.ConnectCount = 1;
    in.Disabled = in.SettingsPending = true;
    in.ConnectionState = 2;
    in.Downloading = true;
    in.DownloadName = QStringLiteral("BrevantixSetup.exe");
    in.AnyFileBlocked = true;
    in.BusyUsers = {QStringLiteral("anna"), QStringLiteral("bert")};
    // Reason 6 stands second in the list but is expected first, so the rank decides and not the
    // position. The row then leaves {9}, and the next one empties the list.
    in.BlockReasons = {9, 6};
    in.CurrentFile = QStringLiteral("/srv/Work phrases.qzp");
    in.Pasting = true;
    in.PastingDescription = QStringLiteral("Greeting");
    in.DoStatistics = true;
    // 7260 seconds are 2 hours and 1 minute, enough to be reported. The row then drops to 3599,
    // one second short of an hour, and the last row expects the plain ready text.
    in.SecondsSaved = 7260;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The caption and the reason are joined by a carriage return, not a line feed, and the
        // caption comes first whatever the reason is.
        EXPECT_EQ(StatusLineText(in), in.Caption + u'\r' + r.text);
        // Must follow the check: switched off earlier, the row would be compared with the text of
        // the next reason.
        r.off(in);
    }
    // Statistics off: no time saved either.
    in.SecondsSaved = 7260;
    // The saved time is back at 7260, which the table showed to be enough, so only this switch can
    // keep it out. Paused is still set from the loop and keeps the current file out as well.
    in.DoStatistics = false;
    EXPECT_EQ(StatusLineText(in), in.Caption + u'\r' + AppTextOr(2818, "Ready"));
    // Switching the line off drops the caption too: the result is empty, not a caption with no
    // reason behind it.
    in.LineOff = true;
    EXPECT_TRUE(StatusLineText(in).isEmpty()) << "the line is off";
}
