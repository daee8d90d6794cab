// Node rows on real phrase databases.

#include "phrasedata_sql/db_fixture.h"

#include "phrasedata/sql_rows.h"

#include <QTimeZone>

using namespace bvx;
using namespace bvx::test;

namespace {

// An empty fixture that gives the tests below their suite name. The connection fDB and the helpers
// Open, NewFile, Saved, One and Exec are not declared here. Tests change rows through tree nodes,
// then check them with plain SQL or by loading a second tree, and GetParam() tells them which
// driver they run on.
class NodeRows : public DBFixture {};

// Writes a small tree in one TreeFixture and reads it back in another, so the values compared at
// the end come from the rows and not from nodes still in memory.
TEST_P(NodeRows, TreeSavedAndLoadedIntoAFreshFileIsEqual)
{
    // These outlive the inner block, whose nodes are not used after it, and serve as expected
    // values for the reload.
    QString phraseKey, linkPath;
    int icon = -1;
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozFolder *folder = t.Folder(f, QStringLiteral("Letters"));
        ASSERT_FALSE(folder->GetIDStrNoReg().isEmpty());
        folder->SetInfo(QStringLiteral("info <x>"));
        folder->SetEmbedParams(QStringLiteral("embed"));
        // "staff" is passed as the fourth argument and is expected back from ReadGroups() after
        // the reload.
        ASSERT_EQ(folder->SetPermissions(QStringLiteral("anna"), {}, {}, QStringLiteral("staff"), {}, {},
                                         {}, QStringLiteral("anna"), QStringLiteral("anna"), false),
                  ruOK);
        // The folder is saved before the nodes below it, whose rows carry its key in pid.
        folder->SaveAllSQL(false);
        TQozPhrase *p = t.Phrase(folder, QStringLiteral("Hello"));
        p->SetDataStream(QStringLiteral("Dear {#name}"), QByteArray("{\\rtf1 Dear}"), false, false, {},
                         {}, nullptr, nullptr, {});
        p->SetLanguage(QStringLiteral("de"));
        p->SetHint(QStringLiteral("a hint"));
        p->SetExecPasteTarget(3);
        p->SaveAllSQL(false);
        phraseKey = p->GetIDStrNoReg();
        // The icon is taken from the phrase instead of being a fixed number, so the test does not
        // depend on which icon a new phrase gets.
        icon = p->IconIndex();
        TQozPhrase *h = t.Phrase(f, QStringLiteral("html"));
        // This phrase has plain text and HTML but no rich text. After the reload it is expected to
        // report view mode 3.
        h->SetDataStream(QStringLiteral("Dear"), {}, false, false, {}, {}, nullptr, nullptr,
                         QStringLiteral("<b>Dear</b>"));
        h->SaveAllSQL(false);
        // Passing LastChild() as the predecessor appends the node. The folder therefore ends up as
        // phrase, variable, separator, and the reload walks it in that order.
        auto *v = static_cast<TQozVariable *>(
            folder->InsertNew(folder->LastChild(), dtVariable, QStringLiteral("n"), QString(), true));
        v->SetValue(7);
        v->SetIncrement(2);
        v->SaveAllSQL(false);
        auto *sep = folder->InsertNew(folder->LastChild(), dtSeparator, QString(), QString(), true);
        sep->SaveAllSQL(false);
        TQozPhrase *link = t.Phrase(f, QStringLiteral("link"));
        // The link is set before the save, so that the row is written as a link. Its atexttype is
        // checked to be 2 further down.
        link->LinkTo(p);
        link->SaveAllSQL(false);
        linkPath = link->GetLinkPath();
        ASSERT_FALSE(linkPath.isEmpty());
    }
    EXPECT_FALSE(fDB.Transaction.Active());
    // Servers: a second client; the SQLite file keeps its one connection.
    TAnyDBData second;
    if (GetParam() != dtSQLite) {
        ASSERT_EQ(Open(second, false), 0) << second.LastDBError.toStdString();
    }
    TreeFixture t;
    // On the servers the tree is read through the second connection, so it shows what was
    // committed and not just what the writing connection can see.
    SQLFile *g = NewFile(t, GetParam() == dtSQLite ? fDB : second);
    g->loading = true;
    g->LoadSQLChildren(false);
    g->loading = false;
    // Three nodes are expected at the top: the folder, the HTML phrase and the link. The message
    // prints the first and last descriptions, with a null check for the case that nothing was
    // loaded.
    ASSERT_EQ(g->Count(), 3) << (g->FirstChild() ? g->FirstChild()->Description().toStdString() : "")
                             << " / " << (g->LastChild() ? g->LastChild()->Description().toStdString() : "");
    auto *rf = dynamic_cast<TQozFolder *>(g->FirstChild());
    ASSERT_NE(rf, nullptr);
    EXPECT_EQ(rf->Description(), QStringLiteral("Letters"));
    EXPECT_EQ(rf->Info(), QStringLiteral("info <x>"));
    EXPECT_EQ(rf->EmbedParams(), QStringLiteral("embed"));
    // Info and embed parameters are already there from loading the parent's children. The
    // permissions and the folder's own children are checked after this call.
    rf->LoadSQL();
    EXPECT_EQ(rf->Permissions()->WriteUsers(), QStringLiteral("anna"));
    EXPECT_EQ(rf->Permissions()->ReadGroups(), QStringLiteral("staff"));
    ASSERT_EQ(rf->Count(), 3);

