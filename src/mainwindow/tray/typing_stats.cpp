// The typing statistics' arithmetic and storage.
#include "mainwindow/tray/typing_stats.h"

#include "foundation/date_utils.h"
#include "settings/settings.h"

#include <QDateTime>

#include <algorithm>

namespace bvx
{

namespace
{

const QString kSection = QStringLiteral("Statistics");

qint64 Saved(int Chars, int Speed, qint64 Phrases)
{
    return std::max<qint64>(0, qint64(Chars / Speed) * 60 - Phrases * 3);
}

} // namespace

void ComputeStatsSavings(TTypingStats &S, bool DoStats)
{
    if (S.Speed <= 0 || !DoStats) {
        S.TodayTimeSaved = S.TotalTimeSaved = 0;
        S.TodayMoneySaved = S.TotalMoneySaved = 0;
        return;
    }
    S.TodayTimeSaved = Saved(S.TodayChars, S.Speed, S.TodayPhrases);
    S.TotalTimeSaved = Saved(S.TotalChars, S.Speed, S.TotalPhrases >= 1 ? S.TotalPhrases - 1 : S.TotalPhrases);
    S.TodayMoneySaved = std::max(0.0, double(S.TodayTimeSaved) / 60 * S.Loan / 60);
    S.TotalMoneySaved = std::max(0.0, double(S.TotalTimeSaved) / 60 * S.Loan / 60);
}

TTypingStats LoadTypingStats(const TSettings &Settings)
{
    TTypingStats s;
    s.Speed = qint16(Settings.Int(kSection, QStringLiteral("UserSpeed")));
    s.Loan = Settings.Int(kSection, QStringLiteral("UserLoan"));
    s.Measured = Settings.Bool(kSection, QStringLiteral("Measured"));
    s.TodayPhrases = Settings.Int(kSection, QStringLiteral("TodayPhrases"));
    s.TotalPhrases = Settings.Int(kSection, QStringLiteral("TotalPhrases9"));
    s.TodayChars = Settings.Int(kSection, QStringLiteral("TodayChars"));
    s.TotalChars = Settings.Int(kSection, QStringLiteral("TotalChars"));
    return s;
}

void StoreTypingStats(TSettings &Settings, const TTypingStats &S)
{
    Settings.SetValue(kSection, QStringLiteral("StatsDate"), DateTimeFromQt(QDateTime::currentDateTime()));
    Settings.SetValue(kSection, QStringLiteral("UserSpeed"), int(S.Speed));
    Settings.SetValue(kSection, QStringLiteral("UserLoan"), S.Loan);
    Settings.SetValue(kSection, QStringLiteral("Measured"), S.Measured);
    Settings.SetValue(kSection, QStringLiteral("TodayPhrases"), S.TodayPhrases);
    Settings.SetValue(kSection, QStringLiteral("TotalPhrases9"), S.TotalPhrases);
    Settings.SetValue(kSection, QStringLiteral("TodayChars"), S.TodayChars);
    Settings.SetValue(kSection, QStringLiteral("TotalChars"), S.TotalChars);
}

} // namespace bvx
