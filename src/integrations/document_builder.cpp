/*
 * Composes phrases, variables and plain text into a QTextDocument and turns that into a file or
 * into docx bytes. Text is appended at the document's end, and word-processor formats go through a
 * temporary ODT file that the office program converts. With a template, ComposeDocument first
 * tries to have the office program compose on the template itself and otherwise builds on the
 * template's converted text. Apart from this, one shared output document is opened by
 * NewWordDocument, filled by appending or pasting, and given up by SaveWordDocumentAs.
 */
#include "integrations/document_builder.h"

#include "foundation/durable_save.h"
#include "foundation/logger.h"
#include "integrations/office_convert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include <functional>
#include <memory>

namespace bvx
{

// Returned by reference so that callers can set it; the value lasts for the whole run. While it is
// empty, BuildWordDocument puts nothing between its entries.
QString &DocGenSeparator()
{
    static QString s;
    return s;
}

// The text that stands in for each macro when AddPhrase is told not to keep macros. It is shared
// and set through the reference, like the separator.
QString &MacroPlaceholder()
{
    static QString s;
    return s;
}

// Goes by the last extension in any letter case: "Letter.DOCX" is a document. An unknown or absent
// extension falls to plain text, so there is no failure value to check.
int DocumentTypeForFile(const QString &FileName)
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == u"docx" || ext == u"doc" || ext == u"odt")
        return dtDocument;
    if (ext == u"rtf")
        return dtRTF;
    if (ext == u"htm" || ext == u"html")
        return dtHTML;
    if (ext == u"pdf")
        return dtPDF;
    return dtText;
}

namespace
{

// A new cursor for each piece, so text lands at the end whatever was inserted before through other
// cursors.
QTextCursor EndOf(QTextDocument &Doc)
{
    QTextCursor c(&Doc);
    c.movePosition(QTextCursor::End);
    return c;
}

// The first insertion into an empty document takes its first paragraph; every
// later one starts a paragraph of its own.
void StartBlock(QTextCursor &C)
{
    if (!C.document()->isEmpty())
        C.insertBlock();
}

void AddPhrase(QTextDocument &Doc, TQozPhrase *P, bool KeepMacros)
{
    QTextCursor c = EndOf(Doc);
    StartBlock(c);
    // Rich text is used only in view mode 1. It has to become RTF first: the new format is
    // converted, the older one already is RTF, and the macro replacement delivers RTF from either.
    // If a step fails or yields no HTML, the plain text below is used instead.
    if (P->ViewMode() == 1 && !P->RichText().isEmpty()) {
        QByteArray rtf, html;
        const bool converted =
            KeepMacros ? (P->NewRichFormat() ? RVFToRTF(P->RichText(), false, rtf) : (rtf = P->RichText(), true))
                       : ReplaceMacrosInRichText(P->RichText(), MacroPlaceholder(), P->NewRichFormat(), rtf, false);
        if (converted && RTFToHTML(rtf, html) && !html.isEmpty()) {
            c.insertHtml(QString::fromUtf8(html));
            return;
        }
    }
    QString text = P->GetPlainText(false);
    if (!KeepMacros)
        ReplaceMacrosInText(P->GetPlainText(false), MacroPlaceholder(), text);
    // The pair goes first; replacing a lone "\r" first would turn "\r\n" into two line ends.
    // "a\r\nb\rc" becomes "a\nb\nc", which the cursor inserts as three paragraphs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    c.insertText(text);
}

bool WriteBytes(const QString &FileName, const QByteArray &Bytes, QString &Error)
{
    TDurableSaveFile f(FileName);
    // A short write counts as a failure, and success is reported only after Commit has succeeded.
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size() || !f.Commit()) {
        Error = QStringLiteral("The file %1 could not be written: %2").arg(FileName, f.errorString());
        return false;
    }
    return true;
}

// Doc as a word-processor file through an open document the office program converts.
bool OfficeDocumentBytes(QTextDocument &Doc, const QString &Suffix, QByteArray &Out, QString &Error)
{
    // The folder and the files in it are removed on return, so the result has to be read into Out
    // before that.
    QTemporaryDir work;
    if (!work.isValid()) {
        Error = QStringLiteral("No folder for the document could be made.");
        return false;
    }
    const QString odt = work.filePath(QStringLiteral("document.odt"));
    QTextDocumentWriter writer(odt, "odf");
    if (!writer.write(&Doc)) {
        Error = QStringLiteral("The document could not be composed.");
        return false;
    }
    // The intermediate file already is the wanted format, so this case works without the office
    // program.
    if (Suffix == u"odt") {
        QFile f(odt);
        Out = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return !Out.isEmpty();
    }
    const QString filter = Suffix == u"doc" ? QStringLiteral("doc:MS Word 97")
                                            : QStringLiteral("docx:MS Word 2007 XML");
    return ConvertWithOffice(odt, filter, Suffix, Out, Error);
}

} // namespace

