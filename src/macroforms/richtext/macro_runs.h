#pragma once
// Macros as units of a formatted document: the whole macro text from any of
// its items, where a run starts and ends, and bringing documents written in
// another form (compact items, legacy labels, code typed as plain text) into
// the run form.

#include "platform/richtext/rich_document.h"

#include <QString>

namespace bvx
{

// Position (1-based) of the "}" closing the macro whose body holds Start; 0: none.
int FindMacroEndInText(QStringView Text, int Start, int &Depth);
// Position of the "{#" opening the macro around Start, scanning backwards; 0: none.
int FindMacroOpen(QStringView Text, int Start, int &Depth);

bool IsMacroStartItem(const TRichItem &Item);
bool IsMacroEndItem(const TRichItem &Item);

// The whole macro or label text starting at item ItemNo of Items; EndItemNo
// is its last item and EndPosition the document position after it.
QString GetMacroTextAt(const TRichItemList &Items, int ItemNo, int &EndItemNo, int &EndPosition,
                       const QString &Separator = QStringLiteral("\r"));

// Compact macro items become runs (tables included).
void UpdateMacroDisplay(RichDocument &View);
// Legacy labels become runs; true when one was converted.
bool ConvertLegacyMacroLabels(RichDocument &View);
// Macro code and known variable references standing as ordinary text become
// runs and labels (tables included).
void ConvertMacroItems(RichDocument &Edit);
inline void ConvertMacroItemsInEditor(RichDocument &Edit)
{
    ConvertMacroItems(Edit);
}

// One macro of a document found by a walk: its range and whole text.
struct TMacroSpan {
    int Start = 0; // document position of its first character
    int End = 0;   // after its last
    QString Text;  // whole macro text, lines joined by CR
    bool IsLocalLabel = false;
};
// Every macro of the document (runs and local labels, tables included), in order.
std::vector<TMacroSpan> MacroSpans(RichDocument &Doc);

} // namespace bvx

namespace bvx
{

// Places in a document data as item numbers and offsets: in a text item
// offset k stands before its k-th character (1 before the first, length + 1
// after the last); any other item has 0 before it and 1 after it.
int OffsetBeforeItem(const TRichItem &Item);
int OffsetAfterItem(const TRichItem &Item);
int RichItemPosition(const TRichItemList &Items, int ItemNo, int ItemOffs);
// The item and offset of a document position; AtEnd prefers the end of the
// item before a boundary, else the start of the item after it.
bool RichItemAt(const TRichItemList &Items, int Position, bool AtEnd, int &ItemNo, int &ItemOffs);
// The items of the document data holding the caret: the table cell being
// edited, else the document's top level.
TRichItemList CaretItems(RichDocument &Edit);

// Widens a range to the whole macro run found at EndItemNo (from its "{#" to
// after its "}"); a label or other item is taken whole.
void GetMacroBounds(const TRichItemList &Items, int &StartItemNo, int &StartItemOffs,
                    int &EndItemNo, int &EndItemOffs);
// The same from one item; ItemNo returns the run's first item.
void GetMacroBoundsAt(const TRichItemList &Items, int &ItemNo, int &StartItemOffs, int &EndItemNo,
                      int &EndItemOffs);
// The caret's selection (anchor first, not normalised) widened to the macro.
void GetMacroSelectionBounds(RichDocument &Edit, int &StartItemNo, int &StartItemOffs,
                             int &EndItemNo, int &EndItemOffs);
// The caret's selection as item places, anchor first, or normalised.
void GetItemSelection(RichDocument &Edit, int &StartItemNo, int &StartItemOffs, int &EndItemNo,
                      int &EndItemOffs, bool Normalized);
// Selects the range in the data holding the caret; a start offset 0 of a
// text item stands for 1.
void SetItemSelection(RichDocument &Edit, int StartItemNo, int StartItemOffs, int EndItemNo,
                      int EndItemOffs);
// Text is selected: more than one item, or characters of one text item.
bool HasTextSelection(RichDocument &Edit);
// The selection holds whole lines: it starts where a line starts and ends
// where one ends.
bool IsWholeLineSelection(RichDocument &Edit);

// The document as stored: in old plain view typed macro code becomes runs
// in a copy (the shown document is left as it is). False (RVF empty) when
// the copy cannot be made.
bool GetStorableRVF(RichDocument &Edit, QByteArray &RVF);

} // namespace bvx
