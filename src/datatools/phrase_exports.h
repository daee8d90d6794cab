#pragma once
// Exports of phrases into files meant for reading or for other programs:
// an HTML page or an XML document of a folder tree, the phone application's
// phrase file, and a text or RTF file of one item. The
// builders return the file's bytes; SaveExportFile writes them through a
// temporary file in the target folder that replaces the target at the end.
#include <QByteArray>
#include <QString>

namespace bvx
{

class TCustomQozData;
class TCustomQozFolder;

// The HTML page of Folder: head, the folder's section and the closing lines,
// every line ended by CR LF. A folder that may not be exported, or that has
// no children, gives the head and the closing lines only. Descriptions,
// autotexts and texts are HTML-escaped; a CR of a text becomes "<br/>".
QByteArray HTMLExportPage(TCustomQozData *Folder);

// The folder tree as an XML document for other programs, or with Phone the
// phrase file of the phone application (".qza", its values enciphered and
// its nodes in the phone form, carrying Guid as the file's identifier).
// UTF-16LE after its byte-order mark; the declaration names UTF-8, as the
// readers of these files expect. The writer modes and export flags are set
// while it is built and restored afterwards, also when a writer throws.
QByteArray XMLExportDocument(TCustomQozFolder *Folder, bool Phone, const QString &Guid = QString());

// Text without macros ("{#" to its matching "}") and variables ("{{" to
// "}}"), for exports outside the program.
QString WithoutMacros(const QString &Text);

// Text as a Windows text file: every line, the last one too, ended by CR LF,
// in Windows-1252; a text with a character that code page lacks is written
// as UTF-8 with a byte-order mark instead.
QByteArray WindowsTextFileBytes(const QString &Text);

// The bytes of the export of one item to a file whose name ends in Suffix
// (".txt", ".rtf"; case ignored): for ".rtf" the RTF of the item, for any
// other suffix its text. Macros and variables are left out. False when the
// item cannot be converted.
bool ItemExportBytes(TCustomQozData *Item, const QString &Suffix, QByteArray &Bytes);

// Writes Bytes to FileName through a temporary file beside it; on failure
// the target stays as it was and Error says why.
bool SaveExportFile(const QString &FileName, const QByteArray &Bytes, QString &Error);

} // namespace bvx
