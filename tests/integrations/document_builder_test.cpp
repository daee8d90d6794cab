// Documents composed from a real phrase tree: the order of phrases and
// separators, macros replaced by the placeholder, every kind of file saved
// (the word-processor kind by the real LibreOffice and read back), the
// output document that collects output, and the office program missing or
// too slow, which leaves an existing target as it was.
#include "integrations/document_builder.h"
#include "integrations/docx_text.h"
#include "integrations/office_convert.h"

#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/test_doubles.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <zip.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// A file that cannot be opened gives the same empty result as an empty one. The callers compare
// with content that is not empty, so a missing file fails their check.
QByteArray Bytes(const QString &FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces any earlier content. The file is closed on return, so the bytes are on disk before the
// office program is asked to read them.
void Write(const QString &FileName, const QByteArray &Bytes)
{
    QFile f(FileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

// Fixture with a folder of three phrases in a real tree. Separator, placeholder, office program
// and timeout are settings of the whole process, reached by reference, so a change made in one
// test would carry over into the next if TearDown did not put them back.
class DocumentBuilder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = t.Folder(t.file, QStringLiteral("Letters"));
        p1 = t.Phrase(folder, QStringLiteral("first"), QStringLiteral("one"));
        // The only phrase with a macro, and so the one in which the placeholder appears.
        p2 = t.Phrase(folder, QStringLiteral("second"), QStringLiteral("two {#date -f yyyy} end"));
        p3 = t.Phrase(folder, QStringLiteral("third"), QStringLiteral("three"));
        fSavedSeparator = DocGenSeparator();
        fSavedPlaceholder = MacroPlaceholder();
        fSavedOffice = OfficeProgram();
    }
    void TearDown() override
    {
        DocGenSeparator() = fSavedSeparator;
        MacroPlaceholder() = fSavedPlaceholder;
        OfficeProgram() = fSavedOffice;
        // The timeout goes back to its constant, so SetUp does not need to save it.
        OfficeTimeoutMs() = kOfficeConvertTimeoutMs;
        QString ignored;
        // The output document belongs to the whole process as well. A test that stopped halfway
        // may have left one in progress; ending it here keeps the next test from adding to it. The
        // result is of no interest.
        SaveWordDocumentAs(QString(), dtText, ignored);
    }
    QString File(const char *Name) const { return fDir.filePath(QString::fromUtf8(Name)); }

    TreeFixture t;
    QTemporaryDir fDir;
    // The folder and the phrases are created through t and belong to its tree; these pointers only
    // refer to them and are not deleted here.
    TQozFolder *folder = nullptr;
    TQozPhrase *p1 = nullptr, *p2 = nullptr, *p3 = nullptr;
    QString fSavedSeparator, fSavedPlaceholder, fSavedOffice;
};

TEST_F(DocumentBuilder, PhrasesSeparatorsAndPlaceholdersInOrder)
{
    // The separator gets a line of its own between two nodes, and an empty one adds no line. It
    // stands between the nodes passed in, not between the phrases inside a folder: {folder} gives
    // three lines without "--", while {p1, p2, p3} gives five. The text file ends without a line
    // break.
    struct TCase {
        const char *Separator, *Placeholder;
        QList<TCustomQozData *> Nodes;
        const char *Want;
    } cases[] = {
        {"--", "[macro]", {p1, p2, p3}, "one\r\n--\r\ntwo [macro] end\r\n--\r\nthree"},
        {"", "", {p1, p3}, "one\r\nthree"},
        {"--", "", {p3}, "three"},
        {"--", "*", {folder}, "one\r\ntwo * end\r\nthree"},
    };
    for (const TCase &c : cases) {
        DocGenSeparator() = QString::fromUtf8(c.Separator);
        MacroPlaceholder() = QString::fromUtf8(c.Placeholder);
        const QString out = File("built.txt");
        QString error;
        // A template that does not exist starts a blank document.
        ASSERT_TRUE(BuildWordDocument(c.Nodes, nullptr, File("no-such-template.ott"), out, error))
            << error.toStdString();
        EXPECT_EQ(Bytes(out), QByteArray(c.Want)) << c.Want;
    }
    // A counter gives its value.
    auto *counter = static_cast<TQozVariable *>(
        folder->InsertNew(folder->LastChild(), dtVariable, QStringLiteral("counter"), QString(), true));
    ASSERT_TRUE(counter);
    // The value goes into the document as it stands and is not counted up first: 41 is written as
    // 41.
    counter->SetValue(41);
    QTextDocument doc;
    AddNodeToDocument(doc, counter);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("41"));
}

