#pragma once
// The one parser of macro syntax on the formatted side: phrase text put at
// the caret becomes macro runs, variable labels, local macro labels, hidden
// comments and plain text.

#include "platform/richtext/rich_document.h"

#include <QString>

namespace bvx
{

// Inserts Text at the caret (the selection is deleted first). StyleNo is the
// base text style of macro runs (negative: the current style). KeepStyle
// false lets text after the last construct take the style current before.
void InsertPhraseText(RichDocument &View, const QString &Text, int StyleNo = -1,
                      bool KeepStyle = false);
// One complete macro as a run (or a local label). The insert routines return
// the caret position after the insertion (CurrentItemNo gives its item).
int InsertMacroText(RichDocument &View, const QString &MacroText, int StyleNo, bool NoSplit);
// A reference "{{name}}" as a variable label.
int InsertMacroLabel(RichDocument &Edit, const QString &Text);
// A macro with a variable-name option as a local label; false when it has none.
bool InsertLocalMacroLabel(RichDocument &View, const QString &MacroText);
int InsertCommentText(RichDocument &Edit, const QString &Text);
void InsertUnicodeText(RichDocument &Edit, const QString &Text);
void InsertTextWithBackColor(RichDocument &Edit, const QString &Text, quint32 BackColor);
// Deletes the selection. With ClearTags, a selection of whole lines that
// leaves a line after it loses its tags first, so the line that moves up
// does not take a macro's place.
void DeleteSelectionClearTags(RichDocument &Edit, bool ClearTags);
// Whether the caret stands where a macro can go without splitting a run.
bool CanInsertWithoutSplit(RichDocument &Edit, bool IgnoreEdges);
// Item number (top level) of the item before the caret.
int CurrentItemNo(RichDocument &Edit);

// The number of a stretch of macro lines: drawn from a generator seeded once,
// never equal to Avoid (the enclosing stretch's number).
int NextMacroStretchNumber(int Avoid = -1);

} // namespace bvx
