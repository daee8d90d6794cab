#pragma once
// What the rows of the trigger list share: the kinds a row can be, their
// trigger types and captions, and texts of the language library with their
// built-in captions for when no language is loaded.

#include "expansion/trigger_events.h"

#include <QString>

namespace bvx
{

// The kinds in the order of the type selector and of the add menu.
constexpr int TriggerKindCount = 8;
// Trigger type of a kind (1 is the smart autotext, an autotext too).
TEventType TriggerKindType(int Pos);
// Caption of a kind: the add menu's entry, or the selector's when Combo.
QString TriggerKindCaption(int Pos, bool Combo);
// The language library's text Id, or Fallback when it has none.
QString TriggerText(int Id, const char *Fallback);

} // namespace bvx
