// The find box's query language: how queries are cut, parsed, matched in
// memory and written as SQL; the SQL form checked against a real SQLite file.
#include "popupmenu/search_query.h"

#include "database/db_connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Flattens the token list into one comparable line: terms become "T:" plus their text, other
// tokens their name or bracket, joined by "|". "a OR b" gives "T:a|OR|T:b", and a query without
// tokens gives an empty string.
QString TokenText(const QString &Query)
{
    QList<TToken> tokens;
    TokenizeSearchQuery(Query, tokens);
    QStringList out;
    static const char *kinds[] = {"T", "AND", "OR", "NOT", "(", ")"};
    // The token type's numeric value indexes kinds, so the names must stay in the order of the
    // enumerators.
    for (const TToken &t : tokens)
        out << (t.TokenType == ttTerm ? QStringLiteral("T:") + t.Text
                                      : QString::fromLatin1(kinds[t.TokenType]));
    return out.join(u'|');
}

// A failed parse returns a marker instead of a tree text, so both outcomes fit in one table
// column. On success the smart pointer keeps the tree alive while its text is built.
QString Parsed(const QString &Query)
{
    PSearchNode root;
    if (!TryParseSearchQuery(Query, root))
        return QStringLiteral("<fails>");
    return SearchQueryText(root.get());
}

struct QueryCase
{
    const char *Query;
    const char *Tokens;
    const char *Tree; // "<fails>": the parse fails and the text is searched as typed
};

// Rules the rows pin down: operators count only in capitals and set off by spaces, so "cat
// OR(dog)" keeps OR inside the term. Words without an operator stay one term, spaces included. AND
// binds tighter than OR. Leading and trailing operators are dropped, and of two in a row the first
// wins. A minus negates only at the start of a word, so "e-mail" stays whole. An operand after a
// closing bracket is joined by OR, while a bracket straight after a term is left out of the tree.
// The SQLite test below reuses these rows.
const QueryCase kQueries[] = {
    {"a OR b", "T:a|OR|T:b", "(a OR b)"},
    {"NOT a", "NOT|T:a", "<fails>"}, // under six characters
    {"cat and dog", "T:cat and dog", "cat and dog"},
    {"\"cat AND dog\"", "T:cat AND dog", "cat AND dog"},
    {"AND cat", "T:cat", "cat"},
    {"cat AND", "T:cat", "cat"},
    {"cat AND OR dog", "T:cat|AND|T:dog", "(cat AND dog)"},
    {"cat OR", "T:cat", "cat"},
    {"(cat OR dog", "(|T:cat|OR|T:dog", "<fails>"},
    {")cat OR dog", ")|T:cat|OR|T:dog", "<fails>"},
    {"      ", "", "<fails>"},
    {"NOT NOT cat", "NOT|NOT|T:cat", "NOT (NOT (cat))"},
    {"dog -cat", "T:dog|AND|NOT|T:cat", "(dog AND NOT (cat))"},
    {"(cat OR dog) bird", "(|T:cat|OR|T:dog|)|T:bird", "((cat OR dog) OR bird)"},
    {"cat OR(dog)", "T:cat OR|(|T:dog|)", "cat OR"},
    {"cat NOT dog", "T:cat|NOT|T:dog", "(cat AND NOT (dog))"},
    {"cat (dog)", "T:cat|(|T:dog|)", "cat"},
    {"cat AND NOT dog", "T:cat|AND|NOT|T:dog", "(cat AND NOT (dog))"},
    {"a OR b AND c", "T:a|OR|T:b|AND|T:c", "(a OR (b AND c))"},
    {"e-mail OR post", "T:e-mail|OR|T:post", "(e-mail OR post)"},
    {"-cat dog", "NOT|T:cat dog", "NOT (cat dog)"},
    {"-catdog", "NOT|T:catdog", "NOT (catdog)"},
    {"NOT(cat)", "T:NOT|(|T:cat|)", "NOT"},
};