    auto *rp = dynamic_cast<TQozPhrase *>(rf->FirstChild());
    ASSERT_NE(rp, nullptr);
    EXPECT_EQ(rp->GetIDStrNoReg(), phraseKey);
    EXPECT_EQ(rp->Description(), QStringLiteral("Hello"));
    // Content is loaded on demand: the flag is false here and true after GetPlainText() below.
    // This check must stay ahead of any read of the content.
    EXPECT_FALSE(rp->ExtraDataLoaded());
    EXPECT_EQ(rp->Color(), NoColor);
    EXPECT_EQ(rp->IconIndex(), icon);
    EXPECT_EQ(rp->ExecPasteTarget(), 3);
    EXPECT_EQ(rp->Hint(), QStringLiteral("a hint"));
    EXPECT_EQ(rp->GetPlainText(false), QStringLiteral("Dear {#name}"));
    EXPECT_TRUE(rp->ExtraDataLoaded());
    EXPECT_EQ(rp->StoredRichText(), QByteArray("{\\rtf1 Dear}"));
    EXPECT_EQ(rp->Language(), QStringLiteral("de"));

    // NextData() steps to the next sibling, so this also checks that the order of insertion
    // survived the save.
    auto *rv = dynamic_cast<TQozVariable *>(rp->NextData());
    ASSERT_NE(rv, nullptr);
    // The variable's own values are asked for through CheckSQLLoaded() before Value() and
    // Increment() are compared.
    EXPECT_TRUE(rv->CheckSQLLoaded(false));
    EXPECT_EQ(rv->Value(), 7);
    EXPECT_EQ(rv->Increment(), 2);
    ASSERT_NE(rv->NextData(), nullptr);
    EXPECT_EQ(rv->NextData()->DataType(), dtSeparator);

    // The next sibling of the folder is the HTML phrase at the top level, not one of the folder's
    // children.
    auto *rh = dynamic_cast<TQozPhrase *>(rf->NextData());
    ASSERT_NE(rh, nullptr);
    EXPECT_EQ(rh->HTMLText(), QStringLiteral("<b>Dear</b>"));
    EXPECT_EQ(rh->ViewMode(), 3);
    TCustomQozData *rl = rh->NextData();
    ASSERT_NE(rl, nullptr);
    EXPECT_TRUE(rl->IsLink());
    EXPECT_EQ(rl->GetLinkPath(), linkPath);
    // The row is read directly, because the node alone would not show which number was stored for
    // a link.
    EXPECT_EQ(One(QStringLiteral("SELECT atexttype FROM data WHERE id = :id"),
                  {{QStringLiteral("id"), rl->GetIDStrNoReg()}})
                  .toInt(),
              2);

    // Colour 0 and a NULL icon load as none.
    Exec(QStringLiteral("UPDATE data SET color = 0, icon = NULL WHERE id = :id"),
         {{QStringLiteral("id"), phraseKey}});
    // The colour was already NoColor after the first load. Setting another one in memory first
    // means that NoColor below can come only from LoadMainSQL().
    rp->SetStoredColor(0x123456);
    ASSERT_TRUE(rp->LoadMainSQL());
    EXPECT_EQ(rp->Color(), NoColor);
    EXPECT_EQ(rp->IconIndex(), -1);
}

