#pragma once
// The typing statistics: what the inserted phrases and characters saved in
// typing time and money, and their place in the settings.

#include <QtGlobal>

namespace bvx
{

class TSettings;

struct TTypingStats {
    qint16 Speed = 120; // characters per minute
    int Loan = 10;      // the user's hourly rate
    bool Measured = false;
    int TodayPhrases = 0, TotalPhrases = 0;
    int TodayChars = 0, TotalChars = 0;
    qint64 TodayTimeSaved = 0, TotalTimeSaved = 0; // seconds
    double TodayMoneySaved = 0, TotalMoneySaved = 0;
};

// Derives the saved seconds and money from the counters: the typed time is
// the characters over the speed in whole minutes, each phrase is charged 3
// seconds for calling it up. Savings never go below 0; without a speed or
// with statistics off everything derived is 0.
void ComputeStatsSavings(TTypingStats &S, bool DoStats);

// The counters and rates as the settings hold them (section "Statistics");
// storing also stamps today's date.
TTypingStats LoadTypingStats(const TSettings &Settings);
void StoreTypingStats(TSettings &Settings, const TTypingStats &S);

} // namespace bvx