TEST(SearchQuery, TokensAndTreesOfTheQueryTable)
{
    for (const QueryCase &c : kQueries) {
        SCOPED_TRACE(c.Query);
        // Tokens and tree are checked separately, because a query can cut into tokens and still
        // fail to parse, as "(cat OR dog" does.
        EXPECT_EQ(TokenText(QString::fromUtf8(c.Query)), QString::fromUtf8(c.Tokens));
        EXPECT_EQ(Parsed(QString::fromUtf8(c.Query)), QString::fromUtf8(c.Tree));
    }
}

TEST(SearchQuery, MatchesInMemory)
{
    struct MatchCase
    {
        const char *Query, *Text;
        bool Case, Whole, Expected;
    };
    // Terms are literal text: the dot in "a.b" does not match the X of "aXb". Whole-word matching
    // rejects "dog" inside "hotdog". The last row expects false because ignoring case does not
    // equate Ä with ä.
    const MatchCase cases[] = {
        {"cat -dog", "my Cat sleeps", false, false, true},
        {"cat -dog", "cat and dog", false, false, false},
        {"cat -dog", "my Cat sleeps", true, false, false},
        {"cat OR dog", "hotdog", false, false, true},
        {"cat OR dog", "hotdog", false, true, false},
        {"a.b OR zzz", "x A.B y", false, true, true},
        {"a.b OR zzz", "xa.by", false, true, false},
        {"a.b OR zzz", "aXb", false, true, false},
        {"hello world OR x", "say hello world", false, false, true},
        {"hello world OR x", "world hello", false, false, false},
        {"NOT NOT cat", "a cat", false, false, true},
        {"50% OR zzz", "50 percent", false, false, false},
        {"50% OR zzz", "a 50% cut", false, false, true},
        {"\xc3\x84pfel OR birne", "\xc3\xa4pfel", false, false, false},
    };
    for (const MatchCase &c : cases) {
        SCOPED_TRACE(std::string(c.Query) + " / " + c.Text);
        PSearchNode root;
        ASSERT_TRUE(TryParseSearchQuery(QString::fromUtf8(c.Query), root));
        EXPECT_EQ(MatchSearchQuery(root.get(), QString::fromUtf8(c.Text), c.Case, c.Whole),
                  c.Expected);
    }
}

// The callback answers true for "cat" only, yet "dog" must still be visited: evaluation may not
// stop at the first true branch. It returns false for "bird" and the evaluator does the inverting,
// so the result is (true OR false) AND NOT false, which is true.
TEST(SearchQuery, TermProcSeesNegationAndEveryOrBranch)
{
    PSearchNode root;
    ASSERT_TRUE(TryParseSearchQuery(QStringLiteral("(cat OR dog) -bird"), root));
    QStringList seen;
    const bool r = EvalSearchQueryWith(
        root.get(),
        [&](const QString &Term, bool, bool, bool Negated) {
            seen << (Negated ? QStringLiteral("!") : QString()) + Term;
            return Term == QLatin1String("cat");
        },
        false, false);
    EXPECT_TRUE(r);
    EXPECT_EQ(seen, (QStringList{"cat", "dog", "!bird"}));
}

