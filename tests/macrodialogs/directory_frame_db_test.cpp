// The directory frame against the private directory server of the test
// script: the users it offers and the preview of a field of the signed-in
// user.
#include "macrodialogs/source_frames.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bvx;

namespace
{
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
} // namespace

TEST(DirectoryFrameOnServer, OffersTheDomainUsersAndPreviewsAField)
{
    if (!kDirectoryConfigured)
        GTEST_SKIP() << "no private directory server (BVX_TEST_LDAPURI)";
    TLDAPForm f;
    f.SetParameters(QStringLiteral("cn"));
    EXPECT_EQ(f.PreviewLbl->text(), QStringLiteral("Test User"));
    f.UserComboDropDown();
    QStringList users;
    for (int i = 1; i < f.UserCombo->count(); ++i)
        users << f.UserCombo->itemText(i);
    EXPECT_EQ(users, (QStringList{QStringLiteral("bvxuser"), QStringLiteral("other")}));
    EXPECT_EQ(f.UserCombo->currentIndex(), 0);
    // A field the user has not got previews as empty.
    f.SetParameters(QStringLiteral("description"));
    EXPECT_TRUE(f.PreviewLbl->text().isEmpty());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("description"));
}
