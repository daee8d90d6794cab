#include "macros/form_field_names.h"

#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/macro_syntax.h"
#include "macros/macro_table.h"

namespace bvx
{

std::function<bool(const QString &, QString &)> SingleMacroVariableHook;

namespace
{
bool ExactAt(QStringView t, int p, QStringView tok)
{
    return p >= 1 && p - 1 + tok.size() <= t.size() && t.mid(p - 1, tok.size()) == tok;
}

void AddName(const QString &n)
{
    auto &names = MacroState().FormFieldNames;
    if (!n.isEmpty() && !names.contains(n))
        names << n;
}
} // namespace

void CollectFormFieldNames(int Kind, const QString &Params)
{
    (void)Kind;
    static const int kTypeKinds[] = {2, 3, 4, 14, 6, 13, 5, 15, 12};
    QString t = u' ' + Params;
    QString text, group;
    QStringList items;
    bool haveItems = false;
    int p = int(t.size()) + 1;
    while (PrevTopLevelPos(t, p)) {
        for (const QStringView opt :
             {u" -text ", u" -items ", u" -type ", u" -visgroup ", u" -rowlabels", u" -rowvals"}) {
            if (!ExactAt(t, p, opt))
                continue;
            const int s = p + int(opt.size());
            const int e = OptionValueEnd(t, s, false);
            const QString v = t.mid(s - 1, e - s);
            t.remove(p - 1, e - p);
            if (opt == u" -text ") {
                text = v;
            } else if (opt == u" -items ") {
                items = SplitTopLevel(v, u'|', false);
                haveItems = true;
            } else if (opt == u" -type ") {
                bool ok = false;
                int n = v.trimmed().toInt(&ok);
                if (!ok)
                    n = 0;
                if (n < 0 || n > 8)
                    return;
                const int kind = kTypeKinds[n];
                if (kind != 2 && kind != 3 && kind != 4 && kind != 5 && kind != 6 && kind != 13 &&
                    kind != 14 && kind != 15)
                    return;
            } else if (opt == u" -visgroup ") {
                group = v;
            } else {
                return; // a table of fields
            }
            break;
        }
    }
    if (!haveItems)
        AddName(text);
    AddName(group);
    for (const QString &i : items)
        AddName(i);
}

void CollectFormFields(const QString &Text, bool Clear)
{
    if (Clear)
        MacroState().FormFieldNames.clear();
    QString t = Text;
    int from = 1;
    for (;;) {
        bool isVar = false;
        const int a = FindNextMacroStart(t, from, isVar);
        const int b = a > 0 ? FindMacroEnd(t, a + 2, isVar) : 0;
        if (a == 0 || b == 0)
            return;
        if (isVar) {
            const QString name = t.mid(a + 1, b - a - 2);
            QString plain;
            if (MacroState().OuterContext && SingleMacroVariableHook &&
                SingleMacroVariableHook(name, plain) && plain.startsWith(u"{#") &&
                MacroKindOf(plain.mid(2)) == 7) {
                t.replace(a - 1, b + 1 - a + 1, plain);
                from = a;
            } else {
                from = b + 2;
            }
            continue;
        }
        const QString occ = t.mid(a - 1, b - a + 1);
        QString varName, name, normalized, params;
        TQozMacroType kind = 0;
        ParseMacroOccurrence(occ, varName, name, normalized, kind, params);
        if (kind == 7) {
            t.remove(a - 1, b - a + 1);
            int k = 254;
            if (name == u"formeditbox")
                k = 3;
            else if (name == u"formcheckbox")
                k = 4;
            else if (name == u"formradiogroup")
                k = 5;
            else if (name == u"formcombobox")
                k = 6;
            else if (name == u"formcheckcombo")
                k = 13;
            else if (name == u"forminput")
                k = -1;
            CollectFormFieldNames(k, params);
            from = a;
        } else {
            if (!varName.isEmpty())
                t.replace(a - 1, b - a + 1, normalized);
            from = a + 1;
        }
    }
}

} // namespace bvx
