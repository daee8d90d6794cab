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
        const THTTPProxy p = SystemProxy();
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
