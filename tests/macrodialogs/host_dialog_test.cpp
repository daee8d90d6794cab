// The host dialog of the parameter frames: the name row, the local and
// global variable, the embed data, the automatic name and the name check,
// driven through its controls.
#include "macrodialogs/macro_base_frame.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// A frame that keeps its text and proposes a fixed name.
class TKeepFrame : public TMacroBaseFrame
{
public:
    // Received holds the text the host handed over and is also what the frame gives back, so a
    // test can check what was stripped off and assign to it to imitate an edit. An empty AutoName
    // proposes no name.
    QString Received, AutoName;
    QString GetParameters() override { return Received; }
    void SetParameters(const QString &Value) override
    {
        TMacroBaseFrame::SetParameters(Value);
        Received = Value;
    }
    QString GetAutoVarName() override { return AutoName; }
};

// Takes over the message sink while it lives: texts are collected and answered with mrOk, so no
// message box waits for a user. The sink captures this object, so the destructor must uninstall it
// before Texts is gone.
struct TMessages {
    QStringList Texts;
    TMessages()
    {
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            Texts << Text;
            return int(mrOk);
        });
    }
    ~TMessages() { SetMessageSink({}); }
};

constexpr int kDateTimeRow = 11;
} // namespace

TEST(MacroHost, ParsesNameAndEmbedDataOffTheFrameText)
{
    TMacroInsertDialog dlg;
    auto *frame = new TKeepFrame;
    // The text is split three ways: "-format x" goes to the frame, Total to the name field, and
    // the embed data stays with the host.
    dlg.SetParameters(frame, QStringLiteral("-format x -variablename Total -embeddata QUJD"), kDateTimeRow, true,
                      false, false);
    EXPECT_EQ(frame->Received, QStringLiteral("-format x"));
    EXPECT_EQ(dlg.dlgVarNameCombo->text(), QStringLiteral("Total"));
    EXPECT_FALSE(dlg.dlgGlobalCheck->isChecked());
    EXPECT_TRUE(dlg.dlgTopPanel->isVisibleTo(&dlg));
    // A local name carries its embed data in the text, not in EmbedParameters.
    EXPECT_EQ(dlg.EmbedParameters(), QString());
    // Writing follows a fixed order of frame text, embed data, then name, although the name stood
    // before the embed data in the input.
    EXPECT_EQ(dlg.GetParameters(), QStringLiteral("-format x -embeddata QUJD -variablename Total"));
    EXPECT_EQ(dlg.VariableName(), QString());
}

TEST(MacroHost, EmptyFrameTextGetsNameAndEmbedWithoutLeadingBlank)
{
    TMacroInsertDialog dlg;
    auto *frame = new TKeepFrame;
    dlg.SetParameters(frame, QStringLiteral("-variablename n"), kDateTimeRow, true, false, false);
    EXPECT_EQ(frame->Received, QString());
    // Embed data is set in plain form and written as Base64: ABC becomes QUJD.
    dlg.SetEmbedParameters(QStringLiteral("ABC"));
    EXPECT_EQ(dlg.GetParameters(), QStringLiteral("-embeddata QUJD -variablename n"));
}

TEST(MacroHost, NewMacroNamesItselfByCaptionOrFrameProposal)
{
    {
        TMacroInsertDialog dlg;
        auto *frame = new TKeepFrame;
        dlg.SetParameters(frame, QString(), kDateTimeRow, true, false, false);
        // With no name in the text and no proposal from the frame, the field is prefilled with a
        // caption. It comes from the language data, so the test reads it instead of spelling it
        // out.
        const QString caption = dlg.dlgVarNameCombo->text();
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_EQ(dlg.GetParameters(), QStringLiteral("-variablename ") + caption);
    }
    {
        TMacroInsertDialog dlg;
        auto *frame = new TKeepFrame;
        frame->AutoName = QStringLiteral("Proposed");
        dlg.SetParameters(frame, QString(), kDateTimeRow, true, false, false);
        frame->Received = QStringLiteral("-f c");
        EXPECT_EQ(dlg.GetParameters(), QStringLiteral("-f c -variablename Proposed"));
        // A name the user typed is kept.
        dlg.dlgVarNameCombo->setText(QStringLiteral("Mine"));
        EXPECT_EQ(dlg.GetParameters(), QStringLiteral("-f c -variablename Mine"));
    }
}

TEST(MacroHost, GetTempOutsideAnEmbedHidesTheNameButStillNamesTheResult)
{
    TMacroInsertDialog dlg;
    auto *frame = new TKeepFrame;
    frame->AutoName = QStringLiteral("abc");
    // The same flags show the name row for kDateTimeRow, so it is the macro row 110 that hides it
    // here.
    dlg.SetParameters(frame, QStringLiteral("abc"), 110, true, false, false);
    EXPECT_FALSE(dlg.dlgTopPanel->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.GetParameters().endsWith(QStringLiteral(" -variablename abc")));
    // Inside another macro's embed section it names nothing.
    TMacroInsertDialog inner;
    auto *f2 = new TKeepFrame;
    f2->AutoName = QStringLiteral("abc");
    // The two flags are swapped against the call above, and the proposed name is then left out
    // although the frame still offers it.
    inner.SetParameters(f2, QStringLiteral("abc"), 110, false, true, false);
    EXPECT_EQ(inner.GetParameters(), QStringLiteral("abc"));
}

TEST(MacroHost, TooLongNameWarnsAndOkKeepsTheDialogOpen)
{
    TMessages msgs;
    TMacroInsertDialog dlg;
    dlg.SetParameters(new TKeepFrame, QString(), kDateTimeRow, true, false, false);
    dlg.show();
    // 33 characters are one over the limit, and the warning appears on the change of text, before
    // OK is pressed.
    dlg.dlgVarNameCombo->setText(QString(33, u'x'));
    EXPECT_EQ(dlg.WarningText(), MacroText(3564, QStringLiteral("The name is longer than 32 characters.")));
    dlg.OKBtn->click();
    ASSERT_EQ(msgs.Texts.size(), 1);
    EXPECT_EQ(msgs.Texts.first(), MacroText(3689));
    EXPECT_TRUE(dlg.isVisible());
    // A result of 0 is also what a cancelled dialog has, so only together with the visibility
    // check does it show that OK was refused.
    EXPECT_EQ(dlg.result(), 0);
    // A valid name clears the warning and OK closes.
    dlg.dlgVarNameCombo->setText(QStringLiteral("ok"));
    EXPECT_EQ(dlg.WarningText(), QString());
    dlg.OKBtn->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), int(mrOk));
}

TEST(MacroHost, WithoutNameRowOrFrame)
{
    TMacroInsertDialog dlg;
    // A null frame is allowed: the text is then empty, while the row number is still kept.
    dlg.SetParameters(nullptr, QString(), 1, false, false, false);
    EXPECT_FALSE(dlg.dlgTopPanel->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.GetParameters(), QString());
    EXPECT_EQ(dlg.MacroIndex(), 1);
}