// A description is stored per level in datalevels, and the one of level 1 also in data. The test
// checks both tables, then the length at which each cuts a long text.
TEST_P(NodeRows, LevelDescriptionsAndCutLengths)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("level one")));
    const QString key = p->GetIDStrNoReg();
    const qint64 level2 = AddLevel(fDB.Query);
    // Level 1 is the one the file goes back to later, so the added level must have a higher number
    // for the two to be told apart.
    ASSERT_GT(level2, 1);
    // The current level of the file decides where the next save puts the description.
    f->curLevel = int(level2);
    p->SetDescription(QStringLiteral("level two"));
    p->SaveAllSQL(false);
    const QHash<QString, QVariant> id{{QStringLiteral("id"), key}};
    // The save on the second level must leave the description in data as it was.
    EXPECT_EQ(One(QStringLiteral("SELECT ") + kDescCol + QStringLiteral(" FROM data WHERE id = :id"), id)
                  .toString(),
              QStringLiteral("level one"));
    // A copy of the key parameters with the level added. The queries on data keep using id, as
    // they have no :lid.
    QHash<QString, QVariant> lev = id;
    lev.insert(QStringLiteral("lid"), level2);
    EXPECT_EQ(One(QStringLiteral("SELECT ") + kDescCol +
                      QStringLiteral(" FROM datalevels WHERE id = :id AND lid = :lid"),
                  lev)
                  .toString(),
              QStringLiteral("level two"));

    // Back on level 1, where one save writes both the row in data and the level's row in
    // datalevels.
    f->curLevel = 1;
    p->SetDescription(QString(200, u'x'));
    p->SaveAllSQL(false);
    // Expected length in datalevels for the 200 characters: 125 on SQLite, 127 on MySQL and
    // Firebird. In data it is 127 for all three.
    const int server = GetParam() == dtSQLite ? 125 : 127;
    // QHash::insert replaces the value of an existing key, so the same query now reads level 1.
    lev.insert(QStringLiteral("lid"), 1);
    EXPECT_EQ(One(QStringLiteral("SELECT ") + kDescCol +
                      QStringLiteral(" FROM datalevels WHERE id = :id AND lid = :lid"),
                  lev)
                  .toString()
                  .size(),
              server);
    EXPECT_EQ(One(QStringLiteral("SELECT ") + kDescCol + QStringLiteral(" FROM data WHERE id = :id"), id)
                  .toString()
                  .size(),
              127);
}

// With the content cache off, a phrase on a server rereads its text once it is older than five
// seconds, or after another phrase was read. On SQLite the text once loaded stays.
TEST_P(NodeRows, ContentWithoutCacheReloadsAfterFiveSeconds)
{
    // A clock in milliseconds that the test moves by hand, so that no real waiting is needed.
    qint64 now = 100000;
    QString firstKey;
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        TQozPhrase *a = Saved(t.Phrase(f, QStringLiteral("a"), QStringLiteral("first")));
        Saved(t.Phrase(f, QStringLiteral("b"), QStringLiteral("other")));
        firstKey = a->GetIDStrNoReg();
    }
    TreeFixture t;
    Services().settings.CachePhraseContent = false;
    // The lambda holds now by reference, so each later += is seen at the next read.
    Services().settings.TickCount = [&] { return now; };
    SQLFile *f = NewFile(t, fDB);
    f->LoadSQLChildren(false);
    // This must stop the test on failure: the casts below rely on two phrases being there.
    ASSERT_EQ(f->Count(), 2);
    auto *a = static_cast<TQozPhrase *>(f->FirstChild());
    auto *b = static_cast<TQozPhrase *>(a->NextData());
    // This read loads the text at tick 100000, from which the five seconds count.
    EXPECT_EQ(a->GetPlainText(true), QStringLiteral("first"));
    // Writes to the phrases table past the nodes, as another client would. The tree gets no notice
    // of the change.
    auto change = [&](const QString &text) {
        Exec(QStringLiteral("UPDATE phrases SET plain = :t WHERE id = :id"),
             {{QStringLiteral("t"), text}, {QStringLiteral("id"), firstKey}});
    };
    const bool server = GetParam() != dtSQLite;
    change(QStringLiteral("second"));
    now += 4000;
    // At 104000 the text is 4000 ms old, below the limit, so the old one is still given on all
    // drivers.
    EXPECT_EQ(a->GetPlainText(true), QStringLiteral("first"));
    now += 2000;
    // At 106000 the text is 6000 ms old and a server reads it again. The read at 104000 did not
    // restart the period, or just 2000 ms would have passed.
    EXPECT_EQ(a->GetPlainText(true), server ? QStringLiteral("second") : QStringLiteral("first"));
    change(QStringLiteral("third"));
    now += 100;
    // Reading b between the two reads of a is the point of this step: it makes a server drop the
    // text held for a.
    EXPECT_EQ(b->GetPlainText(true), QStringLiteral("other"));
    // Just 100 ms have passed since a was reloaded, so its age cannot be the reason why a server
    // gives the new text.
    EXPECT_EQ(a->GetPlainText(true), server ? QStringLiteral("third") : QStringLiteral("first"));
}

