// Conversions between the stored formatted form, plain text, RTF and HTML.

#include "foundation/macro_crypt.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_rewriting.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macroforms/richtext/rich_text_services.h"
#include "macroforms/richtext/rich_xml.h"
#include "foundation/logger.h"
#include "macros/macro_cipher.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace bvx;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to stand in the
// namespace of QString. These macros open that namespace when Qt is built with one and expand to
// nothing otherwise. A failed EXPECT_EQ then shows the string as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace
{

// The conversions read process-wide state: a hook that answers whether a variable name is known,
// and one settings object. The fixture sets both up before each test, so no test depends on what
// an earlier one left there.
class RichConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The comparison is case-sensitive: Customer is a known variable here, customer is not.
        // Tests that write {{customer}} or {{CUSTOMER}} therefore also exercise names this hook
        // does not confirm.
        FindMacroVariableHook = [](const QString &n) { return n == u"Count" || n == u"Customer"; };
        // A fresh settings object also drops LastRichLoadError, so an error text seen in a test
        // comes from a load in that same test.
        RichMacroSettings() = TRichMacroSettings();
    }
    // The hook is global and outlives the test object, so it is taken back here rather than left
    // set for whatever runs next in the process.
    void TearDown() override { FindMacroVariableHook = nullptr; }
};

// Encodes a plain picture in memory and returns the PNG file bytes, the form InsertPicture takes
// together with the format name. Callers choose the size, since some of them check for it in the
// result.
QByteArray Png(int w, int h)
{
    // QImage leaves new pixels uninitialised; without the fill below, the encoded bytes could
    // differ from run to run.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray png;
    // The buffer writes straight into png through the pointer, so png has to live as long as the
    // buffer does.
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

// A document with every kind of item: runs, both labels, a comment, a table,
// a picture and an embedded drop-down.
void FillEverything(RichDocument &d)
{
    // One phrase text yields several kinds of item: {{Customer}} a variable label, the (* *) part
    // a comment, the insert macro a label with the caption Total, and {{Count}} a variable inside
    // the text of another macro.
    InsertPhraseText(d, QStringLiteral("Dear {{Customer}} (* internal *)\n{#insert -variablename Total -id 1}: {#if {{Count}} > 1}many{#endif}\n"), -1);
    // This is a reference to the document's own caret, not a copy. Assigning to c or moving it
    // below changes where the next InsertPhraseText and InsertPicture write.
    QTextCursor &c = d.Caret();
    QTextTable *t = c.insertTable(2, 2);
    // Row 0 becomes a single cell two columns wide, so the round trip has to keep a span as well.
    // Row 1 keeps two cells, and cellAt(1, 1) is the lower right one.
    t->mergeCells(0, 0, 1, 2);
    c = t->cellAt(1, 1).firstCursorPosition();
    InsertPhraseText(d, QStringLiteral("cell {#date}"), -1);
    // lastPosition is the last position still inside the table, so one more step leaves it.
    // Without the step the picture and the drop-down would land in the last cell.
    c.setPosition(t->lastPosition() + 1);
    // An ASSERT macro returns from the function it stands in, which must therefore be void. When
    // it fails here, the calling test still goes on with a partly filled document.
    ASSERT_TRUE(d.InsertPicture(Png(40, 20), QStringLiteral("png"), 0, 0));
    // An embedded control is one object replacement character whose format says the rest: the
    // object type marks it as a control, two properties hold its class and its settings, and the
    // tag is the macro it stands for.
    QTextCharFormat ctl = d.ItemFormat(0, QStringLiteral("{#formcombo -name x}"));
    ctl.setObjectType(kRichControlObject);
    ctl.setProperty(richprop::ControlClass, QStringLiteral("TComboBoxEx"));
    ctl.setProperty(richprop::ControlProps, QStringLiteral("Items=a,b"));
    c.insertText(QString(QChar::ObjectReplacementCharacter), ctl);
}

} // namespace