TEST_F(DocumentBuilder, EveryKindOfFileIsWrittenThroughATemporaryFile)
{
    // Start has to match the first bytes, Holds may be anywhere in the file. For the PDF, Holds is
    // empty and so is always found, since the text of a PDF need not appear in it as plain bytes.
    struct TCase {
        const char *Name;
        int Type;
        QByteArray Start;
        QByteArray Holds;
    } cases[] = {
        {"page.html", dtHTML, "<!DOCTYPE", "one"},
        {"letter.rtf", dtRTF, "{\\rtf", "three"},
        {"plain.txt", dtText, "one\r\n", "three"},
        {"other.dat", dtText, "one\r\n", "three"},
        {"print.pdf", dtPDF, "%PDF", ""},
    };
    for (const TCase &c : cases) {
        const QString out = File(c.Name);
        // The kind follows from the file name's extension alone. An unknown one such as .dat
        // counts as plain text, and the checks after the loop show that .DOCX in capitals is
        // recognised too.
        EXPECT_EQ(DocumentTypeForFile(out), c.Type) << c.Name;
        QString error;
        // Takes no type, so the kind of file it writes has to follow from the name as well.
        ASSERT_TRUE(ExportToWordDoc(out, folder, error)) << c.Name << error.toStdString();
        const QByteArray bytes = Bytes(out);
        EXPECT_TRUE(bytes.startsWith(c.Start)) << c.Name << " " << bytes.left(40).toStdString();
        EXPECT_TRUE(bytes.contains(c.Holds)) << c.Name;
    }
    EXPECT_EQ(DocumentTypeForFile(File("a.DOCX")), dtDocument);
    EXPECT_EQ(DocumentTypeForFile(File("a.doc")), dtDocument);
    // Five cases leave five files; a.DOCX and a.doc were only names and never written. Hidden
    // files are counted so that a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5) << "no temporary file stays behind";
}

TEST_F(DocumentBuilder, AWordDocumentReadsBackWithTheSameParagraphs)
{
    if (!OfficeProgramFound())
        GTEST_SKIP() << "LibreOffice is not installed";
    DocGenSeparator() = QStringLiteral("--");
    MacroPlaceholder() = QStringLiteral("[m]");
    const QString out = File("letter.docx");
    QString error, text;
    // No byte array and no template: the document starts blank and goes to the named file only.
    ASSERT_TRUE(BuildWordDocument({p1, p2, p3}, nullptr, QString(), out, error)) << error.toStdString();
    ASSERT_TRUE(GetWordDocText(out, text, error)) << error.toStdString();
    // The text read back ends every paragraph with \r, the last one included, whereas the plain
    // text files have \r\n between lines and nothing at the end.
    EXPECT_EQ(text, QStringLiteral("one\r--\rtwo [m] end\r--\rthree\r"));
    // A template's text comes first, the phrases after it.
    const QString letterhead = File("letterhead.odt");
    QTextDocument head;
    head.setPlainText(QStringLiteral("Letterhead"));
    // The template is made by the office program too, so the next call reads a real word-processor
    // file and not a text with a borrowed extension.
    ASSERT_TRUE(SaveDocumentFile(head, letterhead, dtDocument, error)) << error.toStdString();
    ASSERT_TRUE(BuildWordDocument({p1}, nullptr, letterhead, File("from-template.txt"), error)) << error.toStdString();
    EXPECT_EQ(Bytes(File("from-template.txt")), QByteArray("Letterhead\r\none"));
    // Without a file name the document comes back as an embedded document's bytes.
    QByteArray embedded;
    ASSERT_TRUE(BuildWordDocument({p1}, &embedded, QString(), QString(), error)) << error.toStdString();
    // A .docx is a zip archive, which begins with these four bytes. Entry names are not compressed
    // in a zip, so "word/" can be found by searching the raw bytes.
    EXPECT_TRUE(embedded.startsWith("PK\x03\x04"));
    EXPECT_TRUE(embedded.contains("word/"));
    // The output document collects two outputs, the file is saved once.
    ASSERT_TRUE(NewWordDocument(QString(), error));
    ASSERT_TRUE(WordOutputInProgress());
    AppendToWordDocument(QStringLiteral("first output\r"));
    // The second output takes the way over the clipboard, as formatted text. The clipboard takes
    // ownership of the object, so it must not be deleted here.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<p>second <b>output</b></p>"));
    QGuiApplication::clipboard()->setMimeData(mime);
    // No text is passed and no append follows, yet the second output must be in the saved file:
    // this call brings the clipboard's content into the document.
    ActivateWordDocument();
    const QString collected = File("collected.docx");
    ASSERT_TRUE(SaveWordDocumentAs(collected, dtDocument, error)) << error.toStdString();
    EXPECT_FALSE(WordOutputInProgress());
    ASSERT_TRUE(GetWordDocText(collected, text, error)) << error.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("first output"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("second output"))) << text.toStdString();
}

