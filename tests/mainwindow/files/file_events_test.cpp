// The window's answers to the phrase files' load, save and location events,
// on a new user's window (offscreen) and its real phrase database: the
// counters, the version notice, the work done once the main file is loaded,
// and the question about the backups of a file that moves.
#include "mainwindow/files/file_events.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/program_state.h"
#include "mainwindow/window_home.h"

#include "phrasedata/nodes.h"
#include "phrasefiles/file_hooks.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QDir>
#include <QFile>

#include <memory>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class FileEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow(true);
        test::SettleEvents();
        TFileEvents::THooks &h = fWnd->FileEvents().Hooks;
        h.Message = [this](const QString &, const QString &Text, int) {
            fMessages << Text;
            return fAnswer;
        };
        h.CheckFileSizeWarning = [this](TCustomQozFile *) {
            fSizeChecks << QStringLiteral("checked");
        };
        h.OpenWebPage = [](const QString &) {};
    }
    TQozFile *File() { return fWnd->PhraseFiles()->MainFile().MainPhraseFile(); }
    QStringList LogSince(int From) const { return Log.LogStrings().mid(From); }

    test::TWindowHome fHome;
    // The window's hooks write here until the window has gone, at its end too.
    QStringList fMessages, fSizeChecks;
    int fAnswer = IDNO;
    std::unique_ptr<TqozMWnd4> fWnd;
};

TEST_F(FileEvents, TheCountersNeverGoBelowZeroAndLogEachValue)
{
    TFileEvents &e = fWnd->FileEvents();
    struct TStep {
        char Op; // l: start load, L: end load, s: start save, S: end save
        unsigned Loads, Saves;
    };
    // Ends without a start are taken as nothing.
    const std::vector<TStep> steps = {{'L', 0, 0}, {'l', 1, 0}, {'l', 2, 0}, {'L', 1, 0},
                                      {'L', 0, 0}, {'L', 0, 0}, {'S', 0, 0}, {'s', 0, 1},
                                      {'S', 0, 0}, {'S', 0, 0}};
    const int from = Log.LogStrings().size();
    for (const TStep &s : steps) {
        switch (s.Op) {
        case 'l':
            e.FileStartLoad(File());
            break;
        case 'L':
            e.FileEndLoad(File());
            break;
        case 's':
            e.FileStartSave(File());
            break;
        default:
            e.FileEndSave(File());
        }
        EXPECT_EQ(e.LoadCount(), s.Loads) << s.Op;
        EXPECT_EQ(e.SaveCount(), s.Saves) << s.Op;
    }
    const QString log = LogSince(from).join(u'\n');
    for (const char *line :
         {"LoadCount = 1", "LoadCount = 2", "LoadCount = 0", "SaveCount = 1", "SaveCount = 0"})
        EXPECT_TRUE(log.contains(QLatin1String(line))) << line;
    EXPECT_FALSE(log.contains(QStringLiteral("4294967295")));
    // The size warning follows a save only, not an end of saving that had
    // no start.
    EXPECT_EQ(fSizeChecks.size(), 1);
}

TEST_F(FileEvents, ANewerFileAndAnOutdatedDatabaseInOneRunGiveOneVersionNotice)
{
    TFileEvents &e = fWnd->FileEvents();
    TQozFile *f = File();
    for (int reason : {int(brNewerVersion), int(brDatabaseOutdated), int(brNewerVersion)}) {
        f->SetBlockReason(reason);
        e.FileEndLoad(f);
    }
    f->SetBlockReason(brNone);
    EXPECT_EQ(fMessages.size(), 1) << fMessages.join(u'\n').toStdString();
    EXPECT_TRUE(e.VersionNoticeShown());
    // A file without a block reason says nothing.
    fMessages.clear();
    e.FileEndLoad(f);
    EXPECT_TRUE(fMessages.isEmpty());
}

TEST_F(FileEvents, TheMainFilesFirstLoadIsFollowedUpOnlyOnce)
{
    TFileEvents &e = fWnd->FileEvents();
    QStringList done;
    e.Hooks.MainFileLoaded = [&](TCustomQozFile *F) { done << F->Description(); };
    TQozFile *main = File();
    ASSERT_TRUE(main->IsMainFile());
    // Whether the window's own start or this end of loading was the first,
    // a further one finds nothing left to do.
    e.FileEndLoad(main);
    const qsizetype first = done.size();
    EXPECT_LE(first, 1);
    e.FileEndLoad(main);
    e.FileEndLoad(main);
    EXPECT_EQ(done.size(), first) << done.join(u',').toStdString();
}

