// The detail panels: reading and merging long application lists (the
// restriction window's work without its rows), and switching the detail
// area between a folder, a phrase file and a phrase against loading the
// phrase panel alone.
#include "editors/app_restriction_dialog.h"
#include "editors/file_frame.h"
#include "editors/folder_frame.h"
#include "editors/phrase_frame.h"
#include "file_fixture.h" // from tests/, on the include path
#include "foundation/text_splitting.h"
#include "macroforms/richtext/rich_text_services.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <benchmark/benchmark.h>

using namespace bvx;
using bvx::test::FileFixture;

namespace
{

// N entries: every fourth a whole program, the others two titles each, one
// in five names given twice so that entries merge.
QString AppList(int N)
{
    QStringList entries;
    for (int i = 0; i < N; ++i) {
        const int prog = i % 5 == 4 ? i - 1 : i;
        if (i % 4 == 0)
            entries << QStringLiteral("prog%1").arg(prog);
        else
            entries << QStringLiteral("prog%1 \"Window %2\" \"*part %2*\"").arg(prog).arg(i);
    }
    return entries.join(u'|');
}

// The list read, each entry split into its rows, the rows merged back.
void BM_ReadAndMergeAppEntries(benchmark::State &State)
{
    const QString list = AppList(int(State.range(0)));
    for (auto _ : State) {
        TBarList read;
        ParseBarList(list, read);
        TAppListMerge merge;
        for (int k = 0; k < read.Count(); ++k) {
            if (!read[k].Titles || read[k].Titles->isEmpty()) {
                merge.Add(read[k].Name, QString(), true);
                continue;
            }
            for (const QString &t : *read[k].Titles)
                merge.Add(read[k].Name, t, false);
        }
        benchmark::DoNotOptimize(merge.Text());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ReadAndMergeAppEntries)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

struct TPanels {
    TPanels()
    {
        Services().richText = &Rich;
        File = Fx.NewFile(QStringLiteral("Letters"));
        Folder = static_cast<TCustomQozFolder *>(
            File->InsertNew(File->LastChild(), dtFolder, QStringLiteral("Replies"), QString(), false));
        for (int i = 0; i < 3; ++i)
            FileFixture::AddPhrase(File, QStringLiteral("Note %1").arg(i), QStringLiteral("Short note"));
        Phrase = FileFixture::AddPhrase(Folder, QStringLiteral("Thanks"),
                                        QStringLiteral("Thank you for your letter of {#date}."));
        Folder->SetInfo(QStringLiteral("Replies to customers"));
        for (QWidget *w : {static_cast<QWidget *>(&PhrasePanel), static_cast<QWidget *>(&FolderPanel),
                           static_cast<QWidget *>(&FilePanel)})
            w->resize(640, 480);
    }
    FileFixture Fx;
    TRichTextServices Rich;
    TQozFile *File = nullptr;
    TCustomQozFolder *Folder = nullptr;
    TQozPhrase *Phrase = nullptr;
    TPhraseFrame PhrasePanel;
    TFolderFrame FolderPanel;
    TFileFrame FilePanel;
};

// What the detail area does for a phrase: the phrase panel shown and loaded.
void LoadPhrase(TPanels &P)
{
    P.FolderPanel.hide();
    P.FilePanel.hide();
    P.PhrasePanel.show();
    P.PhrasePanel.LoadData(P.Phrase, 0, true, false, false);
}

void BM_LoadPhrasePanel(benchmark::State &State)
{
    TPanels p;
    for (auto _ : State)
        for (int i = 0; i < 1000; ++i)
            LoadPhrase(p);
}
BENCHMARK(BM_LoadPhrasePanel)->Unit(benchmark::kMillisecond);

// A folder, a file, a phrase, one after another, each in its own panel with
// the others hidden, 1,000 switches in all.
void BM_SwitchFolderFilePhrase(benchmark::State &State)
{
    TPanels p;
    for (auto _ : State)
        for (int i = 0; i < 1000; ++i)
            switch (i % 3) {
            case 0:
                p.PhrasePanel.hide();
                p.PhrasePanel.LoadData(nullptr, 0, true, false, false);
                p.FilePanel.hide();
                p.FolderPanel.LoadData(p.Folder, 0, true, false, false);
                p.FolderPanel.show();
                break;
            case 1:
                p.FolderPanel.hide();
                p.FilePanel.LoadData(p.File, 0, true, false, false);
                p.FilePanel.show();
                break;
            default:
                LoadPhrase(p);
                break;
            }
}
BENCHMARK(BM_SwitchFolderFilePhrase)->Unit(benchmark::kMillisecond);

} // namespace
