#include "macros/dde_macros.h"

#include "foundation/logger.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"

#include <atomic>

namespace bvx
{

namespace
{
bool NotAvailable(const QString &P, const QStringList &Options)
{
    const TMacroOptions o = ScanMacroOptions(P, Options);
    MacroError = kMacroErrUnknown;
    MacroResult.clear();
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        Log.Add(QStringLiteral("DDE is not available on this system; application \"%1\", topic \"%2\"")
                    .arg(o.Value(u"-app"_qs).trimmed(), o.Value(u"-topic"_qs).trimmed()));
    return false;
}
} // namespace

bool HandleDdeMacro(const QString &P)
{
    return NotAvailable(P, {u"-app"_qs, u"-topic"_qs, u"-item"_qs});
}

bool HandleDdeMacroMacro(const QString &P)
{
    return NotAvailable(P, {u"-app"_qs, u"-topic"_qs, u"-macro"_qs});
}

bool HandleDdeSetMacro(const QString &P)
{
    return NotAvailable(P, {u"-app"_qs, u"-topic"_qs, u"-item"_qs, u"-data"_qs});
}

} // namespace bvx
