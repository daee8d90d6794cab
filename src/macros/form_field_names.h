#pragma once
// The names of the form fields of a phrase, offered by the parameter
// dialogs of form-field macros (kept in MacroState().FormFieldNames).

#include <QString>

#include <functional>

namespace bvx
{

void CollectFormFields(const QString &Text, bool Clear);
void CollectFormFieldNames(int Kind, const QString &Params);

// Installed by the phrase data layer: when an outer data context is set and
// its global variable Name holds a single macro, that variable's plain text.
extern std::function<bool(const QString &Name, QString &PlainText)> SingleMacroVariableHook;

} // namespace bvx
