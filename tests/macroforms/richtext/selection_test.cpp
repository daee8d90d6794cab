// Selecting in formatted documents: whole macros, whole lines, the selected
// part written out, fonts changed throughout and lists continued by an
// inserted fragment.

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macroforms/richtext/rich_text_services.h"
#include "macros/macro_table.h"

#include <QTextList>

#include <gtest/gtest.h>

using namespace bvx;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{

class RichSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FindMacroVariableHook = [](const QString &n) { return n == u"Customer"; };
        RichMacroSettings() = TRichMacroSettings();
    }
    void TearDown() override
    {
        FindMacroVariableHook = nullptr;
        RichMacroSettings() = TRichMacroSettings();
    }
};

// The selected characters, paragraph breaks as CR.
QString Selected(RichDocument &d)
{
    QString s = d.Caret().selectedText();
    s.replace(QChar(0x2029), u'\r');
    return s;
}

// Places the caret at the first character of Marker (plus Offset) in the
// document's text, or selects Length characters from there.
void CaretAt(RichDocument &d, const QString &Marker, int Offset = 0, int Length = 0)
{
    const int at = int(d.Document()->toPlainText().indexOf(Marker));
    ASSERT_GE(at, 0) << Marker.toStdString();
    d.Caret().setPosition(at + Offset);
    if (Length > 0)
        d.Caret().setPosition(at + Offset + Length, QTextCursor::KeepAnchor);
}

void SelectWholeMacro(RichDocument &d)
{
    int s = 0, so = 0, e = 0, eo = 0;
    GetMacroSelectionBounds(d, s, so, e, eo);
    SetItemSelection(d, s, so, e, eo);
}

} // namespace

TEST_F(RichSelectionTest, TheCaretInsideAMacroSelectsThatWholeMacro)
{
    const QString outer = QStringLiteral("{#msgbox -text {#date -f\rdd} now}");
    struct Case {
        const char *marker;
        int offset;
        QString expected;
    } cases[] = {
        {"msgbox", 2, outer},                          // the outer macro's first stretch
        {"date", 1, QStringLiteral("{#date -f\rdd}")}, // first line of the nested macro
        {"dd}", 1, QStringLiteral("{#date -f\rdd}")},  // its second line
        {" now", 2, outer},                            // the outer macro after the nested one
        {"{#msgbox", 0, outer},                        // right before its "{#"
        {"Hi", 1, QStringLiteral("Hi ")},              // an ordinary item is taken whole
    };
    for (const Case &c : cases) {
        RichDocument d;
        InsertPhraseText(d, QStringLiteral("Hi ") + outer + QStringLiteral(" bye"), -1);
        CaretAt(d, QString::fromLatin1(c.marker), c.offset);
        SelectWholeMacro(d);
        EXPECT_EQ(Selected(d), c.expected) << c.marker;
    }
}

TEST_F(RichSelectionTest, ALabelIsSelectedAsOneItem)
{
    RichDocument d;
    InsertPhraseText(d, QStringLiteral("Dear {{Customer}}, hi"), -1);
    const TRichItemList items = RichItems(d.Document());
    ASSERT_EQ(items.size(), 3u);
    ASSERT_TRUE(items[1].IsLabel());
    d.Caret().setPosition(items[1].Position);
    d.Caret().setPosition(items[1].EndPosition(), QTextCursor::KeepAnchor);
    EXPECT_FALSE(HasTextSelection(d)) << "an object alone is no text";
    SelectWholeMacro(d);
    EXPECT_EQ(d.Caret().selectionStart(), items[1].Position);
    EXPECT_EQ(d.Caret().selectionEnd(), items[1].EndPosition());
    EXPECT_EQ(GetRichViewTextOnly(d), u"{{Customer}}");
}

