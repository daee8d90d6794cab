// A phrase text with macros as the previews and expression dialogs expand
// it: the macros that are safe without the user are run, every other one is
// left as its name; phrase references are looked up in an empty data model.
#include "fuzz_target.h"

#include "macros/static_expander.h"

#include <QList>

using namespace bvx;

BVX_FUZZ_TARGET
{
    static const bool hooked = [] {
        TPhraseLookupHooks &h = PhraseLookupHooks();
        h.FindPhrasesByRef = [](QList<TCustomQozData *> &, const QString &) {};
        h.FindNodeByPath = [](const QString &, bool) -> TCustomQozData * { return nullptr; };
        h.FindPhraseByPath = [](const QString &) -> TCustomQozData * { return nullptr; };
        h.FindPhraseByAutotext = [](const QString &) -> TCustomQozData * { return nullptr; };
        return true;
    }();
    (void)hooked;
    const QString text = fuzz::Utf8(Data, Size);
    (void)ExpandMacrosStatic(text);
    QList<TCustomQozData *> referenced;
    CollectReferencedPhrases(text, referenced);
    return 0;
}
