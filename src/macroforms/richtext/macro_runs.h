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
inline void ConvertMacroItemsInEditor(RichDocument &Edit) { ConvertMacroItems(Edit); }

// One macro of a document found by a walk: its range and whole text.
struct TMacroSpan {
    int Start = 0;       // document position of its first character
    int End = 0;         // after its last
    QString Text;        // whole macro text, lines joined by CR
    bool IsLocalLabel = false;
};
// Every macro of the document (runs and local labels, tables included), in order.
std::vector<TMacroSpan> MacroSpans(RichDocument &Doc);

} // namespace bvx
