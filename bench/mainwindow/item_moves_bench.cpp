// Copy and paste of 5,000 phrases of a local phrase file through the item
// clipboard's archive, against writing the same file as a .qzp and reading
// it back into a new file.
#include "common/offscreen_app.h" // bench/
#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "mainwindow/items/item_moves.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

constexpr int kItems = 5000;

struct TFiveThousand {
    QTemporaryDir Dir;
    TEventMonitor Monitor;
    TTriggerRegistrySink Sink{Monitor};
    std::unique_ptr<TPhraseViews> Views;
    std::unique_ptr<TMainFile> Main;
    std::unique_ptr<TItemMoves> Moves;
    TQozFile *Source = nullptr;
    TCustomQozFolder *Folder = nullptr, *Target = nullptr;
    QList<TCustomQozData *> Items;
    TFiveThousand()
    {
        bench::OffscreenApp();
        Services().triggers = &Sink;
        FileServices().DataFolder = Dir.path() + u'/';
        RegisterPhraseFileKind();
        Views = std::make_unique<TPhraseViews>();
        Main = std::make_unique<TMainFile>(Views->DirTreeAdapter(), Views->PhraseTreeAdapter(),
                                           QStringLiteral("bench"), QString(), QString());
        Main->AfterConstruction();
        Views->SetMainFile(Main.get());
        Moves = std::make_unique<TItemMoves>(*Views);
        Moves->MainFile = [this] { return Main.get(); };
        Source = AddFile(QStringLiteral("source"));
        Folder =
            Source
                ->InsertNew(Source->LastChild(), dtFolder, QStringLiteral("many"), QString(), false)
                ->AsFolder();
        Main->BeginUpdate();
        for (int i = 0; i < kItems; ++i) {
            auto *p = static_cast<TQozPhrase *>(
                Folder->InsertNew(Folder->LastChild(), dtPhrase, QStringLiteral("phrase %1").arg(i),
                                  QString(), false));
            p->SetData(QStringLiteral("The text of phrase %1, a line of ordinary length.").arg(i),
                       {}, false, false, {}, {}, nullptr, nullptr, {});
            Items << p;
        }
        Main->EndUpdate();
        TQozFile *other = AddFile(QStringLiteral("target"));
        Target =
            other->InsertNew(other->LastChild(), dtFolder, QStringLiteral("into"), QString(), false)
                ->AsFolder();
    }
    TQozFile *AddFile(const QString &Name)
    {
        auto *file = static_cast<TQozFile *>(
            Main->InsertNew(Main->LastChild(), dtFile, Name, QString(), false));
        file->SetLocationPath(Dir.filePath(Name + QStringLiteral(".qzp")));
        file->LoadFile(false);
        return file;
    }
};

TFiveThousand &Data()
{
    static TFiveThousand data;
    return data;
}

void BM_CopyPasteItems(benchmark::State &State)
{
    TFiveThousand &d = Data();
    for (auto _ : State) {
        d.Main->BeginUpdate();
        QString error;
        const QList<TCustomQozData *> pasted =
            d.Moves->PasteArchive(d.Moves->ItemsArchive({d.Folder}), d.Target, nullptr, &error);
        d.Main->EndUpdate();
        if (pasted.size() != 1 || pasted.first()->AsFolder()->Count() != kItems)
            State.SkipWithError("not pasted");
        State.PauseTiming();
        d.Main->BeginUpdate();
        for (TCustomQozData *p : pasted)
            p->Delete(false);
        d.Main->EndUpdate();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_CopyPasteItems)->Unit(benchmark::kMillisecond);

void BM_WriteReadQzpFile(benchmark::State &State)
{
    TFiveThousand &d = Data();
    int n = 0;
    for (auto _ : State) {
        // An unchanged file is not written again: each run writes it.
        d.Source->SetModified(true);
        if (!d.Source->SaveFile() || d.Source->Modified())
            State.SkipWithError("not saved");
        auto *again = static_cast<TQozFile *>(d.Main->InsertNew(
            d.Main->LastChild(), dtFile, QStringLiteral("again %1").arg(++n), QString(), false));
        again->SetLocationPath(d.Source->GetCurrentFile());
        again->LoadFile(false);
        State.PauseTiming();
        again->Delete(true);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_WriteReadQzpFile)->Unit(benchmark::kMillisecond);

} // namespace
