// Phrases that run without a typed abbreviation, with the real program: a
// window coming to the front, typed characters, a clipboard change and a
// time of day each fire a trigger of a loaded phrase, and the phrase is typed
// into the active window.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "tools/text_target_client.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The clock of the program is moved with the faketime library: it starts
// the program's wall clock at a given time and lets it run on.
const QString kFakeTimeLib = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");

class FiredTriggers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fKeys.Open());
        fTarget = std::make_unique<TTextTarget>(QStringLiteral(BVX_TEXT_TARGET));
        ASSERT_NE(fTarget->Window(), 0u);
        ASSERT_TRUE(fTarget->Focus(false));
        ASSERT_TRUE(fTarget->Clear());
    }
    void TearDown() override
    {
        fTarget.reset();
        fSession.reset();
    }
    void StartProgram(const std::vector<TPhraseSpec> &Phrases,
                      const std::function<void(QProcessEnvironment &)> &Env = {})
    {
        const QString list = WritePhraseFile(fData.filePath(QStringLiteral("triggers.qzp")),
                                             Phrases, fData.path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        fSession = std::make_unique<TProgramSession>(list, QString());
        if (Env)
            Env(fSession->Env());
        ASSERT_TRUE(fSession->Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(fSession->WaitLog(QStringLiteral("Phrase files loaded: 1 files")))
            << fSession->LogText().toStdString();
        ASSERT_TRUE(fSession->WaitLog(QStringLiteral("Main window ready")));
        // Without a tray the program's window opens at start: the user then
        // clicks back into the target.
        const TActivationSeen seen(*fSession, fTarget->Window());
        fKeys.FocusWindow(fTarget->Window());
        ASSERT_TRUE(fTarget->Focus(false));
        ASSERT_TRUE(seen.Wait()) << fSession->LogText().right(3000).toStdString();
        fKeys.SetActiveWindow(fTarget->Window());
    }
    ::testing::AssertionResult Shows(const QString &Text)
    {
        if (fTarget->WaitLine(Text))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "target shows \"" << fTarget->Line().toStdString() << "\"\n"
               << fSession->LogText().right(3000).toStdString();
    }

    QTemporaryDir fData;
    std::unique_ptr<TProgramSession> fSession;
    std::unique_ptr<TTextTarget> fTarget;
    TKeyboard fKeys;
};

} // namespace

TEST_F(FiredTriggers, WindowCharactersAndClipboardRunTheirPhrases)
{
    StartProgram({
        {.Text = QStringLiteral("window ran"), .Triggers = {QStringLiteral("4|-1|bvx_text_*|Text target")}},
        {.Text = QStringLiteral("chars ran"), .Triggers = {QStringLiteral("3|-1|zqx")}},
        {.Text = QStringLiteral("clipboard ran"), .Triggers = {QStringLiteral("11|-1|*trigger-clip*")}},
        // Fires for no window of this test.
        {.Text = QStringLiteral("other ran"), .Triggers = {QStringLiteral("4|-1|*|Other window")}},
    });
    if (HasFatalFailure())
        return;

    // The target comes to the front: a second later its window trigger fires.
    fKeys.SetActiveWindow(fTarget->Window());
    ASSERT_TRUE(Shows(QStringLiteral("window ran")));
    EXPECT_TRUE(fSession->LogText().contains(
        QStringLiteral("Window Change Event: bvx_text_target, [Text target]")));

    // Typed characters: they are taken back and the phrase typed instead.
    ASSERT_TRUE(fTarget->Clear());
    fKeys.Type('z');
    ASSERT_TRUE(Shows(QStringLiteral("z")));
    fKeys.Type('q');
    ASSERT_TRUE(Shows(QStringLiteral("zq")));
    fKeys.Type('x');
    EXPECT_TRUE(Shows(QStringLiteral("chars ran")));

    // Another program puts text on the clipboard; nothing is taken back.
    ASSERT_TRUE(fTarget->Clear());
    fKeys.Type('a');
    ASSERT_TRUE(Shows(QStringLiteral("a")));
    ASSERT_TRUE(fTarget->OwnClipboard(QStringLiteral("please trigger-clip now"), QString()));
    EXPECT_TRUE(Shows(QStringLiteral("aclipboard ran")));
    EXPECT_FALSE(fSession->LogText().contains(QStringLiteral("other ran")));
}

TEST_F(FiredTriggers, TimeTriggerRunsAtItsTime)
{
    ASSERT_TRUE(QFile::exists(kFakeTimeLib)) << "needs the faketime package";
    fKeys.SetActiveWindow(fTarget->Window());
    // The program's day starts twenty seconds before the trigger's time: time
    // enough for the program to start beside other display tests.
    StartProgram({{.Text = QStringLiteral("time ran"), .Triggers = {QStringLiteral("6|-1|08:00")}}},
                 [](QProcessEnvironment &Env) {
                     Env.insert(QStringLiteral("LD_PRELOAD"), kFakeTimeLib);
                     Env.insert(QStringLiteral("FAKETIME"), QStringLiteral("@2026-06-01 07:59:40"));
                     Env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
                     const QString asan = Env.value(QStringLiteral("ASAN_OPTIONS"));
                     Env.insert(QStringLiteral("ASAN_OPTIONS"),
                                (asan.isEmpty() ? QString() : asan + u':') +
                                    QStringLiteral("verify_asan_link_order=0"));
                 });
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(fSession->WaitLog(QStringLiteral("WM_EXECPHRASE"), 60000))
        << fSession->LogText().right(3000).toStdString();
    EXPECT_TRUE(Shows(QStringLiteral("time ran")));
}
