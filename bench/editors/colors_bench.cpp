// Macro colours of a long formatted phrase: 50 pages (about 150 KB, 2,000
// macros, tables) recoloured and their tokens repainted, against loading the
// same document, in one run.
#include "editors/phrase_frame.h"
#include "file_fixture.h" // from tests/, on the include path
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macroforms/richtext/rich_text_services.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <QTextTable>

#include <benchmark/benchmark.h>

using namespace bvx;
using bvx::test::FileFixture;

namespace
{
// The stored form of the long template.
const QByteArray &LongTemplate()
{
    static const QByteArray rvf = [] {
        static TRichTextServices rich;
        Services().richText = &rich;
        RichDocument doc;
        ApplyDefaultFont(doc);
        static const char *kMacros[] = {"{#date -f dd.MM.yyyy}", "{#clipboard}",
                                        "{#input -label Name}", "{#datetime -f d {#clipboard} x}"};
        int macros = 0;
        for (int page = 0; page < 50; ++page) {
            for (int line = 0; line < 40; ++line) {
                QString text = QStringLiteral("Dear customer, thank you for your order of today. ");
                if (macros < 2000) {
                    text += QLatin1String(kMacros[macros % 4]);
                    ++macros;
                }
                InsertPhraseText(doc, text + QStringLiteral(" Kind regards."), 0, false);
                doc.InsertParagraphBreak();
            }
            // A small price table on every fifth page.
            if (page % 5 == 0) {
                QTextTable *t = doc.Caret().insertTable(3, 3);
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) {
                        doc.Caret() = t->cellAt(r, c).firstCursorPosition();
                        InsertPhraseText(doc, QStringLiteral("Item %1").arg(r * 3 + c), 0, false);
                    }
                doc.Caret().movePosition(QTextCursor::End);
                doc.InsertParagraphBreak();
            }
        }
        return GetRichViewRVF(doc);
    }();
    return rvf;
}

void BM_LoadLongTemplate(benchmark::State &State)
{
    const QByteArray &rvf = LongTemplate();
    for (auto _ : State) {
        RichDocument doc;
        benchmark::DoNotOptimize(LoadRichText(doc, rvf, true));
    }
    State.counters["KB"] = double(rvf.size()) / 1024;
}
BENCHMARK(BM_LoadLongTemplate)->Unit(benchmark::kMillisecond);

void BM_RecolorLongTemplate(benchmark::State &State)
{
    FileFixture fx;
    const QByteArray &rvf = LongTemplate();
    TQozPhrase *p = FileFixture::AddPhrase(fx.NewFile(), QStringLiteral("Template"), QString());
    RichDocument plain;
    LoadRichText(plain, rvf, true);
    p->SetData(GetRichViewText(plain), rvf, true, false, {}, {}, nullptr, nullptr, {});
    p->SetViewMode(1);
    TPhraseFrame frame;
    frame.LoadData(p, 0, true, false, false);
    for (auto _ : State) {
        frame.RecolorMacros();
        frame.RepaintTokens();
    }
}
BENCHMARK(BM_RecolorLongTemplate)->Unit(benchmark::kMillisecond);

} // namespace
