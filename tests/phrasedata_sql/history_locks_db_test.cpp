// Versions, comments, edit locks and execution totals on real phrase databases.

#include "phrasedata_sql/db_fixture.h"

#include "foundation/logger.h"
#include "phrasedata/sql_rows.h"

#include <QTimeZone>

using namespace bvx;
using namespace bvx::test;

namespace {

// Common base of the suites below: a log kept in memory that can be searched, and short forms for
// counts and times.
class DBTest : public DBFixture {
protected:
    // The log is a global object and is not emptied here, so lines of earlier tests may still be
    // in it. Tests therefore compare the result of Logged before and after a step instead of
    // expecting a fixed number.
    DBTest()
    {
        LoggerMemoryMode = true;
        LoggerMaxLines = 0;
        Log.SetActive(true);
    }
    // Log lines ending in text.
    static int Logged(const QString &text)
    {
        int n = 0;
        for (const QString &line : Log.LogStrings())
            n += line.endsWith(text) ? 1 : 0;
        return n;
    }
    static QString LastLog()
    {
        const QStringList lines = Log.LogStrings();
        return lines.isEmpty() ? QString() : lines.last();
    }
    // A query without a row gives an invalid value and so counts as 0. A result of 0 does not tell
    // a missing row from a stored zero.
    qint64 Count(const QString &sql, const QHash<QString, QVariant> &params = {})
    {
        return One(sql, params).toLongLong();
    }
    // Times default to noon UTC, the form in which the tests write dates into rows.
    static QDateTime UTC(int y, int m, int d, int h = 12, int min = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
    }
    // True for MySQL and Firebird, which make versions in triggers and share edit registrations
    // between connections. SQLite does neither, so many expectations branch on this.
    bool Server() const { return GetParam() != dtSQLite; }
};

// One item reported by LoadComments. A comment has its cid and a hid of 0, an archived version has
// a positive hid, and the current version has a hid of -1.
struct Entry {
    bool isComment;
    int cid, hid;
    QString id, desc, user, text;
    QDateTime stamp;
    bool own;
};

// Collects the items in the order in which LoadComments reports them, so a test can check the
// order as well as the content. The callback parameters without a name are dropped.
std::vector<Entry> Entries(TCustomQozData *node, bool subItems)
{
    std::vector<Entry> out;
    node->LoadComments(
        [&](TCustomQozData *, bool isComment, bool own, bool, const QString &id, int cid, int hid, int,
            const QDateTime &stamp, const QString &desc, const QString &user, const QString &text) {
            out.push_back({isComment, cid, hid, id, desc, user, text, stamp, own});
        },
        subItems, 0, 0);
    return out;
}

// ---------------------------------------------------------------- the main road

class HistoryRows : public DBTest {};

TEST_P(HistoryRows, LoadLockEditSaveWithVersionAndCount)
{
    // Only the key leaves the block. The tree that wrote the rows is gone before the phrase is
    // loaded again.
    QString key;
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozFolder *folder = Saved(t.Folder(f, QStringLiteral("Letters")));
        TQozPhrase *p = Saved(t.Phrase(folder, QStringLiteral("Hello"), QStringLiteral("first text")));
        key = p->GetIDStrNoReg();
    }
    TAnyDBData second;
    if (Server()) {
        ASSERT_EQ(Open(second, false), 0) << second.LastDBError.toStdString();
    }
    // The servers are read through a connection that did not write the rows. SQLite uses the same
    // one with a new tree.
    TreeFixture t;
    SQLFile *g = NewFile(t, Server() ? second : fDB);
    g->LoadSQLChildren(false);
    ASSERT_EQ(g->Count(), 1);
    auto *folder = static_cast<TQozFolder *>(g->FirstChild());
    ASSERT_EQ(folder->Count(), 1);
    auto *p = static_cast<TQozPhrase *>(folder->FirstChild());
    ASSERT_EQ(p->GetIDStrNoReg(), key);

    // Taking the edit lock comes before the change, as in normal editing. DataLocked and
    // FailedToLock tell whether it was really obtained.
    ASSERT_TRUE(p->SQLBlock(false));
    EXPECT_TRUE(p->DataLocked());
    EXPECT_FALSE(p->FailedToLock());
    const QHash<QString, QVariant> id{{QStringLiteral("id"), key}};
    // SQLite keeps the registration in memory.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM editusers WHERE id = :id"), id), Server() ? 1 : 0);

    // Hid -1 addresses the current version. The comment is set before the save, so it goes into
    // history with the text it belongs to, and the new current row starts with an empty one.
    ASSERT_TRUE(p->EditHistoryComment(-1, QStringLiteral("why it changed")));
    p->SetDataStream(QStringLiteral("second text"), {}, false, false, {}, {}, nullptr, nullptr, {});
    p->SetDescription(QStringLiteral("Hello again"));
    // Text and description change together, and the save makes one version for both, not one for
    // each.
    p->SaveAllSQL(false);

