#pragma once
// Searching plain and macro text: unescaped tokens, matching closes, macro
// calls, comments and enclosed text. Positions are 1-based UTF-16 indexes and
// 0 means "not found".
//
// Macro markup: a call is "{#" name " " parameters "}", a variable "{{" name
// "}}", a comment "(*" ... "*)". Three backslashes before "{#" or "}" make it
// literal; one backslash does so for the variable and comment tokens.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <bitset>

namespace bvx
{

// A set of the characters 0..255; characters above 255 never belong.
using TCharSet = std::bitset<256>;
TCharSet CharSetOf(QStringView chars);

// First p, Start <= p <= min(Last, Length(S)), where Sub stands (ignoring case)
// and is not directly preceded by Escape. A match too close to the start for
// a whole Escape to fit before it counts. Start < 1 or Start > Last gives 0.
int PosTextUnescaped(QStringView S, QStringView Sub, int Start, int Last, QStringView Escape);
// The macro-token searches with the three-backslash escape.
int PosTextNoEscEx(QStringView Sub, QStringView S, int Offset);
int PosTextNoEsc(QStringView Sub, QStringView S);
// As PosTextUnescaped with ASCII-ignore-case, Start <= 0 counting as 1, to the end.
int FindUnescapedText(QStringView S, QStringView Sub, QStringView Escape, int Start);
// Backwards: the last unescaped p <= min(From, Length(S)), ASCII-ignore-case.
int RPosTextUnescaped(QStringView S, QStringView Sub, QStringView Escape, int From);
// Position of the CloseTok that closes the OpenTok at Start, nesting counted.
int FindMatchingClose(QStringView S, int Start, QStringView OpenTok, QStringView Escape,
                      QStringView CloseTok);
// First "{#" MacroName " " Param followed by "}" or a space; MacroName
// defaults to "insert".
int FindMacroCall(QStringView S, QStringView Param, QStringView MacroName = {});
// First Ch at or after Start that is not one of a doubled pair.
int PosUndoubledChar(QChar Ch, QStringView S, int Start);
// Last position of Sub: ignoring case / exact.
int LastPosText(QStringView S, QStringView Sub);
int LastPosStr(QStringView S, QStringView Sub);
// Non-overlapping ASCII-ignore-case occurrences; 0 for an empty Sub.
int CountTextOccurrences(QStringView Sub, QStringView S);
// Position of the first of Subs (in list order) that occurs in S, exact.
int PosAnyOf(QStringView S, const QStringList &Subs);
// S from the first ASCII-ignore-case occurrence of Sub on; empty when absent.
QString CopyFromText(QStringView S, QStringView Sub);
// S up to the first character that is one of Chars.
QString CopyUntilAnyChar(QStringView S, QStringView Chars);
int FirstCharInSet(const TCharSet &CharSet, QStringView S);
// Position of the delimiter before the word at Pos (the word starts one after).
int FindWordStart(QStringView S, int Pos, QStringView Delims);

// Removes comments; with UnescapeBraces "\\\{#" and "\\\}" lose their
// backslashes; without KeepEscapes the backslash of an escaped comment
// marker is dropped.
void RemoveMacroComments(QString &S, bool UnescapeBraces, bool KeepEscapes);
// S without OpenTok ... CloseTok spans (nested, tokens included, exact).
QString RemoveEnclosedText(QStringView S, QStringView OpenTok, QStringView CloseTok);
// Renames the last OldTag element of a markup text (closing tag and its
// matching opening tag) to NewTag; S stays unchanged without such a pair.
void RenameLastElement(QStringView OldTag, QStringView NewTag, QString &S);

} // namespace bvx
