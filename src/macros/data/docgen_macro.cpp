// docgen: the document generator's window for the phrases and templates the
// options name; its answers are kept per head for one execution.
#include "foundation/logger.h"
#include "macros/data/data_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"

namespace bvx
{

bool HandleDocGenMacro(const QString &P)
{
    const auto &gen = DataMacroPorts().DocumentGenerator;
    MacroResult.clear();
    if (!gen) {
        Log.Add(QStringLiteral("docgen: the document generator is not part of this program"), true,
                8);
        MacroError = kMacroErrUnknown;
        return false;
    }
    const TMacroOptions o = ScanMacroOptions(
        P, {u"-phrasesfolderid "_qs, u"-phrasesfolder "_qs, u"-templatesfolderid "_qs,
            u"-templatesfolder "_qs, u"-defaulttemplateid "_qs, u"-defaulttemplate "_qs,
            u"-head "_qs, u"-filetemplate"_qs, u"-file"_qs, u"-open"_qs});
    const QString head = o.Value(u"-head "_qs);
    auto &st = MacroState();
    if (o.Has(u"-head "_qs))
        for (qsizetype i = 0; i < st.AnswerHeads.size() && i < st.AnswerValues.size(); ++i)
            if (st.AnswerHeads[i].compare(u"docgen:"_qs + head, Qt::CaseInsensitive) == 0) {
                MacroResult = st.AnswerValues[i];
                return true;
            }
    QString result;
    if (!gen(P, head, result)) {
        MacroError = kMacroErrCancelled;
        return false;
    }
    MacroResult = result;
    if (o.Has(u"-head "_qs)) {
        st.AnswerHeads << u"docgen:"_qs + head;
        st.AnswerValues << result;
    }
    return true;
}

} // namespace bvx