    ASSERT_EQ(p->HistoryCount(), 1);
    EXPECT_TRUE(p->HasHistory());
    EXPECT_EQ(One(QStringLiteral("SELECT comment FROM datahistory WHERE id = :id"), id).toString(),
              QStringLiteral("why it changed"));
    EXPECT_TRUE(One(QStringLiteral("SELECT comment FROM data WHERE id = :id"), id).toString().isEmpty());
    // With a single version in the table, the query without an order has just one possible answer.
    const int hid = int(Count(QStringLiteral("SELECT hid FROM datahistory WHERE id = :id"), id));

    // The total is written at once for this user and this phrase, without a save.
    p->IncExecStats();
    const QHash<QString, QVariant> stat{{QStringLiteral("id"), key}, {QStringLiteral("uid"), g->uid}};
    EXPECT_EQ(Count(QStringLiteral("SELECT ") + sqlrows::kCount +
                        QStringLiteral(" FROM userstats WHERE id = :id AND uid = :uid"),
                    stat),
              1);

    // The version shows the old text and description; the current one comes back on reload.
    ASSERT_TRUE(p->LoadAllHistory(hid));
    EXPECT_TRUE(p->HistoryLoaded());
    EXPECT_EQ(p->LoadedHID(), hid);
    EXPECT_TRUE(p->SkipDataCheck);
    EXPECT_EQ(p->StoredDescription(), QStringLiteral("Hello"));
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("first text"));
    // This ends the state but does not bring the current content back; LoadAllSQL on the next step
    // does. A LoadedHID of -1 means that no version is shown.
    p->EndLoadHistory();
    EXPECT_FALSE(p->HistoryLoaded());
    EXPECT_EQ(p->LoadedHID(), -1);
    p->LoadAllSQL();
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("second text"));

    // Releasing the lock removes the registration from the database as well.
    p->SQLUnBlock();
    EXPECT_FALSE(p->DataLocked());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM editusers WHERE id = :id"), id), 0);

    // A version that does not exist is refused, and the node must not be left in the state of
    // showing one.
    EXPECT_FALSE(p->LoadAllHistory(hid + 1000));
    EXPECT_FALSE(p->HistoryLoaded());
    ASSERT_TRUE(p->DeleteHistory(hid));
    EXPECT_EQ(p->HistoryCount(), 0);
    // The content row of the version must go together with its datahistory row, or it would stay
    // behind with no owner.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM phraseshistory WHERE hid = :hid"),
                    {{QStringLiteral("hid"), hid}}),
              0);
}

TEST_P(HistoryRows, VersionedSaveLeavesNoChangeMark)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *folder = Saved(t.Folder(f, QStringLiteral("Letters")));
    TQozPhrase *p = Saved(t.Phrase(folder, QStringLiteral("Hello"), QStringLiteral("first text")));
    t.Phrase(folder, QStringLiteral("Other"))->SaveAllSQL(false);
    // Both phrases are stored by now, so this save is an update and archives the first text.
    p->SetDataStream(QStringLiteral("second text"), {}, false, false, {}, {}, nullptr, nullptr, {});
    p->SaveAllSQL(false);
    ASSERT_EQ(p->HistoryCount(), 1);
    const QHash<QString, QVariant> id{{QStringLiteral("id"), p->GetIDStrNoReg()}};
    // SQLite has no triggers: its version is made by the save itself.
    if (Server()) {
        // The update trigger archives a row whose mark is left at -1. The save has to end with 0,
        // or the next plain update would make a version nobody asked for.
        EXPECT_EQ(Count(QStringLiteral("SELECT cm FROM data WHERE id = :id"), id), 0);
    }
    // Updates that do not set the mark (positions) make no version.
    Exec(QStringLiteral("UPDATE data SET pos = 5 WHERE id = :id"), id);
    // The position was moved to 5 past the tree, so there may be something to put right. Neither
    // that update nor the renumbering may add a version.
    folder->FixPositionsSQL();
    EXPECT_EQ(p->HistoryCount(), 1);
}

