// The HTML page and the text and RTF files the exports write, over a real
// phrase tree, and the replacing save.
#include "datatools/main_data_tools.h"
#include "datatools/phrase_exports.h"

#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/test_doubles.h"
#include "foundation/system_shell.h"
#include "foundation/value_codec.h"
#include "phrasedata/services.h"
#include "integrations/docx_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

const QByteArray kHead = "<html>\r\n<head>\r\n"
                         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf8\" />\r\n";
const QByteArray kClosing = "</body>\r\n</html>\r\n";

QByteArray ReadAll(const QString &FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(HTMLExport, FoldersWithoutExportableContentGiveHeadAndClosingOnly)
{
    TreeFixture t;
    TQozFolder *empty = t.Folder(t.file, QStringLiteral("Empty"));
    TQozFolder *closed = t.Folder(t.file, QStringLiteral("Closed"));
    t.Phrase(closed, QStringLiteral("p"), QStringLiteral("text"));
    closed->SetCanExport(false);
    for (TQozFolder *f : {empty, closed}) {
        const QByteArray page = HTMLExportPage(f);
        EXPECT_EQ(page, kHead + "<title>" + f->Description().toUtf8() + "</title>\r\n</head>\r\n<body>\r\n" + kClosing)
            << f->Description().toStdString();
    }
}

TEST(HTMLExport, PhrasesAreEscapedAndLinesEndInCRLF)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("A & B"));
    TQozPhrase *p1 = t.Phrase(f, QStringLiteral("<b>first</b>"), QStringLiteral("line 1\rline \"2\""));
    p1->SetAutotext(QStringLiteral("f&"));
    t.Phrase(f, QStringLiteral("second"), QStringLiteral("x < y"));
    // A phrase without text writes no paragraph.
    t.Phrase(f, QStringLiteral("third"));
    const QByteArray page = HTMLExportPage(f);
    const QByteArray path = f->GetDataPath(QStringLiteral(" \\ "), false).toHtmlEscaped().toUtf8();
    const QByteArray expected = kHead + "<title>A &amp; B</title>\r\n</head>\r\n<body>\r\n" + "<h2>" + path +
                                "</h2>\r\n"
                                "<h3>&lt;b&gt;first&lt;/b&gt;</h3>\r\n<h4>f&amp;</h4>\r\n"
                                "<p>line 1<br/>line &quot;2&quot;</p>\r\n<hr>\r\n"
                                "<h3>second</h3>\r\n<h4></h4>\r\n<p>x &lt; y</p>\r\n<hr>\r\n"
                                "<h3>third</h3>\r\n<h4></h4>\r\n<hr>\r\n" +
                                kClosing;
    EXPECT_EQ(page, expected);
}

// Descriptions and texts beyond ASCII reach the page as UTF-8, line ends of
// every kind become breaks in the text only.
TEST(HTMLExport, TextsBeyondASCIIAndEveryLineEnd)
{
    struct TCase {
        const char *Name;
        QString Description, Text;
        QByteArray H3, P;
    } cases[] = {
        {"letters with marks", QStringLiteral("Gr\u00FC\u00DFe"), QStringLiteral("caf\u00E9 & th\u00E9"),
         "Gr\xC3\xBC\xC3\x9F" "e", "caf\xC3\xA9 &amp; th\xC3\xA9"},
        {"three-byte and four-byte characters", QStringLiteral("\u20AC \U0001F600"), QStringLiteral("\u4E2D<\U0001F600>"),
         "\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE4\xB8\xAD&lt;\xF0\x9F\x98\x80&gt;"},
        {"CR LF, LF and CR", QStringLiteral("a\nb"), QStringLiteral("1\r\n2\n3\r4\r\n\r\n5"), "a\nb",
         "1<br/>2<br/>3<br/>4<br/><br/>5"},
        {"a lone surrogate", QString(QChar(0xD800)) + QStringLiteral("x"), QStringLiteral("y") + QChar(0xDC00),
         "\xEF\xBF\xBDx", "y\xEF\xBF\xBD"},
    };
    for (const TCase &c : cases) {
        TreeFixture t;
        TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
        t.Phrase(f, c.Description, c.Text);
        const QByteArray page = HTMLExportPage(f);
        EXPECT_TRUE(page.contains("<h3>" + c.H3 + "</h3>\r\n")) << c.Name << "\n" << page.toStdString();
        EXPECT_TRUE(page.contains("<p>" + c.P + "</p>\r\n")) << c.Name << "\n" << page.toStdString();
    }
}

