#include "macros/macro_services.h"

#include "macros/macro_cipher.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/text_macros.h"

namespace bvx
{

void TMacroCoreServices::EscapeMacroText(QString &s) const { bvx::EscapeMacroText(s); }

void TMacroCoreServices::SplitMacroBody(const QString &body, QString &variableName, QString &embedData,
                                        QString &rest) const
{
    bvx::SplitMacroBody(body, variableName, embedData, rest);
}

bool TMacroCoreServices::IsMacroPreviewMode() const { return bvx::IsMacroPreviewMode(); }

QString TMacroCoreServices::NormaliseMailAddress(const QString &s) const { return NormalizeEmailText(s); }

QString TMacroCoreServices::EncryptMacroParams(const QString &s, bool rtf) const
{
    return bvx::EncryptMacroParams(s, false, rtf);
}

QString TMacroCoreServices::DecryptMacroParams(const QString &s, bool rtf) const
{
    return bvx::DecryptMacroParams(s, false, rtf);
}

void TMacroCoreServices::PrepareMenuHint(TCustomQozData *) const { WaitForMacroTasks(); }

TMacroCoreServices &MacroCoreServices()
{
    static TMacroCoreServices services;
    return services;
}

} // namespace bvx
