// The typing statistics: the savings arithmetic, the counters the road
// feeds and the settings keep, and the "Statistics" window as the user
// meets it.
#include "macroforms/form_window.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/stats_commands.h"
#include "mainwindow/window_home.h"

#include "database/any_db_data.h"
#include "database/sql_stats_thread.h"
#include "mainwindow/tray/stats_form.h"
#include "mainwindow/tray/status_text.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/typing_stats.h"
#include "phrasefiles/extended_file.h"
#include "settings/settings_file.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace bvx;

// Each row fixes the counters and the rates and gives the expected seconds. The arithmetic under
// test turns characters into whole minutes at Speed, takes off time for calling up phrases and
// stops at zero.
TEST(TypingStats, SavingsFollowSpeedCharactersAndPhrases)
{
    // The same 1000 characters and 10 phrases give 270 s for today but 273 s for the total: the
    // total has 27 s taken off instead of 30. The two figures therefore don't share one formula,
    // and a change that makes them equal breaks the first row. In the second row 399 characters at
    // 200 a minute count as 1 minute, so 60 s and not 119.
    struct Case {
        const char *What;
        int Speed, TodayChars, TodayPhrases, TotalChars, TotalPhrases;
        bool DoStats;
        qint64 Today, Total;
    } cases[] = {
        // 1000 characters at 200 a minute: 300 s, less 3 s for each of 10 phrases.
        {"a day's typing", 200, 1000, 10, 1000, 10, true, 270, 273},
        {"whole minutes only", 200, 399, 0, 399, 0, true, 60, 60},
        {"no speed", 0, 1000, 10, 1000, 10, false, 0, 0},
        {"statistics off", 200, 1000, 10, 1000, 10, false, 0, 0},
        // More calling up than typing saves nothing; it never turns positive.
        {"more phrases than typing", 200, 100, 100, 100, 100, true, 0, 0},
        {"no phrases at all", 120, 0, 0, 0, 0, true, 0, 0},
    };
    // The stats object is new for every row, so nothing saved by one row can hide a missing reset
    // in the next.
    for (const Case &c : cases) {
        TTypingStats s;
        s.Speed = qint16(c.Speed), s.Loan = 10;
        s.TodayChars = c.TodayChars, s.TodayPhrases = c.TodayPhrases;
        s.TotalChars = c.TotalChars, s.TotalPhrases = c.TotalPhrases;
        // The flag is false when the speed is 0, so the computation is told to leave the savings
        // at 0 in a case where there is no rate to divide by.
        ComputeStatsSavings(s, c.DoStats && c.Speed > 0);
        EXPECT_EQ(s.TodayTimeSaved, c.Today) << c.What;
        EXPECT_EQ(s.TotalTimeSaved, c.Total) << c.What;
        // Money is hours times the hourly rate in Loan: 270 s are 4.5 minutes, and 4.5 * 10 / 60
        // gives 0.75. The seconds are converted to double first, since integer division would drop
        // the half minute.
        EXPECT_DOUBLE_EQ(s.TodayMoneySaved, double(c.Today) / 60 * 10 / 60) << c.What;
        EXPECT_GE(s.TotalMoneySaved, 0) << c.What;
        // Savings are derived values and the counters are the source: the computation may
        // overwrite the former but must leave the latter alone, even when the savings come out as
        // 0.
        EXPECT_EQ(s.TodayPhrases, c.TodayPhrases) << c.What << ": the counters stay";
    }
    // Round numbers check the money alone: 6000 characters at 100 a minute are 60 minutes, so 3600
    // s, and one hour at a rate of 30 is worth exactly 30.
    TTypingStats hour;
    hour.Speed = 100, hour.Loan = 30, hour.TodayChars = 6000;
    ComputeStatsSavings(hour, true);
    EXPECT_EQ(hour.TodayTimeSaved, 3600);
    EXPECT_DOUBLE_EQ(hour.TodayMoneySaved, 30.0);
}

TEST(TypingStats, TheWindowsDurationKeepsMinutesWithDays)
{
    // 90061 s are 86400 + 3600 + 60 + 1. With the second argument true the minute is kept beside
    // the day; without it a duration that has days ends at the hours. The odd second is dropped
    // either way, and below 60 s the text is empty.
    EXPECT_EQ(FormatDuration(90061, true), QStringLiteral("1 day, 1 hour, 1 min"));
    EXPECT_EQ(FormatDuration(90061), QStringLiteral("1 day, 1 hour")) << "the status line drops them";
    EXPECT_EQ(FormatDuration(61, true), QStringLiteral("1 min"));
    EXPECT_EQ(FormatDuration(59, true), QString());
}