// Writes the filled document in its stored form, loads that into a second document and compares
// item dumps. A dump lists items with their tags and captions, so a lost item or attribute shows
// up as a text difference.
TEST_F(RichConversionTest, NativeRoundTripKeepsEveryItem)
{
    RichDocument d;
    FillEverything(d);
    const QString dump = RichItemDump(d.Document());
    // Checked before the round trip, because two dumps that both lack an item would still compare
    // equal.
    EXPECT_TRUE(dump.contains(QLatin1String("label -221 caption=Total tag={#insert -variablename Total -id 1}")));
    EXPECT_TRUE(dump.contains(QLatin1String("control TComboBoxEx tag={#formcombo -name x} [Items=a,b]")));
    const QByteArray rvf = GetRichViewRVF(d);
    RichDocument back;
    ASSERT_TRUE(LoadRichText(back, rvf, true));
    EXPECT_EQ(RichItemDump(back.Document()).toStdString(), dump.toStdString());
    // The program's own document passes the foreign-RTF conversion unchanged.
    QByteArray again;
    ASSERT_TRUE(RTFToRVF(rvf, nullptr, again));
    EXPECT_EQ(again, rvf);
}

TEST_F(RichConversionTest, ForeignRtfGetsMacroItems)
{
    // The braces of both macros are escaped as RTF requires, and the variable sits in a bold group
    // while the date macro does not. The conversion has to find macros in the decoded text, not in
    // the RTF source.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Dear {\\b \\{\\{Customer\\}\\}}, "
                           "\\{#date -f dd\\}\\par}";
    QByteArray rvf;
    ASSERT_TRUE(RTFToRVF(rtf, nullptr, rvf));
    RichDocument d;
    ASSERT_TRUE(LoadRichText(d, rvf, true));
    const QString dump = RichItemDump(d.Document());
    // The variable turns into a label that keeps the bold and the Arial of the text it replaces.
    // The RTF names no font size; 10 is the expected result.
    EXPECT_TRUE(dump.contains(QLatin1String("label -220 caption=Customer tag={{Customer}} {Arial 10 b"))) << dump.toStdString();
    // The date macro stays a text run, which the dump shows in quotes, and does not become a
    // label.
    EXPECT_TRUE(dump.contains(QLatin1String("\"{#date -f dd}\""))) << dump.toStdString();
    QString text;
    ASSERT_TRUE(RVFToText(rvf, text));
    // The label goes back to {{Customer}} in plain text, and the closing \par adds no line break
    // at the end.
    EXPECT_EQ(text, u"Dear {{Customer}}, {#date -f dd}");
}

TEST_F(RichConversionTest, RvfToRtfDropsPicturesAndCanEncipher)
{
    RichDocument d;
    InsertPhraseText(d, QStringLiteral("See {#msgbox secret words} and {#calc 1 + 2 -variablename Sum}"), -1);
    // The picture is there so that the missing \pict below proves something: without it the check
    // would pass for a converter that copies pictures.
    ASSERT_TRUE(d.InsertPicture(Png(10, 10), QStringLiteral("png"), 0, 0));
    const QByteArray rvf = GetRichViewRVF(d);
    QByteArray plainRtf, cipherRtf;
    ASSERT_TRUE(RVFToRTF(rvf, false, plainRtf));
    // The second argument turns enciphering on. Both calls start from the same stored bytes, so
    // the two outputs differ through that flag.
    ASSERT_TRUE(RVFToRTF(rvf, true, cipherRtf));
    EXPECT_FALSE(plainRtf.contains("\\pict"));
    EXPECT_FALSE(plainRtf.contains("bvxlb"));
    EXPECT_TRUE(plainRtf.contains("\\{#calc 1 + 2 -variablename Sum\\}")) << plainRtf.toStdString();
    // The macro's parameters must not be readable in the enciphered form. The round trip below
    // shows they are still there: RTFToText reads the text and DecryptMacroParams restores the
    // original wording.
    EXPECT_FALSE(cipherRtf.contains("1 + 2"));
    QString text;
    ASSERT_TRUE(RTFToText(cipherRtf, text));
    EXPECT_EQ(DecryptMacroParams(text),
              u"See {#msgbox secret words} and {#calc 1 + 2 -variablename Sum}");
}

