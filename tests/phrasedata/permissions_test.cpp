/*
 * Checks who may change or read phrase data, first on bare TQozPermissions objects and then on
 * folders and phrases inside a TreeFixture tree. The bare tests fill the write sets, ask CanWrite
 * or CanRead for a user, domain and group, and compare the result code, which also names the rule
 * that refused. The folder tests change the current user or the read-only flag of the fixture
 * between calls, so the order of their steps matters: the same call gives another answer after
 * such a change.
 */
#include "test_doubles.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// One row of the CanWrite table: the owner and write sets that build the permissions, then the
// caller's identity and the expected code. The strings are UTF-8 and name is printed when the row
// fails.
struct WriteCase {
    const char *name;
    const char *owner;
    const char *writeUsers;
    const char *writeDomains;
    const char *writeGroups;
    const char *user;
    const char *domain;
    const char *group;
    bool allowClearGroup;
    TRightsUpdateResult expected;
};

// Fills just the owner and the write sets, so a row says nothing about reading.
TQozPermissions Make(const WriteCase &c)
{
    TQozPermissions p(QString::fromUtf8(c.owner));
    p.SetWriteUsers(QString::fromUtf8(c.writeUsers));
    p.SetWriteDomains(QString::fromUtf8(c.writeDomains));
    p.SetWriteGroups(QString::fromUtf8(c.writeGroups));
    return p;
}

TEST(Permissions, CanWriteRules)
{
    // The rows fix the matching rules. A user outside the list still passes if the owner is empty,
    // and a star makes the user set count as unrestricted. The list is split at the comma alone:
    // "anna, bob" holds " bob" with its blank, so "bob" is refused with ruBadWU. With just a group
    // set, a caller without groups passes or fails by allowClearGroup.
    const WriteCase cases[] = {
        {"empty owner allows everybody", "", "x", "", "", "zed", "", "", false, ruOK},
        {"owner matches ignoring case", "Anna", "x", "", "", "anna", "", "", false, ruOK},
        {"star in users is empty set", "o", "*", "", "", "zed", "", "", false, ruOK},
        {"strict delimiter keeps blank", "o", "anna, bob", "", "", "bob", "", "", true, ruBadWU},
        {"listed user", "o", "anna,bob", "", "", "BOB", "", "", true, ruOK},
        {"groups only, clear group allowed", "o", "", "", "staff", "zed", "", "", true, ruOK},
        {"groups only, clear group refused", "o", "", "", "staff", "zed", "", "", false, ruBadWG},
        {"one of the user's groups", "o", "", "", "staff", "zed", "", "x,staff", false, ruOK},
        {"domain listed", "o", "", "corp", "", "zed", "CORP", "", true, ruOK},
        {"domain not listed", "o", "", "corp", "", "zed", "home", "", true, ruBadWD},
    };
    for (const WriteCase &c : cases) {
        const TQozPermissions p = Make(c);
        EXPECT_EQ(p.CanWrite(QString::fromUtf8(c.user), QString::fromUtf8(c.domain),
                             QString::fromUtf8(c.group), c.allowClearGroup),
                  c.expected)
            << c.name;
    }
}

TEST(Permissions, SimpleRightsDecide)
{
    TQozPermissions p(QStringLiteral("o"));
    p.SetWriteUsers(QString());
    // With simple rights 1 the user "x" may read but not write, and the refusal has its own code,
    // ruBadSR. The value 2 lets the same user write.
    p.SetSQLSimpleRights(1);
    EXPECT_EQ(p.CanRead(QStringLiteral("x"), {}, {}, false), ruOK);
    EXPECT_EQ(p.CanWrite(QStringLiteral("x"), {}, {}, false), ruBadSR);
    p.SetSQLSimpleRights(2);
    EXPECT_EQ(p.CanWrite(QStringLiteral("x"), {}, {}, false), ruOK);
}

