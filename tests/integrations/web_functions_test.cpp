// The macros' web services against local services: the requests they send,
// how they read the answers, the proxy try before the direct one, the
// services' addresses as settings, and the macros that call them.
#include "ai/ai_mock_server.h"
#include "recording_proxy.h"

#include "foundation/errors.h"
#include "integrations/http_wrapper.h"
#include "integrations/web_functions.h"
#include "macros/macro_dispatch.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

std::string ShortAnswer(const char *Status, const char *URL)
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><response><status_code>") + Status +
           "</status_code><status_txt>OK</status_txt><data><url>" + URL +
           "</url><hash>abc</hash></data></response>";
}

class WebFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProxyState(pmNoProxy, {});
        SetWebServiceURLs({fService.Root(), fService.Root() + QStringLiteral("/"), fService.Root()});
        InstallWebMacros();
    }
    void TearDown() override
    {
        SetWebServiceURLs({});
        SetProxyState(pmNoProxy, {});
    }
    TAIMockServer fService;
};

} // namespace

TEST_F(WebFunctions, ShortenerSendsTheEncodedAddressAndReadsTheXml)
{
    fService.Answer("/v3/shorten", 200, ShortAnswer("200", "https://sh.example/abc"), "text/xml");
    QString shortURL = QStringLiteral("old");
    ShortenURL(QStringLiteral("https://long.example/a b?x=1&y=2"), QStringLiteral("ann"),
               QStringLiteral("key&more=1"), shortURL);
    EXPECT_EQ(shortURL, QStringLiteral("https://sh.example/abc"));
    // The address stays whole ("&" and "?" encoded, blanks as "+"); the key
    // cannot add query keys of its own.
    EXPECT_EQ(fService.Last().Target, "/v3/shorten?login=ann&apiKey=key%26more%3D1&uri=https%3A%2F%2Flong.example%2Fa+b"
                                      "%3Fx%3D1%26y%3D2&format=xml");

    struct Case {
        const char *Name;
        int Status;
        std::string Body;
    } unconfirmed[] = {
        {"status code 500", 200, ShortAnswer("500", "https://sh.example/abc")},
        {"no xml", 200, "{\"status_code\":200}"},
        {"no data", 200, "<response><status_code>200</status_code></response>"},
    };
    for (const Case &c : unconfirmed) {
        SCOPED_TRACE(c.Name);
        fService.Answer("/v3/shorten", c.Status, c.Body, "text/xml");
        shortURL = QStringLiteral("old");
        ShortenURL(QStringLiteral("https://long.example/"), QString(), QString(), shortURL);
        EXPECT_TRUE(shortURL.isEmpty());
    }
    // A server error of the last try passes to the caller.
    fService.Answer("/v3/shorten", 500, "down", "text/plain");
    EXPECT_THROW(ShortenURL(QStringLiteral("https://long.example/"), QString(), QString(), shortURL), Error);
}

TEST_F(WebFunctions, StatusUpdatePostsTheTextWithPlusSigns)
{
    fService.Answer("/statuses/update.xml", 200, "<status/>", "text/xml");
    EXPECT_TRUE(PostStatusUpdate(QStringLiteral("ann"), QStringLiteral("s3cret"),
                                 QStringLiteral("Line one\r\nTom & Jerry\n50% off=now")));
    const TRecordedRequest r = fService.Last();
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Path, "/statuses/update.xml");
    EXPECT_EQ(r.Body, "status=Line+one+Tom+++Jerry+50%25+off%3Dnow");
    EXPECT_TRUE(r.Header("Authorization") == "Basic " + QByteArray("ann:s3cret").toBase64().toStdString());
    fService.Answer("/statuses/update.xml", 401, "no", "text/plain");
    QString error;
    EXPECT_FALSE(PostStatusUpdate(QStringLiteral("ann"), QStringLiteral("wrong"), QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("wrong")));
}

