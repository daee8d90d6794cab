#pragma once
// The typed-text road on fakes, with helpers to add phrases, type and deliver
// the posted executions.
#include "road_fakes.h"

#include <gtest/gtest.h>

namespace bvx::test
{

class RoadFixture : public ::testing::Test, protected RoadHarness
{
protected:
    RoadFixture()
    {
        savedAfter = CharsAfter;
        savedBefore = CharsBefore;
        CharsAfter = QStringLiteral(" ");
        CharsBefore = QStringLiteral(" \r\t");
        exp.RoadSettings.DoAutoSkip = true;
    }
    ~RoadFixture() override
    {
        CharsAfter = savedAfter;
        CharsBefore = savedBefore;
    }

    TQozPhrase *AddPhrase(const QString &Autotext, const QString &Text, int RightMode = 0,
                          TAutotextEvent **Trigger = nullptr, TCustomQozFolder *Parent = nullptr)
    {
        TQozPhrase *p = tree.Phrase(Parent ? Parent : tree.file, Autotext + QStringLiteral(" phrase"), Text);
        auto *t = new TAutotextEvent;
        t->AType = etAutotext;
        t->AValue = Autotext;
        t->Data = static_cast<TCustomQozData *>(p);
        t->Active = true;
        t->AutoPaste = true;
        t->LeftAutoCharsMode = 2;
        t->RightAutoCharsMode = RightMode;
        t->Level = p->CurrentTriggerLevel();
        monitor.WaitForTrigger(t);
        if (Trigger)
            *Trigger = t;
        return p;
    }

    static uint8_t KeyOf(QChar C)
    {
        if (C.isLetter())
            return uint8_t(C.toUpper().unicode() & 0xFF);
        return uint8_t(C.unicode() & 0xFF);
    }
    // Typed at ten characters a second.
    void Type(const QString &S)
    {
        for (QChar c : S) {
            clock.Now += 100;
            intptr_t r = 0;
            exp.HookMessage(WM_HOOKCHAR, c.unicode(), KeyOf(c), r);
        }
    }
    void Key(uint8_t Vk)
    {
        intptr_t r = 0;
        exp.HookMessage(WM_HOOKKEYDOWN, Vk, 0, r);
    }
    // Delivers the posted executions as the message loop would.
    int RunPosted()
    {
        int n = 0;
        while (!sink.Posts.empty()) {
            const auto posts = std::exchange(sink.Posts, {});
            for (const auto &[msg, w, l] : posts) {
                if (msg != WM_EXECPHRASE)
                    continue;
                intptr_t r = 0;
                exp.HookMessage(msg, w, l, r);
                ++n;
            }
        }
        return n;
    }
    void DropPosted()
    {
        sink.Posts.clear();
        exp.Road().Posted.clear();
    }
    AutoWordRec &Buffer() { return *exp.FindInputBuffer(windows.Foreground); }
    void ResetBuffer() { exp.ResetInputBuffer(Buffer()); }

    QString savedAfter, savedBefore;
};

} // namespace bvx::test
