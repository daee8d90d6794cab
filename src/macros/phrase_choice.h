#pragma once
// Which phrase an insert or msgbox macro gives when its reference matches
// several phrases or a folder, the text taken from it, and the message box
// of the msgbox macro.

#include <QList>
#include <QString>

#include <functional>

namespace bvx
{

class TCustomQozData;

// The menu step of the choice: shows the entries (nodes) and gives the one
// chosen; Cancelled when the user closed the menu. Empty: no menu allowed.
using TPhraseChoiceMenu =
    std::function<TCustomQozData *(const QList<TCustomQozData *> &Entries, bool &Cancelled)>;

// TextMode 0 plain text for execution, 1 formatted (RTF), 3 HTML, other plain.
QString GetPhraseTextForInsert(TCustomQozData *Node, int TextMode);

// Item: -2 random, n > 0 the n-th candidate, 0 none. WaitMs is set to 0
// except when a menu was shown (then MenuDelayMs). MacroResult gets the
// chosen phrase's text where the choice is not by number.
TCustomQozData *SelectPhraseToInsert(int &WaitMs, const QList<TCustomQozData *> &Candidates,
                                     int TextMode, const QString &TargetTitle,
                                     const QString &TargetApp, const TPhraseChoiceMenu &Menu,
                                     bool RequireAutoPaste, int Item, int MenuDelayMs = 0);

// The entries a choice menu lists for the candidates: a single folder's
// children, else the candidates; links resolved, hidden or inactive folders
// and phrases that may not go to the target application left out.
QList<TCustomQozData *> PhraseChoiceEntries(const QList<TCustomQozData *> &Candidates,
                                            const QString &TargetTitle, const QString &TargetApp);

// The reference text of a phrase-reference macro; for msgbox the box is
// shown and the pressed button's phrase ("-id " + id) or text is given;
// empty with MacroError 1163 when it was closed without one.
QString ConvertRefMacroParams(const QString &Name, const QString &Params);

// Whether a phrase-reference macro in Text names an id that no longer resolves.
bool HasUnresolvedPhraseRefs(const QString &Text);

} // namespace bvx
