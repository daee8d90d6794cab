#pragma once
// Escaped macro syntax in a formatted document: text the author wrote to
// appear literally ("\\\{#", "\(*", "\{{" ...) loses its escapes before the
// document leaves as output, keeping the formatting it stands in.

#include "platform/richtext/rich_document.h"

namespace bvx
{

// Replaces, from the document start and tables included, each escaped form
// by its plain form, in this order: "\\\{#", "\\\}", "\*)", "\(*", "\{{",
// "\}}". A form may run across items of differing format; the replacement
// takes the format of its first character.
void CleanupMacroEscapes(RichDocument &Edit);

} // namespace bvx
