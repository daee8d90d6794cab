/*
 * Each Handle function takes the parameter text of one macro, puts its output into the shared
 * MacroResult and returns whether it succeeded. The other functions return their results directly,
 * so editors and forms can use them without running a macro.
 */
#pragma once
// Text function macros, the regular-expression routines of the macro
// engine, the named input types, and the option finders of the editors.

#include <QString>
#include <QStringList>

namespace bvx
{

QString RegexExtract(const QString &Text, const QString &Expr);
// Clears List first; false when nothing was found or the expression is invalid.
bool RegexFindAll(const QString &Text, const QString &Expr, QStringList &List);
// Counts from 1; 0 means no match.
int RegexMatchPos(const QString &Text, const QString &Expr);
QString NormalizeEmailText(const QString &Text);
// Index in the input-type table: 0 email .. 6 text, 7 own expression,
// 8 empty type, -1 "utNone".
int FormFieldTypeOf(const QString &Name, int Default);
// Empty for an index outside 0 to 6.
QString InputTypeExpression(int TypeIndex);
// Returns the accepted part of the text, or an empty string when it does not fit the type.
QString ValidateFormValueByType(const QString &Text, int TypeIndex);
QString ValidateFormValue(const QString &Text, const QString &TypeName);
QString RegexMatchText(const QString &Text, const QString &TypeOrExpr, bool RemoveLineBreaks);
// Pos and IdPos count from 1, and IdPos can be passed to GetOptionValueAt as it is.
bool FindOptionBefore(const QString &Text, int Pos, int &IdPos);
QString GetOptionValueAt(const QString &Text, int Pos);

bool HandleLengthMacro(const QString &P);
bool HandleSubstrMacro(const QString &P);
bool HandleTrimMacro(const QString &P);
bool HandleTrimLeftMacro(const QString &P);
bool HandleTrimRightMacro(const QString &P);
bool HandleReplaceMacro(const QString &P);
bool HandlePosMacro(const QString &P);
bool HandleLastPosMacro(const QString &P);
bool HandleLowerCaseMacro(const QString &P);
bool HandleUpperCaseMacro(const QString &P);
bool HandleLowerCaseFirstMacro(const QString &P);
bool HandleUpperCaseFirstMacro(const QString &P);
bool HandleLowerCaseWordMacro(const QString &P);
bool HandleUpperCaseWordMacro(const QString &P);
bool HandleDecStrMacro(const QString &P);
bool HandleLastCharsMacro(const QString &P);
bool HandleRandomTextMacro(const QString &P);
bool HandleHeadFootFilledMacro(const QString &P);
bool HandleTextEmptyMacro(const QString &P);
bool HandleDbanMacro(const QString &P);
bool HandleUrlEncodeMacro(const QString &P);
bool HandleUrlDecodeMacro(const QString &P);
bool HandleRegexGetMacro(const QString &P);
bool HandleRegexPosMacro(const QString &P);
bool HandleRegexRepMacro(const QString &P);
bool HandleRegexCountMacro(const QString &P);

} // namespace bvx
