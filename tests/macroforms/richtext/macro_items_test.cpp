// Phrase text with macros put into formatted documents, and read back.

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_table.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace bvx;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace
{

// Global variables the tests know.
class RichMacroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FindMacroVariableHook = [](const QString &n) {
            return n == u"Count" || n == u"Customer";
        };
        RichMacroSettings() = TRichMacroSettings();
    }
    void TearDown() override { FindMacroVariableHook = nullptr; }

    static TRichItemList Items(RichDocument &d) { return RichItems(d.Document()); }
    static TRichItemList Inserted(RichDocument &d, const QString &text)
    {
        InsertPhraseText(d, text, -1);
        return Items(d);
    }
    static QString N(const TRichItem &it) { return it.Tag.mid(9); }
};

} // namespace

TEST_F(RichMacroTest, WordMacroWordGivesPlainRunPlain)
{
    RichDocument d;
    const QString text = QStringLiteral("Hi {#date -f dd} x");
    const TRichItemList items = Inserted(d, text);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Text, u"Hi ");
    EXPECT_TRUE(items[0].Tag.isEmpty());
    EXPECT_EQ(items[1].Text, u"{#date -f dd}");
    EXPECT_TRUE(items[1].Tag.startsWith(QLatin1String("[MACRO]11")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[MACRO\\]11\\d{1,7}$")).match(items[1].Tag).hasMatch());
    EXPECT_EQ(items[2].Text, u" x");
    EXPECT_TRUE(items[2].Tag.isEmpty());
    EXPECT_EQ(GetRichViewText(d), text);
}

TEST_F(RichMacroTest, ThreeLineMacroSharesItsNumber)
{
    RichDocument d;
    const TRichItemList items = Inserted(d, QStringLiteral("{#msgbox one\r\ntwo\nthree}"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Tag.at(8), u'0');
    EXPECT_EQ(items[1].Tag.at(8), u'0');
    EXPECT_EQ(items[2].Tag.at(8), u'1');
    EXPECT_EQ(N(items[0]), N(items[1]));
    EXPECT_EQ(N(items[1]), N(items[2]));
    int endNo = 0, endPos = 0;
    EXPECT_EQ(GetMacroTextAt(items, 0, endNo, endPos), u"{#msgbox one\rtwo\rthree}");
    EXPECT_EQ(endNo, 2);
    EXPECT_EQ(endPos, items[2].EndPosition());
    // An empty line of a macro gives two separators in a row.
    RichDocument e;
    const TRichItemList gap = Inserted(e, QStringLiteral("{#msgbox a\n\nb}"));
    EXPECT_EQ(GetMacroTextAt(gap, 0, endNo, endPos), u"{#msgbox a\r\rb}");
}

TEST_F(RichMacroTest, VariableInsideMacroSplitsTheRun)
{
    RichDocument d;
    const TRichItemList items = Inserted(d, QStringLiteral("{#if {{Count}} > 1}"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Text, u"{#if ");
    EXPECT_EQ(items[1].Kind, TRichItemKind::Label);
    EXPECT_EQ(items[1].StyleNo, rvsMacroLabel);
    EXPECT_EQ(items[1].Tag, u"{{Count}}");
    EXPECT_EQ(items[2].Text, u" > 1}");
    EXPECT_NE(N(items[0]), N(items[2]));
    int endNo = 0, endPos = 0;
    EXPECT_EQ(GetMacroTextAt(items, 0, endNo, endPos), u"{#if {{Count}} > 1}");
    // A name that is no variable stays code of the run.
    RichDocument e;
    const TRichItemList code = Inserted(e, QStringLiteral("{#if {{Nobody}} > 1}"));
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(code[0].Text, u"{#if {{Nobody}} > 1}");
}

TEST_F(RichMacroTest, NestedMacroHasItsOwnNumber)
{
    RichDocument d;
    const TRichItemList items = Inserted(d, QStringLiteral("{#msgbox {#date} now}"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].Text, u"{#date}");
    EXPECT_NE(N(items[0]), N(items[1]));
    int endNo = 0, endPos = 0;
    EXPECT_EQ(GetMacroTextAt(items, 0, endNo, endPos), u"{#msgbox {#date} now}");
}

// Escaped openings, unknown names and unclosed macros stay one plain item.
TEST_F(RichMacroTest, LiteralTextStaysPlain)
{
    for (const QString &text : {QStringLiteral("a \\\\\\{#date} b"), QStringLiteral("a \\{{Customer}} b"),
                                QStringLiteral("a \\(* c *) b"), QStringLiteral("a {{Nobody}} b"),
                                QStringLiteral("a {#date -f dd b"), QStringLiteral("plain")}) {
        RichDocument d;
        const TRichItemList items = Inserted(d, text);
        ASSERT_EQ(items.size(), 1u) << text.toStdString();
        EXPECT_EQ(items[0].Text, text);
        EXPECT_TRUE(items[0].Tag.isEmpty());
        EXPECT_FALSE(items[0].Hidden);
    }
}

TEST_F(RichMacroTest, CommentIsOneGreenHiddenItem)
{
    RichDocument d;
    const TRichItemList items = Inserted(d, QStringLiteral("a (* c *) b"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].Text, u"(* c *)");
    EXPECT_TRUE(items[1].Hidden);
    EXPECT_EQ(items[1].Format.foreground().color(), QColor(0, 0x80, 0));
    EXPECT_FALSE(items[2].Hidden);
}

TEST_F(RichMacroTest, VariableLabelAndCompactItemExport)
{
    RichDocument d;
    const TRichItemList items = Inserted(d, QStringLiteral("Dear {{Customer}},"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].Caption, u"Customer");
    EXPECT_EQ(GetRichViewText(d), u"Dear {{Customer}},");
    const QByteArray rtf = GetRichViewRTF(d);
    EXPECT_TRUE(rtf.contains("\\{\\{Customer\\}\\}")) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains("bvxlb"));

    // A stored compact item writes its macro and becomes a run.
    RichDocument c;
    c.InsertText(QStringLiteral("at "));
    c.InsertText(GetMacroCaption(QStringLiteral("{#time -format hh:mm}")),
                 QStringLiteral("[MACRO]0{#time -format hh:mm}"));
    // The caption is the macro's name between blanks, with or without options.
    const std::pair<const char16_t *, const char16_t *> captions[] = {
        {u"{#time -format hh:mm}", u" #time "},
        {u"{#date}", u" #date "},
        {u"{#clipboard}", u" #clipboard "},
    };
    for (const auto &[macro, caption] : captions)
        EXPECT_EQ(GetMacroCaption(QString::fromUtf16(macro)), QString::fromUtf16(caption));
    EXPECT_EQ(GetRichViewText(c), u"at {#time -format hh:mm}");
    UpdateMacroDisplay(c);
    const TRichItemList runs = Items(c);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].Text, u"{#time -format hh:mm}");
    EXPECT_TRUE(IsMacroRunTag(runs[1].Tag));
}

