// "Delete duplicates" in phrase databases: one query of the real window pairs
// the equal phrases of a folder (its tree with the sub-folders), the younger
// row goes into the trash with its triggers merged into the oldest, which
// stays; phrases whose tags, description or text differ are kept. On a
// SQLCipher file and the MariaDB and Firebird servers of the test run.
#include "mainwindow/items/item_moves.h"
#include "mainwindow/window_home.h"

#include "database/row_helpers.h"
#include "phrasedata_sql/db_fixture.h"
#include "phrasefiles/file_queries.h"

#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Removes duplicates from one folder on a fresh database per driver and checks the counters, the
// trash state and a stored row. SetUp prepares the home, asks for a server, creates the client
// database for the drivers other than SQLite, starts the window and attaches the database as
// fFile. Add then fills it, and the test body runs the removal twice on the same data. fFile
// points into the window's file tree, so it may be used only while fWnd lives.
class ItemDuplicates : public ::testing::TestWithParam<TDriverType>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        auto s = ServerFor(GetParam(), fHome.Home.path());
        // The skip leaves SetUp at once and the test body does not run. TearDown still does, with
        // fWnd empty, which reset accepts.
        if (!s)
            GTEST_SKIP() << "no test server";
        fServer = *s;
        if (GetParam() != dtSQLite)
            ASSERT_TRUE(CreateClientDatabase(GetParam(), fServer, fError)) << fError.toStdString();
        fWnd = fHome.StartWindow();
        ASSERT_TRUE(fWnd->PhraseFiles());
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        fFile = static_cast<TQozFile *>(main.InsertNew(
            main.LastChild(), dtFile, QStringLiteral("Team phrases"), QString(), false));
        // The prefix and the path go to SetLocation as one string. SQLite takes the fixed "12|";
        // for the others the number of the driver is put after a zero, so a driver numbered 7
        // would give "07|".
        const QString prefix =
            GetParam() == dtSQLite ? QStringLiteral("12|") : QStringLiteral("0%1|").arg(GetParam());
        fFile->SetLocation(prefix + fServer.path, ftSQL, true, false);
        ASSERT_TRUE(fFile->SQLConnected()) << fFile->LastDBError().toStdString();
    }
    void TearDown() override { fWnd.reset(); }
    TQozPhrase *Add(TCustomQozFolder *Folder, const QString &Name, const QString &Text,
                    const QString &Autotext = {})
    {
        auto *p = static_cast<TQozPhrase *>(
            Folder->InsertNew(Folder->LastChild(), dtPhrase, Name, QString(), false));
        p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
        if (!Autotext.isEmpty())
            p->AddDefaultAutotextTriggerWithText(Autotext);
        // Saved last, so that the row is written with its text and its autotext already in place.
        p->SaveAllSQL(true);
        return p;
    }

    TWindowHome fHome;
    TServer fServer;
    QString fError;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
};

} // namespace

TEST_P(ItemDuplicates, TheYoungerOfEqualPhrasesGoesIntoTheTrashWithItsTriggersMerged)
{
    TItemMoves *moves = fWnd->ItemMoves();
    ASSERT_NE(moves, nullptr);
    auto *letters =
        fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false)
            ->AsFolder();
    letters->SaveAllSQL(true);
    TQozPhrase *first =
        Add(letters, QStringLiteral("dear"), QStringLiteral("Dear Sir"), QStringLiteral("ds"));
    TQozPhrase *second =
        Add(letters, QStringLiteral("dear"), QStringLiteral("Dear Sir"), QStringLiteral("dr"));
    TQozPhrase *otherName = Add(letters, QStringLiteral("greeting"), QStringLiteral("Dear Sir"));
    TQozPhrase *otherText = Add(letters, QStringLiteral("dear"), QStringLiteral("Dear Madam"));
    TQozPhrase *tagged = Add(letters, QStringLiteral("dear"), QStringLiteral("Dear Sir"));
    QString added;
    ASSERT_TRUE(tagged->AddTag(QStringLiteral("formal"), added));
    tagged->SaveAllSQL(false);
    CommitIfActive(*fFile->Query());
    // The places matter below: 0 is the phrase that stays, 1 its younger copy, and 2 to 4 differ
    // in name, text or tag.
    const QString keys[] = {first->GetIDStrNoReg(), second->GetIDStrNoReg(),
                            otherName->GetIDStrNoReg(), otherText->GetIDStrNoReg(),
                            tagged->GetIDStrNoReg()};
    TCustomQozFolder *folder = letters;
    // A copy in a sub-folder: a duplicate only when sub-folders are included.
    auto *inner =
        folder->InsertNew(folder->LastChild(), dtFolder, QStringLiteral("inner"), QString(), false)
            ->AsFolder();
    inner->SaveAllSQL(true);
    TQozPhrase *nested = Add(inner, QStringLiteral("dear"), QStringLiteral("Dear Sir"));
    ASSERT_TRUE(fFile->AcceptChanges(false, false));

    // Gives null for a key that is not found or is no phrase, hence the ASSERT_NE before each use.
    const auto at = [&](const QString &Key) {
        return dynamic_cast<TQozPhrase *>(fFile->GetDataByID(Key));
    };
    const struct {
        const char *Name;
        bool Subfolders;
        // The order of the runs counts. The first pairs "first" with "second" and moves "dr" over:
        // 1 removed, 1 merged. In the second only the nested copy is left to pair with "first",
        // and it has no autotext to hand on: 1 removed, 0 merged.
        int Removed, Merged;
    } runs[] = {{"the folder alone", false, 1, 1}, {"with its sub-folders", true, 1, 0}};
    for (const auto &r : runs) {
        SCOPED_TRACE(r.Name);
        // Set to zero for each run, so that the expected numbers belong to that run alone.
        moves->DupRemoved = moves->DupMerged = 0;
        moves->DeleteFolderDuplicatesSQL(folder, r.Subfolders);
        EXPECT_EQ(moves->DupRemoved, r.Removed);
        EXPECT_EQ(moves->DupMerged, r.Merged) << "the second autotext joins the first phrase";
    }
    // The oldest of the equal phrases stays.
    ASSERT_NE(at(keys[0]), nullptr);
    EXPECT_FALSE(at(keys[0])->IsInTrash());
    ASSERT_NE(at(keys[1]), nullptr);
    EXPECT_TRUE(at(keys[1])->IsInTrash());
    for (int i : {2, 3, 4}) {
        ASSERT_NE(at(keys[i]), nullptr) << i;
        EXPECT_FALSE(at(keys[i])->IsInTrash())
            << "kept: " << at(keys[i])->Description().toStdString();
    }
    EXPECT_TRUE(nested->IsInTrash()) << "the copy in the sub-folder";
    // The trash is in the database as well.
    EXPECT_EQ(OneOn(fFile, QStringLiteral("SELECT pid FROM data WHERE id = :id"),
                    {{QStringLiteral("id"), keys[1]}})
                  .toString(),
              fFile->GetTrashFolder()->GetIDStrNoReg());
}

// The body runs once for each of the three drivers, and DriverName makes the readable part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, ItemDuplicates, ::testing::Values(dtSQLite, dtMySQL, dtFirebird),
                         DriverName);
