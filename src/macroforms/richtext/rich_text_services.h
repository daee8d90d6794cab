/*
 * Passes the phrase data's requests for formatted text on to this folder's conversion functions.
 * The class has no fields; the case mode that EvaluateRich sets in the shared macro settings is
 * put back before it returns.
 */
#pragma once
// The phrase tree's formatted-text conversions, done by this folder. The
// phrase-files wiring installs one at start-up.

#include "phrasedata/services.h"

namespace bvx
{

class TRichTextServices : public RichTextServices
{
public:
    QByteArray LiteralRichText(const QByteArray &rich, bool isRVF) const override;
    // Gives an empty result when the RTF cannot be converted.
    QByteArray RTFToRVF(const QByteArray &rtf, TCustomQozData *varFile) const override;
    // Changes nothing when fileGUID is empty.
    void RewriteReferences(QString &plain, QByteArray &rich, const QString &fileGUID, bool isRVF,
                           const QString &exportGUID) const override;
    bool ReplacePhraseTexts(TQozPhrase *phrase,
                            const std::function<bool(QString &)> &callback) const override;
    bool PlainTextOf(const QByteArray &rich, QString &plain) const override;
    bool RenameVariableRefs(QByteArray &rich, bool isRVF,
                            const std::vector<std::pair<QString, QString>> &renames) const override;
    bool ConvertVariablesToEmbeds(QByteArray &rich, bool isRVF,
                                  const std::map<QString, QString> &embeds) const override;
    // Clears the three outputs first and returns false, with them still empty, when rich is empty
    // or unreadable.
    bool
    EvaluateRich(const QByteArray &rich, const std::function<QString(const QString &)> &evaluate,
                 int caseMode, QString &plain, QByteArray &rtf, QString &html,
                 const std::function<QByteArray(const QString &)> &insertRich = {}) const override;
};

} // namespace bvx
