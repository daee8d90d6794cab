// The sync log window over a log of 100,000 rows (1,000 runs of 100 rows,
// each starting with its run marker): filling the list (LoadLog) against
// stepping the same select over the same rows and reading its fields.
#include "common/offscreen_app.h" // bench/
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/files/sync_log_dialog.h"
#include "mainwindow/frame/main_window.h"
#include "phrasefiles/file_queries.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "window_home.h"

#include <benchmark/benchmark.h>

#include <QTreeWidget>

#include <memory>

using namespace bvx;

namespace
{

constexpr int kRows = 100000;

struct TLogWindow {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TQozFile *File = nullptr;
    std::unique_ptr<TSyncLogDlg> Dlg;

    TLogWindow()
    {
        bench::OffscreenApp();
        Home.Prepare();
        Wnd = Home.StartWindow();
        File = Wnd->PhraseFiles()->MainFile().MainPhraseFile();
        test::ExecOn(File, QStringLiteral("DELETE FROM synclog"));
        test::ExecOn(File,
                     QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                         "INSERT INTO synclog (act, id, \"desc\", datatype, filename, uuid, uname, syncdate) "
                         "SELECT CASE WHEN i % 100 = 1 THEN -1 ELSE i % 4 END, 'ABCDEF01|' || i, "
                         "'Phrase ' || i, 4, 'f.qozdbupd', 'BBBBBBBB', 'HOST\\ben', "
                         "strftime('%Y-%m-%d %H:%M:%S', '2026-01-01', '+' || (i / 100) || ' minutes') FROM n")
                         .arg(kRows));
        Dlg = std::make_unique<TSyncLogDlg>();
        Dlg->FileAlive = [](const TQozFile *) { return true; };
        Dlg->SetCurFile(File);
    }
};

TLogWindow &Window()
{
    static TLogWindow *w = new TLogWindow;
    return *w;
}

// The window's own select, stepped with every field read: what the list is
// made from.
void BM_SyncLogBareSelect(benchmark::State &state)
{
    TLogWindow &w = Window();
    qint64 rows = 0;
    for (auto _ : state) {
        TDBQuery *q = w.File->Query();
        q->ClearParams();
        q->SetParam(QStringLiteral("from"), 0);
        q->Open(QStringLiteral("SELECT rowid, act, id, \"desc\", uname, syncdate FROM synclog WHERE "
                               "rowid > :from ORDER BY rowid"));
        rows = 0;
        for (; !q->Eof(); q->Next()) {
            benchmark::DoNotOptimize(q->AsInteger(0, 0));
            benchmark::DoNotOptimize(q->AsInteger(1, 0));
            benchmark::DoNotOptimize(q->AsString(2));
            benchmark::DoNotOptimize(q->AsString(3));
            benchmark::DoNotOptimize(q->AsString(4));
            benchmark::DoNotOptimize(q->Field(5));
            ++rows;
        }
        q->Close();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SyncLogBareSelect)->Unit(benchmark::kMillisecond);

void BM_SyncLogLoadLog(benchmark::State &state)
{
    TLogWindow &w = Window();
    for (auto _ : state)
        w.Dlg->LoadLog(0);
    state.counters["rows"] = double(w.Dlg->LogTree->topLevelItemCount());
}
BENCHMARK(BM_SyncLogLoadLog)->Unit(benchmark::kMillisecond);

} // namespace
