// The OpenAI-style web client's own requests against a local service: text
// edits, file uploads, the organization header, the request events, the
// answer written to a file and a request run on a thread of its own.
#include "ai/ai_mock_server.h"
#include "ai/openai_client.h"
#include "support/wait_events.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Google Test builds a new fixture object for each test, so canned answers, recorded requests and
// client settings do not carry over from one test to the next.
class OpenAIClient : public ::testing::Test
{
protected:
    // The chat answer set here is a default. A test that needs another one calls Answer again for
    // the same path, as the 401 case in the threaded test does.
    void SetUp() override
    {
        fClient.SetEndpoint(fServer.Root());
        fClient.SetAPIKey(u"sk-client"_qs);
        fServer.Answer("/v1/chat/completions", 200, ChatAnswer({"ok"}));
    }
    // Prepares a chat but sends nothing. The request goes out with the Execute or ExecuteAsync
    // that follows, so a test can still change the client or hold the server in between.
    void Chat(const QString &Prompt)
    {
        fClient.SetRequestType(TOAIRequests::orChat);
        fClient.Chat().SetUserMessage(Prompt);
    }

    // Declared before the client, so it is destroyed after it: members go in reverse order, and
    // the service outlives the client that talks to it.
    TAIMockServer fServer;
    TOpenAI fClient;
};

// The body is compared as a string, not as parsed JSON, so the order of the keys, the form of the
// numbers and the absence of unset keys are all part of the check.
TEST_F(OpenAIClient, TextEditBody)
{
    fServer.Answer("/v1/edits", 200, "{\"choices\":[{\"text\":\"fixed\"}]}");
    struct Case {
        QString Input;
        float Temperature;
        int N;
        std::string Body;
    };
    // 0.257 goes out as 0.25, so the value is cut after two decimals; rounding would give 0.26. A
    // null input leaves its key out, "n" appears for 3 but not for 1, and the added parameter
    // stands between "top_p" and "n".
    const Case cases[] = {
        {u"teh cat"_qs, 0.257f, 1,
         "{\"model\":\"gpt-6.2-astra\",\"input\":\"teh cat\",\"instruction\":\"Fix the spelling\","
         "\"temperature\":0.25,\"top_p\":1.0,\"level\":\"strict\"}"},
        // No input, several answers.
        {QString(), 0.5f, 3,
         "{\"model\":\"gpt-6.2-astra\",\"instruction\":\"Fix the "
         "spelling\",\"temperature\":0.5,\"top_p\":1.0,"
         "\"level\":\"strict\",\"n\":3}"},
    };
    // Added once, before the loop. Both bodies contain "level", so added parameters must outlast
    // an Execute.
    fClient.Edits().AddStringParameter(u"level"_qs, u"strict"_qs);
    fClient.Edits().AddStringParameter(u"level"_qs, u"loose"_qs); // the first value stays
    for (const Case &c : cases) {
        fClient.SetRequestType(TOAIRequests::orEdits);
        TEdits &e = fClient.Edits();
        e.Engine.clear(); // the client's model index fills it
        e.Input = c.Input;
        e.Instruction = u"Fix the spelling"_qs;
        e.SamplingTemperature = c.Temperature;
        e.NumberOfCompletions = c.N;
        fClient.Execute();
        const TRecordedRequest r = fServer.Last();
        EXPECT_EQ(r.Method, "POST");
        EXPECT_EQ(r.Path, "/v1/edits");
        EXPECT_EQ(r.Body, c.Body);
        QString out;
        fClient.GetResult(out);
        EXPECT_EQ(out, u"fixed"_qs);
    }
}

TEST_F(OpenAIClient, OrganizationHeaderOnlyWhenSet)
{
    struct Case {
        QString Organization;
        std::string Sent;
    };
    // In the last case the carriage return and line feed are dropped and the rest is joined, so
    // the whole text stays one value of one header.
    const Case cases[] = {
        {QString(), ""},
        {u"org-42"_qs, "org-42"},
        // A line break in the setting cannot add a header of its own.
        {u"org-1\r\nX-Injected: yes"_qs, "org-1X-Injected: yes"},
    };
    for (const Case &c : cases) {
        fClient.SetOrganization(c.Organization);
        Chat(u"Hi"_qs);
        fClient.Execute();
        const TRecordedRequest r = fServer.Last();
        EXPECT_EQ(r.Header("OpenAI-Organization"), c.Sent);
        EXPECT_EQ(r.Header("X-Injected"), "");
    }
    // The model list and the image edit carry it too.
    fClient.SetOrganization(u"org-42"_qs);
    // GetEngines sends its request at once, without a request type or an Execute.
    fServer.Answer("/v1/models", 200, "{\"data\":[]}");
    fClient.GetEngines();
    EXPECT_EQ(fServer.Last().Header("OpenAI-Organization"), "org-42");
    fServer.Answer("/v1/images/edits", 200, "{\"data\":[{\"url\":\"u\"}]}");
    fClient.SetRequestType(TOAIRequests::orImgEdit);
    // The client takes the image as base64 text. Three plain bytes are enough, as the canned
    // answer does not depend on a real picture.
    fClient.ImgGen().Image = QString::fromLatin1(QByteArray("png").toBase64());
    fClient.Execute();
    // Checking the path first proves that the header below belongs to the image edit and not to
    // the model list request before it.
    EXPECT_EQ(fServer.Last().Path, "/v1/images/edits");
    EXPECT_EQ(fServer.Last().Header("OpenAI-Organization"), "org-42");
}

