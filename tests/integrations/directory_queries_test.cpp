// Directory queries against a local directory service: result pages joined
// in order, throttling answers obeyed by the clock, a refused token resetting
// the sign-in, one request at a time, the user-data batch and its events,
// encoded addresses and next pages kept on the service's host.
#include "directory_servers.h"

#include "macros/qstring_print.h"
#include "phrasefiles/main_file.h"
#include "support/program_run.h"
#include "support/secret_service.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <condition_variable>

using namespace bvx;
using namespace bvx::test;

namespace
{

using TAnswer = TDirectoryServers::TAnswer;
using TRequest = TDirectoryServers::TRequest;

// Runs Qt events before each check of Cond, so a result delivered through the event loop on this
// thread counts in the same pass. Waiting without this would leave such results undelivered.
bool Until(const std::function<bool()> &Cond, int Ms = 20000)
{
    return WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return Cond();
        },
        Ms);
}

// Events for a while: what arrives in Ms.
void Settle(int Ms)
{
    // The condition is never true, so the full Ms passes while events run. Tests use it to show
    // that no second result or late request follows.
    Until([] { return false; }, Ms);
}

// Builds a page holding users From to From + Count - 1: UsersPage(100, 100, ...) gives user100 to
// user199. An empty Next leaves out the nextLink, which marks the last page. Next goes into the
// JSON as it is, so it must need no escaping.
std::string UsersPage(int From, int Count, const std::string &Next)
{
    std::string s = R"({"@odata.context":"x/$metadata#users","value":[)";
    for (int i = From; i < From + Count; ++i)
        s += std::string(i > From ? "," : "") + R"({"id":")" + std::to_string(i) +
             R"(","userPrincipalName":"user)" + std::to_string(i) + R"(@example.org"})";
    s += "]";
    if (!Next.empty())
        s += R"(,"@odata.nextLink":")" + Next + "\"";
    return s + "}";
}

// Keeps one signed-in client, its servers and a clock that only the tests move. The client's
// callbacks append to fLists and fValues or count events, so a test waits for these to grow.
// fServers and fClock are declared before fAD and so outlive it, which matters because its clock
// function reads fClock.
class DirectoryQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The real Secret Service on a private bus keeps the sign-in (else the file).
        TestKeyring();
        ASSERT_TRUE(fServers.Ok());
        // A sign-in that the client starts by itself then ends at the recorded address: no code
        // comes back and no new token follows. The token wait below can therefore only run out,
        // and is kept to one second.
        fServers.BrowserOnlyRecords();
        fAD.SetSettings(fServers.Settings());
        fAD.SetClock([this] { return fClock.Now(); });
        fAD.TokenWaitMs = 1000;
        SignIn();
        fAD.OnListResult = [this](TAzureAD *, const QStringList &List, TAzureInfoType Type,
                                  void *Data) {
            fLists.push_back({List, Type, Data});
        };
        fAD.OnStringResult = [this](TAzureAD *, const QString &Value, void *) { fValues << Value; };
        fAD.OnUserDataChanged = [this] { ++fDataChanged; };
        fAD.OnUserExtrasChanged = [this] { ++fExtrasChanged; };
    }
    // Tokens as a finished sign-in leaves them.
    void SignIn()
    {
        // Must come first: it creates the access and refresh tokens that the lines below copy into
        // the client.
        fServers.IssueToken();
        fAD.OAuth().SetAuthCode(u"code"_qs);
        fAD.OAuth().SetAccToken(QString::fromStdString(fServers.Token));
        fAD.OAuth().SetRefreshToken(QString::fromStdString(fServers.Refresh()));
        // The expiry is counted on the test clock. The throttling test moves that clock by 7 + 1 +
        // 1 + 120 = 129 seconds in all, far less than these 24 hours, so the tokens do not expire
        // on the way.
        fAD.OAuth().SetExpireDT(fClock.Now().addSecs(24 * 3600));
    }
    std::string Url(const std::string &Path) const { return fServers.Base().toStdString() + Path; }
    // Runs one list request to its result.
    QStringList ListUsers()
    {
        // Results pile up in fLists over a test, so the count from before the request tells the
        // new one apart. An empty list is a result too, which is why the number of entries is
        // compared and not their content.
        const size_t before = fLists.size();
        fAD.ListAllUsers(nullptr);
        EXPECT_TRUE(Until([&] { return fLists.size() > before; }));
        return fLists.size() > before ? fLists.back().List : QStringList();
    }

    struct TList {
        QStringList List;
        TAzureInfoType Type;
        void *Data;
    };
    TDirectoryServers fServers;
    TTestClock fClock;
    TAzureAD fAD;
    std::vector<TList> fLists;
    QStringList fValues;
    int fDataChanged = 0, fExtrasChanged = 0;
};

} // namespace