// Execution counts are kept in one row per phrase and user. The first counted run creates the row
// and the next one raises it.
TEST_P(NodeRows, ExecutionStatisticsRow)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozPhrase *p = Saved(t.Phrase(f, QStringLiteral("p")));
    // The text names the column for each driver. Firebird needs the quotes because COUNT is a
    // reserved word there.
    const QString countCol = QStringLiteral("{iif (MSSQL, count, FB, \"count\", SQLite, count, MySQL, count)}");
    const QHash<QString, QVariant> id{{QStringLiteral("id"), p->GetIDStrNoReg()},
                                      {QStringLiteral("uid"), f->uid}};
    const QString sql = QStringLiteral("SELECT ") + countCol +
                        QStringLiteral(" FROM userstats WHERE id = :id AND uid = :uid");
    Services().settings.DoSQLStats = false;
    p->IncExecStats();
    // An invalid QVariant means that no row was found, which is stricter than comparing with 0.
    EXPECT_FALSE(One(sql, id).isValid());
    Services().settings.DoSQLStats = true;
    p->IncExecStats();
    EXPECT_EQ(One(sql, id).toInt(), 1);
    p->IncExecStats();
    EXPECT_EQ(One(sql, id).toInt(), 2);
    // IncExecStats() ran three times, but the call made while the statistics were off is not
    // counted.
    EXPECT_EQ(p->GetExecCount(), 2);
}

// Saving the same permissions twice must keep the rows of the first save.
TEST_P(NodeRows, PermissionSaveWithoutChangesDeletesNothing)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *folder = t.Folder(f, QStringLiteral("F"));
    ASSERT_EQ(folder->SetPermissions(QStringLiteral("anna"), {}, {}, {}, {}, {}, {},
                                     QStringLiteral("anna,bob"), QStringLiteral("anna"), false),
              ruOK);
    folder->SaveAllSQL(false);
    const QHash<QString, QVariant> id{{QStringLiteral("id"), folder->GetIDStrNoReg()}};
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM datausers WHERE id = :id");
    const qint64 before = One(rows, id).toLongLong();
    // Without a lower bound the test would also pass with no rows at all, as 0 equals 0.
    EXPECT_GE(before, 2);
    // Calls the permission save directly, with nothing changed since SaveAllSQL().
    folder->Permissions()->SaveSQL(fDB.Query, folder->GetIDStrNoReg(), false);
    EXPECT_EQ(One(rows, id).toLongLong(), before);
}

