#include "test_doubles.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

class ChangeControl : public ::testing::Test {
protected:
    TreeFixture t;
};

TEST_F(ChangeControl, NewChildTakesPositionAfterLastChild)
{
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    EXPECT_EQ(f->Position(), 0);
    TQozPhrase *a = t.Phrase(f, QStringLiteral("a"));
    a->SetPosition(5);
    auto node = CreateNode(dtPhrase, t.main.get(), t.file, f, QStringLiteral("b"), QString());
    EXPECT_EQ(node->Position(), 6);
}

TEST_F(ChangeControl, ReadOnlyFileAcceptsChangesWhileLoadingUnlessIgnoreLoad)
{
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    t.file->readOnly = true;
    EXPECT_FALSE(p->CheckCanChange(false, false));
    t.file->loading = true;
    EXPECT_TRUE(p->CheckCanChange(false, false));
    EXPECT_FALSE(p->CheckCanChange(true, false));
}

TEST_F(ChangeControl, DynamicFolderRefusesUnlessUpdating)
{
    auto *dyn = static_cast<TestDynamicFolder *>(
        t.file->InsertNew(t.file->LastChild(), dtDynamicFolder, QStringLiteral("dyn"), QString(), false));
    ASSERT_NE(dyn, nullptr);
    TCustomQozData *p = dyn->InsertNewInternal(nullptr, dtPhrase, QStringLiteral("p"), QString(), false);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->CheckCanChange(false, false));
    dyn->updating = true;
    EXPECT_TRUE(p->CheckCanChange(false, false));
}

TEST_F(ChangeControl, TrashFolderIsAlwaysChangeable)
{
    TCustomQozFolder *trash = t.Trash();
    t.file->readOnly = true;
    EXPECT_TRUE(trash->CheckCanChange(false, false));
    EXPECT_FALSE(t.file->CheckCanChange(false, false));
}

TEST_F(ChangeControl, ForceReadOnlyPassesDownAndRefuses)
{
    TQozFolder *outer = t.Folder(t.file, QStringLiteral("outer"));
    TQozFolder *inner = t.Folder(outer, QStringLiteral("inner"));
    outer->SetForceReadOnly(true);
    EXPECT_TRUE(inner->ForceReadOnly());
    EXPECT_FALSE(outer->CheckCanChange(false, false));
    EXPECT_FALSE(inner->CheckCanChange(false, false));
    t.file->loading = true;
    EXPECT_TRUE(inner->CheckCanChange(false, false));
}

TEST_F(ChangeControl, RefusedEditLockBlocksUnlessIgnored)
{
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    p->SetFailedToLock(true);
    EXPECT_FALSE(p->CheckCanChange(false, false));
    EXPECT_TRUE(p->CheckCanChange(false, true));
}

TEST_F(ChangeControl, DescriptionIsTrimmedAndNeverEmpty)
{
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    p->SetDescription(QStringLiteral("  ab  "));
    EXPECT_EQ(p->Description(), QStringLiteral("ab"));
    p->SetDescription(QStringLiteral("   "));
    EXPECT_EQ(p->Description(), QStringLiteral("text1001"));

    auto *v = static_cast<TQozVariable *>(
        t.file->InsertNew(t.file->LastChild(), dtVariable, QString(), QString(), true));
    EXPECT_EQ(v->Description(), QString());
    EXPECT_EQ(v->NonEmptyDescription(), QStringLiteral("text1006"));
}

TEST_F(ChangeControl, ModifiedMarksFileAndNotifiesTemplates)
{
    TQozFolder *tpl = t.Folder(t.file, QStringLiteral("tpl"));
    tpl->SetTemplate(true);
    TQozPhrase *p = t.Phrase(tpl, QStringLiteral("p"));
    t.file->modified = false;
    t.main->templateEvents.clear();
    p->DoModified(true);
    EXPECT_TRUE(t.file->modified);
    EXPECT_TRUE(p->IsDataModified());
    EXPECT_EQ(t.main->templateEvents.size(), 1u);
}

TEST_F(ChangeControl, NoticesAreSuppressedWhileLoading)
{
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    t.file->modified = false;
    t.file->loading = true;
    p->SetDescription(QStringLiteral("other"));
    EXPECT_FALSE(t.file->modified);
}

TEST_F(ChangeControl, SilentMarksFileDirectly)
{
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    t.file->modified = false;
    f->SetSilent(true);
    EXPECT_TRUE(t.file->modified);
}

TEST_F(ChangeControl, ColourBlackIsKeptDistinctFromNone)
{
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    p->SetColor(0);
    EXPECT_EQ(p->Color(), 0x000001u);
    p->SetColor(0xFF0000);
    EXPECT_EQ(p->Color(), 0xFF0000u);
}

TEST_F(ChangeControl, EnumerationsOutOfRangeRaise)
{
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    EXPECT_THROW(p->SetViewMode(7), ERangeError);
    EXPECT_THROW(p->SetLeftAutoCharsMode(14), ERangeError);
    EXPECT_THROW(p->SetExecPasteTarget(6), ERangeError);
    EXPECT_THROW(p->SetTimingType(3), ERangeError);
    EXPECT_THROW(p->SetPasteType(2), ERangeError);
}

TEST(PrivateFolder, ChildFolderTakesPrivateOwner)
{
    TreeFixture t;
    t.file->fileType = 4;
    t.file->privateFolders = true;
    TQozFolder *priv = t.Folder(t.file, QStringLiteral("mine"));
    priv->SetTag(PrivateFolderTag);
    priv->Permissions()->SetOwner(QStringLiteral("bob"));
    auto child = CreateNode(dtFolder, t.main.get(), t.file, priv, QStringLiteral("sub"),
                            QStringLiteral("carl"));
    EXPECT_EQ(static_cast<TCustomQozFolder *>(child.get())->Permissions()->Owner(),
              QStringLiteral("bob"));
}

} // namespace