TEST_F(FileEvents, AFileThatMovesAsksAboutItsBackupsOnlyWhenThereAreAny)
{
    TFileEvents &e = fWnd->FileEvents();
    // A local file of its own, saved, with backups made.
    TQozFile *file = fHome.AddFile(*fWnd, QStringLiteral("Moving"), QStringLiteral("moving.qzp"));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->QozFileType(), ftLocal);
    e.Hooks.BackupCount = [] { return 3; };
    const QString backups = file->GetBackupPath();
    ASSERT_FALSE(backups.isEmpty());
    QDir(backups).removeRecursively();
    struct TCase {
        const char *Name;
        bool BackupsThere;
        int Answer;
        bool Asked, ShouldSave, BackupsKept;
    };
    for (const TCase c : {TCase{"no backup folder", false, IDYES, false, true, false},
                          TCase{"backups, kept", true, IDNO, true, true, true},
                          TCase{"backups, deleted", true, IDYES, true, false, false}}) {
        SCOPED_TRACE(c.Name);
        if (c.BackupsThere) {
            QDir().mkpath(backups);
            QFile b(QDir(backups).filePath(QStringLiteral("moving.qzp.bak")));
            ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        }
        fMessages.clear();
        fAnswer = c.Answer;
        bool shouldSave = !c.ShouldSave;
        e.FileLocationChanged(file, fHome.Home.filePath(QStringLiteral("moving.qzp")),
                              fHome.Home.filePath(QStringLiteral("moved.qzp")), shouldSave);
        EXPECT_EQ(!fMessages.isEmpty(), c.Asked);
        EXPECT_EQ(shouldSave, c.ShouldSave);
        EXPECT_EQ(QDir(backups).exists(), c.BackupsKept);
    }
    // A file that is closed (no new place) is not asked about.
    QDir().mkpath(backups);
    {
        QFile b(QDir(backups).filePath(QStringLiteral("moving.qzp.bak")));
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    }
    fMessages.clear();
    bool closing = false;
    e.FileLocationChanged(file, fHome.Home.filePath(QStringLiteral("moving.qzp")), QString(),
                          closing);
    EXPECT_TRUE(closing);
    EXPECT_TRUE(fMessages.isEmpty());
    EXPECT_TRUE(QDir(backups).exists());
    // Without backups made at all, nothing is asked.
    e.Hooks.BackupCount = [] { return 0; };
    QDir().mkpath(backups);
    QFile b(QDir(backups).filePath(QStringLiteral("moving.qzp.bak")));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    fMessages.clear();
    bool shouldSave = false;
    e.FileLocationChanged(file, QStringLiteral("a"), QStringLiteral("b"), shouldSave);
    EXPECT_TRUE(shouldSave);
    EXPECT_TRUE(fMessages.isEmpty());
}

} // namespace

namespace
{

TEST_F(FileEvents, ExpansionPausesWhileAFileEmptiesAndTheCaptionFollowsItsChanges)
{
    TProgramState &state = fWnd->ProgramState();
    const int disabledBefore = state.DisabledCount();
    int disabledInside = -1;
    // A phrase file clears its items when it loads again; a trigger of its own
    // during that time sees the pause.
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TNetworkEvent before = main.Events.OnClearFileBegin;
    main.Events.OnClearFileBegin = [&](TCustomQozFile *F) {
        if (before)
            before(F);
        disabledInside = state.DisabledCount();
    };
    // The handler of this test goes with it, whatever happens.
    struct TRestore {
        TMainFile &Main;
        TNetworkEvent Before;
        ~TRestore() { Main.Events.OnClearFileBegin = Before; }
    } restore{main, before};
    TQozFile *local = fHome.AddFile(*fWnd, QStringLiteral("Cleared"), QStringLiteral("cleared.qzp"));
    ASSERT_NE(local, nullptr);
    test::AddItem(local, dtFolder, "Kept");
    ASSERT_TRUE(local->SaveFile());
    local->Clear(true);
    EXPECT_GT(disabledInside, disabledBefore);
    EXPECT_EQ(state.DisabledCount(), disabledBefore);
    EXPECT_EQ(fWnd->FileEvents().ClearingDepth(), 0);
    // An end without its begin resumes nothing.
    fWnd->FileEvents().FilesClearEnd(local);
    EXPECT_EQ(state.DisabledCount(), disabledBefore);
    // The caption marks a modified file.
    // (A count the window keeps: the hook still runs while the window ends.)
    auto captionCount = std::make_shared<int>(0);
    int &captions = *captionCount;
    fWnd->FileEvents().Hooks.CaptionChanged = [captionCount] { ++*captionCount; };
    ASSERT_TRUE(local->LoadFile(false));
    const int atLoad = captions;
    test::AddItem(local, dtFolder, "Changed");
    EXPECT_GT(captions, atLoad);
}

} // namespace