TEST_P(HistoryRows, VersionRowOfAnOldSchemaCarriesTheOldTriggerColumns)
{
    // In the old schema a single atext column serves three purposes, chosen by atexttype: 0 is an
    // autotext, 1 a regular expression and 2 the path of a linked phrase. Each case expects the
    // text in one field and the other two empty.
    const struct {
        int textType;
        QString atext;
        int hotkey;
        QString autotext, regex, link;
    } cases[] = {
        {0, QStringLiteral("sig"), 300, QStringLiteral("sig"), {}, {}},
        {1, QStringLiteral("a.c"), 0, {}, QStringLiteral("a.c"), {}},
        {2, QStringLiteral("/Letters/Hello"), 0, {}, {}, QStringLiteral("/Letters/Hello")},
    };
    // The real schema number is kept, because the lowered one may be in force only while the
    // made-up row is read.
    const int schema = fDB.DBVersion;
    for (const auto &c : cases) {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozPhrase *p = t.Phrase(f, QStringLiteral("p"), QStringLiteral("text"));
        // The lower number makes RefreshFromDataQuery read the columns of the old schema. It is
        // set after the phrase is created, so the tree is built under the real one.
        fDB.DBVersion = 15000000;
        // The row consists of constants and needs no old table. Firebird does not accept a SELECT
        // without FROM, so there it reads RDB$DATABASE, a system table with one row.
        Bind({}).Open(
            QStringLiteral("SELECT 'old' AS %1, %2 AS atexttype, '%3' AS atext, %4 AS hk, "
                           "1 AS leftcharsmode, 2 AS rightcharsmode, 2 AS timingtype"
                           "{IF FB} FROM RDB$DATABASE{fi}")
                .arg(sqlrows::kDesc)
                .arg(c.textType)
                .arg(c.atext)
                .arg(c.hotkey));
        ASSERT_FALSE(fDB.Query.Eof());
        p->RefreshFromDataQuery(fDB.Query);
        fDB.Query.Close();
        // Restored before the checks and before the next case builds its tree, which works on the
        // real tables.
        fDB.DBVersion = schema;
        EXPECT_EQ(p->StoredDescription(), QStringLiteral("old")) << c.textType;
        EXPECT_EQ(p->IsLink(), !c.link.isEmpty()) << c.textType;
        EXPECT_EQ(p->GetLinkPath(), c.link) << c.textType;
        // For a link the three trigger fields are not compared; the link path above is what
        // counts.
        if (!p->IsLink()) {
            EXPECT_EQ(p->Autotext(), c.autotext) << c.textType;
            EXPECT_EQ(p->RegEx(), c.regex) << c.textType;
            EXPECT_EQ(p->Hotkey(), c.hotkey) << c.textType;
        }
    }
}

TEST_P(HistoryRows, SQLiteVersionNeedsContentInTheLevel)
{
    // On SQLite the program makes the version itself, so SaveSQLHistory can be called and checked
    // directly.
    if (Server())
        GTEST_SKIP() << "the servers make versions in their update trigger";
    // The phrase always has content in level 1. A version of level 2 is made only if level 2 has a
    // phrases row of its own, so the first case ends with none and the second with one.
    const struct {
        bool contentInLevel2;
        int versions;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto &c : cases) {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("level one")));
        const qint64 level2 = AddLevel(fDB.Query);
        if (c.contentInLevel2)
            Exec(QStringLiteral("INSERT INTO phrases (id, lid, plain) VALUES(:id, :lid, 'two')"),
                 {{QStringLiteral("id"), p->GetIDStrNoReg()}, {QStringLiteral("lid"), level2}});
        // SaveSQLHistory works on the current level of the file, so the level must be switched
        // first.
        f->curLevel = int(level2);
        p->SaveSQLHistory();
        const QHash<QString, QVariant> id{{QStringLiteral("id"), p->GetIDStrNoReg()},
                                          {QStringLiteral("lid"), level2}};
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datahistory WHERE id = :id AND lid = :lid"), id),
                  c.versions);
        // The join shows that the version has its content too, and not just a datahistory row.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM phraseshistory INNER JOIN datahistory ON "
                                       "(datahistory.hid = phraseshistory.hid) WHERE id = :id AND lid = :lid"),
                        id),
                  c.versions);
    }
}

