#include "ui/browse_history.h"

#include <QString>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Items named by letters; the history shows them as a string with the current
// one in brackets.
struct Items {
    char Store[26] = {};
    TBrowseHistory::TItem operator()(char C) { return &Store[C - 'A']; }
    QString Show(const TBrowseHistory &H)
    {
        QString s;
        for (int i = 0; i < H.Count(); ++i) {
            const char c = char('A' + (static_cast<char *>(H.GetItem(i)) - Store));
            s += i == H.CurrentIndex() ? QStringLiteral("[%1]").arg(c) : QString(QChar(c));
        }
        return s;
    }
};

} // namespace

TEST(BrowseHistory, AddDropsTheForwardItemsAndTheOldestAtCapacity)
{
    struct TCase {
        const char *Name;
        int Max;
        const char *Added;
        int Back; // steps back before the last letter is added
        const char *Expected;
    } cases[] = {
        {"back twice, then add", 10, "ABCD", 2, "A[D]"},
        {"full, oldest goes", 3, "ABCD", 0, "BC[D]"},
        // Full, standing on the first item: the forward items go and the
        // current item stays.
        {"full, current first", 3, "ABCD", 2, "A[D]"},
        {"full, current in the middle", 3, "ABCD", 1, "AB[D]"},
        {"below capacity", 10, "ABC", 0, "AB[C]"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Items it;
        TBrowseHistory h;
        h.SetMaxItems(c.Max);
        const QByteArray added(c.Added);
        for (int i = 0; i < added.size() - 1; ++i)
            h.Add(it(added[i]));
        for (int i = 0; i < c.Back; ++i)
            h.Prev();
        h.Add(it(added.back()));
        EXPECT_EQ(it.Show(h), QLatin1String(c.Expected));
        EXPECT_EQ(h.CurrentItem(), it(added.back()));
        EXPECT_FALSE(h.HasNext());
    }
}

TEST(BrowseHistory, RemoveTakesEveryOccurrenceAndKeepsTheCurrentItem)
{
    struct TCase {
        const char *Name;
        const char *Added;
        int Back;
        char Removed;
        bool Result;
        const char *Expected;
    } cases[] = {
        {"twice before the current", "ABACD", 0, 'A', true, "BC[D]"},
        {"after the current", "ABCB", 2, 'C', true, "A[B]B"},
        {"the current last item", "ABC", 0, 'C', true, "A[B]"},
        {"the only item", "A", 0, 'A', true, ""},
        {"not there", "AB", 0, 'Z', false, "A[B]"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Items it;
        TBrowseHistory h;
        for (const char *p = c.Added; *p; ++p)
            h.Add(it(*p));
        for (int i = 0; i < c.Back; ++i)
            h.Prev();
        EXPECT_EQ(h.Remove(it(c.Removed)), c.Result);
        EXPECT_EQ(it.Show(h), QLatin1String(c.Expected));
        EXPECT_LT(h.CurrentIndex(), h.Count());
        EXPECT_FALSE(h.Exists(it(c.Removed)));
    }
}

TEST(BrowseHistory, StepsStopAtTheEnds)
{
    Items it;
    TBrowseHistory h;
    EXPECT_EQ(h.Prev(), nullptr);
    EXPECT_EQ(h.Next(), nullptr);
    EXPECT_EQ(h.CurrentItem(), nullptr);
    for (char c : {'A', 'B', 'C'})
        h.Add(it(c));
    EXPECT_EQ(h.Next(), it('C')); // at the last: the last again
    EXPECT_EQ(h.PreviousItem(), it('B'));
    EXPECT_EQ(h.NextItem(), nullptr);
    EXPECT_EQ(h.Prev(), it('B'));
    EXPECT_EQ(h.Prev(), it('A'));
    EXPECT_EQ(h.Prev(), it('A')); // at the first: the first again
    EXPECT_FALSE(h.HasPrev());
    EXPECT_TRUE(h.HasNext());
    EXPECT_EQ(h.PreviousItem(), nullptr);
    EXPECT_EQ(h.NextItem(), it('B'));
    EXPECT_EQ(h.SelectItem(2), it('C'));
    EXPECT_EQ(h.SelectItem(3), it('C')); // past the end: unchanged
    EXPECT_EQ(h.SelectItem(-1), nullptr);
    EXPECT_EQ(h.GetItem(5), nullptr);
    h.Clear();
    EXPECT_EQ(h.Count(), 0);
    EXPECT_EQ(h.CurrentIndex(), -1);
}

TEST(BrowseHistory, MaxItemsDropsTheOldestAndIgnoresValuesBelowTwo)
{
    Items it;
    TBrowseHistory h;
    EXPECT_EQ(h.MaxItems(), 10);
    for (char c : {'A', 'B', 'C', 'D'})
        h.Add(it(c));
    h.Prev();
    h.SetMaxItems(1);
    EXPECT_EQ(h.MaxItems(), 10);
    EXPECT_EQ(it.Show(h), QLatin1String("AB[C]D"));
    h.SetMaxItems(2);
    EXPECT_EQ(it.Show(h), QLatin1String("[C]D"));
    h.Add(it('E'));
    EXPECT_EQ(it.Show(h), QLatin1String("C[E]"));
}
