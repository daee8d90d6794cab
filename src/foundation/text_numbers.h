#pragma once
// Number and byte-size texts. None of these touch process-wide state, so they
// are safe on any thread.

#include <QChar>
#include <QString>
#include <QStringView>

namespace bvx
{

// "1023 B", "1 KB", "0.50 MB", "2.00 GB", "0.75 TB" with the locale's decimal separator.
QString FormatByteSize(qint64 N);
// X with Decimals decimals when it has a fraction, else as a whole number.
QString FloatToStrDec(int Decimals, double X);
// The general text of X (up to 15 significant digits) with Sep as decimal separator.
QString FloatToStrSep(QChar Sep, double X);
// S read with the locale's decimal separator, else with the other of "." and ",".
double StrToFloatSwapSep(QStringView S);
double StrToFloatAnySep(QStringView S, double Default);

} // namespace bvx
