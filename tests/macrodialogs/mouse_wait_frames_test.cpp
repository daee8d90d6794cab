// The mouse, balloon, wait, time-difference and level frames: parameter
// texts into controls and back, the click macro's modifiers read from the
// outside in, the title patterns of the window wait and its list of the
// display's windows.
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/mouse_wait_frames.h"
#include "ui/hotkey_edits.h"
#include "ui/spin_edit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QWidget>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// Turns the plain strings of the case tables into QString, read as UTF-8.
QString U(const char *S)
{
    return QString::fromUtf8(S);
}
} // namespace

TEST(MouseWaitFrames, MousePositionAndClick)
{
    {
        // A null Back means that the text must come back exactly as it went in; otherwise Back is
        // the form in which it is written again.
        struct TCase {
            const char *Text;
            int X, Y;
            bool Rel;
            const char *Back;
        };
        // Both coordinates are always written, x first, so an empty text becomes "-x 0 -y 0". A
        // value too large is held at 65535, so 99999 gives that, text that is no number gives 0,
        // and negative values such as -20 are kept.
        const TCase cases[] = {{"-x 100 -y -20 -rel", 100, -20, true, nullptr},
                               {"", 0, 0, false, "-x 0 -y 0"},
                               {"-y 5 -x  7 ", 7, 5, false, "-x 7 -y 5"},
                               {"-x 99999 -y abc", 65535, 0, false, "-x 65535 -y 0"}};
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.Text);
            // A new form for every case, so no control keeps a value from the case before.
            TMousePosForm f;
            f.SetParameters(U(c.Text));
            EXPECT_EQ(f.XEdit->Position(), c.X);
            EXPECT_EQ(f.YEdit->Position(), c.Y);
            EXPECT_EQ(f.RelCheck->isChecked(), c.Rel);
            EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
        }
    }
    struct TCase {
        const char *Text;
        int Modifier, Button, Count;
        const char *Back;
    };
    // The modifiers wrap the click from the outside in: CTRL around ALT around the button is entry
    // 4 of the modifier list. Without a modifier the index is -1. Names are read in any case but
    // written in capitals, and a count of 1 is left out, so "-count 1" disappears on the way back.
    const TCase cases[] = {
        {"CTRL {#ALT {#RIGHTMOUSEBUTTON -count 3}}", 4, 2, 3, nullptr},
        {"MIDDLEMOUSEBUTTON", -1, 1, 1, nullptr},
        {"LEFTMOUSEBUTTON -count 2", -1, 0, 2, nullptr},
        {"shift {#leftmousebutton}", 1, 0, 1, "SHIFT {#LEFTMOUSEBUTTON}"},
        {"CTRL {#SHIFT {#LWIN {#MIDDLEMOUSEBUTTON -count 1}}}", 12, 1, 1,
         "CTRL {#SHIFT {#LWIN {#MIDDLEMOUSEBUTTON}}}"},
        {"", -1, 0, 1, "LEFTMOUSEBUTTON"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TSimMouseForm f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.ModCombo->currentIndex(), c.Modifier);
        EXPECT_EQ(f.KeysCombo->currentIndex(), c.Button);
        EXPECT_EQ(f.CountEdit->Position(), c.Count);
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    // Chosen by hand: Right, Ctrl+Alt, three clicks.
    TSimMouseForm f;
    // An empty text sets the defaults first: left button, no modifier, one click. The three
    // choices below then start from a known state.
    f.SetParameters(QString());
    f.KeysCombo->setCurrentIndex(2);
    // Looked up by its text, so this part does not depend on where the entry stands in the list.
    f.ModCombo->setCurrentIndex(f.ModCombo->findText(QStringLiteral("Ctrl+Alt")));
    f.CountEdit->SetPosition(3);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("CTRL {#ALT {#RIGHTMOUSEBUTTON -count 3}}"));
}

TEST(MouseWaitFrames, BalloonPartsEachWithTheirBlank)
{
    TMacroDlgBubble f;
    f.SetParameters(QStringLiteral("-title Note -text Saved {#clipboard} -onclick {#beep}"));
    EXPECT_EQ(f.TitleEdit->text(), QStringLiteral("Note"));
    EXPECT_EQ(f.MacroEditor->Text(), QStringLiteral("Saved {#clipboard}"));
    EXPECT_EQ(f.MacroEditorOnClick->Text(), QStringLiteral("{#beep}"));
    // Each part is written with a blank in front, so the result begins with one although the text
    // read in did not.
    EXPECT_EQ(f.GetParameters(),
              QStringLiteral(" -title Note -text Saved {#clipboard} -onclick {#beep}"));
    // A title is limited to 256 characters: of the 300 set here the rest is dropped, and -text
    // follows directly after.
    f.TitleEdit->setText(QString(300, u'b'));
    EXPECT_TRUE(f.GetParameters().startsWith(QStringLiteral(" -title ") + QString(256, u'b') +
                                             QStringLiteral(" -text")));
    // The same form is used again, so this also shows that an empty text clears all three fields.
    // No part is left, and so no blank either.
    f.SetParameters(QString());
    EXPECT_EQ(f.GetParameters(), QString());
}

