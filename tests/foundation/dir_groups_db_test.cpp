#include "foundation/dir_groups.h"
#include "foundation/errors.h"
#include "foundation/system_users.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

#include <ldap.h>

#include <cstdlib>

using namespace bvx;

namespace {

// The client library reads its LDAP* environment once, before the first call.
const bool kDirectoryConfigured = [] {
    const char *uri = std::getenv("BVX_TEST_LDAPURI");
    const char *base = std::getenv("BVX_TEST_LDAPBASE");
    if (!uri || !*uri || !base)
        return false;
    setenv("LDAPURI", uri, 1);
    setenv("LDAPBASE", base, 1);
    setenv("LDAPSASL_MECH", "EXTERNAL", 1);
    return true;
}();

class DirGroups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kDirectoryConfigured)
            GTEST_SKIP() << "no private directory server (BVX_TEST_LDAPURI)";
    }
};

} // namespace

TEST_F(DirGroups, NestedGroupsOnceEachAndSameNamesKept)
{
    TNetGroups groups;
    ASSERT_TRUE(groups.GetUserGroups()) << groups.fLastError.toStdString();
    // A contains the user, B contains A and A contains B: each is listed once;
    // the two Sales groups live in different containers and both stay.
    QStringList got = groups.Groups;
    got.sort();
    EXPECT_EQ(got, QStringList({"A", "B", "Sales", "Sales"}));
    EXPECT_EQ(groups.Groups.indexOf("B"), groups.Groups.indexOf("A") + 1);
}

TEST_F(DirGroups, AttributesOfObjects)
{
    EXPECT_EQ(MakeLDAPPath("cn", ""), "Test User");
    EXPECT_EQ(MakeLDAPPath("cn", "cn=B,ou=groups,dc=bvx,dc=test"), "B");
    EXPECT_EQ(MakeLDAPPath("description", ""), "");
    EXPECT_THROW(MakeLDAPPath("cn", "cn=nobody,dc=bvx,dc=test"), Error);
}

TEST_F(DirGroups, ListsAndUserGroups)
{
    EXPECT_EQ(GetLocalGroupList(), "A,B,Sales");
    EXPECT_EQ(GetDomainUsers(), "bvxuser,other");
    const QStringList all = GetUserGroups().split(',');
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(all.mid(0, 3), QStringList({"A", "B", "Sales"}));
    EXPECT_EQ(all.count("Sales"), 1);
}

TEST_F(DirGroups, NoDirectoryGivesFalseWithReason)
{
    char *saved = nullptr;
    ldap_get_option(nullptr, LDAP_OPT_URI, &saved);
    ldap_set_option(nullptr, LDAP_OPT_URI, "ldapi://%2Fnonexistent%2Fbvx-ldapi");
    TNetGroups groups;
    EXPECT_FALSE(groups.GetUserGroups());
    EXPECT_FALSE(groups.fLastError.isEmpty());
    EXPECT_TRUE(groups.Groups.isEmpty());
    EXPECT_THROW(MakeLDAPPath("cn", ""), Error);
    EXPECT_EQ(GetLocalGroupList(), "");
    ldap_set_option(nullptr, LDAP_OPT_URI, saved);
    ldap_memfree(saved);
}
