#pragma once
// The "do not show again" flags of the optional messages and balloons, read
// from the settings at load and written back at save, so a ticked box stays
// ticked after the program ends.

namespace bvx
{

class TSettings;

// Each flag that has a key in section "Dialogs" takes its stored value, and
// the global no-warnings switch its own (a key the file lacks reads as its
// default: shown, warnings on).
void LoadOptionalMessageFlags(const TSettings &Settings);
// The flags and the switch into the settings.
void StoreOptionalMessageFlags(TSettings &Settings);

} // namespace bvx
