#pragma once
// Number and byte-size texts, and the program's number format. The format is
// held atomically, so every routine here is safe on any thread; a caller that
// switches the format for a while (calc) must not overlap another such caller.

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace bvx
{

// "1023 B", "1 KB", "0.50 MB", "2.00 GB", "0.75 TB" with the locale's decimal separator.
QString FormatByteSize(qint64 N);
// X with Decimals decimals when it has a fraction, else as a whole number.
QString FloatToStrDec(int Decimals, double X);
// The general text of X (up to 15 significant digits) with Sep as decimal separator.
QString FloatToStrSep(QChar Sep, double X);
// The program-wide decimal and thousands marks. Until set they are the
// default locale's (the thousands mark made to differ from the decimal mark).
struct TNumberFormat {
    QChar DecimalSeparator;
    QChar ThousandSeparator;
};
TNumberFormat ProgramNumberFormat();
void SetProgramNumberFormat(TNumberFormat Format);
// Keeps the program's number format and puts it back when it goes.
class TNumberFormatSaver
{
public:
    TNumberFormatSaver();
    ~TNumberFormatSaver();
    TNumberFormatSaver(const TNumberFormatSaver &) = delete;
    TNumberFormatSaver &operator=(const TNumberFormatSaver &) = delete;

private:
    std::uint32_t fSaved;
};

// S read with the program's decimal mark; when that fails, with "," when the
// mark is ".", else with "."; 0 when both fail.
double StrToFloatSwapSep(QStringView S);
double StrToFloatAnySep(QStringView S, double Default);

} // namespace bvx
