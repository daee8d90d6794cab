// The sync log window over the log of the phrase database a new user's first
// start makes (offscreen): the runs in turns of colour, the filters by
// description, action, user and own changes, sorting, the last run only, and
// clearing the log.
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/files/sync_log_dialog.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/window_home.h"
#include "phrasefiles/file_queries.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The fixture starts a real main window on a fresh home, replaces the contents of the synclog
// table with ten known rows and routes message boxes to a stored answer. Each test then opens the
// log window through CloudSync, works its controls and compares the listed columns, in order, with
// the rows put in. The expected lists and counts all come from the table in SetUp, with its row
// order, three markers and seven changes, so a change there reaches every test. This struct is one
// such row before it is written.
struct TLogRow {
    int Act;
    const char *Desc, *User, *UUID, *Date;
};

class SyncLogWindow : public ::testing::Test
{
protected:
    // The order matters: the home must be ready before the window takes its options, and the main
    // phrase file is fetched only after FormCreate and WMWindowReady. A failed ASSERT here keeps
    // the test body from running, so the tests use fFile without checking it.
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        DlgFlags[0] = true;
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        // Both hooks are in place before FormCreate, so a question or message during the start
        // gets its answer at once and waits for nobody.
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        // Takes the place of the message box. fAnswer is read at the time of the call, so a test
        // can change the answer between two clicks.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fQuestions << Text;
            return fAnswer;
        });
        const QString own = fFile->FileGUID();
        // Three runs: the first marker starts the log, the next two each
        // start a run in the other colour.
        const TLogRow rows[] = {
            {-1, nullptr, nullptr, nullptr, "2026-01-01 09:59:59"},
            {0, "hello", "HOST\\anna", "own", "2026-01-01 10:00:00"},
            {1, "bye", "HOST\\ben", "BBBBBBBB", "2026-01-01 10:00:00"},
            {-1, nullptr, nullptr, nullptr, "2026-01-02 09:59:59"},
            {2, "thanks", "HOST\\anna", "own", "2026-01-02 10:00:00"},
            {4, "old 50%", "HOST\\benedict", "CCCCCCCC", "2026-01-02 10:00:01"},
            {1, "a_b", "HOST\\ben", "BBBBBBBB", "2026-01-02 10:00:02"},
            {1, "axb", "HOST\\ben", "BBBBBBBB", "2026-01-02 10:00:03"},
            {-1, nullptr, nullptr, nullptr, "2026-01-03 09:59:59"},
            {3, "Hello", "HOST\\ben", "BBBBBBBB", "2026-01-03 10:00:00"},
        };
        // Start from an empty log, so that the counts depend on the rows above alone. The third
        // marker is the ninth insert, which the last-run test counts on.
        test::ExecOn(fFile, QStringLiteral("DELETE FROM synclog"));
        for (const TLogRow &r : rows) {
            // A null pointer becomes a null QVariant, bound as SQL NULL; this is how the markers
            // get no description, user or uuid.
            const auto text = [](const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
            QVariant uuid = text(r.UUID);
            // The GUID of the file is known only at run time, so the table says "own" and it is
            // swapped here. That makes "hello" and "thanks" the changes of this file itself.
            if (uuid == QVariant(QStringLiteral("own")))
                uuid = own;
            test::ExecOn(fFile,
                         QStringLiteral("INSERT INTO synclog (act, id, \"desc\", datatype, "
                                        "filename, uuid, uname, syncdate) VALUES (:a, :id, :d, "
                                        "4, 'f.qozdbupd', :u, :n, :s)"),
                         {{QStringLiteral("a"), r.Act},
                          {QStringLiteral("id"), r.Desc ? QVariant(QStringLiteral("%1|x").arg(own)) : QVariant()},
                          {QStringLiteral("d"), text(r.Desc)},
                          {QStringLiteral("u"), uuid},
                          {QStringLiteral("n"), text(r.User)},
                          {QStringLiteral("s"), QString::fromUtf8(r.Date)}});
        }
    }
    // gtest calls this even after a failed SetUp, when fWnd may still be null; reset() allows
    // that. The sink is removed because its lambda holds this. fFile came from the window and must
    // not be used after the reset.
    void TearDown() override
    {
        SetMessageSink({});
        fWnd.reset();
    }
    // Pending events run before the window is returned, so that a test reads a settled list and
    // layout.
    TSyncLogDlg *Open(bool LastRun = false)
    {
        fWnd->CloudSync().DoSyncLog(fFile, LastRun);
        test::SettleEvents();
        return fWnd->CloudSync().SyncLogWindow();
    }
    // Goes from top to bottom as displayed, so one comparison checks filter, order and number of
    // rows together.
    static QStringList Column(TSyncLogDlg *D, int Col)
    {
        QStringList out;
        for (int i = 0; i < D->LogTree->topLevelItemCount(); ++i)
            out << D->LogTree->topLevelItem(i)->text(Col);
        return out;
    }
    // The picture is for looking at; no test compares it.
    static QString Shot(QWidget *W, const char *Name)
    {
        const QString path = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                             QStringLiteral("/brevantix_%1.png").arg(QLatin1String(Name));
        W->grab().save(path);
        return path;
    }

    // Declared before fWnd and so destroyed after it: the home outlasts the window that works in
    // it.
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    QStringList fQuestions;
    int fAnswer = IDYES;
};