namespace
{

// Runs the statistics window without a main window. The fixture plays the host: the form works on
// fStats through fHost, and the callbacks count their calls or return a preset answer, so a test
// can see what the form asked for.
class StatsWindow : public ::testing::Test
{
protected:
    // The callbacks capture the fixture and fHost.Stats points into it. That holds because the
    // forms are locals of the test bodies and are gone before the fixture is destroyed.
    void SetUp() override
    {
        fStats.Speed = 200, fStats.Loan = 10;
        fHost.Stats = &fStats;
        fHost.Recompute = [this] { ++fRecomputes, ComputeStatsSavings(fStats, true); };
        // Only the four counters are cleared, Speed and Loan stay. The savings are computed again
        // at once, because they would otherwise still show the old counters.
        fHost.ResetStats = [this] {
            fStats.TodayChars = fStats.TotalChars = fStats.TodayPhrases = fStats.TotalPhrases = 0;
            ComputeStatsSavings(fStats, true);
        };
        fHost.DeleteDBStats = [this] { ++fDeletes; };
        // The answer is read when the question is asked, so a test can set fAnswer at any time
        // before the click.
        fHost.AskYesNo = [this](const QString &, const QString &) { return fAnswer; };
    }
    // Call this before Open, so the window finds counters and savings that agree. It computes
    // directly and not through fHost.Recompute, which keeps fRecomputes at 0 until the form itself
    // asks.
    void Counters(int TodayChars, int TotalChars, int Phrases)
    {
        fStats.TodayChars = TodayChars, fStats.TotalChars = TotalChars;
        fStats.TodayPhrases = fStats.TotalPhrases = Phrases;
        ComputeStatsSavings(fStats, true);
    }
    // The form is really shown and its pending events are handled, because isVisible() on a child
    // is false as long as its window is not shown. The tests rely on that to tell hidden controls
    // from visible ones.
    std::unique_ptr<TStatsForm> Open()
    {
        auto f = std::make_unique<TStatsForm>(fHost);
        f->show();
        QCoreApplication::processEvents();
        return f;
    }
    TTypingStats fStats;
    TStatsFormHost fHost;
    int fRecomputes = 0, fDeletes = 0;
    bool fAnswer = false;
};

} // namespace

TEST_F(StatsWindow, TodayAndTotalShowOnlyRealSavings)
{
    // TotalShown depends on the gap between the two savings. With 2000 and 4000 characters and no
    // phrases today is 600 s and the total 1200 s: a gap of 600 s, and the group stays hidden.
    // With 4200 characters and one phrase the gap is at least 660 s and the group appears.
    struct Case {
        const char *What;
        int TodayChars, TotalChars, Phrases;
        bool NoSavingsText, TotalShown;
    } cases[] = {
        // 200 characters at 200 a minute: 60 s, nothing worth telling.
        {"one minute", 200, 200, 0, true, false},
        {"61 seconds", 200 * 2, 200 * 2, 19, false, false}, // 120 - 57 = 63 s
        {"total not 601 s above today", 2000, 2000 + 200 * 10, 0, false, false},
        {"total 660 s above today", 2000, 2000 + 200 * 11, 1, false, true},
    };
    for (const Case &c : cases) {
        Counters(c.TodayChars, c.TotalChars, c.Phrases);
        auto f = Open();
        const QString today = f->TodayLbl->text();
        // Comparing two bools checks both directions: the text must appear at exactly 60 s and
        // must be absent at 63 s.
        EXPECT_EQ(today == QStringLiteral("No savings today yet."), c.NoSavingsText) << c.What << ": " << qPrintable(today);
        EXPECT_EQ(f->TotalGroup->isVisible(), c.TotalShown) << c.What;
        if (!c.NoSavingsText) {
            // The numbers are expected in plain digits, 2000 without a thousands separator, since
            // QString::number adds none.
            EXPECT_TRUE(today.startsWith(QString::number(c.Phrases) + QStringLiteral(" phrases with ") +
                                         QString::number(c.TodayChars)))
                << qPrintable(today);
            EXPECT_TRUE(today.contains(QStringLiteral("min"))) << qPrintable(today);
            EXPECT_TRUE(today.contains(QStringLiteral("worth"))) << "money at the hourly rate";
        }
    }
    Counters(200 * 2, 200 * 2, 19);
    auto f = Open();
    f->grab().save(QStringLiteral("/tmp/stats_window.png"));
}

