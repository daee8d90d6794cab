#include "test_doubles.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

TEST(Children, NothingLandsBehindTheTrash)
{
    TreeFixture t;
    TCustomQozFolder *trash = t.Trash();
    auto a = CreateNode(dtPhrase, t.main.get(), t.file, t.file, QStringLiteral("a"), QString());
    ASSERT_TRUE(t.file->InsertAfter(trash, a.get(), true, false, true));
    TCustomQozData *pa = a.release();
    EXPECT_EQ(t.file->LastChild(), trash);
    EXPECT_EQ(trash->PrevData(), pa);
    auto b = CreateNode(dtPhrase, t.main.get(), t.file, t.file, QStringLiteral("b"), QString());
    ASSERT_TRUE(t.file->InsertBefore(nullptr, b.get(), true, false));
    TCustomQozData *pb = b.release();
    EXPECT_EQ(t.file->LastChild(), trash);
    EXPECT_EQ(trash->PrevData(), pb);
    EXPECT_EQ(t.file->Count(), 3);
}

TEST(Children, InsertAfterNilOnEmptyFolder)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    auto a = CreateNode(dtPhrase, t.main.get(), t.file, f, QStringLiteral("a"), QString());
    ASSERT_TRUE(f->InsertAfter(nullptr, a.get(), true, false, true));
    TCustomQozData *pa = a.release();
    EXPECT_EQ(f->FirstChild(), pa);
    EXPECT_EQ(f->LastChild(), pa);
}

TEST(Children, MovingASubtreeShiftsCountsOnBothChains)
{
    TreeFixture t;
    TQozFolder *from = t.Folder(t.file, QStringLiteral("from"));
    TQozFolder *to = t.Folder(t.file, QStringLiteral("to"));
    TQozFolder *moved = t.Folder(from, QStringLiteral("moved"));
    // 3 subfolders and 10 nodes in total below the moved folder
    TQozFolder *s1 = t.Folder(moved, QStringLiteral("s1"));
    TQozFolder *s2 = t.Folder(moved, QStringLiteral("s2"));
    TQozFolder *s3 = t.Folder(s1, QStringLiteral("s3"));
    for (int i = 0; i < 7; ++i)
        t.Phrase(i < 3 ? static_cast<TCustomQozFolder *>(moved) : (i < 5 ? s2 : s3),
                 QStringLiteral("p%1").arg(i));
    ASSERT_EQ(moved->FolderCount(), 3);
    ASSERT_EQ(moved->TotalCount(), 10);
    const int fileFolders = t.file->FolderCount(), fileTotal = t.file->TotalCount();
    const int fromFolders = from->FolderCount(), fromTotal = from->TotalCount();

    ASSERT_EQ(from->Remove(moved), moved);
    EXPECT_EQ(from->FolderCount(), fromFolders - 4);
    EXPECT_EQ(from->TotalCount(), fromTotal - 11);
    EXPECT_EQ(t.file->FolderCount(), fileFolders - 4);
    EXPECT_EQ(t.file->TotalCount(), fileTotal - 11);
    ASSERT_TRUE(to->InsertAfter(to->LastChild(), moved, false, true, true));
    EXPECT_EQ(to->FolderCount(), 4);
    EXPECT_EQ(to->TotalCount(), 11);
    EXPECT_EQ(t.file->FolderCount(), fileFolders);
    EXPECT_EQ(t.file->TotalCount(), fileTotal);
}

TEST(Children, DeletingAFolderReducesAncestorsByItsWholeSubtree)
{
    TreeFixture t;
    TQozFolder *outer = t.Folder(t.file, QStringLiteral("outer"));
    TQozFolder *inner = t.Folder(outer, QStringLiteral("inner"));
    t.Phrase(inner, QStringLiteral("a"));
    t.Phrase(inner, QStringLiteral("b"));
    ASSERT_EQ(outer->TotalCount(), 3);
    outer->DeleteChild(inner);
    EXPECT_EQ(outer->TotalCount(), 0);
    EXPECT_EQ(outer->FolderCount(), 0);
    EXPECT_EQ(t.file->TotalCount(), 1);
    EXPECT_EQ(t.file->FolderCount(), 1);
}

TEST(Children, FolderCountNeverNegative)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    f->DecFolderCount(3);
    EXPECT_EQ(f->FolderCount(), 0);
}

