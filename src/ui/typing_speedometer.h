#pragma once
// How fast the user types. A measure is a burst of typing: it starts with a
// character and ends after two seconds without one (or when Skip ends it).
// Each measure's speed covers the time from its first to its last character.
// The usage statistics read the average; the expansion road reads the speed
// of the last few characters to time its waits.

#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>

namespace bvx
{

enum TMeasureState { msIdle = 0, msTyping = 1, msPause = 2 };

struct TSpeedMeasure {
    double Speed = 0; // characters per second
    int Count = 0;    // characters
};

class TSpeedometer
{
public:
    // Milliseconds of a steady clock.
    using TClock = std::function<int64_t()>;
    using TEvent = std::function<void(TSpeedometer *Sender)>;
    static constexpr int kLastSlot = 50;
    static constexpr int kPauseMs = 2000;

    // Without a clock the steady system clock is read.
    explicit TSpeedometer(TClock Clock = {});
    TSpeedometer(const TSpeedometer &) = delete;
    TSpeedometer &operator=(const TSpeedometer &) = delete;
    void SetClock(TClock Clock);

    // One typed character.
    void CountChar();
    // Ends the running measure at once, as the pause would.
    void Skip();
    void Reset();
    // The average speed of the newest measures that together hold C2
    // characters; 0 when there is none.
    double RecentTypingSpeedForChars(int C2);
    // The plain average of the measures so far, the running one included.
    double TypingSpeed();
    QString MeasureLog();
    int TotalCharsCount() const;

    TMeasureState State() const { return fState; }
    int MeasureIndex() const { return MeasureIndexValue; }
    const TSpeedMeasure &Measure(int Slot) const { return Measures[size_t(Slot)]; }
    // The pause timer: its tick ends the running measure.
    QTimer &Timer() { return fTimer; }

    // Enough characters were measured; the history starts again after it.
    TEvent OnMeasureFinished;
    // A measure ended, or the recent speed was read.
    TEvent OnMeasureUpdated;

private:
    void UpdateSpeed();
    void EndMeasure();
    int64_t Now() const;

    TClock fClock;
    TMeasureState fState = msIdle;
    int Count = 0;
    int64_t StartTime = 0;
    int64_t PauseTime = 0; // last character plus 1; 0 while typing
    int MeasureIndexValue = 0;
    QTimer fTimer;
    std::array<TSpeedMeasure, kLastSlot + 1> Measures{};
};

} // namespace bvx
