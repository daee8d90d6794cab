// The output-adjustment list: sections split from the embed text and joined
// back, the add link of the single empty row, deleting and inserting by click.
#include "macrodialogs/embed_sections.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

TEST(EmbedSections, SplitAndJoin)
{
    TEmbedFrame f;
    f.SetParameters(QString());
    ASSERT_EQ(f.Sections().size(), 1u);
    EXPECT_TRUE(f.Sections()[0]->Empty());
    EXPECT_FALSE(f.Sections()[0]->AddBtn->isVisibleTo(&f));
    EXPECT_FALSE(f.Sections()[0]->DelBtn->isVisibleTo(&f));
    EXPECT_FALSE(f.Sections()[0]->DescLbl->text().isEmpty());
    EXPECT_EQ(f.GetParameters(), QString());
    const QString a = QStringLiteral("{#trim %[%value%]%}"), b = QStringLiteral("{#uppercase %[%value%]%}");
    const QString text = kEmbedParamsMarker + a + kEmbedParamsMarker + b;
    f.SetParameters(text);
    ASSERT_EQ(f.Sections().size(), 2u);
    EXPECT_EQ(f.Sections()[0]->SectionData(), a);
    EXPECT_EQ(f.Sections()[1]->SectionData(), b);
    EXPECT_TRUE(f.Sections()[0]->DescLbl->text().startsWith(QStringLiteral("1. ")));
    EXPECT_EQ(f.GetParameters(), text);
    f.SetParameters(kEmbedParamsMarker + a);
    EXPECT_EQ(f.Sections().size(), 1u);
    EXPECT_EQ(f.GetParameters(), kEmbedParamsMarker + a);
}

TEST(EmbedSections, ClicksAddAndDelete)
{
    TEmbedFrame f;
    f.show();
    const QString a = QStringLiteral("{#trim %[%value%]%}"), b = QStringLiteral("{#uppercase %[%value%]%}");
    QString next = a;
    f.ChooseEmbed = [&](const QPoint &, bool) { return next; };
    // The caption link of the single empty row adds there.
    QTest::mouseClick(f.Sections()[0]->DescLbl, Qt::LeftButton);
    ASSERT_EQ(f.Sections().size(), 1u);
    EXPECT_EQ(f.Sections()[0]->SectionData(), a);
    // Ctrl on a row's add button puts the new section before that row.
    next = b;
    f.AddEmbedSection(f.Sections()[0]->AddBtn, Qt::ControlModifier);
    ASSERT_EQ(f.Sections().size(), 2u);
    EXPECT_EQ(f.Sections()[0]->SectionData(), b);
    EXPECT_EQ(f.Sections()[1]->SectionData(), a);
    // Deleting waits until the click is over, then the row goes.
    f.Sections()[0]->DelBtn->click();
    EXPECT_EQ(f.Sections().size(), 2u);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.Sections().size(), 1u);
    EXPECT_EQ(f.GetParameters(), kEmbedParamsMarker + a);
    // The only row is cleared instead.
    f.Sections()[0]->DelBtn->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.Sections().size(), 1u);
    EXPECT_TRUE(f.Sections()[0]->Empty());
    EXPECT_EQ(f.GetParameters(), QString());
}