TEST_P(HistoryRows, CommentsAndVersionsListedInTimeOrder)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("one")));
    p->SetDataStream(QStringLiteral("two"), {}, false, false, {}, {}, nullptr, nullptr, {});
    p->SaveAllSQL(false);
    // One archived version, two comments and the current version make up the four entries expected
    // below.
    ASSERT_EQ(p->HistoryCount(), 1);
    ComListData c1, c2;
    // The optional second argument receives the stored comment, including the cid that EditComment
    // and DeleteComment need later.
    ASSERT_TRUE(p->SaveComment(QStringLiteral("first note"), &c1));
    ASSERT_TRUE(p->SaveComment(QStringLiteral("second note"), &c2));
    EXPECT_TRUE(c1.IsComment);
    EXPECT_TRUE(c1.IsCurrentUser);
    EXPECT_EQ(c1.ID, p->GetIDStrNoReg());
    EXPECT_EQ(c1.User, QStringLiteral("anna"));
    EXPECT_EQ(c1.Text, QStringLiteral("first note"));
    EXPECT_TRUE(c1.Timestamp.isValid());
    EXPECT_GT(c2.CID, c1.CID);

    const QString key = p->GetIDStrNoReg();
    const QHash<QString, QVariant> id{{QStringLiteral("id"), key}};
    // Distinct times: version, second comment, first comment, current version.
    Exec(QStringLiteral("UPDATE datahistory SET moddate = :d WHERE id = :id"),
         {{QStringLiteral("id"), key}, {QStringLiteral("d"), UTC(2020, 1, 1)}});
    // The second comment gets the earlier date, so an order by cid would differ from the order by
    // time and be noticed.
    Exec(QStringLiteral("UPDATE comments SET moddate = :d WHERE cid = :cid"),
         {{QStringLiteral("cid"), c2.CID}, {QStringLiteral("d"), UTC(2020, 2, 1)}});
    Exec(QStringLiteral("UPDATE comments SET moddate = :d WHERE cid = :cid"),
         {{QStringLiteral("cid"), c1.CID}, {QStringLiteral("d"), UTC(2020, 3, 1)}});
    // cm = 0: the servers' update trigger archives every update that leaves cm at -1.
    Exec(QStringLiteral("UPDATE data SET moddate = :d, cm = 0 WHERE id = :id"),
         {{QStringLiteral("id"), key}, {QStringLiteral("d"), UTC(2020, 4, 1)}});

    std::vector<Entry> e = Entries(p, false);
    ASSERT_EQ(e.size(), 4u);
    // The servers' date triggers stamp the comment and data rows themselves:
    // there only the version's place is fixed.
    if (Server())
        std::sort(e.begin() + 1, e.end(), [](const Entry &a, const Entry &b) {
            // Entry 0 stays out of the sort, as the archived version must come first anyway.
            // Comments then go before the current version, and descending text puts second note
            // before first note, which gives the order of the table below.
            return a.isComment != b.isComment ? a.isComment : a.text > b.text;
        });
    // A hid of 1 stands for any positive number, since the real one is not known in advance. A
    // null text is not compared, while an empty text must be empty.
    const struct {
        bool isComment;
        int hid;
        const char *text;
    } want[] = {{false, 1, nullptr}, {true, 0, "second note"}, {true, 0, "first note"}, {false, -1, ""}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].isComment, want[i].isComment);
        // Archived versions are checked for a positive hid; comments and the current version must
        // match exactly.
        if (want[i].hid > 0)
            EXPECT_GT(e[i].hid, 0);
        else
            EXPECT_EQ(e[i].hid, want[i].hid);
        if (want[i].text) {
            EXPECT_EQ(e[i].text, QString::fromUtf8(want[i].text));
        }
        EXPECT_EQ(e[i].id, key);
        EXPECT_EQ(e[i].user, QStringLiteral("anna"));
        EXPECT_TRUE(e[i].own);
    }
    // Firebird's own date trigger may stamp the rows of the test as well.
    if (GetParam() != dtFirebird) {
        // The row holds UTC, but the list reports local time.
        EXPECT_EQ(e[0].stamp, UTC(2020, 1, 1).toLocalTime());
    }

    ASSERT_TRUE(p->EditComment(c1.CID, QStringLiteral("changed note")));
    // The note of a version is addressed by its hid and a comment by its cid. Entry 0 is the
    // archived version on every driver, so its hid can be taken from there.
    ASSERT_TRUE(p->EditHistoryComment(e[0].hid, QStringLiteral("version note")));
    ASSERT_TRUE(p->DeleteComment(c2.CID));
    e = Entries(p, false);
    // Deleting one comment leaves the version, the other comment and the current version.
    ASSERT_EQ(e.size(), 3u);
    // Only the presence of the texts is checked, because the order is not fixed on the servers.
    QStringList texts;
    for (const Entry &x : e)
        texts << x.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("changed note")));
    EXPECT_TRUE(texts.contains(QStringLiteral("version note")));
    EXPECT_FALSE(texts.contains(QStringLiteral("second note")));
}

