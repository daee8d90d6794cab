#pragma once
// A formatted phrase finished the way pasting finishes it: each macro of its
// formatted document replaced by its value in place, so the formatting stays.

#include "macroforms/rich_form_run.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace bvx
{

class TMainExpansion;
class TQozPhrase;

// The code a phrase runs: a formatted phrase's from its formatted document
// (its macro items as macro code), any other phrase's plain text for execution.
QString PhraseCodeForExecution(TQozPhrase *Phrase);

// The run of a formatted document (ExecuteRichForm of the formatted-text
// layer), installed at start-up; unset: formatted phrases go out as text.
using TRichFormRunner = std::function<int(TRichFormRun &Run)>;
TRichFormRunner &RichFormRunner();

// A formatted phrase finished without output into the target (copy, drag):
// false when the phrase is not formatted, cannot be read, or holds a macro
// that acts on the target (keys, forms, dialogs, focus changes): such a
// phrase is finished as plain text. CaseMode 1: first letter upper case, 2: all.
bool FinishFormattedPhrase(TMainExpansion &Expansion, TQozPhrase *Phrase, int CaseMode,
                           QString &Plain, QByteArray &RTF, QString &HTML);

} // namespace bvx
