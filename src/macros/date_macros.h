#pragma once
// Date and time macros. Date-times are days since 30 December 1899 as a
// double (the time of day as the fraction), in local time.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

namespace bvx
{

// Value's own date and time of day, whatever its zone.
double DateTimeToDays(const QDateTime &Value);
// The wall-clock date and time of Days, held as UTC (no zone rules apply).
QDateTime DaysToDateTime(double Days);
double NowDays();

// Writes Value with the date-time tokens of format strings ("c", "ddddd",
// "dddd", "ddd", "dd", "d", "mmmm", "mmm", "mm", "m", "yyyy", "yy", "hh",
// "h", "nn", "n", "ss", "s", "zzz", "am/pm", "t", "tt", quoted literals).
QString FormatDateTimeTokens(const QString &Format, const QDateTime &Value,
                             const QLocale &Locale);
// A date-time text in the regional form (or ISO form); false when it does not convert.
bool TextToDateTime(const QString &Text, QDateTime &Value);
bool TextToTime(const QString &Text, QTime &Value);

QString FormatMacroDateTime(const QString &Params, const QString &DefaultFormat, double DateTime);
double AddWorkDays(int Count, bool SixDayWeek, double DateTime);
double ShiftToWeekday(int Weekday, int Count, double DateTime);
QString ReplaceTimeZoneName(const QString &Text);
QString FormatMinutesSpan(const QString &Format, qint64 Minutes);
bool IsBackslashEscaped(const QString &Text, int Pos);
// Days from Date1 to Date2 in the unit of Mode (0..10).
qint64 DateDifference(double Date1, double Date2, int Mode);

bool HandleDateMacro(const QString &P);
bool HandleTimeMacro(const QString &P);
bool HandleDateTimeMacro(const QString &P);
bool HandleDateCalcMacro(const QString &P);
bool HandleTimeCalcMacro(const QString &P);
bool HandleCalendarMacro(const QString &P);

// The date picker, installed by the settings dialogs: Caption, preset date
// and whether the manual entry shows; false when the user cancels.
extern std::function<bool(const QString &Caption, const QDate &Preset, bool ShowManual,
                          QDate &Chosen)>
    CalendarDialogHook;

} // namespace bvx