TEST_P(HistoryRows, FolderListsCommentsOfItsSubtree)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *a = Saved(t.Folder(f, QStringLiteral("A")));
    TQozFolder *b = Saved(t.Folder(a, QStringLiteral("B")));
    TQozPhrase *p = Saved(t.Phrase(b, QStringLiteral("deep"), QStringLiteral("x")));
    TQozPhrase *outside = Saved(t.Phrase(f, QStringLiteral("outside"), QStringLiteral("y")));
    // Comments are placed on the folder, on a phrase two levels below it and on one beside it, so
    // the limits of the subtree show on both sides.
    ASSERT_TRUE(a->SaveComment(QStringLiteral("on A"), nullptr));
    ASSERT_TRUE(p->SaveComment(QStringLiteral("on deep"), nullptr));
    ASSERT_TRUE(outside->SaveComment(QStringLiteral("on outside"), nullptr));

    // Without sub-items a folder lists its own comments only.
    std::vector<Entry> own = Entries(a, false);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].text, QStringLiteral("on A"));

    std::vector<Entry> e = Entries(a, true);
    // Comments are keyed by their text and hold id and description of the node they were reported
    // for. An entry credited to the wrong node fails even if its text is right.
    QMap<QString, QString> byText;
    for (const Entry &x : e)
        if (x.isComment)
            byText[x.text] = x.id + u'|' + x.desc;
    EXPECT_EQ(byText.value(QStringLiteral("on A")), a->GetIDStrNoReg() + QStringLiteral("|A"));
    EXPECT_EQ(byText.value(QStringLiteral("on deep")), p->GetIDStrNoReg() + QStringLiteral("|deep"));
    EXPECT_FALSE(byText.contains(QStringLiteral("on outside")));
    // The current version of the phrase below is listed too.
    EXPECT_TRUE(std::any_of(e.begin(), e.end(), [&](const Entry &x) {
        // Hid -1 marks the current version; the id makes sure that it is the deep phrase and not
        // some other node.
        return !x.isComment && x.hid == -1 && x.id == p->GetIDStrNoReg();
    }));
}

TEST_P(HistoryRows, CommentSearch)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *folder = Saved(t.Folder(f, QStringLiteral("F")));
    TQozPhrase *p1 = Saved(t.Phrase(folder, QStringLiteral("p1"), QStringLiteral("a")));
    TQozPhrase *p2 = Saved(t.Phrase(folder, QStringLiteral("p2"), QStringLiteral("b")));
    TQozPhrase *outside = Saved(t.Phrase(f, QStringLiteral("p3"), QStringLiteral("c")));
    ASSERT_TRUE(p1->SaveComment(QStringLiteral("Discount 50% off"), nullptr));
    ASSERT_TRUE(p2->SaveComment(QStringLiteral("Discount 50 euros"), nullptr));
    // This comment would match the first search too, but its phrase lies outside the folder and
    // must not be found.
    ASSERT_TRUE(outside->SaveComment(QStringLiteral("Discount 50% too"), nullptr));
    // A note on the current version is searched like a comment.
    ASSERT_TRUE(p2->EditHistoryComment(-1, QStringLiteral("current [draft]")));

    // Percent signs and brackets are plain text here. If % worked as a wildcard, 50% would also
    // find p2 with its 50 euros, but only p1 is expected.
    const struct {
        const char *text;
        std::vector<TQozPhrase *> found;
    } cases[] = {
        {"50%", {p1}},
        {"Discount", {p1, p2}},
        {"[draft]", {p2}},
        {"nothing", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::map<TCustomQozData *, bool> list;
        TCustomQozData *first = folder->ListPhrasesContainingComment(QString::fromUtf8(c.text), false, true, list);
        // When the count differs, the last log line is printed, as it may hold the database error.
        EXPECT_EQ(list.size(), c.found.size()) << LastLog().toStdString();
        for (TQozPhrase *p : c.found)
            EXPECT_TRUE(list.count(p));
        // The returned node is null exactly when nothing was found.
        EXPECT_EQ(first == nullptr, c.found.empty());
    }
    // Letter case is ignored on SQLite; the servers compare as their collation does.
    if (!Server()) {
        std::map<TCustomQozData *, bool> list;
        folder->ListPhrasesContainingComment(QStringLiteral("discount"), false, true, list);
        EXPECT_EQ(list.size(), 2u);
        // The check of a single node must follow the same rule on letter case as the search of a
        // folder.
        EXPECT_TRUE(p1->HasCommentWithText(QStringLiteral("DISCOUNT"), false));
    }
    EXPECT_TRUE(p1->HasCommentWithText(QStringLiteral("50%"), false));
    // The word occurs only in the comment of p2, so p1 must not answer for its neighbour.
    EXPECT_FALSE(p1->HasCommentWithText(QStringLiteral("euros"), false));
}

