/*
 * Stores and reads named texts in the shared macro state, so a value set by one macro can be read
 * by a later one; both handlers clear MacroResult first.
 */
#include "macros/temp_value_macros.h"

#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"

namespace bvx
{

namespace
{
constexpr int kMaxTempNesting = 100;
}

bool HandleSetTempMacro(const QString &P)
{
    const TMacroOptions o = ScanMacroOptions(P, {u"-name "_qs, u"-content "_qs, u"-output"_qs});
    const QString name = o.Value(u"-name "_qs);
    MacroResult.clear();
    if (name.isEmpty())
        return false;
    const QString value = o.Value(u"-content "_qs);
    StoreTempValue(name, value);
    if (o.Has(u"-output"_qs))
        MacroResult = value;
    return true;
}

bool HandleGetTempMacro(const QString &P)
{
    MacroResult.clear();
    // Beyond the nesting limit the value is left empty, yet the macro still counts as done.
    if (MacroState().TempNesting > kMaxTempNesting)
        return true;
    static const QString option = QStringLiteral("-name ");
    // The name is all that follows the last -name, or the whole parameter text without one.
    const qsizetype at = P.lastIndexOf(option, -1, Qt::CaseInsensitive);
    const QString name = at < 0 ? P : P.mid(at + option.size());
    MacroResult = MacroState().TempMacroValues.value(name);
    return true;
}

} // namespace bvx
