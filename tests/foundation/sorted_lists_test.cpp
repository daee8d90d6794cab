/*
 * Checks the sorted lists and the dictionary in two ways. Small tests compare hand-worked results
 * for ordering, duplicates, deletion, prefix lookups, regular expressions and number keys. Larger
 * ones run a lookup and a plain reference walk (the Ref functions) over the same container and
 * demand the same result in the same order, first on a table of awkward lists and probes, then
 * across changes of a list, then on random texts. The reference reads the container through Count,
 * GetItem and CaseSensitive, so it judges the lookups and not whether the entries are in order.
 * Each test builds its own containers.
 */
#include "foundation/sorted_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace bvx
{

namespace
{

// Distinct fake data pointers; the lists never dereference them.
void *D(intptr_t n)
{
    // D(0) would be a null pointer, which the lookups return for "not found", so the tests number
    // their data from 1. The factor 16 keeps the pointers distinct and in the order of n.
    return reinterpret_cast<void *>(n * 16);
}

QStringList Values(const QList<PStringData> &recs)
{
    QStringList out;
    for (PStringData r : recs)
        out << r->Value;
    return out;
}

QStringList Values(const TDataStringList &l)
{
    QStringList out;
    for (int i = 0; i < l.Count(); ++i)
        out << l.GetItem(i)->Value;
    return out;
}

// Folds with toUpper, which also maps letters outside ASCII, while the list folds a to z only. The
// two agree on ASCII texts, so use this helper with those. Folding up and not down matters for
// characters between "Z" and "a" such as "_". A list of no or one entry counts as sorted.
bool IsSorted(const TDataStringList &l)
{
    for (int i = 1; i < l.Count(); ++i) {
        const QString a = l.GetItem(i - 1)->Value;
        const QString b = l.GetItem(i)->Value;
        if (l.CaseSensitive() ? a > b : a.toUpper() > b.toUpper())
            return false;
    }
    return true;
}

// Works on its own copy, so the caller's list keeps its order. Tests use it where the order among
// entries with equal text is left open; D(n) pointers sort by n.
template <typename T> QList<T> Sorted(QList<T> l)
{
    std::sort(l.begin(), l.end());
    return l;
}

} // namespace

TEST(DataStringList, InsertKeepsOrderAndFindsEveryDuplicate)
{
    TDataStringList l;
    // Count() is read before the insertion, so the data number is the place in this row: "Alpha"
    // gets D(2), "alpha" D(5) and "ALPHA" D(6). Ignoring case the three are equal and end up at
    // indexes 0 to 2, before bravo, charlie and delta.
    for (const char *v : {"delta", "Alpha", "charlie", "bravo", "alpha", "ALPHA"})
        l.Insert(QString::fromLatin1(v), D(l.Count() + 1));
    EXPECT_TRUE(IsSorted(l));
    ASSERT_EQ(l.Count(), 6);

    QList<void *> found;
    l.Find(QStringLiteral("aLpHa"), found);
    EXPECT_EQ(Sorted(found), (QList<void *>{D(2), D(5), D(6)}));

    // The same Data already in DestList stops the walk on that side only.
    QList<void *> again = found;
    l.Find(QStringLiteral("alpha"), again);
    // All three data were there before the call, so nothing is added a second time.
    EXPECT_EQ(again.size(), 3);

    EXPECT_EQ(l.Find(QStringLiteral("zulu")), nullptr);
    // The overload without the flag answers -1 for a missing text. The one with the flag returns
    // the place where the text would be inserted, which can equal Count().
    EXPECT_EQ(l.IndexOfValue(QStringLiteral("zulu")), -1);
    bool exists = true;
    EXPECT_EQ(l.IndexOfValue(QStringLiteral("zulu"), exists), 6);
    EXPECT_FALSE(exists);
    // "b" is shorter than "bravo" and so sorts just before it, at index 3 behind the three alphas.
    EXPECT_EQ(l.IndexOfValue(QStringLiteral("b"), exists), 3);
    EXPECT_FALSE(exists);
}

TEST(DataStringList, ValueInsertedThriceYieldsAllThreeData)
{
    TDataStringList l;
    // "a" and "z" enclose the run of equal keys, so a walk that failed to stop at either end of
    // the run would bring in D(100) or D(200).
    l.Insert(QStringLiteral("a"), D(100));
    for (int i = 1; i <= 3; ++i)
        l.Insert(QStringLiteral("key"), D(i));
    l.Insert(QStringLiteral("z"), D(200));
    QList<void *> found;
    l.Find(QStringLiteral("key"), found);
    EXPECT_EQ(Sorted(found), (QList<void *>{D(1), D(2), D(3)}));

    QList<PStringData> recs;
    l.FindWithValue(QStringLiteral("KEY"), recs);
    EXPECT_EQ(recs.size(), 3);
}

TEST(DataStringList, CaseSensitiveKeepsCaseVariantsApart)
{
    TDataStringList l;
    // The mode is set while the list is empty, because it decides the order in which Insert places
    // entries.
    l.SetCaseSensitive(true);
    l.Insert(QStringLiteral("abc"), D(1));
    l.Insert(QStringLiteral("Abc"), D(2));
    // "A" is 0x41 and "a" is 0x61, so with case kept "Abc" comes first although it was inserted
    // second.
    EXPECT_EQ(Values(l), (QStringList{QStringLiteral("Abc"), QStringLiteral("abc")}));
    EXPECT_EQ(l.Find(QStringLiteral("Abc")), D(2));
    EXPECT_EQ(l.Find(QStringLiteral("abc")), D(1));
    EXPECT_EQ(l.Find(QStringLiteral("ABC")), nullptr);

    // Adjacent entries differing only in case are not equal in this list.
    QList<void *> found;
    l.Find(QStringLiteral("Abc"), found);
    EXPECT_EQ(found, QList<void *>{D(2)});
    // Text and data must belong to the same entry. D(1) sits under "abc", so nothing is deleted
    // here, and the slow deletion below is held to the same rule.
    l.Delete(QStringLiteral("Abc"), D(1));
    EXPECT_EQ(l.Count(), 2);
    l.DeleteSlow(QStringLiteral("ABC"), D(2));
    EXPECT_EQ(l.Count(), 2);
    l.DeleteSlow(QStringLiteral("Abc"), D(2));
    EXPECT_EQ(Values(l), QStringList{QStringLiteral("abc")});
}

TEST(DataStringList, CaseInsensitiveOrderMapsOnlyAsciiLetters)
{
    // a..z compare as A..Z, so "_" (after "Z") sorts after every letter;
    // letters outside ASCII keep their case.
    TDataStringList l;
    // The data follow the insertion order: "_x" is D(1), "b" D(2), "A" D(3), U+00E4 D(4) and
    // U+00C4 D(5). Compared as 0x5F, 0x42, 0x41, 0xE4 and 0xC4 they sort to D(3), D(2), D(1),
    // D(5), D(4).
    for (const char16_t *v : {u"_x", u"b", u"A", u"\u00e4", u"\u00c4"})
        l.Insert(QString::fromUtf16(v), D(l.Count() + 1));
    EXPECT_EQ(Values(l),
              (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("_x"),
                           QString(QChar(0xC4)), QString(QChar(0xE4))}));
    EXPECT_EQ(l.Find(QString(QChar(0xC4))), D(5));
    EXPECT_EQ(l.Find(QString(QChar(0xE4))), D(4));
    EXPECT_EQ(l.Find(QStringLiteral("a")), D(3));
}