// An edit of a field has to run the whole way: into fStats, through the recomputation and back
// into the label, all within the setValue call.
TEST_F(StatsWindow, RatesChangeTheEstimateAndTheResetsKeepTheirValues)
{
    // 2000 characters at 200 a minute are 600 s. Halving the speed below doubles that to 1200 s,
    // the 20 minutes expected in the label.
    Counters(2000, 2000, 0);
    auto f = Open();
    EXPECT_EQ(fRecomputes, 0) << "filling the fields is no change";
    EXPECT_EQ(f->SpeedEdit->value(), 200);
    f->SpeedEdit->setValue(100);
    EXPECT_EQ(fStats.Speed, 100);
    EXPECT_EQ(fStats.TodayTimeSaved, 1200);
    EXPECT_TRUE(f->TodayLbl->text().contains(QStringLiteral("20 min"))) << qPrintable(f->TodayLbl->text());
    // QSpinBox pulls a value outside its range to the nearest bound, so 5 arrives in fStats as 20.
    f->SpeedEdit->setValue(5);
    EXPECT_EQ(fStats.Speed, 20) << "held to the field's range";
    // Set by hand just before the click, so the later check proves that the reset clears the mark
    // and not that it was never set.
    fStats.Measured = true;
    f->ResetSpeedBtn->click();
    EXPECT_EQ(fStats.Speed, 120) << "the setting's default, not the field's 40";
    EXPECT_EQ(f->SpeedEdit->value(), 120);
    EXPECT_FALSE(fStats.Measured);
    EXPECT_FALSE(f->ResetBtn->isVisible()) << "only with -resetstat";
    f->MoneyEdit->setValue(60);
    EXPECT_EQ(fStats.Loan, 60);

    // Set before the second window is opened; the first one was opened without it and keeps its
    // button hidden.
    fHost.CanReset = true;
    auto g = Open();
    ASSERT_TRUE(g->ResetBtn->isVisible());
    // fAnswer is still false here, so this reset does not depend on a yes from AskYesNo. The label
    // must follow at once, without the window being opened again.
    g->ResetBtn->click();
    EXPECT_EQ(fStats.TodayChars, 0);
    EXPECT_EQ(g->TodayLbl->text(), QStringLiteral("No savings today yet."));
}

// The answer decides only whether the stored statistics are deleted. The box ends up unticked
// after a no as well as after a yes.
TEST_F(StatsWindow, SwitchingOffAsksAboutTheStoredStatisticsAndEscapeKeepsTheChoice)
{
    for (bool answer : {false, true}) {
        fAnswer = answer;
        // Both passes share one fixture, so the count of the first must not leak into the second.
        fDeletes = 0;
        auto f = Open();
        ASSERT_TRUE(f->DoStatsCheck->isChecked());
        f->DoStatsCheck->click();
        EXPECT_FALSE(f->DoStatsCheck->isChecked());
        EXPECT_EQ(fDeletes, answer ? 1 : 0);
        EXPECT_FALSE(f->SpeedEdit->isEnabled());
        // A plain QDialog treats Escape as reject. This form has to report Accepted, so that a
        // caller acting on accepted dialogs still picks up the unticked box from DoStatsChecked().
        QTest::keyClick(f.get(), Qt::Key_Escape);
        EXPECT_EQ(f->result(), QDialog::Accepted) << "Escape closes as OK";
        EXPECT_FALSE(f->DoStatsChecked());
    }
    fHost.CanConfigGlobal = false;
    auto f = Open();
    // The list type is spelled out because the four pointers have different classes and no common
    // type could be deduced. isEnabled() can be asked of ResetBtn even though it is hidden here.
    for (QWidget *w : std::initializer_list<QWidget *>{f->SpeedEdit, f->MoneyEdit, f->DoStatsCheck, f->ResetBtn})
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    EXPECT_TRUE(f->TodayLbl->isEnabled()) << "the values stay readable";
}

