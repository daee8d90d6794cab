// Shared phrase files in the local cloud folders: the walk for their hub
// files, which of them are offered, and the window's scan as the user meets
// it (one at a time, a notice after an automatic scan, an offer after a
// manual one, the question when nothing is found).
#include "mainwindow/files/cloud_scan.h"
#include "mainwindow/files/cloud_sync.h"
#include "mainwindow/files/found_files_dialog.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/window_home.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <QTest>
#include <functional>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Makes an empty file and the folders above it; a file already there is emptied. That is enough
// for the scan, which finds these files without any content.
void Touch(const QString &Path)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

// The names cover both sides of each rule: an ending in capitals is found, another ending is not,
// and a dot at the start hides a file as well as a whole folder.
TEST(CloudScan, TheWalkFindsHubFilesToTwelveLevelsAndSkipsDotNames)
{
    QTemporaryDir one, two;
    const QString a = one.path();
    Touch(a + QStringLiteral("/team.qzi"));
    Touch(a + QStringLiteral("/Shared/Sales.QZI"));
    Touch(a + QStringLiteral("/Shared/notes.qzp"));
    Touch(a + QStringLiteral("/.cache/hidden.qzi"));
    Touch(a + QStringLiteral("/.dot.qzi"));
    // Level 11 is entered, level 12 is not.
    QString deep = a;
    // Builds one chain of folders, d1 inside the root, d2 inside d1 and so on, with a file in
    // each. The root and d1 to d11 make the twelve levels searched, so at11.qzi is found and
    // at12.qzi is not.
    for (int level = 1; level <= 12; ++level) {
        deep += QStringLiteral("/d%1").arg(level);
        Touch(deep + QStringLiteral("/at%1.qzi").arg(level));
    }
    Touch(two.path() + QStringLiteral("/second.qzi"));

    // The empty root in the middle must be passed over without ending the walk, or second.qzi
    // would be missing.
    const QStringList found = ScanCloudFolders({a, QString(), two.path()});
    QStringList names;
    for (const QString &f : found)
        names << QFileInfo(f).fileName();
    // Both lists are sorted the same way, because the order inside a folder is not part of the
    // check. As text, "at10.qzi" comes before "at2.qzi".
    names.sort();
    QStringList expected{QStringLiteral("Sales.QZI"), QStringLiteral("second.qzi"),
                         QStringLiteral("team.qzi")};
    for (int level = 1; level <= 11; ++level)
        expected << QStringLiteral("at%1.qzi").arg(level);
    expected.sort();
    EXPECT_EQ(names, expected);
    // Full paths, the folders in the order given.
    EXPECT_TRUE(found.contains(a + QStringLiteral("/team.qzi")));
    EXPECT_EQ(QFileInfo(found.last()).fileName(), QStringLiteral("second.qzi"));
    // A root that does not exist gives an empty list and no failure.
    EXPECT_TRUE(ScanCloudFolders({one.filePath(QStringLiteral("missing"))}).isEmpty());
}