// Walks the tree depth first and flattens it: a folder adds its children in order but no heading
// of its own. A variable becomes a paragraph with its number. Null and other kinds of node add
// nothing.
void AddNodeToDocument(QTextDocument &Doc, TCustomQozData *Node, bool KeepMacros)
{
    if (!Node)
        return;
    if (auto *f = dynamic_cast<TCustomQozFolder *>(Node)) {
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            AddNodeToDocument(Doc, c, KeepMacros);
        return;
    }
    if (auto *v = dynamic_cast<TQozVariable *>(Node)) {
        QTextCursor c = EndOf(Doc);
        StartBlock(c);
        c.insertText(QString::number(v->Value()));
        return;
    }
    if (auto *p = dynamic_cast<TQozPhrase *>(Node))
        AddPhrase(Doc, p, KeepMacros);
}

bool DocumentBytes(QTextDocument &Doc, QByteArray &Docx, QString &Error)
{
    return OfficeDocumentBytes(Doc, QStringLiteral("docx"), Docx, Error);
}

// The bytes are complete in memory before the target is opened, so a failed conversion does not
// touch an existing file. Type decides the format, not the extension of FileName.
bool SaveDocumentFile(QTextDocument &Doc, const QString &FileName, int Type, QString &Error)
{
    if (FileName.isEmpty()) {
        Error = QStringLiteral("No file name was given.");
        return false;
    }
    QByteArray bytes;
    switch (Type) {
    case dtDocument: {
        QString suffix = QFileInfo(FileName).suffix().toLower();
        // Any other extension gets docx content: dtDocument with "report.txt" writes docx bytes
        // under that name.
        if (suffix != u"doc" && suffix != u"odt")
            suffix = QStringLiteral("docx");
        if (!OfficeDocumentBytes(Doc, suffix, bytes, Error))
            return false;
        break;
    }
    case dtRTF: {
        QByteArray rvf;
        // There is no direct way from the document to RTF here, so it passes through HTML and RVF.
        if (!HTMLToRVF(Doc.toHtml().toUtf8(), rvf) || !RVFToRTF(rvf, false, bytes)) {
            Error = QStringLiteral("The document could not be converted to RTF.");
            return false;
        }
        break;
    }
    case dtHTML:
        bytes = Doc.toHtml().toUtf8();
        break;
    case dtPDF: {
        // Composed in memory: a failed save leaves the target untouched.
        QTemporaryDir work;
        const QString pdf = work.filePath(QStringLiteral("document.pdf"));
        {
            // The inner scope destroys the writer, so that the PDF is finished on disk before it
            // is read back.
            QPdfWriter writer(pdf);
            Doc.print(&writer);
        }
        QFile f(pdf);
        bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (bytes.isEmpty()) {
            Error = QStringLiteral("The document could not be printed to PDF.");
            return false;
        }
        break;
    }
    default: {
        QString text = Doc.toPlainText();
        // toPlainText separates paragraphs with "\n"; text files get "\r\n", so "a\nb" is written
        // as four bytes.
        text.replace(u'\n', QStringLiteral("\r\n"));
        bytes = text.toUtf8();
        break;
    }
    }
    return WriteBytes(FileName, bytes, Error);
}

bool StartFromTemplate(QTextDocument &Doc, const QString &TemplateFile, QString &Error)
{
    Doc.clear();
    // No template, or a path that is no file, is not an error: the document simply starts empty.
    if (TemplateFile.isEmpty() || !QFileInfo(TemplateFile).isFile())
        return true;
    QByteArray html;
    if (!ConvertWithOffice(TemplateFile, QStringLiteral("html:XHTML Writer File:UTF8"), QStringLiteral("html"),
                           html, Error))
        return false;
    Doc.setHtml(QString::fromUtf8(html));
    return true;
}

