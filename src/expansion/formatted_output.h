#pragma once
// A formatted phrase finished the way pasting finishes it: each macro of its
// formatted document replaced by its value in place, so the formatting stays.

#include <QByteArray>
#include <QString>

namespace bvx
{

class TMainExpansion;
class TQozPhrase;

// The code a phrase runs: a formatted phrase's from its formatted document
// (its macro items as macro code), any other phrase's plain text for execution.
QString PhraseCodeForExecution(TQozPhrase *Phrase);

// False when the phrase is not formatted, cannot be read, or holds a macro
// that acts on the target (keys, forms, dialogs, focus changes): such a
// phrase is finished as plain text. CaseMode 1: first letter upper case, 2: all.
bool FinishFormattedPhrase(TMainExpansion &Expansion, TQozPhrase *Phrase, int CaseMode,
                           QString &Plain, QByteArray &RTF, QString &HTML);

} // namespace bvx