// Ten rows are stored but seven are listed: a marker (act -1) gets no line of its own and only
// separates the runs.
TEST_F(SyncLogWindow, ShowsEveryRunInTurnsOfColourOldestFirst)
{
    TSyncLogDlg *dlg = Open();
    ASSERT_TRUE(dlg);
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colDesc),
              (QStringList{"hello", "bye", "thanks", "old 50%", "a_b", "axb", "Hello"}));
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colAction),
              (QStringList{"New", "Changed", "Deleted", "Moved to trash", "Changed", "Changed",
                           "Moved"}));
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colUser).first(), QStringLiteral("HOST\\anna"));
    // The whole log: it can be cleared, there is no "all runs" choice.
    EXPECT_TRUE(dlg->ClearSyncBtn->isVisibleTo(dlg));
    EXPECT_FALSE(dlg->AllCheck->isVisibleTo(dlg));

    // The first marker keeps the colour, the second and third toggle it: the
    // rows of the middle run differ in background from those around them.
    dlg->resize(700, 400);
    test::SettleEvents();
    // visualItemRect gives viewport coordinates, so the viewport is grabbed; in a picture of the
    // whole tree the header would shift the rows.
    const QImage shot = dlg->LogTree->viewport()->grab().toImage();
    Shot(dlg, "sync_log_runs");
    auto background = [&](int Row) {
        const QRect r = dlg->LogTree->visualItemRect(dlg->LogTree->topLevelItem(Row));
        // The image counts device pixels: at a ratio of 2 the point (1, 10) is read at (2, 20).
        return shot.pixelColor(QPoint(r.left() + 1, r.center().y()) * shot.devicePixelRatio());
    };
    // Rows 0 and 1 are the first run, 2 to 5 the second, 6 the third, which is back in the colour
    // of the first.
    const bool runs[] = {false, false, true, true, true, true, false};
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(dlg->LogTree->topLevelItem(row)->data(0, TSyncLogDlg::RunRole).toBool(),
                  runs[row])
            << row;
        EXPECT_EQ(background(row) == background(0), !runs[row]) << row;
    }
}

