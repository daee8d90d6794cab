// A changed option of a new user's autotext is stored although its text
// stays: "Entire word" of the autotext options menu, and Postfix "Standard"
// of its expert settings, are in the phrase database after the program ends.
#include "e2e/e2e_session.h"
#include "shell_e2e/program_window.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

enum class TWay { Menu, Expert };

struct TOptionCase {
    const char *Name;
    TWay Way;
    int Left, Right; // the stored modes after OK
};

// The phrase's autotext rows as its database holds them.
std::vector<TriggerSettings> StoredAutotexts(const QString &Database, const QString &DataFolder)
{
    std::vector<TriggerSettings> found;
    WriteDatabaseWith(Database, DataFolder, [&](TQozFile *f) {
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            if (c->Description() == QLatin1String("qgr"))
                for (const TriggerEntry &e : Services().triggers->EventsForData(c, -1))
                    if (e.settings.AType == 7)
                        found.push_back(e.settings);
    });
    return found;
}

} // namespace

TEST(AutotextOptionsOnDisplay, AChangedOptionIsStoredWithTheTextUnchanged)
{
    const std::vector<TOptionCase> cases = {
        {"options menu, Entire word", TWay::Menu, 2, 2},
        {"expert settings, Postfix Standard", TWay::Expert, 2, 2},
    };
    for (const TOptionCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TProgramRun run;
        ASSERT_TRUE(run.Valid());
        const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
        const QString database = data + QStringLiteral("phrases.qozdb");
        const QString program = QStringLiteral(BVX_PROGRAM);
        ASSERT_TRUE(run.Start(program, {QStringLiteral("-filedebug")}));
        ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready")))
            << run.LogText().toStdString();
        ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
        ASSERT_TRUE(run.Process().waitForFinished(30000));
        // The phrase's autotext has the options a new trigger row gives:
        // "Default" (standard characters before it, none needed after it).
        ASSERT_TRUE(WriteDatabaseWith(database, data, [](TQozFile *f) {
            AddPhraseWithAutotext(f, QStringLiteral("qgr"), QStringLiteral("qgr"),
                                  QStringLiteral("Kind greetings"));
        }));
        const std::vector<TriggerSettings> before = StoredAutotexts(database, data);
        ASSERT_EQ(before.size(), 1u);
        ASSERT_EQ(before.front().RightAutoCharsMode, 0);
        ClearLogs(run);
        const QString window = OpenNewUsersWindow(run);
        ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
        PressKeys(window, {"Tab", "Down"});
        ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/qgr (1)"), 10000))
            << run.LogText().right(3000).toStdString();
        QThread::msleep(500);
        // The options button at the right end of the autotext field, at the
        // bottom right of the detail area.
        const QRect frame = WindowRect(window);
        Click(window, QPoint(frame.width() - 100, frame.height() - 105));
        QThread::msleep(600);
        SaveScreen(QStringLiteral("brevantix_autotext_options_menu_%1.png").arg(int(c.Way)));
        // Default, At the end of the word, In the middle of the word, Entire
        // word, then Expert settings.
        for (int i = 0; i < (c.Way == TWay::Menu ? 4 : 5); ++i) {
            Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
            QThread::msleep(120);
        }
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        if (c.Way == TWay::Expert) {
            QString dialog;
            ASSERT_TRUE(WaitFor(
                [&] {
                    dialog = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("Expert settings")})
                                 .section(u'\n', -1);
                    return !dialog.isEmpty();
                },
                10000))
                << run.LogText().right(3000).toStdString();
            QThread::msleep(400);
            Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
            // From Prefix to Postfix: None, All, Standard.
            for (const char *k : {"Tab", "Home", "Down", "Down"}) {
                Xdotool({QStringLiteral("key"), QLatin1String(k)});
                QThread::msleep(150);
            }
            SaveScreen(QStringLiteral("brevantix_autotext_expert_settings.png"));
            Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            ASSERT_TRUE(WaitFor(
                [&] {
                    return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QStringLiteral("Expert settings")})
                        .isEmpty();
                },
                10000));
        }
        QThread::msleep(400);
        // Ctrl+S saves the shown phrase and the window stays.
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        PressKeys(window, {"ctrl+s"});
        EXPECT_TRUE(run.WaitLog(QStringLiteral("Triggers saved: qgr (1)"), 10000))
            << run.LogText().right(3000).toStdString();
        ASSERT_EQ(run.StartAgain(program, {QStringLiteral("-shutdown")}), 0);
        ASSERT_TRUE(run.Process().waitForFinished(30000));
        const std::vector<TriggerSettings> after = StoredAutotexts(database, data);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after.front().AValue, QStringLiteral("qgr"));
        EXPECT_EQ(after.front().LeftAutoCharsMode, c.Left);
        EXPECT_EQ(after.front().RightAutoCharsMode, c.Right);
    }
}
