#pragma once
// The arithmetic evaluator of the calc macro and its dialog: parenthesised
// groups first, then the flat rest reduced one operator class at a time.
// Values travel as text written with the program's number format.

#include "foundation/text_numbers.h" // ProgramNumberFormat

#include <QString>

namespace bvx
{

// Result codes: 0 success, 1 unbalanced parentheses, 2 empty, 3 unknown
// function, 4 argument outside the domain, 5 division by zero, 6 invalid
// operation, 7 not a number or any other failure.
int EvaluateCalcExpression(const QString &Expression, QString &ResultText);
int EvaluateExpression(const QString &Expression, QString &ResultText);
int EvaluateFlatExpression(const QString &Text, QString &ResultText);

bool CheckParentheses(const QString &Text);
QString ReplaceConstantName(const QString &Text, const QString &Name, const QString &Value);
bool IsNumberToken(const QString &Text);
// Text of X, 15 significant digits, the program's decimal mark, "E" exponent.
QString CalcFloatToText(long double X);
// Reads a token with the program's decimal mark, else as an integer ("$"
// and "0x" hexadecimal); false when it is neither.
bool TokenToFloat(const QString &Text, long double &Value);

} // namespace bvx