TEST_F(SyncLogWindow, FiltersNarrowTheListAndTypedTextMatchesItselfAnywhere)
{
    TSyncLogDlg *dlg = Open();
    ASSERT_TRUE(dlg);
    struct TCase {
        const char *Name;
        int Kind;
        // A text typed, or an entry picked from the list (-1: typed).
        const char *Text;
        // 0 or more picks by position; -2 looks Text up among the offered entries and picks it.
        int Pick;
        QStringList Descs;
    };
    // "ELL" finds both spellings of hello, so case does not count. "a_b" must not bring "axb", as
    // it would if the underscore stood for any character. Picking HOST\ben leaves out
    // HOST\benedict, while typing "ben" brings both.
    const TCase cases[] = {
        {"description part", TSyncLogDlg::fkDescription, "ELL", -1, {"hello", "Hello"}},
        {"percent sign is no wildcard", TSyncLogDlg::fkDescription, "50%", -1, {"old 50%"}},
        {"underscore is no wildcard", TSyncLogDlg::fkDescription, "a_b", -1, {"a_b"}},
        {"action", TSyncLogDlg::fkAction, nullptr, 2, {"thanks"}},
        {"action moved", TSyncLogDlg::fkAction, nullptr, 3, {"Hello"}},
        {"user picked is compared exactly", TSyncLogDlg::fkUser, "HOST\\ben", -2,
         {"bye", "a_b", "axb", "Hello"}},
        {"user typed matches anywhere", TSyncLogDlg::fkUser, "ben", -1,
         {"bye", "old 50%", "a_b", "axb", "Hello"}},
        {"nothing matches", TSyncLogDlg::fkDescription, "zzz", -1, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the unfiltered list, free of what the case before it set.
        dlg->ResetFilterBtn->click();
        dlg->FilterCombo->setCurrentIndex(c.Kind);
        if (c.Pick == -2)
            dlg->FilterValCombo->setCurrentIndex(
                dlg->FilterValCombo->findText(QString::fromUtf8(c.Text)));
        else if (c.Pick >= 0)
            dlg->FilterValCombo->setCurrentIndex(c.Pick);
        else {
            dlg->FilterValCombo->setFocus();
            QTest::keyClicks(dlg->FilterValCombo, QString::fromUtf8(c.Text));
        }
        test::SettleEvents();
        EXPECT_EQ(Column(dlg, TSyncLogDlg::colDesc), c.Descs);
        EXPECT_TRUE(dlg->ResetFilterBtn->isVisibleTo(dlg));
    }
    // The users offered are those of the log.
    dlg->ResetFilterBtn->click();
    // Choosing this kind fills the value list, with each user once although HOST\ben made four of
    // the seven changes.
    dlg->FilterCombo->setCurrentIndex(TSyncLogDlg::fkUser);
    QStringList users;
    for (int i = 0; i < dlg->FilterValCombo->count(); ++i)
        users << dlg->FilterValCombo->itemText(i);
    EXPECT_EQ(users, (QStringList{"HOST\\anna", "HOST\\ben", "HOST\\benedict"}));

    // Own changes: the kind "User" goes (the user filter with it) and comes
    // back at the end when unchecked.
    QTest::mouseClick(dlg->OwnCheck, Qt::LeftButton, {}, QPoint(4, dlg->OwnCheck->height() / 2));
    ASSERT_TRUE(dlg->OwnCheck->isChecked());
    EXPECT_EQ(dlg->FilterCombo->count(), 2);
    // "User" was the chosen kind and is gone, so the choice falls back to the description.
    EXPECT_EQ(dlg->FilterCombo->currentIndex(), int(TSyncLogDlg::fkDescription));
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colDesc), (QStringList{"hello", "thanks"}));
    // The click goes near the left edge, where the box is drawn; the middle of a check box wider
    // than its text can lie outside its click area.
    QTest::mouseClick(dlg->OwnCheck, Qt::LeftButton, {}, QPoint(4, dlg->OwnCheck->height() / 2));
    EXPECT_EQ(dlg->FilterCombo->count(), 3);
    EXPECT_EQ(dlg->FilterCombo->itemText(2), QStringLiteral("User"));
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colDesc).size(), 7);
}