TEST_F(OpenAIClient, UploadSendsTheFileWithItsPurpose)
{
    QTemporaryDir dir;
    // The space in the name is deliberate input: the name must arrive unchanged and without its
    // folder.
    const QString file = dir.filePath(u"training data.jsonl"_qs);
    {
        // The inner block closes the file, which flushes the text to disk before Upload reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"prompt\":\"a\"}\n{\"prompt\":\"b\"}\n");
    }
    fServer.Answer("/v1/files", 200, "{\"id\":17,\"object\":\"file\"}");
    struct Case {
        TFilePurpose Purpose;
        std::string Wire;
    };
    for (const Case &c :
         {Case{TFilePurpose::fpFineTune, "finetune"}, Case{TFilePurpose::fpSearch, "search"}}) {
        ASSERT_TRUE(fClient.Upload(file, c.Purpose)) << fClient.ErrorMessage().toStdString();
        const TRecordedRequest r = fServer.Last();
        EXPECT_EQ(r.Method, "POST");
        EXPECT_EQ(r.Path, "/v1/files");
        EXPECT_EQ(r.Header("Authorization"), "Bearer sk-client");
        // The count is asserted before find is dereferenced; with a missing part, find would
        // return the end iterator.
        ASSERT_EQ(r.Files.count("purpose"), 1u);
        EXPECT_EQ(r.Files.find("purpose")->second.content, c.Wire);
        ASSERT_EQ(r.Files.count("file"), 1u);
        EXPECT_EQ(r.Files.find("file")->second.filename, "training data.jsonl");
        EXPECT_EQ(r.Files.find("file")->second.content, "{\"prompt\":\"a\"}\n{\"prompt\":\"b\"}\n");
        EXPECT_EQ(fClient.FileDescription().Id, 17);
        // The canned answer holds an id but no purpose, so the purpose in the description has to
        // come from the call's argument.
        EXPECT_EQ(fClient.FileDescription().Purpose, c.Purpose);
    }
    // Refused by the service: the service's message.
    fServer.Answer("/v1/files", 400, "{\"error\":{\"message\":\"Invalid file format\"}}");
    // The message is taken from error.message inside the JSON body, and the status stays readable
    // after the failure.
    EXPECT_FALSE(fClient.Upload(file, TFilePurpose::fpEdit));
    EXPECT_EQ(fClient.ErrorMessage(), u"Invalid file format"_qs);
    EXPECT_EQ(fClient.StatusCode(), 400);
    // A file that cannot be read sends nothing.
    fServer.Clear();
    EXPECT_FALSE(fClient.Upload(dir.filePath(u"missing.jsonl"_qs), TFilePurpose::fpEdit));
    // The message names the file without its folder.
    EXPECT_EQ(fClient.ErrorMessage(), u"Cannot read missing.jsonl"_qs);
    EXPECT_TRUE(fServer.Requests().empty());
}

TEST_F(OpenAIClient, RequestEventsAroundEverySentRequest)
{
    // One log for both events, so the final comparison checks their order and pairing as well as
    // their number.
    std::vector<std::string> seen;
    // The start may still change what goes out: here the key of the request.
    fClient.OnRequestStart = [&](TOpenAI &C) {
        // The status is 0 here even for the second request, which follows a 200: it must be reset
        // before the start event is raised.
        seen.push_back("start " + std::to_string(C.StatusCode()));
        C.SetAPIKey(u"sk-at-start"_qs);
    };
    fClient.OnRequestDone = [&](TOpenAI &C) {
        seen.push_back("done " + std::to_string(C.StatusCode()));
    };
    Chat(u"Hi"_qs);
    fClient.Execute();
    EXPECT_EQ(fServer.Last().Header("Authorization"), "Bearer sk-at-start");
    // A 500 still raises the done event, so a start is paired with a done on failure too.
    fServer.Answer("/v1/models", 500, "down", "text/plain");
    fClient.GetEngines();
    // Kinds without a request raise nothing.
    for (TOAIRequests kind :
         {TOAIRequests::orNone, TOAIRequests::orSearch, TOAIRequests::orFiles}) {
        fClient.SetRequestType(kind);
        fClient.Execute();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"start 0", "done 200", "start 0", "done 500"}));
}

