#include "ui/typing_speedometer.h"

#include <QMetaObject>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class Speedometer : public ::testing::Test
{
protected:
    // Characters Gap ms apart, the clock standing on the last one.
    void Type(int Chars, int Gap)
    {
        for (int i = 0; i < Chars; ++i) {
            if (i > 0)
                Now += Gap;
            Meter.CountChar();
        }
    }
    // The two seconds without a character pass.
    void Pause()
    {
        Now += TSpeedometer::kPauseMs;
        QMetaObject::invokeMethod(&Meter.Timer(), "timeout", Qt::DirectConnection);
    }

    int64_t Now = 100000;
    TSpeedometer Meter{[this] { return Now; }};
};

} // namespace

TEST_F(Speedometer, AMeasureCoversTheBurstFromItsFirstToItsLastCharacter)
{
    int updated = 0;
    Meter.OnMeasureUpdated = [&](TSpeedometer *) { ++updated; };
    Type(10, 100);
    EXPECT_EQ(Meter.State(), msPause);
    EXPECT_TRUE(Meter.Timer().isActive());
    EXPECT_EQ(Meter.Timer().interval(), 2000);
    Pause();
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(Meter.State(), msIdle);
    EXPECT_FALSE(Meter.Timer().isActive());
    EXPECT_EQ(Meter.MeasureIndex(), 1);
    EXPECT_DOUBLE_EQ(Meter.Measure(0).Speed, 10 / 0.901);
    EXPECT_EQ(Meter.Measure(0).Count, 10);
    // Right after it the new, still empty slot counts in the average.
    EXPECT_DOUBLE_EQ(Meter.TypingSpeed(), 10 / 0.901 / 2);
    EXPECT_EQ(Meter.TotalCharsCount(), 10);

    // A single character leaves no measure.
    Type(1, 0);
    Pause();
    EXPECT_EQ(Meter.MeasureIndex(), 1);
    EXPECT_DOUBLE_EQ(Meter.Measure(1).Speed, 0);

    // Skip ends a measure at once; typing on within the pause continues it.
    Type(3, 200);
    Now += 1500;
    Type(2, 100);
    Meter.Skip();
    EXPECT_EQ(Meter.MeasureIndex(), 2);
    EXPECT_DOUBLE_EQ(Meter.Measure(1).Speed, 5 / 2.001);
    EXPECT_EQ(Meter.Measure(1).Count, 5);
}

TEST_F(Speedometer, RecentSpeedAveragesTheNewestSlotsThatHoldTheCharacters)
{
    Type(4, 250); // 4 / 0.751
    Pause();
    Type(10, 100); // running: 10 / 0.901
    int updated = 0;
    Meter.OnMeasureUpdated = [&](TSpeedometer *) { ++updated; };
    EXPECT_DOUBLE_EQ(Meter.RecentTypingSpeedForChars(4), 10 / 0.901);
    EXPECT_EQ(updated, 1);
    EXPECT_DOUBLE_EQ(Meter.RecentTypingSpeedForChars(12), (10 / 0.901 + 4 / 0.751) / 2);
    // More characters than measured: every slot.
    EXPECT_DOUBLE_EQ(Meter.RecentTypingSpeedForChars(100), (10 / 0.901 + 4 / 0.751) / 2);
    // After the measure the empty newest slot is taken as well.
    Pause();
    EXPECT_DOUBLE_EQ(Meter.RecentTypingSpeedForChars(4), 10 / 0.901 / 2);
    Meter.Reset();
    EXPECT_EQ(Meter.MeasureIndex(), 0);
    EXPECT_EQ(Meter.TotalCharsCount(), 0);
    EXPECT_DOUBLE_EQ(Meter.RecentTypingSpeedForChars(4), 0);
    EXPECT_EQ(Meter.State(), msIdle);
}

TEST_F(Speedometer, PastOneHundredFortyNineCharactersTheHistoryStartsAgain)
{
    int finished = 0;
    Meter.OnMeasureFinished = [&](TSpeedometer *S) {
        ++finished;
        EXPECT_EQ(S->TotalCharsCount(), 150);
    };
    for (int i = 0; i < 2; ++i) {
        Type(50, 100);
        Pause();
    }
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(Meter.MeasureIndex(), 2);
    Type(50, 100);
    Pause();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Meter.MeasureIndex(), 1);
    EXPECT_EQ(Meter.TotalCharsCount(), 0);
    Type(20, 100);
    Pause();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Meter.MeasureIndex(), 2);
    EXPECT_EQ(Meter.Measure(1).Count, 20);
}

TEST_F(Speedometer, MeasureLogListsEverySlotAndTheAverage)
{
    // 20 characters in 7999 ms: 2.5 characters a second.
    Type(20, 421);
    EXPECT_EQ(Meter.MeasureLog(),
              QStringLiteral("V1:   150.00 chars per minute (20)\rAverage:   150.00 chars per minute"));
    Pause();
    EXPECT_EQ(Meter.MeasureLog(), QStringLiteral("V1:   150.00 chars per minute (20)\r"
                                                 "V2:     0.00 chars per minute (0)\r"
                                                 "Average:    75.00 chars per minute"));
}

TEST(SpeedometerClock, WithoutAClockTheSteadyClockIsRead)
{
    TSpeedometer meter;
    meter.CountChar();
    meter.CountChar();
    EXPECT_GE(meter.RecentTypingSpeedForChars(2), 0);
    EXPECT_EQ(meter.Measure(0).Count, 2);
}