TEST(DataStringList, AddThenSortFindsAsInsert)
{
    // The fixed seed gives the same keys on each run. 300 draws from 100 possible keys make
    // repeated keys certain.
    std::mt19937 rng(7);
    TDataStringList l;
    QStringList keys;
    for (int i = 0; i < 300; ++i) {
        const QString k = QStringLiteral("k%1").arg(rng() % 100);
        keys << k;
        l.Add(k, D(i + 1));
    }
    // Add does not place the entry in order, so Sort has to run before the first lookup that
    // bisects.
    l.Sort();
    EXPECT_TRUE(IsSorted(l));
    for (int i = 0; i < 300; ++i) {
        QList<void *> found;
        l.Find(keys[i], found);
        EXPECT_TRUE(found.contains(D(i + 1))) << keys[i].toStdString();
        // Each entry has its own data, so the number found must equal the number of times the key
        // was added; a run of equal keys cut short would show here.
        EXPECT_EQ(found.size(), keys.count(keys[i]));
    }
}

TEST(DataStringList, InsertIfNotExistsAndDeletes)
{
    TDataStringList l;
    bool exists = true;
    // The flag starts as true, so the check below proves that the call writes it. The return value
    // is the index of the new entry.
    EXPECT_EQ(l.InsertIfNotExists(QStringLiteral("m"), D(1), exists), 0);
    EXPECT_FALSE(exists);
    l.Insert(QStringLiteral("a"), D(2));
    l.Insert(QStringLiteral("z"), D(3));
    // "M" equals the stored "m", now at index 1 between "a" and "z". The call reports that entry,
    // and D(4) is not entered.
    EXPECT_EQ(l.InsertIfNotExists(QStringLiteral("M"), D(4), exists), 1);
    EXPECT_TRUE(exists);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Find(QStringLiteral("m")), D(1));

    l.Insert(QStringLiteral("m"), D(5));
    l.Insert(QStringLiteral("m"), D(6));
    // Deletes the entry holding that Data, whichever of the equal ones it is.
    l.Delete(QStringLiteral("m"), D(1));
    QList<void *> found;
    l.Find(QStringLiteral("m"), found);
    EXPECT_EQ(Sorted(found), (QList<void *>{D(5), D(6)}));
    l.Delete(QStringLiteral("m"), D(99)); // no entry with that Data
    EXPECT_EQ(l.Count(), 4);

    // Which of the equal entries goes is left open, so either remaining data is accepted. The
    // return value is the data of the deleted entry, or null when the text is missing.
    void *one = l.DeleteOne(QStringLiteral("m"));
    EXPECT_TRUE(one == D(5) || one == D(6));
    EXPECT_EQ(l.DeleteOne(QStringLiteral("none")), nullptr);

    l.Insert(QStringLiteral("b"), D(7));
    l.Insert(QStringLiteral("c"), D(7));
    // "b" and "c" both hold D(7). With false one of them goes and the count falls from 5 to 4;
    // with true the remaining one goes as well, leaving 3.
    l.DeleteSlow(D(7), false);
    EXPECT_EQ(l.Count(), 4);
    l.DeleteSlow(D(7), true);
    EXPECT_EQ(l.Count(), 3);
    // The caller picks the index here. "0" (0x30) sorts before the letters, so index 0 keeps the
    // list in order.
    EXPECT_EQ(l.InsertAtIndex(0, QStringLiteral("0"), D(8)), 0);
    EXPECT_EQ(l.GetItem(0)->Data, D(8));
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(DataStringList, FindWithValuePartTakesPrefixesByLength)
{
    // An entry that starts with value is expected if it has the same length or is at least partDif
    // longer. For "ab" with 2, "ab" (2 units) and "abcd" (4) are taken while "abc" (3) is passed
    // over.
    struct Case {
        const char *value;
        int partDif;
        QStringList expected;
    };
    // Given in sorted order and without duplicates, so the expected rows can be written in list
    // order.
    const QStringList entries{"ab", "abc", "abcd", "abcde", "b"};
    const Case cases[] = {
        {"ab", 2, {"ab", "abcd", "abcde"}},
        {"ab", 1, {"ab", "abc", "abcd", "abcde"}},
        {"AB", 3, {"ab", "abcde"}},
        {"abc", 5, {"abc"}},
        {"a", 2, {"abc", "abcd", "abcde"}}, // not in the list: prefixes only
        {"b", 1, {"b"}},
        {"c", 1, {}},
        {"", 1, {"ab", "abc", "abcd", "abcde", "b"}},
    };
    TDataStringList l;
    for (const QString &e : entries)
        l.Insert(e, D(l.Count() + 1));
    for (const Case &c : cases) {
        QList<PStringData> found;
        l.FindWithValuePart(QString::fromLatin1(c.value), found, c.partDif);
        EXPECT_EQ(Values(found), c.expected) << c.value << " " << c.partDif;
    }

    // Entries that only contain the text further on are not prefixes of it.
    TDataStringList m;
    // "acab" sorts directly after "ab" and contains it from the third character on, so it catches
    // a match that is not tied to the start of the text.
    for (const char *e : {"ab", "acab", "b"})
        m.Insert(QString::fromLatin1(e), D(m.Count() + 1));
    QList<PStringData> found;
    m.FindWithValuePart(QStringLiteral("ab"), found, 1);
    EXPECT_EQ(Values(found), QStringList{QStringLiteral("ab")});

    // Duplicates of the text are all taken, none twice.
    m.Insert(QStringLiteral("AB"), D(9));
    // "AB" equals "ab" in this list, so there are two matching entries. The second lookup appends
    // to the same destination and must find both already there.
    found.clear();
    m.FindWithValuePart(QStringLiteral("ab"), found, 1);
    m.FindWithValuePart(QStringLiteral("ab"), found, 1);
    EXPECT_EQ(found.size(), 2);
}

