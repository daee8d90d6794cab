// The phrase-file work of the main window against the bare calls beneath it:
// loading a 50,000-phrase file with the window's file-event handlers and
// without them; the metadata clean-up of 20,000 formatted phrases against
// the bare SetDataStream loop that stores the same texts; and "Save all" of
// ten modified files against their ten SaveFile calls.
#include "common/offscreen_app.h" // bench/
#include "mainwindow/detail/bulk_conversions.h"
#include "mainwindow/files/file_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_commands.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "window_home.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

constexpr int kLoadPhrases = 50000, kFormatted = 20000, kSavedFiles = 10;

const QByteArray kWithInfo = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\author Someone}"
                             "{\\company Somewhere}}{\\*\\generator Writer;}\\f0 Kept "
                             "\\b words\\b0\\par}";

struct TFilesWindow {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TQozFile *Big = nullptr, *Formatted = nullptr;
    QList<TQozFile *> Saved;
    QList<TQozPhrase *> Phrases;
    QByteArray Stripped;

    TFilesWindow()
    {
        bench::OffscreenApp();
        Home.Prepare();
        SetMessageSink([](QWidget *, const QString &, const QString &, int) { return IDYES; });
        Wnd = Home.StartWindow();
        TMainFile &main = Wnd->PhraseFiles()->MainFile();
        main.BeginUpdate();
        // The file loaded again and again, saved once.
        Big = Home.AddFile(*Wnd, QStringLiteral("Big"), QStringLiteral("big.qzp"));
        for (int f = 0; f < kLoadPhrases / 1000; ++f) {
            TCustomQozFolder *folder = Big->InsertNew(Big->LastChild(), dtFolder,
                                                      QStringLiteral("Folder %1").arg(f), QString(), false)
                                           ->AsFolder();
            for (int i = 0; i < 1000; ++i)
                static_cast<TQozPhrase *>(folder->InsertNew(folder->LastChild(), dtPhrase,
                                                            QStringLiteral("Phrase %1").arg(i),
                                                            QString(), false))
                    ->SetData(QStringLiteral("Text %1 of %2").arg(i).arg(f), {}, false, false, {}, {},
                              nullptr, nullptr, {});
        }
        // Formatted phrases with metadata.
        Formatted = Home.AddFile(*Wnd, QStringLiteral("Formatted"), QStringLiteral("formatted.qzp"));
        for (int f = 0; f < kFormatted / 1000; ++f) {
            TCustomQozFolder *folder = Formatted->InsertNew(Formatted->LastChild(), dtFolder,
                                                            QStringLiteral("Folder %1").arg(f),
                                                            QString(), false)
                                           ->AsFolder();
            for (int i = 0; i < 1000; ++i)
                Phrases << static_cast<TQozPhrase *>(folder->InsertNew(
                    folder->LastChild(), dtPhrase, QStringLiteral("Phrase %1").arg(i), QString(), false));
        }
        // Ten files of 1,000 phrases each.
        for (int s = 0; s < kSavedFiles; ++s) {
            TQozFile *file = Home.AddFile(*Wnd, QStringLiteral("Saved %1").arg(s),
                                          QStringLiteral("saved%1.qzp").arg(s));
            for (int i = 0; i < 1000; ++i)
                file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("Phrase %1").arg(i), QString(),
                                false);
            Saved << file;
        }
        main.EndUpdate();
        main.AcceptChanges();
        Stripped = StripRTFMetadata(kWithInfo);
        test::SettleEvents();
    }
    // Every formatted phrase holds its metadata again (not timed).
    void PutMetadata()
    {
        for (TQozPhrase *p : Phrases)
            p->SetDataStream(QStringLiteral("Kept words"), kWithInfo, false, false, {}, {}, nullptr,
                             nullptr, {});
    }
    // Each of the ten files changed (not timed).
    void ModifySaved(int64_t Run)
    {
        // Only the ten files wait to be saved.
        for (TQozFile *f : {Big, Formatted})
            if (f->Modified())
                f->SaveFile();
        for (TQozFile *f : Saved)
            if (TCustomQozData *first = f->FirstChild())
                first->SetDescription(QStringLiteral("Phrase run %1").arg(Run));
    }
};

// Never destroyed: the window outlives the benchmarks' application object.
TFilesWindow &Data()
{
    static auto *data = new TFilesWindow;
    return *data;
}

void LoadBig(benchmark::State &State, bool Handlers)
{
    TFilesWindow &d = Data();
    TMainFile &main = d.Wnd->PhraseFiles()->MainFile();
    for (auto _ : State) {
        TMainFileEvents kept;
        if (!Handlers) {
            kept = main.Events;
            main.Events = TMainFileEvents{};
        }
        const bool ok = d.Big->LoadFile(false);
        if (!Handlers)
            main.Events = kept;
        if (!ok) {
            State.SkipWithError("the file did not load");
            break;
        }
    }
    State.counters["phrases"] = kLoadPhrases;
}

void BM_LoadWithFileEvents(benchmark::State &State)
{
    LoadBig(State, true);
}
BENCHMARK(BM_LoadWithFileEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadWithoutFileEvents(benchmark::State &State)
{
    LoadBig(State, false);
}
BENCHMARK(BM_LoadWithoutFileEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemoveMetadata(benchmark::State &State)
{
    TFilesWindow &d = Data();
    for (auto _ : State) {
        State.PauseTiming();
        d.PutMetadata();
        State.ResumeTiming();
        if (d.Wnd->ItemCommands().RemoveMetadata(false) < kFormatted) {
            State.SkipWithError("not every phrase was rewritten");
            break;
        }
    }
}
BENCHMARK(BM_RemoveMetadata)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSetDataStreamLoop(benchmark::State &State)
{
    TFilesWindow &d = Data();
    for (auto _ : State) {
        State.PauseTiming();
        d.PutMetadata();
        State.ResumeTiming();
        for (TQozPhrase *p : d.Phrases)
            p->SetDataStream(p->GetPlainText(false), d.Stripped, false, false, {}, {}, nullptr,
                             nullptr, p->StoredHTML());
    }
}
BENCHMARK(BM_BareSetDataStreamLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveAll(benchmark::State &State)
{
    TFilesWindow &d = Data();
    int64_t run = 0;
    for (auto _ : State) {
        State.PauseTiming();
        d.ModifySaved(run++);
        State.ResumeTiming();
        d.Wnd->FileCommands().SaveActExecute();
    }
}
BENCHMARK(BM_SaveAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TenSaveFileCalls(benchmark::State &State)
{
    TFilesWindow &d = Data();
    int64_t run = 1000000;
    for (auto _ : State) {
        State.PauseTiming();
        d.ModifySaved(run++);
        State.ResumeTiming();
        for (TQozFile *f : d.Saved)
            f->SaveFile();
    }
}
BENCHMARK(BM_TenSaveFileCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