TEST_F(RichSelectionTest, TextAndWholeLineSelections)
{
    struct Case {
        const char *what;
        const char *marker;
        int offset, length;
        bool text, wholeLine;
    } cases[] = {
        {"caret only", "two", 1, 0, false, false},
        {"one character", "two", 0, 1, true, false},
        {"a whole line of one item", "one", 0, 3, true, true},
        {"start of a line only", "one", 0, 2, true, false},
        {"a line whose next item follows on it", "four", 0, 5, true, false},
        {"a line with a macro, whole", "four", 0, 12, true, true},
        {"two whole lines", "one", 0, 13, true, true},
        {"from inside a line", "ne", 0, 9, true, false},
    };
    for (const Case &c : cases) {
        RichDocument d;
        InsertPhraseText(d, QStringLiteral("one\ntwo three\nfour {#date}"), -1);
        CaretAt(d, QString::fromLatin1(c.marker), c.offset, c.length);
        EXPECT_EQ(HasTextSelection(d), c.text) << c.what;
        EXPECT_EQ(IsWholeLineSelection(d), c.wholeLine) << c.what;
    }
}

TEST_F(RichSelectionTest, TheSelectedPartWrittenOut)
{
    RichDocument d;
    InsertPhraseText(d, QStringLiteral("Dear {{Customer}}, {#date -f yyyy} and "), -1);
    QTextCharFormat bold = d.TextStyle(0);
    bold.setFontWeight(QFont::Bold);
    d.SetCurTextStyleNo(d.FindOrAddTextStyle(bold));
    d.InsertText(QStringLiteral("bold"));
    d.SetCurTextStyleNo(0);
    d.InsertText(QStringLiteral(" end"));

    // A macro and a label without formatting of their own.
    const int from = int(d.Document()->toPlainText().indexOf(QChar::ObjectReplacementCharacter));
    const int to = int(d.Document()->toPlainText().indexOf(QStringLiteral(" and")));
    d.Caret().setPosition(from);
    d.Caret().setPosition(to, QTextCursor::KeepAnchor);
    EXPECT_EQ(GetRichViewTextOnly(d), u"{{Customer}}, {#date -f yyyy}");
    EXPECT_FALSE(IsSelectionRichFormatted(d));
    RichDocument part;
    ASSERT_TRUE(LoadRichText(part, GetSelectionRVF(d), true));
    const TRichItemList items = RichItems(part.Document());
    ASSERT_EQ(items.size(), 3u) << RichItemDump(part.Document()).toStdString();
    EXPECT_EQ(items[0].StyleNo, rvsMacroLabel);
    EXPECT_EQ(items[0].Tag, u"{{Customer}}");
    EXPECT_EQ(items[1].Text, u", ");
    EXPECT_TRUE(IsMacroRunTag(items[2].Tag));
    const QByteArray rtf = GetSelectionRTF(d);
    EXPECT_TRUE(rtf.contains("\\{\\{Customer\\}\\}")) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains("Dear"));
    EXPECT_FALSE(GetSelectionHTML(d).contains("Dear"));

    // Reaching into the bold word.
    CaretAt(d, QStringLiteral(" and"), 0, 7);
    EXPECT_TRUE(IsSelectionRichFormatted(d));
    const QString html = QString::fromUtf8(GetSelectionHTML(d));
    EXPECT_TRUE(html.contains(QLatin1String("bo"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("end")));
    EXPECT_TRUE(html.contains(QLatin1String("font-weight"))) << html.toStdString();
}

