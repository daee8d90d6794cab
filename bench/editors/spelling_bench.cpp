// Spelling and typing in the phrase editor: live marks of 50 KB of text
// against bare Hunspell over the same words, and one keystroke in a long
// phrase (change handler, caret states, marks of the changed paragraph).
#include "editors/phrase_frame.h"
#include "editors/spell_checker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBoundaryFinder>

#include <benchmark/benchmark.h>
#include <hunspell.h>

#include <algorithm>

using namespace bvx;

namespace
{
// About Bytes of English prose in paragraphs, one word in twelve misspelled.
QString Prose(int Bytes)
{
    static const char *kWords[] = {"the",     "customer", "recieved", "our",      "letter",  "about",
                                   "invoice", "number",   "and",      "wrote",    "back",    "today",
                                   "please",  "find",     "attached", "the",      "signed",  "contract",
                                   "with",    "kind",     "regards",  "tomorow",  "meeting", "office"};
    QString out;
    int n = 0;
    while (out.size() < Bytes) {
        out += QLatin1String(kWords[n % std::size(kWords)]);
        ++n;
        out += n % 40 == 0 ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    return out;
}

TSpellChecker &Checker()
{
    static TSpellChecker c;
    if (!c.IsLoaded())
        c.Load(TSpellChecker::FindDictionary(QStringLiteral("en_US"), TSpellChecker::DictionaryFolders()));
    return c;
}

void BM_BareHunspell50KB(benchmark::State &State)
{
    const QString dic = TSpellChecker::FindDictionary(QStringLiteral("en_US"), TSpellChecker::DictionaryFolders());
    Hunhandle *h = Hunspell_create(QString(dic.left(dic.size() - 4) + QStringLiteral(".aff")).toLocal8Bit(),
                                   dic.toLocal8Bit());
    const QString text = Prose(50 * 1024);
    QList<QByteArray> words;
    QTextBoundaryFinder bf(QTextBoundaryFinder::Word, text);
    for (int p = 0, start = -1; p >= 0; p = bf.toNextBoundary()) {
        if (start >= 0 && (bf.boundaryReasons() & QTextBoundaryFinder::EndOfItem))
            words << text.mid(start, p - start).toUtf8();
        start = (bf.boundaryReasons() & QTextBoundaryFinder::StartOfItem) ? p : -1;
    }
    for (auto _ : State)
        for (const QByteArray &w : words)
            benchmark::DoNotOptimize(Hunspell_spell(h, w.constData()));
    State.counters["words"] = double(words.size());
    Hunspell_destroy(h);
}
BENCHMARK(BM_BareHunspell50KB)->Unit(benchmark::kMillisecond);

void BM_LiveSpelling50KB(benchmark::State &State)
{
    QTextDocument doc;
    doc.setPlainText(Prose(50 * 1024));
    doc.documentLayout();
    TLiveSpelling live(&doc, Checker());
    live.SetActive(true);
    for (auto _ : State)
        live.Remark();
}
BENCHMARK(BM_LiveSpelling50KB)->Unit(benchmark::kMillisecond);

// One character typed into a 150 KB phrase, live spelling on: the time of
// each keystroke until the editor is idle again; median and p99 as counters.
void BM_KeystrokeIn150KB(benchmark::State &State)
{
    TPhraseFrame frame;
    frame.resize(800, 600);
    frame.show();
    frame.ClientPanel->show();
    frame.LoadPhraseText(Prose(150 * 1024));
    frame.Doc().Document()->setModified(false);
    frame.Spelling().Load(TSpellChecker::FindDictionary(QStringLiteral("en_US"), TSpellChecker::DictionaryFolders()));
    frame.RichMemo->setFocus();
    frame.DoStartLiveSpelling(true);
    QTextCursor c = frame.RichMemo->textCursor();
    c.setPosition(frame.Doc().Document()->characterCount() / 2);
    frame.RichMemo->setTextCursor(c);
    QApplication::processEvents();
    std::vector<double> times;
    QElapsedTimer t;
    int k = 0;
    for (auto _ : State) {
        const QChar ch = QLatin1Char(k++ % 5 == 4 ? ' ' : 'a' + k % 26);
        t.start();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(frame.RichMemo, &press);
        QApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        State.counters["median_ms"] = times[times.size() / 2];
        State.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}
BENCHMARK(BM_KeystrokeIn150KB)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