TEST(SearchQuery, SQLBindsEveryTermEscaped)
{
    PSearchNode root;
    ASSERT_TRUE(TryParseSearchQuery(QStringLiteral("cat -50%_o'k"), root));
    TSQLCondition c;
    SearchQueryToSQL(root.get(), QStringLiteral("plain"), false, c);
    EXPECT_EQ(c.SQL, QStringLiteral("(LOWER(plain) LIKE :sq1 ESCAPE '~' AND NOT (LOWER(plain) "
                                    "LIKE :sq2 ESCAPE '~'))"));
    ASSERT_EQ(c.Params.size(), 2u);
    EXPECT_EQ(c.Params[0].second.toString(), QStringLiteral("%cat%"));
    // % and _ are LIKE wildcards, so each gets the escape character ~ in front, while the outer %
    // signs make it a substring search. The apostrophe needs no change because the value is bound,
    // not pasted into the SQL.
    EXPECT_EQ(c.Params[1].second.toString(), QStringLiteral("%50~%~_o'k%"));
    TSQLCondition cs;
    SearchQueryToSQL(root.get(), QStringLiteral("plain"), true, cs);
    EXPECT_TRUE(cs.SQL.startsWith(QLatin1String("(plain LIKE :sq1 ESCAPE '~'")));
    TSQLCondition none;
    // Without a tree the condition stays empty, so a caller has to test IsEmpty() before putting
    // it after WHERE.
    SearchQueryToSQL(nullptr, QStringLiteral("plain"), false, none);
    EXPECT_TRUE(none.IsEmpty());
}

// Every query of the table that parses, run as SQL on SQLite over ASCII rows,
// selects exactly the rows the in-memory match accepts.
TEST(SearchQuery, SQLOnSQLiteSelectsWhatMemoryAccepts)
{
    // Declared before the connection so that it is destroyed after it, when the database file is
    // no longer in use.
    QTemporaryDir dir;
    TDBConnection c;
    c.Params().Add(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().Add(QStringLiteral("Database"), dir.filePath(QStringLiteral("q.db")));
    c.Open();
    TDBQuery q(&c);
    q.ExecSQL(QStringLiteral("CREATE TABLE phrases (id INTEGER PRIMARY KEY, plain TEXT)"));
    const QStringList rows = {
        "a", "b", "ab", "cat", "CAT and DOG", "dog", "bird", "cat OR", "hotdog bird", "e-mail",
        "post", "catdog", "NOT", "100% sure", "a_b", "a~b", "it's [x]", "", "cat and dog",
        "dog cat", "the cat.", "concat", "(cat)", "a OR b"};
    for (int i = 0; i < rows.size(); ++i) {
        q.SetSQL(QStringLiteral("INSERT INTO phrases (id, plain) VALUES (:id, :plain)"));
        // The id is the row's index in the list, which lets the ids from SQL be compared directly
        // with the indexes found in memory.
        q.SetParam(QStringLiteral("id"), i);
        q.SetParam(QStringLiteral("plain"), rows[i]);
        q.ExecSQL();
    }
    QList<QString> queries;
    for (const QueryCase &qc : kQueries)
        queries << QString::fromUtf8(qc.Query);
    // These terms hold %, _ and ~ themselves. Unescaped, the _ of "a_b" would also select the row
    // "a~b".
    queries << QStringLiteral("100% OR a_b") << QStringLiteral("a~b OR it's [x]");
    int parsed = 0;
    for (const QString &query : queries) {
        PSearchNode root;
        if (!TryParseSearchQuery(query, root))
            continue;
        ++parsed;
        SCOPED_TRACE(query.toStdString());
        TSQLCondition cond;
        SearchQueryToSQL(root.get(), QStringLiteral("plain"), false, cond);
        // Drops values bound by the inserts or by an earlier query with more terms.
        q.ClearParams();
        // The order matters: the lists are compared element by element, and the in-memory one is
        // built in ascending index.
        q.SetSQL(QStringLiteral("SELECT id FROM phrases WHERE ") + cond.SQL + " ORDER BY id");
        for (const auto &[name, value] : cond.Params)
            q.SetParam(name, value);
        ASSERT_TRUE(q.Open());
        QList<int> bySQL, byMemory;
        for (; !q.Eof(); q.Next())
            bySQL << int(q.AsInteger(0));
        for (int i = 0; i < rows.size(); ++i)
            if (MatchSearchQuery(root.get(), rows[i], false, false))
                byMemory << i;
        EXPECT_EQ(bySQL, byMemory);
    }
    // Queries that fail to parse are skipped, so this keeps the test from passing with hardly
    // anything compared.
    EXPECT_GT(parsed, 10);
}

} // namespace