TEST_F(RichSelectionTest, DeletingWholeLinesLeavesNoMacroTagForTyping)
{
    RichDocument src;
    InsertPhraseText(src, QStringLiteral("{#date -f yyyy}\nplain"), -1);
    for (const bool clear : {true, false}) {
        RichDocument d;
        ASSERT_TRUE(LoadRichText(d, GetRichViewRVF(src), true));
        d.Caret().setPosition(0);
        d.Caret().movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        ASSERT_EQ(Selected(d), u"{#date -f yyyy}");
        DeleteSelectionClearTags(d, clear);
        EXPECT_EQ(d.Document()->toPlainText(), u"\nplain");
        if (clear) {
            d.Caret().insertText(QStringLiteral("typed"));
            const TRichItemList items = RichItems(d.Document());
            EXPECT_EQ(items[0].Text, u"typed");
            EXPECT_TRUE(items[0].Tag.isEmpty()) << items[0].Tag.toStdString();
        }
    }
    // Part of a line: plainly deleted, the rest of the run keeps its tag.
    RichDocument d;
    ASSERT_TRUE(LoadRichText(d, GetRichViewRVF(src), true));
    d.Caret().setPosition(2);
    d.Caret().setPosition(6, QTextCursor::KeepAnchor);
    DeleteSelectionClearTags(d, true);
    EXPECT_TRUE(IsMacroRunTag(RichItems(d.Document())[0].Tag));
}

TEST_F(RichSelectionTest, StorableFormInOldPlainViewHasRuns)
{
    const QString typed = QStringLiteral("Hi {#date -f dd} {{Customer}} {{Other}}");
    for (const bool oldPlain : {true, false}) {
        RichMacroSettings().OldPlainView = oldPlain;
        RichDocument editor;
        editor.InsertText(typed); // shown as code, as that view shows it
        const QString shownBefore = RichItemDump(editor.Document());
        QByteArray rvf;
        ASSERT_TRUE(GetStorableRVF(editor, rvf));
        EXPECT_EQ(RichItemDump(editor.Document()), shownBefore) << "the editor keeps showing code";
        EXPECT_EQ(RichMacroSettings().OldPlainView, oldPlain);
        EXPECT_FALSE(RichMacroSettings().FullMacros);
        RichDocument stored;
        ASSERT_TRUE(LoadRichText(stored, rvf, true));
        int runs = 0, labels = 0;
        ForEachRichItem(stored.Document(), [&](const TRichItem &it) {
            runs += IsMacroRunTag(it.Tag);
            labels += it.IsLabel();
        });
        EXPECT_EQ(runs, oldPlain ? 1 : 0);
        EXPECT_EQ(labels, oldPlain ? 1 : 0) << "only known variables become labels";
        EXPECT_EQ(GetRichViewText(stored), typed);
    }
}

