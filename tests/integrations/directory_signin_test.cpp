// Sign-in to the directory against a local identity platform: the browser
// round trip with PKCE and a state that must match, the stored code and the
// refresh grant, the stored sign-in moving out of config.xml into the secret
// store, and what the user data looks like afterwards.
#include "directory_servers.h"

#include "foundation/ciphers.h"
#include "foundation/date_utils.h"
#include "foundation/text_encoding.h"
#include "foundation/text_numbers.h"
#include "foundation/xml_config_file.h"
#include "integrations/oauth_client.h"
#include "macros/qstring_print.h"
#include "phrasefiles/main_file.h"
#include "platform/desktop/secret_store.h"
#include "support/program_run.h"
#include "support/secret_service.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Passphrase for scrambling the sign-in values written here. InitialsAndDomain gives the same
// string to the client as CredentialPassPhrase; if the two differ, the client cannot read the
// values back.
const QString kPass = QStringLiteral("Wq8_vLe3k!Rz7@");

// The value is scrambled with kPass first and then put into Base64, so that whatever the
// scrambling yields becomes plain characters an XML value can carry.
QString Scrambled(const QString &V)
{
    return Base64EncodeStr(ScrambleStr(V, kPass));
}

// Processes events until Cond holds; false after 20 s.
bool Until(const std::function<bool()> &Cond)
{
    // Each check first runs the pending Qt events, because replies and callbacks are delivered on
    // this thread. Waiting without processEvents would hold up the very events Cond depends on.
    return WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return Cond();
        },
        20000);
}