TEST_F(RichConversionTest, SmallConversions)
{
    QByteArray rvf;
    // TextToRVF parses the text as a phrase, so the comment becomes an item of its own, and
    // RVFToText leaves it out. The blank before the comment is ordinary text and stays, giving "a
    // b" rather than "ab".
    ASSERT_TRUE(TextToRVF(QStringLiteral("a (* gone *)b {#date}"), rvf));
    QString text;
    ASSERT_TRUE(RVFToText(rvf, text));
    EXPECT_EQ(text, u"a b {#date}");

    QImage wide(2000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::white);
    // A picture wider than the given width is scaled down with its proportions kept: 2000x1000
    // with a width of 600 is stored as 590x295, ten pixels under the limit and still two to one.
    ASSERT_TRUE(PictureToRVF(wide, 600, 96, rvf));
    RichDocument d;
    ASSERT_TRUE(LoadRichText(d, rvf, true));
    EXPECT_TRUE(RichItemDump(d.Document()).contains(QLatin1String("picture -3 590x295 png")));

    // Two blanks lead, one follows the word, and the two \r\n pairs count as two breaks, not as
    // four characters. The string is trimmed in place and the counts let a caller put the
    // surroundings back.
    QString t = QStringLiteral("  abc \r\n\r\n");
    int lead = 0, trail = 0, breaks = 0;
    TrimTextForPaste(t, lead, trail, breaks);
    EXPECT_EQ(t, u"abc");
    EXPECT_EQ(lead, 2);
    EXPECT_EQ(trail, 1);
    EXPECT_EQ(breaks, 2);

    QString out;
    // Three cases in one text: the nested {#a {#b}} is replaced once as a whole, the form behind
    // three backslashes is escaped and stays, and {#d has no closing brace, so it stays too.
    ReplaceMacrosInText(QStringLiteral("x {#a {#b}} y \\\\\\{#c} {#d"), QStringLiteral("_"), out);
    EXPECT_EQ(out, u"x _ y \\\\\\{#c} {#d");
}

TEST_F(RichConversionTest, LoadFailuresKeepDataAndSayWhy)
{
    RichDocument d;
    InsertPhraseText(d, QStringLiteral("keep"), -1);
    const QString before = RichItemDump(d.Document());
    // Empty data counts as a successful load that changes nothing, not as a request to clear the
    // document.
    EXPECT_TRUE(LoadRichText(d, QByteArray(), true));
    EXPECT_EQ(RichItemDump(d.Document()), before);
    const QByteArray foreign("-8 1 3\r\n0 0 0 0 0\r\nbinary");
    // The reason for a failed load is not returned; it is left in the shared settings object,
    // where the next line reads it.
    EXPECT_FALSE(LoadRichText(d, foreign, true));
    EXPECT_TRUE(RichMacroSettings().LastRichLoadError.contains(QLatin1String("binary format")));
    QString text = QStringLiteral("old");
    // A failed text conversion empties its output, so "old" must not survive for a caller to
    // mistake for the result.
    EXPECT_FALSE(RVFToText(foreign, text));
    EXPECT_TRUE(text.isEmpty());
    QByteArray rvf = foreign;
    // This function works in place, so the rule on failure is the opposite one: the bytes stay
    // exactly as they were, even though the callback would report a change for whatever it is
    // given.
    EXPECT_FALSE(ReplaceMacroTextsInRVF(rvf, [](QString &) { return true; }));
    EXPECT_EQ(rvf, foreign);
    // 0x41 has two bits set, so two messages come out one after the other. Both end with a comma
    // and a blank, and the last pair is not trimmed.
    EXPECT_EQ(GetRVFWarningsText(0x41), QStringLiteral("Picture of unknown/unregistered type (use RegisterClass), "
                                                        "Invalid picture data (was replaced with RVStyle.InvalidPicture.Graphic), "));
}

