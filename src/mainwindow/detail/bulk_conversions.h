#pragma once
// Text rewriters of the bulk conversions: phrase texts without their macros
// (the filter an export installs while it writes), and insert macros that
// name a phrase by its identifier turned into ones that name it by path.

#include <QByteArray>
#include <QStringList>
#include <QString>

#include <functional>

namespace bvx
{

// The phrase-content filter that drops macros and variables: plain text
// loses every closed "{#...}" and "{{...}}" (an unclosed start stays); rich
// text (RichFormat: the editor's own format, else RTF, as Latin-1 text)
// loses them through the rich-text reader and comes back as RTF.
void StripMacrosFilter(const QString &Text, bool IsRich, QString &Result, bool RichFormat);

// In every insert macro, "-id <identifier>" whose identifier PathOf knows
// (a non-empty answer) becomes the item's path; "-id " elsewhere and
// identifiers PathOf does not know stay. Whether anything was replaced.
bool ReplaceInsertIdsWithPaths(QString &Text, const std::function<QString(const QString &Id)> &PathOf);

// Whether an embedded stream is a word-processor document the office
// program converts, and the file extension it is read under (".doc" for a
// compound file, ".docx" for an office zip); empty when it is neither.
QString WordDocumentExtension(const QByteArray &Stream);

// RTF without the destinations that describe the document and its maker
// (document information, generator, user properties); everything else, the
// pictures included, byte for byte.
QByteArray StripRTFMetadata(const QByteArray &Rtf);

// The two statements that make the phrases of an id clause plain in a
// database (the data rows' icon and, on SQLite, their date; then the phrase
// rows' view mode and formatted columns). Empty when the clause is empty.
QStringList BuildRemoveFormatSQL(const QString &IdClause);

} // namespace bvx