TEST_F(RichSelectionTest, HtmlToText)
{
    const QString noText =
        QStringLiteral("<html><head><script>alert(1)</script></head><body> </body></html>");
    struct Case {
        QString html;
        bool keep;
        QString text;
    } cases[] = {
        {QStringLiteral("<p>Hello <b>world</b></p>"), false, QStringLiteral("Hello world")},
        {QStringLiteral("a&nbsp;b &amp; &lt;c&gt;"), false, QStringLiteral("a b & <c>")},
        {QString::fromUtf8("<div>caf\xC3\xA9 \xE2\x82\xAC</div>"), false,
         QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")},
        {noText, true, noText},
        {noText, false, QString()},
        {QStringLiteral("<img src=\"file:///etc/hostname\">"), false, QString()},
        {QString(), true, QString()},
    };
    for (const Case &c : cases) {
        QString text = QStringLiteral("old");
        EXPECT_TRUE(HTMLToText(c.html, c.keep, text));
        EXPECT_EQ(text, c.text) << c.html.toStdString();
    }
}

TEST_F(RichSelectionTest, FontsReplacedThroughTheDocument)
{
    auto build = [](RichDocument &d) {
        QTextCharFormat times = d.TextStyle(0);
        times.setFontFamilies({QStringLiteral("Times New Roman")});
        times.setFontPointSize(12);
        InsertPhraseText(d, QStringLiteral("arial {{Customer}} "), -1);
        d.SetCurTextStyleNo(d.FindOrAddTextStyle(times));
        d.InsertText(QStringLiteral("times"));
    };
    // Family and size of each text item and label, in order.
    auto fonts = [](RichDocument &d) {
        QStringList out;
        ForEachRichItem(d.Document(), [&](const TRichItem &it) {
            const QTextCharFormat style = d.TextStyle(it.Format.intProperty(richprop::TextStyle));
            EXPECT_EQ(style.fontFamilies().toStringList(), it.Format.fontFamilies().toStringList())
                << "the style number follows the font";
            EXPECT_EQ(style.fontPointSize(), it.Format.fontPointSize());
            out << QStringLiteral("%1=%2 %3")
                       .arg(it.IsLabel() ? it.Tag : it.Text,
                            it.Format.fontFamilies().toStringList().value(0))
                       .arg(it.Format.fontPointSize());
        });
        return out.join(u'|');
    };
    struct Case {
        QString origName;
        int origSize;
        QString name;
        int size;
        bool changed;
        QString after;
    } cases[] = {
        {QString(), 0, QStringLiteral("Courier New"), 14, true,
         QStringLiteral("arial =Courier New 14|{{Customer}}=Courier New 14| times=Courier New 14")},
        {QStringLiteral("arial"), 10, QStringLiteral("Verdana"), 0, true,
         QStringLiteral(
             "arial =Verdana 10|{{Customer}}=Verdana 10| =Verdana 10|times=Times New Roman 12")},
        {QStringLiteral("Times New Roman"), 11, QStringLiteral("Verdana"), 9, false,
         QStringLiteral(
             "arial =Arial 10|{{Customer}}=Arial 10| =Arial 10|times=Times New Roman 12")},
        {QString(), 12, QString(), 8, true,
         QStringLiteral(
             "arial =Arial 10|{{Customer}}=Arial 10| =Arial 10|times=Times New Roman 8")},
        {QString(), 0, QString(), 0, false,
         QStringLiteral(
             "arial =Arial 10|{{Customer}}=Arial 10| =Arial 10|times=Times New Roman 12")},
    };
    for (const Case &c : cases) {
        RichDocument d;
        build(d);
        ASSERT_EQ(fonts(d),
                  u"arial =Arial 10|{{Customer}}=Arial 10| =Arial 10|times=Times New Roman 12");
        EXPECT_EQ(UpdateStyleReplace(d, c.origName, c.origSize, c.name, c.size), c.changed)
            << c.after.toStdString();
        EXPECT_EQ(fonts(d), c.after);
        EXPECT_EQ(GetRichViewText(d), u"arial {{Customer}} times");
    }
    RichDocument d;
    build(d);
    UpdateStyle(d, QStringLiteral("Verdana"), 11);
    EXPECT_EQ(fonts(d), u"arial =Verdana 11|{{Customer}}=Verdana 11| times=Verdana 11");
}

namespace
{

// Stored data holding one decimal list of Items (own start number Start, 0: none).
QByteArray ListData(const QStringList &Items, int Start = 0)
{
    RichDocument d;
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDecimal);
    lf.setIndent(1);
    if (Start > 0)
        lf.setProperty(richprop::ListStart, Start);
    for (int i = 0; i < Items.size(); ++i) {
        if (i == 0)
            d.Caret().createList(lf);
        else
            d.InsertParagraphBreak();
        d.InsertText(Items[i]);
    }
    return GetRichViewRVF(d);
}

// "text:number" of every paragraph; a paragraph outside lists has no number.
QString Numbering(QTextDocument *Doc)
{
    QStringList out;
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next()) {
        QString s = b.text();
        if (QTextList *l = b.textList())
            s += u':' +
                 QString::number(l->itemNumber(b) + l->format().intProperty(richprop::ListStart) +
                                 (l->format().hasProperty(richprop::ListStart) ? 0 : 1));
        out << s;
    }
    return out.join(u'|');
}

} // namespace

