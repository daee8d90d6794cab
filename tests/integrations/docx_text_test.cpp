// The text of .docx files the tests write: paragraphs, breaks and tabs, and
// the reader's error for damaged or hostile files.
#include "integrations/docx_text.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

using namespace bvx;

namespace
{

// Writes tiny .docx archives and checks what GetWordDocText makes of them. Document wraps a body
// in the XML that declares the w: prefix, WriteDocx packs the result as word/document.xml, and
// each test walks a table of cases through both and then the reader. The good cases compare the
// exact text, the bad ones the return value, the error and the emptied output. WriteDocx reports
// success only once zip_close has written the archive.
bool WriteDocx(const QString &FileName, const QByteArray &DocumentXml)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    // The source only points at the bytes of DocumentXml, which must therefore stay alive until
    // zip_close has read them. Once added, the source belongs to the archive; after a failed add
    // it must be freed here.
    zip_source_t *src = zip_source_buffer(z, DocumentXml.constData(), zip_uint64_t(DocumentXml.size()), 0);
    if (zip_file_add(z, "word/document.xml", src, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(src);
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

QByteArray Document(const QByteArray &Body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           Body + "</w:body></w:document>";
}

TEST(DocxText, ParagraphsBreaksAndTabs)
{
    QTemporaryDir dir;
    struct TCase {
        const char *Name;
        QByteArray Body;
        // Each paragraph ends in \r, the last one too. In "a\rb\tc\r\r" the first \r is w:br, the
        // next w:cr and the last the paragraph's end.
        QString Want;
    } cases[] = {
        {"two paragraphs", "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>",
         QStringLiteral("one\rtwo\r")},
        {"runs join", "<w:p><w:r><w:t xml:space=\"preserve\">a </w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>",
         QStringLiteral("a b\r")},
        {"break and tab", "<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/><w:t>c</w:t><w:cr/></w:r></w:p>",
         QStringLiteral("a\rb\tc\r\r")},
        {"tab stops are no tabs",
         "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>x</w:t></w:r></w:p>",
         QStringLiteral("x\r")},
        {"empty paragraph", "<w:p/><w:p><w:r><w:t>y</w:t></w:r></w:p>", QStringLiteral("\ry\r")},
        {"escaped text", "<w:p><w:r><w:t>a &amp; &lt;b&gt;</w:t></w:r></w:p>", QStringLiteral("a & <b>\r")},
    };
    for (const TCase &c : cases) {
        const QString file = dir.filePath(QStringLiteral("t.docx"));
        ASSERT_TRUE(WriteDocx(file, Document(c.Body))) << c.Name;
        QString text, error;
        EXPECT_TRUE(GetWordDocText(file, text, error)) << c.Name << ": " << error.toStdString();
        EXPECT_EQ(text, c.Want) << c.Name;
    }
}

TEST(DocxText, DamagedOrHostileDocumentsGiveTheReadersError)
{
    QTemporaryDir dir;
    QByteArray deep;
    // With the document and body elements around them, 300 open paragraphs nest 302 levels deep.
    for (int i = 0; i < 300; ++i)
        deep += "<w:p>";
    struct TCase {
        const char *Name;
        QByteArray Xml; // empty: a file that is no zip
    } cases[] = {
        {"no zip", {}},
        {"broken XML", Document("<w:p><w:r><w:t>cut").chopped(3)},
        {"nested too deep", Document(deep)},
        {"document type declaration", "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"x\">]><d>&e;</d>"},
        {"packed far smaller than it unpacks", Document(QByteArray(8 << 20, ' '))},
    };
    for (const TCase &c : cases) {
        const QString file = dir.filePath(QLatin1String(c.Name) + QStringLiteral(".docx"));
        if (c.Xml.isEmpty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a document");
        } else {
            ASSERT_TRUE(WriteDocx(file, c.Xml)) << c.Name;
        }
        // The old text shows that a failure empties the output and does not just leave it alone.
        QString text = QStringLiteral("old"), error;
        EXPECT_FALSE(GetWordDocText(file, text, error)) << c.Name;
        EXPECT_FALSE(error.isEmpty()) << c.Name;
        EXPECT_TRUE(text.isEmpty()) << c.Name;
    }
}

} // namespace