TEST_F(DirectoryQueries, ThreePagesOfUsersComeAsOneListInOrder)
{
    // The first page is given only for exactly this $select; any other first query falls through
    // to the 404. The later pages are recognised by the page number in the address that the
    // previous page handed out.
    fServers.SetGraph([this](const TRequest &R) {
        if (R.Path == "/v1.0/users" && R.Query == "$select=id,userPrincipalName")
            return TAnswer{200, UsersPage(0, 100, Url("/v1.0/users?page=2"))};
        if (R.Path == "/v1.0/users" && TDirectoryServers::Param(R, "page") == "2")
            return TAnswer{200, UsersPage(100, 100, Url("/v1.0/users?page=3"))};
        if (R.Path == "/v1.0/users" && TDirectoryServers::Param(R, "page") == "3")
            return TAnswer{200, UsersPage(200, 50, "")};
        return TAnswer{404, "{}"};
    });
    int tag = 0;
    fAD.ListAllUsers(&tag);
    ASSERT_TRUE(Until([&] { return !fLists.empty(); }));
    // A client that reported each page by itself would deliver further lists after the first; the
    // pause lets them arrive before the count is checked.
    Settle(200);
    ASSERT_EQ(fLists.size(), 1u);
    ASSERT_EQ(fLists[0].List.size(), 250);
    // Comparing by position shows the order and also that no user is missing or doubled where two
    // pages meet, such as user99 and user100.
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(fLists[0].List[i], QStringLiteral("user%1@example.org").arg(i));
    EXPECT_EQ(fLists[0].Type, aitUsers);
    EXPECT_EQ(fLists[0].Data, &tag);
    EXPECT_EQ(fServers.Requests("/v1.0/users").size(), 3u);
}

TEST_F(DirectoryQueries, ThrottlingAnswersHoldBackRequestsForTheirTime)
{
    // The wait expected for each answer: a numeric Retry-After is taken as seconds, a 429 with no
    // header or with one that is not a number waits one second, and a 503 without a header waits
    // 120.
    struct Case {
        int status;
        const char *retryAfter; // nullptr: no header
        int blockedSeconds;
    } cases[] = {{429, "7", 7}, {429, nullptr, 1}, {429, "soon", 1}, {503, nullptr, 120}};
    for (const Case &c : cases) {
        // Only the first request of each case is refused, as exchange returns true once. The flag
        // is atomic because the handler runs on a server thread.
        std::atomic<bool> refuse{true};
        fServers.SetGraph([&](const TRequest &) {
            if (refuse.exchange(false)) {
                TAnswer a{c.status, R"({"error":{"code":"TooMany"}})", {}};
                if (c.retryAfter)
                    a.Headers.push_back({"Retry-After", c.retryAfter});
                return a;
            }
            return TAnswer{200, UsersPage(0, 2, "")};
        });
        // The server's record keeps growing over the cases, so each case counts from where the
        // previous one ended.
        const size_t sent = fServers.Requests("/v1.0/users").size();
        EXPECT_TRUE(ListUsers().isEmpty());
        EXPECT_TRUE(fAD.LastAzureError().contains(QString::number(c.status))) << c.status;
        // Just before the end of the wait nothing goes out; the result is empty.
        fClock.Seconds += c.blockedSeconds - 1;
        // For the first case the clock has moved 6 of 7 seconds: the call ends with an empty list
        // and the server has still seen only the refused request. One second later, exactly at the
        // end of the wait, the next call goes out and brings two users.
        EXPECT_TRUE(ListUsers().isEmpty()) << c.status;
        EXPECT_EQ(fServers.Requests("/v1.0/users").size(), sent + 1) << c.status;
        fClock.Seconds += 1;
        EXPECT_EQ(ListUsers().size(), 2) << c.status;
        EXPECT_EQ(fServers.Requests("/v1.0/users").size(), sent + 2) << c.status;
        // Throttling must not be taken for a refused token: the sign-in is still in place.
        EXPECT_TRUE(fAD.CheckConnection());
    }
}

