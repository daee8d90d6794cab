#include "test_doubles.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

TEST(DataUtils, CheckVariableName)
{
    TreeFixture t;
    t.file->variables << QStringLiteral("known");
    EXPECT_EQ(CheckVariableName(QString(32, u'a'), t.file), 0);
    EXPECT_EQ(CheckVariableName(QString(33, u'a'), t.file), 1);
    EXPECT_EQ(CheckVariableName(QString(), t.file), 2);
    EXPECT_EQ(CheckVariableName(QStringLiteral("known"), t.file), 3);
    EXPECT_EQ(CheckVariableName(QStringLiteral("known"), nullptr), 0);
}

TEST(DataUtils, MenuColumnLayouts)
{
    const struct {
        int layout, d, a, h, n;
    } cases[] = {{0, 0, 255, 255, 1}, {3, 2, 0, 255, 1}, {7, 2, 1, 3, 0},
                 {11, 1, 255, 2, 0},  {12, 0, 1, 2, 3}};
    for (const auto &c : cases) {
        SetMenuColumnLayout(c.layout);
        const MenuColumnLayout &m = MenuColumns();
        EXPECT_EQ(m.description, c.d) << c.layout;
        EXPECT_EQ(m.autotext, c.a) << c.layout;
        EXPECT_EQ(m.hotkey, c.h) << c.layout;
        EXPECT_EQ(m.number, c.n) << c.layout;
        EXPECT_EQ(m.layout, c.layout);
    }
    SetMenuColumnLayout(-1);
    EXPECT_EQ(MenuColumns().layout, 12);
    SetMenuColumnLayout(0);
    EXPECT_FALSE(AutotextColumnShown());
}

TEST(DataUtils, CharsToAutoCharsMode)
{
    TreeFixture t; // global characters " \r\t" and " .,\r\t"
    const struct {
        QString in;
        bool left;
        int expected;
        QString after;
    } cases[] = {
        {QStringLiteral("Space"), true, 7, QStringLiteral(" ")},
        {QStringLiteral("Enter"), true, 10, QStringLiteral("\r")},
        {QString(), true, 4, QString()},
        {QStringLiteral("**"), false, 1, QStringLiteral("**")},
        {QStringLiteral(" .,\r\t"), false, 2, QStringLiteral(" .,\r\t")},
        {QStringLiteral("1234567890"), false, 4, QStringLiteral("1234567890")},
        {QStringLiteral("x\r\ny"), false, 5, QStringLiteral("x\r\ny")},
        {QStringLiteral("Tab"), false, 6, QStringLiteral("\t")},
    };
    for (const auto &c : cases) {
        QString chars = c.in;
        EXPECT_EQ(CharsToAutoCharsMode(chars, c.left, 4), c.expected) << c.in.toStdString();
        EXPECT_EQ(chars, c.after);
    }
    EXPECT_EQ(CharsDisplayText(QStringLiteral("\r\ta\n")), QStringLiteral("Enter, Tab, a, #10"));
}

TEST(DataUtils, GenerateAutotext)
{
    EXPECT_EQ(GenerateAutotext(QStringLiteral("best regards"), QString(), 1, 0, 0, 2, false),
              QStringLiteral("br"));
    EXPECT_EQ(GenerateAutotext(QStringLiteral("best regards"), QStringLiteral("x|y"), 1, 0, 0, 0, true),
              QStringLiteral("brx|bry"));
    EXPECT_EQ(GenerateAutotext(QStringLiteral("best regards"), QStringLiteral("x"), 0, 2, 0, 1, false),
              QStringLiteral("xstds"));
    EXPECT_EQ(GenerateAutotext(QStringLiteral("abcdef"), QString(), 2, 2, 1, 2, false),
              QStringLiteral("abef"));
    const QString unique = GenUniqueAutotext(nullptr);
    EXPECT_TRUE(unique.startsWith(QStringLiteral("##_")));
}

TEST(DataUtils, UniqueAutotextFromDescription)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("ab cd"));
    const QString a = GenUniqueAutotext(p);
    ASSERT_TRUE(a.startsWith(QStringLiteral("##abcd_")));
    EXPECT_GE(a.mid(7).toInt(), 10);
}

