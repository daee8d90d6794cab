// The learning engine with a dictionary of 1,000 and 100,000 words: learning
// a word and checking its context, against a bare bisection over the same
// sorted list; the dictionary file read and written, against the archive's
// own extract and add of the same entry; sentences found in 10 MB of text,
// against a plain scan of the characters.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <random>

#include "foundation/codepage.h"
#include "learning/auto_learn_engine.h"
#include "learning/sentence_text.h"
#include "platform/archive/zip_archive.h"

namespace {

using namespace bvx;

QString Word(std::mt19937 &R)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> len(4, 10), ch(0, 25);
    QString w;
    const int n = len(R);
    for (int i = 0; i < n; ++i)
        w += QLatin1Char(letters[ch(R)]);
    return w + QLatin1Char(' ');
}

// A dictionary of about Words words, learned as sentences of eight.
struct TDictionary {
    TAutoLearnEngine Engine;
    QStringList Texts;
    explicit TDictionary(int Words)
    {
        Engine.SetMaximumSize(Words + 10);
        std::mt19937 r(7);
        QStringList pool;
        while (pool.size() < Words)
            pool << Word(r);
        std::uniform_int_distribution<int> pick(0, int(pool.size()) - 1);
        for (qsizetype i = 0; i < pool.size(); i += 8) {
            for (qsizetype k = i; k < std::min(pool.size(), i + 8); ++k)
                Engine.LearnWord(pool[k], 1);
            Engine.LearnBuffer(1);
        }
        for (int i = 0; i < 20000; ++i) {
            for (int k = 0; k < 6; ++k)
                Engine.LearnWord(pool[pick(r)], 1);
            Engine.LearnBuffer(1);
        }
        Texts = Engine.WordWideStrings();
    }
};

TDictionary &Dict(int Words)
{
    static TDictionary small(1000), large(100000);
    return Words <= 1000 ? small : large;
}

void BM_LearnWordAndContext(benchmark::State &State)
{
    TDictionary &d = Dict(int(State.range(0)));
    d.Engine.SingleContext = true;
    std::mt19937 r(11);
    std::uniform_int_distribution<int> pick(0, int(d.Texts.size()) - 1);
    int n = 0;
    for (auto _ : State) {
        const QString &w = d.Texts[pick(r)];
        const QString &prev = d.Texts[pick(r)];
        benchmark::DoNotOptimize(d.Engine.LearnWord(w, 1));
        benchmark::DoNotOptimize(d.Engine.CheckWordContext(prev, w));
        if (++n % 6 == 0)
            d.Engine.ClearLastWords();
    }
    State.counters["words"] = double(d.Engine.Count());
}
BENCHMARK(BM_LearnWordAndContext)->Arg(1000)->Arg(100000);

// The baseline: the same lookups as a bisection with the dictionary's comparator.
void BM_BareBisection(benchmark::State &State)
{
    TDictionary &d = Dict(int(State.range(0)));
    std::mt19937 r(11);
    std::uniform_int_distribution<int> pick(0, int(d.Texts.size()) - 1);
    for (auto _ : State) {
        const QString &w = d.Texts[pick(r)];
        const QString &prev = d.Texts[pick(r)];
        for (const QString *t : {&w, &prev}) {
            auto it = std::lower_bound(d.Texts.begin(), d.Texts.end(), *t,
                                       [](const QString &a, const QString &b) { return CompareLearnedText(a, b) < 0; });
            benchmark::DoNotOptimize(it);
        }
    }
}
BENCHMARK(BM_BareBisection)->Arg(1000)->Arg(100000);

std::unique_ptr<TAutoLearnEngine> LargeEngineWithFile(const QString &File)
{
    auto e = std::make_unique<TAutoLearnEngine>();
    e->SetMaximumSize(100010);
    e->LoadFromFile(File, false);
    std::mt19937 r(7);
    QStringList pool;
    while (pool.size() < 100000)
        pool << Word(r);
    for (qsizetype i = 0; i < pool.size(); i += 8) {
        for (qsizetype k = i; k < std::min(pool.size(), i + 8); ++k)
            e->LearnWord(pool[k], 1);
        e->LearnBuffer(1);
    }
    return e;
}

