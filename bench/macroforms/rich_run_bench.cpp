// Formatted phrases run through their formatted document: a walk over many
// key macros between words (each sends the text before it), and a 5 KB
// formatted phrase with 20 value macros against the same text run through a
// plain macro scan with the same evaluator.
#include "common/offscreen_app.h" // bench/
#include "macroforms/rich_form_run.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_syntax.h"
#include "platform/richtext/rich_document.h"

#include <benchmark/benchmark.h>

using namespace bvx;

namespace
{

QString KeyMacroText(int N)
{
    QString s;
    for (int i = 0; i < N; ++i)
        s += QStringLiteral("word%1 {#TAB}").arg(i);
    return s + QStringLiteral("end");
}

// About 5 KB of text in paragraphs of mixed looks with 20 value macros.
QString ValueMacroText()
{
    QString s;
    for (int i = 0; i < 20; ++i) {
        s += QStringLiteral("Paragraph %1 with its words running on for a while, ").arg(i);
        s += QStringLiteral("a value {#date -f yyyy} and more text after it to fill the line. ");
        s += QStringLiteral("Another sentence of the same paragraph, plain and long enough.\n");
    }
    while (s.size() < 5000)
        s += QStringLiteral("Closing words of the letter. ");
    return s;
}

QByteArray Formatted(const QString &Text)
{
    RichDocument doc;
    InsertPhraseText(doc, Text, 0, true);
    QTextCharFormat bold = doc.TextStyle(0);
    bold.setFontWeight(QFont::Bold);
    doc.Caret().setPosition(0);
    doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(bold));
    doc.InsertText(QStringLiteral("Dear reader"));
    return GetRichViewRVF(doc);
}

TRichRunCallbacks FakeCallbacks()
{
    TRichRunCallbacks c;
    c.Parse = [](TCustomQozData *, const QString &, bool, bool, bool, bool, bool) {
        return QStringLiteral("2026");
    };
    c.ParseSim = [](TCustomQozData *, const QString &, bool, bool, bool, bool, bool) {
        return QString();
    };
    c.Paste = [](const QString &, const QByteArray &, const QString &, bool, quintptr) {};
    return c;
}

void BM_ParseMacrosKeyMacros(benchmark::State &State)
{
    bvx::bench::OffscreenApp();
    const QByteArray rich = Formatted(KeyMacroText(int(State.range(0))));
    const TRichRunCallbacks cb = FakeCallbacks();
    for (auto _ : State) {
        TRichFormRun run;
        run.RichData = rich;
        run.Callbacks = cb;
        benchmark::DoNotOptimize(ExecuteRichForm(run));
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_ParseMacrosKeyMacros)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ExecuteRichForm5KB(benchmark::State &State)
{
    bvx::bench::OffscreenApp();
    const QByteArray rich = Formatted(ValueMacroText());
    const TRichRunCallbacks cb = FakeCallbacks();
    for (auto _ : State) {
        TRichFormRun run;
        run.RichData = rich;
        run.Callbacks = cb;
        benchmark::DoNotOptimize(ExecuteRichForm(run));
        benchmark::DoNotOptimize(run.RichData);
    }
}
BENCHMARK(BM_ExecuteRichForm5KB)->Unit(benchmark::kMillisecond);

// The plain text of the same phrase: every macro found and replaced by the
// same evaluator's result, as the plain output does.
void BM_PlainScan5KB(benchmark::State &State)
{
    const QString text = QStringLiteral("Dear reader") + ValueMacroText();
    const TRichRunCallbacks cb = FakeCallbacks();
    for (auto _ : State) {
        QString out = text;
        bool isVar = false;
        for (int a = FindNextMacroStart(out, 1, isVar); a > 0;) {
            const int b = FindMacroEnd(out, a + 2, isVar);
            if (b <= 0)
                break;
            const QString r = cb.Parse(nullptr, out.mid(a - 1, b - a + 1), true, true, false,
                                       false, false);
            out.replace(a - 1, b - a + 1, r);
            a = FindNextMacroStart(out, a + int(r.size()), isVar);
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PlainScan5KB)->Unit(benchmark::kMicrosecond);

} // namespace
