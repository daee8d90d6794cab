#include "macroforms/richtext/rich_text_services.h"

#include "macroforms/richtext/macro_rewriting.h"
#include "macroforms/richtext/rich_conversions.h"

namespace bvx
{

QByteArray TRichTextServices::LiteralRichText(const QByteArray &rich, bool isRVF) const
{
    QByteArray out;
    // Unreadable data stays as stored rather than becoming empty.
    return MakeRichTextLiteral(rich, isRVF, out) ? out : rich;
}

QByteArray TRichTextServices::RTFToRVF(const QByteArray &rtf, TCustomQozData *varFile) const
{
    QByteArray out;
    return bvx::RTFToRVF(rtf, varFile, out) ? out : QByteArray();
}

void TRichTextServices::RewriteReferences(QString &plain, QByteArray &rich, const QString &fileGUID,
                                          bool isRVF, const QString &exportGUID) const
{
    if (fileGUID.isEmpty())
        return;
    plain.replace(fileGUID, exportGUID);
    QString ignored;
    ReplaceTextInContent(ignored, rich, fileGUID, isRVF, exportGUID);
}

bool TRichTextServices::ReplacePhraseTexts(TQozPhrase *phrase,
                                           const std::function<bool(QString &)> &callback) const
{
    return bvx::ReplacePhraseTexts(phrase, callback);
}

bool TRichTextServices::PlainTextOf(const QByteArray &rich, QString &plain) const
{
    return !rich.isEmpty() && RVFToText(rich, plain);
}

bool TRichTextServices::RenameVariableRefs(QByteArray &rich, bool isRVF,
                                           const std::vector<std::pair<QString, QString>> &renames) const
{
    return RenameVariableRefsInRich(rich, isRVF, renames);
}

} // namespace bvx