// Fixture that wires one client to local servers, a clock the tests move by hand and a temporary
// folder for config.xml and the secrets. The older-form tests follow the path WriteOlderConfig,
// Load, then checks; Save closes the loop where the move into the store is tested.
class DirectorySignInFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The real Secret Service on a private bus keeps the sign-in (else the file).
        TestKeyring();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on against
        // servers that did not start.
        ASSERT_TRUE(fServers.Ok());
        fAD.SetSettings(fServers.Settings());
        // The client asks this callback for the time, so a test reaches an expiry by adding to
        // fClock.Seconds instead of waiting.
        fAD.SetClock([this] { return fClock.Now(); });
        ClearStore();
        fAD.SetSecretStore(
            std::make_unique<TSecretStore>(fDir.filePath(u"secrets"_qs), u"AzureAD"_qs));
        // Counts how often the client reports the end of a sign-in; the browser round trip waits
        // for the count to reach one.
        fAD.OnAuthEnd = [this] { ++fAuthEnds; };
        fAD.TokenWaitMs = 2000;
    }
    void TearDown() override { ClearStore(); }
    // The sign-in of an earlier test leaves the shared Secret Service.
    void ClearStore()
    {
        // A store object of its own, on the same folder and section name as the one handed to fAD.
        // It can therefore be used before fAD has a store, and in the middle of a test.
        TSecretStore store(fDir.filePath(u"secrets"_qs), u"AzureAD"_qs);
        // These seven names are the values that belong in the store and not in config.xml.
        // AStoredCodeIsExchangedWithoutTheBrowserAndLeavesConfigXml searches the file for the same
        // list, so a further secret value has to be added in both places.
        for (const char *k : {"AuthCode", "AccToken", "RefreshToken", "UsrID", "UsrName",
                              "UsrDisplayName", "UsrGroups"})
            store.Clear(QLatin1String(k));
    }
    QString ConfigFile() const { return fDir.filePath(u"config.xml"_qs); }
    // Gives an empty string if the file cannot be opened. A check that some text is absent
    // therefore needs a check for text that is present next to it, as the stored-code test does
    // with ExpireDT.
    QString ConfigText() const
    {
        QFile f(ConfigFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A config.xml holding a sign-in in the older scrambled form.
    void WriteOlderConfig(const QString &Code, const QString &Token, const QString &Refresh,
                          double UsrInfoDT, const QString &Name)
    {
        TXMLConfigFile ini(ConfigFile(), u"utf-8"_qs,
                           u"<xml>\r<qozconfig>\r</qozconfig>\r</xml>"_qs);
        // An empty value is scrambled and written like any other; the stored-code test passes
        // empty tokens this way to describe a sign-in that got only as far as its code.
        ini.WriteString(u"AzureAD"_qs, u"AuthCode"_qs, Scrambled(Code));
        ini.WriteString(u"AzureAD"_qs, u"AccToken"_qs, Scrambled(Token));
        ini.WriteString(u"AzureAD"_qs, u"RefreshToken"_qs, Scrambled(Refresh));
        // The access token lasts 600 s on the test clock, counted from the moment of writing. The
        // date is written as it is, not scrambled.
        ini.WriteDateTime(u"AzureAD"_qs, u"ExpireDT"_qs, DateTimeFromQt(fClock.Now().addSecs(600)));
        ini.WriteBool(u"AzureAD"_qs, u"Authorized"_qs, true);
        // The date goes in as a number of days with a decimal comma, whatever the locale is. The
        // fraction matters: the age test writes a date 29.9 days back, just inside the limit.
        ini.WriteString(u"AzureAD"_qs, u"UsrInfoDT"_qs, Scrambled(FloatToStrSep(u',', UsrInfoDT)));
        ini.WriteString(u"AzureAD"_qs, u"UsrID"_qs, Scrambled(u"id-1"_qs));
        ini.WriteString(u"AzureAD"_qs, u"UsrName"_qs, Scrambled(Name));
        ini.WriteString(u"AzureAD"_qs, u"UsrDisplayName"_qs, Scrambled(u"Ada Lovelace"_qs));
        ini.WriteString(u"AzureAD"_qs, u"UsrGroups"_qs, Scrambled(u"Engineers"_qs));
        ini.UpdateFile(false);
    }
    void Load()
    {
        // Reads through a new object, so the client sees what reached the file and not what a
        // writer still held in memory.
        TXMLConfigFile ini(ConfigFile(), u"utf-8"_qs,
                           u"<xml>\r<qozconfig>\r</qozconfig>\r</xml>"_qs);
        fAD.LoadCredentials(ini, QString());
    }
    void Save()
    {
        // The file is opened with its older entries still in it, so SaveCredentials has to remove
        // the secret ones for the later checks on the text to hold.
        TXMLConfigFile ini(ConfigFile(), u"utf-8"_qs,
                           u"<xml>\r<qozconfig>\r</qozconfig>\r</xml>"_qs);
        fAD.SaveCredentials(ini, QString());
        ini.UpdateFile(false);
    }

    TDirectoryServers fServers;
    TTestClock fClock;
    QTemporaryDir fDir;
    // Declared after the servers, the clock and the folder, so it is destroyed before them. Its
    // clock callback and its secret store refer to those members.
    TAzureAD fAD;
    int fAuthEnds = 0;
};

} // namespace