TEST_F(RichConversionTest, HtmlExportAndImport)
{
    RichDocument d;
    // The <b> here is text the user typed, not markup. It has to leave as &lt;b&gt; and come back
    // as the same three characters, without turning anything bold.
    InsertPhraseText(d, QStringLiteral("caf\u00e9 \u20ac <b>"), -1);
    ASSERT_TRUE(d.InsertPicture(Png(8, 8), QStringLiteral("png"), 0, 0));
    const QByteArray rvf = GetRichViewRVF(d);
    QByteArray html;
    ASSERT_TRUE(RVFToHTML(rvf, html));
    const QString h = QString::fromUtf8(html);
    EXPECT_TRUE(h.contains(QStringLiteral("caf\u00e9 \u20ac &lt;b&gt;"))) << h.toStdString();
    // The picture went in as PNG, but the export embeds it as JPEG within the page, so the HTML
    // needs no separate picture file.
    EXPECT_TRUE(h.contains(QLatin1String("data:image/jpeg;base64,")));
    EXPECT_FALSE(h.contains(QLatin1String("rtf_")));

    QByteArray back;
    // The three bytes put in front are the UTF-8 byte order mark. The import must consume them;
    // otherwise the text would begin with an invisible U+FEFF, which the last check of this part
    // looks for.
    ASSERT_TRUE(HTMLToRVF("\xEF\xBB\xBF" + html, back));
    QByteArray html2;
    ASSERT_TRUE(RVFToHTML(back, html2));
    EXPECT_TRUE(QString::fromUtf8(html2).contains(QStringLiteral("caf\u00e9 \u20ac &lt;b&gt;")));
    QString text;
    ASSERT_TRUE(RVFToText(back, text));
    EXPECT_FALSE(text.startsWith(QChar(0xFEFF)));

    // The clipboard's HTML; without HTML nothing is converted.
    QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
    // Filled beforehand to show that the output is emptied when the clipboard holds no HTML, as
    // with the plain text set above.
    QByteArray pasted("stale");
    EXPECT_FALSE(HTMLClipboardToRVF(pasted));
    EXPECT_TRUE(pasted.isEmpty());
    auto *data = new QMimeData;
    data->setHtml(QString::fromUtf8(html));
    // The clipboard takes ownership of the object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(HTMLClipboardToRVF(pasted));
    ASSERT_TRUE(RVFToText(pasted, text));
    EXPECT_EQ(text, QStringLiteral("caf\u00e9 \u20ac <b>")) << text.toStdString();
    ASSERT_TRUE(RVFToHTML(pasted, html2));
    EXPECT_TRUE(html2.contains("data:image/jpeg;base64,"));
}

TEST_F(RichConversionTest, RichFormattedOnlyForRealFormatting)
{
    RichDocument runs;
    // Macro runs, a variable label and a comment differ from plain text in their styles, but they
    // come from the phrase syntax itself and must not count as formatting. A picture or a bold
    // word, tested below, does.
    InsertPhraseText(runs, QStringLiteral("a {#date} {{Customer}} (* c *)"), -1);
    EXPECT_FALSE(IsRichFormatted(runs, 0));
    RichDocument pic;
    pic.InsertText(QStringLiteral("x"));
    ASSERT_TRUE(pic.InsertPicture(Png(4, 4), QStringLiteral("png"), 0, 0));
    EXPECT_TRUE(IsRichFormatted(pic, 0));
    RichDocument bold;
    QTextCharFormat b = bold.TextStyle(0);
    b.setFontWeight(QFont::Bold);
    // FindOrAddTextStyle returns the number of the style, and SetCurTextStyleNo makes it the one
    // the next InsertText writes with.
    bold.SetCurTextStyleNo(bold.FindOrAddTextStyle(b));
    bold.InsertText(QStringLiteral("x"));
    EXPECT_TRUE(IsRichFormatted(bold, 0));
}

TEST_F(RichConversionTest, CallbacksPerRunLineAndPerMacro)
{
    RichDocument d;
    InsertPhraseText(d, QStringLiteral("x {#msgbox a\nb\nc} y {#date}"), -1);
    QStringList lines;
    // This variant calls back per text item, so the macro with two line breaks arrives as three
    // pieces. The words x and y belong to no macro and are not passed. Returning false means the
    // text is left alone.
    ReplaceItemTexts(d, [&](QString &t) {
        lines << t;
        return false;
    });
    EXPECT_EQ(lines, QStringList({QStringLiteral("{#msgbox a"), QStringLiteral("b"), QStringLiteral("c}"),
                                  QStringLiteral("{#date}")}));
    QByteArray rvf = GetRichViewRVF(d);
    const QByteArray stored = rvf;
    QStringList macros;
    // The variant for stored bytes joins the pieces first: the same macro arrives whole, with \r
    // between its lines. Since no call returns true, the function returns false and the bytes stay
    // identical.
    EXPECT_FALSE(ReplaceMacroTextsInRVF(rvf, [&](QString &t) {
        macros << t;
        return false;
    }));
    EXPECT_EQ(macros, QStringList({QStringLiteral("{#msgbox a\rb\rc}"), QStringLiteral("{#date}")}));
    EXPECT_EQ(rvf, stored);
    // One changed macro is enough for the result to be true. The multi-line macro, declined by the
    // callback, must come out whole: its breaks are \r in the callback but \r\n in plain text.
    EXPECT_TRUE(ReplaceMacroTextsInRVF(rvf, [](QString &t) {
        if (t != u"{#date}")
            return false;
        t = QStringLiteral("{#time}");
        return true;
    }));
    QString text;
    ASSERT_TRUE(RVFToText(rvf, text));
    EXPECT_EQ(text, u"x {#msgbox a\r\nb\r\nc} y {#time}");
}

