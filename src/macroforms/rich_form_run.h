#pragma once
// Runs of formatted phrase content outside the plain interpreter: putting
// captured content into a template phrase where its content macros stand.

#include "macroforms/rich_macro_interpreter.h"

#include <QByteArray>
#include <QString>

namespace bvx
{

class TCustomQozData;
class TQozPhrase;

// One run of a formatted phrase (or a formatted variable, an inserted
// formatted phrase): its inputs and, after ExecuteRichForm, its outputs.
struct TRichFormRun {
    // The formatted result in RichData is the program's form (true) or RTF;
    // false also turns escaped macro code into the text it stands for.
    bool AsRVF = false;
    TCustomQozData *File = nullptr; // the macros' data context
    QString Caption;
    // Evaluates in preview mode without acting or showing anything.
    bool DryRun = false;
    // In: the document in the program's form (may be empty). Out: the
    // result, or empty when the result has no formatting.
    QByteArray RichData;
    // In: the content used when RichData is empty. Out: the result as text.
    QString PlainText;
    QString HTMLText;         // out
    bool IsFormatted = false; // out: the result needs formatted output
    bool LoadFailed = false;  // out: RichData could not be read (PlainText ran)
    quintptr TargetWnd = 0;
    TRichRunCallbacks Callbacks;
    bool ShowEditButton = false;
    bool FirstUpper = false;
    bool AllUpper = false; // wins over FirstUpper
    // The plain output is taken before escaped macro code is turned into text.
    bool KeepTextEscapes = false;
};

// 1 done, 2 stopped or cancelled, 5 the user asked to edit the phrase.
int ExecuteRichForm(TRichFormRun &Run);
// Whether a formatted run is under way, and how deep runs are nested.
bool RichRunActive();
int RichRunDepth();
// Evaluates a formatted text statically for a hint: only macros the macro
// engine calls static run. 1 done, 2 nested too deep.
int RenderRichHint(QString &PlainText, QByteArray &RVF, const TRichRunCallbacks &Callbacks);

// Puts new content into the template Phrase. On entry Text holds the
// content as plain text and RichData as the program's formatted form
// (IsRVF) or foreign RTF; on return they hold the template's content with
// the new content at each of its content macros (at the end when it has
// none), as plain text and in the program's formatted form. The captured
// formatting is kept when the template is formatted or there is no plain
// text. False (both left as they were) when the template cannot be read.
bool MergeContentIntoPhrase(TQozPhrase *Phrase, QString &Text, QByteArray &RichData, bool IsRVF);

} // namespace bvx
