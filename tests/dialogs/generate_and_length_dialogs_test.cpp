// The generate dialog and the length dialog as a user meets them: offscreen
// widgets changed by their controls, checked by their state and a grab.
#include "dialogs/generate_text.h"
#include "dialogs/remove_by_length.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

// A new dialog is built for each mode so that no choice carries over. Only the autotext mode
// offers both sources, 0 and 1, and shows the source combo; the other two leave one source, hide
// the combo and show the placement group instead.
TEST(GenerateDialog, TheFieldDecidesTheSourcesAndThePlacementChoice)
{
    const struct {
        int Mode;
        QList<int> Sources;
        bool SourceShown, PlacementShown;
    } cases[] = {
        {TGenAtextDlg::gfAutotext, {0, 1}, true, false},
        {TGenAtextDlg::gfDescription, {1}, false, true},
        {TGenAtextDlg::gfPhraseText, {0}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mode);
        TGenAtextDlg d;
        d.SetMode(c.Mode);
        // isVisible() is true only once the window itself is shown, so without this call the
        // visibility checks below would see everything hidden.
        d.show();
        QList<int> sources;
        for (int i = 0; i < d.SourceCombo->count(); ++i)
            sources << d.SourceCombo->itemData(i).toInt();
        EXPECT_EQ(sources, c.Sources);
        EXPECT_EQ(d.Source(), c.Sources.first());
        EXPECT_EQ(d.SourceCombo->isVisible(), c.SourceShown);
        EXPECT_EQ(d.ModeGroup->isVisible(), c.PlacementShown);
        // Replace is preselected; the word mode is the whole text, hidden.
        EXPECT_EQ(d.Placement(), 2);
        EXPECT_EQ(d.WordMode(), 1);
        EXPECT_FALSE(d.ModeCombo->isVisible());
        if (!c.SourceShown)
            EXPECT_TRUE(d.StrLbl1->text().endsWith(TGenAtextDlg::FieldName(c.Sources.first())))
                << d.StrLbl1->text().toStdString();
    }
    // A source the caller's columns do not have is not offered.
    TGenAtextDlg d;
    // The callback accepts field 1 alone, so of the autotext sources {0, 1} one entry is left and
    // Source() starts at 1 instead of 0.
    d.SetMode(TGenAtextDlg::gfAutotext, 3, [](void *, int Field, int) { return Field == 1; });
    EXPECT_EQ(d.SourceCombo->count(), 1);
    EXPECT_EQ(d.Source(), 1);
}

TEST(GenerateDialog, ThePreviewFollowsThePositionAndTheCount)
{
    TGenAtextDlg d;
    d.CurrentDescription = QStringLiteral("Greeting");
    d.SetMode(TGenAtextDlg::gfAutotext);
    d.show();
    EXPECT_TRUE(d.windowTitle().contains(QStringLiteral("Greeting")));
    // The default count shows the sample whole.
    EXPECT_EQ(d.AtextLbl->text(), QStringLiteral("Lorem ipsum dolet"));
    // Position 0 cuts from the start of "Lorem ipsum dolet" and reports through FirstChars(),
    // position 1 cuts from the end and reports through LastChars(); the side not in use reads 0. A
    // count of 3 thus gives "Lor" or "let", and a count of 0 an empty preview.
    const struct {
        int Position, Count;
        const char *Preview;
        int First, Last;
    } steps[] = {
        {0, 3, "Lor", 3, 0},
        {1, 3, "let", 0, 3},
        {1, 5, "dolet", 0, 5},
        {0, 0, "", 0, 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.Preview);
        d.PosCombo->setCurrentIndex(s.Position);
        d.CountEdit->setFocus();
        // Selecting the old number makes the typed digits replace it; otherwise they would be
        // inserted beside it.
        d.CountEdit->selectAll();
        QTest::keyClicks(d.CountEdit, QString::number(s.Count));
        EXPECT_EQ(d.CountEdit->value(), s.Count);
        EXPECT_EQ(d.AtextLbl->text(), QLatin1String(s.Preview));
        EXPECT_EQ(d.FirstChars(), s.First);
        EXPECT_EQ(d.LastChars(), s.Last);
    }
    d.PosCombo->setCurrentIndex(0);
    d.CountEdit->setValue(3);
    const QImage shot = d.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
              QStringLiteral("/brevantix_generate_dialog.png"));
}

TEST(LengthDialog, OKOnlyForARangeFromOneUp)
{
    TRemPhDlg d;
    d.show();
    EXPECT_EQ(d.FromEdit->value(), 10);
    EXPECT_EQ(d.EndEdit->value(), 1000);
    EXPECT_TRUE(d.OKBtn->isEnabled());
    // Equal ends form a valid range, a start above the end does not. A start of 0 becomes 1, which
    // makes the third case the valid range 1 to 10.
    const struct {
        int From, End;
        bool OK;
    } cases[] = {{10, 10, true}, {11, 10, false}, {0, 10, true /* held at 1 */}, {1, 99999, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.From);
        // One dialog serves all cases, so OK is read only after both ends are set; in between, the
        // new start stands beside the end of the case before.
        d.FromEdit->setValue(c.From);
        d.EndEdit->setValue(c.End);
        EXPECT_GE(d.FromEdit->value(), 1);
        EXPECT_EQ(d.OKBtn->isEnabled(), c.OK);
    }
}
