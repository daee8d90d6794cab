#pragma once
// Blanks and line ends at the edges of the document text of an RTF text.
//
// The document text is what a reader shows: control words, the header
// tables ({\fonttbl}, {\colortbl}, {\stylesheet}, {\info}, ...), pictures,
// objects and every {\*\...} group are not part of it. A paragraph mark
// with nothing shown after it closes the last paragraph; it is no line end
// of the text (TrimRtfLastPar removes it).

#include <QString>
#include <QStringView>

namespace bvx
{

// Rtf with Lead blanks removed from the start of its document text, then
// TrailBreaks line ends (\par, \line) and TrailBlanks blanks before them
// removed from its end. Removal stops at the first character that is not
// the one asked for; the formatting around the removed characters stays.
QString RemoveRtfEdgeBlanks(QStringView Rtf, int Lead, int TrailBlanks, int TrailBreaks);

// An RTF text whose last paragraph mark stands right before its final
// closing brace ("\par}", also "\par }" or with line ends) loses that mark.
QString TrimRtfLastPar(QStringView S);

} // namespace bvx
