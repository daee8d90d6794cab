// Per-application output methods with the real program: the entry for the
// target's program decides between typing and pasting, whatever the length
// of the phrase; entries for other programs change nothing.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "tools/text_target_client.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

TEST(AppMethodsOnDisplay, TheTargetsEntryChoosesTypingOrPasting)
{
    QTemporaryDir data;
    const QString phrase = QStringLiteral("Mit freundlichen Gr\u00fc\u00dfen");
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("methods.qzp")),
                                         {{QStringLiteral("mfg"), phrase}}, data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    const QString target = QFileInfo(QStringLiteral(BVX_TEXT_TARGET)).fileName();
    struct Case {
        const char *name;
        QString methods;
        bool pasted;
    };
    const Case cases[] = {
        {"no entries: short phrases are typed", QString(), false},
        {"the target pastes through the clipboard", target + QStringLiteral("|0"), true},
        {"a name stored with .exe names the program", target + QStringLiteral(".exe|1"), true},
        {"the target types by its layout", target + QStringLiteral("|3:other|0"), false},
        {"an entry for another program", QStringLiteral("other|0"), false},
    };
    TTextTarget window(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(keys.Open());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Texts up to 750 characters are typed unless an entry says otherwise.
        TProgramSession session(list, QStringLiteral("<UseClbFrom>750</UseClbFrom><AppMethods>%1</AppMethods>")
                                          .arg(c.methods));
        ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready")));
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Hook Ready")));
        // Without a tray the program's window opens at start: the user then
        // clicks back into the program they type in.
        const TActivationSeen seen(session, window.Window());
        keys.FocusWindow(window.Window());
        ASSERT_TRUE(window.Focus(false));
        ASSERT_TRUE(seen.Wait()) << session.LogText().right(3000).toStdString();
        keys.SetActiveWindow(window.Window());
        ASSERT_TRUE(window.Clear());
        ASSERT_TRUE(TypeSeen(keys, window, QStringLiteral("mfg")));
        const int before = window.LineChanges();
        ASSERT_TRUE(TypeSeen(keys, window, QStringLiteral(" ")));
        EXPECT_TRUE(window.WaitLine(phrase + u' '))
            << window.Line().toStdString() << "\n" << session.LogText().right(3000).toStdString();
        // By keys the line changes once per character; a paste inserts it at once.
        const int changes = window.LineChanges() - before;
        if (c.pasted)
            EXPECT_LT(changes, 8);
        else
            EXPECT_GE(changes, int(phrase.size()));
    }
}