TEST_F(RichConversionTest, RenameThroughLabelsAndRuns)
{
    RichDocument d;
    InsertPhraseText(d, QStringLiteral("Hi {{Customer}} {#if {{customer}} = x}{{Count}}"), -1);
    QByteArray rich = GetRichViewRVF(d);
    // The variable occurs as a label and, in lower case, inside the condition of the {#if}. Both
    // are renamed, so the search ignores case; {{Count}} is not in the map and stays.
    ASSERT_TRUE(RenameVariableRefsInRich(rich, true, {{QStringLiteral("Customer"), QStringLiteral("Client")}}));
    QString text;
    ASSERT_TRUE(RVFToText(rich, text));
    EXPECT_EQ(text, u"Hi {{Client}} {#if {{Client}} = x}{{Count}}");
    EXPECT_FALSE(RenameVariableRefsInRich(rich, true, {{QStringLiteral("Nobody"), QStringLiteral("X")}}));
}

TEST_F(RichConversionTest, LiteralTextHoldsNoMacroItem)
{
    RichDocument d;
    InsertPhraseText(d, QStringLiteral("Hi {{Customer}} {#date}"), -1);
    QByteArray lit;
    ASSERT_TRUE(MakeRichTextLiteral(GetRichViewRVF(d), true, lit));
    RichDocument back;
    ASSERT_TRUE(LoadRichText(back, lit, true));
    // Looking at the text alone would not do: an item can read like plain text and still carry a
    // macro tag that brings it to life when the phrase is used.
    for (const TRichItem &it : RichItems(back.Document())) {
        EXPECT_FALSE(it.IsLabel());
        EXPECT_FALSE(IsMacroTag(it.Tag));
    }
    // The expected text is built with the program's own EscapeMacroText, so this test checks which
    // parts are escaped and does not fix the escape characters themselves.
    QString ref = QStringLiteral("{{Customer}}"), macro = QStringLiteral("{#date}");
    EscapeMacroText(ref);
    EscapeMacroText(macro);
    EXPECT_EQ(GetRichViewText(back), QStringLiteral("Hi ") + ref + u' ' + macro);
}

TEST_F(RichConversionTest, ReencodeVisitsRunsAndLocalLabels)
{
    RichDocument d;
    InsertPhraseText(d, QStringLiteral("a {{Customer}} {#msgbox x\ny} {#calc 2 -variablename Sum} b"), -1);
    QByteArray rvf = GetRichViewRVF(d);
    const QByteArray stored = rvf;
    QStringList seen;
    // The two lines of the msgbox macro come as separate runs and the calc label as one text. The
    // {{Customer}} label is not visited, because it holds a variable reference and no macro.
    EXPECT_FALSE(ReencodeRVFMacros(rvf, [&](QString &t) {
        seen << t;
        return false;
    }));
    EXPECT_EQ(seen, QStringList({QStringLiteral("{#msgbox x"), QStringLiteral("y}"),
                                 QStringLiteral("{#calc 2 -variablename Sum}")}));
    EXPECT_EQ(rvf, stored);
    // The callback reports a change for every piece, even for "y}", which it leaves as it was. In
    // the calc macro 2 becomes 3, which shows that a label's stored macro is rewritten too.
    EXPECT_TRUE(ReencodeRVFMacros(rvf, [](QString &t) {
        t.replace(u'2', u'3');
        t.replace(QStringLiteral("{#msgbox x"), QStringLiteral("{#msgbox z"));
        return true;
    }));
    QString text;
    ASSERT_TRUE(RVFToText(rvf, text));
    EXPECT_EQ(text, u"a {{Customer}} {#msgbox z\r\ny} {#calc 3 -variablename Sum} b");
    // Data the program cannot read stays as it is.
    for (QByteArray bad : {QByteArray("-8 binary"), QByteArray("{\\rtf1 \\uc9 x}")}) {
        const QByteArray before = bad;
        // The callback would accept anything, so the false result comes from the data being
        // unreadable and not from the callback.
        EXPECT_FALSE(ReencodeRVFMacros(bad, [](QString &) { return true; }));
        EXPECT_EQ(bad, before);
    }
}

