#include "ui/typing_speedometer.h"

#include <QStringList>

#include <chrono>

namespace bvx
{

TSpeedometer::TSpeedometer(TClock Clock) : fClock(std::move(Clock))
{
    fTimer.setInterval(kPauseMs);
    QObject::connect(&fTimer, &QTimer::timeout, [this] { EndMeasure(); });
}

void TSpeedometer::SetClock(TClock Clock) { fClock = std::move(Clock); }

int64_t TSpeedometer::Now() const
{
    if (fClock)
        return fClock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TSpeedometer::CountChar()
{
    if (fState == msIdle) {
        StartTime = Now();
        fState = msTyping;
    } else if (fState == msPause) {
        fTimer.stop();
        PauseTime = 0;
        fState = msTyping;
    }
    ++Count;
    Measures[size_t(MeasureIndexValue)].Count = Count;
    PauseTime = Now() + 1;
    fTimer.start();
    fState = msPause;
}

void TSpeedometer::UpdateSpeed()
{
    if (fState == msTyping)
        PauseTime = Now() + 1;
    if (Count >= 2 && StartTime < PauseTime)
        Measures[size_t(MeasureIndexValue)].Speed = Count / (double(PauseTime - StartTime) / 1000.0);
}

void TSpeedometer::EndMeasure()
{
    fTimer.stop();
    // A single character, or a measure in the last slot, leaves no speed.
    if (MeasureIndexValue < kLastSlot && Count > 1) {
        UpdateSpeed();
        ++MeasureIndexValue;
        Measures[size_t(MeasureIndexValue)] = {};
    }
    if (OnMeasureUpdated)
        OnMeasureUpdated(this);
    Count = 0;
    PauseTime = 0;
    if (TotalCharsCount() > 149) {
        if (OnMeasureFinished)
            OnMeasureFinished(this);
        Measures[0] = Measures[size_t(MeasureIndexValue)];
        Measures[1] = {};
        MeasureIndexValue = 1;
    }
    fState = msIdle;
}

void TSpeedometer::Skip() { EndMeasure(); }

void TSpeedometer::Reset()
{
    fTimer.stop();
    StartTime = 0;
    PauseTime = 0;
    MeasureIndexValue = 0;
    Measures.fill({});
    fState = msIdle;
}

int TSpeedometer::TotalCharsCount() const
{
    int total = 0;
    for (int i = 0; i <= MeasureIndexValue; ++i)
        total += Measures[size_t(i)].Count;
    return total;
}

double TSpeedometer::RecentTypingSpeedForChars(int C2)
{
    UpdateSpeed();
    if (OnMeasureUpdated)
        OnMeasureUpdated(this);
    double sum = 0;
    int taken = 0;
    for (int i = MeasureIndexValue; i >= 0; --i) {
        const TSpeedMeasure &m = Measures[size_t(i)];
        sum += m.Speed;
        ++taken;
        if (m.Count >= C2)
            break;
        C2 -= m.Count;
    }
    return taken ? sum / taken : 0;
}

double TSpeedometer::TypingSpeed()
{
    UpdateSpeed();
    double sum = 0;
    for (int i = 0; i <= MeasureIndexValue; ++i)
        sum += Measures[size_t(i)].Speed;
    return sum / (MeasureIndexValue + 1);
}

QString TSpeedometer::MeasureLog()
{
    // The running measure shows its speed so far.
    UpdateSpeed();
    QStringList lines;
    for (int i = 0; i <= MeasureIndexValue; ++i)
        lines << QString::asprintf("V%d: %8.2f chars per minute (%d)", i + 1, Measures[size_t(i)].Speed * 60,
                                   Measures[size_t(i)].Count);
    return lines.join(u'\r') + u'\r' + QString::asprintf("Average: %8.2f chars per minute", TypingSpeed() * 60);
}

} // namespace bvx
