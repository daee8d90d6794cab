// A bulk autotext change with one folder of a big file selected: the
// window's walk over every autotext trigger of the registry (upper case, then
// lower case again, so that each run changes the folder's 1,000 autotexts)
// against the same walk making the same change with a bare callback.
#include "common/offscreen_app.h" // bench/
#include "expansion/event_monitor.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "window_home.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

constexpr int kFolders = 50, kPerFolder = 1000;

struct TAutotextFile {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TCustomQozFolder *Selected = nullptr;
    int Triggers = 0;
    // Runs so far, over both benchmarks and all repetitions: the case to
    // turn to next.
    int64_t Runs = 0;

    TAutotextFile()
    {
        bench::OffscreenApp();
        Home.Prepare();
        Wnd = Home.StartWindow();
        TQozFile *file = Home.AddFile(*Wnd, QStringLiteral("Bench"), QStringLiteral("bench.qzp"));
        TMainFile &main = Wnd->PhraseFiles()->MainFile();
        main.BeginUpdate();
        for (int f = 0; f < kFolders; ++f) {
            TCustomQozFolder *folder =
                file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Folder %1").arg(f),
                                QString(), false)
                    ->AsFolder();
            if (f == kFolders / 2)
                Selected = folder;
            for (int i = 0; i < kPerFolder; ++i) {
                auto *p = static_cast<TQozData *>(
                    folder->InsertNew(folder->LastChild(), dtPhrase,
                                      QStringLiteral("Phrase %1").arg(i), QString(), false));
                p->AddAutotextTrigger(QStringLiteral("at%1x%2").arg(f).arg(i), 0);
            }
        }
        main.EndUpdate();
        Wnd->resize(1100, 700);
        Wnd->show();
        test::SettleEvents();
        Wnd->PhraseViews()->DirModel().Flush();
        Wnd->PhraseViews()->OpenFolderInTree(Selected);
        test::SettleEvents();
        EventMonitor().ModifyEnumAutotextTriggers(
            [this](TAutotextEvent *, TEnumModAtextMode, const QString &, int, bool, bool &) {
                ++Triggers;
                return false;
            },
            0, QString(), 0, false);
    }

    bool Ready(benchmark::State &State)
    {
        const QList<TCustomQozData *> sel =
            Wnd->PhraseViews()->SelectedItems(TPhraseViews::ttDirTree);
        if (Triggers < kFolders * kPerFolder || sel.size() != 1 || sel.first() != Selected) {
            State.SkipWithError(QStringLiteral("%1 autotexts, %2 selected")
                                    .arg(Triggers)
                                    .arg(sel.size())
                                    .toStdString()
                                    .c_str());
            return false;
        }
        return true;
    }
};

// Never destroyed: the window outlives the benchmarks' application object.
TAutotextFile &Data()
{
    static auto *data = new TAutotextFile;
    return *data;
}

// Upper case (6) and lower case (7) by turns: every run really changes the
// folder's autotexts (the same case again would leave the registry as it is).
int ModeOfRun(int64_t Run)
{
    return Run % 2 ? 7 : 6;
}

void BM_ModifySelectedAutotexts(benchmark::State &State)
{
    TAutotextFile &d = Data();
    if (!d.Ready(State))
        return;
    for (auto _ : State) {
        const int changed = d.Wnd->ItemCommands().ModifySelectedAutotexts(ModeOfRun(d.Runs++), QString(), 0, false,
                                                           TPhraseViews::ttDirTree);
        if (changed != kPerFolder) {
            State.SkipWithError("not every autotext of the folder changed");
            break;
        }
    }
}
BENCHMARK(BM_ModifySelectedAutotexts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareAutotextEnumeration(benchmark::State &State)
{
    TAutotextFile &d = Data();
    if (!d.Ready(State))
        return;
    for (auto _ : State) {
        int changed = 0;
        // In an update, as the window walks it: the list is sorted once at the end.
        EventMonitor().BeginUpdate();
        EventMonitor().ModifyEnumAutotextTriggers(
            [&](TAutotextEvent *T, TEnumModAtextMode Mode, const QString &S, int I, bool, bool &) {
                auto *item = static_cast<TCustomQozData *>(T->Data);
                if (!item || item->ParentData() != d.Selected)
                    return false;
                bool ch = false;
                const QString next = TItemCommands::ModifiedAutotext(T->AValue, Mode, S, I, ch);
                if (!ch)
                    return false;
                T->AValue = next;
                ++changed;
                return true;
            },
            ModeOfRun(d.Runs++), QString(), 0, false);
        EventMonitor().EndUpdate();
        if (changed != kPerFolder) {
            State.SkipWithError("not every autotext of the folder changed");
            break;
        }
    }
}
BENCHMARK(BM_BareAutotextEnumeration)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