TEST(DataStringList, FindWithValueIgnoreAndStrings)
{
    TDataStringList l;
    for (int i = 1; i <= 3; ++i)
        l.Insert(QStringLiteral("x"), D(i));
    l.Insert(QStringLiteral("y"), D(4));
    // True means that the entry may be returned. The lookup hands its second argument on to this
    // function, which compares it with the data of the entry at hand.
    const TStringDataCompareProc notIgnored = [](PStringData rec, void *ignore) {
        return rec->Data != ignore;
    };
    const TStringDataCompareProc only3 = [](PStringData rec, void *) { return rec->Data == D(3); };
    const TStringDataCompareProc never = [](PStringData, void *) { return false; };
    // Two checks are needed: a null result would also differ from D(2), so the next line shows
    // that one of the other two entries was really returned.
    EXPECT_NE(l.FindWithValueIgnore(QStringLiteral("x"), D(2), notIgnored), D(2));
    EXPECT_NE(l.FindWithValueIgnore(QStringLiteral("x"), D(2), notIgnored), nullptr);
    // Just one of the three equal entries passes, so the lookup has to try the neighbours of the
    // entry it meets first and not give up on one refusal.
    EXPECT_EQ(l.FindWithValueIgnore(QStringLiteral("X"), nullptr, only3), D(3));
    EXPECT_EQ(l.FindWithValueIgnore(QStringLiteral("x"), nullptr, never), nullptr);
    EXPECT_EQ(l.FindWithValueIgnore(QStringLiteral("y"), D(4), notIgnored), nullptr);

    QStringList strings;
    l.GetStrings(&strings);
    // The three entries "x" yield one string: equal texts are listed once. The call after this one
    // shows that a null destination is accepted.
    EXPECT_EQ(strings, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    l.GetStrings(nullptr);
    strings.clear();
    l.GetStringsEx(&strings, [](void *d) { return d == D(4); });
    EXPECT_EQ(strings, QStringList{QStringLiteral("y")});
}

// ---- lookups against the plain bisection and walks over the entries ----

namespace
{

// Written out here so that the reference does not borrow the folding of the list it checks. Upper
// case is 32 below lower case in ASCII: "b" (98) becomes "B" (66), while U+00E4 stays as it is.
char16_t FoldForList(char16_t c, bool cs)
{
    return !cs && c >= 'a' && c <= 'z' ? char16_t(c - 32) : c;
}

// Compares unit by unit, and a text sorts before its own extensions: "ab" against "abc" gives -1.
// NUL counts as a unit like others, since the lengths and not a terminator end the loop.
int RefCompare(QStringView a, QStringView b, bool cs)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(FoldForList(a[i].unicode(), cs)) - int(FoldForList(b[i].unicode(), cs));
        if (d)
            return d < 0 ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Ignores case even when the list is case-sensitive, whereas RefPosition and RefSame follow the
// list's mode. In a case-sensitive list holding "aBc", "ab" and "abc" in that order, the missing
// "aB" has its place at "aBc", and the walk from there takes "ab" as a match too. The length test
// comes first so that left() is not asked for more than there is.
bool RefStartsWith(QStringView s, QStringView prefix)
{
    return s.size() >= prefix.size() && RefCompare(s.left(prefix.size()), prefix, false) == 0;
}

// The bisection meeting an equal entry or ending at the lower bound.
int RefPosition(const TDataStringList &l, QStringView v, bool &exists)
{
    exists = false;
    // An empty list gives hi = -1, so the loop is skipped and the result is place 0 with exists
    // false.
    int lo = 0, hi = l.Count() - 1;
    while (lo <= hi) {
        // The choice of the middle is part of what is checked: among equal entries it decides
        // which one is met. With three equal entries in a list of three the result is index 1, not
        // 0, and IndexOfValue must name the same one.
        const int mid = lo + (hi - lo) / 2;
        const int c = RefCompare(l.GetItem(mid)->Value, v, l.CaseSensitive());
        if (c > 0) {
            hi = mid - 1;
        } else if (c < 0) {
            lo = mid + 1;
        } else {
            // Stops at the first equal entry met, which may lie anywhere in its run. Callers
            // therefore have to walk in both directions to collect the run.
            exists = true;
            return mid;
        }
    }
    return lo;
}

bool RefSame(const TDataStringList &l, int i, QStringView v)
{
    return RefCompare(l.GetItem(i)->Value, v, l.CaseSensitive()) == 0;
}

void RefFindWithValuePart(const TDataStringList &l, const QString &v, QList<PStringData> &dest,
                          int partDif)
{
    bool exists;
    const int k = RefPosition(l, v, exists);
    // The place can equal Count() when the text sorts after the last entry; there is nothing to
    // read then.
    if (k >= l.Count())
        return;
    int up = k;
    // Fixes the order of the results: the entry met, then equal ones downwards, then those above.
    // If the text is missing there is no walk down, since the place is the lower bound and the
    // entries below it sort before the text.
    if (exists) {
        if (!dest.contains(l.GetItem(k)))
            dest.append(l.GetItem(k));
        for (int i = k - 1; i >= 0 && RefSame(l, i, v); --i)
            if (!dest.contains(l.GetItem(i)))
                dest.append(l.GetItem(i));
        // The entry met has been taken already, so the walk up begins behind it. Without an equal
        // entry the walk begins at the lower bound itself.
        up = k + 1;
    }
    // Goes through the remaining equal entries and then the longer ones, and ends at the first
    // entry that does not start with the text.
    for (int i = up; i < l.Count() && RefStartsWith(l.GetItem(i)->Value, v); ++i) {
        const qsizetype n = l.GetItem(i)->Value.size();
        // For a text of 3 units and partDif 2, lengths 3 and from 5 on pass and 4 does not. With
        // partDif 1, 0 or below no length is left out. The second condition keeps equal texts in
        // whatever partDif is.
        if ((n >= v.size() + partDif || n <= v.size()) && !dest.contains(l.GetItem(i)))
            dest.append(l.GetItem(i));
    }
}

void RefFindWithValue(const TDataStringList &l, const QString &v, QList<PStringData> &dest)
{
    bool exists;
    const int k = RefPosition(l, v, exists);
    if (!exists)
        return;
    // The check against earlier content is made for the entry met first; the neighbours are
    // appended without it. The test calls this with an empty destination.
    if (!dest.contains(l.GetItem(k)))
        dest.append(l.GetItem(k));
    for (int i = k - 1; i >= 0 && RefSame(l, i, v); --i)
        dest.append(l.GetItem(i));
    for (int i = k + 1; i < l.Count() && RefSame(l, i, v); ++i)
        dest.append(l.GetItem(i));
}

void RefFind(const TDataStringList &l, const QString &v, QList<void *> &dest)
{
    bool exists;
    const int k = RefPosition(l, v, exists);
    if (!exists)
        return;
    // Data already in the destination ends the walk on that side instead of being skipped. Take
    // five equal entries with data 1 to 5 and a destination holding D(2): the bisection meets 3
    // and adds it, going down stops at 2 so that 1 is not reached, going up adds 4 and 5.
    if (!dest.contains(l.GetItem(k)->Data))
        dest.append(l.GetItem(k)->Data);
    for (int i = k - 1; i >= 0 && RefSame(l, i, v) && !dest.contains(l.GetItem(i)->Data); --i)
        dest.append(l.GetItem(i)->Data);
    for (int i = k + 1; i < l.Count() && RefSame(l, i, v) && !dest.contains(l.GetItem(i)->Data);
         ++i)
        dest.append(l.GetItem(i)->Data);
}

struct LookupList {
    const char *name;
    bool caseSensitive;
    QStringList values; // inserted in this order, data = position + 1
};

// Joins two pieces around a NUL, because fromLatin1 on a plain character pointer stops at the
// first NUL and could not carry one inside the text.
QString Nul(const char *a, const char *b)
{
    return QString::fromLatin1(a) + QChar(0) + QString::fromLatin1(b);
}

std::vector<LookupList> LookupLists()
{
    // Gives 120 entries in two runs: 80 equal to "same" when case is ignored and 40 "samex" behind
    // them. This makes the walks long and the choice of the middle visible.
    QStringList dups;
    for (int i = 0; i < 40; ++i)
        dups << QStringLiteral("same") << QStringLiteral("SAME") << QStringLiteral("samex");
    // Gives 300 different texts "a0" to "a299" mixed with seven texts "ab0" to "ab6" that occur 42
    // or 43 times each, so single entries and long runs lie close together.
    QStringList shared; // one short ending shared by many
    for (int i = 0; i < 300; ++i)
        shared << QStringLiteral("a%1").arg(i) << QStringLiteral("ab%1").arg(i % 7);
    return {
        {"empty", false, {}},
        {"one", false, {QStringLiteral("abc")}},
        {"mixed case", false,
         {QStringLiteral("ab"), QStringLiteral("AB"), QStringLiteral("abc"), QStringLiteral("Abcd"),
          QStringLiteral("abcde"), QStringLiteral("abcdef"), QStringLiteral("abcdefgh"),
          QStringLiteral("ABCDEFGH"), QStringLiteral("abcdefghij"), QStringLiteral("b"),
          QStringLiteral("_x"), QStringLiteral("[y"), QStringLiteral("\u00e9t\u00e9"),
          QStringLiteral("\u00c9T\u00c9"), QString(), QStringLiteral(" ")}},
        {"case-sensitive", true,
         {QStringLiteral("Ab"), QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("aBc"),
          QStringLiteral("ABCDEF"), QStringLiteral("abcdef"), QStringLiteral("abcdefg"),
          QStringLiteral("abcdefG"), QStringLiteral("B"), QStringLiteral("b")}},
        {"duplicates", false, dups},
        {"shared ending", false, shared},
        {"NUL and long", false,
         {QStringLiteral("a"), Nul("a", ""), Nul("a", "b"), Nul("ab", "c"), QStringLiteral("ab"),
          QString(300, QLatin1Char('q')), QString(300, QLatin1Char('q')) + QLatin1Char('r'),
          QString(254, QLatin1Char('q')), QString(255, QLatin1Char('q')),
          QString(256, QLatin1Char('q'))}},
        // Units from 255 on, and texts around eight units, tie in the keys.
        {"wide units", false,
         {QStringLiteral("\u00ff"), QStringLiteral("\u0100"), QStringLiteral("\u017f"),
          QStringLiteral("a\u00ff"), QStringLiteral("a\u0100b"), QStringLiteral("a\u017fb"),
          QStringLiteral("a\u0100"), QStringLiteral("\u00fe"), QStringLiteral("abcdefgh\u0100"),
          QStringLiteral("abcdefghi"), QStringLiteral("ABCDEFGHJ"), QStringLiteral("abcdefg\u0100"),
          QStringLiteral("abcdefg\u00ff"), QStringLiteral("abcdefg"), QStringLiteral("\u4e2d\u6587"),
          QStringLiteral("\u4e2d"), QStringLiteral("\u00e9\u0100")}},
        {"wide units, case-sensitive", true,
         {QStringLiteral("\u00ff"), QStringLiteral("\u0178"), QStringLiteral("a\u0100b"),
          QStringLiteral("A\u0100b"), QStringLiteral("a\u0101"), QStringLiteral("abcdefghI"),
          QStringLiteral("abcdefghi"), QStringLiteral("ABCDEFGHI")}},
    };
}

QStringList LookupProbes()
{
    // The same probes run against each of the lists, so a text is present in some and missing in
    // others. "sam" and "qq" are beginnings of entries without being entries, which leads through
    // the lower bound; "zzz" sorts behind the last entry of many lists.
    return {QString(),
            QStringLiteral("a"),
            QStringLiteral("A"),
            QStringLiteral("ab"),
            QStringLiteral("aB"),
            QStringLiteral("Ab"),
            QStringLiteral("abc"),
            QStringLiteral("abcd"),
            QStringLiteral("ABCD"),
            QStringLiteral("abcde"),
            QStringLiteral("abcdef"),
            QStringLiteral("abcdefg"),
            QStringLiteral("abcdefgh"),
            QStringLiteral("zzz"),
            QStringLiteral(" "),
            QStringLiteral("same"),
            QStringLiteral("sam"),
            QStringLiteral("samex"),
            QStringLiteral("a1"),
            QStringLiteral("ab3"),
            QStringLiteral("a29"),
            QStringLiteral("\u00e9t\u00e9"),
            QStringLiteral("\u00e9"),
            Nul("a", ""),
            Nul("a", "b"),
            QStringLiteral("qq"),
            QString(254, QLatin1Char('q')),
            QString(255, QLatin1Char('q')),
            QString(300, QLatin1Char('q')),
            QStringLiteral("b"),
            QStringLiteral("\u00ff"),
            QStringLiteral("\u0100"),
            QStringLiteral("\u017f"),
            QStringLiteral("a\u0100"),
            QStringLiteral("a\u017f"),
            QStringLiteral("A\u0100b"),
            QStringLiteral("abcdefg\u0100"),
            QStringLiteral("abcdefgh\u0100"),
            QStringLiteral("abcdefghi"),
            QStringLiteral("ABCDEFGHI"),
            QStringLiteral("\u4e2d")};
}

void Fill(TDataStringList &l, const LookupList &c, bool bulk)
{
    // Comes before the filling, because both Insert and Sort order the entries by this mode.
    l.SetCaseSensitive(c.caseSensitive);
    for (int i = 0; i < c.values.size(); ++i) {
        // Both ways give a text the same data, its position plus 1. What may differ is the order
        // among equal entries, and since the reference reads the finished list, either order is
        // fine.
        if (bulk)
            l.Add(c.values[i], D(i + 1));
        else
            l.Insert(c.values[i], D(i + 1));
    }
    if (bulk)
        l.Sort();
}

} // namespace

TEST(DataStringList, LookupsGiveWhatThePlainWalksGive)
{
    for (const LookupList &c : LookupLists()) {
        for (bool bulk : {false, true}) {
            TDataStringList l;
            Fill(l, c, bulk);
            for (const QString &v : LookupProbes()) {
                // Cuts long probes to 12 units and adds the length, which tells the texts of 254,
                // 255 and 300 times "q" apart in a failure message.
                SCOPED_TRACE(std::string(c.name) + (bulk ? " sorted" : " inserted") + " / " +
                             v.left(12).toStdString() + " (" + std::to_string(v.size()) + ")");
                bool e1, e2;
                // Among duplicates the index must be that of the same entry and not just of an
                // equal one. Both flags are set once this statement ends, so the next lines may
                // use them.
                EXPECT_EQ(l.IndexOfValue(v, e1), RefPosition(l, v, e2));
                EXPECT_EQ(e1, e2);
                EXPECT_EQ(l.IndexOfValue(v), e2 ? RefPosition(l, v, e2) : -1);
                for (int partDif : {-1, 0, 1, 2, 5}) {
                    // Empty, and holding records the lookup finds (short and
                    // long earlier content).
                    for (int before : {0, 2, 40}) {
                        // Record pointers are compared, in order. An equal text from another entry
                        // or a different order of collecting counts as a failure.
                        QList<PStringData> got, want;
                        for (int i = 0; i < before && i < l.Count(); ++i)
                            got << l.GetItem((i * 7) % l.Count());
                        // Copied before either lookup runs, so both start with the same earlier
                        // content. Stepping by 7 spreads that content over the list and may repeat
                        // a record; an empty list skips the loop, so the remainder by Count() is
                        // not taken of zero.
                        want = got;
                        l.FindWithValuePart(v, got, partDif);
                        RefFindWithValuePart(l, v, want, partDif);
                        EXPECT_EQ(got, want) << "PartDif " << partDif << ", " << before;
                    }
                }
                QList<PStringData> got, want;
                l.FindWithValue(v, got);
                RefFindWithValue(l, v, want);
                EXPECT_EQ(got, want);
                QList<void *> gotData, wantData;
                // Puts the data of the fourth entry in the destination beforehand. When the probe
                // lies in that entry's run, Find has to end its walk at the same place as RefFind.
                if (l.Count() > 3)
                    gotData << l.GetItem(3)->Data;
                wantData = gotData;
                l.Find(v, gotData);
                RefFind(l, v, wantData);
                EXPECT_EQ(gotData, wantData);
            }
        }
    }
}

// The plain walk of the dictionary's part lookup; returns the place the
// bisection ends at (Exists: an equal entry).
int RefDictFindWithValuePart(const TDataStringDictionary &d, const QString &v,
                             QList<void *> &want, int partDif, bool &exists)
{
    // k stays -1 until an equal entry is met, which also ends the loop. Afterwards lo is the lower
    // bound and takes its place.
    int lo = 0, hi = d.Count() - 1, k = -1;
    exists = false;
    while (lo <= hi && k < 0) {
        const int mid = lo + (hi - lo) / 2;
        const int cmp = RefCompare(d.GetItem(mid)->Value, v, d.CaseSensitive());
        if (cmp > 0)
            hi = mid - 1;
        else if (cmp < 0)
            lo = mid + 1;
        else
            k = mid, exists = true;
    }
    if (k < 0)
        k = lo;
    // Adds the data of one entry in their stored order and leaves out those already collected, so
    // data shared by several texts or entered twice under one text appear once.
    const auto addAll = [&](int i) {
        for (void *x : d.GetItem(i)->List)
            if (!want.contains(x))
                want << x;
    };
    // There is no walk down as in the list version: equal texts share one entry in the dictionary.
    // An equal entry is taken whatever partDif is, and the loop then starts behind it.
    if (k < d.Count()) {
        if (exists)
            addAll(k);
        for (int i = exists ? k + 1 : k;
             i < d.Count() && RefStartsWith(d.GetItem(i)->Value, v); ++i) {
            const qsizetype n = d.GetItem(i)->Value.size();
            if (n >= v.size() + partDif || n <= v.size())
                addAll(i);
        }
    }
    return k;
}

// Checks the dictionary's part lookup and IndexOfValue against the plain walk;
// returns the place the walk ends at (Exists: an equal entry).
int ExpectDictPartLookup(const TDataStringDictionary &d, const QString &v, int partDif,
                         bool *exists = nullptr)
{
    QList<void *> got, want;
    d.FindWithValuePart(v, got, partDif);
    bool found;
    const int k = RefDictFindWithValuePart(d, v, want, partDif, found);
    EXPECT_EQ(got, want);
    // With one entry for each text the index is unambiguous, so it can be compared directly.
    EXPECT_EQ(d.IndexOfValue(v), found ? k : -1);
    if (exists)
        *exists = found;
    return k;
}

TEST(DataStringDictionary, PartLookupGivesWhatThePlainWalkGives)
{
    for (const LookupList &c : LookupLists()) {
        TDataStringDictionary d;
        d.SetCaseSensitive(c.caseSensitive);
        // Data shared between texts and twice in one entry.
        for (int i = 0; i < c.values.size(); ++i) {
            // Texts that are equal in the dictionary's mode go into one entry. The 120 texts of
            // the "duplicates" list end up as two entries, "same" and "samex", each with a long
            // list of data.
            d.Insert(c.values[i], D(i % 5 + 1));
            if (i % 4 == 0)
                d.Insert(c.values[i], D(i % 5 + 1));
        }
        for (const QString &v : LookupProbes()) {
            for (int partDif : {0, 2}) {
                SCOPED_TRACE(std::string(c.name) + " / " + v.left(12).toStdString());
                ExpectDictPartLookup(d, v, partDif);
            }
        }
    }
}

TEST(DataStringList, LookupsFollowChangesOfTheList)
{
    // The probes are drawn up once and used at each stage, so texts are looked for before they
    // exist and after they are gone. "w13" is never entered, as the entries stop at "w12".
    QStringList probes = LookupProbes();
    for (int i = 0; i < 14; ++i)
        probes << QStringLiteral("w%1").arg(i) << QStringLiteral("v%1").arg(i)
               << QStringLiteral("a%1").arg(i * 137) << QStringLiteral("A1") << QStringLiteral("W1");
    const auto check = [&](const TDataStringList &l, const char *stage) {
        for (const QString &v : probes) {
            SCOPED_TRACE(std::string(stage) + " / " + v.left(12).toStdString());
            for (int partDif : {0, 1}) {
                QList<PStringData> got, want;
                l.FindWithValuePart(v, got, partDif);
                RefFindWithValuePart(l, v, want, partDif);
                EXPECT_EQ(got, want);
            }
            // e is written by RefPosition and read in the line after it, so the two calls must
            // stay separate statements.
            bool e;
            const int ref = RefPosition(l, v, e);
            EXPECT_EQ(l.IndexOfValue(v), e ? ref : -1);
        }
    };
    // Enough entries, inserted and deleted in runs, that the lookup aid
    // splits and drops its blocks.
    TDataStringList l;
    // 13 texts with about 230 entries each, and each entry has its own data, so the deletions
    // below can name a single entry out of a long run.
    for (int i = 0; i < 3000; ++i)
        l.Insert(QStringLiteral("w%1").arg(i % 13), D(i + 1));
    check(l, "inserted");
    for (int i = 0; i < 2000; ++i)
        l.Insert(QStringLiteral("a%1").arg(i), D(i + 1));
    // Takes out the "w" entries with data 1 to 2500 and leaves 500 of them beside the 2000 "a"
    // entries.
    for (int i = 0; i < 2500; ++i)
        l.Delete(QStringLiteral("w%1").arg(i % 13), D(i + 1));
    check(l, "deleted");
    // Removes the texts with even numbers, so 1000 "a" entries remain and the list has 1500.
    for (int i = 0; i < 2000; i += 2)
        l.DeleteOne(QStringLiteral("a%1").arg(i));
    // The "a" entries have data up to 2000, so D(2990) belongs to one "w" entry and the count
    // falls to 1499. The loop below then removes 299 entries from the front.
    l.DeleteSlow(D(2990), true);
    while (l.Count() > 1200)
        l.Delete(0);
    check(l, "front deleted");
    // Texts changed in place are put in order by Sort.
    for (int i = 0; i < l.Count(); i += 3)
        l.GetItem(i)->Value = QStringLiteral("v%1").arg(i);
    // Writing to Value goes past the list, so its order does not hold until Sort has run; no
    // lookup may come between the two.
    l.Sort();
    check(l, "sorted");
    l.SetCaseSensitive(true);
    // A change of mode on a filled list calls for a new Sort before the next lookup. The entries
    // are in lower case, so the probe "W1" is now no longer equal to "w1".
    l.Sort();
    check(l, "case-sensitive");
    // The list must stay usable after Clear: a lookup finds nothing left over from the old
    // entries, and a new entry is found at once.
    l.Clear();
    QList<PStringData> none;
    l.FindWithValuePart(QStringLiteral("w"), none, 0);
    EXPECT_TRUE(none.isEmpty());
    l.Insert(QStringLiteral("w"), D(1));
    l.FindWithValuePart(QStringLiteral("w"), none, 0);
    EXPECT_EQ(none.size(), 1);
}

// Random texts over a few units chosen to tie in the lookup aid (letter case,
// NUL, 255 and beyond, lengths around eight), inserted and deleted at random
// in both case modes, against the plain walks.
TEST(DataStringList, RandomTextsGiveWhatThePlainWalksGive)
{
    const QString units = QStringLiteral("aAb_") + QChar(0) + QChar(0xfe) + QChar(0xff) +
                          QChar(0x100) + QChar(0x17f);
    for (bool cs : {false, true}) {
        SCOPED_TRACE(cs ? "case-sensitive" : "ignoring case");
        // The fixed seeds repeat the same texts on each run, so a failure can be reproduced; each
        // mode has its own sequence.
        std::mt19937 rng(cs ? 5 : 3);
        const auto text = [&] {
            QString s;
            const int n = std::uniform_int_distribution<int>(0, 11)(rng);
            for (int i = 0; i < n; ++i) {
                // Long shared beginnings make runs of equal keys.
                const bool plain = i < 7 && rng() % 3 != 0;
                s.append(plain ? QChar(u'a') : units[int(rng() % units.size())]);
            }
            return s;
        };
        TDataStringList l;
        l.SetCaseSensitive(cs);
        // The same texts in a dictionary, Data shared between its entries.
        TDataStringDictionary d;
        d.SetCaseSensitive(cs);
        std::vector<QString> in;
        for (int i = 0; i < 1500; ++i) {
            in.push_back(text());
            // The data are unique in the list but shared in the dictionary, where they take just
            // seven values. The list thus shows exactly which entry was found, and the dictionary
            // lookups have to drop repeated data.
            l.Insert(in.back(), D(i + 1));
            d.Insert(in.back(), D(i % 7 + 1));
        }
        for (int i = 0; i < 1500; i += 3) {
            // Text and data together name one list entry. In the dictionary the call takes one
            // data pointer out of the text's entry, and the entry goes with its last one.
            l.Delete(in[size_t(i)], D(i + 1));
            d.Delete(in[size_t(i)], D(i % 7 + 1));
        }
        QStringList probes;
        for (int i = 0; i < 300; ++i) {
            probes << text();
            const QString &v = in[rng() % in.size()];
            // Each round adds a random text, a text that was inserted (and may be deleted by now)
            // and a random beginning of it. The + 1 allows the full length and keeps the divisor
            // above zero for an empty text.
            probes << v << v.left(int(rng() % (v.size() + 1)));
        }
        for (const QString &v : probes) {
            // Written in hex because the texts can hold NUL and other units that do not show in a
            // message.
            SCOPED_TRACE(v.toUtf8().toHex().toStdString());
            bool e1, e2;
            EXPECT_EQ(l.IndexOfValue(v, e1), RefPosition(l, v, e2));
            EXPECT_EQ(e1, e2);
            for (int partDif : {0, 2}) {
                QList<PStringData> got, want;
                l.FindWithValuePart(v, got, partDif);
                RefFindWithValuePart(l, v, want, partDif);
                EXPECT_EQ(got, want);
            }
            QList<void *> gotData, wantData;
            l.Find(v, gotData);
            RefFind(l, v, wantData);
            EXPECT_EQ(gotData, wantData);
            for (int partDif : {0, 2}) {
                bool exists;
                const int k = ExpectDictPartLookup(d, v, partDif, &exists);
                QList<void *> found;
                d.Find(v, found);
                // Find gives the entry's data as stored, repeats included, unlike the part lookup,
                // which leaves repeats out.
                if (exists)
                    EXPECT_EQ(found, d.GetItem(k)->List);
                else
                    EXPECT_TRUE(found.isEmpty());
            }
        }
    }
}

TEST(RegExList, FindRegExValueMatchesInListOrder)
{
    TRegExList l;
    l.Insert(QStringLiteral("b+"), D(1));
    l.Insert(QStringLiteral("b+"), D(2));
    l.Insert(QStringLiteral("(unclosed"), D(3));
    l.Insert(QStringLiteral("^c.$"), D(4));
    l.Insert(QStringLiteral("zz"), D(5));
    // The invalid pattern has its place in RE as well. RE and the entries share their index, so a
    // missing element would shift the expressions behind it.
    ASSERT_EQ(l.RE.size(), size_t(l.Count()));

    std::vector<std::unique_ptr<TStringData>> found;
    l.FindRegExValue(QStringLiteral("abbb\ncd\n"), found);
    // "b+" matches for two entries and "^c.$" for one, so there are three results, each with the
    // matched text and the data of its entry. "b" compares as "B" (0x42) and so comes before "^"
    // (0x5E), which puts the two "b+" results first.
    ASSERT_EQ(found.size(), 3u);
    QList<void *> data;
    for (const auto &r : found)
        data << r->Data;
    // The order of the two equal patterns is left open, so their data are sorted before the
    // comparison.
    EXPECT_EQ(Sorted(data.mid(0, 2)), (QList<void *>{D(1), D(2)}));
    EXPECT_EQ(found[0]->Value, QStringLiteral("bbb"));
    EXPECT_EQ(found[1]->Value, QStringLiteral("bbb"));
    // Multi-line: ^ and $ match at line breaks.
    EXPECT_EQ(found[2]->Data, D(4));
    EXPECT_EQ(found[2]->Value, QStringLiteral("cd"));

    // Case matters, an invalid pattern never matches.
    found.clear();
    // The text contains the invalid pattern literally and a capital "B", so neither a fallback to
    // plain text search nor matching without case would go unnoticed.
    l.FindRegExValue(QStringLiteral("B (unclosed"), found);
    EXPECT_TRUE(found.empty());
}

TEST(RegExList, ExpressionsFollowTheirEntries)
{
    TRegExList l;
    l.Add(QStringLiteral("z"), D(1));
    l.Add(QStringLiteral("a"), D(2));
    l.Add(QStringLiteral("m"), D(3));
    l.Sort();
    // Sort has to move each expression together with its entry. The entries were added as z, a, m,
    // so each of them changes its place here.
    for (int i = 0; i < l.Count(); ++i)
        EXPECT_EQ(l.RE[size_t(i)]->pattern(), l.GetItem(i)->Value);
    l.Delete(QStringLiteral("m"), D(3));
    l.DeleteOne(QStringLiteral("a"));
    ASSERT_EQ(l.Count(), 1);
    ASSERT_EQ(l.RE.size(), 1u);
    std::vector<std::unique_ptr<TStringData>> found;
    // Once "m" and "a" are gone, "z" with D(1) remains. Finding it shows that the deletions
    // removed the matching expressions and not others.
    l.FindRegExValue(QStringLiteral("xyz"), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->Data, D(1));
    l.Clear();
    EXPECT_TRUE(l.RE.empty());
}

TEST(DataStringDictionary, InsertFindAndDelete)
{
    TDataStringDictionary d;
    d.Insert(QStringLiteral("tag"), D(1));
    d.Insert(QStringLiteral("TAG"), D(2));
    d.Insert(QStringLiteral("tag"), D(1)); // a Data can be entered twice
    d.Insert(QStringLiteral("other"), D(3));
    // Four insertions make two entries, since "tag" and "TAG" are the same text here.
    ASSERT_EQ(d.Count(), 2);

    // The D(99) put in beforehand shows how Find treats its destination: a hit replaces the
    // content, a miss leaves it alone. The data come in the order of insertion.
    QList<void *> found{D(99)};
    d.Find(QStringLiteral("Tag"), found);
    EXPECT_EQ(found, (QList<void *>{D(1), D(2), D(1)}));
    found = {D(99)};
    d.Find(QStringLiteral("missing"), found);
    EXPECT_EQ(found, QList<void *>{D(99)});
    EXPECT_EQ(d.FindOne(QStringLiteral("other")), D(3));
    EXPECT_EQ(d.FindOne(QStringLiteral("missing")), nullptr);

    // Removing the only Data removes the entry.
    d.Delete(QStringLiteral("other"), D(3));
    EXPECT_EQ(d.IndexOfValue(QStringLiteral("other")), -1);
    EXPECT_EQ(d.Count(), 1);

    // Takes out one occurrence, the first: 1, 2, 1 becomes 2, 1. The deletion without a text then
    // removes the other D(1), and the entry disappears together with D(2).
    d.Delete(QStringLiteral("tag"), D(1));
    EXPECT_EQ(d.GetItem(0)->List, (QList<void *>{D(2), D(1)}));
    d.Delete(D(1));
    d.Delete(D(2));
    EXPECT_EQ(d.Count(), 0);

    d.Insert(QStringLiteral("x"), D(4));
    d.Delete(QStringLiteral("x"));
    EXPECT_EQ(d.Count(), 0);
}

TEST(DataStringDictionary, FilteredDeletesAndStrings)
{
    TDataStringDictionary d;
    d.Insert(QStringLiteral("a"), D(1));
    d.Insert(QStringLiteral("a"), D(2));
    d.Insert(QStringLiteral("b"), D(2));
    d.Insert(QStringLiteral("c"), D(3));
    const TDataListFilterProc isTwo = [](void *p) { return p == D(2); };
    QStringList strings;
    d.GetStringsEx(&strings, isTwo);
    // "a" holds D(1) and D(2) and is not listed although one of its data passes the filter; "b"
    // holds D(2) alone.
    EXPECT_EQ(strings, QStringList{QStringLiteral("b")});
    d.DeleteFiltered(isTwo);
    strings.clear();
    d.GetStrings(&strings);
    EXPECT_EQ(strings, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    // The filtered deletion works on single data: "a" loses D(2) and stays with D(1), while "b" is
    // left without data and is gone.
    EXPECT_EQ(d.GetItem(0)->List, QList<void *>{D(1)});
}

TEST(DataStringDictionary, RenameMovesOrMergesWithoutDuplicates)
{
    TDataStringDictionary d;
    d.Insert(QStringLiteral("b"), D(1));
    d.Insert(QStringLiteral("m"), D(2));
    d.Insert(QStringLiteral("m"), D(1));
    d.Insert(QStringLiteral("z"), D(3));

    // No entry is called "a" yet, so this one moves from the end to the front with its data.
    d.Rename(d.IndexOfValue(QStringLiteral("z")), QStringLiteral("a"));
    QStringList strings;
    d.GetStrings(&strings);
    EXPECT_EQ(strings,
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("m")}));

    // "B" equals the existing "b", so the two entries merge. The existing spelling stays, and the
    // data 2, 1 are appended to 1 without the repeated 1, giving 1, 2.
    d.Rename(d.IndexOfValue(QStringLiteral("m")), QStringLiteral("B"));
    ASSERT_EQ(d.Count(), 2);
    const TStringDictList *b = d.GetItem(d.IndexOfValue(QStringLiteral("b")));
    EXPECT_EQ(b->Value, QStringLiteral("b"));
    EXPECT_EQ(b->List, (QList<void *>{D(1), D(2)}));

    // Renaming an entry to its own text keeps it.
    d.Rename(0, QStringLiteral("A"));
    // The only entry equal to the new text is the renamed one itself. It takes the new spelling
    // and must not be merged away.
    EXPECT_EQ(d.GetItem(0)->Value, QStringLiteral("A"));
    EXPECT_EQ(d.GetItem(0)->List, QList<void *>{D(3)});
}

