// Global variables and levels of a database of the old schema: its
// variables, datavariables, varvariables and folderlevels rows, written and read back on a real
// SQLCipher file whose schema version the test sets below the UUID schema.

#include "file_fixture.h"
#include "file_queries.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "phrasefiles/db_file_store.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

// Every test starts on a new database file holding empty tables made by hand in SetUp. The levels
// table queried further down is not created here, so it has to come with the connected file.
class OldSchemaVariables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store has to be registered before SetLocation below, which opens the file through
        // it.
        FileServices().database = &store;
        path = fx.Path(QStringLiteral("old.qozdb"));
        file = fx.NewFile();
        file->SetLocation(QStringLiteral("12|") + path, ftSQL, true, false);
        ASSERT_TRUE(file->SQLConnected()) << file->LastDBError().toStdString();
        // The UNIQUE pairs keep one row per link in datavariables and varvariables. folderlevels
        // has no such rule, so the same level can be linked there twice.
        for (const char *sql :
             {"CREATE TABLE variables (vid Integer PRIMARY KEY, name TEXT UNIQUE, plain TEXT, rtf BLOB, "
              "comment TEXT, singlemacroname TEXT, createdate DATETIME DEFAULT (DATETIME('now')), "
              "moddate DATETIME DEFAULT (DATETIME('now')), lastmoduser Integer)",
              "CREATE TABLE datavariables (vid Integer, id Integer, UNIQUE (vid, id))",
              "CREATE TABLE varvariables (vid Integer, usedvid Integer, UNIQUE (vid, usedvid))",
              "CREATE TABLE folderlevels (lid Integer, id Integer)"})
            Exec(QString::fromLatin1(sql));
        // This number alone decides whether variables get rows: with 15000004 IsSQL() is true,
        // with the 18000044 of a later test it is false.
        file->AnyDBData()->DBVersion = 15000004;
    }

    // Parameters are bound by name without the colon, so the key "v" fills ":v" in the statement.
    void Exec(const QString &sql, const QHash<QString, QVariant> &params = {}) { ExecOn(file, sql, params); }
    QVariant One(const QString &sql, const QHash<QString, QVariant> &params = {}) { return OneOn(file, sql, params); }

    FileFixture fx;
    TDatabaseFileStore store;
    QString path;
    TQozFile *file = nullptr;
};

} // namespace

