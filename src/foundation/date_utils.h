#pragma once
// Date-time values as stored and exchanged: days since 1899-12-30 with the
// time of day as fraction. Before that day the whole part counts back and the
// fraction still counts forward within the day (-1.25 is 1899-12-29 06:00).

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace bvx
{

using TDateTime = double;

// The wall-clock date and time of dt (its time spec is not applied).
TDateTime DateTimeFromQt(const QDateTime &dt);
TDateTime EncodeDateTime(const QDate &date, const QTime &time = QTime(0, 0));
// The value as wall-clock date and time in the given spec, to the millisecond.
QDateTime DateTimeToQt(TDateTime t, Qt::TimeSpec spec = Qt::LocalTime);

TDateTime NowUTC();
// 0 stays 0; otherwise shifted by the local zone's offset at that time.
TDateTime LocalToUTC(TDateTime T);
TDateTime UTCToLocal(TDateTime T);

// Monday-to-Friday days from the earlier date (counted) to the later (not).
int WorkDaysBetween(TDateTime A, TDateTime B);
// The same for Monday to Saturday.
int WorkDaysBetweenSat(TDateTime A, TDateTime B);
int WeekendDaysBetween(TDateTime A, TDateTime B);
int SundaysBetween(TDateTime A, TDateTime B);
// Completed years between the two moments.
int WholeYearsBetween(TDateTime A, TDateTime B);

} // namespace bvx
