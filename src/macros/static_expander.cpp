/*
 * Replaces the macros in a text by what they give without the user. ExpandMacrosStatic scans from
 * left to right, calls itself on a macro's parameters, then either runs the macro through
 * ExecuteMacro, which leaves its text in MacroResult, or resolves a phrase reference in
 * InsertStatic through the installed hooks. CollectReferencedPhrases scans the same syntax but
 * only gathers the nodes referred to. Nested calls share the hooks, the macro state and a depth
 * counter kept per thread.
 */
#include "macros/static_expander.h"

#include "foundation/text_scanning.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_table.h"

#include <QRandomGenerator>

namespace bvx
{

namespace
{
constexpr QStringView kEsc3 = u"\\\\\\";
// Macros nested deeper than a phrase's expansion goes (its interpreter stops
// at the same depth) are not run: each level holds a copy of the text inside
// it, so a long text of nested macros would otherwise take time and memory
// that grow with the square of its length.
constexpr int kMaxStaticDepth = 20;
thread_local int tStaticDepth = 0;

// A positive item counts from 1, so 3 among two candidates gives null. Any other item except -2
// yields a node only when there is exactly one candidate.
TCustomQozData *DefaultChoice(const QList<TCustomQozData *> &c, int item)
{
    if (c.isEmpty())
        return nullptr;
    if (item == -2)
        return c[int(QRandomGenerator::global()->bounded(qsizetype(c.size())))];
    if (item > 0)
        return item <= c.size() ? c[item - 1] : nullptr;
    return c.size() == 1 ? c[0] : nullptr;
}

QString InsertStatic(const QString &name, const QString &params)
{
    auto &h = PhraseLookupHooks();
    auto &st = MacroState();
    const QString expanded = ExpandMacrosStatic(params);
    const auto ip = ParseInsertParams(expanded);
    const QString ref = ip[5].isEmpty() ? ip[0] : ip[5].trimmed();
    bool ok = false;
    // The random flag wins over an item number; a missing or unreadable number becomes 0, no item.
    int item = ip[1] == u"1" ? -2 : ip[4].trimmed().toInt(&ok);
    if (!ok && item != -2)
        item = 0;
    TCustomQozData *node = nullptr;
    if (ip[2] == u"1") {
        // The two inherited lists run in parallel, so the index of the first matching reference
        // also picks its node.
        for (int i = 0; i < st.InheritedRefs.size(); ++i)
            if (st.InheritedRefs[i].compare(ref, Qt::CaseInsensitive) == 0) {
                node = st.InheritedNodes[i];
                break;
            }
    } else {
        QList<TCustomQozData *> cands;
        if (!ip[5].isEmpty()) {
            if (TCustomQozData *n = h.FindNodeByPath(ref, true))
                cands << n;
        } else {
            h.FindPhrasesByRef(cands, ref);
        }
        // The key comes from the parameters before expansion. While caches are kept, a repeated
        // macro gets the node chosen earlier, so a random pick does not change between two
        // expansions.
        const QString key = MakeMacroCacheKey(params);
        if (!key.isEmpty() && st.KeepMacroCaches && st.MacroChoiceCache.contains(key)) {
            node = st.MacroChoiceCache.value(key);
        } else {
            node = h.SelectPhraseToInsert ? h.SelectPhraseToInsert(cands, item)
                                          : DefaultChoice(cands, item);
            if (node && !key.isEmpty())
                st.MacroChoiceCache.insert(key, node);
        }
    }
    // An unresolved reference stays visible as its bracketed name, whereas a node that has no
    // insert text gives an empty string.
    if (!node)
        return u'[' + name + u']';
    QString text;
    if (h.NodeInsertText && h.NodeInsertText(node, text))
        return text;
    return QString();
}
} // namespace

TPhraseLookupHooks &PhraseLookupHooks()
{
    static TPhraseLookupHooks h;
    return h;
}

QString ExpandMacrosStatic(const QString &Text)
{
    // Handlers see the preview mode; temporary values are restored after it.
    const bool wasPreview = IsMacroPreviewMode();
    // Only the outermost call switches the mode on and off. If a nested call switched it off, the
    // rest of the outer text would run outside the preview.
    if (!wasPreview)
        SetMacroPreviewMode(true, true);
    const auto &h = PhraseLookupHooks();
    // The destructor lowers the counter on every way out, so an exception cannot leave the thread
    // at a higher depth.
    struct TDepth {
        TDepth() { ++tStaticDepth; }
        ~TDepth() { --tStaticDepth; }
    } depth;
    const bool tooDeep = tStaticDepth > kMaxStaticDepth;
    QString result;
    QStringView rest(Text);
    for (;;) {
        const int start = PosTextUnescaped(rest, u"{#", 1, int(rest.size()), kEsc3);
        if (start == 0)
            break;
        const int close = FindMatchingClose(rest, start, u"{#", kEsc3, u"}");
        if (close <= 0)
            break;
        // Positions count from 1: in ab{#x} start is 3 and close is 6, so two characters are
        // copied, four form the occurrence and the scan resumes behind the brace.
        result += rest.left(start - 1);
        const QString occ = rest.mid(start - 1, close - start + 1).toString();
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(occ, varName, name, normalized, kind, params);
        const int row = MacroIndexOf(name);
        if (tooDeep) {
            result += u'[' + name + u']';
        } else if (kind == 1 && IsStaticMacro(row)) {
            // The level is raised before the parameters are expanded, so macros inside them
            // already see it; the lowering below must keep the same condition.
            if (row == 110)
                IncTempNesting();
            const QString expanded = ExpandMacrosStatic(params);
            // MacroResult is shared, so it is read straight after the call, before another macro
            // overwrites it. A macro that fails adds nothing.
            if (ExecuteMacro(name + u' ' + expanded))
                result += MacroResult;
            if (row == 110)
                DecTempNesting();
        } else if (kind == 2 && IsStaticMacro(row) && h.FindPhrasesByRef && h.FindNodeByPath) {
            result += InsertStatic(name, params);
        } else {
            result += u'[' + name + u']';
        }
        rest = rest.mid(close);
    }
    result += rest;
    if (!wasPreview)
        SetMacroPreviewMode(false, true);
    return result;
}

void CollectReferencedPhrases(const QString &Text, QList<TCustomQozData *> &List)
{
    const auto &h = PhraseLookupHooks();
    int from = 1;
    for (;;) {
        const int start = PosTextUnescaped(Text, u"{#", from, int(Text.size()), kEsc3);
        if (start == 0)
            return;
        const int close = FindMatchingClose(Text, start, u"{#", kEsc3, u"}");
        if (close <= 0)
            return;
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(Text.mid(start - 1, close - start + 1), varName, name, normalized,
                             kind, params);
        if (kind == 2) {
            const auto ip = ParseInsertParams(params);
            TCustomQozData *node = nullptr;
            if (!ip[5].isEmpty())
                node = h.FindPhraseByPath ? h.FindPhraseByPath(ip[5].trimmed()) : nullptr;
            else
                node = h.FindPhraseByAutotext ? h.FindPhraseByAutotext(ip[0]) : nullptr;
            if (node && !List.contains(node))
                List << node;
        }
        // Goes on just behind the opening {# and not behind the closing brace, so references
        // nested in the parameters are found too.
        from = start + 2;
    }
}

} // namespace bvx
