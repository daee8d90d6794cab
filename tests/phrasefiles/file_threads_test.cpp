/*
 * Checks how status reports and file checks reach a phrase file. Both tests that depend on
 * delivery pump the application's events through WaitFor, because results come in while the main
 * thread runs its event loop. The pending count and the shutdown state belong to TFileCheckThread
 * as a whole, not to one file, so the check test resets them at both ends.
 */
#include "file_fixture.h"

#include "phrasefiles/file_threads.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Processes events until the condition holds (at most 5 s).
bool WaitFor(const std::function<bool()> &done)
{
    // The condition is tested before the clock and once more on return, so one that becomes true
    // in the last round still counts.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(StatusRelay, ReportsArriveInOrderAndStaleOnesAreDropped)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    f->ConnectionServer = QStringLiteral("srv-new:4000");
    std::vector<int> errors;
    fx.main->Events.OnNetworkError = [&](TCustomQozFile *, int id) { errors.push_back(id); };
    std::thread worker([&] {
        for (int id : {1226, 1228, 1236, 1238, 1251})
            f->DoStatus(id, 0, QStringLiteral("srv-new:4000"), 0);
        f->DoStatus(1226, 0, QStringLiteral("srv-old:4000"), 0);
    });
    // The vector has no lock, so the worker must be finished before the main thread reads it.
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return errors.size() >= 5; }));
    // The wait ends at the fifth error; this extra pass would let a wrongly accepted sixth one
    // show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, std::vector<int>({1226, 1228, 1236, 1238, 1251}));
    EXPECT_TRUE(fx.log.contains(QStringLiteral("Message from old connection ignored: srv-old:4000")));
}

TEST(StatusRelay, ReactionsOfTheFile)
{
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    int stateChanges = 0;
    fx.main->Events.OnNetworkFileStateChange = [&](TCustomQozFile *) { ++stateChanges; };

    // Traced for 1227: (1, 1) gives read-only and not busy, (0, 1) gives busy and not read-only.
    f->DoStatusMsg(1227, 1, 1); // read-only wins over busy
    EXPECT_TRUE(f->ReadOnlyFlag());
    EXPECT_FALSE(f->IsBusy());
    EXPECT_GE(stateChanges, 1);
    f->DoStatusMsg(1227, 0, 1);
    EXPECT_FALSE(f->ReadOnlyFlag());
    EXPECT_TRUE(f->IsBusy());
    f->DoStatusMsg(1227, 0, 0);
    f->DoStatusMsg(1229, 0, 0);
    EXPECT_FALSE(f->CanWrite());
    EXPECT_TRUE(f->GetReadOnly(true));
    f->DoStatusMsg(1229, 1, 0);
    f->DoStatusMsg(1239, 0, 0);
    EXPECT_EQ(f->BlockReason(), brServerVersion1239);
    EXPECT_TRUE(f->VersionRefused());
    f->DoStatusMsg(1243, 0, 0);
    EXPECT_EQ(f->CanChangeOK, ncsOK);
    f->DoStatusMsg(1246, 0, 0);
    EXPECT_EQ(f->BlockReason(), brWrongPassword);
    f->DoStatusMsg(9999, 0, 0); // unknown: nothing
    EXPECT_EQ(f->BlockReason(), brWrongPassword);
}

TEST(FileChecks, BlockedFileReloadsWhenItsStorageIsBackAndShutdownStopsDelivery)
{
    TFileCheckThread::ResetForRestart();
    FileFixture fx;
    TQozFile *f = fx.NewFile();
    const QString path = fx.Path(QStringLiteral("late.qzp"));
    f->SetLocationPath(path);
    f->SetBlockReason(brNotReadable);
    // Missing: nothing changes.
    f->StartFileCheck();
    EXPECT_FALSE(f->FileCheckCompleted());
    // No events run between the two starts, so the first check is still pending and the count must
    // stay 1.
    f->StartFileCheck(); // one check at a time
    EXPECT_EQ(TFileCheckThread::PendingCount(), 1);
    ASSERT_TRUE(WaitFor([&] { return f->FileCheckCompleted(); }));
    EXPECT_EQ(f->BlockReason(), brNotReadable);

    // Present: the file loads again.
    TQozFile *source = fx.NewFile(QStringLiteral("Source"));
    FileFixture::AddPhrase(source, QStringLiteral("back"), QString());
    FileFixture::WriteAll(path, source->SaveToArchiveBytes());
    f->StartFileCheck();
    ASSERT_TRUE(WaitFor([&] { return f->FileCheckCompleted(); }));
    EXPECT_EQ(f->BlockReason(), brNone);
    ASSERT_TRUE(f->FirstChild());

    // A file destroyed while its check runs is forgotten.
    TQozFile *gone = fx.NewFile(QStringLiteral("Gone"));
    gone->SetLocationPath(path);
    gone->StartFileCheck();
    gone->Delete(true);
    // The wait uses the global count because the deleted file can no longer be asked.
    ASSERT_TRUE(WaitFor([] { return TFileCheckThread::PendingCount() == 0; }));

    // After shutdown no check starts and none delivers.
    f->SetBlockReason(brNotReadable);
    // A readable archive now lies at this path, so a delivered check would clear the block reason.
    f->StartFileCheck();
    TFileCheckThread::Shutdown();
    QCoreApplication::processEvents();
    EXPECT_EQ(TFileCheckThread::PendingCount(), 0);
    EXPECT_EQ(f->BlockReason(), brNotReadable);
    TQozFile *h = fx.NewFile(QStringLiteral("After"));
    h->StartFileCheck();
    EXPECT_TRUE(h->FileCheckCompleted());
    TFileCheckThread::ResetForRestart();
}