TEST(MouseWaitFrames, WaitKindsPatternsAndTimeout)
{
    const auto saved = WindowTitlesHook();
    // Two fixed titles stand in for the windows of the display, so the test does not depend on
    // what is open. The hook is set before the frames are made and put back at the end.
    WindowTitlesHook() = [] {
        return QStringList{QStringLiteral("Notes - Editor"), QStringLiteral("Terminal")};
    };
    struct TCase {
        const char *Text;
        int Kind, Match;
        const char *Title;
        int Timeout;
        const char *Back;
    };
    // The stars decide the match entry: none is 0, both ends 1, at the end 2, at the start 3, and
    // the title is shown without them. Kinds other than the window wait leave it at -1. A time-out
    // of 0 is not written.
    const TCase cases[] = {
        {"-window *Notepad* -timeout 5000", 2, 1, "Notepad", 5000, nullptr},
        // A single star is an exact title.
        {"-window *", 2, 0, "*", 0, nullptr},
        {"-window Doc*", 2, 2, "Doc", 0, nullptr},
        {"-window *.txt", 2, 3, ".txt", 0, nullptr},
        {"-chars yes -timeout 100", 1, -1, "", 100, nullptr},
        {"-input 65", 0, -1, "", 0, nullptr},
        // The macro's other kinds come back as they were.
        {"-time 2500", 3, -1, "", 0, nullptr},
        {"-datetime 17:30", 4, -1, "", 0, nullptr},
        {"-webpageloaded https://example.org -timeout 9000", 5, -1, "", 9000, nullptr},
        // A new macro: no time-out written.
        {"", 0, -1, "", 0, "-input 0"},
        // A key value that is no key code is kept.
        {"-input 99999", 0, -1, "", 0, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgWaitFor f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.Kind(), c.Kind);
        // The page shown always has the same index as the kind, so the two must move together.
        EXPECT_EQ(f.PageControl->currentIndex(), c.Kind);
        EXPECT_EQ(f.TitleCombo->currentIndex(), c.Match);
        // For the other kinds the field must stay empty even though the list holds two titles;
        // filling the list must not select one.
        EXPECT_EQ(f.TitleEdit->currentText(), U(c.Title));
        EXPECT_EQ(f.TimeoutEdit->Position(), c.Timeout);
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    // The windows of the display are offered, and Window without a match kind
    // writes an empty pattern.
    TMacroDlgWaitFor f;
    f.SetParameters(QString());
    ASSERT_EQ(f.TitleEdit->count(), 2);
    EXPECT_EQ(f.TitleEdit->itemText(0), QStringLiteral("Notes - Editor"));
    // Only the kind changes here and no match entry is chosen. The option is still written, with
    // the blank after it and nothing else.
    f.SetKind(TMacroDlgWaitFor::wkWindow);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-window "));
    WindowTitlesHook() = saved;
}

TEST(MouseWaitFrames, TimeDifferencePresetsAndRounding)
{
    struct TCase {
        const char *Text;
        int Mode, Round;
        bool Rounding, Positive;
        const char *Back;
    };
    // "-rp" rounds like "-r" and also ticks the positive box. 30 minutes is entry 1 and 60 is
    // entry 2. A format that is no preset, or none at all, selects mode 3, the free one. A preset
    // is written in its own spelling, so "h" comes back as "H".
    const TCase cases[] = {
        {"-time1 08:00 -time2 17:30 -f HH:NN -rp 30", 2, 1, true, true, nullptr},
        {"-time1 08:00 -time2 09:00 -f h -r 60", 0, 2, true, false,
         "-time1 08:00 -time2 09:00 -f H -r 60"},
        // Below 15 minutes is no rounding.
        {"-time1 a -time2 b -r 10", 3, 0, false, false, "-time1 a -time2 b"},
        {"-time1 {#time} -time2 12:00 -f hh' h'", 3, 0, false, false, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgTimeCalc f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.ModeCombo->currentIndex(), c.Mode);
        // The format can be typed only in the free mode; a preset fixes it.
        EXPECT_EQ(f.FmtEdit->isEnabled(), c.Mode == 3);
        EXPECT_EQ(f.RoundCheck->isChecked(), c.Rounding);
        EXPECT_EQ(f.RoundCombo->currentIndex(), c.Round);
        EXPECT_EQ(f.PosRoundCheck->isChecked(), c.Positive);
        // The positive box depends on rounding and is disabled without it.
        EXPECT_EQ(f.PosRoundCheck->isEnabled(), c.Rounding);
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
}

TEST(MouseWaitFrames, LevelNamesAreOfferedAndAnyNameIsKept)
{
    const auto saved = OnListContentLevels();
    TSetLevelForm f;
    f.SetParameters(QStringLiteral("Klingon"));
    // No handler is expected to supply names at this point, so the list is empty, yet the given
    // name is kept and written back.
    EXPECT_EQ(f.LevelsCombo->count(), 0);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("Klingon"));
    // Set after the first round on purpose: the same form has to pick up the names with its next
    // SetParameters. The count of 2 also shows that the earlier unknown name was not added to the
    // list.
    OnListContentLevels() = [](QStringList &L) {
        L << QStringLiteral("English") << QStringLiteral("Deutsch");
    };
    f.SetParameters(QStringLiteral("Deutsch"));
    EXPECT_EQ(f.LevelsCombo->count(), 2);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("Deutsch"));
    OnListContentLevels() = saved;
}
