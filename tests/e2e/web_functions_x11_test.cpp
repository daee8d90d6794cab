// The web-service macros in phrases typed into another application with the
// real program running: the phrase asks the address shortener and the
// language detector (a local web service set as their addresses in the
// settings) and the answers arrive in the target.
#include "ai/ai_mock_server.h"
#include "e2e_program_suite.h"
#include "support/screen_grab.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The suite has its own setup instead of a plain StartProgram because the server's address has to
// be in the settings before the program starts. Server, program and target are then shared by the
// tests, and only the target's text is cleared between them.
class WebFunctionsOnDisplay : public TProgramSuite<WebFunctionsOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fServer = std::make_unique<TAIMockServer>();
        fServer->Answer("/v3/shorten", 200,
                        "<?xml version=\"1.0\"?><response><status_code>200</status_code>"
                        "<data><url>https://sh.example/e2e</url></data></response>",
                        "text/xml");
        // The confidence of 0.75 lies above the 0.5 that the phrase asks for with -minconfidence,
        // so the language is accepted and "de" is written.
        fServer->Answer("/ajax/services/language/detect", 200,
                        "{\"responseData\": {\"language\":\"de\",\"isReliable\":true,\"confidence\":0.75}}",
                        "text/javascript");
        fData = std::make_unique<QTemporaryDir>();
        const QString list = WritePhraseFile(
            fData->filePath(QStringLiteral("web.qzp")),
            {{QStringLiteral("wsh"), QStringLiteral("{#bitly https://long.example/page?x=1}!")},
             {QStringLiteral("wld"), QStringLiteral("{#langdetect -text Guten Tag -minconfidence 0.5}.")}},
            fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        // A user who set the services' addresses.
        fSession = std::make_unique<TProgramSession>(list, QString());
        // The single arg call fills both places of %1 with the server's root. The two addresses
        // differ in form: the shortener's has no slash at its end, the detector's has one, and the
        // tests below check that both lead to the right path.
        ASSERT_TRUE(fSession->WriteSettings(QStringLiteral("<Web><ShortenerURL>%1</ShortenerURL>"
                                                           "<LanguageDetectionURL>%1/</LanguageDetectionURL></Web>")
                                                .arg(fServer->Root()),
                                            list));
        ASSERT_TRUE(fSession->Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(fSession->WaitLog(QStringLiteral("Main window ready"))) << fSession->LogText().toStdString();
        fTarget = std::make_unique<TTextTarget>(QStringLiteral(BVX_TEXT_TARGET), false);
        ASSERT_NE(fTarget->Window(), 0u);
    }
    static void TearDownTestSuite()
    {
        // The server goes last, so it is still there to answer while the base class takes down
        // what it holds.
        TProgramSuite::TearDownTestSuite();
        fServer.reset();
    }
    void SetUp() override
    {
        // A fatal failure inside FocusTarget only leaves that function; the macro carries it on,
        // so that SetUp ends here too.
        ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
        ASSERT_TRUE(fTarget->Clear());
    }
    static void Shot(const char *Name) { SaveScreenToShots(Name); }
    // Static because the suite's setup is static and runs once for all tests. The recorded
    // requests are therefore shared as well, and Last() has to be read after the test's own answer
    // has arrived.
    static inline std::unique_ptr<TAIMockServer> fServer;
};

} // namespace

TEST_F(WebFunctionsOnDisplay, TheShortAddressArrivesInTheTarget)
{
    ASSERT_TRUE(TypeSeen(QStringLiteral("wsh ")));
    // The address comes from the server's answer, the exclamation mark from the phrase after the
    // macro, and the blank is the one typed to end the abbreviation.
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("https://sh.example/e2e! ")))
        << fTarget->Line().toStdString() << "\n"
        << fSession->LogText().right(3000).toStdString();
    Shot("web_shortener.png");
    const TRecordedRequest r = fServer->Last();
    EXPECT_EQ(r.Path, "/v3/shorten");
    // The long address must arrive fully encoded: its own "?x=1" becomes %3Fx%3D1, so it cannot be
    // taken for a parameter of the shortener's request.
    EXPECT_NE(r.Target.find("uri=https%3A%2F%2Flong.example%2Fpage%3Fx%3D1&format=xml"), std::string::npos) << r.Target;
}

TEST_F(WebFunctionsOnDisplay, TheDetectedLanguageArrivesInTheTarget)
{
    ASSERT_TRUE(TypeSeen(QStringLiteral("wld ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("de. ")))
        << fTarget->Line().toStdString() << "\n"
        << fSession->LogText().right(3000).toStdString();
    Shot("web_langdetect.png");
    // The whole target is compared, so the text has to end before -minconfidence: only "Guten Tag"
    // is sent, its blank as a plus sign, and the limit itself stays out of the request.
    EXPECT_EQ(fServer->Last().Target, "/ajax/services/language/detect?v=1.0&ie=UTF8&q=Guten+Tag");
}