TEST_F(RichConversionTest, XmlFormForTranslation)
{
    RichDocument d;
    InsertPhraseText(d, QStringLiteral("Hello {{Customer}}, {#msgbox Good morning -title Hi} bye"), -1);
    const QByteArray rvf = GetRichViewRVF(d);
    QByteArray xml;
    ASSERT_TRUE(RVFToXML(rvf, QStringLiteral("macro"), xml));
    const QString x = QString::fromUtf8(xml);
    EXPECT_TRUE(x.contains(QLatin1String("br=\"0\">{{Customer}}</macro>"))) << x.toStdString();
    // A macro is cut into code and wording: names and switches go into macro elements, while the
    // message and the title go into text elements. A translator can then change the wording
    // without touching the code.
    EXPECT_TRUE(x.contains(QLatin1String("{#msgbox </macro><text>Good morning </text><macro>-title</macro><text> Hi</text><macro>}</macro>"))) << x.toStdString();
    EXPECT_TRUE(x.contains(QLatin1String("<style no=\"0\"")));

    // Unchanged XML gives the phrase back.
    QByteArray back;
    // The XML alone is not enough: the original stored form is passed as well, and the translation
    // is merged into it.
    ASSERT_TRUE(XMLToRVF(xml, rvf, back));
    QString text;
    ASSERT_TRUE(RVFToText(back, text));
    EXPECT_EQ(text, u"Hello {{Customer}}, {#msgbox Good morning -title Hi} bye");
    RichDocument b;
    ASSERT_TRUE(LoadRichText(b, back, true));
    EXPECT_TRUE(RichItemDump(b.Document()).contains(QLatin1String("label -220 caption=Customer")));

    // Translated literals come back inside the macro; injected code stays text.
    QByteArray translated = QByteArray(xml).replace("Good morning", "Guten Morgen").replace("bye", "tsch\xc3\xbcss {#shell rm}");
    ASSERT_TRUE(XMLToRVF(translated, rvf, back));
    ASSERT_TRUE(RVFToText(back, text));
    EXPECT_TRUE(text.contains(QStringLiteral("{#msgbox Guten Morgen -title Hi}"))) << text.toStdString();
    // A macro typed into the translation must not become a live one. Each of its braces gets three
    // backslashes in front, the same escape used elsewhere for literal macro text.
    EXPECT_TRUE(text.contains(QStringLiteral("tsch\u00fcss \\\\\\{#shell rm\\\\\\}"))) << text.toStdString();

    // A changed macro structure or invalid XML gives nothing and one log line.
    const bool wasActive = Log.Active(), wasMemory = LoggerMemoryMode;
    LoggerMemoryMode = true;
    Log.SetActive(true);
    // The log may already hold lines, so the count is taken first and the check below looks at
    // what was added after it.
    const qsizetype before = Log.LogStrings().size();
    // The three inputs fail for different reasons: a macro renamed in the code part, elements left
    // open, and a document type with an entity. The xml is copied because replace changes its
    // array in place.
    for (const QByteArray &bad : {QByteArray(xml).replace("msgbox", "shell"), QByteArray("<richdoc><para>"),
                                  QByteArray("<!DOCTYPE x [<!ENTITY a \"b\">]><richdoc>&a;</richdoc>")}) {
        QByteArray out = "kept";
        EXPECT_FALSE(XMLToRVF(bad, rvf, out)) << bad.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
    const QStringList lines = Log.LogStrings().mid(before);
    EXPECT_EQ(lines.filter(QStringLiteral("XMLtoRVF Error [2]: ")).size(), 3) << lines.join(u'\n').toStdString();
    // Logging state is shared by the process, so it is put back. The checks above are EXPECT, not
    // ASSERT, so a failure among them does not skip this step.
    Log.SetActive(wasActive);
    LoggerMemoryMode = wasMemory;
}

TEST_F(RichConversionTest, VariableReferencesBecomeEmbedMacros)
{
    const QString embed = QStringLiteral("{#embed -id P1 -variablename Customer}");
    RichDocument d;
    InsertPhraseText(d, QStringLiteral("Dear {{Customer}}, {#if {{Count}} > 1}many{#endif} "
                                       "{#insert -id 7 -variablename x -text {{customer}}}"),
                     -1);
    // This item carries a variable tag directly instead of being parsed into a label, so the
    // conversion has to recognise it by a different route than the {{Customer}} above.
    d.InsertText(QStringLiteral("{{CUSTOMER}}"), VarTag()); // a legacy variable item
    QByteArray rich = GetRichViewRVF(d);
    // The map key is in lower case, yet it has to match Customer, customer and CUSTOMER in the
    // document.
    const std::map<QString, QString> embeds{{QStringLiteral("customer"), embed}};
    EXPECT_FALSE(ConvertVariablesToEmbeds(rich, true, {{QStringLiteral("nobody"), embed}}));
    ASSERT_TRUE(ConvertVariablesToEmbeds(rich, true, embeds));

    RichDocument back;
    ASSERT_TRUE(LoadRichText(back, rich, true));
    // The variable's label is now a local macro label of the embed macro with
    // the macro's colour; the other variable keeps its label.
    std::vector<std::pair<int, QString>> labels;
    QString legacyTag;
    ForEachRichItem(back.Document(), [&](const TRichItem &it) {
        if (it.IsLabel())
            labels.push_back({it.StyleNo, it.Tag});
        if (it.Kind == TRichItemKind::Text && it.Text == embed)
            legacyTag = it.Tag;
    });
    // ASSERT stops the test here when the count is wrong, since the lines below index the vector
    // without a check of their own.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0], std::make_pair(rvsMacroLabelLocal, embed));
    EXPECT_EQ(labels[1], std::make_pair(rvsMacroLabel, QStringLiteral("{{Count}}")));
    // The reference sat inside the insert macro's parameters, so the embed macro is now nested
    // there and the label's tag has to hold the entire new text.
    EXPECT_EQ(labels[2], std::make_pair(rvsMacroLabelLocal,
                                        QStringLiteral("{#insert -id 7 -variablename x -text ") + embed + u'}'));
    // The legacy item is a whole macro run and stays one through the display update.
    EXPECT_TRUE(IsMacroRunTag(legacyTag)) << legacyTag.toStdString();
    EXPECT_EQ(legacyTag.mid(8, 1), u"1");
    // The display update may rewrite items, so the text is read after it: the converted macros
    // have to survive that pass unchanged.
    UpdateMacroDisplay(back);
    QString text;
    ASSERT_TRUE(RVFToText(GetRichViewRVF(back), text));
    // A single arg call replaces every %1, so the same embed macro fills all three places.
    EXPECT_EQ(text, QStringLiteral("Dear %1, {#if {{Count}} > 1}many{#endif} "
                                   "{#insert -id 7 -variablename x -text %1}%1")
                        .arg(embed));
}

TEST_F(RichConversionTest, EscapedMacroSyntaxGoesOutAsTextInItsFormatting)
{
    struct Case {
        const char *name;
        QString bold;  // written bold first
        QString plain; // then as phrase text in the plain style
        QString out;   // the plain output
        QString boldOut; // the bold part of the formatted output: a replaced
                         // form takes the format of its first character
        bool asText = false; // the plain part typed as text, not parsed as phrase text
    };
    const Case cases[] = {
        {"escaped macro", QStringLiteral("\\\\\\{#date\\\\\\}"), QStringLiteral(" now"),
         QStringLiteral("{#date} now"), QStringLiteral("{#date}")},
        {"escaped comment", QString(), QStringLiteral("a \\(* b \\*) c"), QStringLiteral("a (* b *) c"),
         QString()},
        {"escaped variable", QStringLiteral("\\{{name\\}}"), QString(), QStringLiteral("{{name}}"),
         QStringLiteral("{{name}}")},
        {"escape across a change of format", QStringLiteral("x\\\\"), QStringLiteral("\\{#y\\\\\\}"),
         QStringLiteral("x{#y}"), QStringLiteral("x{#"), true},
        {"a single backslash stays", QString(), QStringLiteral("C:\\{#z}"), QStringLiteral("C:\\Z"), QString()},
    };
    TRichTextServices services;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RichDocument d;
        if (c.asText)
            d.InsertText(c.plain);
        else if (!c.plain.isEmpty())
            InsertPhraseText(d, c.plain, 0);
        // The plain part is already in the document, so the caret goes back to the start and the
        // bold part is written in front of it.
        if (!c.bold.isEmpty()) {
            QTextCharFormat bold = d.TextStyle(0);
            bold.setFontWeight(QFont::Bold);
            d.SetCurTextStyleNo(d.FindOrAddTextStyle(bold));
            d.Caret().movePosition(QTextCursor::Start);
            d.InsertText(c.bold);
        }
        QStringList asked;
        QString plain, html;
        QByteArray rtf;
        ASSERT_TRUE(services.EvaluateRich(
            GetRichViewRVF(d),
            [&asked](const QString &Macro) {
                asked << Macro;
                return QStringLiteral("Z");
            },
            0, plain, rtf, html));
        // Trimmed because a line break at the end of the output is of no interest here.
        EXPECT_EQ(plain.trimmed(), c.out);
        // Only the real macro ran.
        EXPECT_EQ(asked.size(), c.out.contains(u'Z') ? 1 : 0) << asked.join(u'|').toStdString();
        RichDocument out;
        ASSERT_TRUE(LoadRichText(out, rtf, false));
        EXPECT_EQ(out.Document()->toPlainText().trimmed(), c.out);
        QString boldText;
        // The bold text is gathered over all items, as the output may split it into several runs.
        // Cases without a bold part expect an empty string.
        ForEachRichItem(out.Document(), [&boldText](const TRichItem &it) {
            if (it.HasText() && it.Format.fontWeight() == QFont::Bold)
                boldText += it.Text;
        });
        EXPECT_EQ(boldText, c.boldOut);
        // Reading the HTML back through Qt decodes its entities, so the same expected text serves
        // all three outputs.
        QTextDocument fromHtml;
        fromHtml.setHtml(html);
        EXPECT_EQ(fromHtml.toPlainText().trimmed(), c.out);
    }
}