// Tests the choice alone, without a window or a disk: the paths are plain text, and whether a file
// is open is answered by a function passed in.
TEST(CloudScan, OnlyFilesNotOpenAndInAnAutomaticScanNotReportedBeforeAreOffered)
{
    const QStringList found{QStringLiteral("/c/a.qzi"), QStringLiteral("/c/b.qzi"),
                            QStringLiteral("/c/open.qzi")};
    // True for a file that is not open. It rejects open.qzi, which is why no case expects that
    // one, not even the manual scan.
    const auto free = [](const QString &P) { return !P.endsWith(QLatin1String("open.qzi")); };
    // With a.qzi reported, an automatic scan leaves b.qzi to offer; a manual scan ignores the
    // reported list and offers both.
    struct Case {
        const char *What;
        QStringList Reported;
        bool Manual;
        QStringList Offer;
    } cases[] = {
        {"first automatic scan", {}, false, {"/c/a.qzi", "/c/b.qzi"}},
        {"automatic, one reported", {"/c/a.qzi"}, false, {"/c/b.qzi"}},
        {"automatic, all reported", {"/c/a.qzi", "/c/b.qzi"}, false, {}},
        {"manual offers the reported again",
         {"/c/a.qzi", "/c/b.qzi"},
         true,
         {"/c/a.qzi", "/c/b.qzi"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CloudFilesToOffer(found, c.Reported, c.Manual, free), c.Offer) << c.What;
}

// Drives the real window's scan over a temporary folder holding one hub file. Progress is followed
// through the log and the status bar, and questions are recorded and answered with no.
class CloudScanWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // The file is there before any window starts, so the first scan already has something to
        // find.
        Touch(fCloud.path() + QStringLiteral("/Team/team.qzi"));
        // The log is shared by the tests of the run; lines before this mark belong to others and
        // are left out by OwnLog.
        fLogStart = Log.LogStrings().size();
    }
    void TearDown() override
    {
        // The window goes while the members its callbacks use still exist.
        fWnd.reset();
        Log.SetActive(false);
    }
    // A window whose scan searches the test's cloud folder; Scan is the
    // command-line switch of the automatic scan.
    void Start(bool Scan)
    {
        // The switch is passed as a command-line option, so whether automatic scans are allowed is
        // settled when the window is built.
        fWnd = std::make_unique<TqozMWnd4>(
            fHome.Options(Scan ? QStringList{QStringLiteral("-sfp")} : QStringList{}));
        // Answering no keeps a question from leading on to another dialog.
        fWnd->AskUser = [this](const QString &Q) {
            fQuestions << Q;
            return false;
        };
        fWnd->ShowMessage = [](const QString &) {};
        // Set before the window is told it is ready, because the automatic scan can start from
        // then on and would otherwise miss the test's folder.
        fWnd->CloudSync().CloudScanRoots = [this] { return QStringList{fCloud.path()}; };
        fWnd->FormCreate();
        fWnd->show();
        fWnd->WMWindowReady();
    }
    // Writes a shared phrase file of one phrase at Path with the window's
    // own file code, then unloads it again, so that it is found, not open.
    void WriteSharedFile(const QString &Path, const QString &Phrase)
    {
        // The file is built as an entry of the window's own list, since saving is done by the
        // entry itself.
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        auto *file = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Shared"), QString(), false));
        ASSERT_NE(file, nullptr);
        file->SetLocationPath(Path);
        file->InsertNew(file->LastChild(), dtPhrase, Phrase, QStringLiteral("text"), false);
        file->SetModified(true);
        // Saving replaces an empty file left at Path by Touch with one that can be opened.
        ASSERT_TRUE(file->SaveFile());
        // Takes the entry out of the list; the file on disk stays and can be opened again by its
        // path.
        file->Delete(true);
    }
    // The open phrase file at Path, if any.
    TQozFile *OpenFileAt(const QString &Path)
    {
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        // Looks at the direct entries of the main file and passes over those that are not phrase
        // files. Paths are compared as text, so Path must be spelled just as the entry gives it.
        for (TCustomQozData *d = main.FirstChild(); d; d = d->NextData())
            if (auto *f = dynamic_cast<TQozFile *>(d); f && f->GetCurrentFile(false) == Path)
                return f;
        return nullptr;
    }
    // Runs Act on the found-files window once it shows modally.
    void WhenFoundFilesShow(std::function<void(TFoundFilesDlg *)> Act)
    {
        // Has to be called before the step that opens the dialog, since that step blocks until the
        // dialog closes; the timer goes on firing in the dialog's own event loop. As a child of
        // the window it is removed with it if no dialog ever comes.
        auto *poll = new QTimer(fWnd.get());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, Act] {
            if (auto *d = qobject_cast<TFoundFilesDlg *>(QApplication::activeModalWidget())) {
                // Stopped before Act runs, so that events handled during its clicks cannot start
                // it a second time.
                poll->deleteLater();
                poll->stop();
                Act(d);
            }
        });
        poll->start();
    }
    QString OwnLog() const { return Log.LogStrings().mid(fLogStart).join(QLatin1Char(10)); }
    void WaitScanEnd()
    {
        // Waits up to ten seconds while events go on being handled, and returns at once if no scan
        // is running. The extra round afterwards gives work queued at the end of the scan its
        // turn.
        QTRY_VERIFY_WITH_TIMEOUT(!fWnd->CloudSync().DropBoxScanRunning(), 10000);
        QCoreApplication::processEvents();
    }
    test::TWindowHome fHome;
    QTemporaryDir fCloud;
    qsizetype fLogStart = 0;
    std::unique_ptr<TqozMWnd4> fWnd;
    QStringList fQuestions;
};