TEST_P(HistoryRows, SubtreeToHistory)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *folder = Saved(t.Folder(f, QStringLiteral("F")));
    TQozFolder *sub = Saved(t.Folder(folder, QStringLiteral("G")));
    TQozPhrase *p1 = Saved(t.Phrase(folder, QStringLiteral("p1"), QStringLiteral("a")));
    TQozPhrase *p2 = Saved(t.Phrase(sub, QStringLiteral("p2"), QStringLiteral("b")));
    TQozPhrase *outside = Saved(t.Phrase(f, QStringLiteral("p3"), QStringLiteral("c")));
    // The highest hid so far separates old versions from new ones. On an empty table MAX gives
    // null, which becomes 0, and every later hid is above that.
    const qint64 before = One(QStringLiteral("SELECT MAX(hid) FROM datahistory")).toLongLong();
    // No content has changed, and still each phrase below the folder gets a version, p2 in the
    // inner folder included.
    folder->ChildrenToHistory(true);
    for (TQozPhrase *p : {p1, p2, outside}) {
        SCOPED_TRACE(p->Description().toStdString());
        const QHash<QString, QVariant> id{{QStringLiteral("id"), p->GetIDStrNoReg()}, {QStringLiteral("h"), before}};
        // The phrase beside the folder shows that the operation stays within its subtree.
        const qint64 want = p == outside ? 0 : 1;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM datahistory WHERE id = :id AND hid > :h"), id), want);
        // Both tables have a hid column, so it is written with its table name; the bare name would
        // be ambiguous in the join.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM phraseshistory INNER JOIN datahistory ON "
                                       "(datahistory.hid = phraseshistory.hid) WHERE id = :id AND "
                                       "datahistory.hid > :h"),
                        id),
                  want);
        // MAX makes sure that there is a row to read. Without a version it is null and reads as an
        // empty string, and with one version it is the description archived.
        EXPECT_EQ(One(QStringLiteral("SELECT MAX(") + kDescCol + QStringLiteral(") FROM datahistory WHERE id = :id AND hid > :h"), id)
                      .toString(),
                  p == outside ? QString() : p->Description());
    }
}

// ---------------------------------------------------------------- edit locks

class EditLocks : public DBTest {
protected:
    // Another user's registration of the node, made minutesAgo before now.
    void OtherEditor(const QString &key, int minutesAgo)
    {
        // The user has to exist before the registration can name its uid; the id is looked up, or
        // the user is added.
        const qint64 bob = GetUserIdOrInsert(fDB.Query, QStringLiteral("bob"));
        CommitIfActive();
        // The registration is for level 1 and carries a uguid of its own, so it looks like one
        // from a different connection.
        Exec(QStringLiteral("INSERT INTO editusers (id, lid, uid, editdate, uguid) VALUES(:id, 1, :uid, :d, :g)"),
             {{QStringLiteral("id"), key},
              {QStringLiteral("uid"), bob},
              {QStringLiteral("d"), sqlrows::NowUTC().addSecs(-60 * minutesAgo)},
              {QStringLiteral("g"), QStringLiteral("0B0B0B0B-0000-0000-0000-000000000000")}});
    }
};

TEST_P(EditLocks, AnotherUsersRegistrationRefusesForNineHours)
{
    // The limit is 540 minutes. At 539 the registration still counts, with a minute to spare for
    // the run of the test; at exactly 540 it has expired.
    const struct {
        int minutesAgo;
        bool refused;
    } cases[] = {{0, true}, {8 * 60 + 59, true}, {9 * 60, false}, {30 * 60, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutesAgo);
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("x")));
        // The registration needs the key, so it follows the first save of the phrase.
        OtherEditor(p->GetIDStrNoReg(), c.minutesAgo);
        const int before = Logged(QStringLiteral("SQLBlock failed -> Is being edited"));
        // True here does not mean that the lock is held. It says that the node is still there, and
        // FailedToLock tells whether somebody else is editing.
        EXPECT_TRUE(p->SQLBlock(false));
        // SQLite registrations are local.
        const bool refused = Server() && c.refused;
        EXPECT_EQ(p->FailedToLock(), refused);
        EXPECT_EQ(p->DataLocked(), !refused);
        // A refusal starts the retry timer at 2000; without one there is no timer and the interval
        // is 0.
        EXPECT_EQ(p->LockRetryActive(), refused);
        EXPECT_EQ(p->LockRetryInterval(), refused ? 2000 : 0);
        EXPECT_EQ(Logged(QStringLiteral("SQLBlock failed -> Is being edited")) - before, refused ? 1 : 0);
        if (refused) {
            EXPECT_EQ(p->CurrentEditor(), QStringLiteral("bob"));
            // While the lock is refused the node may not be changed.
            EXPECT_FALSE(p->CheckCanChange(false, false));
        }
        // Giving up the node also ends the retries, or the timer would go on for a node nobody
        // edits.
        p->SQLUnBlock();
        EXPECT_FALSE(p->LockRetryActive());
        // All registrations are removed, so the next case starts from an empty table.
        Exec(QStringLiteral("DELETE FROM editusers"));
    }
}

