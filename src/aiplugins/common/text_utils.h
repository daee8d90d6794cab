#pragma once
// Text helpers of the plug-in libraries, over std::u16string (no Qt here).

#include <string>
#include <string_view>
#include <vector>

namespace bvx::plug
{

std::string ToUtf8(std::u16string_view S);
std::u16string FromUtf8(std::string_view S);
// Appends Bytes to Out; an incomplete sequence at the end is kept in Carry
// for the next piece, invalid bytes become U+FFFD.
void AppendUtf8(std::string &Carry, std::string_view Bytes, std::u16string &Out);
// The same into Out as its whole text; Out's storage is reused, so a buffer
// kept over many pieces is neither freed nor cleared between them.
void DecodeUtf8(std::string &Carry, std::string_view Bytes, std::u16string &Out);

std::u16string Trim(std::u16string_view S);
std::u16string TrimRight(std::u16string_view S);
// Parts of S between Sep (empty parts kept; an empty S gives one empty part).
std::vector<std::u16string> SplitText(std::u16string_view S, char16_t Sep);
std::u16string JoinText(const std::vector<std::u16string> &Parts, std::u16string_view Sep);
// Compares without regard to case (ASCII and Latin-1 letters).
bool SameText(std::u16string_view A, std::u16string_view B);
std::u16string Lower(std::u16string_view S);
bool EndsWith(std::u16string_view S, std::u16string_view Tail);
std::u16string ReplaceAll(std::u16string S, std::u16string_view From, std::u16string_view To);
// A float with a full stop and without trailing zeros (0.7, 40, 1.2).
std::u16string FloatText(double V);
std::u16string IntText(long long V);
// printf-style formatting of one text into a pattern with one %s.
std::u16string FormatS(std::u16string_view Pattern, std::u16string_view A);
std::u16string FormatSS(std::u16string_view Pattern, std::u16string_view A, std::u16string_view B);
// The request line of a translation prompt: from one language to another, or
// into one when the source language is not named.
std::u16string TranslationRequest(const std::u16string &Text, const std::u16string &FromName,
                                  const std::u16string &ToName);

} // namespace bvx::plug