namespace
{

// Starts real main windows on a prepared home directory. A second StartWindow on the same fHome
// acts as a restart, because it finds the settings the first window left.
class StatsMainWindow : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no window is started on a home
    // that could not be prepared.
    void SetUp() override { ASSERT_TRUE(fHome.Prepare()); }
    // Log is not a member and outlives the test. It is switched off here while fHome still exists,
    // since members are destroyed after TearDown.
    void TearDown() override { Log.SetActive(false); }
    test::TWindowHome fHome;
};

} // namespace

// Follows the counts from the road's callbacks into the tray's statistics, the window, the switch
// and the settings. The inner block ends the first window before the second one starts.
TEST_F(StatsMainWindow, TheRoadsOutputCountsAndTheCountersOutliveARestart)
{
    {
        auto w = fHome.StartWindow();
        TMainExpansion &road = w->Expansion();
        ASSERT_TRUE(road.fDoStats) << "a new user's config keeps statistics on";
        // The road reports through these two callbacks; both must have been set by the window, or
        // the calls below would throw on an empty function.
        ASSERT_TRUE(road.UpdateStatsChars && road.UpdateStatsPhrases);
        road.UpdateStatsChars(1000);
        for (int i = 0; i < 10; ++i)
            road.UpdateStatsPhrases();
        // Zero characters must change nothing: the count stays at 1000.
        road.UpdateStatsChars(0);
        const TTypingStats &s = w->Tray().TypingStats();
        EXPECT_EQ(s.TodayChars, 1000);
        EXPECT_EQ(s.TotalPhrases, 10);
        // The new config's rate of 120 a minute: 8 min, less 30 s.
        EXPECT_EQ(s.TodayTimeSaved, 8 * 60 - 30);

        // The window opened from the ribbon shows them; Escape keeps the switch.
        QString shown;
        // The action opens a modal form, so trigger() does not return until that form is closed.
        // The timer runs inside the form's own event loop, reads the label and closes it. It must
        // be started before trigger(), or nothing would end the wait.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *form = qobject_cast<TStatsForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            poll.stop();
            // The text is copied before Escape is sent, because the form may be gone once it has
            // closed.
            shown = form->TodayLbl->text();
            form->grab().save(QStringLiteral("/tmp/stats_from_window.png"));
            QTest::keyClick(form, Qt::Key_Escape);
        });
        poll.start();
        w->findChild<QAction *>(QStringLiteral("StatsAct"))->trigger();
        // 450 s are seven and a half minutes, and the text shows the whole ones.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("10 phrases with 1000 characters saved you 7 min")))
            << qPrintable(shown);
        EXPECT_TRUE(w->Tray().DoStatistics());

        // Switching off has to reach three places: the road's own flag, the stored setting and the
        // savings, which drop to 0.
        w->Tray().SetDoStatistics(false);
        EXPECT_FALSE(road.fDoStats);
        EXPECT_FALSE(w->Settings().Bool(QStringLiteral("Phrase File"), QStringLiteral("DoSQLStats")));
        EXPECT_EQ(w->Tray().TypingStats().TodayTimeSaved, 0);
        EXPECT_EQ(w->Tray().TypingStats().TodayChars, 1000) << "switching off keeps the counters";
        // Switched on again before saving. Otherwise the restarted window would read the setting
        // as off and show no savings, and the last check would fail.
        w->Tray().SetDoStatistics(true);
        w->SaveSettings(QString(), true);
    }
    auto w = fHome.StartWindow();
    EXPECT_EQ(w->Tray().TypingStats().TodayChars, 1000);
    EXPECT_EQ(w->Tray().TypingStats().TotalChars, 1000);
    EXPECT_EQ(w->Tray().TypingStats().TodayPhrases, 10);
    EXPECT_EQ(w->Tray().TypingStats().TodayTimeSaved, 8 * 60 - 30);
}

