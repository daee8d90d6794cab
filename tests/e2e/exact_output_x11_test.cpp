// Long and Unicode phrases typed by the real program: every character
// arrives in order, the program's own keys never come back as typed text (an
// abbreviation right after a long phrase fires), and the keymap is the same
// afterwards.
#include "e2e_keyboard.h"
#include "e2e_program_suite.h"
#include "e2e_phrases.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "tools/text_target_client.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Emoji beyond the first plane, combining marks, right-to-left text.
QString Mixed(int Length)
{
    const QString piece = QStringLiteral("Caf\u00e9 e\u0301 a\u0308 \U0001F600\U0001F44D \u05e9\u05dc\u05d5\u05dd "
                                         "\u0645\u0631\u062d\u0628\u0627 \u4e2d\u6587 \u00bd\u2153 ");
    QString s;
    while (s.size() < Length)
        s += piece;
    return s.left(Length);
}

class ExactOutputOnDisplay : public TProgramSuite<ExactOutputOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        fData = std::make_unique<QTemporaryDir>();
        const QString list = WritePhraseFile(fData->filePath(QStringLiteral("exact.qzp")),
                                             {{QStringLiteral("lng"), (SpellingWords(599) + u'1')},
                                              {QStringLiteral("btw"), QStringLiteral("by the way")},
                                              {QStringLiteral("mix"), UnicodeMix()},
                                              {QStringLiteral("big"), Mixed(2000)}},
                                             fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        // Everything here is typed by keys, none pasted.
        StartProgram(list, QStringLiteral("<UseClbFrom>5000</UseClbFrom>"),
                     {QStringLiteral("Main window ready"), QStringLiteral("Hook Ready")}, true);
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(FocusTarget()); }
    // Types Keys at once (no wait between them) into Target (the suite's
    // when none), waits for the program to finish its output and the line to
    // reach Length units; the line then.
    QString TypeAndWait(const char *Keys, qsizetype Length, TTextTarget *Target = nullptr)
    {
        TTextTarget &target = Target ? *Target : *fTarget;
        const auto done = [] { return fSession->LogText().count(QLatin1String("Paste finished in")); };
        const qsizetype before = done();
        for (const char *k = Keys; *k; ++k)
            fKeys.Type(*k);
        target.Wait([&] { return done() > before; }, 120000);
        target.Wait([&] { return target.LineLength() >= Length; }, 60000);
        target.Get();
        return target.Line();
    }
};

} // namespace

TEST_F(ExactOutputOnDisplay, AbbreviationRightAfterALongPhraseFires)
{
    const QString first = (SpellingWords(599) + u'1') + u' ';
    const QString both = first + QStringLiteral("by the way ");
    int exact = 0;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(fTarget->Clear());
        // The second abbreviation follows as soon as the first phrase is in.
        EXPECT_EQ(TypeAndWait("lng ", first.size()), first);
        const QString line = TypeAndWait("btw ", both.size());
        EXPECT_EQ(line, both) << line.right(80).toStdString() << "\n"
                              << fSession->LogText().right(2000).toStdString();
        exact += line == both;
    }
    EXPECT_EQ(exact, 20);
}

TEST_F(ExactOutputOnDisplay, UnicodeArrivesExactlyAndTheKeymapComesBack)
{
    const std::vector<unsigned long> before = fKeys.Keymap();
    struct Case {
        const char *name, *keys;
        QString text;
    };
    const Case cases[] = {
        {"150-character mix", "mix ", UnicodeMix() + u' '},
        {"2000 characters with emoji, combining marks and right-to-left text", "big ", Mixed(2000) + u' '},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int exact = 0;
        for (int run = 0; run < 20; ++run) {
            ASSERT_TRUE(fTarget->Clear());
            const QString line = TypeAndWait(c.keys, c.text.size());
            if (line == c.text)
                ++exact;
            else
                ADD_FAILURE() << "run " << run << ": " << line.right(200).toStdString() << "\n"
                              << fSession->LogText().right(3000).toStdString();
        }
        EXPECT_EQ(exact, 20);
    }
    EXPECT_TRUE(WaitFor([&] { return fKeys.Keymap() == before; }, 15000));
}

// A target that falls seconds behind the keys, as on a heavily loaded machine:
// the spare keycodes change only once it has read the keys typed with them,
// whether its window names pings among its protocols or only answers them.
// A target that reads its keys through Xlib's copy of the keymap takes in a
// change only at its next key, and forgets changes that come in while it
// fetches one: the keymap changes only once it has read every key before.
TEST_F(ExactOutputOnDisplay, UnicodeArrivesExactlyInATargetThatFallsBehind)
{
    const std::vector<unsigned long> before = fKeys.Keymap();
    struct Case {
        const char *name, *program;
        QStringList options;
    };
    const Case cases[] = {
        // Seconds behind already at the first change of the spare keycodes.
        {"pings named", BVX_TEXT_TARGET, {QStringLiteral("--slow-keys"), QStringLiteral("10")}},
        {"pings answered, not named",
         BVX_TEXT_TARGET,
         {QStringLiteral("--slow-keys"), QStringLiteral("2"), QStringLiteral("--unlisted-ping")}},
        {"keys read through Xlib",
         BVX_XLIB_TARGET,
         {QStringLiteral("--slow-keys"), QStringLiteral("10")}},
    };
    const QString text = UnicodeMix() + u' ';
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTextTarget slow(QString::fromUtf8(c.program), true, QStringLiteral("Slow target"), false,
                         c.options);
        ASSERT_NE(slow.Window(), 0u);
        // The trigger goes into the buffer of the window the program knows as active.
        const TActivationSeen seen(*fSession, slow.Window());
        ASSERT_TRUE(slow.Focus(false));
        fKeys.SetActiveWindow(slow.Window());
        ASSERT_TRUE(seen.Wait());
        int exact = 0;
        for (int run = 0; run < 5; ++run) {
            ASSERT_TRUE(slow.Clear());
            const QString line = TypeAndWait("mix ", text.size(), &slow);
            if (line == text)
                ++exact;
            else
                ADD_FAILURE() << "run " << run << ": " << line.toStdString() << "\n"
                              << fSession->LogText().right(3000).toStdString();
        }
        EXPECT_EQ(exact, 5);
    }
    EXPECT_TRUE(WaitFor([&] { return fKeys.Keymap() == before; }, 15000));
}
