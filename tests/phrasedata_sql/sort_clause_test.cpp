/*
 * Checks the text BuildSortClause makes from sort settings, with no database involved. The result
 * has two parts that must fit together: orderBy may name aliases such as ld and dt, and columns
 * has to define them. Both tests therefore compare strings, placeholders like {IF SQLite}
 * included, before a driver has resolved them.
 */
#include "phrasedata/nodes.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace {

TEST(SortClause, OrderAndColumnsOfTheSortSettings)
{
    const QString ld = QStringLiteral("ld {IF SQLite}COLLATE NOCASE{fi}");
    // A second field of -2 puts dt before the main field, while field 3 goes behind it. Field 12
    // orders by plain with full set and by nothing without it.
    const struct {
        int field, mode;
        bool dir;
        int field2;
        bool dir2;
        int level;
        bool full;
        QString orderBy;
    } cases[] = {
        {0, 0, true, -2, false, 1, false, QStringLiteral("ORDER BY stag, dt, ") + ld + QStringLiteral(" DESC")},
        {0, 0, false, 3, true, 1, false, QStringLiteral("ORDER BY stag, ") + ld + QStringLiteral(", createdate DESC")},
        {-1, 0, false, -2, false, 1, false, QStringLiteral("ORDER BY stag, pos")},
        {12, 0, false, -2, false, 1, false, QString()},
        {12, 0, false, -2, false, 1, true,
         QStringLiteral("ORDER BY stag, dt, plain {IF SQLite}COLLATE NOCASE{fi}")},
        {1, 0, false, 1, false, 1, false, QString()},
        {4, 1, false, 4, false, 1, false, QString()},
    };
    for (const auto &c : cases) {
        const TSortClause s = BuildSortClause(c.field, c.mode, c.dir, c.field2, c.dir2, c.level, c.full);
        EXPECT_EQ(s.orderBy, c.orderBy) << c.field << "/" << c.mode << "/" << c.field2;
    }
}

TEST(SortClause, DescriptionColumnFollowsTheLevel)
{
    const TSortClause one = BuildSortClause(0, 0, false, -1, false, 1, false);
    EXPECT_TRUE(one.columns.startsWith(QStringLiteral("data.")));
    EXPECT_TRUE(one.columns.endsWith(QStringLiteral(" as ld, ")));
    const TSortClause two = BuildSortClause(0, 0, false, -1, false, 2, false);
    EXPECT_TRUE(two.columns.startsWith(QStringLiteral("coalesce(datalevels.")));
    // Datatype 10 counts as 3, the type of folders, so such rows sort among them.
    const TSortClause kind = BuildSortClause(0, 0, false, -2, false, 1, false);
    EXPECT_TRUE(kind.columns.contains(QStringLiteral("CASE datatype WHEN 10 THEN 3 ELSE datatype END as dt, ")));
    EXPECT_TRUE(BuildSortClause(12, 0, false, 12, false, 1, false).columns.isEmpty());
}

} // namespace