// No directory handler is set here. The server compares the token before it looks for a handler,
// so each directory request with the old token is answered 401 and not 404.
TEST_F(DirectoryQueries, ARefusedTokenResetsTheSignInForAGetButNotForTheBatch)
{
    const std::string good = fServers.Token;
    // The batch answered 401: the sign-in stays.
    fServers.Token = "another";
    fAD.BufferUserData();
    ASSERT_TRUE(fAD.WaitWork(20000));
    EXPECT_TRUE(fAD.CheckConnection());
    EXPECT_EQ(fServers.Requests("/v1.0/$batch").size(), 2u); // tried again once with the same token
    EXPECT_TRUE(fAD.LastAzureError().contains(u"401"_qs));
    // A GET answered 401: tokens gone, a new sign-in begins; without a new
    // token the request ends without a result.
    fAD.ListAllUsers(nullptr);
    ASSERT_TRUE(fAD.WaitWork(20000));
    // Gives a wrongly reported result time to arrive before fLists is checked for being empty.
    Settle(200);
    EXPECT_TRUE(fLists.empty());
    EXPECT_FALSE(fAD.CheckConnection());
    EXPECT_FALSE(fAD.IsAuthorized());
    EXPECT_TRUE(fAD.OAuth().AccToken().isEmpty());
    // The browser command writes its record from a process of its own, so the address can appear
    // after the client has finished its work.
    ASSERT_TRUE(Until([&] { return !fServers.Opened().isEmpty(); }));
    EXPECT_TRUE(fServers.Opened().first().contains(u"/oauth2/v2.0/authorize?"_qs));
    EXPECT_EQ(fDataChanged + fExtrasChanged, 0);
    (void)good;
}

TEST_F(DirectoryQueries, ARequestStillGatedAfterHalfASecondIsDropped)
{
    // The handler holds the first answer back on its server thread until release is set under the
    // mutex. The predicate also covers a release that comes before the wait begins, when the
    // notification alone would be missed.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    fServers.SetGraph([&](const TRequest &R) {
        if (R.Path == "/v1.0/users") {
            std::unique_lock lock(m);
            cv.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
            return TAnswer{200, UsersPage(0, 3, "")};
        }
        return TAnswer{200, R"({"@odata.context":"x","department":"Research"})"};
    });
    fAD.ListAllUsers(nullptr);
    // The server records a request before it calls the handler, so the count reaches 1 while the
    // answer is still held back and the client is certainly busy.
    ASSERT_TRUE(Until([&] { return fServers.Requests("/v1.0/users").size() == 1; }));
    EXPECT_TRUE(fAD.Working());
    fAD.GetUserValue(u"department"_qs, nullptr, QString()); // waits half a second, then gives up
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(Until([&] { return !fLists.empty(); }));
    // Long enough for a request that was merely queued to go out after the first has ended. The
    // checks below show that the second was dropped, neither sent nor answered with an empty
    // value.
    Settle(500);
    EXPECT_EQ(fLists.size(), 1u);
    EXPECT_TRUE(fValues.isEmpty());
    EXPECT_TRUE(fServers.Requests("/v1.0/me").empty());
    // Once the first is done, the next one runs.
    fAD.GetUserValue(u"department"_qs, nullptr, QString());
    ASSERT_TRUE(Until([&] { return !fValues.isEmpty(); }));
    EXPECT_EQ(fValues.first(), u"Research"_qs);
    EXPECT_EQ(fAD.LastQueryResult(), u"Research"_qs);
}

