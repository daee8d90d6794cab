#pragma once
// The text of word-processor documents (.docx) for the macros, the table
// import and learning: paragraphs end with CR, line and carriage breaks give
// CR, tabs a tab character.
#include <QString>

namespace bvx
{

// False with Error for a file that is not a readable .docx (damaged, too
// large, nested too deep).
bool GetWordDocText(const QString &FileName, QString &Text, QString &Error);

} // namespace bvx