// The counters reach the settings file a moment after they change, with no
// exit and no save of the settings: a program killed then loses at most the
// uses of that moment.
TEST_F(StatsMainWindow, TheCountersReachTheSettingsFileWithoutAnExit)
{
    auto w = fHome.StartWindow();
    TMainExpansion &road = w->Expansion();
    const QString config = SettingsFileToWrite(w->Settings().Context());
    // Opens the file anew on every call, so it sees what is on disk and not what the window holds
    // in memory. The default of -1 tells a missing key from a stored 0.
    const auto stored = [&](const char *Name) {
        TXMLConfigFile ini(config, QStringLiteral("utf-8"), kSettingsSkeleton);
        return ini.ReadInteger(QStringLiteral("Statistics"), QLatin1String(Name), -1);
    };
    for (int i = 0; i < 10; ++i)
        road.UpdateStatsPhrases();
    road.UpdateStatsChars(120);
    QDeadlineTimer deadline(30000);
    // qWait keeps handling events, so the window can go on with its delayed write; a plain sleep
    // would block it. The loop watches one key, so the other two must be in the file by the time
    // this one reads 10. After 30 s the checks run anyway and report the values found.
    while (stored("TotalPhrases9") != 10 && !deadline.hasExpired())
        QTest::qWait(50);
    EXPECT_EQ(stored("TotalPhrases9"), 10);
    EXPECT_EQ(stored("TotalChars"), 120);
    EXPECT_EQ(stored("TodayPhrases"), 10);
}