TEST_P(EditLocks, RefusedLockIsRetriedUntilFree)
{
    if (!Server())
        GTEST_SKIP() << "SQLite registrations are local";
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("x")));
    TQozPhrase *q = Saved(t.Phrase(f, QStringLiteral("q"), QStringLiteral("y")));
    // Both phrases are held by the other user, so each of them can be refused in turn.
    OtherEditor(p->GetIDStrNoReg(), 10);
    OtherEditor(q->GetIDStrNoReg(), 10);
    ASSERT_TRUE(p->SQLBlock(false));
    ASSERT_TRUE(p->FailedToLock());
    EXPECT_EQ(p->LockRetryInterval(), 2000);
    // A firing while the other registration stays keeps retrying.
    p->OnLockRetryTimer();
    // The test calls the timer handler directly and need not wait for the interval to pass.
    EXPECT_TRUE(p->FailedToLock());
    EXPECT_TRUE(p->LockRetryActive());
    EXPECT_EQ(p->LockRetryInterval(), 2000);
    // Locking a second node ends the retries of the first.
    ASSERT_TRUE(q->SQLBlock(false));
    // Only one node at a time waits for its lock. The first gives up both its refusal and its
    // timer once the second is tried.
    EXPECT_FALSE(p->FailedToLock());
    EXPECT_FALSE(p->LockRetryActive());
    EXPECT_TRUE(q->LockRetryActive());
    // The other user lets go of q, so the next firing obtains the lock and stops the timer by
    // itself.
    Exec(QStringLiteral("DELETE FROM editusers WHERE id = :id"), {{QStringLiteral("id"), q->GetIDStrNoReg()}});
    q->OnLockRetryTimer();
    EXPECT_FALSE(q->FailedToLock());
    EXPECT_TRUE(q->DataLocked());
    EXPECT_FALSE(q->LockRetryActive());
    EXPECT_EQ(q->LockRetryInterval(), 0);
    const QHash<QString, QVariant> own{{QStringLiteral("id"), q->GetIDStrNoReg()}, {QStringLiteral("uid"), f->uid}};
    // The retry must store a registration of its own, and not merely notice that the other one has
    // gone.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM editusers WHERE id = :id AND uid = :uid"), own), 1);
    // The registration is stored in UTC, also by a server in another time zone.
    const QDateTime edited =
        sqlrows::LocalTime(One(QStringLiteral("SELECT editdate FROM editusers WHERE id = :id AND uid = :uid"), own));
    // A time stored in the local zone would be off by the zone offset, usually an hour or more.
    // The 600 seconds allow for the run of the test and small clock differences.
    EXPECT_LT(qAbs(edited.secsTo(QDateTime::currentDateTime())), 600);
    q->SQLUnBlock();
    // Counted by user and not by node, so a registration left behind for p would be found too.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM editusers WHERE uid = :uid"),
                    {{QStringLiteral("uid"), f->uid}}),
              0);
}

TEST_P(EditLocks, OwnRegistrationsOfAnotherConnectionAreIgnored)
{
    if (!Server())
        GTEST_SKIP() << "SQLite registrations are local";
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("x")));
    // The same user is registered with a different uguid, as if the program were running a second
    // time. Unlike the row of another user, this must not refuse the lock.
    Exec(QStringLiteral("INSERT INTO editusers (id, lid, uid, editdate, uguid) VALUES(:id, 1, :uid, :d, :g)"),
         {{QStringLiteral("id"), p->GetIDStrNoReg()},
          {QStringLiteral("uid"), f->uid},
          {QStringLiteral("d"), sqlrows::NowUTC()},
          {QStringLiteral("g"), QStringLiteral("0C0C0C0C-0000-0000-0000-000000000000")}});
    ASSERT_TRUE(p->SQLBlock(false));
    EXPECT_TRUE(p->DataLocked());
    // Each connection replaces only its own registrations.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM editusers WHERE id = :id"),
                    {{QStringLiteral("id"), p->GetIDStrNoReg()}}),
              2);
}

TEST_P(EditLocks, RemovedRowRemovesTheNode)
{
    if (!Server())
        GTEST_SKIP() << "SQLite registrations are local";
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("x")));
    TQozPhrase *keep = Saved(t.Phrase(f, QStringLiteral("keep"), QStringLiteral("y")));
    const int before = f->Count();
    // The row disappears behind the tree, as if another user had deleted the phrase.
    Exec(QStringLiteral("DELETE FROM data WHERE id = :id"), {{QStringLiteral("id"), p->GetIDStrNoReg()}});
    const int logged = Logged(QStringLiteral("SQLBlock failed -> Removed"));
    // Here the result is false, because the node has been taken out of the tree. The pointer must
    // not be used after this call, so the checks go through the file and the other phrase.
    EXPECT_FALSE(p->SQLBlock(false));
    EXPECT_EQ(f->Count(), before - 1);
    EXPECT_EQ(f->FirstChild(), keep);
    EXPECT_EQ(Logged(QStringLiteral("SQLBlock failed -> Removed")), logged + 1);
}

