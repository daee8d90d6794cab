#pragma once
// Changing the macros inside phrase content at once: macro items are
// edited as items and the content is written back to its phrase.

#include "platform/richtext/rich_document.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace bvx
{

class TQozPhrase;
class TGlobalVariable;

using TMacroTextCallback = std::function<bool(QString &Text)>;

// Every macro run line and local-label tag of the document through Callback;
// true when it changed something.
bool ReplaceItemTexts(RichDocument &Doc, const TMacroTextCallback &Callback);
// The same on a phrase or variable, storing the content; a phrase shown in a
// form other than plain or formatted is left alone.
bool ReplacePhraseTexts(TQozPhrase *Item, const TMacroTextCallback &Callback);
bool ReplacePhraseTexts(TGlobalVariable *Item, const TMacroTextCallback &Callback);
// Whole macro texts of stored formatted data; RVF replaced by the result.
// False with RVF unchanged when nothing changed or the data cannot be read.
bool ReplaceMacroTextsInRVF(QByteArray &RVF, const TMacroTextCallback &Callback);
// Variable references renamed (first matching pair, name ignoring case) in
// labels, legacy variable items and macro code; true when something changed.
bool RenameVariableRefsInRich(QByteArray &Rich, bool IsRVF,
                              const std::vector<std::pair<QString, QString>> &Renames);
// References to the variables Embeds names (case-folded keys) become the
// embed macros given: a variable label becomes a local macro label, a legacy
// variable item a macro run, references inside macro code and plain text the
// macro. True when something changed (Rich replaced).
bool ConvertVariablesToEmbeds(QByteArray &Rich, bool IsRVF, const std::map<QString, QString> &Embeds);
// A text replaced throughout a phrase's content, macros included.
void ReplaceTextInContent(QString &PlainText, QByteArray &RichText, const QString &OldText,
                          bool IsRVF, const QString &NewText);

} // namespace bvx