TEST(HTMLExport, SubfoldersFollowTheirRuleAndSeparatorsAreLeftOut)
{
    TreeFixture t;
    TQozFolder *top = t.Folder(t.file, QStringLiteral("top"));
    TQozFolder *shown = t.Folder(top, QStringLiteral("shown"));
    t.Phrase(shown, QStringLiteral("inner"), QStringLiteral("i"));
    TQozFolder *hidden = t.Folder(top, QStringLiteral("hidden"));
    t.Phrase(hidden, QStringLiteral("secret"), QStringLiteral("s"));
    hidden->SetCanExport(false);
    top->InsertNew(top->LastChild(), dtSeparator, QStringLiteral("-"), QString(), true);
    t.Phrase(top, QStringLiteral("outer"), QStringLiteral("o"));
    const QString page = QString::fromUtf8(HTMLExportPage(top));
    EXPECT_EQ(page.count(QLatin1String("<h2>")), 2);
    EXPECT_EQ(page.count(QLatin1String("<hr size=\"6\">")), 1) << "a line before the shown folder only";
    EXPECT_TRUE(page.contains(QLatin1String("<h3>inner</h3>")));
    EXPECT_FALSE(page.contains(QLatin1String("secret")));
    EXPECT_LT(page.indexOf(QLatin1String("inner")), page.indexOf(QLatin1String("outer")));
}

QString Utf16Text(const QByteArray &Bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(Bytes.constData() + 2), (Bytes.size() - 2) / 2);
}

// The XML document and the phone file around the node writers: their head,
// the folder's own elements with its permissions, the children, the end; the
// writer modes back as they were afterwards.
TEST(XMLExport, DocumentAndPhoneFileAroundTheFoldersNodes)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("Letters"));
    t.Phrase(f, QStringLiteral("Tom & Jerry"), QStringLiteral("Hi <there>"));
    TQozFolder *sub = t.Folder(f, QStringLiteral("Inner"));
    t.Phrase(sub, QStringLiteral("deep"), QStringLiteral("down below"));
    ASSERT_EQ(f->SetPermissions(QStringLiteral("anna"), {}, {}, {}, {}, {}, {}, QStringLiteral("*"),
                                QStringLiteral("anna"), false),
              ruOK);
    ASSERT_TRUE(f->Permissions());
    struct TCase {
        const char *Name;
        bool Phone;
        const char *MinVer;
    } cases[] = {{"XML document", false, "0"}, {"phone file", true, "16.0.103"}};
    for (const TCase &c : cases) {
        const QByteArray bytes = XMLExportDocument(f, c.Phone, QStringLiteral("0B1C2D3E-0000-4000-8000-00000000000A"));
        ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << c.Name;
        const QString text = Utf16Text(bytes);
        EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<phrases>\r\n<min_ver>") +
                                    QLatin1String(c.MinVer) + QStringLiteral("</min_ver>\r\n")))
            << c.Name << "\n" << text.left(200).toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("</phrases>\r\n"))) << c.Name;
        EXPECT_TRUE(text.contains(QStringLiteral("<permissions>"))) << c.Name;
        EXPECT_EQ(text.count(QStringLiteral("<folder>")), 1) << c.Name << ": the sub-folder only";
        EXPECT_EQ(text.contains(QStringLiteral("<guid")), c.Phone) << c.Name;
        if (c.Phone) {
            EXPECT_FALSE(text.contains(QStringLiteral("Jerry"))) << "values are enciphered";
            EXPECT_FALSE(text.contains(QStringLiteral("0B1C2D3E"))) << "the identifier too";
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("Tom &amp; Jerry"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Hi &lt;there&gt;"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("down below")));
        }
        EXPECT_FALSE(EncryptedValueMode) << c.Name;
        EXPECT_FALSE(EscapedValueMode) << c.Name;
        EXPECT_FALSE(Flags().DataExporting) << c.Name;
    }
    // Each phone export carries an identifier of its own.
    QTemporaryDir dir;
    TMainDataTools tools;
    QString error;
    const QString a = dir.filePath(QStringLiteral("a.qza")), b = dir.filePath(QStringLiteral("b.qza"));
    ASSERT_TRUE(tools.ExportFolderToXML(f, a, true, error)) << error.toStdString();
    ASSERT_TRUE(tools.ExportFolderToXML(f, b, true, error)) << error.toStdString();
    const auto guid = [](const QByteArray &Bytes) {
        const QString text = Utf16Text(Bytes);
        const qsizetype at = text.indexOf(QStringLiteral("<guid"));
        return text.mid(at, text.indexOf(QStringLiteral("</guid>"), at) - at);
    };
    EXPECT_FALSE(guid(ReadAll(a)).isEmpty());
    EXPECT_NE(guid(ReadAll(a)), guid(ReadAll(b)));
    // A failed write: the error, expansion back on, the modes off.
    QStringList calls;
    tools.Hooks().EnableProgram = [&](bool On) { calls << (On ? QStringLiteral("on") : QStringLiteral("off")); };
    EXPECT_FALSE(tools.ExportFolderToXML(f, QStringLiteral("/nonexistent-folder/x/f.xml"), false, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("off"), QStringLiteral("on")}));
    EXPECT_FALSE(EscapedValueMode);
}