TEST_F(DirectoryQueries, ValuesOfOneUserWithTheIdAndPropertyEncoded)
{
    // Three shapes of answer for the signed-in user: a plain value, a body without the property,
    // which must give an empty string, and an array, of which the first entry counts. Any path
    // other than /v1.0/me gets the job title.
    fServers.SetGraph([](const TRequest &R) {
        if (R.Path == "/v1.0/me" && R.Query == "$select=department")
            return TAnswer{200, R"({"@odata.context":"x","department":"Research"})"};
        if (R.Path == "/v1.0/me" && R.Query == "$select=mail")
            return TAnswer{200, R"({"@odata.context":"x"})"};
        if (R.Path == "/v1.0/me")
            return TAnswer{200, R"({"@odata.context":"x","businessPhones":["+1 555","+1 556"]})"};
        return TAnswer{200, R"({"@odata.context":"x","jobTitle":"Engineer"})"};
    });
    // An empty user asks for /me, any other goes to /users/. The last case puts path, query and
    // fragment characters into the id and a second parameter into the property, to show that
    // neither can change the request.
    struct Case {
        const char *prop, *user, *value;
    } cases[] = {{"department", "", "Research"},
                 {"mail", "", ""},
                 {"businessPhones", "", "+1 555"},
                 {"jobTitle,mail&$filter=x", "ada@example.org/../me?x=1#y", "Engineer"}};
    for (const Case &c : cases) {
        fValues.clear();
        fAD.GetUserValue(QString::fromUtf8(c.prop), nullptr, QString::fromUtf8(c.user));
        // Checked before any events run: starting a request has already cleared the result of the
        // previous case, so a stale value cannot be read in the meantime.
        EXPECT_TRUE(fAD.LastQueryResult().isEmpty());
        ASSERT_TRUE(Until([&] { return !fValues.isEmpty(); })) << c.prop;
        EXPECT_EQ(fValues.first(), QString::fromUtf8(c.value)) << c.prop;
    }
    // The user id stays one path segment, the property one query value.
    const auto r = fServers.Requests("/v1.0/users/");
    ASSERT_EQ(r.size(), 1u);
    // The server has decoded the path. Had the id been sent unencoded, the part from its question
    // mark on would have landed in the query and the path would end at "me".
    EXPECT_EQ(r[0].Path, "/v1.0/users/ada@example.org/../me?x=1#y");
    EXPECT_EQ(TDirectoryServers::Param(r[0], "$select"), "jobTitle,mail&$filter=x");
    // An unencoded ampersand would have split the property in two and made $filter a parameter of
    // its own.
    EXPECT_EQ(r[0].Params.count("$filter"), 0u);
}

TEST_F(DirectoryQueries, NextPagesOnlyFromTheDirectorysHostAndHttpsOnly)
{
    // This server differs from the first only by its port, as both listen on 127.0.0.1. The port
    // therefore counts as part of the host that a next page must keep.
    TDirectoryServers other;
    ASSERT_TRUE(other.Ok());
    fServers.SetGraph([&](const TRequest &) {
        return TAnswer{200, UsersPage(0, 2, other.Base().toStdString() + "/v1.0/users?page=2")};
    });
    // The users already received are still delivered when the next page is refused; the refusal
    // itself shows in LastAzureError.
    EXPECT_EQ(ListUsers().size(), 2);
    EXPECT_TRUE(other.Requests().empty());
    EXPECT_TRUE(fAD.LastAzureError().contains(u"next page"_qs));

    // A directory address that is not https sends nothing, not even the token.
    TDirectorySettings s = fServers.Settings();
    // Same address and port as before, only the scheme differs, so the scheme alone decides that
    // nothing is sent.
    s.GraphURL = QStringLiteral("http://127.0.0.1:%1").arg(QUrl(fServers.Base()).port());
    fAD.SetSettings(s);
    const size_t before = fServers.Requests().size();
    EXPECT_TRUE(ListUsers().isEmpty());
    EXPECT_EQ(fServers.Requests().size(), before);
}

