// The edit lock of a phrase kept in a database moves with the selection of
// the real window's trees: the phrase shown is registered as edited by this
// program, the one the user left is released. On a server the registration is
// a row of its editusers table, which every other program reads.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/window_home.h"

#include "phrasedata_sql/db_fixture.h"
#include "phrasefiles/file_queries.h"

#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "support/wait_events.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

class EditLock : public ::testing::TestWithParam<TDriverType>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        auto s = ServerFor(GetParam(), fHome.Home.path());
        if (!s)
            GTEST_SKIP() << "no test server";
        fServer = *s;
        ASSERT_TRUE(CreateClientDatabase(GetParam(), fServer, fError)) << fError.toStdString();
        fWnd = fHome.StartWindow();
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        fFile = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Team phrases"), QString(), false));
        ASSERT_TRUE(fFile);
        fFile->SetLocation(QStringLiteral("0%1|").arg(GetParam()) + fServer.path, ftSQL, true, false);
        ASSERT_TRUE(fFile->SQLConnected()) << fFile->LastDBError().toStdString();
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }
    TQozPhrase *AddPhrase(TCustomQozFolder *Folder, const QString &Name)
    {
        auto *p = static_cast<TQozPhrase *>(Folder->InsertNew(Folder->LastChild(), dtPhrase, Name, QString(), false));
        p->SetData(QStringLiteral("Text of ") + Name, {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
        return p;
    }
    // This program's registrations of an item as being edited.
    int Locks(TCustomQozData *Item)
    {
        return OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM editusers WHERE id = :id"),
                     {{QStringLiteral("id"), Item->GetIDStrNoReg()}})
            .toInt();
    }
    // The user clicks the phrase's row in the phrase list.
    void Show(TCustomQozData *Item)
    {
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        ASSERT_GE(v->SelectDataNode(Item, true, true, false), 0);
        WaitWithEvents([&] { return v->LastSelected == Item; }, 2000);
    }

    TWindowHome fHome;
    TServer fServer;
    QString fError;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
};

} // namespace

TEST_P(EditLock, TheLockMovesWithTheSelection)
{
    auto *folder = fFile->InsertNew(fFile->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false)
                       ->AsFolder();
    ASSERT_TRUE(folder);
    static_cast<TQozFolder *>(folder)->SaveAllSQL(false);
    TQozPhrase *dear = AddPhrase(folder, QStringLiteral("dear"));
    TQozPhrase *bye = AddPhrase(folder, QStringLiteral("bye"));
    EXPECT_EQ(Locks(dear), 0);

    Show(dear);
    EXPECT_TRUE(dear->DataLocked());
    EXPECT_EQ(Locks(dear), 1);
    EXPECT_EQ(Locks(bye), 0);

    // The next phrase takes the lock; the one left is free for others.
    Show(bye);
    EXPECT_TRUE(bye->DataLocked());
    EXPECT_FALSE(dear->DataLocked());
    EXPECT_EQ(Locks(bye), 1);
    EXPECT_EQ(Locks(dear), 0);

    // Leaving the file's phrases for its folder keeps no phrase locked.
    TPhraseViews *v = fWnd->PhraseViews();
    ASSERT_GE(v->SelectDataNode(folder, true, true, true), 0);
    WaitWithEvents([&] { return v->LastSelected == folder; }, 2000);
    EXPECT_EQ(Locks(bye), 0);
    EXPECT_FALSE(bye->DataLocked());
}

INSTANTIATE_TEST_SUITE_P(Servers, EditLock, ::testing::Values(dtMySQL, dtFirebird), DriverName);
