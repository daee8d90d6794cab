// A check-box change of the autotext row over a big selection of a SQLite
// phrase database: 10,000 phrases of one folder selected in the phrase list,
// the case button of the shown phrase's autotext row clicked and the question
// answered Yes, until the change is stored and the frame shown again (what
// the user waits for), against 10,000 bare SaveMainSQL calls on the same
// phrases, each marked changed. Each run turns the option the other way, so
// that every run really changes the rows.
#include "common/offscreen_app.h" // bench/
#include "database/db_connection.h"
#include "expansion/event_monitor.h"
#include "expansion/trigger_autotext_row.h"
#include "expansion/trigger_events.h"
#include "expansion/trigger_list_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasedata/sql_rows.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"
#include "window_home.h"

#include <QToolButton>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

using namespace bvx;

namespace
{

// 10,000 phrases by default; BVX_BENCH_ITEMS gives a smaller folder for a
// quick look.
const int kItems = qEnvironmentVariableIntValue("BVX_BENCH_ITEMS") > 0
                       ? qEnvironmentVariableIntValue("BVX_BENCH_ITEMS")
                       : 10000;

TAutotextEvent *AutotextOf(TQozData *N)
{
    QList<TTriggerEvent *> events;
    EventMonitor().EventsForData(N, N->CurrentTriggerLevel(), events);
    for (TTriggerEvent *e : events)
        if (auto *a = dynamic_cast<TAutotextEvent *>(e))
            return a;
    return nullptr;
}

struct TSelectedPhrases {
    test::TWindowHome Home;
    std::unique_ptr<TqozMWnd4> Wnd;
    TQozFile *File = nullptr;
    TCustomQozFolder *Folder = nullptr;
    QList<TQozData *> Phrases;
    int Questions = 0, Dialogs = 0;
    QString Error;

    TSelectedPhrases()
    {
        bench::OffscreenApp();
        Home.Prepare();
        DlgFlags[0] = true;
        Wnd = Home.StartWindow();
        File = Wnd->PhraseFiles()->MainFile().MainPhraseFile();
        if (!File || !File->IsSQLite()) {
            Error = QStringLiteral("no SQLite phrase file");
            return;
        }
        // The question of the change answered Yes; no other dialog comes.
        SetMessageSink([this](QWidget *, const QString &, const QString &, int) {
            ++Questions;
            return int(IDYES);
        });
        SetModalRunner([this](QDialog &) {
            ++Dialogs;
            return int(mrCancel);
        });
        TMainFile &main = Wnd->PhraseFiles()->MainFile();
        Folder =
            File->InsertNew(File->LastChild(), dtFolder, QStringLiteral("many"), QString(), false)
                ->AsFolder();
        Folder->SaveAllSQL(false);
        main.BeginUpdate();
        File->BeginChanges(false);
        for (int i = 0; i < kItems; ++i) {
            auto *p = static_cast<TQozData *>(Folder->InsertNew(Folder->LastChild(), dtPhrase,
                                                                QStringLiteral("phrase %1").arg(i),
                                                                QString(), false));
            p->AddAutotextTrigger(QStringLiteral("at%1x").arg(i), 0);
            p->SaveAllSQL(true);
            Phrases << p;
        }
        File->EndChanges();
        main.EndUpdate();
        Wnd->resize(1100, 700);
        Wnd->show();
        test::SettleEvents();
        // The folder shown in the list, its first phrase focused, then all selected.
        TPhraseViews *v = Wnd->PhraseViews();
        v->DirModel().Flush();
        v->SelectDataNode(Phrases.first(), true, true, false);
        v->PhrasesTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttPhrasesTree;
        test::SettleEvents();
        v->PhrasesTree()->selectAll();
        test::SettleEvents();
    }

    TTriggerAtextSectionFrame *Row() const
    {
        TTriggersFrame *list = Wnd->EditorFrames()->TriggersFrame();
        return list && list->SectionCount() > 0
                   ? dynamic_cast<TTriggerAtextSectionFrame *>(list->Section(0))
                   : nullptr;
    }

    // How many phrases have the case option On in their autotext and are
    // stored (a phrase left marked changed was not written).
    int CountWith(bool On) const
    {
        int n = 0;
        for (TQozData *p : Phrases)
            if (TAutotextEvent *a = AutotextOf(p);
                a && a->CaseSensitive == On && !p->TriggersModified())
                ++n;
        return n;
    }