namespace
{

bool Finish(QTextDocument &Doc, QByteArray *Container, const QString &SaveFileName, QString &Error)
{
    // A file name takes precedence: the result then goes to the file alone and Container stays as
    // it was.
    if (!SaveFileName.isEmpty())
        return SaveDocumentFile(Doc, SaveFileName, DocumentTypeForFile(SaveFileName), Error);
    QByteArray bytes;
    if (!DocumentBytes(Doc, bytes, Error))
        return false;
    if (Container)
        *Container = bytes;
    return true;
}

} // namespace

namespace
{

// With a template file and a document as the result, the office program
// composes on the template itself (its styles, headers and fields stay).
// Done false: it could not, and the caller starts from the template's
// converted text instead.
bool FinishOnTemplate(QTextDocument &Content, const QString &TemplateFile, QByteArray *Container,
                      const QString &SaveFileName, bool &Done, QString &Error)
{
    Done = false;
    if (TemplateFile.isEmpty() || !QFileInfo(TemplateFile).isFile())
        return false;
    // Composing on the template yields only word-processor files; RTF, HTML, PDF and text targets
    // take the way through converted text.
    if (!SaveFileName.isEmpty() && DocumentTypeForFile(SaveFileName) != dtDocument)
        return false;
    const QString suffix = SaveFileName.isEmpty() ? QStringLiteral("docx") : QFileInfo(SaveFileName).suffix().toLower();
    const QString filter = suffix == u"doc"   ? QStringLiteral("MS Word 97")
                           : suffix == u"odt" ? QStringLiteral("writer8")
                                              : QStringLiteral("MS Word 2007 XML");
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    const QString odt = work.filePath(QStringLiteral("content.odt"));
    QTextDocumentWriter writer(odt, "odf");
    if (!writer.write(&Content))
        return false;
    QByteArray bytes;
    QString why;
    // The reason goes to the log and not into Error, because the caller still has the second way
    // to try.
    if (!ComposeWithTemplate(TemplateFile, odt, filter, bytes, why)) {
        Log.Add(QStringLiteral("Composed without the template's layout: ") + why, true, 1);
        return false;
    }
    // Set before the write: from here the result is final, and a failed write is reported to the
    // user instead of being tried again from converted text.
    Done = true;
    if (!SaveFileName.isEmpty())
        return WriteBytes(SaveFileName, bytes, Error);
    if (Container)
        *Container = bytes;
    return true;
}

} // namespace

namespace
{

// The document Fill makes, on TemplateFile when one is given: composed by the
// office program on the template itself where it can, else started from the
// template's converted text.
bool ComposeDocument(const std::function<void(QTextDocument &)> &Fill, QByteArray *Container,
                     const QString &TemplateFile, const QString &SaveFileName, QString &Error)
{
    {
        // Fill may run twice, here on an empty document and below on the template's text, so it
        // must add the same content each time and not use up what it captures.
        QTextDocument content;
        Fill(content);
        bool done = false;
        const bool ok = FinishOnTemplate(content, TemplateFile, Container, SaveFileName, done, Error);
        // When done is false, the value in ok says nothing about the outcome and is ignored.
        if (done)
            return ok;
    }
    QTextDocument doc;
    if (!StartFromTemplate(doc, TemplateFile, Error))
        return false;
    Fill(doc);
    return Finish(doc, Container, SaveFileName, Error);
}

} // namespace

bool BuildWordDocument(const QList<TCustomQozData *> &List, QByteArray *Container,
                       const QString &TemplateFile, const QString &SaveFileName, QString &Error,
                       bool KeepMacros)
{
    return ComposeDocument(
        [&](QTextDocument &Doc) {
            for (qsizetype i = 0; i < List.size(); ++i) {
                // The separator stands between list entries only, in a paragraph of its own: three
                // entries get two. The children of a folder in the list are not separated.
                if (i > 0 && !DocGenSeparator().isEmpty()) {
                    QTextCursor c = EndOf(Doc);
                    StartBlock(c);
                    c.insertText(DocGenSeparator());
                }
                AddNodeToDocument(Doc, List[i], KeepMacros);
            }
        },
        Container, TemplateFile, SaveFileName, Error);
}

bool PasteIntoWordTemplate(const QString &Text, QByteArray *Container, const QString &TemplateFile,
                           const QString &SaveFileName, QString &Error)
{
    QString text = Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return ComposeDocument(
        [&](QTextDocument &Doc) {
            QTextCursor c = EndOf(Doc);
            StartBlock(c);
            c.insertText(text);
        },
        Container, TemplateFile, SaveFileName, Error);
}

