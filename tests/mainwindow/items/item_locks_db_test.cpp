// Items another user edits in a phrase database on a server stay where they
// are: the lock lookup of the real window finds them and the folders above
// them, a lock of the program's own user is none, and a move or a pasted
// cut leaves them.
#include "mainwindow/items/item_moves.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/window_home.h"

#include "database/row_helpers.h"
#include "phrasedata_sql/db_fixture.h"
#include "phrasefiles/file_queries.h"

#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

class ItemLocks : public ::testing::TestWithParam<TDriverType>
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
        fFile->SetLocation(QStringLiteral("0%1|").arg(GetParam()) + fServer.path, ftSQL, true, false);
        ASSERT_TRUE(fFile->SQLConnected()) << fFile->LastDBError().toStdString();
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }
    TCustomQozData *Add(TCustomQozFolder *Folder, TQozDataType Kind, const QString &Name)
    {
        TCustomQozData *d = Folder->InsertNew(Folder->LastChild(), Kind, Name, QString(), false);
        if (auto *p = dynamic_cast<TQozPhrase *>(d))
            p->SetData(QStringLiteral("Text of ") + Name, {}, false, false, {}, {}, nullptr, nullptr, {});
        d->SaveAllSQL(true);
        return d;
    }
    // An edit lock of Item held by the user Uid (another program's row).
    void LockAs(TCustomQozData *Item, qint64 Uid)
    {
        ExecOn(fFile, QStringLiteral("INSERT INTO editusers (id, lid, uid, uguid) VALUES (:id, 1, :uid, :g)"),
               {{QStringLiteral("id"), Item->GetIDStrNoReg()},
                {QStringLiteral("uid"), Uid},
                {QStringLiteral("g"), QUuid::createUuid().toString(QUuid::Id128).left(16)}});
    }

    TWindowHome fHome;
    TServer fServer;
    QString fError;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
};

} // namespace

TEST_P(ItemLocks, AnItemOthersEditBlocksItselfAndItsFoldersButNotItsSiblings)
{
    TItemMoves *moves = fWnd->ItemMoves();
    ASSERT_NE(moves, nullptr);
    QStringList logged;
    moves->Log = [&](const QString &Text, int) { logged << Text; };
    auto *letters = Add(fFile, dtFolder, QStringLiteral("Letters"))->AsFolder();
    auto *answers = Add(letters, dtFolder, QStringLiteral("answers"))->AsFolder();
    TCustomQozData *thanks = Add(answers, dtPhrase, QStringLiteral("thanks"));
    TCustomQozData *sibling = Add(answers, dtPhrase, QStringLiteral("sibling"));
    TCustomQozData *own = Add(letters, dtPhrase, QStringLiteral("own"));
    ASSERT_TRUE(fFile->AcceptChanges(false, false));
    // Nothing locked yet.
    EXPECT_FALSE(moves->GatherLockedIDs(thanks, nullptr, nullptr));
    // Another user edits "thanks"; this user's own lock (also of another program) is none.
    const qint64 other = GetUserIdOrInsert(*fFile->Query(), QStringLiteral("colleague"));
    ASSERT_GE(other, 0);
    ASSERT_NE(other, fFile->UserUID());
    LockAs(thanks, other);
    LockAs(own, fFile->UserUID());
    EXPECT_TRUE(moves->GatherLockedIDs(sibling, nullptr, nullptr)) << "asked only whether anything is locked";
    QHash<QString, bool> noAcc, noPerm;
    EXPECT_TRUE(moves->GatherLockedIDs(sibling, &noAcc, &noPerm));
    EXPECT_TRUE(noAcc.contains(thanks->GetIDStrNoReg()));
    EXPECT_TRUE(noAcc.contains(answers->GetIDStrNoReg()));
    EXPECT_TRUE(noAcc.contains(letters->GetIDStrNoReg()));
    EXPECT_FALSE(noAcc.contains(sibling->GetIDStrNoReg()));
    EXPECT_FALSE(noAcc.contains(own->GetIDStrNoReg()));
    EXPECT_EQ(moves->WithoutLocked({thanks, sibling, own, answers, letters}),
              (QList<TCustomQozData *>{sibling, own}));
    // Delete leaves the item another user edits where it is.
    TPhraseViews *views = fWnd->PhraseViews();
    views->DirModel().Flush();
    const int tree = views->SelectDataNode(thanks, true, true, false);
    ASSERT_GE(tree, 0);
    views->LastFocusTree = TPhraseViews::TTree(tree);
    ASSERT_EQ(views->SelectedItems(TPhraseViews::TTree(tree)), QList<TCustomQozData *>{thanks});
    moves->DelActExecute();
    EXPECT_EQ(thanks->ParentData(), answers);
    EXPECT_TRUE(logged.join(u'\n').contains(QStringLiteral("Locked, stays: thanks")));
    // The folder and permission queries ran on this server.
    EXPECT_FALSE(logged.join(u'\n').contains(QStringLiteral("Access check failed"))) << logged.join(u'\n').toStdString();
}

// A folder someone else owns, with no right given, is hidden from the user:
// the check finds it from the folder above it and from the file on every
// server, and a folder beside it is not.
TEST_P(ItemLocks, AFolderHiddenFromTheUserIsFoundFromAboveItOnTheServer)
{
    auto *open = static_cast<TCustomQozFolder *>(Add(fFile, dtFolder, QStringLiteral("Open")));
    auto *below = static_cast<TCustomQozFolder *>(Add(open, dtFolder, QStringLiteral("Below")));
    auto *beside = static_cast<TCustomQozFolder *>(Add(fFile, dtFolder, QStringLiteral("Beside")));
    EXPECT_FALSE(fWnd->ItemCommands().HasNoReadPermsissions(fFile));
    const QHash<QString, QVariant> id{{QStringLiteral("id"), below->GetIDStrNoReg()}};
    ExecOn(fFile,
           QStringLiteral("UPDATE data SET owner = (SELECT MIN(uid) FROM users WHERE uid <> :me) WHERE id = :id"),
           {{QStringLiteral("id"), below->GetIDStrNoReg()}, {QStringLiteral("me"), fFile->UserUID()}});
    for (const char *table : {"datausers", "datadomains", "dataworkgroups"})
        ExecOn(fFile, QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(QLatin1String(table)), id);
    struct {
        TCustomQozData *Item;
        bool Hidden;
    } const cases[] = {{below, true}, {open, true}, {fFile, true}, {beside, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Item->Description().toStdString());
        EXPECT_EQ(fWnd->ItemCommands().HasNoReadPermsissions(c.Item), c.Hidden);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ItemLocks, ::testing::Values(dtMySQL, dtFirebird), DriverName);