TEST_F(RichSelectionTest, AnInsertedListContinuesTheNumberingBeforeIt)
{
    struct Case {
        const char *what;
        bool listBefore;
        int fragmentStart;
        QString numbering;
    } cases[] = {
        {"continues", true, 0, QStringLiteral("a:1|b:2|between|c:3|d:4")},
        {"own start number kept", true, 7, QStringLiteral("a:1|b:2|between|c:7|d:8")},
        {"no list before", false, 0, QStringLiteral("between|c:1|d:2")},
    };
    for (const Case &c : cases) {
        RichDocument d;
        if (c.listBefore) {
            ASSERT_TRUE(
                LoadRichText(d, ListData({QStringLiteral("a"), QStringLiteral("b")}), true));
            d.Caret().movePosition(QTextCursor::End);
            d.Caret().insertBlock(QTextBlockFormat(), d.ItemFormat(0, QString()));
        }
        d.InsertText(QStringLiteral("between"));
        ASSERT_TRUE(InsertRVFWithListNumbering(
            d, ListData({QStringLiteral("c"), QStringLiteral("d")}, c.fragmentStart)));
        EXPECT_EQ(Numbering(d.Document()), c.numbering) << c.what;
        // The stored form keeps it.
        RichDocument again;
        ASSERT_TRUE(LoadRichText(again, GetRichViewRVF(d), true));
        EXPECT_EQ(Numbering(again.Document()), c.numbering) << c.what << " after storing";
    }
    RichDocument d;
    EXPECT_FALSE(InsertRVFWithListNumbering(d, QByteArray("not stored data")));
    EXPECT_TRUE(d.IsEmpty());
}

// A formatted phrase inserted by a macro of the output goes in as formatted
// text: its own macros evaluated, its list continuing the one before it.
TEST_F(RichSelectionTest, AnInsertedFormattedPhraseKeepsItsFormattingAndContinuesTheList)
{
    RichDocument outer;
    ASSERT_TRUE(LoadRichText(outer, ListData({QStringLiteral("a"), QStringLiteral("b")}), true));
    outer.Caret().movePosition(QTextCursor::End);
    outer.Caret().insertBlock(QTextBlockFormat(), outer.ItemFormat(0, QString()));
    InsertPhraseText(outer, QStringLiteral("{#insert -id 7}"), -1, true);
    RichDocument inner;
    ASSERT_TRUE(LoadRichText(inner, ListData({QStringLiteral("c"), QStringLiteral("d")}), true));
    inner.Caret().movePosition(QTextCursor::End);
    InsertPhraseText(inner, QStringLiteral(" {#date -f yyyy}"), -1, true);
    const QByteArray innerData = GetRichViewRVF(inner);
    TRichTextServices services;
    QStringList evaluated, inserted;
    const auto evaluate = [&](const QString &Macro) {
        evaluated << Macro;
        return QStringLiteral("2026");
    };
    const auto insertRich = [&](const QString &Macro) {
        inserted << Macro;
        return Macro.startsWith(u"{#insert") ? innerData : QByteArray();
    };
    QString plain, html;
    QByteArray rtf;
    ASSERT_TRUE(
        services.EvaluateRich(GetRichViewRVF(outer), evaluate, 0, plain, rtf, html, insertRich));
    EXPECT_EQ(inserted,
              QStringList({QStringLiteral("{#insert -id 7}"), QStringLiteral("{#date -f yyyy}")}));
    EXPECT_EQ(evaluated, QStringList{QStringLiteral("{#date -f yyyy}")});
    RichDocument out;
    ASSERT_TRUE(LoadRichText(out, rtf, false));
    EXPECT_EQ(Numbering(out.Document()), QStringLiteral("a:1|b:2|c:3|d 2026:4"));
    // Without a document for it the insert is evaluated as text.
    evaluated.clear();
    ASSERT_TRUE(services.EvaluateRich(GetRichViewRVF(outer), evaluate, 0, plain, rtf, html));
    EXPECT_EQ(evaluated, QStringList{QStringLiteral("{#insert -id 7}")});
    EXPECT_EQ(plain, QStringLiteral("a\r\nb\r\n2026"));
}