TEST_F(RichMacroTest, HighlightColourByModeAndStyleReuse)
{
    RichMacroSettings().MacroColorMode = 0;
    EXPECT_EQ(GetMacroHighlightColor(QStringLiteral("{#date}")), 0x1FFFFFFFu);
    RichMacroSettings().MacroColorMode = 1;
    EXPECT_EQ(GetMacroHighlightColor(QStringLiteral("{#date}")), 0xF0CAA6u);
    RichMacroSettings().MacroColorMode = 2;
    EXPECT_EQ(GetMacroHighlightColor(QStringLiteral("{#date}")), MacroColorOf(u"date"));
    EXPECT_EQ(GetMacroHighlightColor(QStringLiteral("{#date -f dd}")), MacroColorOf(u"date"));

    RichDocument d;
    InsertPhraseText(d, QStringLiteral("x {#date} y"), -1);
    const int styles = d.TextStyleCount();
    for (int i = 0; i < 1000; ++i)
        InsertPhraseText(d, QStringLiteral("{#date} "), -1);
    EXPECT_LE(d.TextStyleCount(), styles + 1);
}

TEST_F(RichMacroTest, ConvertMacroItemsTurnsTypedCodeIntoItems)
{
    RichDocument d;
    d.InsertText(QStringLiteral("Hello {{Customer}}, today {#date -f "));
    QTextCharFormat bold = d.TextStyle(0);
    bold.setFontWeight(QFont::Bold);
    d.SetCurTextStyleNo(d.FindOrAddTextStyle(bold));
    d.InsertText(QStringLiteral("dd} ok"));
    ConvertMacroItems(d);
    const TRichItemList items = Items(d);
    QStringList kinds;
    for (const TRichItem &it : items)
        kinds << (it.IsLabel() ? QStringLiteral("L:") + it.Tag
                               : (IsMacroTag(it.Tag) ? QStringLiteral("M:") : QStringLiteral("T:")) + it.Text);
    EXPECT_EQ(kinds.join(u'|'), u"T:Hello |L:{{Customer}}|T:, today |M:{#date -f dd}|T: ok");
}