struct TSaved {
    QTemporaryDir Dir;
    QString File;
    QByteArray Entry;
    qint64 RssBeforeKb = 0, RssAfterKb = 0;
    TSaved()
    {
        File = Dir.filePath(QStringLiteral("big.pal"));
        auto e = LargeEngineWithFile(File);
        e->SaveToFile();
        QFile f(File);
        f.open(QIODevice::ReadOnly);
        TZipReader z(f.readAll());
        Entry = z.Extract(QStringLiteral("words.pal"), StringToAnsi(TAutoLearnEngine::DefaultArchivePassword()));
    }
};

TSaved &Saved()
{
    static TSaved s;
    return s;
}

long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_LoadFromFile(benchmark::State &State)
{
    TSaved &s = Saved();
    TAutoLearnEngine e;
    const long before = PeakRssKb();
    for (auto _ : State)
        benchmark::DoNotOptimize(e.LoadFromFile(s.File, false));
    State.counters["words"] = double(e.Count());
    State.counters["entry_kb"] = double(s.Entry.size()) / 1024.0;
    State.counters["peak_rss_growth_kb"] = double(PeakRssKb() - before);
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

void BM_ExtractAndSplit(benchmark::State &State)
{
    TSaved &s = Saved();
    QFile f(s.File);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    for (auto _ : State) {
        TZipReader z(bytes);
        const QByteArray entry =
            z.Extract(QStringLiteral("words.pal"), StringToAnsi(TAutoLearnEngine::DefaultArchivePassword()));
        benchmark::DoNotOptimize(AnsiToString(entry).split(QLatin1Char('\n')));
    }
}
BENCHMARK(BM_ExtractAndSplit)->Unit(benchmark::kMillisecond);

void BM_SaveToFile(benchmark::State &State)
{
    TSaved &s = Saved();
    TAutoLearnEngine e;
    e.LoadFromFile(s.File, false);
    for (auto _ : State) {
        e.IgnoreText(QStringLiteral("x")); // one change: the save runs
        benchmark::DoNotOptimize(e.SaveToFile());
    }
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

void BM_BuildTextAndAdd(benchmark::State &State)
{
    TSaved &s = Saved();
    const QString text = AnsiToString(s.Entry);
    for (auto _ : State) {
        const QByteArray bytes = StringToAnsi(text);
        TZipWriter w;
        w.Add(QStringLiteral("words.pal"), bytes, StringToAnsi(TAutoLearnEngine::DefaultArchivePassword()));
        benchmark::DoNotOptimize(w.Save("7.0.68\r\n18.0.0"));
    }
}
BENCHMARK(BM_BuildTextAndAdd)->Unit(benchmark::kMillisecond);

const QString &TenMegabytes()
{
    static const QString text = [] {
        std::mt19937 r(3);
        QString t;
        t.reserve(10 * 1024 * 1024 + 200);
        while (t.size() < 10 * 1024 * 1024) {
            for (int i = 0; i < 9; ++i)
                t += Word(r);
            t.chop(1);
            t += QStringLiteral(". ");
            if (r() % 7 == 0)
                t += QStringLiteral("\r\n");
        }
        return t;
    }();
    return text;
}

void BM_ExtractSentences(benchmark::State &State)
{
    const QString &t = TenMegabytes();
    for (auto _ : State) {
        TSentenceCollector c;
        c.ExtractSentences(t);
        benchmark::DoNotOptimize(c.Sentences().size());
    }
}
BENCHMARK(BM_ExtractSentences)->Unit(benchmark::kMillisecond);

void BM_PlainCharacterScan(benchmark::State &State)
{
    const QString &t = TenMegabytes();
    for (auto _ : State) {
        int marks = 0;
        const QChar *p = t.constData();
        for (qsizetype i = 1; i < t.size(); ++i)
            if ((p[i - 1] == QLatin1Char('.') || p[i - 1] == QLatin1Char('!')) && p[i] == QLatin1Char(' '))
                ++marks;
        benchmark::DoNotOptimize(marks);
    }
}
BENCHMARK(BM_PlainCharacterScan)->Unit(benchmark::kMillisecond);

} // namespace
