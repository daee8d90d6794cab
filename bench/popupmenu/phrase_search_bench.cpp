// Find-box search speed: a collecting search over a big library (50,000
// phrases of about 300 characters) in plain and in query mode, against a
// bare QString::indexOf loop over the same texts.

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/phrase_search.h"

#include "common/offscreen_app.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace bvx {
namespace {

// Member order matters. The sink takes a reference to the monitor, so the monitor is declared
// first. Destruction runs in reverse: main goes while the sink, the monitor and the temporary
// directory still exist.
struct BigLibrary {
    QTemporaryDir dir;
    TEventMonitor monitor;
    TTriggerRegistrySink sink{monitor};
    std::unique_ptr<TMainFile> main;
    TQozFile *file = nullptr;
    QStringList texts;
    BigLibrary()
    {
        // Services keeps a plain pointer to a member of this object, set before any phrase is
        // added. The object must therefore stay where it is, which the static in Library()
        // ensures.
        Services().triggers = &sink;
        FileServices().DataFolder = dir.path() + u'/';
        RegisterPhraseFileKind();
        main = std::make_unique<TMainFile>(nullptr, nullptr, QStringLiteral("bench"), QString(), QString());
        main->AfterConstruction();
        file = static_cast<TQozFile *>(
            main->InsertNew(main->LastChild(), dtFile, QStringLiteral("Big"), QString(), false));
        file->SetLocationPath(dir.filePath(QStringLiteral("big.qzp")));
        file->LoadFile(false);
        const QString filler = QStringLiteral(
            "Thank you for your message about the delivery of the order; we will come back to you "
            "as soon as the warehouse confirms the dates. Kind regards from the customer service "
            "team, who read every letter and answer within two working days, also on holidays. ");
        for (int f = 0; f < 50; ++f) {
            TCustomQozFolder *folder = file->InsertNew(file->LastChild(), dtFolder,
                                                       QStringLiteral("Folder %1").arg(f), QString(), false)
                                           ->AsFolder();
            for (int i = 0; i < 1000; ++i) {
                // The filler is shorter than 280 characters, so left() keeps it whole and each
                // text contains "holidays", the word BM_CollectQuery puts after a minus sign. The
                // suffix makes each text unique: folder 7, phrase 77 ends in " ref 7-77".
                const QString text = filler.left(280) + QStringLiteral(" ref %1-%2").arg(f).arg(i);
                auto *p = static_cast<TQozPhrase *>(folder->InsertNew(
                    folder->LastChild(), dtPhrase, QStringLiteral("Reply %1 %2").arg(f).arg(i), QString(), false));
                p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
                // The same string goes to the phrase and to this list, so the indexOf baseline
                // scans what the searches scan.
                texts << text;
            }
        }
        SearchState().QueryLanguageEnabled = true;
    }
};

BigLibrary &Library()
{
    // One application for every benchmark of the program.
    bench::OffscreenApp();
    // Built on the first call, after the application exists, and shared by the three benchmarks.
    // They call Library() before their loops, so filling 50,000 phrases is not timed.
    static BigLibrary lib;
    return lib;
}

constexpr TQozSearchTypes kDescText = SearchTypeBit(1) | SearchTypeBit(5);

// The baseline: every text searched once with indexOf, case ignored.
void BM_BareIndexOf(benchmark::State &state)
{
    BigLibrary &lib = Library();
    for (auto _ : state) {
        // Eleven texts contain "ref 7-77": phrase 77 of folder 7 and its phrases 770 to 779.
        // Folder 17 does not match, because "ref " must be followed directly by the 7.
        int hits = 0;
        for (const QString &t : lib.texts)
            if (t.indexOf(QLatin1String("ref 7-77"), 0, Qt::CaseInsensitive) >= 0)
                ++hits;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_BareIndexOf)->Unit(benchmark::kMillisecond);

void BM_CollectPlain(benchmark::State &state)
{
    BigLibrary &lib = Library();
    for (auto _ : state) {
        // Both collecting benchmarks pass the same flags and run with QueryLanguageEnabled set;
        // only the search text differs. The results are read from the shared SearchState.
        StartSearch(QStringLiteral("ref 7-77"), 0, lib.main.get(), SearchTypeBit(5), false, false,
                    false, false, false, false, false, true, true, false);
        benchmark::DoNotOptimize(SearchState().ResultSet.size());
    }
}
BENCHMARK(BM_CollectPlain)->Unit(benchmark::kMillisecond);

void BM_CollectQuery(benchmark::State &state)
{
    BigLibrary &lib = Library();
    for (auto _ : state) {
        StartSearch(QStringLiteral("ref 7-77 -holidays OR zzz"), 0, lib.main.get(), SearchTypeBit(5),
                    false, false, false, false, false, false, false, true, true, false);
        benchmark::DoNotOptimize(SearchState().ResultSet.size());
    }
}
BENCHMARK(BM_CollectQuery)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bvx