// Renumbering must write just the rows whose position is wrong. The modification date shows which
// rows were touched.
TEST_P(NodeRows, PositionsRenumberedOnlyWhereTheyMoved)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *folder = t.Folder(f, QStringLiteral("F"));
    for (int i = 0; i < 5; ++i)
        t.Phrase(folder, QStringLiteral("p%1").arg(i))->SaveAllSQL(false);
    const QString old = QStringLiteral("2001-01-01 00:00:00");
    // All five children get the same old date, so a row written later stands out by a newer one.
    Exec(QStringLiteral("UPDATE data SET moddate = :d WHERE pid = :pid"),
         {{QStringLiteral("pid"), folder->GetIDStrNoReg()},
          {QStringLiteral("d"), QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc())}});
    // Only the last child gets a wrong position; the others keep 0 to 3.
    Exec(QStringLiteral("UPDATE data SET pos = 17 WHERE id = :id"),
         {{QStringLiteral("id"), folder->LastChild()->GetIDStrNoReg()}});
    folder->FixPositionsSQL();
    // The limit is one day after the date set above: untouched rows stay below it and a row
    // stamped now lies above it.
    const QHash<QString, QVariant> pid{{QStringLiteral("pid"), folder->GetIDStrNoReg()},
                                       {QStringLiteral("d"), QDateTime(QDate(2001, 1, 2), QTime(0, 0), QTimeZone::utc())}};
    // Firebird's own update trigger stamps every changed row, also the test's.
    if (GetParam() != dtFirebird) {
        EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM data WHERE pid = :pid AND moddate > :d"), pid)
                      .toInt(),
                  1);
    }
    // Positions count from 0, so the last of five children goes from 17 back to 4.
    EXPECT_EQ(One(QStringLiteral("SELECT pos FROM data WHERE id = :id"),
                  {{QStringLiteral("id"), folder->LastChild()->GetIDStrNoReg()}})
                  .toInt(),
              4);
    (void)old;
}

// Renumbering is all or nothing: when one row is refused, the rows written before it must be
// undone as well.
TEST_P(NodeRows, RenumberingThatFailsHalfwayLeavesEveryRowAsItWas)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *folder = t.Folder(f, QStringLiteral("F"));
    for (int i = 0; i < 6; ++i)
        t.Phrase(folder, QStringLiteral("p%1").arg(i))->SaveAllSQL(false);
    const QHash<QString, QVariant> pid{{QStringLiteral("pid"), folder->GetIDStrNoReg()}};
    // Positions 0 to 5 become 10 to 15. Each row then needs a new number, and a position below 10
    // marks a row that the renumbering has written.
    Exec(QStringLiteral("UPDATE data SET pos = pos + 10 WHERE pid = :pid"), pid);
    // The server refuses the fourth row of the renumbering.
    const QStringList refuse =
        GetParam() == dtSQLite
            ? QStringList{QStringLiteral("CREATE TRIGGER bvx_refuse BEFORE UPDATE OF pos ON data WHEN NEW.pos = 3 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")}
        : GetParam() == dtMySQL
            ? QStringList{QStringLiteral("CREATE TRIGGER bvx_refuse BEFORE UPDATE ON data FOR EACH ROW BEGIN "
                                         "IF NEW.pos = 3 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; "
                                         "END IF; END")}
            : QStringList{QStringLiteral("CREATE EXCEPTION bvx_refused 'refused'"),
                          QStringLiteral("CREATE TRIGGER bvx_refuse FOR data BEFORE UPDATE AS BEGIN "
                                         "IF (NEW.pos = 3) THEN EXCEPTION bvx_refused; END")};
    // The order matters for Firebird, where the exception must exist before the trigger that names
    // it.
    for (const QString &sql : refuse)
        Exec(sql);
    // Rows 0, 1 and 2 are accepted before position 3 is refused, so there is something to undo.
    folder->FixPositionsSQL();
    // The failure must not leave the transaction of Query2 open.
    EXPECT_FALSE(fDB.Query2.Transaction()->Active());
    // Seen from another connection too: nothing of the failed renumbering was kept.
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM data WHERE pid = :pid AND pos < 10"), pid).toInt(), 0);
    if (GetParam() != dtSQLite) {
        TAnyDBData second;
        ASSERT_EQ(Open(second, false), 0) << second.LastDBError.toStdString();
        second.Query.SetParam(QStringLiteral("pid"), folder->GetIDStrNoReg());
        second.Query.Open(QStringLiteral("SELECT COUNT(*) FROM data WHERE pid = :pid AND pos < 10"));
        EXPECT_EQ(second.Query.AsInteger(0), 0);
        second.Query.Close();
    }
    // The next node write on the connection starts afresh and commits.
    Exec(QStringLiteral("DROP TRIGGER bvx_refuse"));
    // The same call now succeeds and moves all six rows below 10, which shows that the failed run
    // left the connection usable.
    folder->FixPositionsSQL();
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM data WHERE pid = :pid AND pos < 10"), pid).toInt(), 6);
}