// Follows one file through its life: found, announced, dismissed, kept quiet, offered by hand,
// then joined by a second file.
TEST_F(CloudScanWindow, AnAutomaticScanShowsItsNoticeOnceUntilNewFilesComeAndOneScanRunsAtATime)
{
    Start(true);
    // The first-ready moment starts the automatic scan.
    QTRY_VERIFY_WITH_TIMEOUT(OwnLog().contains(QStringLiteral("First ready")), 10000);
    EXPECT_EQ(OwnLog().count(QStringLiteral("Cloud scan started")), 1) << OwnLog().toStdString();
    WaitScanEnd();
    const QString team = fCloud.path() + QStringLiteral("/Team/team.qzi");
    EXPECT_EQ(fWnd->CloudSync().NewCloudFiles(), team);
    // More requests while one runs, a manual one too, start nothing.
    fWnd->CloudSync().StartDropBoxScan(false);
    fWnd->CloudSync().StartDropBoxScan(false);
    fWnd->CloudSync().StartDropBoxScan(true);
    // Two in all: the scan at startup and the first of the three requests. The other two came
    // while it ran and were dropped, not queued.
    EXPECT_EQ(OwnLog().count(QStringLiteral("Cloud scan started")), 2) << OwnLog().toStdString();
    WaitScanEnd();
    // The dropped manual request does not turn the running scan into a manual one, so no dialog
    // opens.
    EXPECT_FALSE(OwnLog().contains(QStringLiteral("Found files offered")));
    EXPECT_EQ(fWnd->CloudSync().NewCloudFiles(), team);
    // The hint mode reads 5 while the cloud notice stands and 0 once it is gone.
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 5);
    auto *text = fWnd->statusBar()->findChild<QLabel *>(QStringLiteral("StatusText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(QStringLiteral("cloud folder")))
        << text->text().toStdString();
    fWnd->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                      QStringLiteral("/cloud_notice.png"));

    // Closing the notice counts the files as reported: the next automatic
    // scan finds nothing new and shows no notice.
    fWnd->StatusBar().WMNoticeDismissed();
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
    // The reported files are kept in the settings; the next automatic scan leaves out what is
    // listed here.
    EXPECT_EQ(fWnd->Settings().Str(QStringLiteral("Dialogs"), QStringLiteral("LastCloudFiles")),
              team);
    fWnd->CloudSync().StartDropBoxScan(false);
    WaitScanEnd();
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
    // The scan did run and the file is still in the folder, but being reported it no longer counts
    // as new.
    EXPECT_TRUE(fWnd->CloudSync().NewCloudFiles().isEmpty());
    // A manual scan offers them again at once, a new file brings the notice back.
    QStringList offered;
    // Set up before the scan starts, because the offer opens while WaitScanEnd is handling events.
    WhenFoundFilesShow([&](TFoundFilesDlg *d) {
        // Read before cancelling: the found files are ticked from the start, without a click.
        offered = d->GetSelectedFiles();
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    });
    fWnd->CloudSync().StartDropBoxScan(true);
    WaitScanEnd();
    EXPECT_EQ(fWnd->CloudSync().NewCloudFiles(), team);
    EXPECT_EQ(offered, QStringList{team});
    EXPECT_TRUE(fQuestions.isEmpty());
    Touch(fCloud.path() + QStringLiteral("/Other/other.qzi"));
    fWnd->CloudSync().StartDropBoxScan(false);
    WaitScanEnd();
    // The new file stands alone: team.qzi is still in the reported list, which the cancelled
    // manual offer did not clear.
    EXPECT_EQ(fWnd->CloudSync().NewCloudFiles(), fCloud.path() + QStringLiteral("/Other/other.qzi"));
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 5);
}

// The same request is made with and without the manual flag in a window started without the
// switch.
TEST_F(CloudScanWindow, WithoutItsSwitchOnlyAManualScanRunsAndFindingNothingAsks)
{
    Start(false);
    fWnd->CloudSync().StartDropBoxScan(false);
    // No waiting is needed here: a refused request returns without having started anything.
    EXPECT_FALSE(fWnd->CloudSync().DropBoxScanRunning());
    EXPECT_EQ(OwnLog().count(QStringLiteral("Cloud scan started")), 0);
    // Leaves the folder without hub files, so the manual scan comes back empty.
    QFile::remove(fCloud.path() + QStringLiteral("/Team/team.qzi"));
    fWnd->CloudSync().StartDropBoxScan(true);
    WaitScanEnd();
    EXPECT_EQ(fQuestions.size(), 1);
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
    // The question was answered with no, so the command for opening a cloud file must not have
    // been passed on.
    EXPECT_FALSE(fWnd->ForwardedActions().contains(QStringLiteral("OpenCloudFileActExecute")));
}