TEST(Permissions, SetPermissionsKeepsOwnWriteRight)
{
    TQozPermissions p(QStringLiteral("owner"));
    p.SetWriteUsers(QStringLiteral("anna"));
    const QString user = QStringLiteral("anna");
    // The last argument is the new write list and the one before it the read list. Anna may write
    // now, but a list of just "bob" would shut her out, so the call is refused and the old list
    // must survive.
    EXPECT_EQ(p.SetPermissions(user, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("bob")), ruBadWG);
    EXPECT_EQ(p.WriteUsers(), QStringLiteral("anna"));
    EXPECT_EQ(p.SetPermissions(user, {}, {}, {}, {}, {}, {}, QStringLiteral("carl"),
                               QStringLiteral("anna,bob")),
              ruOK);
    EXPECT_EQ(p.WriteUsers(), QStringLiteral("anna,bob"));
    EXPECT_EQ(p.ReadUsers(), QStringLiteral("carl"));
}

TEST(Permissions, DirectoryUserFallsBackToSystemUser)
{
    TreeFixture t;
    t.signIn.authorized = true;
    t.signIn.user = QStringLiteral("cloud.anna");
    // The directory name cloud.anna is not in the write list, but the system user of the same
    // session is, and that is enough. Eve is not the signed-in user, so the system name does not
    // help her.
    t.signIn.osUser = QStringLiteral("anna");
    TQozPermissions p(QStringLiteral("owner"));
    p.SetWriteUsers(QStringLiteral("anna"));
    EXPECT_EQ(p.CanWrite(QStringLiteral("cloud.anna"), {}, {}, false), ruOK);
    EXPECT_EQ(p.CanWrite(QStringLiteral("eve"), {}, {}, false), ruBadWG);
}

TEST(Permissions, SamePermissionsWithStars)
{
    TQozPermissions a(QStringLiteral("o")), b(QStringLiteral("o"));
    a.SetWriteUsers(QStringLiteral("*"));
    b.SetWriteUsers(QStringLiteral("anna"));
    EXPECT_FALSE(a.SamePermissions(b));
    EXPECT_FALSE(b.SamePermissions(a));
    // A star anywhere makes the set mean everybody, so the other names and their order no longer
    // count when two sets are compared.
    a.SetWriteUsers(QStringLiteral("*,x"));
    b.SetWriteUsers(QStringLiteral("y,*"));
    EXPECT_TRUE(a.SamePermissions(b));
}

TEST(Permissions, XmlBlockOnlyForNonEmptySets)
{
    TQozPermissions p(QStringLiteral("o"));
    EXPECT_TRUE(p.GenXMLNode().isEmpty());
    // Setting even a null string is enough to make the block appear, with the owner in it, while
    // the empty user set itself is not written.
    p.SetWriteUsers(QString());
    const QString x = p.GenXMLNode();
    EXPECT_TRUE(x.startsWith(QStringLiteral("<permissions>\r\n<owner>")));
    EXPECT_FALSE(x.contains(QStringLiteral("writeusers")));
    EXPECT_TRUE(x.endsWith(QStringLiteral("</permissions>\r\n")));
}

TEST(FolderPermissions, SetOwnerNeedsUserAndChangeRight)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    // Two conditions are taken one at a time: a current user must exist, and the file must be
    // changeable.
    t.main->user.clear();
    EXPECT_FALSE(f->SetOwner(QStringLiteral("x")));
    t.main->user = QStringLiteral("anna");
    t.file->readOnly = true;
    EXPECT_FALSE(f->SetOwner(QStringLiteral("x")));
    t.file->readOnly = false;
    EXPECT_TRUE(f->SetOwner(QStringLiteral("x")));
    EXPECT_EQ(f->Permissions()->Owner(), QStringLiteral("x"));
}

TEST(FolderPermissions, RestrictedFolderIsHiddenAndRefusesChanges)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    TQozPhrase *p = t.Phrase(f, QStringLiteral("p"));
    ASSERT_EQ(f->SetPermissions(QStringLiteral("anna"), {}, {}, {}, {}, {}, {},
                                QStringLiteral("anna"), QStringLiteral("anna"), false),
              ruOK);
    // An owner who is neither anna nor eve takes the owner rule out of play, so the lists alone
    // decide below.
    f->Permissions()->SetOwner(QStringLiteral("root"));
    EXPECT_TRUE(f->CheckCanChange(false, false));
    t.main->user = QStringLiteral("eve");
    EXPECT_FALSE(f->CheckCanChange(false, false));
    // The phrase has no permissions of its own here; the refusal reaches it from the folder above.
    EXPECT_FALSE(p->CheckCanChange(false, false));
    EXPECT_FALSE(p->CheckCanRead());
    EXPECT_TRUE(t.file->HasInvisibleChildren());
}

} // namespace