TEST_F(OldSchemaVariables, RowsAreWrittenAndReadBack)
{
    // With true as third argument the row is written at once and the id is already the row's vid.
    // With false, as in the saving test below, nothing reaches the table until SaveFile.
    TGlobalVariable *v = file->GetOrAddVar(QStringLiteral("greeting"), nullptr, true);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->IsSQL());
    const int vid = v->ID();
    EXPECT_EQ(One(QStringLiteral("SELECT vid FROM variables WHERE name = 'greeting'")).toInt(), vid);
    v->SetData(QStringLiteral("Hello {{inner}}"), QByteArray("{\\rtf1 Hello}"), false);
    v->SetComment(QStringLiteral("a comment"));
    ASSERT_TRUE(v->DataModified);
    ASSERT_TRUE(v->SaveSQL());
    EXPECT_FALSE(v->DataModified);
    // The old schema's loader reads scrambled text columns: no clear text is stored.
    const QString stored = One(QStringLiteral("SELECT plain FROM variables WHERE vid = :v"), {{QStringLiteral("v"), vid}})
                               .toString();
    // An empty text would pass the next check as well, so the column must first be shown to hold
    // something.
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QLatin1String("Hello")));

    TGlobalVariable *inner = file->GetOrAddVar(QStringLiteral("inner"), nullptr, true);
    ASSERT_NE(inner, nullptr);
    // The return value tells whether the link is new; a repeated one gives false. The row is in
    // the table as soon as the call returns.
    EXPECT_TRUE(v->SetUsedInPhrase(42, true));
    EXPECT_TRUE(v->SetUsedInVar(inner, true));
    EXPECT_FALSE(v->SetUsedInPhrase(42, true)) << "listed once";
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM datavariables WHERE vid = :v AND id = 42"),
                  {{QStringLiteral("v"), vid}})
                  .toInt(),
              1);
    // The direction matters: vid is the variable that holds the list, usedvid the one entered in
    // it.
    EXPECT_EQ(One(QStringLiteral("SELECT usedvid FROM varvariables WHERE vid = :v"), {{QStringLiteral("v"), vid}})
                  .toInt(),
              inner->ID());
    // Link rows written twice (an existing row) are skipped.
    v->SaveUsedSQL();
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM datavariables")).toInt(), 1);

    // A fresh read gives the same variables with their links.
    file->ClearVariables();
    // Memory must be empty first, or the checks below would only see the objects made above.
    ASSERT_EQ(file->VariableCount(), 0);
    // Variables are read before the two link tables, so that the links find the variables they
    // belong to.
    file->LoadSQLVariables();
    file->LoadSQLVariablePhraseLinks();
    file->LoadSQLVariableVarLinks();
    ASSERT_EQ(file->VariableCount(), 2);
    // v and inner date from before ClearVariables and are not used again. Lookups go by name, and
    // only the number vid is carried over.
    TGlobalVariable *back = file->GetVar(QStringLiteral("greeting"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ID(), vid);
    EXPECT_EQ(back->PlainText(), QStringLiteral("Hello {{inner}}"));
    EXPECT_EQ(back->Comment(), QStringLiteral("a comment"));
    EXPECT_EQ(back->RichText(), QByteArray("{\\rtf1 Hello}"));
    // Each id in a list is followed by a semicolon, the last one too.
    EXPECT_EQ(back->PhraseList(), QStringLiteral("42;"));
    EXPECT_EQ(back->VariableList(), QString::number(file->GetVar(QStringLiteral("inner"))->ID()) + u';');
    EXPECT_FALSE(back->DataModified);

    // Removing a link deletes its row unless only memory is asked.
    back->RemovePhrase(42, true);
    // With true only the list in memory loses 42, so the row is still counted. The link is then
    // set again so that the call with false has something to remove.
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM datavariables")).toInt(), 1);
    back->SetUsedInPhrase(42);
    back->RemovePhrase(42, false);
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM datavariables")).toInt(), 0);
}

TEST_F(OldSchemaVariables, AFailedFirstSaveLeavesNothing)
{
    // Renaming the table makes every later statement on "variables" fail while the connection
    // stays open.
    Exec(QStringLiteral("ALTER TABLE variables RENAME TO gone"));
    // When the row cannot be written the new variable is taken out of memory too, so the caller
    // gets null and no half-made entry stays in the list.
    EXPECT_EQ(file->GetOrAddVar(QStringLiteral("lost"), nullptr, true), nullptr);
    EXPECT_EQ(file->GetVar(QStringLiteral("lost")), nullptr);
    EXPECT_EQ(file->VariableCount(), 0);
}

TEST_F(OldSchemaVariables, DeletingTakesTheRow)
{
    TGlobalVariable *v = file->GetOrAddVar(QStringLiteral("shared"), nullptr, true);
    ASSERT_NE(v, nullptr);
    const int vid = v->ID();
    int freed = 0;
    file->OnFreeVariable = [&](TGlobalVariable *) { ++freed; };
    // Only from memory: the row stays.
    ASSERT_NE(file->GetOrAddVar(QStringLiteral("memory"), nullptr, true), nullptr);
    // True means memory only. The listener is still called, which is the first of the two calls
    // counted below.
    EXPECT_EQ(file->DeleteVar(QStringLiteral("memory"), true), 0);
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM variables WHERE name = 'memory'")).toInt(), 1);

    EXPECT_EQ(file->DeleteVar(v), 0);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM variables WHERE vid = :v"), {{QStringLiteral("v"), vid}}).toInt(),
              0);
    // A row that cannot be deleted keeps the variable.
    TGlobalVariable *kept = file->GetOrAddVar(QStringLiteral("kept"), nullptr, true);
    ASSERT_NE(kept, nullptr);
    Exec(QStringLiteral("ALTER TABLE variables RENAME TO gone"));
    // 2 reports a row that could not be deleted. The variable stays listed and the listener is not
    // called, so the count remains 2.
    EXPECT_EQ(file->DeleteVar(kept), 2);
    EXPECT_EQ(file->GetVar(QStringLiteral("kept")), kept);
    EXPECT_EQ(freed, 2);
}

