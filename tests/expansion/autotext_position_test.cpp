#include "expansion/trigger_events.h"

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
const QString Nul(QChar(0));

struct PositionCase {
    int Left, Right;
    QString Prev, Next;
    bool Result, BadPostfix;
};

class AutotextPosition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fBefore = CharsBefore;
        fAfter = CharsAfter;
        CharsBefore = " ";
        CharsAfter = " ";
    }
    void TearDown() override
    {
        CharsBefore = fBefore;
        CharsAfter = fAfter;
    }
    QString fBefore, fAfter;
};
} // namespace

TEST_F(AutotextPosition, ModesAgainstNeighbours)
{
    const PositionCase cases[] = {
        // whole word with space delimiters
        {2, 2, " ", "x", false, true},
        {2, 2, " ", " ", true, false},
        {2, 2, Nul, " ", true, false},
        {2, 2, "a", " ", false, false},
        // at the start of the buffer only
        {0, 0, "a", Nul, false, false},
        {0, 13, "a", " ", false, false},
        {0, 0, Nul, Nul, true, false},
        // right mode 1 needs a following character
        {2, 1, " ", Nul, false, true},
        {2, 1, " ", "q", true, false},
        {1, 1, "a", Nul, false, false},
        // right modes 0 and 11 never give a pending candidate
        {2, 0, " ", "x", false, false},
        {2, 11, " ", "x", false, false},
        {2, 12, " ", "x", false, true},
        {2, 11, " ", Nul, true, false},
        // classes
        {3, 3, "a", "Z", true, false},
        {3, 2, "1", " ", false, false},
        {4, 4, "1", "9", true, false},
        {5, 5, "\r", "\n", true, false},
        {6, 6, "\t", "\t", true, false},
        {7, 7, " ", " ", true, false},
        {8, 8, ".", ".", true, false},
        {9, 9, ",", ",", true, false},
        {3, 13, QString::fromUtf8("é"), " ", false, false},
        // NUL belongs to no class
        {7, 0, Nul, Nul, false, false},
        {13, 7, "x", Nul, false, false},
    };
    for (const auto &c : cases) {
        TAutotextEvent a;
        a.LeftAutoCharsMode = c.Left;
        a.RightAutoCharsMode = c.Right;
        bool bad = !c.BadPostfix;
        EXPECT_EQ(a.CheckAutotextPosition(c.Prev, c.Next, bad), c.Result)
            << c.Left << "/" << c.Right << " prev " << c.Prev.toStdString();
        EXPECT_EQ(bad, c.BadPostfix) << c.Left << "/" << c.Right;
    }
}

TEST_F(AutotextPosition, AnywhereModesPassEverywhere)
{
    TAutotextEvent a;
    a.LeftAutoCharsMode = 13;
    a.RightAutoCharsMode = 13;
    for (const QString &prev : {Nul, QString("a"), QString(" "), QString("\t")})
        for (const QString &next : {Nul, QString("b"), QString("."), QString("\r")}) {
            bool bad = true;
            EXPECT_TRUE(a.CheckAutotextPosition(prev, next, bad));
            EXPECT_FALSE(bad);
        }
}

TEST_F(AutotextPosition, DelimiterListsAndCustomSets)
{
    TAutotextEvent a; // left 2, right 0
    bool bad;
    CharsBefore.clear();
    EXPECT_TRUE(a.CheckAutotextPosition(Nul, Nul, bad));
    EXPECT_FALSE(a.CheckAutotextPosition(" ", Nul, bad));

    TAutotextEvent c;
    c.LeftAutoCharsMode = 10;
    c.RightAutoCharsMode = 10;
    c.SetLeftChars("\t");
    c.SetRightChars("#|");
    EXPECT_TRUE(c.CheckAutotextPosition("\t", "|", bad));
    EXPECT_TRUE(c.CheckAutotextPosition("\t", "#", bad));
    EXPECT_FALSE(c.CheckAutotextPosition("9", "#", bad));
    EXPECT_FALSE(c.CheckAutotextPosition(Nul, "#", bad));
    EXPECT_FALSE(c.CheckAutotextPosition("\t", Nul, bad));
}