TEST_F(DirectoryQueries, TheUserDataBatchRaisesOneEventAndKeepsOnlySecurityGroups)
{
    // The handler holds name and photo by reference and reads them at each request, so assigning
    // to photo further down changes the next batch answer without a new handler.
    std::string name = "Ada Lovelace";
    std::string photo = "cGhvdG8tb25l"; // "photo-one"
    fServers.SetGraph([&](const TRequest &R) {
        if (R.Method == "POST" && R.Path == "/v1.0/$batch") {
            // The answers in another order than the requests.
            return TAnswer{
                200,
                R"({"responses":[)"
                R"({"id":"3","status":200,"body":")" +
                    photo +
                    R"("},)"
                    R"({"id":"2","status":200,"body":{"@odata.context":"x/$metadata#groups","value":[)"
                    R"({"displayName":"Engineers","securityEnabled":true},)"
                    R"({"displayName":"Newsletter","securityEnabled":false},)"
                    R"({"displayName":"Ops, \"night\"","securityEnabled":true}],)"
                    R"("@odata.nextLink":")" +
                    Url("/v1.0/groups-page-2") +
                    R"("}},)"
                    R"({"id":"1","status":200,"body":{"@odata.context":"x/$metadata#users/$entity",)"
                    R"("id":"u-1","displayName":")" +
                    name + R"(","userPrincipalName":"ada@example.org"}}]})"};
        }
        // The group list goes on outside the batch, with a plain GET of the address given in
        // answer 2. NoFlag has no securityEnabled at all and must be left out like a group where
        // it is false.
        if (R.Path == "/v1.0/groups-page-2")
            return TAnswer{
                200,
                R"({"value":[{"displayName":"Social","securityEnabled":false},)"
                R"({"displayName":"Admins","securityEnabled":true},{"displayName":"NoFlag"}]})"};
        return TAnswer{404, "{}"};
    });
    fAD.BufferUserData();
    // Waits for either event, so that a wrong one ends the wait too; the pause after it would
    // reveal a second. Name, groups and photo all changed, yet the data event comes once and the
    // extras event not at all.
    ASSERT_TRUE(Until([&] { return fDataChanged + fExtrasChanged > 0; }));
    Settle(200);
    EXPECT_EQ(fDataChanged, 1);
    EXPECT_EQ(fExtrasChanged, 0);
    EXPECT_EQ(fAD.UserName(), u"ada@example.org"_qs);
    EXPECT_EQ(fAD.UserDomain(), u"example.org"_qs);
    EXPECT_EQ(fAD.UserDisplayName(), u"Ada Lovelace"_qs);
    EXPECT_EQ(fAD.UserID(), u"u-1"_qs);
    // Groups are joined with commas, so a name holding a comma or quotes is put in quotes with the
    // inner ones doubled: Ops, "night" becomes "Ops, ""night""". Newsletter, Social and NoFlag are
    // gone, and Admins from the second page comes last.
    EXPECT_EQ(fAD.UserGroups(), uR"(Engineers,"Ops, ""night""",Admins)"_qs);
    EXPECT_EQ(fAD.UserPhoto(), QByteArray("photo-one"));
    const auto batch = fServers.Requests("/v1.0/$batch");
    ASSERT_EQ(batch.size(), 1u);
    // Compared as exact text, spaces included, so a change to how the client writes the batch body
    // must be made here too.
    EXPECT_EQ(
        batch[0].Body,
        R"({"requests": [{"id": "1", "method": "GET", "url": "/me?$select=id,displayName,userPrincipalName"}, )"
        R"({"id": "2", "method": "GET", "url": "/me/transitiveMemberOf/microsoft.graph.group?$select=displayName,securityEnabled"}, )"
        R"({"id": "3", "method": "GET", "url": "/me/photos/240x240/$value"}]})");

    // Only the photo changed: the extras event alone.
    photo = "cGhvdG8tdHdv"; // "photo-two"
    fAD.BufferUserData();
    ASSERT_TRUE(Until([&] { return fExtrasChanged > 0; }));
    EXPECT_EQ(fDataChanged, 1);
    EXPECT_EQ(fAD.UserPhoto(), QByteArray("photo-two"));

    // Signed in, the phrase files see the directory user.
    Services().signIn = &fAD;
    // Made once and used before and after signing out: the same object first gives the directory
    // user and then the local name, so the name is looked up at each call and not kept from
    // construction.
    TMainFile main(nullptr, nullptr, u"localuser"_qs, QString(), QString());
    EXPECT_EQ(main.GetUserName(), u"ada@example.org"_qs);
    EXPECT_EQ(main.GetWorkDomain(), u"example.org"_qs);
    EXPECT_TRUE(main.GetUserGroups().contains(u"Admins"_qs));

    // Signing out keeps domain and photo, forgets the rest and opens the sign-out page.
    fAD.SignOut();
    EXPECT_FALSE(fAD.IsAuthorized());
    EXPECT_TRUE(fAD.UserName().isEmpty());
    EXPECT_TRUE(fAD.UserDisplayName().isEmpty());
    EXPECT_TRUE(fAD.UserID().isEmpty());
    EXPECT_TRUE(fAD.UserGroups().isEmpty());
    EXPECT_EQ(fAD.UserDomain(), u"example.org"_qs);
    EXPECT_EQ(fAD.UserPhoto(), QByteArray("photo-two"));
    EXPECT_EQ(main.GetUserName(), u"localuser"_qs);
    // Services() outlives this test and fAD does not, so the pointer must be cleared before the
    // fixture is destroyed.
    Services().signIn = nullptr;
    ASSERT_TRUE(Until([&] { return !fServers.Opened().isEmpty(); }));
    EXPECT_EQ(fServers.Opened().last(), fServers.Base() + u"/common/oauth2/v2.0/logout"_qs);
}
