// The export command's text: refused forms, the default folder and
// extension, and the time stamp option.
#include "datatools/export_commands.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Every row is parsed with the same fixed clock and desktop folder, so the expected paths never
// depend on the machine or the day. SCOPED_TRACE names the command in each failure.
TEST(ExportCommandText, RefusedFormsAndTheTargetPathOfTheOthers)
{
    // 09:05:41 on 7 March 2026 becomes _07-03-2026_09.05: day first, and the seconds are dropped.
    const QDateTime now(QDate(2026, 3, 7), QTime(9, 5, 41));
    const QString desk = QStringLiteral("/home/u/Desktop");
    // A bare name goes into the desktop folder, while a path with a folder keeps it. An extension
    // is added just where none is given, and a third part other than timestamp, in any case,
    // changes nothing.
    const struct {
        const char *Command;
        bool Accepted;
        const char *Autotext, *Path;
    } cases[] = {
        {"abc", false, "", ""},
        {"|x", false, "", ""},
        {"", false, "", ""},
        {"sig|/data/out/team", true, "sig", "/data/out/team.qozdb"},
        {"sig|/data/out/team.qzp", true, "sig", "/data/out/team.qzp"},
        {"sig|team.qzp", true, "sig", "/home/u/Desktop/team.qzp"},
        {"sig|team|timestamp", true, "sig", "/home/u/Desktop/team_07-03-2026_09.05.qozdb"},
        {"sig|team.qzp|TimeStamp", true, "sig", "/home/u/Desktop/team_07-03-2026_09.05.qzp"},
        {"sig|/data/out/team|other", true, "sig", "/data/out/team.qozdb"},
        {"sig|C:\\Users\\u\\team.qozdb", true, "sig", "C:\\Users\\u\\team.qozdb"},
        {"sig|/data/out/", false, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Command);
        const auto cmd = ParseExportCommand(QString::fromLatin1(c.Command), desk, now);
        ASSERT_EQ(cmd.has_value(), c.Accepted);
        // A refused command holds no value to look into.
        if (!cmd)
            continue;
        EXPECT_EQ(cmd->Autotext, QLatin1String(c.Autotext));
        EXPECT_EQ(cmd->Path, QLatin1String(c.Path));
    }
}

} // namespace
