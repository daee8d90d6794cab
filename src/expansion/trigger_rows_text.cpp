#include "expansion/trigger_rows_text.h"

#include "ui/language.h"

namespace bvx
{

namespace
{
struct TKind {
    TEventType Type;
    const char *Menu;
    const char *Combo;
};
constexpr TKind Kinds[TriggerKindCount] = {
    {etAutotext, "Autotext", "Autotext"},
    // Completes a word from the start of the phrase's text.
    {etAutotext, "Autocomplete", "Autocomplete"},
    {etRegExAutotext, "RegEx", "RegEx Autotext"},
    {etHotkey, "Hotkey", "Hotkey"},
    {etAppWnd, "Window", "Window"},
    {etTime, "Time", "Time"},
    {etClbWildcard, "Clipboard", "Clipboard"},
    {etClbRegEx, "RegEx Clipboard", "RegEx Clipboard"},
};
} // namespace

TEventType TriggerKindType(int Pos)
{
    return Pos >= 0 && Pos < TriggerKindCount ? Kinds[Pos].Type : 0;
}

QString TriggerKindCaption(int Pos, bool Combo)
{
    if (Pos < 0 || Pos >= TriggerKindCount)
        return {};
    return TriggerText(3900 + Pos, Combo ? Kinds[Pos].Combo : Kinds[Pos].Menu);
}

QString TriggerText(int Id, const char *Fallback)
{
    const QString s = AppLanguage().TranslateStr(Id);
    return s.isEmpty() ? QString::fromUtf8(Fallback) : s;
}

} // namespace bvx