// The first click sorts upwards, the second downwards. "hello" and "Hello" count as equal and keep
// that order both ways, so the downward list is not simply the upward one reversed.
TEST_F(SyncLogWindow, AHeaderClickSortsAndEqualValuesKeepTheLogOrder)
{
    TSyncLogDlg *dlg = Open();
    ASSERT_TRUE(dlg);
    QHeaderView *header = dlg->LogTree->header();
    auto click = [&](int Col) {
        // Ten pixels inside the section, away from the border where a press would resize it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(Col) + 10, header->height() / 2));
        test::SettleEvents();
    };
    click(TSyncLogDlg::colDesc);
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colDesc),
              (QStringList{"a_b", "axb", "bye", "hello", "Hello", "old 50%", "thanks"}));
    click(TSyncLogDlg::colDesc);
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colDesc),
              (QStringList{"thanks", "old 50%", "hello", "Hello", "bye", "axb", "a_b"}));
    // Actions sort by code, not by caption: New (0) comes before Changed (1). The three Changed
    // rows return to log order, bye, a_b, axb, although the sort before had left them as bye, axb,
    // a_b.
    click(TSyncLogDlg::colAction);
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colDesc),
              (QStringList{"hello", "bye", "a_b", "axb", "thanks", "Hello", "old 50%"}));
    // The two rows of one second stay in the order of the log.
    click(TSyncLogDlg::colDate);
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colDesc).mid(0, 2), (QStringList{"hello", "bye"}));
}

// ShowFor lists what follows the given row, not the row itself: after 9 comes only "Hello", the
// tenth, and after 10 nothing, so it returns false.
TEST_F(SyncLogWindow, TheLastRunOnlyAndAnEmptyOneStaysHidden)
{
    TSyncLogDlg *dlg = Open();
    ASSERT_TRUE(dlg);
    dlg->hide();
    // The last run started at the third marker (row 9).
    ASSERT_TRUE(dlg->ShowFor(fFile, 9, true));
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colDesc), QStringList{"Hello"});
    EXPECT_TRUE(dlg->AllCheck->isVisibleTo(dlg));
    EXPECT_FALSE(dlg->ClearSyncBtn->isVisibleTo(dlg));
    QTest::mouseClick(dlg->AllCheck, Qt::LeftButton, {}, QPoint(4, dlg->AllCheck->height() / 2));
    EXPECT_EQ(Column(dlg, TSyncLogDlg::colDesc).size(), 7);
    // Clearing empties the whole log, so the button appears only once all runs are listed.
    EXPECT_TRUE(dlg->ClearSyncBtn->isVisibleTo(dlg));
    Shot(dlg, "sync_log_all_runs");
    // Hidden beforehand, or the last check would see the window still open from the steps above.
    dlg->hide();
    // A run that brought nothing: the window does not appear.
    EXPECT_FALSE(dlg->ShowFor(fFile, 10, true));
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(SyncLogWindow, ClearDeletesEveryRowUpToNowAfterAsking)
{
    // A row stamped with the current second tests the upper end of what a clear takes; the time is
    // UTC.
    test::ExecOn(fFile, QStringLiteral("INSERT INTO synclog (act, \"desc\", syncdate) VALUES (0, "
                                       "'just now', :s)"),
                 {{QStringLiteral("s"),
                   QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    TSyncLogDlg *dlg = Open();
    ASSERT_TRUE(dlg);
    // The seven changes of SetUp and the new one.
    EXPECT_EQ(dlg->LogTree->topLevelItemCount(), 8);
    fAnswer = IDNO;
    dlg->ClearSyncBtn->click();
    EXPECT_EQ(fQuestions.size(), 1);
    // Ten rows of SetUp and the new one: the table also counts the three markers, and a No must
    // leave all of them.
    EXPECT_EQ(test::OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM synclog")).toInt(), 11);
    EXPECT_EQ(dlg->LogTree->topLevelItemCount(), 8);
    fAnswer = IDYES;
    dlg->ClearSyncBtn->click();
    // Asked of the table itself, as an emptied list alone would not prove the deletion. The
    // markers must go too.
    EXPECT_EQ(test::OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM synclog")).toInt(), 0);
    EXPECT_TRUE(dlg->IsEmpty());
    EXPECT_FALSE(dlg->ClearSyncBtn->isVisibleTo(dlg));
}

} // namespace
