#pragma once
// The text of word-processor documents for the macros, the table import and
// learning: paragraphs end with CR, line and carriage breaks give CR, tabs a
// tab character. A .docx is read here; .doc, .dot, .odt, .ott and .rtf
// through the office program.
#include <QString>

namespace bvx
{

// False with Error for a file that is not a readable .docx (damaged, too
// large, nested too deep), or that the office program cannot read.
bool GetWordDocText(const QString &FileName, QString &Text, QString &Error);

} // namespace bvx