TEST(Children, ChildBeforePosition)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    TQozPhrase *p0 = t.Phrase(f, QStringLiteral("0"));
    TQozPhrase *p1 = t.Phrase(f, QStringLiteral("1"));
    TQozPhrase *p3 = t.Phrase(f, QStringLiteral("3"));
    p3->SetPosition(3);
    EXPECT_EQ(f->ChildBeforePosition(2), p1);
    EXPECT_EQ(f->ChildBeforePosition(0), p0);
    EXPECT_EQ(f->ChildBeforePosition(5), p3);
    EXPECT_EQ(f->ChildBeforePosition(-1), nullptr);
}

TEST(Children, CreationByKind)
{
    TreeFixture t;
    EXPECT_THROW(t.file->Add(dtMainFile, QStringLiteral("x"), QString(), false), EQozDataError);
    EXPECT_EQ(t.file->Add(dtTEData, QStringLiteral("x"), QString(), false), nullptr);
    EXPECT_EQ(t.file->Add(42, QStringLiteral("x"), QString(), false), nullptr);
    EXPECT_NE(t.file->Add(dtSeparator, QString(), QString(), false), nullptr);
    EXPECT_EQ(t.file->Count(), 1);
}

TEST(Children, GetChildAndFinders)
{
    TreeFixture t;
    TQozFolder *a = t.Folder(t.file, QStringLiteral("Letters"));
    TQozPhrase *p = t.Phrase(a, QStringLiteral("Hello"), QStringLiteral("hi {#insert Path}"));
    EXPECT_EQ(t.file->GetChild(0), a);
    EXPECT_EQ(t.file->GetChild(1), a);
    EXPECT_EQ(t.file->GetChild(2), nullptr);
    EXPECT_EQ(t.file->FindFolderByDesc(QStringLiteral("letters")), a);
    EXPECT_EQ(a->FindFolder(QStringLiteral("Letters"), nullptr, false, false), a);
    EXPECT_EQ(t.file->FindFolder(QStringLiteral("Phrases"), nullptr, false, false), nullptr);
    EXPECT_EQ(t.file->FindFolder(QStringLiteral("Phrases"), nullptr, true, false), t.file);
    EXPECT_EQ(a->FindPhrase(QStringLiteral("HELLO")), p);
    EXPECT_EQ(t.file->FindInsertPhrase(QStringLiteral("Path"), nullptr), p);
    EXPECT_EQ(t.file->FindInsertPhrase(QStringLiteral("Pat"), nullptr), nullptr);
    std::vector<TCustomQozData *> found{a};
    EXPECT_TRUE(t.file->FindDescription(QStringLiteral("none"), found));
    EXPECT_EQ(t.file->BottomChild(), p);
}

TEST(Children, RemoveOfAStrangerChangesNothing)
{
    TreeFixture t;
    TQozFolder *a = t.Folder(t.file, QStringLiteral("a"));
    TQozFolder *b = t.Folder(t.file, QStringLiteral("b"));
    TQozPhrase *p = t.Phrase(a, QStringLiteral("p"));
    EXPECT_EQ(b->Remove(p), nullptr);
    EXPECT_EQ(a->Count(), 1);
    auto orphan = CreateNode(dtPhrase, t.main.get(), t.file, nullptr, QStringLiteral("o"), QString());
    EXPECT_EQ(orphan->Delete(false), 0);
}

TEST(Children, SortPutsFoldersFirstAndReverses)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    t.Phrase(f, QStringLiteral("b"));
    t.Folder(f, QStringLiteral("Z"));
    t.Phrase(f, QStringLiteral("A"));
    t.Folder(f, QStringLiteral("y"));
    auto order = [&] {
        QStringList l;
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            l << c->Description() + QString::number(c->Position());
        return l.join(u' ');
    };
    f->Sort(false, false, 0, 0);
    EXPECT_EQ(order(), QStringLiteral("y0 Z1 A2 b3"));
    f->Sort(true, false, 0, 0);
    EXPECT_EQ(order(), QStringLiteral("b0 A1 Z2 y3"));
    f->Sort(false, false, 0, 1); // by length: all equal within groups, folders first
    EXPECT_TRUE(f->FirstChild()->IsFolder());
}

