/*
 * Builds small phrase trees with TreeFixture and checks how nodes travel into the trash folder and
 * back. A moved node keeps a restore path, a list of id,name entries from the outermost folder
 * inwards, each ended by a bar. ProcRestoreFolder turns one such entry back into a folder when the
 * old place has to be found again. The last test merges several trash folders into one without
 * losing those paths.
 */
#include "test_doubles.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

TEST(Trash, RestorePathEntriesDoubleTheBars)
{
    TreeFixture t;
    TQozFolder *ab = t.Folder(t.file, QStringLiteral("a|b"));
    ab->SetID(5);
    TQozPhrase *p = t.Phrase(ab, QStringLiteral("p"));
    // Folder 5 named a|b gives 5,a||b| because a bar inside a name is doubled and a single bar
    // ends the entry.
    EXPECT_EQ(p->GenRestorePath(), QStringLiteral("5,a||b|"));
    // The folder hangs directly on the file, which adds no entry of its own.
    EXPECT_EQ(ab->GenRestorePath(), QString());
    p->SetRestorePath(QStringLiteral("5,a||b|"));
    // The ids are dropped for the data path, but the doubled bar stays doubled.
    EXPECT_EQ(p->GetRestoreDataPath(QStringLiteral("/")), QStringLiteral("Phrases/a||b"));
    TQozPhrase *q = t.Phrase(t.file, QStringLiteral("q"));
    EXPECT_EQ(q->GetRestoreDataPath(QStringLiteral("/")), QStringLiteral("Phrases"));
    EXPECT_EQ(RestorePathEntries(QStringLiteral("7,B|12,A||x|")),
              (QStringList{QStringLiteral("7,B"), QStringLiteral("12,A||x")}));
}

TEST(Trash, MoveToTrashAndBack)
{
    TreeFixture t;
    TQozFolder *b = t.Folder(t.file, QStringLiteral("B"));
    TQozFolder *a = t.Folder(b, QStringLiteral("A"));
    b->SetID(7);
    a->SetID(12);
    TQozPhrase *p = t.Phrase(a, QStringLiteral("p"));
    p->SetHotkey(0x241);
    TCustomQozFolder *trash = t.Trash();
    // The trash folder itself cannot be thrown away.
    EXPECT_FALSE(trash->MoveToTrash(true));
    ASSERT_TRUE(p->MoveToTrash(true));
    EXPECT_EQ(p->ParentData(), trash);
    EXPECT_EQ(p->RestorePath(), QStringLiteral("7,B|12,A|"));
    EXPECT_TRUE(p->IsInTrash());
    EXPECT_FALSE(p->IsActive(false));
    EXPECT_EQ(trash->NextData(), nullptr);

    // The path is cleared on restore, so a later move starts from the new place.
    ASSERT_EQ(p->RestoreFromTrash(a), p);
    EXPECT_EQ(p->ParentData(), a);
    EXPECT_TRUE(p->OwnRestorePath().isEmpty());
    EXPECT_FALSE(p->IsInTrash());
}

TEST(Trash, NodeInTrashedFolderReportsFolderPlace)
{
    TreeFixture t;
    TQozFolder *b = t.Folder(t.file, QStringLiteral("B"));
    b->SetID(7);
    TQozFolder *a = t.Folder(b, QStringLiteral("A"));
    a->SetID(12);
    TQozFolder *inner = t.Folder(a, QStringLiteral("C"));
    inner->SetID(20);
    TQozPhrase *p = t.Phrase(inner, QStringLiteral("p"));
    t.Trash();
    ASSERT_TRUE(a->MoveToTrash(true));
    // The trashed folder supplies 7,B| and the folders from it down to the phrase follow, so the
    // phrase needs no stored path.
    EXPECT_EQ(p->RestorePath(), QStringLiteral("7,B|12,A|20,C|"));
}

TEST(Trash, ProcRestoreFolderLooksUpByIdThenNameThenCreates)
{
    TreeFixture t;
    TQozFolder *byId = t.Folder(t.file, QStringLiteral("Other"));
    byId->SetID(12);
    // The id wins even though the names differ.
    EXPECT_EQ(t.file->ProcRestoreFolder(QStringLiteral("12,Letters")), byId);
    TQozFolder *byName = t.Folder(t.file, QStringLiteral("letters"));
    // Id 99 is unknown, so the name decides, without regard to letter case.
    EXPECT_EQ(t.file->ProcRestoreFolder(QStringLiteral("99,Letters")), byName);
    TCustomQozFolder *made = t.file->ProcRestoreFolder(QStringLiteral("98,New||Folder"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Description(), QStringLiteral("New||Folder"));
    EXPECT_EQ(made->ParentData(), t.file);
    // An entry without a comma names no folder and yields the file itself.
    EXPECT_EQ(t.file->ProcRestoreFolder(QStringLiteral("nocomma")), t.file);
    // A read-only file cannot create the folder, so the result is null.
    t.file->readOnly = true;
    EXPECT_EQ(t.file->ProcRestoreFolder(QStringLiteral("97,Refused")), nullptr);
}

TEST(Trash, SurplusTrashesGiveTheirItemsToTheKeptOne)
{
    TreeFixture t;
    TCustomQozFolder *surplus = t.Trash();
    TQozPhrase *item = t.Phrase(t.file, QStringLiteral("deleted earlier"));
    ASSERT_TRUE(item->MoveToTrash(false));
    item->SetRestorePath(QStringLiteral("3,X|"));
    TQozFolder *kept = t.Folder(t.file, QStringLiteral("first trash"));
    t.file->Remove(kept);
    // Re-inserting without a predecessor puts this folder ahead of the older trash, which makes
    // GetTrashFolder choose it once it is tagged.
    t.file->InsertAfter(nullptr, kept, false, true, true);
    kept->SetTag(TrashFolderTag);
    ASSERT_EQ(t.file->GetTrashFolder(), kept);
    ASSERT_NE(surplus, kept);
    t.Phrase(t.file, QStringLiteral("after"));
    t.file->DeleteUnneededTrashs();
    int trashes = 0;
    for (TCustomQozData *c = t.file->FirstChild(); c; c = c->NextData())
        if (c->IsTrashFolder())
            ++trashes;
    EXPECT_EQ(trashes, 1);
    EXPECT_EQ(t.file->LastChild(), kept);
    EXPECT_EQ(item->ParentData(), kept);
    // The path set before the merge must survive the change of parent.
    EXPECT_EQ(item->RestorePath(), QStringLiteral("3,X|"));
}

} // namespace