// Sends actions through the whole chain, from SQLUpdateStats over the writer into an SQLite file,
// then closes the writer and reads the rows back with a connection of its own.
TEST_F(StatsMainWindow, ItemActionsReachTheStatisticsDatabaseWithTheirDescriptionOnce)
{
    auto w = fHome.StartWindow();
    TQozFile *file = w->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_NE(file, nullptr);
    TCustomQozData *phrase = test::AddItem(file, dtPhrase, "counted");
    ASSERT_NE(phrase, nullptr);
    // Without a writer nothing is queued and the description stays due.
    ASSERT_EQ(w->Stats().StatsWriter(), nullptr);
    w->Stats().SQLUpdateStats(phrase, 5);
    EXPECT_TRUE(phrase->DescNeedUpdate());

    // Locals are destroyed in reverse order, so this directory is removed before the window goes.
    // The writer is therefore shut down explicitly further below, while the database file still
    // exists.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("stats.db"));
    // The writer must exist as soon as SetValue returns, as no events are handled before the next
    // check.
    w->Settings().SetValue(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase"), QStringLiteral("02|") + db);
    ASSERT_NE(w->Stats().StatsWriter(), nullptr) << "the setting starts the writer";
    w->Stats().StatsWriter()->WorkWait = 20;
    // One deadline of 20 s covers both waits, the one for the connection and the later one for the
    // file id.
    QDeadlineTimer until(20000);
    while (!w->Stats().SQLStatsConnected && !until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(w->Stats().SQLStatsConnected) << qPrintable(Log.LogStrings().join(QLatin1Char(10)).right(2000));
    // The first action with a writer present takes the description along and clears the due mark.
    // The next action of the same phrase must not send it again, which the query for exactly one
    // description row checks.
    w->Stats().SQLUpdateStats(phrase, 5, 2, QStringLiteral("editor"));
    EXPECT_FALSE(phrase->DescNeedUpdate());
    w->Stats().SQLUpdateStats(phrase, 6);
    // An item of the last-used folder, a special file of kind 1.
    TExtendedFile *last = w->PhraseFiles()->MainFile().EnsureLastItemsFolder();
    ASSERT_NE(last, nullptr);
    TCustomQozData *used = test::AddItem(last, dtPhrase, "used");
    ASSERT_NE(used, nullptr);
    w->Stats().SQLUpdateStats(used, 7);
    // An action without an item is valid: it is stored too, with fid left NULL.
    w->Stats().SQLUpdateStats(nullptr, 9, 1, QStringLiteral("no item"));
    // A phrase chosen in a form's phrase list counts as used.
    ASSERT_TRUE(OnMacroPhraseEmbedded) << "the window installs the forms' phrase-use hook";
    TCustomQozData *listed = test::AddItem(file, dtPhrase, "from a form");
    ASSERT_NE(listed, nullptr);
    // Goes through the global hook and not through SQLUpdateStats directly. It must arrive as
    // action 5 with actiondata 2 for this phrase, which the last query looks for.
    OnMacroPhraseEmbedded(listed, 2);
    while (w->Stats().StatsWriter()->FileIdLookups() < 1 && !until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Sleeps in this thread only, which leaves the writer time to work off its queue before it is
    // shut down.
    QThread::msleep(300);
    w->Stats().DeInitSQLStatsServer(false);
    EXPECT_EQ(w->Stats().StatsWriter(), nullptr);
    EXPECT_FALSE(Log.LogStrings().join(QLatin1Char(10)).contains(QStringLiteral("SQL Stats Error")));

    TAnyDBData r;
    ASSERT_EQ(r.OpenStatsDatabase(db, StatsDBVersion, {}, {}, {}, false, dtSQLite, false, false), 0);
    // Returns the first column of the first row, so it serves for reading a single parenttype as
    // well as for counts.
    const auto count = [&](const QString &Sql) {
        r.Query.ClearParams();
        r.Query.Open(Sql);
        return r.Query.AsInteger(0, -1);
    };
    const QString id = phrase->IDStr();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM descriptions WHERE name = 'counted' AND dataid = '%1'").arg(id)),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM actions WHERE action = 5 AND dataid = '%1' AND "
                                   "parenttype = 0 AND actiondata = 2 AND actiondatastr = 'editor' AND fid IS NOT NULL")
                        .arg(id)),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM actions WHERE action = 6")), 1);
    // An item of the last-used folder is stored with parenttype 2, while the phrase of the main
    // file above has 0.
    EXPECT_EQ(count(QStringLiteral("SELECT parenttype FROM actions WHERE action = 7")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM actions WHERE action = 9 AND fid IS NULL")), 1);
    // The phrase counted first also has a row with action 5 and actiondata 2; only the dataid
    // tells the two apart.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM actions WHERE action = 5 AND dataid = '%1' AND actiondata = 2")
                        .arg(listed->IDStr())),
              1);
}

TEST(StatusTexts, ADictionaryNamesItsLanguageOnlyWhenALocaleMatches)
{
    EXPECT_EQ(DictionaryLanguageName(QStringLiteral("en_US")), QStringLiteral("English (United States)"));
    // What follows language and country is ignored, so "de_DE_frami" is named like "de_DE".
    EXPECT_EQ(DictionaryLanguageName(QStringLiteral("de_DE_frami")), QStringLiteral("German (Germany)"));
    // The match starts at the front of the name: "hyph_de" ends in a language code but gets no
    // name. The result is then empty, not the raw file name.
    for (const char *none : {"", "xx_YY", "hyph_de"})
        EXPECT_EQ(DictionaryLanguageName(QLatin1String(none)), QString()) << none;
}

// A new user starts with the dictionary of their language, not the first by
// name ("de_BE" sorts before "de_DE" and "en_US").
TEST(StatusTexts, ANewUserStartsWithTheDictionaryOfTheirLanguage)
{
    // The expected numbers are positions in this list: 0 is de_BE, 1 de_DE, 2 de_LU and 3 en_US.
    const QStringList installed = {QStringLiteral("de_BE"), QStringLiteral("de_DE"),
                                   QStringLiteral("de_LU"), QStringLiteral("en_US")};
    // The rows show the order of choice. An exact match wins, with ".UTF-8" ignored: de_LU gives
    // 2. Then comes the language's main country: de-AT gives 1, not 0. The user's second language
    // comes before English: fr-FR with de-DE gives 1, fr-FR alone 3. Without English the first
    // entry is taken, and an empty list gives -1.
    const struct {
        QStringList Dicts, Languages;
        int Expected;
    } cases[] = {
        {installed, {QStringLiteral("C")}, 3},
        {installed, {QStringLiteral("en-GB"), QStringLiteral("en")}, 3},
        {installed, {QStringLiteral("de-AT"), QStringLiteral("de")}, 1},
        {installed, {QStringLiteral("de_LU.UTF-8")}, 2},
        {installed, {QStringLiteral("de_CH@euro")}, 1},
        {installed, {QStringLiteral("fr-FR"), QStringLiteral("de-DE")}, 1},
        {installed, {QStringLiteral("fr-FR")}, 3},
        {{QStringLiteral("de_BE"), QStringLiteral("de_LU")}, {QStringLiteral("de-AT")}, 0},
        {{QStringLiteral("de_BE"), QStringLiteral("de_LU")}, {QStringLiteral("fr-FR")}, 0},
        {{QStringLiteral("de_DE_frami"), QStringLiteral("en_GB")}, {QStringLiteral("en-US")}, 1},
        {{}, {QStringLiteral("en-US")}, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DefaultDictionaryIndex(c.Dicts, c.Languages), c.Expected)
            << c.Languages.join(u',').toStdString() << " among "
            << c.Dicts.join(u',').toStdString();
}