// Begins with nothing stored, so CheckAuthorization can only open the page and return false. The
// rest of the sign-in arrives through the event loop inside Until, and the requests the servers
// recorded are then examined one parameter at a time.
TEST_F(DirectorySignInFlow, TheBrowserRoundTripSignsInWithPKCEAndState)
{
    EXPECT_FALSE(fAD.IsAuthorized());
    EXPECT_FALSE(fAD.CheckAuthorization()); // opens the sign-in page
    ASSERT_TRUE(Until([&] { return fAD.CheckConnection(); }))
        << fAD.OAuth().LastError().toStdString();
    EXPECT_TRUE(fAD.IsAuthorized());
    // The report may come a little later than the moment CheckConnection turns true, so it is
    // waited for and not compared at once.
    EXPECT_TRUE(Until([&] { return fAuthEnds == 1; }));
    EXPECT_EQ(fAD.AccessToken().toStdString(), fServers.Token);
    // An exact comparison works because the client counts the 3600 s from fClock. Counted from the
    // real time, the result would shift with the duration of the run.
    EXPECT_EQ(fAD.OAuth().ExpireDT(), fClock.Now().addSecs(3600));

    const auto authorize = fServers.Requests("/common/oauth2/v2.0/authorize");
    ASSERT_EQ(authorize.size(), 1u);
    const auto &a = authorize[0];
    EXPECT_EQ(TDirectoryServers::Param(a, "response_type"), "code");
    EXPECT_EQ(TDirectoryServers::Param(a, "code_challenge_method"), "S256");
    EXPECT_EQ(TDirectoryServers::Param(a, "scope"),
              "offline_access user.read Group.Read.All User.Read.All");
    // The test cannot know the value in advance, so it checks only that the state is long enough
    // to be hard to hit by chance.
    EXPECT_GE(TDirectoryServers::Param(a, "state").size(), 20u);
    // Searching backwards from position 0 tests for a prefix: the result is 0 only if the address
    // begins with this text. The port that follows is taken from the address further down.
    EXPECT_EQ(TDirectoryServers::Param(a, "redirect_uri").rfind("http://localhost:", 0), 0u);
    const auto token = fServers.Requests("/common/oauth2/v2.0/token");
    ASSERT_EQ(token.size(), 1u);
    // The server only answered because the verifier matched the challenge.
    EXPECT_EQ(TDirectoryServers::Param(token[0], "grant_type"), "authorization_code");
    EXPECT_EQ(TDirectoryServers::Param(token[0], "client_secret"), "client-secret-value");

    // One redirect per sign-in: the listener is gone.
    const QUrl redirect(QString::fromStdString(TDirectoryServers::Param(a, "redirect_uri")));
    QTcpSocket s;
    // A refused connection makes waitForConnected return false without using up the 2 s, which are
    // only the upper limit.
    s.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
    EXPECT_FALSE(s.waitForConnected(2000));
}

// The page is only recorded here, so the test plays the browser and picks the redirects itself.
// Two wrong ones get 400 and leave the sign-in waiting; the third carries the right state and
// completes it.
TEST_F(DirectorySignInFlow, ARedirectWithAForeignStateIsRefusedAndTheSignInGoesOn)
{
    fServers.BrowserOnlyRecords();
    fAD.CheckAuthorization();
    // ASSERT and not EXPECT, because the next line takes the first entry of the list, which must
    // not be empty.
    ASSERT_TRUE(Until([&] { return !fServers.Opened().isEmpty(); }));
    const QUrl page(fServers.Opened().first());
    const QUrlQuery q(page);
    const QUrl redirect(q.queryItemValue(u"redirect_uri"_qs, QUrl::FullyDecoded));
    // Taken fully decoded, as the client made it. It is percent-encoded again when it goes into
    // the callback's query, so that characters with a meaning in a query arrive unchanged.
    const QString state = q.queryItemValue(u"state"_qs, QUrl::FullyDecoded);
    ASSERT_FALSE(state.isEmpty());
    // What a browser would send to the redirect address, asked off the main thread.
    const auto callback = [&](const std::string &Query) {
        int status = -1;
        // A blocking request on this thread would keep the event loop from running, and the
        // listener would then have no chance to answer it. Until keeps the loop going while the
        // other thread waits.
        std::thread t([&] {
            httplib::Client c("127.0.0.1", redirect.port());
            if (auto r = c.Get(("/callback?" + Query).c_str()))
                status = r->status;
        });
        Until([&] { return status != -1; });
        // The join must come before the return, since the thread refers to status and Query of
        // this call. If no answer came, status is still -1 and matches neither 400 nor 200.
        t.join();
        return status;
    };
    EXPECT_EQ(callback("code=stolen&state=not-the-state"), 400);
    EXPECT_EQ(callback("code=stolen"), 400);
    // A refused redirect must neither leave its code behind nor end the wait; otherwise the
    // genuine answer below would find nobody listening.
    EXPECT_TRUE(fAD.OAuth().AuthCode().isEmpty());
    EXPECT_TRUE(fAD.OAuth().Waiting());
    // The stored-code grant of the server knows this code: the exchange carries the verifier.
    EXPECT_EQ(callback("code=" + fServers.StoredCode +
                       "&state=" + QUrl::toPercentEncoding(state).toStdString()),
              200);
    EXPECT_FALSE(fAD.OAuth().Waiting());
    // Checked without Until: by the time the browser has its 200, the code is already exchanged
    // for a token.
    EXPECT_TRUE(fAD.CheckConnection());
    const auto token = fServers.Requests("/common/oauth2/v2.0/token");
    // One token request in all shows that neither of the refused redirects led to an exchange.
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(TDirectoryServers::Param(token[0], "code"), fServers.StoredCode);
    EXPECT_FALSE(TDirectoryServers::Param(token[0], "code_verifier").empty());
}