// A node save commits by itself unless the caller holds a TNodeTransaction on the same query. Then
// it joins that one, and the commit waits until the caller's object goes out of scope.
TEST_P(NodeRows, SavesInsideAnOpenNodeTransactionShareIt)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *folder = t.Folder(f, QStringLiteral("F"));
    std::vector<TQozPhrase *> phrases;
    for (int i = 0; i < 3; ++i) {
        phrases.push_back(t.Phrase(folder, QStringLiteral("p%1").arg(i), QStringLiteral("text")));
        phrases.back()->SaveAllSQL(false);
    }
    {
        sqlrows::TNodeTransaction tx(&fDB.Query, false);
        for (TQozPhrase *p : phrases) {
            p->SetDescription(p->StoredDescription() + QStringLiteral(" again"));
            p->SaveAllSQL(false);
            // Checked after each save and not just at the end, as any one of them could close the
            // shared transaction.
            EXPECT_TRUE(fDB.Transaction.Active()) << "committed by a node save";
        }
    }
    EXPECT_FALSE(fDB.Transaction.Active());
    // All three new descriptions must be there after the block, so the transaction was ended with
    // a commit and not rolled back.
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM data WHERE pid = :pid AND ") + sqlrows::kDesc +
                      QStringLiteral(" LIKE '% again'"),
                  {{QStringLiteral("pid"), folder->GetIDStrNoReg()}})
                  .toInt(),
              3);
    // A node save on its own still commits.
    phrases[0]->SetDescription(QStringLiteral("alone"));
    phrases[0]->SaveAllSQL(false);
    EXPECT_FALSE(fDB.Transaction.Active());
}

// The same rule for inserting and deleting: no kind of node may end a transaction that its caller
// opened.
TEST_P(NodeRows, NodesCreatedAndDeletedInsideAnOpenNodeTransactionCommitAtItsEnd)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    TQozFolder *folder = Saved(t.Folder(f, QStringLiteral("F")));
    TQozFolder *doomed = Saved(t.Folder(folder, QStringLiteral("doomed")));
    // A child below the folder to be deleted, to check that its row goes too.
    Saved(t.Phrase(doomed, QStringLiteral("inside"), QStringLiteral("text")));
    TQozPhrase *gone = Saved(t.Phrase(folder, QStringLiteral("gone"), QStringLiteral("text")));
    // The keys are copied now because the nodes are deleted before the last queries need them.
    const QString doomedKey = doomed->GetIDStrNoReg(), goneKey = gone->GetIDStrNoReg();
    auto rows = [&](const QString &pid) {
        return One(QStringLiteral("SELECT COUNT(*) FROM data WHERE pid = :pid"), {{QStringLiteral("pid"), pid}})
            .toInt();
    };
    // Each step runs inside the caller's open node transaction.
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"new folder", [&] { Saved(t.Folder(folder, QStringLiteral("new folder"))); }},
        {"new phrase", [&] { Saved(t.Phrase(folder, QStringLiteral("new phrase"), QStringLiteral("x"))); }},
        {"new variable",
         [&] { Saved(folder->InsertNew(folder->LastChild(), dtVariable, QStringLiteral("v"), QString(), true)); }},
        {"new separator",
         [&] { Saved(folder->InsertNew(folder->LastChild(), dtSeparator, QString(), QString(), true)); }},
        {"deleted phrase", [&] { gone->Delete(false); }},
        {"deleted folder", [&] { doomed->Delete(false); }},
    };
    {
        sqlrows::TNodeTransaction tx(&fDB.Query, false);
        // If no transaction were open here, the checks after each step would say nothing about the
        // steps.
        ASSERT_TRUE(fDB.Transaction.Active());
        for (const auto &[name, step] : steps) {
            step();
            // The name of the step goes into the message, since the loop runs all kinds through
            // the same line.
            EXPECT_TRUE(fDB.Transaction.Active()) << name << " committed the caller's transaction";
        }
    }
    EXPECT_FALSE(fDB.Transaction.Active());
    // Written and committed: four new rows, two gone (with the deleted folder's child).
    TAnyDBData second;
    if (GetParam() != dtSQLite) {
        ASSERT_EQ(Open(second, false), 0) << second.LastDBError.toStdString();
        second.Query.SetParam(QStringLiteral("pid"), folder->GetIDStrNoReg());
        second.Query.Open(QStringLiteral("SELECT COUNT(*) FROM data WHERE pid = :pid"));
        // The folder had two children; four were added and those two deleted, which leaves 4. Lost
        // inserts or deletes would give another number.
        EXPECT_EQ(second.Query.AsInteger(0), 4);
        second.Query.Close();
    }
    EXPECT_EQ(rows(folder->GetIDStrNoReg()), 4);
    // No row may still name the deleted folder as its parent.
    EXPECT_EQ(rows(doomedKey), 0);
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM data WHERE id = :a OR id = :b"),
                  {{QStringLiteral("a"), doomedKey}, {QStringLiteral("b"), goneKey}})
                  .toInt(),
              0);
}

