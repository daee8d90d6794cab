// What every copy in another program costs: the clipboard history of a new
// user's window holding 5,000 entries takes a copied text that is already in
// it (found and moved to the top, as duplicate filtering does), against the
// bare search for an equal entry.
#include "common/offscreen_app.h" // bench/
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "window_home.h"

#include <QClipboard>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

constexpr int kEntries = 5000;

struct THistoryWindow {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TExtendedFile *History = nullptr;
    QStringList Texts;
    THistoryWindow()
    {
        bench::OffscreenApp();
        Home.Prepare();
        Wnd = Home.StartWindow();
        Wnd->Settings().SetValue(QStringLiteral("ClipCache"), QStringLiteral("FilterDups"), true);
        TMainFile &main = Wnd->PhraseFiles()->MainFile();
        History = main.EnsureClipboardCache();
        // A user who keeps that many entries.
        History->SetMaxItemsCount(kEntries);
        main.BeginUpdate();
        for (int i = 0; i < kEntries; ++i) {
            const QString text = QStringLiteral("Copied text number %1 from another program").arg(i);
            auto *p = static_cast<TQozPhrase *>(
                History->InsertNew(History->LastChild(), dtPhrase, text.left(40), QString(), false));
            p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
            Texts << text;
        }
        main.EndUpdate();
        test::SettleEvents();
    }
};

// Kept to the end: the application it needs outlives every benchmark.
THistoryWindow &Window()
{
    static THistoryWindow *w = new THistoryWindow;
    return *w;
}

// The copied texts taken in turn from all over the history.
const QString &NextText(int &Turn)
{
    const QStringList &t = Window().Texts;
    Turn = (Turn + 7919) % kEntries;
    return t[Turn];
}

void BM_CaptureDuplicateInA5000History(benchmark::State &State)
{
    THistoryWindow &w = Window();
    QClipboard *clip = QGuiApplication::clipboard();
    // Each run goes on where the last one stopped: no entry is copied twice.
    static int turn = 0;
    QString copied;
    for (auto _ : State) {
        State.PauseTiming();
        copied = NextText(turn);
        clip->setText(copied);
        State.ResumeTiming();
        w.Wnd->NewItems().DoAddClipboardItem();
    }
    auto *first = dynamic_cast<TQozPhrase *>(w.History->FirstChild());
    if (w.History->Count() != kEntries || !first || first->GetPlainText(false) != copied)
        State.SkipWithError("the copied entry was not moved to the top");
}
BENCHMARK(BM_CaptureDuplicateInA5000History)->Unit(benchmark::kMicrosecond);

void BM_FindPhraseTextAloneInA5000History(benchmark::State &State)
{
    THistoryWindow &w = Window();
    static int turn = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(w.History->FindPhraseText(NextText(turn), {}, {}));
}
BENCHMARK(BM_FindPhraseTextAloneInA5000History)->Unit(benchmark::kMicrosecond);

} // namespace
