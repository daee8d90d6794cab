/*
 * Checks the messages that a user can switch off, and the message windows behind them. DlgFlags
 * and NoWarnings decide whether a message opens at all; a suppressed one answers 0. ScriptedModal
 * steps in where a window would run modally: it passes the window to a function, takes the
 * returned number as the answer and records the title, so an empty or unchanged Titles proves that
 * nothing opened. Flags and window registrations are global, so the fixture resets them around
 * each test.
 */
#include "ui/optional_messages.h"

#include "ui/language.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace bvx;
using bvx::test::CapturedMessages;
using bvx::test::EnglishBlock;
using bvx::test::ScopedLanguage;
using bvx::test::ScriptedModal;

namespace
{

class OptionalMessages : public ::testing::Test
{
protected:
    // Without this, a message switched off in one test would stay off in the next. TearDown
    // repeats it so that tests outside this fixture find the defaults too.
    void SetUp() override
    {
        DlgFlags.fill(true);
        NoWarnings = false;
        DialogActive = false;
        WindowFactory().ResetToDefaults();
    }
    void TearDown() override { SetUp(); }
};

// The visible buttons of a message window, by number.
QList<int> VisibleButtons(TCheckBoxDlg &d)
{
    QList<int> out;
    // Runs in order of button code, so the result says which buttons are offered, not where they
    // stand.
    for (int i = 1; i <= 6; ++i)
        if (!d.Button(i)->isHidden())
            out << i;
    return out;
}

} // namespace

