#pragma once
// The parameter text that carries per-call settings from callers to engines:
// "Name=Value" items joined by CR, an item holding a CR or a double quote in
// double quotes (inner quotes doubled), a list of one empty item as "".
// Names compare without regard to case.

#include <string>
#include <string_view>
#include <vector>

namespace bvx
{

using TParamList = std::vector<std::u16string>;

// The items of Text; an empty text gives an empty list. Unbalanced quotes are
// read as far as they go.
TParamList CreateParamList(std::u16string_view Text);
// The list as parameter text.
std::u16string ParamsText(const TParamList &List);

// Index of the item named Name, -1 for none.
int IndexOfParam(const TParamList &List, std::u16string_view Name);
// Sets (or, with an empty value, removes) the item named Name.
void SetParam(TParamList &List, std::u16string_view Name, std::u16string_view Value);

// Readers: a missing name or an unreadable value gives Default. A Boolean is
// an integer -1, 0 or 1; a float is written with a full stop.
bool GetParamBool(const TParamList &List, std::u16string_view Name, bool Default);
int GetParamInt(const TParamList &List, std::u16string_view Name, int Default);
double GetParamFloat(const TParamList &List, std::u16string_view Name, double Default);
// Default only when the name is missing; an empty value is returned as it is.
std::u16string GetParamStr(const TParamList &List, std::u16string_view Name,
                           std::u16string_view Default);

// English name of a two-letter language code (any case), empty when unknown.
std::u16string LanguageNameFromCode(std::u16string_view Code);

} // namespace bvx
