#include "macros/action_macros.h"

#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"

namespace bvx
{

namespace
{
// A loop that would build more text than this fails instead of exhausting memory.
constexpr qsizetype kMaxLoopText = qsizetype(1) << 24;
} // namespace

bool HandleLoopMacro(const QString &P)
{
    static const QString countOption = QStringLiteral("-count ");
    // The option only counts from the third character on.
    const qsizetype at = P.lastIndexOf(countOption, -1, Qt::CaseSensitive);
    if (at < 2) {
        MacroResult.clear();
        return true;
    }
    bool ok = false;
    int count = P.mid(at + countOption.size()).trimmed().toInt(&ok);
    if (!ok)
        count = 0;
    QString body = P.left(at);
    if (body.endsWith(u' '))
        body.chop(1);
    body = RemoveMacroOption(body, QStringLiteral(" -variablename "));
    if (count <= 0 || body.isEmpty()) {
        MacroResult.clear();
        return true;
    }
    if (body.size() > kMaxLoopText / count) {
        MacroError = kMacroErrInvalidValue;
        MacroErrorDetail = QString::number(count);
        return false;
    }
    MacroResult = body.repeated(count);
    return true;
}

} // namespace bvx
