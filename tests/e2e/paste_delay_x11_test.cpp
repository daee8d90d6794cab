// The wait between the trigger key and the output with the real program: it
// ends once the trigger key is up, never lasts longer than the delay setting,
// and with the delay at 0 the output still follows the trigger key's release.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "tools/text_target_client.h"

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(PasteDelayOnDisplay, OutputWaitsForTheTriggerKeyAtMostTheDelay)
{
    QTemporaryDir data;
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("delay.qzp")),
                                         {{QStringLiteral("btw"), QStringLiteral("by the way")}},
                                         data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    struct Case {
        const char *name;
        int delay;
        bool userReleases; // the test lets the blank go once the program waits
    };
    const Case cases[] = {
        // A minute of delay: only the release can end the wait within the test's patience.
        {"released while the program waits", 60000, true},
        // Held on: the delay ends the wait and the program lets the key up itself.
        {"held past the delay", 300, false},
        {"held, delay 0", 0, false},
    };
    // One target for all, focused again after each start (without a tray the
    // program's window opens at start).
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(keys.Open());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TProgramSession session(list, QStringLiteral("<GenPasteDelay>%1</GenPasteDelay>").arg(c.delay));
        ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready")));
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Hook Ready")));
        const TActivationSeen seen(session, target.Window());
        keys.FocusWindow(target.Window());
        ASSERT_TRUE(target.Focus(false));
        ASSERT_TRUE(seen.Wait()) << session.LogText().right(3000).toStdString();
        keys.SetActiveWindow(target.Window());
        ASSERT_TRUE(target.Clear());
        ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("btw")))
            << target.Line().toStdString() << "\n" << session.LogText().right(3000).toStdString();
        keys.Press(' ');
        if (c.userReleases) {
            ASSERT_TRUE(session.WaitLog(QStringLiteral("Blocking keyboard -> Reset keyboard"), 15000));
            EXPECT_FALSE(session.LogText().contains(QLatin1String("Paste finished in")))
                << "the output did not wait for the blank to come up";
            keys.Release(' ');
        }
        EXPECT_TRUE(target.WaitLine(QStringLiteral("by the way ")))
            << target.Line().toStdString() << "\n" << session.LogText().right(3000).toStdString();
        EXPECT_FALSE(keys.Held(' '));
        if (!c.userReleases)
            keys.Release(' '); // a no-op at the display: the key is up
        // The output ended and left the line as it was.
        EXPECT_TRUE(WaitFor([&] { return session.LogText().contains(QLatin1String("Paste finished in")); }, 15000));
        EXPECT_EQ(target.Line(), QStringLiteral("by the way "));
    }
}