TEST_F(RichConversionTest, EvaluatedOutputKeepsTheFormattingAroundMacros)
{
    RichDocument d;
    QTextCharFormat bold = d.TextStyle(0);
    bold.setFontWeight(QFont::Bold);
    d.SetCurTextStyleNo(d.FindOrAddTextStyle(bold));
    d.InsertText(QStringLiteral("Formatted"));
    // Back to the plain style, so that the bold covers the one word and a spread of it in the
    // output would be noticed.
    d.SetCurTextStyleNo(0);
    InsertPhraseText(d, QStringLiteral(" {#date -f yyyy} text (* note *){{Customer}} {#if {{Count}} > 1 -then\nmany}."),
                     -1, true);
    TRichTextServices services;
    QStringList asked;
    QString plain, html;
    QByteArray rtf;
    // The evaluator records its input and returns a value per macro. The last value holds a \r, to
    // show that a line break inside a result reaches the plain output as \r\n.
    const auto evaluate = [&](const QString &Macro) {
        asked << Macro;
        return Macro.startsWith(u"{#date") ? QStringLiteral("2026")
               : Macro == u"{{Customer}}"  ? QStringLiteral("ACME")
                                           : QStringLiteral("two\rlines");
    };
    ASSERT_TRUE(services.EvaluateRich(GetRichViewRVF(d), evaluate, 0, plain, rtf, html));
    // Each macro once, whole (a label inside a macro goes with it), in order;
    // the comment goes without a word.
    EXPECT_EQ(asked, QStringList({QStringLiteral("{#date -f yyyy}"), QStringLiteral("{{Customer}}"),
                                  QStringLiteral("{#if {{Count}} > 1 -then\rmany}")}));
    EXPECT_EQ(plain, QStringLiteral("Formatted 2026 text ACME two\r\nlines."));
    // The bold word stays bold in both formatted outputs; no macro item is left.
    RichDocument out;
    ASSERT_TRUE(LoadRichText(out, rtf, false));
    bool boldWord = false, anyTag = false;
    ForEachRichItem(out.Document(), [&](const TRichItem &it) {
        boldWord = boldWord || (it.Text.startsWith(u"Formatted") && it.Format.fontWeight() == QFont::Bold);
        // An item with a tag or a label would mean that a macro reached the finished output still
        // marked as one.
        anyTag = anyTag || !it.Tag.isEmpty() || it.IsLabel();
    });
    EXPECT_TRUE(boldWord);
    EXPECT_FALSE(anyTag);
    EXPECT_TRUE(html.contains(u"font-weight")) << html.toStdString();
    EXPECT_TRUE(html.contains(u"ACME"));
    // All upper case when asked.
    ASSERT_TRUE(services.EvaluateRich(GetRichViewRVF(d), evaluate, 2, plain, rtf, html));
    // Mode 2 changes the case of typed text and macro results alike, so it has to act after the
    // macros are replaced.
    EXPECT_EQ(plain, QStringLiteral("FORMATTED 2026 TEXT ACME TWO\r\nLINES."));
    EXPECT_FALSE(services.EvaluateRich(QByteArray("not a document"), evaluate, 0, plain, rtf, html));
    // All three outputs still held the results of the call before, so this shows that a failure
    // empties them.
    EXPECT_TRUE(plain.isEmpty() && rtf.isEmpty() && html.isEmpty());
}