TEST_F(CloudScanWindow, TheNoticeOffersTheFoundFilesAndOpensTheTickedOne)
{
    Start(true);
    // The scan starts from the event loop some time after Start returns. Without waiting for its
    // log line, WaitScanEnd could see no scan running and return too early.
    QTRY_VERIFY_WITH_TIMEOUT(OwnLog().contains(QStringLiteral("Cloud scan started")), 10000);
    WaitScanEnd();
    ASSERT_EQ(fWnd->StatusBar().StatusBarHintMode(), 5);
    const QString team = fCloud.path() + QStringLiteral("/Team/team.qzi");
    // The scan found an empty file; it now gets real content at the same path, so the dialog's OK
    // has something to open.
    WriteSharedFile(team, QStringLiteral("Team greeting"));
    // Makes sure the file found open further down was opened by the dialog and not left over from
    // writing it.
    ASSERT_EQ(OpenFileAt(team), nullptr);

    // A click on the notice (not on its link) shows the found file ticked,
    // with the box for not being told again after this automatic scan.
    QStringList rows;
    // Both start as false, so the checks below fail if the dialog never shows.
    bool ticked = false, notAgainShown = false;
    WhenFoundFilesShow([&](TFoundFilesDlg *d) {
        // Column 0 holds the path and column 2 the kind of file; they are joined with a bar for
        // the comparison.
        for (int i = 0; i < d->FilesList->topLevelItemCount(); ++i)
            rows << d->FilesList->topLevelItem(i)->text(0) + u'|' +
                        d->FilesList->topLevelItem(i)->text(2);
        ticked = d->GetSelectedFiles() == QStringList{team};
        notAgainShown = !d->NotAgainCheck->isHidden();
        d->grab().save(qEnvironmentVariable("BVX_SHOTS", fHome.Home.path()) +
                       QStringLiteral("/found_files.png"));
        QTest::mouseClick(d->OkBtn, Qt::LeftButton);
    });
    auto *text = fWnd->statusBar()->findChild<QLabel *>(QStringLiteral("StatusText"));
    ASSERT_NE(text, nullptr);
    // Five pixels from the right edge at half height, past the link in the text: in a label 300
    // wide and 20 high that is the point 295, 10. The dialog has been shown and closed by the time
    // the click returns.
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 5, text->height() / 2));
    EXPECT_EQ(rows,
              QStringList{fCloud.path() + QStringLiteral("/Team/team.qzi|Shared phrase file")});
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(notAgainShown);
    TQozFile *opened = OpenFileAt(team);
    ASSERT_NE(opened, nullptr) << OwnLog().toStdString();
    ASSERT_NE(opened->FirstChild(), nullptr);
    // The phrase can only come from disk here, since the entry that wrote it was deleted.
    EXPECT_EQ(opened->FirstChild()->Description(), QStringLiteral("Team greeting"));
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
    // The opened file is known: the next automatic scan does not tell of it.
    EXPECT_EQ(fWnd->Settings().Str(QStringLiteral("Dialogs"), QStringLiteral("LastCloudFiles")),
              team);
    fWnd->CloudSync().StartDropBoxScan(false);
    WaitScanEnd();
    EXPECT_EQ(fWnd->StatusBar().StatusBarHintMode(), 0);
}

// One scan at the start supplies the found file, and the three ways of cancelling are then played
// through on it.
TEST_F(CloudScanWindow, CancelledOffersAreKnownOnlyWithTheBoxAndAManualOfferHasNoBox)
{
    Start(true);
    QTRY_VERIFY_WITH_TIMEOUT(OwnLog().contains(QStringLiteral("Cloud scan started")), 10000);
    WaitScanEnd();
    ASSERT_EQ(fWnd->StatusBar().StatusBarHintMode(), 5);
    const QString team = fCloud.path() + QStringLiteral("/Team/team.qzi");
    const QString known = QStringLiteral("Dialogs"), key = QStringLiteral("LastCloudFiles");
    // Manual and NotAgain are what the case does; BoxShown and Known are what must follow. A
    // cancelled offer counts as reported in the one case where the box was ticked.
    struct Case {
        const char *What;
        bool Manual, NotAgain;
        bool BoxShown, Known;
    } cases[] = {
        {"cancelled from the notice", false, false, true, false},
        {"cancelled with the box", false, true, true, true},
        {"cancelled after a manual scan", true, false, false, false},
    };
    for (const Case &c : cases) {
        // Emptied for each case, or the path stored by the second one would still be there when
        // the third expects none.
        fWnd->Settings().SetValue(known, key, QString());
        bool boxShown = false;
        WhenFoundFilesShow([&](TFoundFilesDlg *d) {
            boxShown = !d->NotAgainCheck->isHidden();
            // Clicks near the left edge, where the box itself is, and before Cancel, which closes
            // the dialog.
            if (c.NotAgain)
                QTest::mouseClick(d->NotAgainCheck, Qt::LeftButton, {},
                                  QPoint(5, d->NotAgainCheck->height() / 2));
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        });
        // Brings up the offer for the files already found, without a new scan, and returns once
        // the dialog is closed.
        fWnd->CloudSync().DoCloudFound(c.Manual);
        EXPECT_EQ(boxShown, c.BoxShown) << c.What;
        EXPECT_EQ(fWnd->Settings().Str(known, key) == team, c.Known) << c.What;
        // Cancelling opens nothing, with the box or without it.
        EXPECT_EQ(OpenFileAt(team), nullptr) << c.What;
    }
}
