#pragma once
// The macro engine's helpers that the phrase tree and its database rows call,
// installed into the tree's services at start-up.

#include "phrasedata/services.h"

namespace bvx
{

class TMacroCoreServices : public MacroServices
{
public:
    void EscapeMacroText(QString &s) const override;
    void SplitMacroBody(const QString &body, QString &variableName, QString &embedData,
                        QString &rest) const override;
    bool IsMacroPreviewMode() const override;
    QString NormaliseMailAddress(const QString &s) const override;
    // Rows keep the literal text inside macro parameters enciphered; rows
    // written without it (older files) read as they are.
    QString EncryptMacroParams(const QString &s, bool rtf) const override;
    QString DecryptMacroParams(const QString &s, bool rtf) const override;
    void PrepareMenuHint(TCustomQozData *file) const override;
};

// The one instance the program installs.
TMacroCoreServices &MacroCoreServices();

} // namespace bvx