TEST(DataUtils, ApplicationListArithmetic)
{
    EXPECT_EQ(SubtractAppLists(QStringLiteral("a.exe \"x\" \"y\""), QStringLiteral("a.exe")), QString());
    EXPECT_EQ(SubtractAppLists(QStringLiteral("a.exe \"x\" \"y\""), QStringLiteral("a.exe \"x\"")),
              QStringLiteral("a.exe \"y\""));
    EXPECT_EQ(MergeAppLists(QStringLiteral("a.exe"), QStringLiteral("a.exe \"x\"")),
              QStringLiteral("a.exe \"x\""));
    EXPECT_EQ(MergeAppLists(QStringLiteral("a.exe \"x\""), QStringLiteral("a.exe")),
              QStringLiteral("a.exe"));
    EXPECT_TRUE(SameAppLists(QStringLiteral("a.exe|b.exe"), QStringLiteral("B.EXE|a.exe")));
    EXPECT_FALSE(SameAppLists(QStringLiteral("a.exe"), QStringLiteral("a.exe|c.exe")));
}

TEST(DataUtils, EmbedParams)
{
    const QString m = QStringLiteral("%[%QOZ_EMBED_PARAMS%]%");
    EXPECT_EQ(ResolveEmbedParams(QStringLiteral("plain"), 1), QStringLiteral("plain"));
    EXPECT_EQ(ResolveEmbedParams(QStringLiteral("v") + m + QStringLiteral("<b>%[%value%]%</b>"), 1),
              QStringLiteral("<b>v</b>"));
    EXPECT_EQ(ResolveEmbedParams(QStringLiteral("v") + m + QStringLiteral("[%[%value%]%]") + m +
                                     QStringLiteral("(%[%value%]%)"),
                                 1),
              QStringLiteral("([v])"));
}

TEST(DataUtils, SmallTextRoutines)
{
    EXPECT_EQ(ApplyTrimMode(QStringLiteral(" a "), 1), QStringLiteral("a "));
    EXPECT_EQ(ApplyTrimMode(QStringLiteral(" a "), 2), QStringLiteral(" a"));
    EXPECT_EQ(ApplyTrimMode(QStringLiteral(" a "), 5), QStringLiteral(" a "));
    EXPECT_EQ(ChangeCase(QStringLiteral("abc"), true, true), QStringLiteral("Abc"));
    int count = 0;
    QString text;
    AppendLine(QStringLiteral("a"), count, text);
    AppendLine(QStringLiteral("b"), count, text);
    EXPECT_EQ(text, QStringLiteral("a\rb"));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(MapToProgramDrive(QStringLiteral("C:\\data\\x.txt")), QStringLiteral("C:\\data\\x.txt"));
    EXPECT_TRUE(ReadArchiveComment(QStringLiteral("/nonexistent.zip")).isEmpty());
    EXPECT_EQ(GetConnectionCipherKey().size(), 16);
    EXPECT_EQ(GetConnectionCipherIV().size(), 16);
}

} // namespace

// The contents walk of the bulk commands: phrases and links always, folders
// and what they hold only with sub-folders, a link to a folder not followed.
TEST(DataUtils, ForEachFolderItemWalksTheContentsInOrder)
{
    TreeFixture t;
    TQozFolder *top = t.Folder(t.file, QStringLiteral("top"));
    t.Phrase(top, QStringLiteral("a"));
    TQozFolder *sub = t.Folder(top, QStringLiteral("sub"));
    t.Phrase(sub, QStringLiteral("b"));
    TQozFolder *elsewhere = t.Folder(t.file, QStringLiteral("elsewhere"));
    t.Phrase(elsewhere, QStringLiteral("c"));
    TQozFolder *link = t.Folder(top, QStringLiteral("link"));
    link->LinkTo(elsewhere);
    const struct {
        bool subFolders;
        QStringList seen;
    } cases[] = {
        {false, {QStringLiteral("a"), QStringLiteral("link")}},
        {true, {QStringLiteral("a"), QStringLiteral("sub"), QStringLiteral("b"), QStringLiteral("link")}},
    };
    for (const auto &c : cases) {
        QStringList seen;
        ForEachFolderItem(top, c.subFolders, [&](TCustomQozData *d) { seen << d->Description(); });
        EXPECT_EQ(seen, c.seen) << c.subFolders;
    }
}
