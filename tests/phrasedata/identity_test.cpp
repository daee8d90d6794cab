#include "test_doubles.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

TEST(Identity, IdWriteMovesIndexAndRaisesNextId)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    const int first = p->ID();
    EXPECT_GT(first, 0);
    EXPECT_EQ(t.file->IDs.value(first), p);
    p->SetID(40);
    EXPECT_FALSE(t.file->IDs.contains(first));
    EXPECT_EQ(t.file->IDs.value(40), p);
    EXPECT_EQ(t.file->fNextID, 41);
}

TEST(Identity, IdStrOfUnassignedNodeIsEmptyButCreatesUuid)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    ASSERT_EQ(p->RawID(), -1);
    EXPECT_EQ(p->IDStr(), QString());
    EXPECT_EQ(p->GetIDStrNoReg().size(), 36);
    EXPECT_EQ(t.file->UIDs.value(p->GetIDStrNoReg()), p);
}

TEST(Identity, ExportPathRewritesOwnFileOnly)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("F1LEGUID|abc"), QStringLiteral("EXPORTGD|1")},
        {QStringLiteral("F1LEGUID|17"), QStringLiteral("EXPORTGD|17")},
        {QStringLiteral("F1LEGUID"), QStringLiteral("EXPORTGD|0")},
        {QStringLiteral("OTHERGUI|5"), QStringLiteral("OTHERGUI|5")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(p->GetExportPath(c.in), c.out) << c.in.toStdString();
}

TEST(Identity, LinkToTrashedTargetResolvesToNil)
{
    TreeFixture t;
    TQozPhrase *target = t.Phrase(t.file, QStringLiteral("target"));
    TQozPhrase *link = t.Phrase(t.file, QStringLiteral("link"));
    TCustomQozFolder *trash = t.Trash();
    link->LinkTo(target);
    EXPECT_EQ(link->GetLinkPath(), QStringLiteral("F1LEGUID|%1").arg(target->ID()));
    EXPECT_EQ(link->LinkData(), target);
    ASSERT_TRUE(target->MoveToTrash(true));
    EXPECT_EQ(target->ParentData(), trash);
    link->FreeLink();
    EXPECT_EQ(link->LinkData(), nullptr);
}

TEST(Identity, DestroyedTargetFreesItsLinks)
{
    TreeFixture t;
    TQozPhrase *target = t.Phrase(t.file, QStringLiteral("target"));
    TQozPhrase *link = t.Phrase(t.file, QStringLiteral("link"));
    link->LinkTo(target);
    t.file->DeleteChild(target);
    EXPECT_EQ(link->CachedLinkData(), nullptr);
    EXPECT_EQ(link->LinkData(), nullptr);
    EXPECT_TRUE(link->IsLink());
}

TEST(Identity, ReadablePaths)
{
    TreeFixture t;
    TQozFolder *a = t.Folder(t.file, QStringLiteral("A"));
    TQozFolder *b = t.Folder(a, QStringLiteral("B"));
    TQozPhrase *p = t.Phrase(b, QStringLiteral("p"));
    EXPECT_EQ(t.file->GetDataPath(QStringLiteral("/"), false), QString());
    EXPECT_EQ(a->GetDataPath(QStringLiteral("/"), false), QStringLiteral("Phrases"));
    EXPECT_EQ(p->GetDataPath(QStringLiteral("/"), false), QStringLiteral("Phrases/A/B"));
    EXPECT_EQ(p->GetFullDataPath(QStringLiteral("/"), false), QStringLiteral("Phrases/A/B/p"));
    EXPECT_EQ(p->DataDepthLevel(), 4);

    TQozFolder *longFolder = t.Folder(t.file, QString(200, u'x'));
    TQozPhrase *q = t.Phrase(longFolder, QStringLiteral("q"));
    const QString hint = q->GetDataPath(QStringLiteral("/"), true);
    EXPECT_EQ(hint, QStringLiteral("Path: ...") + (QStringLiteral("Phrases/") + QString(200, u'x')).right(126));
}

TEST(Identity, KindQueries)
{
    TreeFixture t;
    auto *dyn = static_cast<TCustomQozFolder *>(
        t.file->InsertNew(t.file->LastChild(), dtDynamicFolder, QStringLiteral("d"), QString(), false));
    TCustomQozData *inner =
        dyn->InsertNewInternal(nullptr, dtPhrase, QStringLiteral("p"), QString(), false);
    EXPECT_EQ(inner->IsInDynFolder(), dyn);
    EXPECT_FALSE(inner->IsInExtraFolder());
    TQozFolder *tpl = t.Folder(t.file, QStringLiteral("tpl"));
    tpl->SetTemplate(true);
    TQozPhrase *p = t.Phrase(tpl, QStringLiteral("p"));
    EXPECT_TRUE(p->IsTemplate());
}

} // namespace