TEST_P(EditLocks, RemovedLevelIsDroppedAndTheLockTakenAgain)
{
    if (!Server())
        GTEST_SKIP() << "SQLite registrations are local";
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("x")));
    const qint64 level2 = AddLevel(fDB.Query);
    CommitIfActive();
    f->curLevel = int(level2);
    // The level vanishes while the file is still working in it.
    Exec(QStringLiteral("DELETE FROM levels WHERE lid = :lid"), {{QStringLiteral("lid"), level2}});
    // The call succeeds in one go: the lost level is noticed, the file returns to level 1 and the
    // lock is taken there.
    ASSERT_TRUE(p->SQLBlock(false));
    EXPECT_TRUE(p->DataLocked());
    EXPECT_EQ(f->curLevel, 1);
    // The main object is told once which level has gone.
    EXPECT_EQ(t.main->droppedLevels, std::vector<int>{int(level2)});
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM editusers WHERE id = :id AND lid = 1"),
                    {{QStringLiteral("id"), p->GetIDStrNoReg()}}),
              1);
    p->SQLUnBlock();
}

TEST_P(EditLocks, ChangedRowIsReloadedUnlessSkipped)
{
    if (!Server())
        GTEST_SKIP() << "SQLite registrations are local";
    // Both cases lock a phrase whose row was changed elsewhere. Normally the lock brings in the
    // new description; with the skip flag the node keeps its own, p.
    const struct {
        bool skip;
        const char *desc;
    } cases[] = {{false, "changed elsewhere"}, {true, "p"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.skip);
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p"), QStringLiteral("x")));
        // The date is changed along with the text, so the row no longer matches what the node was
        // saved with. A date trigger of the server may put its own time in its place.
        Exec(QStringLiteral("UPDATE data SET ") + kDescCol + QStringLiteral(" = 'changed elsewhere', moddate = :d WHERE id = :id"),
             {{QStringLiteral("id"), p->GetIDStrNoReg()}, {QStringLiteral("d"), UTC(2001, 1, 1)}});
        // The description is also held per level, so both tables must carry the new one for the
        // reload to show it.
        Exec(QStringLiteral("UPDATE datalevels SET ") + kDescCol + QStringLiteral(" = 'changed elsewhere' WHERE id = :id"),
             {{QStringLiteral("id"), p->GetIDStrNoReg()}});
        p->SkipSQLUpdate = c.skip;
        ASSERT_TRUE(p->SQLBlock(false));
        EXPECT_TRUE(p->DataLocked());
        EXPECT_EQ(p->Description(), QString::fromUtf8(c.desc));
        // The flag works for one lock only and is cleared by it, so the next lock reloads again.
        EXPECT_FALSE(p->SkipSQLUpdate);
        p->SQLUnBlock();
    }
}

// ---------------------------------------------------------------- totals

TEST_P(EditLocks, TotalsOfAllUsers)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *folder = Saved(t.Folder(f, QStringLiteral("F")));
    TQozPhrase *used = Saved(t.Phrase(folder, QStringLiteral("used"), QStringLiteral("x")));
    TQozPhrase *unused = Saved(t.Phrase(folder, QStringLiteral("unused"), QStringLiteral("y")));
    // This total exists only in memory; no userstats row is written for the phrase.
    unused->SetAllExecCount(7);
    const qint64 bob = GetUserIdOrInsert(fDB.Query, QStringLiteral("bob"));
    CommitIfActive();
    // Two users with 3 and 4 executions, so the total over all users must be 7, while this user
    // alone would give 3.
    for (auto [uid, n] : {std::pair<qint64, int>{f->uid, 3}, {bob, 4}})
        Exec(QStringLiteral("INSERT INTO userstats (id, uid, ") + sqlrows::kCount +
                 QStringLiteral(", synccount, lastexec) VALUES(:id, :uid, :n, 1, :d)"),
             {{QStringLiteral("id"), used->GetIDStrNoReg()}, {QStringLiteral("uid"), uid},
              {QStringLiteral("n"), n}, {QStringLiteral("d"), sqlrows::NowUTC()}});
    folder->UpdateTotalStats(true);
    EXPECT_EQ(used->GetAllExecCount(), 7);
    // A phrase without rows keeps its earlier total instead of dropping to 0. The same number 7 is
    // reached here without any sum.
    EXPECT_EQ(unused->GetAllExecCount(), 7);
}

// Each suite needs its own line, as the values given for one class do not carry over to another.
// The driver name becomes part of the test name.
INSTANTIATE_TEST_SUITE_P(Drivers, HistoryRows, ::testing::Values(dtSQLite, dtMySQL, dtFirebird), DriverName);
INSTANTIATE_TEST_SUITE_P(Drivers, EditLocks, ::testing::Values(dtSQLite, dtMySQL, dtFirebird), DriverName);

} // namespace
