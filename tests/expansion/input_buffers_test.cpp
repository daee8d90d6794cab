// The typed-text buffers of the target windows: a reset after an output and
// the reset after an output moved the caret back into itself.
#include "expansion/main_expansion.h"
#include "expansion/null_sink.h"
#include "expansion/output_fakes.h"

#include <gtest/gtest.h>

using namespace bvx;

TEST(InputBuffers, ResetsEmptyTheBufferAndOnlyTheOutputResetTellsTheHook)
{
    test::TFakeWindows windows;
    test::TFakeHook hook;
    test::TNullMainWindowSink sink;
    TMainExpansion x{sink};
    x.OutWindows = &windows;
    x.OutHook = &hook;
    AutoWordRec &other = x.AddInputBuffer(0x11);
    other.Text = QStringLiteral("elsewhere");
    other.Pos = 9;
    x.AddInputBuffer(0x22);
    x.Road().WndBeforePopup = 0x22;
    const auto fill = [&] {
        AutoWordRec *b = x.FindInputBuffer(0x22);
        b->Text = QStringLiteral("typed text");
        b->Pos = b->SelStart = 5;
        b->SelCount = 2;
        x.Road().LastOutputLength = 7;
        x.Road().CharsTypedAfter = 3;
        hook.AutoState = -1;
    };
    const auto emptied = [&] {
        const AutoWordRec *b = x.FindInputBuffer(0x22);
        EXPECT_TRUE(b->Text.isEmpty());
        EXPECT_EQ(b->Pos + b->SelStart + b->SelCount, 0);
        EXPECT_EQ(x.Road().LastOutputLength, -1);
        EXPECT_EQ(x.Road().CharsTypedAfter, 0);
    };

    fill();
    const uint32_t actions = x.UserActionsCount();
    x.ResetBufferAfterCaretMove();
    emptied();
    EXPECT_EQ(x.UserActionsCount(), actions + 1);
    EXPECT_EQ(hook.AutoState, -1);

    fill();
    x.ResetInputBuffer(*x.FindInputBuffer(0x22));
    emptied();
    EXPECT_EQ(x.UserActionsCount(), actions + 1);
    EXPECT_EQ(hook.AutoState, 3);

    // The other window's buffer stays.
    EXPECT_EQ(x.FindInputBuffer(0x11)->Text, QStringLiteral("elsewhere"));
}
