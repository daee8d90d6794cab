// Emptying a big folder of a SQLite phrase database: the phrases of
// one folder selected in the phrase list and deleted for good, against a bare
// DELETE of the same rows with the same condition plus their removal from
// memory. Each run works on a fresh copy of the same database. The same on
// a MariaDB database, whose folder is filled again before each run (needs
// the server of scripts/test.d/20-mariadb.sh; skipped without it).
#include "bench_server_db.h"
#include "common/offscreen_app.h" // bench/
#include "mainwindow/items/item_moves.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "window_home.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

// 1,000 phrases by default, so that a whole benchmark run ends while the
// removal grows faster than the number of items; BVX_BENCH_ITEMS=10000 gives
// the folder of the figures.
const int kItems = qEnvironmentVariableIntValue("BVX_BENCH_ITEMS") > 0
                       ? qEnvironmentVariableIntValue("BVX_BENCH_ITEMS")
                       : 1000;

struct TBigFolder {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TPhraseViews *Views = nullptr;
    TMainFile *Main = nullptr;
    TItemMoves *Moves = nullptr;
    QString Template;
    TQozFile *File = nullptr;
    TCustomQozFolder *Folder = nullptr;

    TBigFolder()
    {
        bench::OffscreenApp();
        Home.Prepare();
        Wnd = Home.StartWindow();
        Views = Wnd->PhraseViews();
        Main = &Wnd->PhraseFiles()->MainFile();
        Moves = Wnd->ItemMoves();
        // The database with its big folder, written once.
        Template = Home.Home.filePath(QStringLiteral("template.qozdb"));
        TQozFile *f = Open(Template);
        auto *folder =
            f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("many"), QString(), false)
                ->AsFolder();
        folder->SaveAllSQL(false);
        Main->BeginUpdate();
        f->BeginChanges(false);
        for (int i = 0; i < kItems; ++i) {
            auto *p = static_cast<TQozPhrase *>(
                folder->InsertNew(folder->LastChild(), dtPhrase, QStringLiteral("phrase %1").arg(i),
                                  QString(), false));
            p->SetData(QStringLiteral("The text of phrase %1, a line of ordinary length.").arg(i),
                       {}, false, false, {}, {}, nullptr, nullptr, {});
            p->SaveAllSQL(true);
        }
        f->EndChanges();
        Main->EndUpdate();
        f->Delete(true);
        Wnd->resize(1100, 700);
        Wnd->show();
        test::SettleEvents();
    }

    TQozFile *Open(const QString &Path)
    {
        auto *file = static_cast<TQozFile *>(Main->InsertNew(
            Main->LastChild(), dtFile, QStringLiteral("phrases"), QString(), false));
        file->SetLocation(QStringLiteral("12|") + Path, ftSQL, true, false);
        return file;
    }

    // A fresh copy of the database, loaded, with its big folder shown in the list.
    bool Reset()
    {
        if (File)
            File->Delete(true);
        File = nullptr;
        const QString work = Home.Home.filePath(QStringLiteral("work.qozdb"));
        QFile::remove(work);
        if (!QFile::copy(Template, work))
            return false;
        File = Open(work);
        Folder = nullptr;
        for (TCustomQozData *d = File->FirstChild(); d; d = d->NextData())
            if (d->Description() == QLatin1String("many"))
                Folder = d->AsFolder();
        if (!Folder)
            return false;
        return Folder->Count() == kItems;
    }

    void SelectAll()
    {
        Views->DirModel().Flush();
        Views->SelectDataNode(Folder, true, true, true);
        test::SettleEvents();
        Views->PhrasesTree()->selectAll();
    }

    // Outside the timing: a fresh copy with the whole folder selected; false
    // (the run marked as failed) when the copy could not be made.
    bool PrepareRun(benchmark::State &State)
    {
        State.PauseTiming();
        if (!Reset()) {
            State.SkipWithError("no database");
            return false;
        }
        SelectAll();
        State.ResumeTiming();
        return true;
    }
};

TBigFolder &Data()
{
    static TBigFolder data;
    return data;
}

// The selected phrases of the folder deleted for good through the window.
template <class TData> void DeleteThroughTheWindow(benchmark::State &State, TData &d)
{
    for (auto _ : State) {
        if (!d.PrepareRun(State))
            break;
        d.Moves->DeleteSelectedItems(TPhraseViews::ttPhrasesTree, true);
        if (d.Folder->Count() != 0) {
            State.SkipWithError("not deleted");
            break;
        }
    }
}