TEST_F(DocumentBuilder, AnEmptyOutputDocumentSavesNothingAndStillEnds)
{
    QString error;
    // Text made only of spaces and paragraph ends counts as empty. Such a document creates no
    // file, but the save still returns true and ends the output, so the next case can start a new
    // one.
    const struct {
        const char *Text;
        bool Saved;
    } cases[] = {{"", false}, {"  \r ", false}, {"kept", true}};
    for (const auto &c : cases) {
        const QString out = File("output.txt");
        // The cases share one name. A file left from an earlier run of the loop would make the
        // check for "not saved" meaningless.
        QFile::remove(out);
        ASSERT_TRUE(NewWordDocument(QString(), error));
        AppendToWordDocument(QString::fromUtf8(c.Text));
        EXPECT_TRUE(SaveWordDocumentAs(out, dtText, error));
        EXPECT_FALSE(WordOutputInProgress());
        EXPECT_EQ(QFile::exists(out), c.Saved) << c.Text;
        if (c.Saved)
            EXPECT_EQ(Bytes(out), QByteArray(c.Text)) << "type 3 is plain text";
    }
    // An existing text file is the start of the output document.
    Write(File("base.txt"), "base line");
    // The same file is start and target, so its old text has to be in the output document before
    // the save replaces the file.
    ASSERT_TRUE(NewWordDocument(File("base.txt"), error));
    // The appended text continues the last line, since no paragraph end is put between the two.
    AppendToWordDocument(QStringLiteral(" and more"));
    ASSERT_TRUE(SaveWordDocumentAs(File("base.txt"), dtText, error));
    EXPECT_EQ(Bytes(File("base.txt")), QByteArray("base line and more"));
}