TEST_F(OptionalMessages, EnabledFollowsFlagsAndNoWarnings)
{
    struct Case {
        bool noWarnings;
        bool flag0;
        int index;
        bool expected;
    };
    // Under NoWarnings, index 0 still follows its own flag while 5 and 60 are off. Without
    // NoWarnings, 60 and even -1, which can have no flag, count as enabled.
    const Case cases[] = {
        {false, true, 0, true},  {true, true, 0, true},   {true, false, 0, false},
        {true, true, 5, false},  {false, true, 5, true},  {true, true, 60, false},
        {false, true, 60, true}, {false, true, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        NoWarnings = c.noWarnings;
        DlgFlags[0] = c.flag0;
        EXPECT_EQ(IsDlgEnabled(c.index), c.expected);
    }
}

TEST_F(OptionalMessages, PresetIndexUsesLowSevenBits)
{
    ScopedLanguage lang(
        EnglishBlock({{823, "Question"}, {820, "Lose changes?"}, {830, "Not again"}}));
    // Filled while the window is open, because the call gives back only the answer.
    QString label, check;
    QList<int> buttons;
    ScriptedModal modal([&](QDialog &d) {
        auto &dlg = dynamic_cast<TCheckBoxDlg &>(d);
        label = dlg.MessageLbl->text();
        check = dlg.CheckBox->text();
        buttons = VisibleButtons(dlg);
        EXPECT_FALSE(dlg.CheckBox->isChecked());
        return int(mrYes);
    });
    // 130 is 128 + 2, so preset 2 is shown, and flag 2 stays on because the box was not ticked.
    EXPECT_EQ(ShowOptionalMsgDlg(130), mrYes);
    EXPECT_EQ(modal.Titles, QStringList{QStringLiteral("Question")});
    EXPECT_EQ(label, QStringLiteral("Lose changes?"));
    EXPECT_EQ(check, QStringLiteral("Not again"));
    EXPECT_EQ(buttons, (QList<int>{dbYes, dbNo}));
    EXPECT_TRUE(DlgFlags[2]);

    // These indexes open nothing and answer 0; 41 + 128 comes down to 41 in the low seven bits.
    for (quint8 index : {quint8(45), quint8(0), quint8(26), quint8(41 + 128)})
        EXPECT_EQ(ShowOptionalMsgDlg(index), 0) << int(index);
    EXPECT_EQ(modal.Titles.size(), 1);
}

TEST_F(OptionalMessages, TickedBoxSwitchesTheMessageOffWhateverTheButton)
{
    for (int answer : {int(mrYes), int(mrNo)}) {
        SCOPED_TRACE(answer);
        // The previous pass switched flag 6 off, which would suppress the message here.
        DlgFlags.fill(true);
        ScriptedModal modal([&](QDialog &d) {
            dynamic_cast<TCheckBoxDlg &>(d).CheckBox->setChecked(true);
            return answer;
        });
        EXPECT_EQ(ShowOptionalMsgDlgText(6, QStringLiteral("Sure?")), answer);
        EXPECT_FALSE(DlgFlags[6]);
        // The second request answers 0 without a window, so the number of titles stays at 1.
        EXPECT_EQ(ShowOptionalMsgDlg(6), 0);
        EXPECT_EQ(modal.Titles.size(), 1);
    }
}

TEST_F(OptionalMessages, SuppressedByNoWarnings)
{
    NoWarnings = true;
    ScriptedModal modal([](QDialog &) { return int(mrYes); });
    // The script would answer mrYes, so 0 shows that it was never asked.
    EXPECT_EQ(ShowOptionalMsgDlg(2), 0);
    EXPECT_TRUE(modal.Titles.isEmpty());
}

TEST_F(OptionalMessages, ButtonSetsFromTheirByte)
{
    struct Case {
        TQozDlgButtons set;
        QList<int> visible;
    };
    // One bit stands for one button: 0x58 is 0x40 + 0x10 + 0x08 and shows three, 0x06 shows two
    // and 0x20 shows one.
    const Case cases[] = {
        {0x58, {dbOK, dbCancel, dbHelp}},
        {0x06, {dbYes, dbNo}},
        {0x20, {dbAll}},
    };
    for (const Case &c : cases) {
        TCheckBoxDlg dlg;
        dlg.SetButtons(c.set);
        EXPECT_EQ(VisibleButtons(dlg), c.visible) << int(c.set);
        EXPECT_EQ(dlg.Button(c.visible.first())->text(), DlgButtonCaptions[c.visible.first()]);
    }
    EXPECT_EQ(MsgPresets[4].Buttons, 0x58);
}

TEST_F(OptionalMessages, ButtonsCloseWithTheirResults)
{
    const std::pair<int, int> cases[] = {
        {dbYes, mrYes}, {dbNo, mrNo}, {dbOK, mrOk}, {dbCancel, mrCancel}, {dbAll, mrYesToAll}};
    for (const auto &[button, result] : cases) {
        // The init capture is needed because a structured binding cannot be captured by name
        // before C++20.
        ScriptedModal modal([button = button](QDialog &d) {
            dynamic_cast<TCheckBoxDlg &>(d).Button(button)->click();
            // The script returns what the click left in result(), so the button itself decides the
            // answer.
            return d.result();
        });
        TCheckBoxDlgResult r;
        // 0x3E sets five bits and so offers every button except Help. The script leaves the check
        // box alone, so Checked is the state the window opened with.
        ShowCheckBoxDlgEx(nullptr, QStringLiteral("c"), QStringLiteral("t"), QStringLiteral("x"),
                          true, 0x3E, 0, 0, 0, r);
        EXPECT_EQ(r.ModalResult, result) << button;
        EXPECT_TRUE(r.Checked);
    }
    TExMsgForm form;
    form.SetButtons(0x20);
    form.Button(dbAll)->click();
    // The same button gives mrAll here but mrYesToAll in the window with the check box, so callers
    // cannot treat the two alike.
    EXPECT_EQ(form.result(), mrAll);
}

TEST_F(OptionalMessages, DialogActiveOnlyWhileOpen)
{
    bool during = false;
    {
        ScriptedModal modal([&](QDialog &) {
            during = DialogActive;
            return int(mrOk);
        });
        ShowOptionalMsgDlg(3);
    }
    EXPECT_TRUE(during);
    EXPECT_FALSE(DialogActive);

    ScriptedModal failing([](QDialog &) -> int { throw std::runtime_error("window failed"); });
    // An exception from the window must reach the caller, yet still clear DialogActive and leave
    // the message enabled.
    EXPECT_THROW(ShowOptionalMsgDlg(3), std::runtime_error);
    EXPECT_FALSE(DialogActive);
    EXPECT_TRUE(DlgFlags[3]);
}

TEST_F(OptionalMessages, MissingWindowAnswersCancel)
{
    // With the classes unregistered no window can be created. The answer is then mrCancel, not the
    // 0 of a suppressed message, and TearDown restores the registrations.
    WindowFactory().Unregister<TCheckBoxDlg>();
    WindowFactory().Unregister<TExMsgForm>();
    ScriptedModal modal([](QDialog &) { return int(mrYes); });
    EXPECT_EQ(ShowOptionalMsgDlg(2), mrCancel);
    EXPECT_EQ(ShowPresetMsgDlg(2), mrCancel);
    EXPECT_TRUE(DlgFlags[2]);
    EXPECT_TRUE(modal.Titles.isEmpty());
}

TEST_F(OptionalMessages, DelayedAndCustomButtons)
{
    QString delayed;
    bool enabled = true;
    bool checkHidden = false;
    ScriptedModal modal([&](QDialog &d) {
        auto &dlg = dynamic_cast<TCheckBoxDlg &>(d);
        delayed = dlg.Button(dbOK)->text();
        enabled = dlg.Button(dbOK)->isEnabled();
        checkHidden = dlg.CheckBox->isHidden();
        return int(mrCancel);
    });
    EXPECT_EQ(ShowDelayBtnDlg(nullptr, QStringLiteral("c"), QStringLiteral("t"), 3, dbOK, dbCancel,
                              DlgButtons({dbOK, dbCancel})),
              mrCancel);
    EXPECT_EQ(delayed, QStringLiteral("(3) &OK"));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(checkHidden);

    // Swaps the function of the same ScriptedModal, so the next window gets a different script;
    // the captured variables are reused.
    modal.Act = [&](QDialog &d) {
        auto &dlg = dynamic_cast<TCheckBoxDlg &>(d);
        delayed = dlg.Button(dbYes)->text();
        checkHidden = dlg.CheckBox->isHidden();
        return int(mrYes);
    };
    EXPECT_EQ(ShowCustomBtnDlg(nullptr, QStringLiteral("c"), QStringLiteral("t"),
                               QStringLiteral("Replace all"), dbYes | 0x80, dbNo,
                               DlgButtons({dbYes, dbNo})),
              mrYes);
    EXPECT_EQ(delayed, QStringLiteral("Replace all"));
    EXPECT_TRUE(checkHidden);
}

TEST_F(OptionalMessages, PresetAndExtendedMessages)
{
    ScopedLanguage lang(EnglishBlock({{823, "Question"}, {820, "Line#13two"}}));
    QString text;
    ScriptedModal modal([&](QDialog &d) {
        text = dynamic_cast<TExMsgForm &>(d).MsgLbl->text();
        return int(mrNo);
    });
    EXPECT_EQ(ShowPresetMsgDlg(2), mrNo);
    // "#13" in a language text becomes a carriage return.
    EXPECT_EQ(text, QStringLiteral("Line\rtwo"));
    EXPECT_EQ(modal.Titles, QStringList{QStringLiteral("Question")});
    EXPECT_EQ(ShowPresetMsgDlg(41), 0);
}

TEST_F(OptionalMessages, AppMessageBoxIsSystemModal)
{
    CapturedMessages messages;
    messages.Answer = IDYES;
    bool during = false;
    SetMessageSink([&](QWidget *owner, const QString &, const QString &, int flags) {
        during = DialogActive;
        // The widget passed in was never shown, and the sink receives no owner. MB_SYSTEMMODAL was
        // not in the caller's flags; AppMessageBox adds it.
        EXPECT_EQ(owner, nullptr);
        EXPECT_EQ(flags, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
        return int(IDYES);
    });
    QWidget hidden;
    EXPECT_EQ(AppMessageBox(&hidden, QStringLiteral("t"), QStringLiteral("c"),
                            MB_YESNO | MB_ICONQUESTION),
              IDYES);
    EXPECT_TRUE(during);
    EXPECT_FALSE(DialogActive);
}

TEST_F(OptionalMessages, FlagNamesKeepTheirPlaces)
{
    EXPECT_STREQ(DlgFlagNames[0], "ShowInsertDlg");
    EXPECT_STREQ(DlgFlagNames[25], "ShowOpenDlg");
    // Empty names hold a place: dropping one would shift the names after it to other flags.
    EXPECT_STREQ(DlgFlagNames[26], "");
    EXPECT_STREQ(DlgFlagNames[43], "ShowPhraseWiz");
    EXPECT_STREQ(DlgFlagNames[49], "");
    EXPECT_STREQ(DlgFlagNames[50], "ShowDesktopWarn");
}
