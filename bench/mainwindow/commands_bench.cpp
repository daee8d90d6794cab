// Commands of the main window around files and statistics, each against the
// bare work it is built on, in the same run:
// - dropping 1,000 text files answered "for all" once, against creating the
//   1,000 phrases of their texts directly;
// - the shared statistics of a phrase file read back (through the
//   statistics writer's connection, 100,000 and 200,000 action rows),
//   against stepping the bare select over the same rows.
#include "common/offscreen_app.h" // bench/
#include "database/any_db_data.h"
#include "database/db_errors.h"
#include "editors/item_dialogs.h"
#include "foundation/logger.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/tray/stats_commands.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/input_dialogs.h"
#include "window_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace bvx;

namespace
{

constexpr int kDropFiles = 1000;

// The window, phrase file and text files that both drop benchmarks work on. Files and Texts run in
// parallel: Texts[i] is the content of Files[i], so the direct benchmark stores the same texts
// that the drop reads from disk.
struct TDropBench {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TQozFile *File = nullptr;
    QTemporaryDir Dir;
    QStringList Files, Texts;
    TDropBench()
    {
        bench::OffscreenApp();
        Home.Prepare();
        Wnd = Home.StartWindow();
        File = Home.AddFile(*Wnd, QStringLiteral("Drops"), QStringLiteral("drops.qzp"));
        for (int i = 0; i < kDropFiles; ++i) {
            // The number is padded to four digits, so 7 gives note0007.txt.
            const QString name = Dir.filePath(QStringLiteral("note%1.txt").arg(i, 4, 10, QChar(u'0')));
            QFile f(name);
            // The QFile is local to the pass and closes at its end, so the text is written out
            // before a benchmark drops the file.
            f.open(QIODevice::WriteOnly);
            const QString text = QStringLiteral("Text of the note number %1, a line of a letter.").arg(i);
            f.write(text.toUtf8());
            Files << name;
            Texts << text;
        }
        // The drop question: the content, the same for all files.
        SetModalRunner([](QDialog &d) {
            // Answers the dialog from code, since nobody is there to click. A dialog of another
            // type is named on stderr and cancelled, which then shows up as a wrong phrase count
            // in the benchmark.
            auto *a = qobject_cast<TDDActDlg *>(&d);
            if (!a) {
                fprintf(stderr, "unexpected dialog %s\n", d.metaObject()->className());
                return int(mrCancel);
            }
            d.show();
            a->ContentBtn->setChecked(true);
            a->SameActCheck->setChecked(true);
            a->OKBtn->click();
            d.hide();
            return d.result();
        });
    }
    // Gives each pass an empty target at the end of the file. The caller deletes it again, so that
    // the file does not grow from pass to pass.
    TCustomQozFolder *NewFolder()
    {
        return File->InsertNew(File->LastChild(), dtFolder, QStringLiteral("Target"), QString(), false)->AsFolder();
    }
};

TDropBench &Drops()
{
    // Built on the first call and shared by both drop benchmarks. They call this before their
    // timed loop, so writing the files and starting the window are not measured.
    static TDropBench b;
    return b;
}

void BM_DropTextFilesForAll(benchmark::State &State)
{
    TDropBench &b = Drops();
    for (auto _ : State) {
        State.PauseTiming();
        ClearExtActions();
        TCustomQozFolder *folder = b.NewFolder();
        State.ResumeTiming();
        const QList<TCustomQozData *> made = b.Wnd->NewItems().ProcDroppedFiles(b.Files, folder, nullptr);
        // The clock stops before the folder is deleted, so removing the 1,000 phrases does not
        // count as part of the drop.
        State.PauseTiming();
        folder->Delete(false);
        if (made.size() != kDropFiles) {
            State.SkipWithError(QStringLiteral("the drop made %1 phrases of %2 files")
                                    .arg(made.size())
                                    .arg(kDropFiles)
                                    .toStdString()
                                    .c_str());
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kDropFiles);
}
// Real time is used, so waiting for the disk counts as well as processor time.
BENCHMARK(BM_DropTextFilesForAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreatePhrasesDirectly(benchmark::State &State)
{
    TDropBench &b = Drops();
    const QString user = b.Wnd->PhraseFiles()->MainFile().GetUserName();
    for (auto _ : State) {
        State.PauseTiming();
        TCustomQozFolder *folder = b.NewFolder();
        State.ResumeTiming();
        // Each phrase goes in after the one made before it, which keeps the order of Texts; null
        // serves for the first one, when the folder is still empty.
        TCustomQozData *after = nullptr;
        for (int i = 0; i < kDropFiles; ++i) {
            auto *p = static_cast<TQozPhrase *>(
                folder->InsertNew(after, dtPhrase, QStringLiteral("Note%1").arg(i), user, true));
            p->SetData(b.Texts.at(i), {}, false, false, {}, {}, nullptr, nullptr, {});
            p->SaveAllSQL(false);
            after = p;
        }
        State.PauseTiming();
        folder->Delete(false);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * kDropFiles);
}
BENCHMARK(BM_CreatePhrasesDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

// A statistics database of Rows runs of the 1,000 phrases of a phrase file,
// in a window whose statistics writer is connected to it, and a copy of it
// for the bare select (the writer holds its file alone).
struct TStatsBench {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TQozFile *File = nullptr;
    QTemporaryDir Dir;
    QString Copy;
    // The key of the phrase file in the files table; the rows in actions refer to it, and the bare
    // select filters by it.
    qint64 Fid = 0;
    // Counts the finished loads reported by OnFileStatsLoaded. Waiting code compares it with an
    // earlier value.
    int Loaded = 0;
    explicit TStatsBench(int Rows)
    {
        bench::OffscreenApp();
        Home.Prepare();
        Wnd = Home.StartWindow();
        File = Home.AddFile(*Wnd, QStringLiteral("Counted"), QStringLiteral("counted.qzp"));
        QStringList ids;
        for (int i = 0; i < 1000; ++i) {
            TCustomQozData *p =
                File->InsertNew(File->LastChild(), dtPhrase, QStringLiteral("P%1").arg(i), QString(), false);
            p->ID();
            ids << p->IDStr();
        }
        const QString db = Dir.filePath(QStringLiteral("stats.db"));
        {
            // This connection lives only in this block and is closed at its end, before the file
            // is copied and before the window is pointed at it.
            TAnyDBData d;
            d.OpenStatsDatabase(db, StatsDBVersion, {}, {}, {}, false, dtSQLite, true, false);
            d.Query.ClearParams();
            d.Query.SetParam(QStringLiteral("g"), File->GetFileGUID().toLower());
            d.Query.ExecSQL(QStringLiteral("INSERT INTO files (guid) VALUES (:g)"));
            // The row just inserted is the one wanted, and its key is the highest in this new
            // database.
            d.Query.Open(QStringLiteral("SELECT MAX(fid) FROM files"));
            Fid = d.Query.AsInteger(0, 0);
            std::vector<std::vector<QVariant>> rows;
            rows.reserve(size_t(Rows));
            // Row r belongs to phrase r % 1000 and takes action r % 4. As 1000 is a multiple of 4,
            // a phrase has the same action in all its rows: rows 1, 1001 and 2001 are all phrase 1
            // with action 11. The day stays within 1 to 28, valid in every month; row 13 gets
            // 2026-02-14.
            static const int actions[] = {5, 11, 12, 6};
            for (int r = 0; r < Rows; ++r)
                rows.push_back({Fid, ids.at(r % 1000), int(dtPhrase), actions[r % 4],
                                QStringLiteral("2026-%1-%2 10:00:00")
                                    .arg(1 + r % 12, 2, 10, QChar(u'0'))
                                    .arg(1 + r % 28, 2, 10, QChar(u'0'))});
            // One transaction spans all the rows; SQLite would otherwise commit each insert on its
            // own, which is far slower.
            d.Transaction.StartTransaction();
            d.Query.SetSQL(QStringLiteral(
                "INSERT INTO actions (fid, dataid, datatype, \"action\", \"date\") VALUES (:a, :b, :c, :d, :e)"));
            d.Query.ExecArray(rows, 1000);
            d.Transaction.Commit();
            d.Database.Close();
        }
        Copy = Dir.filePath(QStringLiteral("copy.db"));
        QFile::copy(db, Copy);
        // Set before the database setting below, so that the first load is not missed. The lambda
        // keeps this, so the object must stay at its address; Stats() holds it through a
        // unique_ptr for that.
        Wnd->Stats().OnFileStatsLoaded = [this] { ++Loaded; };
        Wnd->Settings().SetValue(QStringLiteral("General"), QStringLiteral("SQLStatsDatabase"),
                                 QStringLiteral("02|") + db);
        // Waits at most 30 seconds. If nothing has loaded by then, Loaded stays 0 and
        // BM_LoadFileSQLStats skips itself.
        QDeadlineTimer until(30000);
        // Connecting reads the file's statistics once.
        while (Loaded == 0 && !until.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TStatsBench &Stats(int Rows)
{
    // One fixture for each row count, built on first use and shared by both statistics benchmarks:
    // 100000 and 200000 give two windows, each with its own database.
    static std::map<int, std::unique_ptr<TStatsBench>> benches;
    auto &b = benches[Rows];
    if (!b)
        b = std::make_unique<TStatsBench>(Rows);
    return *b;
}

void BM_LoadFileSQLStats(benchmark::State &State)
{
    TStatsBench &b = Stats(int(State.range(0)));
    if (b.Loaded == 0) {
        State.SkipWithError("the statistics writer did not connect");
        return;
    }
    for (auto _ : State) {
        // Taken before the load is asked for, so a report that arrives during the call itself also
        // ends the wait below.
        const int before = b.Loaded;
        b.Wnd->Stats().LoadFileSQLStats(b.File);
        // The result is reported through the callback, so the events are run until the counter
        // moves; the time measured reaches up to that report.
        while (b.Loaded == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_LoadFileSQLStats)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareStatsSelect(benchmark::State &State)
{
    TStatsBench &b = Stats(int(State.range(0)));
    TAnyDBData d;
    // Opened once outside the loop, so connecting is not part of the measured time.
    d.OpenStatsDatabase(b.Copy, StatsDBVersion, {}, {}, {}, false, dtSQLite, false, false);
    for (auto _ : State) {
        d.Query.ClearParams();
        d.Query.SetParam(QStringLiteral("fid"), b.Fid);
        d.Query.Open(QStringLiteral("SELECT dataid, \"action\", \"date\" FROM actions WHERE fid = :fid"));
        qint64 n = 0;
        // Reads the action column of every row, so that each is really fetched. For 100,000 rows
        // the sum is 25,000 times 5 + 11 + 12 + 6, which is 850,000.
        for (; !d.Query.Eof(); d.Query.Next())
            n += d.Query.AsInteger(1, 0);
        benchmark::DoNotOptimize(n);
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_BareStatsSelect)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
