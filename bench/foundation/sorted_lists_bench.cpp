// Lookups run on every keystroke: their cost must barely grow with the list.
#include "foundation/sorted_lists.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace
{

QString RandomWord(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> len(4, 12);
    std::uniform_int_distribution<int> ch('a', 'z');
    QString s;
    const int n = len(rng);
    for (int i = 0; i < n; ++i)
        s.append(QChar(ch(rng)));
    return s;
}

struct Fixture {
    std::vector<QString> keys;  // in the lists
    std::vector<QString> probe; // shuffled sample of keys
    bvx::TDataStringList list;
    bvx::TDataStringDictionary dict;

    explicit Fixture(int n)
    {
        std::mt19937 rng(42);
        for (int i = 0; i < n; ++i) {
            keys.push_back(RandomWord(rng));
            list.Add(keys.back(), reinterpret_cast<void *>(intptr_t(i + 1)));
            dict.Insert(keys.back(), reinterpret_cast<void *>(intptr_t(i + 1)));
        }
        list.Sort();
        std::uniform_int_distribution<int> pick(0, n - 1);
        for (int i = 0; i < 4096; ++i)
            probe.push_back(keys[size_t(pick(rng))]);
    }
};

Fixture &FixtureOf(int n)
{
    static Fixture small(1000);
    static Fixture large(200000);
    return n == 1000 ? small : large;
}

void BM_StringListFind(benchmark::State &state)
{
    Fixture &f = FixtureOf(int(state.range(0)));
    size_t i = 0;
    QList<void *> found;
    for (auto _ : state) {
        found.clear();
        f.list.Find(f.probe[i++ & 4095], found);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_StringListFind)->Arg(1000)->Arg(200000);

// The same lookups over a few keys asked again and again (the abbreviations a
// user types all day): the path to them stays in the cache at any list size.
void BM_StringListFindInCache(benchmark::State &state)
{
    Fixture &f = FixtureOf(int(state.range(0)));
    size_t i = 0;
    QList<void *> found;
    for (auto _ : state) {
        found.clear();
        f.list.Find(f.probe[i++ & 15], found);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_StringListFindInCache)->Arg(1000)->Arg(200000);

void BM_DictionaryFindInCache(benchmark::State &state)
{
    Fixture &f = FixtureOf(int(state.range(0)));
    size_t i = 0;
    QList<void *> found;
    for (auto _ : state) {
        found.clear();
        f.dict.Find(f.probe[i++ & 15], found);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_DictionaryFindInCache)->Arg(1000)->Arg(200000);

void BM_StringListFindWithValuePart(benchmark::State &state)
{
    Fixture &f = FixtureOf(int(state.range(0)));
    std::vector<QString> typed; // an autotext typed but for its last character
    for (const QString &k : f.probe)
        typed.push_back(k.left(k.size() - 1));
    size_t i = 0;
    QList<bvx::PStringData> found;
    for (auto _ : state) {
        found.clear();
        f.list.FindWithValuePart(typed[i++ & 4095], found, 2);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_StringListFindWithValuePart)->Arg(1000)->Arg(200000);

void BM_DictionaryFind(benchmark::State &state)
{
    Fixture &f = FixtureOf(int(state.range(0)));
    size_t i = 0;
    QList<void *> found;
    for (auto _ : state) {
        f.dict.Find(f.probe[i++ & 4095], found);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_DictionaryFind)->Arg(1000)->Arg(200000);

void BM_DictionaryFindWithValuePart(benchmark::State &state)
{
    Fixture &f = FixtureOf(int(state.range(0)));
    std::vector<QString> typed;
    for (const QString &k : f.probe)
        typed.push_back(k.left(k.size() - 1));
    size_t i = 0;
    QList<void *> found;
    for (auto _ : state) {
        found.clear();
        f.dict.FindWithValuePart(typed[i++ & 4095], found, 2);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_DictionaryFindWithValuePart)->Arg(1000)->Arg(200000);

// Typing: one lookup per keystroke, each for the text typed so far (the
// prefixes of one autotext after another).
std::vector<QString> TypedPrefixes(const Fixture &f)
{
    std::vector<QString> out;
    for (const QString &k : f.probe) {
        for (qsizetype n = 1; n <= k.size(); ++n)
            out.push_back(k.left(n));
    }
    return out;
}

void BM_StringListTyping(benchmark::State &state)
{
    Fixture &f = FixtureOf(int(state.range(0)));
    const std::vector<QString> typed = TypedPrefixes(f);
    size_t i = 0;
    QList<bvx::PStringData> found;
    for (auto _ : state) {
        found.clear();
        f.list.FindWithValue(typed[i], found);
        benchmark::DoNotOptimize(found.data());
        if (++i == typed.size())
            i = 0;
    }
}
BENCHMARK(BM_StringListTyping)->Arg(1000)->Arg(200000);

void BM_DictionaryTyping(benchmark::State &state)
{
    Fixture &f = FixtureOf(int(state.range(0)));
    const std::vector<QString> typed = TypedPrefixes(f);
    size_t i = 0;
    QList<void *> found;
    for (auto _ : state) {
        found.clear();
        f.dict.Find(typed[i], found);
        benchmark::DoNotOptimize(found.data());
        if (++i == typed.size())
            i = 0;
    }
}
BENCHMARK(BM_DictionaryTyping)->Arg(1000)->Arg(200000);

// Insert into a 200k list, in batches of new keys that are taken out again
// untimed.
constexpr int kBatch = 1000;

std::vector<QString> NewKeys()
{
    std::mt19937 rng(7);
    std::vector<QString> out;
    for (int i = 0; i < kBatch; ++i)
        out.push_back(RandomWord(rng) + QStringLiteral("~"));
    return out;
}

void BM_StringListInsert(benchmark::State &state)
{
    Fixture &f = FixtureOf(200000);
    const std::vector<QString> keys = NewKeys();
    for (auto _ : state) {
        for (const QString &k : keys)
            f.list.Insert(k, nullptr);
        state.PauseTiming();
        for (const QString &k : keys)
            f.list.DeleteOne(k);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_StringListInsert);

// The floor for Insert: the same bisection plus one memmove of the tail of a
// pointer array of the same length.
void BM_InsertFloorBisectAndMemmove(benchmark::State &state)
{
    Fixture &f = FixtureOf(200000);
    const std::vector<QString> keys = NewKeys();
    std::vector<void *> ptrs(size_t(f.list.Count()) + kBatch + 1);
    for (auto _ : state) {
        size_t n = size_t(f.list.Count());
        for (const QString &k : keys) {
            bool exists;
            const size_t at = size_t(f.list.IndexOfValue(k, exists));
            std::memmove(&ptrs[at + 1], &ptrs[at], (n - at) * sizeof(void *));
            ptrs[at] = nullptr;
            ++n;
        }
        benchmark::DoNotOptimize(ptrs.data());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_InsertFloorBisectAndMemmove);

} // namespace