TEST(Children, SortByDescriptionMatchesTheCaseInsensitiveCompare)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    const QStringList keys{QStringLiteral("Äpfel"),  QStringLiteral("apfel"), QStringLiteral("ÄPFEL b"),
                           QStringLiteral("straße"), QStringLiteral("STRASSE"), QStringLiteral("Ωmega"),
                           QStringLiteral("ωmega"),  QStringLiteral("𐐀x"),    QStringLiteral("𐐨y"),
                           QStringLiteral("Zeta"),   QStringLiteral("zeta 2"), QStringLiteral("İi"),
                           QStringLiteral("ii"),     QString()};
    for (const QString &k : keys)
        t.Phrase(f, k.isEmpty() ? QStringLiteral("-") : k);
    f->Sort(false, false, 0, 0);
    TCustomQozData *prev = nullptr;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
        if (prev) {
            EXPECT_LE(QString::compare(prev->Description(), c->Description(), Qt::CaseInsensitive), 0)
                << prev->Description().toStdString() << " before " << c->Description().toStdString();
        }
        prev = c;
    }
}

TEST(Children, SortByDateUsesTheFullTime)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    TQozPhrase *late = t.Phrase(f, QStringLiteral("late"));
    TQozPhrase *early = t.Phrase(f, QStringLiteral("early"));
    const QDateTime base(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    late->SetCreateDate(base.addSecs(3600));
    early->SetCreateDate(base);
    f->Sort(false, false, 3, 0);
    EXPECT_EQ(f->FirstChild(), early);
}

TEST(Children, SetSortingTogglesDirection)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    ASSERT_TRUE(f->SetSorting(1, 0, false, false));
    ASSERT_TRUE(f->SetSorting(1, 0, false, true));
    EXPECT_TRUE(f->SortDir());
}

TEST(Children, MoveIntoAnotherFileGivesNewKeys)
{
    TreeFixture t;
    auto *other = static_cast<TestFile *>(t.main->Add(dtFile, QStringLiteral("Other"), QString(), false));
    other->fileGUID = QStringLiteral("OTHERGUI");
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    TQozPhrase *p = t.Phrase(f, QStringLiteral("p"));
    const int oldID = p->ID();
    std::vector<std::pair<TCustomQozData *, int>> moved;
    Services().movedToOtherFile = [&](TCustomQozData *n, int id) { moved.push_back({n, id}); };
    ASSERT_EQ(t.file->Remove(f), f);
    ASSERT_TRUE(other->InsertAfter(nullptr, f, false, true, true));
    EXPECT_EQ(p->ParentFile(), other);
    EXPECT_FALSE(t.file->IDs.contains(oldID));
    EXPECT_EQ(other->IDs.value(p->ID()), p);
    EXPECT_TRUE(std::find(moved.begin(), moved.end(), std::make_pair<TCustomQozData *, int>(p, int(oldID))) != moved.end());
}

TEST(Children, TreeEntriesFollowTheModel)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    TQozPhrase *a = t.Phrase(f, QStringLiteral("a"));
    TQozPhrase *b = t.Phrase(f, QStringLiteral("b"));
    auto *entry = MemoryTree::E(f->TreeNode());
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->children.size(), 2u);
    EXPECT_EQ(entry->children[0]->shown, a);
    EXPECT_EQ(entry->children[1]->shown, b);
    f->Remove(a);
    f->InsertAfter(b, a, false, true, true);
    EXPECT_EQ(entry->children[0]->shown, b);
    EXPECT_EQ(entry->children[1]->shown, a);
    f->DeleteChild(a);
    EXPECT_EQ(entry->children.size(), 1u);
}

TEST(Children, FolderTreeEntriesOfADeepChainAreMadeInOneWalk)
{
    // Two trees: each folder also has a folder-tree entry. Showing the top of
    // a chain walks it once; a walk per tree made every level double the
    // work of the one above it, and a chain this deep never finished.
    TreeFixture t(false);
    std::vector<TQozFolder *> chain;
    TCustomQozFolder *parent = t.file;
    for (int i = 0; i < 48; ++i) {
        chain.push_back(t.Folder(parent, QStringLiteral("level %1").arg(i)));
        parent = chain.back();
    }
    TQozFolder *other = t.Folder(t.file, QStringLiteral("other"));
    t.file->Remove(chain.front());
    other->InsertAfter(nullptr, chain.front(), false, true, true);
    chain.front()->UpdateNodeVisibility(true);
    for (size_t i = 0; i < chain.size(); ++i) {
        auto *entry = MemoryTree::E(chain[i]->DirTreeNode());
        ASSERT_NE(entry, nullptr) << "level " << i;
        EXPECT_EQ(entry->shown, chain[i]);
        TCustomQozFolder *up = i == 0 ? other : chain[i - 1];
        ASSERT_NE(entry->parent, nullptr);
        EXPECT_EQ(entry->parent, MemoryTree::E(up->DirTreeNode())) << "level " << i;
    }
}

} // namespace
