// The merge before a save: a file of 20,000 nodes open in one program while
// another saved a copy with 1,000 differences (500 phrases changed, 250 added,
// 250 deleted). The whole merge (reading the disk copy, comparing, applying)
// against reading the disk copy alone; the peak memory of a merge against
// that of holding one file, each measured in a child process.

#include "file_fixture.h" // tests/phrasefiles, on the include path

#include <benchmark/benchmark.h>

#include <QThread>

#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace bvx;
using namespace bvx::test;

namespace {

constexpr int kFolders = 200;
constexpr int kPerFolder = 99; // with the folders: 20,000 nodes

long StatusKiB(const char *key)
{
    // The key must carry its colon, as in "VmRSS:". From "VmRSS:   5120 kB" stol skips the blanks,
    // stops at the unit and gives 5120; a key that is not found gives 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}

void ResetPeak()
{
    // On Linux this write sets VmHWM back to the present resident size. The temporary stream is
    // closed at the end of the statement, so the reset is done before the caller goes on.
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Shared {
    // Must stay above path, whose initialiser uses it.
    FileFixture fx;
    QString path = fx.Path(QStringLiteral("shared.qzp"));
    QByteArray before, after; // the file as A read it, and as B saved it

    Shared()
    {
        FileServices().CheckMergeFile = nullptr;
        TQozFile *w = fx.NewFile(QStringLiteral("Shared"));
        w->SetLocationPath(path);
        const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
        for (int f = 0; f < kFolders; ++f) {
            auto *folder = static_cast<TCustomQozFolder *>(
                w->Add(dtFolder, QStringLiteral("Folder %1").arg(f), QString(), false));
            for (int i = 0; i < kPerFolder; ++i)
                FileFixture::AddPhrase(folder, QStringLiteral("Phrase %1.%2").arg(f).arg(i),
                                       QStringLiteral("Text of phrase %1.%2, long enough to be a phrase").arg(f).arg(i));
        }
        // Done before the save, so that the hour-old dates are in the bytes kept as before.
        Stamp(w, old);
        w->SaveFile();
        before = FileFixture::ReadAll(path);
        // B: 500 changed, 250 deleted, 250 added.
        TQozFile *b = fx.NewFile(QString());
        b->SetLocationPath(path);
        b->LoadFile(false);
        int n = 0;
        for (TCustomQozData *folder = b->FirstChild(); folder; folder = folder->NextData()) {
            auto *fo = folder->AsFolder();
            if (!fo)
                continue;
            TCustomQozData *c = fo->FirstChild();
            for (int k = 0; k < 5 && c; ++k, c = c->NextData()) {
                if (k < 2 || n >= 500) { // changed
                    static_cast<TQozPhrase *>(c)->SetData(QStringLiteral("changed by B"), {}, false, false, {}, {},
                                                          nullptr, nullptr, {});
                    c->SetModDate(QDateTime::currentDateTimeUtc().addSecs(5));
                }
                ++n;
            }
        }
        int deleted = 0, added = 0;
        for (TCustomQozData *folder = b->FirstChild(); folder; folder = folder->NextData()) {
            auto *fo = folder->AsFolder();
            if (!fo || !fo->LastChild())
                continue;
            if (deleted < 250) {
                // The last phrase goes before new ones are added, so it is always one that A has
                // too. The changes above touch only the first five of a folder's 99, so no phrase
                // is both changed and deleted.
                fo->LastChild()->Delete(false);
                ++deleted;
            }
            // Two to a folder, so the first 125 folders take all 250.
            for (int k = 0; k < 2 && added < 250; ++k, ++added)
                FileFixture::AddPhrase(fo, QStringLiteral("new %1").arg(added), QStringLiteral("added by B"));
        }
        QThread::msleep(5);
        b->SaveFile();
        after = FileFixture::ReadAll(path);
        b->Delete(true);
        w->Delete(true);
    }

    static void Stamp(TCustomQozFolder *f, const QDateTime &when)
    {
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
            c->ID();
            c->SetCreateDate(when);
            c->SetModDate(when);
            if (TCustomQozFolder *sub = c->AsFolder())
                Stamp(sub, when);
        }
    }

    // A with the old copy open and one change of its own, the new copy on disk.
    TQozFile *OpenA()
    {
        // Puts the old copy back, since the last call left the new one on the disk.
        FileFixture::WriteAll(path, before);
        TQozFile *a = fx.NewFile(QString());
        a->SetLocationPath(path);
        a->LoadFile(false);
        FileFixture::AddPhrase(a, QStringLiteral("from A"), QStringLiteral("a"));
        QThread::msleep(2);
        // Only after the load: written earlier, A would read B's version and have nothing of B's
        // left to merge.
        FileFixture::WriteAll(path, after);
        return a;
    }
};

Shared &Data()
{
    static Shared s;
    return s;
}

// Peak resident growth of Work, in a child process.
long PeakKiB(const std::function<void()> &Prepare, const std::function<void()> &Work)
{
    int fds[2];
    long peak = 0;
    if (pipe(fds) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        // Runs before the base is read, so what it allocates is not counted as growth.
        Prepare();
        // Hands freed heap pages back to the system; otherwise Work could fill pages that are
        // already resident and its use would not show.
        malloc_trim(0);
        const long base = StatusKiB("VmRSS:");
        ResetPeak();
        Work();
        long r = StatusKiB("VmHWM:") - base;
        (void)!write(fds[1], &r, sizeof r);
        // Leaves without running static destructors, so the shared fixture is torn down by the
        // parent alone.
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes the read return with
    // nothing, and peak stays 0.
    close(fds[1]);
    (void)!read(fds[0], &peak, sizeof peak);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return peak;
}

void BM_LoadDiskCopy(benchmark::State &state)
{
    Shared &s = Data();
    FileFixture::WriteAll(s.path, s.after);
    // Static, as the library may call the benchmark several times to settle the number of rounds;
    // the child is measured once.
    static const long peak = PeakKiB([] {}, [&s] {
        TQozFile *r = s.fx.NewFile(QString());
        r->SetLocationPath(s.path);
        r->LoadFile(false);
    });
    for (auto _ : state) {
        state.PauseTiming();
        TQozFile *r = s.fx.NewFile(QString());
        r->SetLocationPath(s.path);
        state.ResumeTiming();
        r->LoadFile(false);
        state.PauseTiming();
        r->Delete(true);
        state.ResumeTiming();
    }
    state.counters["peak_KiB"] = double(peak);
}
BENCHMARK(BM_LoadDiskCopy)->Unit(benchmark::kMillisecond);

void BM_CheckMergeFile(benchmark::State &state)
{
    Shared &s = Data();
    TQozFile *probe = nullptr;
    // probe is set and used in the child alone; the parent's stays null.
    static const long peak = PeakKiB([&] { probe = s.OpenA(); }, [&] { probe->CheckMergeFile(); });
    bool merged = true;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh A for each round, since the merge changes the file it is called on.
        TQozFile *a = s.OpenA();
        state.ResumeTiming();
        // The call stands left of the &&, so it runs in every round, even after one that merged
        // nothing.
        merged = a->CheckMergeFile() && merged;
        state.PauseTiming();
        a->Delete(true);
        state.ResumeTiming();
    }
    if (!merged)
        state.SkipWithError("nothing was merged");
    state.counters["peak_KiB"] = double(peak);
}
BENCHMARK(BM_CheckMergeFile)->Unit(benchmark::kMillisecond);

} // namespace