TEST(DataStringDictionary, PartAndStartLookups)
{
    TDataStringDictionary d;
    int n = 0;
    for (const char *v : {"ab", "abc", "abcd", "abcde", "b"})
        d.Insert(QString::fromLatin1(v), D(++n));
    d.Insert(QStringLiteral("abcd"), D(1));

    QList<void *> found;
    d.FindWithValuePart(QStringLiteral("ab"), found, 2);
    // "ab" gives D(1), "abc" is passed over as just one unit longer, "abcd" gives D(3) but not its
    // D(1) again, and "abcde" gives D(4).
    EXPECT_EQ(found, (QList<void *>{D(1), D(3), D(4)}));

    found.clear();
    d.FindWithValueStart(QStringLiteral("ABC"), found);
    // The start lookup has no minimum difference in length, so "abc" and its extensions are taken.
    // D(1) comes from "abcd" this time, since "ab" is shorter than the text looked for.
    EXPECT_EQ(found, (QList<void *>{D(2), D(3), D(1), D(4)}));
    found.clear();
    d.FindWithValueStart(QStringLiteral("c"), found);
    EXPECT_TRUE(found.isEmpty());
}

TEST(DataStringValueList, InsertReplacesOrAdds)
{
    TDataStringValueList l;
    l.Insert(QStringLiteral("k2"), QStringLiteral("two"), false);
    l.Insert(QStringLiteral("k1"), QStringLiteral("one"), false);
    l.Insert(QStringLiteral("K1"), QStringLiteral("upper"), false); // exact comparison
    EXPECT_EQ(l.Count(), 3);
    // With false an empty value leaves the stored one in place; with true, as below, it overwrites
    // it. A value that is not empty replaces the old one even with false.
    l.Insert(QStringLiteral("k1"), QString(), false);
    EXPECT_EQ(l.Find(QStringLiteral("k1")), QStringLiteral("one"));
    l.Insert(QStringLiteral("k1"), QString(), true);
    EXPECT_EQ(l.Find(QStringLiteral("k1")), QString());
    l.Insert(QStringLiteral("k2"), QStringLiteral("new"), false);
    EXPECT_EQ(l.Find(QStringLiteral("k2")), QStringLiteral("new"));
    // A missing key and a key stored with an empty value give the same result, so Find alone does
    // not tell them apart.
    EXPECT_EQ(l.Find(QStringLiteral("k3")), QString());
    l.Delete(QStringLiteral("K1"));
    QStringList strings;
    l.GetStrings(&strings);
    EXPECT_EQ(strings, (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
}

TEST(NumberLists, IntegerAndFloatKeys)
{
    TDataIntegerList ints;
    // The two extremes would expose a comparison by subtraction, whose result does not fit an int.
    // The data follow this row: the two fives are D(1) and D(4), INT32_MIN is D(6).
    for (int v : {5, -3, 7, 5, 0, INT32_MIN, INT32_MAX})
        ints.Insert(v, D(ints.Count() + 1));
    for (int i = 1; i < ints.Count(); ++i)
        EXPECT_LE(ints.GetItem(i - 1)->Value, ints.GetItem(i)->Value);
    QList<void *> found;
    ints.Find(5, found);
    EXPECT_EQ(Sorted(found), (QList<void *>{D(1), D(4)}));
    EXPECT_EQ(ints.Find(INT32_MIN), D(6));
    // 6 falls between the stored 5 and 7, so the search ends inside the list without a hit.
    EXPECT_EQ(ints.Find(6), nullptr);
    ints.Delete(5, D(4));
    EXPECT_EQ(ints.Find(5), D(1));
    ints.DeleteOne(5);
    EXPECT_EQ(ints.Find(5), nullptr);

    TDataIntegerList added;
    for (int v : {3, 1, 2})
        added.Add(v, D(v));
    // As with texts, Add leaves the entries as they come (3, 1, 2), and Find needs them sorted
    // first.
    added.Sort();
    EXPECT_EQ(added.GetItem(0)->Value, 1);
    EXPECT_EQ(added.Find(3), D(3));

    TDataFloatList floats;
    for (long double v : {2.5L, -1.0L, 1e300L, 2.5L, 0.1L})
        floats.Insert(v, D(floats.Count() + 1));
    found.clear();
    floats.Find(2.5L, found);
    EXPECT_EQ(Sorted(found), (QList<void *>{D(1), D(4)}));
    // Found because the same long double constant was stored and is compared exactly. 0.1 has no
    // exact binary form, so a key rounded to a narrower type could miss it.
    EXPECT_EQ(floats.Find(0.1L), D(5));
    EXPECT_EQ(floats.Find(0.2L), nullptr);
    floats.Delete(2.5L, D(1));
    found.clear();
    floats.Find(2.5L, found);
    EXPECT_EQ(found, QList<void *>{D(4)});
}

} // namespace bvx
