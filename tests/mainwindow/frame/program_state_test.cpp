// Disabling the program around long changes, and the event sounds.
#include "mainwindow/frame/program_state.h"
#include "mainwindow/window_home.h"

#include "mainwindow/trees/phrase_views.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

TEST(ProgramState, TheHookPausesAtTheFirstDisableAndResumesAtTheLastEnable)
{
    TProgramState state;
    QStringList log;
    QList<bool> pauses;
    QList<bool> window;
    state.Log = [&](const QString &T) { log << T; };
    state.PauseHook = [&](bool P) { pauses << P; };
    state.SetWindowEnabled = [&](bool E) { window << E; };
    state.EnableProgram(false);
    state.EnableProgram(false);
    state.EnableProgram(true);
    EXPECT_TRUE(state.isTmpDisabled());
    EXPECT_EQ(state.DisabledCount(), 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("Brevantix disabled [1]"), QStringLiteral("Brevantix disabled [2]"),
                                QStringLiteral("Brevantix enabled [1]")}));
    // Still paused while one caller holds the program off.
    EXPECT_EQ(pauses, QList<bool>{true});
    EXPECT_EQ(window.last(), false);
    state.EnableProgram(true);
    EXPECT_FALSE(state.isTmpDisabled());
    EXPECT_EQ(pauses, (QList<bool>{true, false}));
    EXPECT_EQ(window.last(), true);
    // An enable without a disable leaves the count at 0 and the hook alone.
    state.EnableProgram(true);
    EXPECT_EQ(state.DisabledCount(), 0);
    EXPECT_EQ(pauses.size(), 2);
}

TEST(ProgramState, AnEventSoundWithoutItsFileBeeps)
{
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    TqozMWnd4 w(home.Options());
    int beeps = 0;
    w.EventSounds().Beep = [&beeps] { ++beeps; };
    TSettings &s = w.Settings();
    const QString general = QStringLiteral("General");
    s.SetValue(general, QStringLiteral("SoundFile2"), home.Home.filePath(QStringLiteral("missing.wav")));
    // Switched off: silence.
    w.PlayEventSound(2);
    EXPECT_EQ(beeps, 0);
    s.SetValue(general, QStringLiteral("DoSound2"), true);
    w.PlayEventSound(2);
    EXPECT_EQ(beeps, 1);
    // Sorting the phrase list disables the program for its time.
    w.EnableProgram(false);
    EXPECT_TRUE(w.ProgramState().isTmpDisabled());
    EXPECT_FALSE(w.PhraseViews()->isEnabled());
    w.EnableProgram(true);
    EXPECT_TRUE(w.PhraseViews()->isEnabled());
    Log.SetActive(false);
}
