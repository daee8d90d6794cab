#pragma once
// Runs of formatted phrase content outside the plain interpreter: putting
// captured content into a template phrase where its content macros stand.

#include <QByteArray>
#include <QString>

namespace bvx
{

class TQozPhrase;

// Puts new content into the template Phrase. On entry Text holds the
// content as plain text and RichData as the program's formatted form
// (IsRVF) or foreign RTF; on return they hold the template's content with
// the new content at each of its content macros (at the end when it has
// none), as plain text and in the program's formatted form. The captured
// formatting is kept when the template is formatted or there is no plain
// text. False (both left as they were) when the template cannot be read.
bool MergeContentIntoPhrase(TQozPhrase *Phrase, QString &Text, QByteArray &RichData, bool IsRVF);

} // namespace bvx
