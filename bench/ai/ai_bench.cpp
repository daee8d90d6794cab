// Costs the user waits for around an AI request: building a chat body for a
// large prompt and reading a large answer (against nlohmann alone), a loopback
// round trip of the engine (against a bare libcurl POST), and marking the
// do-not-translate words of a large text.
#include "ai/ai_mock_server.h"
#include "ai/ai_translation.h"
#include "ai/openai_engine.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <random>

using namespace bvx;

namespace
{

// Size characters of words, about 30 % of them outside ASCII.
QString MixedText(qsizetype Size)
{
    // Every character here lies in the Basic Multilingual Plane and takes one UTF-16 unit, so the
    // truncation below cannot split a surrogate pair.
    static const QStringList words = {u"alpha"_qs, u"caf\u00e9"_qs, u"bravo"_qs, u"\u00fcber"_qs, u"charlie"_qs,
                                      u"\u65e5\u672c\u8a9e"_qs, u"delta"_qs, u"\u00e9t\u00e9"_qs, u"echo"_qs};
    QString s;
    // Adds the words in turn, each with a space, until at least Size units are there. One round of
    // nine words gives 49 units, so a Size of 100 ends as two rounds and "al".
    for (int i = 0; s.size() < Size; ++i)
        s += words[i % words.size()] + u' ';
    s.truncate(Size);
    return s;
}

void BM_ChatBody(benchmark::State &State)
{
    TChatCompletions c;
    c.Engine = u"gpt-6.1-sol"_qs;
    c.User = u"Brevantix"_qs;
    // The message of 1,048,576 characters is built and set before the loop, so only CreateChat is
    // timed.
    c.SetUserMessage(MixedText(1 << 20));
    std::string body;
    for (auto _ : State) {
        c.CreateChat(body);
        benchmark::DoNotOptimize(body);
    }
}

void BM_ChatBodyBaseline(benchmark::State &State)
{
    // Converted to UTF-8 ahead of the loop; the timed part is copying the string into a JSON value
    // and writing it out.
    const std::string text = MixedText(1 << 20).toStdString();
    for (auto _ : State) {
        std::string s = nlohmann::ordered_json(text).dump(-1, ' ', true);
        benchmark::DoNotOptimize(s);
    }
}

std::string LargeAnswer()
{
    // dump() returns the text already quoted and escaped, which is why the pieces joined around it
    // add no quotes.
    const std::string content = nlohmann::json(MixedText(1 << 20).toStdString()).dump();
    return "{\"choices\":[{\"message\":{\"role\":\"assistant\",\"content\":" + content + "}}]}";
}

void BM_ReadAnswer(benchmark::State &State)
{
    test::TAIMockServer server;
    server.Answer("/v1/chat/completions", 200, LargeAnswer());
    TOpenAI client;
    client.SetEndpoint(server.Root());
    client.SetRequestType(TOAIRequests::orChat);
    client.Chat().SetUserMessage(u"x"_qs);
    // Sends the request once, before the loop, so the transfer from the mock server stays out of
    // the figure.
    client.Execute();
    QString out;
    for (auto _ : State) {
        client.GetChatChoicesResult(out);
        benchmark::DoNotOptimize(out);
    }
}

void BM_ReadAnswerBaseline(benchmark::State &State)
{
    const std::string answer = LargeAnswer();
    for (auto _ : State) {
        // The tree is built and freed again within each iteration, and both are timed.
        auto j = nlohmann::json::parse(answer);
        benchmark::DoNotOptimize(j);
    }
}

void BM_RoundTrip(benchmark::State &State)
{
    test::TAIMockServer server;
    server.Answer("/v1/chat/completions", 200, test::ChatAnswer({"ok"}));
    TOpenAIEngine engine;
    engine.SetRoot(server.Root());
    engine.SetAPIKey(u"k"_qs);
    QString out;
    for (auto _ : State) {
        engine.GenerateText(u"Hello"_qs, QString(), out);
        benchmark::DoNotOptimize(out);
    }
}

// libcurl treats a return value other than the number of bytes offered as a write error and ends
// the transfer, so the full count is reported.
size_t Discard(char *, size_t Size, size_t N, void *) { return Size * N; }

void BM_RoundTripBaseline(benchmark::State &State)
{
    test::TAIMockServer server;
    server.Answer("/v1/chat/completions", 200, test::ChatAnswer({"ok"}));
    const std::string url = (server.Root() + u"/v1/chat/completions"_qs).toStdString();
    // libcurl keeps just the pointer given as CURLOPT_POSTFIELDS, so this string has to outlive
    // the loop.
    const std::string body = "{\"model\":\"gpt-6.1-sol\",\"messages\":[{\"role\":\"user\",\"content\":\"Hello\"}]}";
    // One handle serves all iterations, which lets libcurl reuse a connection that the server
    // keeps open.
    CURL *curl = curl_easy_init();
    for (auto _ : State) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_perform(curl);
    }
    curl_easy_cleanup(curl);
}

// 1,000 words of six random letters; with Present, two of them are words
// the text is full of ("delta" and "café").
QStringList IgnoreList(bool Present)
{
    // With a fixed seed the list is the same in each run, and the two variants differ in two
    // entries only.
    std::mt19937 rng(7);
    QStringList words;
    for (int i = 0; i < 1000; ++i) {
        QString w;
        for (int k = 0; k < 6; ++k)
            w += QChar(u'a' + int(rng() % 26));
        words << w;
    }
    if (Present) {
        // Replaces entries instead of adding them, so the count stays at 1,000. The case differs
        // from the text's "delta" and "café".
        words[300] = u"Delta"_qs;
        words[700] = u"CAF\u00c9"_qs;
    }
    return words;
}

void MarkWords(benchmark::State &State, bool Present)
{
    const QStringList words = IgnoreList(Present);
    const QString text = MixedText(State.range(0) * 1024);
    for (auto _ : State) {
        // Each iteration starts from the unmarked text; otherwise later ones would work on text
        // that is already marked.
        QString s = text;
        MarkIgnoredWords(s, true, words);
        benchmark::DoNotOptimize(s);
    }
}

void BM_MarkIgnoredWords(benchmark::State &State) { MarkWords(State, false); }
void BM_MarkIgnoredWordsPresent(benchmark::State &State) { MarkWords(State, true); }

} // namespace

BENCHMARK(BM_ChatBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatBodyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAnswerBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundTripBaseline)->Unit(benchmark::kMicrosecond);
// The argument counts units of 1,024 characters: 100 gives 102,400 and 200 twice that, so a linear
// cost shows as a doubled time.
BENCHMARK(BM_MarkIgnoredWords)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkIgnoredWordsPresent)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
