#include "foundation/http_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace bvx;

namespace
{

const char *const kProxyVariables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy",
                                       "HTTP_PROXY",  "all_proxy",   "ALL_PROXY"};

// Clears the proxy variables for one case and puts the old values back.
class SystemProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *n : kProxyVariables) {
            const char *v = std::getenv(n);
            fSaved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(n);
        }
    }
    void TearDown() override
    {
        for (const auto &[n, v] : fSaved)
            if (v)
                setenv(n, v->c_str(), 1);
            else
                unsetenv(n);
    }
    std::vector<std::pair<const char *, std::optional<std::string>>> fSaved;
};

} // namespace

TEST_F(SystemProxyTest, ReadsTheFirstSetVariable)
{
    struct Case {
        const char *Variable, *Value;
        QString Address;
        int Port;
        QString User, Password;
    } cases[] = {
        {"https_proxy", "http://proxy.example:3128", u"proxy.example"_qs, 3128, {}, {}},
        // No scheme and no port: plain http on port 80.
        {"HTTP_PROXY", "cache.example", u"cache.example"_qs, 80, {}, {}},
        // Escaped characters of the login are decoded.
        {"all_proxy", "http://ann:p%40ss@10.0.0.1:8080/", u"10.0.0.1"_qs, 8080, u"ann"_qs, u"p@ss"_qs},
        // What is no address gives no proxy.
        {"http_proxy", "http://:8080", {}, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Value);
        setenv(c.Variable, c.Value, 1);
        const TProxySettings p = SystemProxy();
        unsetenv(c.Variable);
        EXPECT_EQ(p.Address, c.Address);
        EXPECT_EQ(p.Port, c.Port);
        EXPECT_EQ(p.User, c.User);
        EXPECT_EQ(p.Password, c.Password);
    }
    EXPECT_TRUE(SystemProxy().Address.isEmpty());
    // https_proxy wins over http_proxy.
    setenv("http_proxy", "http://plain.example:1", 1);
    setenv("https_proxy", "http://secure.example:2", 1);
    EXPECT_EQ(SystemProxy().Address, u"secure.example"_qs);
}

TEST(ProxyText, ReadsTheHttpEntryOfAProxyList)
{
    struct Case {
        QString Text, Host;
        int Port;
    } cases[] = {
        {u"http=cache.example:3128;https=secure.example:443"_qs, u"cache.example"_qs, 3128},
        {u"ftp=f:21;HTTP=cache.example:8080"_qs, u"cache.example"_qs, 8080},
        {u"cache.example"_qs, u"cache.example"_qs, 0},
        {u"cache.example:80a"_qs, QString(), 0},
        {u"http=cache.example"_qs, u"cache.example"_qs, 0},
        {QString(), QString(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        QString host = u"old"_qs;
        int port = -1;
        ParseProxyServerText(c.Text, host, port);
        EXPECT_EQ(host, c.Host);
        EXPECT_EQ(port, c.Port);
    }
}

TEST_F(SystemProxyTest, DesktopProxyComesFromLibproxyWithoutLogin)
{
    QString host = u"x"_qs, user = u"x"_qs, password = u"x"_qs;
    int port = 1;
    GetSystemProxy(host, port, user, password);
    EXPECT_TRUE(host.isEmpty());
    EXPECT_EQ(port, 0);
    setenv("http_proxy", "http://ann:secret@cache.example:3128", 1);
    GetSystemProxy(host, port, user, password);
    EXPECT_EQ(host, u"cache.example"_qs);
    EXPECT_EQ(port, 3128);
    EXPECT_TRUE(user.isEmpty());
    EXPECT_TRUE(password.isEmpty());

    // The program's proxy follows the stored mode.
    SetProxyState(pmSystem, {u"configured.example"_qs, 8080, u"u"_qs, u"p"_qs});
    EXPECT_EQ(UpdateProxySettings().Address, u"cache.example"_qs);
    EXPECT_EQ(UpdateProxySettings().Port, 3128);
    EXPECT_TRUE(UpdateProxySettings().Password.isEmpty());
    SetProxyState(pmConfigured, {u"configured.example"_qs, 8080, u"u"_qs, u"p"_qs});
    EXPECT_EQ(ProgramProxy().Address, u"configured.example"_qs);
    EXPECT_EQ(ProgramProxy().Password, u"p"_qs);
    SetProxyState(pmNoProxy, {u"configured.example"_qs, 8080, u"u"_qs, u"p"_qs});
    EXPECT_TRUE(ProgramProxy().Address.isEmpty());
    EXPECT_TRUE(ProgramProxy().User.isEmpty());
    EXPECT_EQ(ProgramProxy().Port, 80);
    EXPECT_EQ(ProxyStateMode(), pmNoProxy);
}

TEST(MaskedAddresses, LoginsAreHidden)
{
    EXPECT_EQ(MaskURLCredentials(u"get https://ann:s3cret@h.example/a failed"_qs),
              u"get https://***@h.example/a failed"_qs);
    EXPECT_EQ(MaskURLCredentials(u"https://h.example/a@b"_qs), u"https://h.example/a@b"_qs);
}
