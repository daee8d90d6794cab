#pragma once
// A test suite that runs the real program once, on a phrase file of its own,
// beside the test target; each test starts with the target in front and the
// keyboard typing into it.
#include "e2e_keyboard.h"
#include "e2e_typing.h"
#include "e2e_session.h"
#include "tools/text_target_client.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace bvx::test
{

// Suite is the deriving class: every suite keeps its own program and target.
template <class Suite>
class TProgramSuite : public ::testing::Test
{
protected:
    // Starts the program on the phrase-file List with the Config settings,
    // waits for each of the Logs lines in turn, then opens the target (with
    // its line lengths reported when Lengths).
    static void StartProgram(const QString &List, const QString &Config, const QStringList &Logs,
                             bool Lengths = false)
    {
        fSession = std::make_unique<TProgramSession>(List, Config);
        ASSERT_TRUE(fSession->Start(QStringLiteral(BVX_PROGRAM)));
        for (const QString &line : Logs)
            ASSERT_TRUE(fSession->WaitLog(line)) << fSession->LogText().toStdString();
        fTarget = std::make_unique<TTextTarget>(QStringLiteral(BVX_TEXT_TARGET), Lengths);
        ASSERT_NE(fTarget->Window(), 0u);
    }
    static void TearDownTestSuite()
    {
        fTarget.reset();
        fSession.reset();
        fData.reset();
    }
    // The target has the focus and the keyboard types into it; RaiseFirst asks
    // the window manager to bring it to the front before.
    void FocusTarget(bool RaiseFirst = false)
    {
        ASSERT_TRUE(fSession && fSession->Running());
        ASSERT_TRUE(fKeys.Open());
        if (RaiseFirst)
            fKeys.FocusWindow(fTarget->Window());
        ASSERT_TRUE(fTarget->Focus(false));
        fKeys.SetActiveWindow(fTarget->Window());
    }
    bool TypeSeen(const QString &Text) { return test::TypeSeen(fKeys, *fTarget, Text); }

    static inline std::unique_ptr<QTemporaryDir> fData;
    static inline std::unique_ptr<TProgramSession> fSession;
    static inline std::unique_ptr<TTextTarget> fTarget;
    TKeyboard fKeys;
};

} // namespace bvx::test
