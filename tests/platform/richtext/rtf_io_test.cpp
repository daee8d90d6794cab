/*
 * Feeds RTF fixtures, short RTF strings and documents built by hand through ReadRTF, WriteRTF and
 * the plain text and HTML writers, and imports HTML with SetHtml. RichItemDump is the yardstick:
 * it turns a document's items into text, and two documents count as equal when their dumps are.
 * Round trips compare whole dumps, while expected parts are looked up as substrings and leave the
 * rest of the dump open. A change to the dump's wording therefore breaks many of these tests at
 * once.
 */
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include "../../support/test_paths.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextList>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Uses EXPECT because an ASSERT cannot stand in a function that returns a value. A file that does
// not open marks the test as failed and gives an empty array.
QByteArray Fixture(const QString &name)
{
    QFile f(test::FixturePath(QStringLiteral("rtf/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

QString Dump(const RichDocument &d) { return RichItemDump(d.Document()); }

struct FixtureCase {
    const char *File;
    std::vector<const char *> Expected; // parts of the item dump
};

} // namespace

// Each fixture shows a real case; it reads with the content named, and the
// program's RTF of it reads back to the same items.
TEST(RtfReader, FixturesReadAndRoundTrip)
{
    const std::vector<FixtureCase> cases = {
        {"symbols_codepages.rtf",
         {"\"Price \u20ac and \u20ac euro, \"", "\"ab\" {Symbol", "\"\u041f\u0440\u0438\u0432\u0435\u0442\" {Arial Cyr",
          "\"\u201c quoted\u201d\"", "\"all three\" {Arial 10 b i u}"}},
        {"lists.rtf",
         {"list=-1/1/0] text tag= hidden=0 \"first bullet\"", "list=-4/1/3] text tag= hidden=0 \"third\"",
          "[para align=1 indent=0/0/0] text tag= hidden=0 \"after\""}},
        {"merged_table.rtf",
         {"table 2x3", "cell 0,0 span 1x2 bg=#ffff00", "\"Head\" {Arial 10 b}", "cell 1,2 span 1x1",
          "\"c\"", "\"after\""}},
        {"picture_link.rtf",
         {"picture -3 4x3 png", "\"help\" {Arial 10 u fg#0000ff href=https://example.org/help|Open the help}"}},
    };
    // The named parts are needed besides the round trip: content lost in the first read would be
    // missing from both dumps, which would still agree.
    for (const FixtureCase &c : cases) {
        SCOPED_TRACE(c.File);
        RichDocument doc;
        const TRtfReadResult r = ReadRTF(doc, Fixture(QString::fromLatin1(c.File)));
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        const QString dump = Dump(doc);
        for (const char *part : c.Expected)
            EXPECT_TRUE(dump.contains(QString::fromUtf8(part))) << part << "\nin\n" << dump.toStdString();
        const QByteArray written = WriteRTF(doc);
        // The writer's default output carries the program's own mark, which IsNativeRTF looks for.
        EXPECT_TRUE(IsNativeRTF(written));
        RichDocument again;
        ASSERT_TRUE(ReadRTF(again, written).Ok);
        EXPECT_EQ(Dump(again).toStdString(), dump.toStdString()) << written.toStdString();
    }
}

TEST(RtfReader, MalformedInputFailsWithAReason)
{
    struct Bad {
        QByteArray Data;
        const char *Reason;
    };
    // The first case nests 601 groups, past the limit of 512. The second announces 99999 bytes of
    // raw data where only a few follow, so the reader must check the length against what is left.
    const std::vector<Bad> cases = {
        {QByteArray("{\\rtf1 ") + QByteArray(600, '{') + "x" + QByteArray(600, '}') + "}", "deeper than 512"},
        {"{\\rtf1 {\\pict\\pngblip\\bin99999 abc}}", "\\bin"},
        {"{\\rtf1 \\uc9 x}", "\\uc9"},
        {"-8 binary document", "not RTF"},
    };
    for (const Bad &b : cases) {
        RichDocument doc;
        const TRtfReadResult r = ReadRTF(doc, b.Data);
        EXPECT_FALSE(r.Ok) << b.Reason;
        // Only a part of the message is compared, enough to show that the input failed for the
        // intended reason.
        EXPECT_TRUE(r.Error.contains(QLatin1String(b.Reason))) << r.Error.toStdString();
    }
    // Truncated documents and stray bytes read as far as they go.
    for (const QByteArray &d : {QByteArray("{\\rtf1 {\\b half"), QByteArray("{\\rtf1 a\\'"),
                                QByteArray("{\\rtf1 \\u"), QByteArray("{\\rtf1 }}}}")}) {
        // A fresh document for each input, so nothing read before can hide a failure.
        RichDocument doc;
        EXPECT_TRUE(ReadRTF(doc, d).Ok) << d.toStdString();
    }
}

// Control words end at the first non-letter; a parameter is an optional
// minus and digits, and one blank after it belongs to the word.
TEST(RtfReader, ControlWordParameters)
{
    const struct {
        const char *Rtf;
        const char *Expected; // part of the item dump
    } cases[] = {
        {"{\\rtf1 \\u-3913?x}", "\"\uF0B7x\""},
        {"{\\rtf1 \\u8364 \\'80}", "\"\u20AC\""},
        {"{\\rtf1 \\b bold\\b0  plain}",
         "\"bold\" {Arial 10 b}\ntext tag= hidden=0 \" plain\" {Arial 10}"},
        {"{\\rtf1 \\fs28 big}", "\"big\" {Arial 14}"},
        // A size below zero is ignored; a paragraph mark with a number still ends the paragraph.
        {"{\\rtf1 \\fs-7 x\\par2 y}",
         "\"x\" {Arial 10}\n[para align=1 indent=0/0/0] text tag= hidden=0 \"y\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rtf);
        RichDocument doc;
        ASSERT_TRUE(ReadRTF(doc, c.Rtf).Ok);
        const QString dump = Dump(doc);
        EXPECT_TRUE(dump.contains(QString::fromUtf8(c.Expected))) << dump.toStdString();
    }
}

TEST(RtfReader, MetafilesAreInvalidPictures)
{
    RichDocument doc;
    const TRtfReadResult r = ReadRTF(doc, Fixture(QStringLiteral("metafile.rtf")));
    ASSERT_TRUE(r.Ok);
    // Masked, so that other warnings may be set as well. The read itself succeeds, and the picture
    // is left out.
    EXPECT_EQ(r.Warnings & rlwInvalidPicture, quint32(rlwInvalidPicture));
    EXPECT_FALSE(Dump(doc).contains(QLatin1String("picture")));
}

// Labels, tags and hidden text survive the program's own RTF and stay
// readable text for other readers.
TEST(RtfWriter, ItemDataRoundTripsAndStaysVisibleAsText)
{
    RichDocument doc;
    doc.InsertText(QStringLiteral("Dear "));
    doc.InsertLabel(-220, QStringLiteral("Customer"), QStringLiteral("{{Customer}}"), QColor(0xA6, 0xCA, 0xF0));
    doc.InsertText(QStringLiteral("{#date}"), QStringLiteral("[MACRO]11123"));
    // The last argument marks the text as hidden, which has to survive the round trip like the tag
    // above.
    doc.InsertText(QStringLiteral("(* note *)"), QString(), true);
    // An embedded control whose stored properties run over several lines.
    QTextCharFormat ctl = doc.ItemFormat(0, QStringLiteral("red|blue"));
    ctl.setObjectType(kRichControlObject);
    ctl.setProperty(richprop::ControlClass, QStringLiteral("TComboBoxEx"));
    // The value of Items holds a backslash and an "n" as two characters, while real line breaks
    // separate the properties. Reading back must not turn one into the other.
    ctl.setProperty(richprop::ControlProps,
                    QStringLiteral("Items=red\\nblue\nStyle=csDropDownList\nWidth=90"));
    doc.Caret().insertText(QString(QChar::ObjectReplacementCharacter), ctl);
    doc.InsertParagraphBreak();
    doc.InsertText(QStringLiteral("\u00e9\u20ac \\ { }"));
    const QByteArray rtf = WriteRTF(doc);
    RichDocument back;
    ASSERT_TRUE(ReadRTF(back, rtf).Ok);
    EXPECT_EQ(Dump(back).toStdString(), Dump(doc).toStdString());
    // Spelled out besides the comparison above, which would also pass if both dumps lacked the
    // label.
    EXPECT_TRUE(Dump(back).contains(QLatin1String("label -220 caption=Customer tag={{Customer}}")));
    EXPECT_TRUE(Dump(back).contains(QLatin1String(
        "control TComboBoxEx tag=red|blue [Items=red\\nblue\nStyle=csDropDownList\nWidth=90]")))
        << Dump(back).toStdString();
    // Braces open and close groups in RTF, so literal ones are written with a backslash. Unescaped
    // they would vanish from the text.
    EXPECT_TRUE(rtf.contains("\\{\\{Customer\\}\\}")) << rtf.toStdString();
    // Exported (not native) RTF carries no program mark.
    EXPECT_FALSE(IsNativeRTF(WriteRTF(doc, {}, false, false)));
}

TEST(RichWriters, PlainAndHtml)
{
    RichDocument doc;
    doc.InsertText(QStringLiteral("a <b> & \"c\""));
    doc.InsertParagraphBreak();
    QTextCharFormat link = doc.TextStyle(0);
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://x.test/?a=1&b=\"2\""));
    doc.Caret().insertText(QStringLiteral("go"), link);
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    {
        // The inner block closes the buffer before the bytes are used.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    ASSERT_TRUE(doc.InsertPicture(png, QStringLiteral("png"), 0, 0));
    // The expected text has 15 characters: 11, a line break of 2, then "go". Taking 16 also proves
    // that the picture after the link adds nothing to the plain text.
    EXPECT_EQ(WritePlainText(doc).left(16), QStringLiteral("a <b> & \"c\"\r\ngo"));
    const QString html = QString::fromUtf8(WriteHTML(doc));
    EXPECT_TRUE(html.contains(QLatin1String("a &lt;b&gt; &amp; &quot;c&quot;"))) << html.toStdString();
    // In the address both the ampersand and the quotes are escaped, since a bare quote would end
    // the attribute.
    EXPECT_TRUE(html.contains(QLatin1String("href=\"https://x.test/?a=1&amp;b=&quot;2&quot;\" target=\"_blank\" title=\"Click here!\"")));
    // The picture went in as PNG and comes out as JPEG, so the HTML writer encodes it anew.
    EXPECT_TRUE(html.contains(QLatin1String("<img src=\"data:image/jpeg;base64,")));
    EXPECT_TRUE(html.startsWith(QLatin1String("<div")));
}

// Each text run is one span with its text escaped (tabs as character
// references); a link's anchor goes around its span.
TEST(RichWriters, HtmlRunsEscapedAndLinked)
{
    RichDocument doc;
    // U+2028 is a line break within a paragraph. It becomes a br inside the same span and does not
    // start a new run.
    doc.InsertText(QStringLiteral("a\tb 'c'") + QChar(0x2028) + QStringLiteral("d"));
    QTextCharFormat link = doc.TextStyle(0);
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://x.test/?q='1'"));
    doc.Caret().insertText(QStringLiteral("go<"), link);
    const QString html = QString::fromUtf8(WriteHTML(doc));
    // The match begins at the end of the opening tag, which leaves the style attribute free to
    // change.
    EXPECT_TRUE(html.contains(QLatin1String("\">a&#9;b &#39;c&#39;<br>d</span>")))
        << html.toStdString();
    EXPECT_TRUE(
        html.contains(QLatin1String("<a href=\"https://x.test/?q=&#39;1&#39;\" target=\"_blank\" "
                                    "title=\"Click here!\"><span style=\"")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("\">go&lt;</span></a></div>"))) << html.toStdString();
    EXPECT_EQ(html.count(QLatin1String("<span")), html.count(QLatin1String("</span>")));
}

// Imported HTML takes pictures from data: addresses only; files are never read.
TEST(RichDocumentHtml, PicturesOnlyFromData)
{
    QImage img(5, 5, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    const QString png64 = QString::fromLatin1(png.toBase64());
    // A real picture of the same size lies at this path, so a reader that followed either of the
    // two file references would raise the count above 1. With no file there the test would pass
    // without proving anything.
    const QString file = test::FixturePath(QStringLiteral("rtf/never.png"));
    {
        // The block closes the file, so its bytes are on disk before the import could look for
        // them.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    RichDocument doc;
    // Both values go into one arg call, which fills %1 once and both places of %2 in a single
    // pass.
    doc.SetHtml(QStringLiteral("<p>x<img src=\"data:image/png;base64,%1\"><img src=\"file://%2\"><img src=\"%2\"></p>")
                    .arg(png64, file),
                {});
    QFile::remove(file);
    const QString dump = Dump(doc);
    EXPECT_EQ(dump.count(QLatin1String("picture -3 5x5 png")), 1) << dump.toStdString();
}