// LoadPopupState() reads the flags again from the row of the node. The test covers how stored
// numbers become flags, which table and columns are read, and what happens to an open transaction.
TEST_P(NodeRows, PopupStateReloadedFromTheRowOfTheFolderKind)
{
    TreeFixture t;
    SQLFile *f = NewFile(t, fDB);
    // Tells whether the main object lists the folder as a template; the list has to agree with the
    // folder's own flag.
    auto listed = [&](TCustomQozFolder *folder) {
        return std::find(t.main->templates.begin(), t.main->templates.end(), folder) !=
               t.main->templates.end();
    };
    // Flags of a row; the template flag only where the table has it.
    auto stored = [&](const QString &table, const QString &key, int popup, int active,
                      std::optional<int> tpl) {
        QHash<QString, QVariant> p{{QStringLiteral("p"), popup},
                                   {QStringLiteral("a"), active},
                                   {QStringLiteral("id"), key}};
        QString set = QStringLiteral("popupvis = :p, active = :a");
        if (tpl) {
            set += QStringLiteral(", istemplate = :t");
            p.insert(QStringLiteral("t"), *tpl);
        }
        // Table and column text are put in with arg(), as SQL cannot bind names, while the values
        // are bound as parameters.
        Exec(QStringLiteral("UPDATE %1 SET %2 WHERE id = :id").arg(table, set), p);
    };
    // The three numbers go into the row; the three flags are what the folder must report after the
    // load.
    struct Case {
        int popupvis, active, istemplate;
        bool shown, active_, tpl;
    };
    // The number 1 is read in two ways: as popupvis it does not show the folder, which takes -1,
    // while as active it counts as true like -1. The last case leaves pop-up and active on, which
    // the check without a row relies on later.
    const Case folderCases[] = {
        {0, -1, 0, false, true, false},
        {-1, 0, 0, true, false, false},
        {1, 1, -1, false, true, true},
        {-1, -1, 0, true, true, false},
    };
    TQozFolder *folder = Saved(t.Folder(f, QStringLiteral("F")));
    const QString key = folder->GetIDStrNoReg();
    for (const Case &c : folderCases) {
        SCOPED_TRACE(testing::Message() << c.popupvis << ' ' << c.active << ' ' << c.istemplate);
        stored(QStringLiteral("folders"), key, c.popupvis, c.active, c.istemplate);
        // Emptied before each case, so that an entry found afterwards was added by this load.
        t.main->templates.clear();
        // A plain transaction is opened on purpose: the load must end it, unlike a
        // TNodeTransaction, which it leaves open below.
        fDB.Transaction.StartTransaction();
        EXPECT_TRUE(folder->LoadPopupState());
        EXPECT_FALSE(fDB.Transaction.Active());
        EXPECT_EQ(folder->ShowInPopup(), c.shown);
        EXPECT_EQ(folder->Active(), c.active_);
        EXPECT_EQ(folder->Template(), c.tpl);
        EXPECT_EQ(listed(folder), c.tpl);
    }
    {
        // Inside a node transaction the read leaves it open.
        sqlrows::TNodeTransaction tx(&fDB.Query, false);
        EXPECT_TRUE(folder->LoadPopupState());
        EXPECT_TRUE(fDB.Transaction.Active());
    }
    EXPECT_FALSE(fDB.Transaction.Active());
    // No row: the flags stay, the result is still true.
    Exec(QStringLiteral("DELETE FROM folders WHERE id = :id"), {{QStringLiteral("id"), key}});
    // The flags still have the values of the last case, both true, so the two checks after this
    // show that they were not reset.
    EXPECT_TRUE(folder->LoadPopupState());
    EXPECT_TRUE(folder->ShowInPopup());
    EXPECT_TRUE(folder->Active());

    // Other folder kinds read only the pop-up and active flags, a file from "files".
    auto *dyn = static_cast<TCustomQozFolder *>(
        f->InsertNew(f->LastChild(), dtDynamicFolder, QStringLiteral("D"), QString(), true));
    dyn->SaveAllSQL(false);
    ASSERT_FALSE(dyn->GetIDStrNoReg().isEmpty());
    // The template column is set to -1 here, yet Template() must stay false, because this kind of
    // folder does not read it.
    stored(QStringLiteral("folders"), dyn->GetIDStrNoReg(), 0, 0, -1);
    t.main->templates.clear();
    EXPECT_TRUE(dyn->LoadPopupState());
    EXPECT_FALSE(dyn->ShowInPopup());
    EXPECT_FALSE(dyn->Active());
    EXPECT_FALSE(dyn->Template());
    EXPECT_FALSE(listed(dyn));
    // Without a row in files the update below would change nothing and the load would keep the old
    // flags.
    ASSERT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM files WHERE id = :id"),
                  {{QStringLiteral("id"), f->GetIDStrNoReg()}})
                  .toInt(),
              1);
    stored(QStringLiteral("files"), f->GetIDStrNoReg(), -1, 0, std::nullopt);
    // The file has to be active before the load, or the false afterwards would prove nothing.
    ASSERT_TRUE(f->Active());
    EXPECT_TRUE(f->LoadPopupState());
    EXPECT_FALSE(f->Active());
    EXPECT_FALSE(fDB.Transaction.Active());
}