TEST_F(DirectorySignInFlow, AStoredCodeIsExchangedWithoutTheBrowserAndLeavesConfigXml)
{
    WriteOlderConfig(QString::fromStdString(fServers.StoredCode), QString(), QString(),
                     DateTimeFromQt(fClock.Now()), u"ada@example.org"_qs);
    Load();
    // A stored code alone counts as authorized but not as a connection, because there is no access
    // token yet. CheckAuthorization exchanges the code, and only then does CheckConnection turn
    // true.
    EXPECT_TRUE(fAD.IsAuthorized());
    EXPECT_FALSE(fAD.CheckConnection());
    EXPECT_EQ(fAD.UserName(), u"ada@example.org"_qs);
    EXPECT_EQ(fAD.UserDomain(), u"example.org"_qs);
    EXPECT_TRUE(fAD.CheckAuthorization());
    EXPECT_TRUE(fAD.CheckConnection());
    EXPECT_TRUE(fServers.Opened().isEmpty());
    Save();
    // Nothing secret is left in config.xml, scrambled or clear; the store has it.
    const QString text = ConfigText();
    // Searches the raw text for the key names, so an entry left behind with an empty or scrambled
    // value is found too.
    for (const char *key : {"AuthCode", "AccToken", "RefreshToken", "UsrID", "UsrName",
                            "UsrDisplayName", "UsrGroups"})
        EXPECT_FALSE(text.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(text.contains(QString::fromStdString(fServers.Token)));
    EXPECT_TRUE(text.contains(u"ExpireDT"_qs));
    TSecretStore store(fDir.filePath(u"secrets"_qs), u"AzureAD"_qs);
    // Which backend is in use depends on whether the keyring runs on this machine. The lookups
    // below have to give the same values either way.
    EXPECT_EQ(store.UsesSecretService(), TestKeyring().Running());
    EXPECT_EQ(store.Lookup(u"AccToken"_qs).toStdString(), fServers.Token);
    EXPECT_EQ(store.Lookup(u"UsrName"_qs), u"ada@example.org"_qs);

    // The next start reads it back from the store alone.
    TAzureAD again;
    // A second client, given its settings, clock and store before loading, as in SetUp. It shares
    // no memory with fAD, so what it knows after LoadCredentials was really kept.
    again.SetSettings(fServers.Settings());
    again.SetClock([this] { return fClock.Now(); });
    again.SetSecretStore(
        std::make_unique<TSecretStore>(fDir.filePath(u"secrets"_qs), u"AzureAD"_qs));
    TXMLConfigFile ini(ConfigFile(), u"utf-8"_qs, u"<xml>\r<qozconfig>\r</qozconfig>\r</xml>"_qs);
    again.LoadCredentials(ini, QString());
    EXPECT_TRUE(again.CheckConnection());
    EXPECT_EQ(again.UserDisplayName(), u"Ada Lovelace"_qs);
    EXPECT_EQ(again.UserGroups(), u"Engineers"_qs);
}

// Follows one sign-in along the test clock: a valid token, an expired one that is refreshed, and
// an expired one whose refresh is refused.
TEST_F(DirectorySignInFlow, AFailedRefreshKeepsTheIdentityAndOpensTheSignInPage)
{
    fServers.BrowserOnlyRecords();
    // Comes before the config is written, because the tokens stored there are the ones fServers
    // holds at that moment.
    fServers.IssueToken();
    WriteOlderConfig(u"code"_qs, QString::fromStdString(fServers.Token),
                     QString::fromStdString(fServers.Refresh()), DateTimeFromQt(fClock.Now()),
                     u"ada@example.org"_qs);
    Load();
    EXPECT_TRUE(fAD.CheckConnection());
    // Expired, then a refresh that works.
    fClock.Seconds += 601;
    // 601 s is one second past the 600 s WriteOlderConfig gave the token. CheckConnection only
    // reports the expiry; the refresh is done by CheckAuthorization.
    EXPECT_FALSE(fAD.CheckConnection());
    EXPECT_TRUE(fAD.CheckAuthorization());
    EXPECT_TRUE(fAD.CheckConnection());
    EXPECT_EQ(TDirectoryServers::Param(fServers.Requests("/common/oauth2/v2.0/token").back(),
                                       "grant_type"),
              "refresh_token");
    // Expired again, and the server refuses the refresh.
    fServers.RefreshWorks = false;
    // With the 3600 s lifetime seen in the round trip, the token refreshed at second 601 ends at
    // second 4201, and the clock now stands at 4202.
    fClock.Seconds += 3601;
    EXPECT_FALSE(fAD.CheckAuthorization());
    // A refused refresh does not sign the user out. The authorization and the name stay, while
    // CheckConnection is false until a new sign-in succeeds.
    EXPECT_TRUE(fAD.IsAuthorized());
    EXPECT_FALSE(fAD.CheckConnection());
    EXPECT_EQ(fAD.UserName(), u"ada@example.org"_qs);
    ASSERT_TRUE(Until([&] { return !fServers.Opened().isEmpty(); }));
    EXPECT_TRUE(fServers.Opened().first().startsWith(fServers.Base() +
                                                     u"/common/oauth2/v2.0/authorize?"_qs));
    // The error text names the refusal, never a token.
    EXPECT_TRUE(fAD.OAuth().LastError().contains(u"invalid_grant"_qs));
    EXPECT_FALSE(fAD.OAuth().LastError().contains(u"refresh-"_qs));
}

TEST_F(DirectorySignInFlow, UserDataOlderThanThirtyDaysIsNotLoadedButTheTokensAre)
{
    // The limit itself is already too old: 29.9 days is loaded, 30 is not. The age -31 stands for
    // a date 31 days ahead of the clock, which does not count as fresh either.
    struct Case {
        double daysOld;
        bool userLoaded;
    } cases[] = {{0, true}, {29.9, true}, {30, false}, {45, false}, {-31, false}};
    for (const Case &c : cases) {
        fServers.IssueToken();
        WriteOlderConfig(u"code"_qs, QString::fromStdString(fServers.Token), u"refresh"_qs,
                         DateTimeFromQt(fClock.Now()) - c.daysOld, u"ada@example.org"_qs);
        ClearStore(); // nothing kept between the cases
        // The same client loads each case, so the 30-day case also shows that the user loaded by
        // the 29.9-day case before it is dropped.
        Load();
        // The token is usable whatever the age of the user data; name, groups and domain come or
        // stay away together.
        EXPECT_TRUE(fAD.CheckConnection()) << c.daysOld;
        EXPECT_EQ(fAD.UserName().isEmpty(), !c.userLoaded) << c.daysOld;
        EXPECT_EQ(fAD.UserGroups().isEmpty(), !c.userLoaded) << c.daysOld;
        EXPECT_EQ(fAD.UserDomain().isEmpty(), !c.userLoaded) << c.daysOld;
    }
}

TEST(DirectoryUser, InitialsAndDomain)
{
    struct Case {
        const char *display, *name, *initials, *domain;
    } cases[] = {
        {"ada lovelace", "ada@example.org", "AL", "example.org"},
        {"Ada", "ada@example.org", "A", "example.org"},
        {"Ada ", "ada@example.org", "A", "example.org"},
        {"", "grace@navy.mil", "G", "navy.mil"},
        {"", "", "", ""},
        {"Ada", "ada", "A", ""},
        {"Ada", "@example.org", "A", ""},
        {"Ada", "a@b@c", "A", "b@c"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        {
            // The writer has its own block, so it is gone before the client's object opens the
            // same file.
            TXMLConfigFile ini(dir.filePath(u"config.xml"_qs), u"utf-8"_qs,
                               u"<xml>\r<qozconfig>\r</qozconfig>\r</xml>"_qs);
            // No test clock is set on this client, so the date has to be the real current time for
            // the user data to count as fresh.
            ini.WriteString(
                u"AzureAD"_qs, u"UsrInfoDT"_qs,
                Scrambled(FloatToStrSep(u',', DateTimeFromQt(QDateTime::currentDateTime()))));
            ini.WriteString(u"AzureAD"_qs, u"UsrName"_qs, Scrambled(QString::fromUtf8(c.name)));
            ini.WriteString(u"AzureAD"_qs, u"UsrDisplayName"_qs,
                            Scrambled(QString::fromUtf8(c.display)));
            ini.UpdateFile(false);
        }
        TAzureAD ad;
        TDirectorySettings s;
        s.CredentialPassPhrase = kPass;
        ad.SetSettings(s);
        TXMLConfigFile ini(dir.filePath(u"config.xml"_qs), u"utf-8"_qs,
                           u"<xml>\r<qozconfig>\r</qozconfig>\r</xml>"_qs);
        ad.LoadCredentials(ini, QString());
        EXPECT_EQ(ad.UserInitials(), QString::fromUtf8(c.initials)) << c.display << "|" << c.name;
        EXPECT_EQ(ad.UserDomain(), QString::fromUtf8(c.domain)) << c.name;
    }
}

// The token server's answer as the sign-in reads it: a lifetime of any size
// or type gives a date, a refusal keeps only its code.
TEST(DirectoryTokenAnswer, ReadsTokensLifetimesAndRefusals)
{
    // A missing lifetime, or a number that is not whole such as 12.5, gives 3600. A negative
    // number, a text that is no number and a text too long for one give 0. Numbers above the
    // limit, even one past the signed 64-bit range, become kMaxTokenLifetime.
    struct Case {
        const char *body, *access, *refresh, *error;
        qint64 expiresIn;
    } cases[] = {
        {R"({"access_token":"a1","refresh_token":"r1","expires_in":1800})", "a1", "r1", "", 1800},
        {R"({"access_token":"a1","expires_in":"900"})", "a1", "", "", 900},
        {R"({"access_token":"a1"})", "a1", "", "", 3600},
        {R"({"access_token":"a1","expires_in":"soon"})", "a1", "", "", 0},
        {R"({"access_token":"a1","expires_in":-5})", "a1", "", "", 0},
        {R"({"access_token":"a1","expires_in":9223372036854775807})", "a1", "", "", kMaxTokenLifetime},
        {R"({"access_token":"a1","expires_in":18446744073709551615})", "a1", "", "", kMaxTokenLifetime},
        {R"({"access_token":"a1","expires_in":"99999999999999999999"})", "a1", "", "", 0},
        {R"({"access_token":"a1","expires_in":12.5})", "a1", "", "", 3600},
        {R"({"error":"invalid_grant","error_description":"code abc was used"})", "", "", "invalid_grant", 3600},
        {R"({"access_token":7,"refresh_token":null})", "", "", "", 3600},
        {R"(["access_token","a1"])", "", "", "", 3600},
        {"not json", "", "", "", 3600},
    };
    for (const Case &c : cases) {
        // Unusable answers are no special case for the caller: a token that is not a string, an
        // array instead of an object and text that is not JSON all leave the strings empty.
        const TTokenAnswer a = ReadTokenAnswer(QByteArray(c.body));
        EXPECT_EQ(a.Access, QString::fromUtf8(c.access)) << c.body;
        EXPECT_EQ(a.Refresh, QString::fromUtf8(c.refresh)) << c.body;
        EXPECT_EQ(a.Error, QString::fromUtf8(c.error)) << c.body;
        EXPECT_EQ(a.ExpiresIn, c.expiresIn) << c.body;
        // Adding a lifetime close to the 64-bit limit would run out of the range of QDateTime; the
        // cap keeps the sum a valid date.
        EXPECT_TRUE(QDateTime::currentDateTimeUtc().addSecs(a.ExpiresIn).isValid()) << c.body;
    }
}