    bool Ready(benchmark::State &State)
    {
        if (Error.isEmpty()) {
            const int selected =
                int(Wnd->PhraseViews()->SelectedItems(TPhraseViews::ttPhrasesTree).size());
            if (selected != kItems)
                Error = QStringLiteral("%1 selected").arg(selected);
            else if (!Row() || !Row()->ShowInherit())
                Error = QStringLiteral("the autotext row does not pass its options on as a whole");
        }
        if (!Error.isEmpty())
            State.SkipWithError(Error.toStdString().c_str());
        return Error.isEmpty();
    }
};

// Never destroyed: the window outlives the benchmarks' application object.
TSelectedPhrases &Data()
{
    static auto *data = new TSelectedPhrases;
    return *data;
}

void BM_CaseButtonOverSelectedDatabasePhrases(benchmark::State &State)
{
    TSelectedPhrases &d = Data();
    if (!d.Ready(State))
        return;
    for (auto _ : State) {
        TTriggerAtextSectionFrame *row = d.Row();
        if (!row) {
            State.SkipWithError("no autotext row");
            break;
        }
        const bool on = !row->CaseAtextBtn->isChecked();
        const int questions = d.Questions;
        row->CaseAtextBtn->click();
        // The row passes the change on once its own handling has ended;
        // the frame is shown again after the change.
        test::SettleEvents();
        State.PauseTiming();
        const int changed = d.CountWith(on);
        const bool asked = d.Questions == questions + 1;
        State.ResumeTiming();
        if (changed != kItems || !asked || d.Dialogs != 0) {
            State.SkipWithError(QStringLiteral("%1 of %2 changed, %3 questions, %4 dialogs")
                                    .arg(changed)
                                    .arg(kItems)
                                    .arg(d.Questions - questions)
                                    .arg(d.Dialogs)
                                    .toStdString()
                                    .c_str());
            break;
        }
    }
}
BENCHMARK(BM_CaseButtonOverSelectedDatabasePhrases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same phrases, their autotexts turned and marked changed outside the
// timing, each stored by a bare SaveMainSQL call.
void BM_BareSaveMainSQL(benchmark::State &State)
{
    TSelectedPhrases &d = Data();
    if (!d.Ready(State))
        return;
    bool on = true;
    for (auto _ : State) {
        State.PauseTiming();
        on = !on;
        for (TQozData *p : std::as_const(d.Phrases)) {
            if (TAutotextEvent *a = AutotextOf(p))
                a->CaseSensitive = on;
            p->SetTriggersModified(true);
        }
        State.ResumeTiming();
        for (TQozData *p : std::as_const(d.Phrases))
            p->SaveMainSQL();
        State.PauseTiming();
        const int saved = d.CountWith(on);
        State.ResumeTiming();
        if (saved != kItems) {
            State.SkipWithError("not every phrase was stored");
            break;
        }
    }
}
BENCHMARK(BM_BareSaveMainSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The least such a change can cost the database, in one transaction: the
// folder's 10,000 rows copied into the history by the folder's set-based copy
// (as each phrase's own save copies its row and content), then rewritten
// (their trigger column and modifying user) by one UPDATE.
void BM_SetBasedTriggerUpdate(benchmark::State &State)
{
    TSelectedPhrases &d = Data();
    if (!d.Ready(State))
        return;
    TDBQuery *q = d.Folder->NodeQuery();
    const QString pid = d.Folder->GetIDStrNoReg();
    for (auto _ : State) {
        q->Transaction()->StartTransaction();
        d.Folder->ChildrenToHistory(false);
        sqlrows::Prepared(q, QStringLiteral("UPDATE data SET lastmoduser = :muser, ") +
                                 sqlrows::kTrigger + QStringLiteral(" = ") + sqlrows::kTrigger +
                                 QStringLiteral(" WHERE pid = :pid"));
        q->SetParam(QStringLiteral("muser"), d.File->UserUID());
        q->SetParam(QStringLiteral("pid"), pid);
        q->ExecSQL();
        const qint64 rows = q->RowsAffected();
        q->Transaction()->Commit();
        if (rows != kItems) {
            State.SkipWithError(QStringLiteral("%1 rows updated").arg(rows).toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_SetBasedTriggerUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