// The place of a toolbar is kept in floats, one row per folder and user. Opening the toolbar
// writes the row, moving it updates the row, and closing it deletes the row.
TEST_P(NodeRows, ToolbarFloatsRowWrittenAndDeleted)
{
    QString key;
    qint64 uid = -1;
    // key and uid are captured by reference and filled in later, so the same lambda serves both
    // blocks. The column may also be an expression such as COUNT(*).
    auto floats = [&](const QString &column) {
        return One(QStringLiteral("SELECT ") + column +
                       QStringLiteral(" FROM floats WHERE id = :id AND uid = :uid"),
                   {{QStringLiteral("id"), key}, {QStringLiteral("uid"), uid}});
    };
    {
        TreeFixture t;
        SQLFile *f = NewFile(t, fDB);
        uid = f->uid;
        TQozFolder *folder = Saved(t.Folder(f, QStringLiteral("Bar")));
        key = folder->GetIDStrNoReg();
        t.main->UpdateAppVisibility(QStringLiteral("/usr/bin/editor"), QString());
        folder->CreateToolbar(0, 0, 300);
        // CreateToolbar() has written the row by itself, with no save of the folder in between.
        EXPECT_EQ(floats(QStringLiteral("width")).toInt(), 300);
        EXPECT_EQ(floats(QStringLiteral("COUNT(*)")).toInt(), 1);
        folder->toolX = 25;
        // Assigning toolX marks nothing as changed, so the flag is set by hand before the position
        // is saved.
        folder->DataModified = true;
        folder->SetUserToolbarPos();
        EXPECT_EQ(floats(QStringLiteral("x")).toInt(), 25);
    }
    {
        // Read back with the folder row.
        TreeFixture t;
        SQLFile *g = NewFile(t, fDB);
        g->loading = true;
        g->LoadSQLChildren(false);
        g->loading = false;
        auto *rf = dynamic_cast<TQozFolder *>(g->FirstChild());
        ASSERT_NE(rf, nullptr);
        // The toolbar was still open when the first block ended, so its row is there and the
        // loaded folder shows it again.
        EXPECT_TRUE(rf->ToolbarVisible());
        EXPECT_EQ(rf->toolX, 25);
        EXPECT_EQ(rf->toolW, 300);
        // Loading must also enter the folder in the main object's list, once and with nothing else
        // beside it.
        EXPECT_EQ(t.main->toolbars, std::vector<TCustomQozFolder *>{rf});
        rf->CloseToolbar();
        EXPECT_EQ(floats(QStringLiteral("COUNT(*)")).toInt(), 0);
    }
}

// Runs each test once per driver. A new driver added here also needs a look at the GetParam()
// branches, which treat whatever is neither SQLite nor MySQL as Firebird when they build the
// refusing trigger.
INSTANTIATE_TEST_SUITE_P(Drivers, NodeRows, ::testing::Values(dtSQLite, dtMySQL, dtFirebird),
                         DriverName);

} // namespace
