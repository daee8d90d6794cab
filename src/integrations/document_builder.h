#pragma once
// Documents composed from phrases without an office suite: the phrases'
// formatted texts (macros replaced by a placeholder), plain texts and counter
// values go one after the other into a document that is saved as a
// word-processor document (through LibreOffice), RTF, HTML, PDF or text, or
// handed back as the bytes of an embedded document. Also the output
// document of the output macro, which collects what goes out while it runs.
#include <QByteArray>
#include <QList>
#include <QString>

class QTextDocument;

namespace bvx
{

class TCustomQozData;

// Put between two phrases of one document (from the second on); empty: none.
QString &DocGenSeparator();
// Stands for every macro of a phrase put into a document.
QString &MacroPlaceholder();

// The file kinds a document is saved as.
enum TDocumentType { dtDocument = 0, dtRTF = 1, dtHTML = 2, dtText = 3, dtPDF = 4 };
// The kind a file name asks for: ".docx", ".doc", ".odt" a document, ".rtf",
// ".htm"/".html", ".pdf"; anything else text.
int DocumentTypeForFile(const QString &FileName);

// Appends Node to the end of Doc: a folder its children in order, a counter
// its value, a phrase its formatted content or its text, macros replaced by
// MacroPlaceholder() (KeepMacros: left as they are).
void AddNodeToDocument(QTextDocument &Doc, TCustomQozData *Node, bool KeepMacros = false);

// Saves Doc as FileName in the kind Type (dtDocument: ".doc" names the older
// binary format, ".odt" the open format, else .docx) through a temporary
// file in the target folder that replaces it at the end. False with Error
// when it cannot be written; the target then stays as it was.
bool SaveDocumentFile(QTextDocument &Doc, const QString &FileName, int Type, QString &Error);
// The bytes of Doc as a .docx (an embedded document's stream).
bool DocumentBytes(QTextDocument &Doc, QByteArray &Docx, QString &Error);

// Starts Doc from the template file TemplateFile (a file that does not
// exist, or an empty name, gives a blank document).
bool StartFromTemplate(QTextDocument &Doc, const QString &TemplateFile, QString &Error);

// The nodes of List in order, the separator before every node from the
// second on; saved as SaveFileName in the kind its name asks for, or, without
// a name, given back in Container as the bytes of an embedded .docx.
// KeepMacros: the phrases' macros stay as they are (an export of a phrase).
bool BuildWordDocument(const QList<TCustomQozData *> &List, QByteArray *Container,
                       const QString &TemplateFile, const QString &SaveFileName, QString &Error,
                       bool KeepMacros = false);
// As BuildWordDocument with Text as plain text for the nodes.
bool PasteIntoWordTemplate(const QString &Text, QByteArray *Container, const QString &TemplateFile,
                           const QString &SaveFileName, QString &Error);
// Every child of Folder in order, saved as FileName (a document unless its
// name asks for another kind).
bool ExportToWordDoc(const QString &FileName, TCustomQozData *Folder, QString &Error);

// The phrase becomes an embedded word-processor document (view mode 4): its
// content composed as in a document (macros replaced by MacroPlaceholder()),
// the .docx as its embedded stream, and the document's text, RTF and HTML as
// its other forms. False with Error (the phrase unchanged) when the office
// program cannot write the document.
class TQozPhrase;
bool ConvertPhraseToWordDoc(TQozPhrase *Phrase, QString &Error);

// ---- the output document of the output macro -------------------------------
// Starts it (blank, or FileName's text and formatting when that file
// exists); while it runs the output goes into it instead of a window.
bool NewWordDocument(const QString &FileName, QString &Error);
bool WordOutputInProgress();
// The output document while it runs, else null.
QTextDocument *WordOutputDocument();
// Appends the clipboard's HTML, else its text, at the end of the output document.
void ActivateWordDocument();
// Appends Text (plain) at the end of the output document.
void AppendToWordDocument(const QString &Text);
// Saves the output document as FileName in the kind Type when a name is
// given and the document holds more than blanks, then ends it in every case.
bool SaveWordDocumentAs(const QString &FileName, int Type, QString &Error);

// The output macro's text as the document FileName (its kind by its suffix):
// a new output document that takes Text and is saved once.
bool WriteOutputDocument(const QString &FileName, const QString &Text, QString &Error);

} // namespace bvx