// Takes the folder's children. A null or a node that is no folder leaves the document empty, and
// that empty document is still saved.
bool ExportToWordDoc(const QString &FileName, TCustomQozData *Folder, QString &Error)
{
    QTextDocument doc;
    if (auto *f = dynamic_cast<TCustomQozFolder *>(Folder))
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            AddNodeToDocument(doc, c);
    return SaveDocumentFile(doc, FileName, DocumentTypeForFile(FileName), Error);
}

bool ConvertPhraseToWordDoc(TQozPhrase *Phrase, QString &Error)
{
    if (!Phrase)
        return false;
    QTextDocument doc;
    AddNodeToDocument(doc, Phrase);
    QByteArray docx;
    // Done before the phrase is changed, so a failed conversion leaves it as it was.
    if (!DocumentBytes(doc, docx, Error))
        return false;
    QByteArray rvf, rtf;
    const QString html = doc.toHtml();
    if (!HTMLToRVF(html.toUtf8(), rvf) || !RVFToRTF(rvf, false, rtf))
        rtf.clear();
    QString text = doc.toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    Phrase->SetData(text, rtf, false, false, {}, {}, &docx, nullptr, html);
    Phrase->SetViewMode(4);
    return true;
}

// ---- output document ---------------------------------------------------------

namespace
{
// Owns the one output document; null means that no output is in progress.
std::unique_ptr<QTextDocument> &OutputDoc()
{
    static std::unique_ptr<QTextDocument> d;
    return d;
}
} // namespace

// The document is built aside and installed only at the end, so a failure keeps the present output
// document. Success discards that one unsaved. A missing file gives an empty document.
bool NewWordDocument(const QString &FileName, QString &Error)
{
    auto doc = std::make_unique<QTextDocument>();
    if (!FileName.isEmpty() && QFileInfo(FileName).isFile()) {
        const int type = DocumentTypeForFile(FileName);
        // Text and HTML are read directly as UTF-8; other types need the office program to convert
        // them.
        if (type == dtText || type == dtHTML) {
            QFile f(FileName);
            if (!f.open(QIODevice::ReadOnly)) {
                Error = QStringLiteral("The file %1 could not be read.").arg(FileName);
                return false;
            }
            const QString s = QString::fromUtf8(f.readAll());
            if (type == dtHTML)
                doc->setHtml(s);
            else
                doc->setPlainText(s);
        } else if (!StartFromTemplate(*doc, FileName, Error)) {
            return false;
        }
    }
    OutputDoc() = std::move(doc);
    return true;
}

bool WordOutputInProgress()
{
    return OutputDoc() != nullptr;
}

// The pointer stays owned here and becomes invalid with the next successful NewWordDocument or
// with SaveWordDocumentAs.
QTextDocument *WordOutputDocument()
{
    return OutputDoc().get();
}

// Pastes the clipboard at the end of the output document, with HTML preferred to plain text.
// Without a GUI application, an output document or clipboard data it does nothing.
void ActivateWordDocument()
{
    QTextDocument *doc = OutputDoc().get();
    const QMimeData *data = qGuiApp && QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (!doc || !data)
        return;
    QTextCursor c = EndOf(*doc);
    if (data->hasHtml())
        c.insertHtml(data->html());
    else if (data->hasText())
        c.insertText(data->text());
}

void AppendToWordDocument(const QString &Text)
{
    QTextDocument *doc = OutputDoc().get();
    if (!doc)
        return;
    QString text = Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // No paragraph is started: the text continues the last one unless it begins with a line end
    // itself.
    EndOf(*doc).insertText(text);
}

bool SaveWordDocumentAs(const QString &FileName, int Type, QString &Error)
{
    // Moving the document out ends the output whatever follows, so a failed save cannot be
    // repeated from it. A blank document or an empty file name counts as success and writes
    // nothing.
    std::unique_ptr<QTextDocument> doc = std::move(OutputDoc());
    if (!doc || FileName.isEmpty() || doc->toPlainText().trimmed().isEmpty())
        return true;
    return SaveDocumentFile(*doc, FileName, Type, Error);
}

// Runs the whole sequence of new, append and save on the shared output document, so an output in
// progress is lost. Text of blanks only returns true without making a file.
bool WriteOutputDocument(const QString &FileName, const QString &Text, QString &Error)
{
    if (!NewWordDocument(QString(), Error))
        return false;
    AppendToWordDocument(Text);
    return SaveWordDocumentAs(FileName, DocumentTypeForFile(FileName), Error);
}

} // namespace bvx