// The same rows deleted by one bare statement, then removed from memory.
template <class TData> void BareDeleteAndRemoval(benchmark::State &State, TData &d)
{
    for (auto _ : State) {
        if (!d.PrepareRun(State))
            break;
        TDBQuery *q = d.File->Query2();
        sqlrows::Prepared(q, QStringLiteral("DELETE FROM data WHERE pid = :pid"));
        q->SetParam(QStringLiteral("pid"), d.Folder->IDStr());
        q->ExecSQL();
        sqlrows::CommitIfActive(q);
        d.Main->BeginUpdate();
        while (TCustomQozData *c = d.Folder->LastChild())
            c->Delete(true);
        d.Main->EndUpdate();
    }
}

void BM_DeleteBigFolderContent(benchmark::State &State)
{
    DeleteThroughTheWindow(State, Data());
}
BENCHMARK(BM_DeleteBigFolderContent)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareDeleteAndRemoval(benchmark::State &State)
{
    BareDeleteAndRemoval(State, Data());
}
BENCHMARK(BM_BareDeleteAndRemoval)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- The same on MariaDB ------------------------------------------------

struct TServerFolder {
    TBigFolder &Window; // its window and helpers; the SQLite files stay
    TMainFile *Main = Window.Main;
    TItemMoves *Moves = Window.Moves;
    TQozFile *File = nullptr;
    TCustomQozFolder *Folder = nullptr;
    QString Error;

    explicit TServerFolder(TBigFolder &W) : Window(W)
    {
        const QString path = bench::MariaDBClientDatabase(QStringLiteral("bvx_delete_"), Error);
        if (path.isEmpty())
            return;
        File = static_cast<TQozFile *>(Window.Main->InsertNew(
            Window.Main->LastChild(), dtFile, QStringLiteral("Team phrases"), QString(), false));
        File->SetLocation(QStringLiteral("0%1|").arg(dtMySQL) + path, ftSQL, true, false);
        if (!File->SQLConnected()) {
            Error = File->LastDBError();
            File = nullptr;
            return;
        }
        Folder =
            File->InsertNew(File->LastChild(), dtFolder, QStringLiteral("many"), QString(), false)
                ->AsFolder();
        Folder->SaveAllSQL(false);
    }

    // The folder filled again with its phrases and shown in the list, all selected.
    bool Refill()
    {
        Window.Main->BeginUpdate();
        File->BeginChanges(false);
        for (int i = Folder->Count(); i < kItems; ++i) {
            auto *p = static_cast<TQozPhrase *>(
                Folder->InsertNew(Folder->LastChild(), dtPhrase, QStringLiteral("phrase %1").arg(i),
                                  QString(), false));
            p->SetData(QStringLiteral("The text of phrase %1, a line of ordinary length.").arg(i),
                       {}, false, false, {}, {}, nullptr, nullptr, {});
            p->SaveAllSQL(true);
        }
        File->EndChanges();
        Window.Main->EndUpdate();
        Window.Main->AcceptChanges();
        if (Folder->Count() != kItems)
            return false;
        Window.Views->DirModel().Flush();
        Window.Views->SelectDataNode(Folder, true, true, true);
        test::SettleEvents();
        Window.Views->PhrasesTree()->selectAll();
        return true;
    }

    bool PrepareRun(benchmark::State &State)
    {
        State.PauseTiming();
        if (!Error.isEmpty() || !File) {
            State.SkipWithError(Error.toStdString().c_str());
            return false;
        }
        if (!Refill()) {
            State.SkipWithError("folder not filled");
            return false;
        }
        State.ResumeTiming();
        return true;
    }
};

TServerFolder &ServerData()
{
    // Never destroyed, as the window it lives in.
    static auto *data = new TServerFolder(Data());
    return *data;
}

void BM_DeleteBigFolderContentMariaDB(benchmark::State &State)
{
    DeleteThroughTheWindow(State, ServerData());
}
// Three runs: each fills the folder again on the server first.
BENCHMARK(BM_DeleteBigFolderContentMariaDB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareDeleteAndRemovalMariaDB(benchmark::State &State)
{
    BareDeleteAndRemoval(State, ServerData());
}
BENCHMARK(BM_BareDeleteAndRemovalMariaDB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