TEST_F(OpenAIClient, AnswerSavedToAFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"answer.txt"_qs);
    // Opens the file anew on each call. The marker for a file that cannot be opened keeps that
    // case apart from an empty file.
    const auto saved = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"<none>"_qs;
    };
    // A completion with its stop word and runs of blank lines.
    fServer.Answer("/v1/completions", 200,
                   "{\"choices\":[{\"text\":\"\\n\\nDear "
                   "Ann,\\n\\n\\n\\nthanks.END\\n\\n\"},{\"text\":\"\\u00e9t\\u00e9\"}]}");
    fClient.SetRequestType(TOAIRequests::orCompletions);
    fClient.Completions().Prompt = u"Write"_qs;
    fClient.Completions().Stop = {u"END"_qs};
    fClient.Execute();
    ASSERT_TRUE(fClient.SaveToFile(file));
    // The leading blank lines go, the four line breaks after "Ann," shrink to two, and the stop
    // word is removed. The second choice follows after one blank line, with its accents written as
    // UTF-8.
    EXPECT_EQ(saved(), u"Dear Ann,\n\nthanks.\n\n\u00e9t\u00e9"_qs);
    // No answer: nothing written, the old file stays.
    fServer.Answer("/v1/completions", 500, "{\"error\":{\"message\":\"busy\"}}");
    fClient.Execute();
    EXPECT_FALSE(fClient.SaveToFile(file));
    EXPECT_EQ(saved(), u"Dear Ann,\n\nthanks.\n\n\u00e9t\u00e9"_qs);
    // A folder that does not exist.
    Chat(u"Hi"_qs);
    // This chat gets the default answer from SetUp, so there is text to save and the refusal comes
    // from the path alone.
    fClient.Execute();
    EXPECT_FALSE(fClient.SaveToFile(dir.filePath(u"no/such/folder/a.txt"_qs)));
}

TEST_F(OpenAIClient, ExecuteAsyncReportsOnTheMainThread)
{
    // OnMain starts true and is combined with each callback's own check, so a single callback on
    // another thread leaves it false for good.
    struct TRun {
        bool Ended = false;
        QStringList Errors;
        bool OnMain = true;
    };
    // The callbacks hold a reference to R, so the lambda waits for the end before it returns. The
    // wait has to process events, because the callbacks are due on the very thread that is
    // waiting.
    const auto run = [&](TRun &R) {
        fClient.ExecuteAsync(
            [&R](const QString &M) {
                R.Errors << M;
                R.OnMain =
                    R.OnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
            },
            [&R] {
                R.Ended = true;
                R.OnMain =
                    R.OnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
            });
        ASSERT_TRUE(WaitWithEvents([&] { return R.Ended; }));
    };
    // A request that answers: no error, the answer readable afterwards.
    Chat(u"Hi"_qs);
    // Holding the answer keeps the request open. Reaching the check below with Ended still false
    // shows that ExecuteAsync returned before the answer came.
    fServer.Hold("/v1/chat/completions");
    TRun ok;
    fClient.ExecuteAsync(nullptr, [&] { ok.Ended = true; });
    ASSERT_TRUE(fServer.WaitForRequest("/v1/chat/completions"));
    EXPECT_FALSE(ok.Ended) << "the caller waited for the request";
    fServer.Release();
    ASSERT_TRUE(WaitWithEvents([&] { return ok.Ended; }));
    QString out;
    // Read only after the end was reported, when the other thread is done with the request.
    fClient.GetChatChoicesResult(out);
    EXPECT_EQ(out, u"ok"_qs);
    // A failing answer is no exception: only the end is reported.
    fServer.Answer("/v1/chat/completions", 401, "{\"error\":{\"message\":\"bad key\"}}");
    TRun refused;
    run(refused);
    EXPECT_TRUE(refused.Errors.isEmpty());
    EXPECT_TRUE(refused.OnMain);
    // The service's refusal is kept in the client, as after a plain Execute; the error callback
    // stays unused.
    EXPECT_EQ(fClient.ErrorMessage(), u"bad key"_qs);
    // A model index outside the table ends the request before it is sent.
    fServer.Clear();
    Chat(u"Hi"_qs);
    // An empty name is filled from the client's model index, so clearing it makes the request look
    // up the index 200.
    fClient.Chat().Engine.clear();
    fClient.Engine = 200;
    TRun failed;
    run(failed);
    // Exactly one error arrives, and run has already asserted that the end is reported after it
    // too.
    EXPECT_EQ(failed.Errors, QStringList{u"model index"_qs});
    EXPECT_TRUE(failed.OnMain);
    EXPECT_TRUE(fServer.Requests().empty());
}

} // namespace
