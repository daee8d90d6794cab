// The texts that say who may change a folder.
#include "mainwindow/ribbon/permission_texts.h"

#include "phrasedata/permissions.h"
#include "ui/input_dialogs.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Stands in for the language lookup: the result names the id that was asked for, and the four ids
// with %s leave room for a name or a list, so 1020 filled with T1023 reads "T1020 T1023".
QString Text(int Id)
{
    // The language data's placeholder form.
    return Id == 726 || Id == 727 || Id == 728 || Id == 1020 ? QStringLiteral("T%1 %s").arg(Id)
                                                             : QStringLiteral("T%1").arg(Id);
}

} // namespace

TEST(PermissionTexts, WriteAccessListsAndSummaries)
{
    struct Case {
        const char *users, *groups, *domains;
        const char *text, *summary;
    };
    // Two kinds of writers are joined by LastItemSeparator in the text but by a comma in the
    // summary. The user "me" gets T725 rather than T726 because it matches the "ME" passed below,
    // whatever the case.
    const Case cases[] = {
        {"a,b", "", "", "T1023: a,b", "T1020 T1023"},
        {"a", "staff", "", "T1023: a and T1022: staff", "T1020 T1022, T1023"},
        // A star anywhere: writing is not restricted.
        {"a,b", "*", "", "T101", "T724"},
        {"", "", "*", "T101", "T724"},
        {"*", "", "", "T101", "T724"},
        {"bob", "", "", "T1023: bob", "T726 bob"},
        {"me", "", "", "T1023: me", "T725"},
        {"", "staff", "", "T1022: staff", "T727 staff"},
    };
    // This is shared state, not an argument: the "and" expected in the second row comes from here,
    // and the value stays set after the test.
    LastItemSeparator = QStringLiteral(" and ");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A new object for each row, so no list carries over from the row before.
        TQozPermissions p(QStringLiteral("owner"));
        p.SetWriteUsers(QLatin1String(c.users));
        p.SetWriteGroups(QLatin1String(c.groups));
        p.SetWriteDomains(QLatin1String(c.domains));
        p.SetAccessWritesEnabled(true);
        EXPECT_EQ(WritePermissionText(&p, Text, QStringLiteral("> ")), QStringLiteral("> ") + QLatin1String(c.text));
        EXPECT_EQ(WritePermissionSummary(&p, QStringLiteral("ME"), QString(), Text, QString()),
                  QLatin1String(c.summary));
    }
    // No permissions: everyone may write.
    EXPECT_EQ(WritePermissionText(nullptr, Text, QString()), QStringLiteral("T101"));
    EXPECT_EQ(WritePermissionSummary(nullptr, QString(), QString(), Text, QString()), QStringLiteral("T724"));
}
