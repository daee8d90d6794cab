// What a user changes in a phrase file survives the end of the program: the
// global variables of a database of the later schemas, a single variable
// stored on its own, the items' own autotext options (database rows and
// archive XML), and typed changes after a save that failed. Real SQLCipher
// database files and real archives, read back by a fresh file object.

#include "file_fixture.h"
#include "file_queries.h"

#include "phrasedata/services.h"
#include "phrasefiles/db_file_store.h"
#include "phrasefiles/global_variables.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

class KeptChanges : public ::testing::Test
{
protected:
    void SetUp() override { FileServices().database = &store; }
    TQozFile *OpenAt(const QString &path)
    {
        TQozFile *f = fx.NewFile();
        f->SetLocation(QStringLiteral("12|") + path, ftSQL, true, false);
        return f;
    }
    // The program ends: the file lets go of its database.
    static void Close(TQozFile *f)
    {
        f->ReleaseDatabase();
        f->Delete(true);
    }
    static int Count(TQozFile *f, const QString &sql) { return OneOn(f, sql).toInt(); }
    static bool HasTable(TQozFile *f, const char *name)
    {
        return OneOn(f,
                     QStringLiteral(
                         "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                         .arg(QLatin1String(name)))
                   .toInt() > 0;
    }

    FileFixture fx;
    TDatabaseFileStore store;
};

} // namespace

// A variable set in a database of the later schemas is stored in the
// database's own variables table; at the next start the file turns its
// stored variables into phrases, as every file does with the variables it
// loads, and the value comes back as the phrase of its name.
TEST_F(KeptChanges, GlobalVariablesOfALaterSchemaDatabaseComeBack)
{
    const QString path = fx.Path(QStringLiteral("phrases.qozdb"));
    TQozFile *f = OpenAt(path);
    ASSERT_TRUE(f->SQLConnected()) << f->LastDBError().toStdString();
    ASSERT_GE(f->SQLDBVersion(), 16000008);
    ASSERT_TRUE(f->KeepsVariableTable());
    // A database nobody stored a variable in keeps its tables as they were.
    ASSERT_TRUE(f->SaveFile());
    EXPECT_FALSE(HasTable(f, "globalvariables"));

    // As a macro sets them: in memory, then saved with the file.
    TGlobalVariable *v = f->GetOrAddVar(QStringLiteral("greeting"), nullptr, false);
    ASSERT_NE(v, nullptr);
    v->SetData(QStringLiteral("Hello {{name}} ✓"), QByteArray("{\\rtf1 Hello}"), false);
    v->SetComment(QStringLiteral("said first"));
    TGlobalVariable *temp = f->GetOrAddVar(QStringLiteral("scratch"), nullptr, false);
    ASSERT_NE(temp, nullptr);
    temp->SetData(QStringLiteral("gone"), {}, true);
    TGlobalVariable *other = f->GetOrAddVar(QStringLiteral("other"), nullptr, false);
    other->SetData(QStringLiteral("2"), {}, false);
    ASSERT_TRUE(f->SaveFile());
    EXPECT_FALSE(v->DataModified);
    EXPECT_EQ(
        Count(f, QStringLiteral("SELECT COUNT(*) FROM globalvariables WHERE name = 'greeting'")),
        1);
    EXPECT_EQ(
        Count(f, QStringLiteral("SELECT COUNT(*) FROM globalvariables WHERE name = 'scratch'")), 0)
        << "a temporary value stays in memory";
    EXPECT_EQ(
        OneOn(f, QStringLiteral("SELECT comment FROM globalvariables WHERE name = 'greeting'"))
            .toString(),
        QStringLiteral("said first"));

    // A renamed variable's row takes the new name; a deleted one's row goes.
    v->SetName(QStringLiteral("welcome"));
    EXPECT_EQ(
        Count(f, QStringLiteral("SELECT COUNT(*) FROM globalvariables WHERE name = 'greeting'")),
        0);
    EXPECT_EQ(
        Count(f, QStringLiteral("SELECT COUNT(*) FROM globalvariables WHERE name = 'welcome'")), 1);
    EXPECT_EQ(f->DeleteVar(QStringLiteral("other")), 0);
    EXPECT_EQ(Count(f, QStringLiteral("SELECT COUNT(*) FROM globalvariables")), 1);
    Close(f);

    // The next start: the stored variable is read and becomes a phrase.
    auto phraseIn = [](TCustomQozFolder *folder, const QString &name) -> TQozPhrase * {
        for (TCustomQozData *d = folder ? folder->FirstChild() : nullptr; d; d = d->NextData())
            if (d->Description() == name)
                return dynamic_cast<TQozPhrase *>(d);
        return nullptr;
    };
    auto variableFolders = [](TQozFile *file) {
        std::vector<TCustomQozFolder *> found;
        for (TCustomQozData *d = file->FirstChild(); d; d = d->NextData())
            if (d->AsFolder() && d->Description() == TranslateStrOr(2098, "Global variables"))
                found.push_back(d->AsFolder());
        return found;
    };
    TQozFile *g = OpenAt(path);
    ASSERT_TRUE(g->SQLConnected());
    EXPECT_TRUE(
        fx.log.join(u'\n').contains(QLatin1String("Global variables converted into phrases: 1")))
        << fx.log.join(u'\n').toStdString();
    auto folders = variableFolders(g);
    ASSERT_EQ(folders.size(), 1u);
    TQozPhrase *held = phraseIn(folders[0], QStringLiteral("welcome"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetPlainText(false), QStringLiteral("Hello {{name}} ✓"));
    EXPECT_EQ(phraseIn(folders[0], QStringLiteral("scratch")), nullptr);
    EXPECT_EQ(phraseIn(folders[0], QStringLiteral("other")), nullptr);
    EXPECT_EQ(Count(g, QStringLiteral("SELECT COUNT(*) FROM globalvariables")), 0)
        << "the phrases hold them now";
    Close(g);

    // And the start after that finds the same phrases, made once.
    TQozFile *h = OpenAt(path);
    folders = variableFolders(h);
    ASSERT_EQ(folders.size(), 1u);
    held = phraseIn(folders[0], QStringLiteral("welcome"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetPlainText(false), QStringLiteral("Hello {{name}} ✓"));

    // Set again, and one new: the next start puts both into the same folder,
    // the phrase of the variable set again with the new value.
    h->GetOrAddVar(QStringLiteral("welcome"), nullptr, false)
        ->SetData(QStringLiteral("Hello again"), {}, false);
    h->GetOrAddVar(QStringLiteral("farewell"), nullptr, false)
        ->SetData(QStringLiteral("Bye"), {}, false);
    ASSERT_TRUE(h->SaveFile());
    Close(h);
    TQozFile *k = OpenAt(path);
    folders = variableFolders(k);
    ASSERT_EQ(folders.size(), 1u) << "a second folder of the variables";
    int welcomes = 0;
    for (TCustomQozData *d = folders[0]->FirstChild(); d; d = d->NextData())
        welcomes += d->Description() == QLatin1String("welcome");
    EXPECT_EQ(welcomes, 1);
    held = phraseIn(folders[0], QStringLiteral("welcome"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetPlainText(false), QStringLiteral("Hello again"));
    TQozPhrase *added = phraseIn(folders[0], QStringLiteral("farewell"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetPlainText(false), QStringLiteral("Bye"));
}

TEST_F(KeptChanges, OneVariableIsStoredWithoutTheRestOfTheFile)
{
    const QString path = fx.Path(QStringLiteral("one.qozdb"));
    TQozFile *f = OpenAt(path);
    ASSERT_TRUE(f->SQLConnected());
    TQozPhrase *p = FileFixture::AddPhrase(f, QStringLiteral("as saved"), QStringLiteral("x"));
    p->SaveAllSQL(true);
    const QString key = p->GetIDStrNoReg();
    TGlobalVariable *a = f->GetOrAddVar(QStringLiteral("a"), nullptr, false);
    TGlobalVariable *b = f->GetOrAddVar(QStringLiteral("b"), nullptr, false);
    a->SetData(QStringLiteral("1"), {}, false);
    b->SetData(QStringLiteral("2"), {}, false);
    p->SetDescription(QStringLiteral("not saved yet"));

    ASSERT_TRUE(f->SaveVariable(a));
    EXPECT_FALSE(a->DataModified);
    EXPECT_TRUE(b->DataModified);
    EXPECT_TRUE(p->DataModified);
    EXPECT_EQ(Count(f, QStringLiteral("SELECT COUNT(*) FROM globalvariables WHERE name = 'a'")), 1);
    EXPECT_EQ(Count(f, QStringLiteral("SELECT COUNT(*) FROM globalvariables WHERE name = 'b'")), 0);
    EXPECT_EQ(OneOn(f, QStringLiteral("SELECT \"desc\" FROM data WHERE id = :id"),
                    {{QStringLiteral("id"), key}})
                  .toString(),
              QStringLiteral("as saved"));

    // A row that cannot be written is no success, and the value stays marked.
    ExecOn(f,
           QStringLiteral(
               "CREATE TRIGGER refuse BEFORE INSERT ON globalvariables BEGIN SELECT RAISE(ABORT, "
               "'disk is full'); END"));
    a->SetData(QStringLiteral("3"), {}, false);
    EXPECT_FALSE(f->SaveVariable(a));
    EXPECT_TRUE(a->DataModified);
    EXPECT_EQ(
        OneOn(f, QStringLiteral("SELECT plain FROM globalvariables WHERE name = 'a'")).toString(),
        QStringLiteral("1"))
        << "the stored row is not lost either";
    ExecOn(f, QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_TRUE(f->SaveVariable(a));
    EXPECT_EQ(
        OneOn(f, QStringLiteral("SELECT plain FROM globalvariables WHERE name = 'a'")).toString(),
        QStringLiteral("3"));
}

namespace
{

struct OptionsCase {
    const char *name;
    int left, right;
    QString leftChars, rightChars;
    bool autoPaste, replace, removeChar, caseSensitive;
};

const OptionsCase kOptionCases[] = {
    {"standard", 2, 2, {}, {}, true, true, false, false},
    {"asked before pasting, case kept", 2, 2, {}, {}, false, true, false, true},
    {"own boundaries, delimiter removed", 10, 10, QStringLiteral(" -\t"), QStringLiteral(".;\r"),
     true, false, true, false},
    {"anywhere in a word", 1, 0, {}, {}, true, true, false, true},
};

void ApplyOptions(TQozData *d, const OptionsCase &c)
{
    d->SetAutotext(QStringLiteral("btw"));
    d->SetLeftAutoCharsMode(c.left);
    d->SetRightAutoCharsMode(c.right);
    if (c.left == 10)
        d->SetLeftChars(c.leftChars);
    if (c.right == 10)
        d->SetRightChars(c.rightChars);
    d->SetAutoPaste(c.autoPaste);
    d->SetReplaceAutotext(c.replace);
    d->SetRemoveExecChar(c.removeChar);
    d->SetCaseSensitive(c.caseSensitive);
}

void ExpectOptions(TQozData *d, const OptionsCase &c)
{
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->LeftAutoCharsMode(), c.left);
    EXPECT_EQ(d->RightAutoCharsMode(), c.right);
    if (c.left == 10) {
        EXPECT_EQ(d->LeftChars(), c.leftChars);
    }
    if (c.right == 10) {
        EXPECT_EQ(d->RightChars(), c.rightChars);
    }
    EXPECT_EQ(d->AutoPaste(), c.autoPaste);
    EXPECT_EQ(d->ReplaceAutotext(), c.replace);
    EXPECT_EQ(d->RemoveExecChar(), c.removeChar);
    EXPECT_EQ(d->CaseSensitive(), c.caseSensitive);
}

} // namespace

TEST_F(KeptChanges, AnItemsOwnAutotextOptionsComeBackFromADatabase)
{
    const QString path = fx.Path(QStringLiteral("options.qozdb"));
    TQozFile *f = OpenAt(path);
    ASSERT_TRUE(f->SQLConnected());
    QStringList keys;
    for (const OptionsCase &c : kOptionCases) {
        TQozPhrase *p =
            FileFixture::AddPhrase(f, QString::fromLatin1(c.name), QStringLiteral("by the way"));
        p->SaveAllSQL(true);
        ApplyOptions(p, c);
        p->SaveAllSQL(false);
        keys << p->GetIDStrNoReg();
    }
    // Items with the standard options need no row.
    EXPECT_EQ(Count(f, QStringLiteral("SELECT COUNT(*) FROM autotextoptions")),
              int(std::size(kOptionCases)) - 1);
    Close(f);

    TQozFile *g = OpenAt(path);
    ASSERT_TRUE(g->SQLConnected());
    for (size_t i = 0; i < std::size(kOptionCases); ++i) {
        SCOPED_TRACE(kOptionCases[i].name);
        ExpectOptions(dynamic_cast<TQozData *>(g->GetDataByID(keys[int(i)])), kOptionCases[i]);
    }
    // Back to the standard options: the row goes.
    auto *p = dynamic_cast<TQozData *>(g->GetDataByID(keys[1]));
    ApplyOptions(p, kOptionCases[0]);
    p->SaveAllSQL(false);
    EXPECT_EQ(
        Count(g,
              QStringLiteral("SELECT COUNT(*) FROM autotextoptions WHERE id = '%1'").arg(keys[1])),
        0);
    Close(g);
    TQozFile *h = OpenAt(path);
    ExpectOptions(dynamic_cast<TQozData *>(h->GetDataByID(keys[1])), kOptionCases[0]);
}

TEST_F(KeptChanges, AnItemsOwnAutotextOptionsComeBackFromAnArchive)
{
    const QString path = fx.Path(QStringLiteral("options.qzp"));
    TQozFile *f = fx.NewFile();
    f->SetCanCache(false);
    f->SetLocationPath(path);
    for (const OptionsCase &c : kOptionCases)
        ApplyOptions(
            FileFixture::AddPhrase(f, QString::fromLatin1(c.name), QStringLiteral("by the way")),
            c);
    f->SetModified(true);
    ASSERT_TRUE(f->SaveFile());

    TQozFile *g = fx.NewFile();
    g->SetLocationPath(path);
    ASSERT_TRUE(g->LoadFile());
    for (const OptionsCase &c : kOptionCases) {
        SCOPED_TRACE(c.name);
        TCustomQozData *found = nullptr;
        for (TCustomQozData *d = g->FirstChild(); d && !found; d = d->NextData())
            if (d->Description() == QLatin1String(c.name))
                found = d;
        ExpectOptions(dynamic_cast<TQozData *>(found), c);
    }
}

TEST_F(KeptChanges, AFailedSaveNeverReadsTheFileOverWhatWasTyped)
{
    const QString path = fx.Path(QStringLiteral("typed.qozdb"));
    TQozFile *f = OpenAt(path);
    ASSERT_TRUE(f->SQLConnected());
    TQozPhrase *p = FileFixture::AddPhrase(f, QStringLiteral("note"), QStringLiteral("x"));
    p->SaveAllSQL(true);
    TQozPhrase *q = FileFixture::AddPhrase(f, QStringLiteral("theirs"), QStringLiteral("y"));
    q->SaveAllSQL(true);
    ASSERT_TRUE(f->AcceptChanges(false, false));
    const QString key = p->GetIDStrNoReg();
    // Someone else changed a row since the load: the next change bracket
    // would read the file again.
    ExecOn(
        f,
        QStringLiteral(
            "UPDATE data SET lastmoduser = NULL, moddate = DATETIME('now', '+1 minute') WHERE id = "
            ":id"),
        {{QStringLiteral("id"), q->GetIDStrNoReg()}});
    ASSERT_TRUE(f->DatabaseChangedElsewhere());
    // The disk refuses every change of a row.
    ExecOn(f, QStringLiteral(
                  "CREATE TRIGGER refuse BEFORE UPDATE ON data BEGIN SELECT RAISE(ABORT, 'disk is "
                  "full'); END"));

    const auto loads = [&] {
        return std::count_if(fx.log.begin(), fx.log.end(),
                             [](const QString &l) { return l.startsWith(QLatin1String("File loaded in")); });
    };
    const auto loadsBefore = loads();
    p->SetDescription(QStringLiteral("typed by the user"));
    EXPECT_FALSE(f->AcceptChanges(false, false)) << "a failed save is no success";
    EXPECT_EQ(loads(), loadsBefore) << "the file is not read again over what could not be written";
    TCustomQozData *kept = f->GetDataByID(key);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Description(), QStringLiteral("typed by the user"));
    EXPECT_TRUE(kept->DataModified);

    // Once the disk takes writes again, the next accept stores it.
    ExecOn(f, QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_TRUE(f->AcceptChanges(false, false));
    Close(f);
    TQozFile *g = OpenAt(path);
    ASSERT_NE(g->GetDataByID(key), nullptr);
    EXPECT_EQ(g->GetDataByID(key)->Description(), QStringLiteral("typed by the user"));
}
