#pragma once
// The calc macro: options, detection of the decimal and thousands marks the
// user typed, the temporary switch of the program's marks and the writing
// of the result.

#include <QChar>
#include <QString>

namespace bvx
{

bool HandleCalcMacro(const QString &Params);

// A number starts at a digit and runs over digits, "." and ","; Pos is
// 0-based and moves past it. Empty at the end of the text.
QString NextNumberToken(const QString &Text, int &Pos);
bool DetectNumberMarks(const QString &Number, QChar &Dec, QChar &Thou);
void ScanNumberMarks(const QString &Expr, QChar &Dec, QChar &Thou, int &Decimals);
int CountDecimals(const QString &Number, QChar Dec);
bool CheckNumberMarks(QString &Expr, QChar Dec, QChar Thou);
void SetDecimalMark(QChar Ch);
void SetThousandsMark(QChar Ch);
QString FormatCalcNumber(int MinIntDigits, int Decimals, long double X, bool Thousands);

} // namespace bvx