TEST(TextExport, WindowsCodePageAndLineEnds)
{
    struct TCase {
        const char *Name;
        QString Text;
        QByteArray Bytes;
    } cases[] = {
        {"plain", QStringLiteral("a\rb"), "a\r\nb\r\n"},
        {"mixed line ends", QStringLiteral("a\r\nb\nc"), "a\r\nb\r\nc\r\n"},
        {"latin letters", QStringLiteral("caf\u00E9"), "caf\xE9\r\n"},
        {"euro sign of the code page", QStringLiteral("\u20AC 5"), "\x80 5\r\n"},
        {"outside the code page", QStringLiteral("\u03A9"), "\xEF\xBB\xBF\xCE\xA9\r\n"},
        {"empty", QString(), "\r\n"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(WindowsTextFileBytes(c.Text), c.Bytes) << c.Name;
}

TEST(TextExport, MacrosAndVariablesStayOutOfTextFilesOnly)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    TQozPhrase *p = t.Phrase(f, QStringLiteral("p"),
                             QStringLiteral("Dear {#upper {#clipboard}}, see {{var}} today{#date -format dd}"));
    EXPECT_EQ(WithoutMacros(p->GetPlainText(true)), QStringLiteral("Dear , see  today"));
    QByteArray bytes;
    ASSERT_TRUE(ItemExportBytes(p, QStringLiteral(".txt"), bytes));
    EXPECT_EQ(bytes, QByteArray("Dear , see  today\r\n"));
    ASSERT_TRUE(ItemExportBytes(p, QStringLiteral(".RTF"), bytes));
    EXPECT_TRUE(bytes.startsWith("{\\rtf")) << bytes.left(40).toStdString();
    EXPECT_FALSE(bytes.contains("{#")) << "no macro in the RTF";
    EXPECT_TRUE(bytes.contains("Dear")) << bytes.toStdString();
    // An item that is not a phrase gives its description.
    ASSERT_TRUE(ItemExportBytes(f, QStringLiteral(".txt"), bytes));
    EXPECT_EQ(bytes, QByteArray("f\r\n"));
}

TEST(ExportSave, ReplacesTheTargetOrLeavesItUntouched)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.html"));
    QString error;
    ASSERT_TRUE(SaveExportFile(target, "first", error)) << error.toStdString();
    ASSERT_TRUE(SaveExportFile(target, "second", error)) << error.toStdString();
    EXPECT_EQ(ReadAll(target), QByteArray("second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.html")})
        << "no temporary file stays behind";
    // Targets that cannot be written: the error, and what is there stays.
    const QString folderTarget = dir.filePath(QStringLiteral("a folder.html"));
    ASSERT_TRUE(QDir().mkdir(folderTarget));
    ASSERT_TRUE(SaveExportFile(folderTarget + QStringLiteral("/inside.txt"), "old", error));
    for (const QString &bad : {folderTarget, dir.filePath(QStringLiteral("missing/page.html"))}) {
        error.clear();
        EXPECT_FALSE(SaveExportFile(bad, "new", error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty()) << bad.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());
    EXPECT_EQ(ReadAll(folderTarget + QStringLiteral("/inside.txt")), QByteArray("old"));
}

TEST(ExportSave, AFailedExportTurnsExpansionBackOn)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    QStringList calls;
    TMainDataTools tools;
    tools.Hooks().EnableProgram = [&](bool On) { calls << (On ? QStringLiteral("on") : QStringLiteral("off")); };
    QString error;
    EXPECT_FALSE(tools.ExportFolderToHTML(f, QStringLiteral("/nonexistent-folder/x/page.html"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("off"), QStringLiteral("on")}));
    calls.clear();
    EXPECT_FALSE(tools.ExportItemToFile(f, QStringLiteral("/nonexistent-folder/x/item.txt"), error));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("off"), QStringLiteral("on")}));
}

TEST(ExportSave, ATextFileDropsMacrosAWordDocumentKeepsThem)
{
    if (!OfficeProgramFound())
        GTEST_SKIP() << "LibreOffice is not installed";
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("f"));
    TQozPhrase *p = t.Phrase(f, QStringLiteral("greeting"), QStringLiteral("Hello {#clipboard} {{name}} world"));
    QTemporaryDir dir;
    TMainDataTools tools;
    QString error, text;
    struct TCase {
        const char *Name;
        TCustomQozData *Item;
        const char *Want;
    } cases[] = {
        {"greeting.txt", p, "Hello   world\r\n"},
        {"greeting.docx", p, "Hello {#clipboard} {{name}} world\r"},
        {"folder.doc", f, nullptr},
        {"folder.docx", f, "f\r"},
    };
    for (const TCase &c : cases) {
        const QString file = dir.filePath(QLatin1String(c.Name));
        ASSERT_TRUE(tools.ExportItemToFile(c.Item, file, error)) << c.Name << error.toStdString();
        if (!c.Want) {
            EXPECT_TRUE(ReadAll(file).startsWith("\xD0\xCF\x11\xE0")) << "the older binary format";
        } else if (QString::fromLatin1(c.Name).endsWith(QLatin1String(".txt"))) {
            EXPECT_EQ(ReadAll(file), QByteArray(c.Want));
        } else {
            ASSERT_TRUE(GetWordDocText(file, text, error)) << c.Name << error.toStdString();
            EXPECT_EQ(text, QString::fromUtf8(c.Want)) << c.Name;
        }
    }
}

} // namespace