TEST_F(WebFunctions, LanguageDetectionReadsTheAnswerByText)
{
    struct Case {
        const char *Name;
        std::string Answer;
        QString Language;
        bool Reliable;
        double Confidence;
    } cases[] = {
        {"full answer",
         "{\"responseData\": {\"language\":\"de\",\"isReliable\":true,\"confidence\":0.5}, \"responseStatus\": 200}",
         QStringLiteral("de"), true, 0.5},
        {"no isReliable", "{\"responseData\": {\"language\":\"fr\",\"confidence\":0.25}}", QStringLiteral("fr"),
         false, 0.25},
        {"not reliable", "{\"responseData\": {\"language\":\"en\",\"isReliable\":FALSE,\"confidence\":x}}",
         QStringLiteral("en"), false, 0},
        {"no language", "{\"responseData\": null, \"isReliable\":true,\"confidence\":0.75}", QString(), true, 0.75},
        {"empty", "", QString(), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fService.Answer("/ajax/services/language/detect", 200, c.Answer, "text/javascript");
        bool reliable = !c.Reliable;
        double confidence = -1;
        QString language = QStringLiteral("old");
        DetectLanguage(QStringLiteral("Caf\u00e9 & Kuchen?"), reliable, confidence, language);
        EXPECT_EQ(language, c.Language);
        EXPECT_EQ(reliable, c.Reliable);
        EXPECT_DOUBLE_EQ(confidence, c.Confidence);
    }
    // The text goes as its UTF-8 bytes, exactly as built.
    EXPECT_EQ(fService.Last().Target, "/ajax/services/language/detect?v=1.0&ie=UTF8&q=Caf%C3%A9+Kuchen");
}

TEST_F(WebFunctions, AServiceWithoutAddressOrWithPlainHttpIsRefused)
{
    QString shortURL;
    bool reliable = false;
    double confidence = 0;
    QString language, error;
    SetWebServiceURLs({});
    try {
        ShortenURL(QStringLiteral("https://long.example/"), QString(), QString(), shortURL);
        ADD_FAILURE() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Web service not configured"));
    }
    EXPECT_THROW(DetectLanguage(QStringLiteral("x"), reliable, confidence, language), Error);
    EXPECT_FALSE(PostStatusUpdate(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("x"), &error));
    EXPECT_EQ(error, QStringLiteral("Web service not configured"));
    // Credentials travel only over secure connections (or to this computer).
    SetWebServiceURLs({QStringLiteral("http://short.example"), QStringLiteral("http://status.example"),
                       QStringLiteral("http://lang.example")});
    EXPECT_THROW(ShortenURL(QStringLiteral("https://long.example/"), QString(), QString(), shortURL), Error);
    EXPECT_FALSE(PostStatusUpdate(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("x"), &error));
    EXPECT_EQ(error, QStringLiteral("Only secure web addresses are allowed"));
}

TEST_F(WebFunctions, OneTryThroughTheProxyThenOneWithout)
{
    fService.Answer("/v3/shorten", 200, ShortAnswer("200", "https://sh.example/p"), "text/xml");
    TRecordingProxy refusing(TRecordingProxy::TMode::Refuse);
    SetProxyState(pmConfigured,
                  {QStringLiteral("127.0.0.1"), refusing.Port(), QStringLiteral("ann"), QStringLiteral("pw")});
    QString shortURL;
    ShortenURL(QStringLiteral("https://long.example/"), QString(), QString(), shortURL);
    EXPECT_EQ(shortURL, QStringLiteral("https://sh.example/p"));
    ASSERT_EQ(refusing.Requests().size(), 1u);
    EXPECT_TRUE(refusing.Requests()[0].ProxyAuthorization == "Basic " + QByteArray("ann:pw").toBase64().toStdString());
    EXPECT_EQ(fService.Requests().size(), 1u);

    // A proxy that answers is the only try.
    TRecordingProxy serving(TRecordingProxy::TMode::Serve, ShortAnswer("200", "https://sh.example/via-proxy"));
    SetProxyState(pmConfigured, {QStringLiteral("127.0.0.1"), serving.Port(), QString(), QString()});
    fService.Clear();
    ShortenURL(QStringLiteral("https://long.example/"), QString(), QString(), shortURL);
    EXPECT_EQ(shortURL, QStringLiteral("https://sh.example/via-proxy"));
    EXPECT_EQ(serving.Requests().size(), 1u);
    EXPECT_TRUE(fService.Requests().empty());
}

TEST_F(WebFunctions, TheMacrosCallTheServices)
{
    fService.Answer("/v3/shorten", 200, ShortAnswer("200", "https://sh.example/m"), "text/xml");
    fService.Answer("/ajax/services/language/detect", 200,
                    "{\"responseData\": {\"language\":\"de\",\"isReliable\":false,\"confidence\":0.5}}",
                    "text/javascript");
    fService.Answer("/statuses/update.xml", 200, "<status/>", "text/xml");
    struct Case {
        const char *Macro;
        bool Ok;
        QString Result;
    } cases[] = {
        {"bitly https://long.example/x", true, QStringLiteral("https://sh.example/m")},
        {"bitly -usr ann -apikey k1 -url https://long.example/y", true, QStringLiteral("https://sh.example/m")},
        {"langdetect -text Guten Tag", true, QStringLiteral("de")},
        {"langdetect -text Guten Tag -reliable", true, QString()},
        {"langdetect -text Guten Tag -minconfidence 0.9", true, QString()},
        {"langdetect -text Guten Tag -minconfidence 0.4", true, QStringLiteral("de")},
        {"langdetect -minconfidence 0.4", true, QString()},
        {"twitter -usr ann -pass pw -text Hello world", true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Macro);
        MacroResult = QStringLiteral("old");
        EXPECT_EQ(ExecuteMacro(QString::fromUtf8(c.Macro)), c.Ok);
        EXPECT_EQ(MacroResult, c.Result);
    }
    EXPECT_EQ(fService.Requests().size(), 7u); // the text-less detection asks nothing
    const auto requests = fService.Requests();
    EXPECT_NE(requests[1].Target.find("login=ann&apiKey=k1&uri=https%3A%2F%2Flong.example%2Fy"), std::string::npos);
    EXPECT_EQ(fService.Last().Body, "status=Hello+world");

    // Without the service the macro fails and says why.
    SetWebServiceURLs({});
    EXPECT_FALSE(ExecuteMacro(QStringLiteral("bitly https://long.example/x")));
    QString error;
    GetMacroErrorText(error);
    EXPECT_EQ(error, QStringLiteral("Web service not configured"));
}
