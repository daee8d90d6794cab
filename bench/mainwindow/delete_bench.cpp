// Emptying a big folder of a SQLite phrase database: the 10,000 phrases of
// one folder selected in the phrase list and deleted for good, against a bare
// DELETE of the same rows with the same condition plus their removal from
// memory. Each run works on a fresh copy of the same database.
#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "mainwindow/item_moves.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/db_file_store.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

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

constexpr int kItems = 10000;

QApplication &App()
{
    static int argc = 1;
    static char name[] = "bench_mainwindow";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct TBigFolder {
    QTemporaryDir Dir;
    TEventMonitor Monitor;
    TTriggerRegistrySink Sink{Monitor};
    TDatabaseFileStore Store;
    std::unique_ptr<TPhraseViews> Views;
    std::unique_ptr<TMainFile> Main;
    std::unique_ptr<TItemMoves> Moves;
    QString Template;
    TQozFile *File = nullptr;
    TCustomQozFolder *Folder = nullptr;

    TBigFolder()
    {
        App();
        Services().triggers = &Sink;
        FileServices().DataFolder = Dir.path() + u'/';
        FileServices().database = &Store;
        RegisterPhraseFileKind();
        Views = std::make_unique<TPhraseViews>();
        Main = std::make_unique<TMainFile>(Views->DirTreeAdapter(), Views->PhraseTreeAdapter(),
                                           QStringLiteral("bench"), QString(), QString());
        Main->AfterConstruction();
        Views->SetMainFile(Main.get());
        Moves = std::make_unique<TItemMoves>(*Views);
        Moves->MainFile = [this] { return Main.get(); };
        // The database with its big folder, written once.
        Template = Dir.filePath(QStringLiteral("template.qozdb"));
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
        const QString work = Dir.filePath(QStringLiteral("work.qozdb"));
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
        Folder->LoadSQLChildren(false);
        return Folder->Count() == kItems;
    }

    void SelectAll()
    {
        Views->OpenFolderInTree(Folder);
        QTreeView *v = Views->PhrasesTree();
        const QModelIndex first = Views->ListModel().IndexOfNode(Folder->FirstChild());
        const QModelIndex last = Views->ListModel().IndexOfNode(Folder->LastChild());
        v->selectionModel()->select(QItemSelection(first, last),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    }
};

TBigFolder &Data()
{
    static TBigFolder data;
    return data;
}

void BM_DeleteBigFolderContent(benchmark::State &State)
{
    TBigFolder &d = Data();
    for (auto _ : State) {
        State.PauseTiming();
        if (!d.Reset()) {
            State.SkipWithError("no database");
            break;
        }
        d.SelectAll();
        State.ResumeTiming();
        d.Moves->DeleteSelectedItems(TPhraseViews::ttPhrasesTree, true);
        if (d.Folder->Count() != 0)
            State.SkipWithError("not deleted");
    }
}
BENCHMARK(BM_DeleteBigFolderContent)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareDeleteAndRemoval(benchmark::State &State)
{
    TBigFolder &d = Data();
    for (auto _ : State) {
        State.PauseTiming();
        if (!d.Reset()) {
            State.SkipWithError("no database");
            break;
        }
        d.SelectAll();
        State.ResumeTiming();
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
BENCHMARK(BM_BareDeleteAndRemoval)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