// On a word-processor template the office program composes the document
// itself: the template's page header and its text stay, the phrases follow.
TEST_F(DocumentBuilder, ATemplatesHeaderAndTextStayAndThePhrasesFollow)
{
    if (!OfficeProgramFound())
        GTEST_SKIP() << "LibreOffice is not installed";
    // The flat form of an OpenDocument text is a single XML file, so the template can be written
    // here as one string without building an archive.
    const QString tpl = File("company.fodt");
    Write(tpl, R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles><style:page-layout style:name="pm1"/></office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1">
   <style:header><text:p>Company header</text:p></style:header>
  </style:master-page>
 </office:master-styles>
 <office:body><office:text><text:p>Dear customer,</text:p></office:text></office:body>
</office:document>
)");
    DocGenSeparator() = QStringLiteral("--");
    MacroPlaceholder() = QStringLiteral("[m]");
    // An empty target asks for the bytes of an embedded document. These are then written to a
    // file, so both ways go through the same checks.
    struct TCase {
        const char *Name;
        QString Target;
    } cases[] = {{"a .docx file", File("composed.docx")}, {"the embedded document", QString()}};
    for (const TCase &c : cases) {
        QString error;
        QByteArray embedded;
        ASSERT_TRUE(BuildWordDocument({p1, p3}, c.Target.isEmpty() ? &embedded : nullptr, tpl, c.Target, error))
            << c.Name << ": " << error.toStdString();
        const QString docx = c.Target.isEmpty() ? File("embedded.docx") : c.Target;
        if (c.Target.isEmpty())
            Write(docx, embedded);
        QString text;
        ASSERT_TRUE(GetWordDocText(docx, text, error)) << c.Name << ": " << error.toStdString();
        // The separator stands between the two phrases but not between the template's text and the
        // first phrase.
        EXPECT_EQ(text, QStringLiteral("Dear customer,\rone\r--\rthree\r")) << c.Name;
        // The page header is the template's own (a text conversion loses it).
        int err = 0;
        zip_t *z = zip_open(QFile::encodeName(docx).constData(), ZIP_RDONLY, &err);
        ASSERT_TRUE(z) << c.Name;
        bool header = false;
        // A .docx may hold several header parts under word/, so all entries are looked at and one
        // with the text is enough.
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            const char *name = zip_get_name(z, zip_uint64_t(i), 0);
            if (!name || !QByteArray(name).startsWith("word/header"))
                continue;
            zip_stat_t st;
            zip_stat_index(z, zip_uint64_t(i), 0, &st);
            // The size in the entry's data is the uncompressed length, which is what the buffer
            // must hold for the search to see the whole part.
            QByteArray bytes(qsizetype(st.size), '\0');
            zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
            header = header || bytes.contains("Company header");
        }
        zip_close(z);
        EXPECT_TRUE(header) << c.Name << ": no page header of the template";
    }
}

// Runs three failures of the office program: it cannot be started, it runs past the timeout, and
// it ends with exit code 3. Each must return false, say so in its own words and leave the existing
// result untouched.
TEST_F(DocumentBuilder, AMissingOrSlowOfficeProgramLeavesTheTargetAsItWas)
{
    const QString slow = File("slow-office");
    // With exec, sleep takes the place of the shell in the same process, so ending that process
    // ends the sleep too and leaves nothing running for 30 s.
    Write(slow, "#!/bin/sh\nexec sleep 30\n");
    // The program must be executable; otherwise the start itself would fail and the timeout would
    // not be reached.
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString failing = File("failing-office");
    Write(failing, "#!/bin/sh\nexit 3\n");
    QFile::setPermissions(failing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString target = File("kept.docx");
    Write(target, "old bytes");
    // Short enough to keep the test quick, and far below the 30 s the slow program sleeps.
    OfficeTimeoutMs() = 700;
    struct TCase {
        QString Program;
        const char *Says;
    } cases[] = {{File("no-office-here"), "not installed"}, {slow, "too long"}, {failing, "failed"}};
    for (const TCase &c : cases) {
        OfficeProgram() = c.Program;
        QString error;
        EXPECT_FALSE(BuildWordDocument({p1}, nullptr, QString(), target, error)) << c.Says;
        EXPECT_TRUE(error.contains(QLatin1String(c.Says))) << error.toStdString();
        EXPECT_EQ(Bytes(target), QByteArray("old bytes")) << c.Says;
        // Filled beforehand, so that a failed call which clears the array or writes part of a
        // document into it would show.
        QByteArray embedded = "before";
        EXPECT_FALSE(BuildWordDocument({p1}, &embedded, QString(), QString(), error)) << c.Says;
        EXPECT_EQ(embedded, QByteArray("before"));
        // A template needs the office program as well.
        EXPECT_FALSE(PasteIntoWordTemplate(QStringLiteral("x"), nullptr, target, File("out.txt"), error));
        // Nothing was there before, so nothing may be there after the failure, not even an empty
        // file.
        EXPECT_FALSE(QFile::exists(File("out.txt")));
    }
}

} // namespace