TEST_F(OldSchemaVariables, NewerSchemasKeepNoVariableRows)
{
    // Must come before GetOrAddVar, which looks at the version when it makes the variable.
    file->AnyDBData()->DBVersion = 18000044;
    TGlobalVariable *v = file->GetOrAddVar(QStringLiteral("local"), nullptr, true);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->IsSQL());
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM variables")).toInt(), 0);
}

TEST_F(OldSchemaVariables, SavingTheFileWritesTheValuesSetSinceTheLastSave)
{
    // As a macro sets a value: in memory, linked to the phrase that set it.
    TGlobalVariable *v = file->GetOrAddVar(QStringLiteral("counter"), nullptr, false);
    ASSERT_NE(v, nullptr);
    v->SetUsedInPhrase(42, false);
    v->SetData(QStringLiteral("7"), {}, false);
    TGlobalVariable *temp = file->GetOrAddVar(QStringLiteral("scratch"), nullptr, false);
    ASSERT_NE(temp, nullptr);
    // The last argument marks the value as temporary, which keeps it out of the save below.
    temp->SetData(QStringLiteral("gone"), {}, true);
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM variables")).toInt(), 0);

    ASSERT_TRUE(file->SaveFile());
    EXPECT_FALSE(v->DataModified);
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM variables WHERE name = 'counter'")).toInt(), 1);
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM variables WHERE name = 'scratch'")).toInt(), 0)
        << "a temporary value stays in memory";
    // The link set in memory is written together with its variable.
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM datavariables WHERE id = 42")).toInt(), 1);

    // The next start reads it back.
    file->ClearVariables();
    file->LoadSQLVariables();
    file->LoadSQLVariablePhraseLinks();
    TGlobalVariable *back = file->GetVar(QStringLiteral("counter"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PlainText(), QStringLiteral("7"));
    EXPECT_EQ(back->PhraseList(), QStringLiteral("42;"));

    // A value that cannot be written is no successful save.
    back->SetData(QStringLiteral("8"), {}, false);
    Exec(QStringLiteral("ALTER TABLE variables RENAME TO gone"));
    EXPECT_FALSE(file->SaveFile());
    // The mark stays after a failed save, so the value still counts as unsaved.
    EXPECT_TRUE(back->DataModified);
}

using OldSchemaLevels = OldSchemaVariables;

// The alias runs on the same fixture under a suite name of its own.
TEST_F(OldSchemaLevels, AddingALevelByNameLinksAnExistingOne)
{
    const int before = fx.main->LevelsCount();
    const int lid = file->AddGlobalLevel(QStringLiteral("German"), QStringLiteral("DE"), 0);
    // 1 is what a failed call returns, as the end of this test shows, so a new level must have a
    // higher id.
    ASSERT_GT(lid, 1);
    EXPECT_EQ(fx.main->LevelsCount(), before + 1);
    // The same name in other case and with blanks: linked again, no second level.
    EXPECT_EQ(file->AddGlobalLevel(QStringLiteral("  german "), QString(), 0), lid);
    EXPECT_EQ(fx.main->LevelsCount(), before + 1);
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM levels WHERE lid = :l"), {{QStringLiteral("l"), lid}}).toInt(), 1);
    // Two calls gave two link rows for one level, one from each.
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM folderlevels WHERE lid = :l AND id = :f"),
                  {{QStringLiteral("l"), lid}, {QStringLiteral("f"), file->ID()}})
                  .toInt(),
              2);
    // A link that cannot be written takes back the new level: level 1.
    const int levels = One(QStringLiteral("SELECT COUNT(*) FROM levels")).toInt();
    // Without the table the link cannot be written, although the level's own row still could be.
    Exec(QStringLiteral("DROP TABLE folderlevels"));
    EXPECT_EQ(file->AddGlobalLevel(QStringLiteral("French"), QString(), 0), 1);
    EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM levels")).toInt(), levels);
    EXPECT_EQ(fx.main->LevelsCount(), before + 1);
}
