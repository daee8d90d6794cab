#pragma once
// Small routines the main window and the expansion call around phrases:
// database file names, path parts, the folder picker, the filter finding
// stored phrases that refer to others, and the tagged form in which a
// phrase's text travels without its macros being touched.

#include <QString>

class QWidget;

namespace bvx
{

// Folder + the file name of Path without its extension + ".qozdb"; while such
// a file exists, 1, 2, 3 ... are appended to the name.
QString MakeUniqueDBFileName(const QString &Path, const QString &Folder);

// The file name of Path, or its last folder's name when Path ends with a
// separator.
QString ExtractLastPathPart(const QString &Path);

// A folder chosen in the desktop's folder dialog titled Caption, starting in
// Initial (else Root); ShowFiles lists the files too. Empty when cancelled.
QString BrowseForFolderEx(const QString &Root, const QString &Initial, const QString &Caption,
                          bool ShowNewFolder, bool ShowFiles, QWidget *Owner = nullptr);

// The condition on rows of the phrases table whose plain text holds one of
// the macros that refer to other phrases.
QString PhraseRefMacroFilterSQL();

// Text as "<text>...</text>" and "<macro>...</macro>" parts (XML-escaped):
// every macro and variable reference is a macro part, except the literal
// values inside it, which are text parts of their own.
QString PlainMacroTextToTagged(const QString &Text);
// The reverse: the parts of TextTag and MacroTag joined, unescaped. Anything
// outside the tags is kept as text.
QString TaggedToPlainMacroText(const QString &Tagged, const QString &TextTag = QStringLiteral("text"),
                               const QString &MacroTag = QStringLiteral("macro"));

} // namespace bvx
