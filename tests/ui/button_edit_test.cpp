// The button edit field: buttons laid out from its right end, and its text
// kept across the switch between the plain and the macro editor.
#include "foundation/errors.h"
#include "ui/button_edit.h"

#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

TEST(ButtonEdit, ButtonsRelayFromTheRightAndAnIndexBeyondThemThrows)
{
    TButtonEdit edit;
    edit.SetSimpleEditorMode(true);
    edit.resize(200, 21);
    edit.show();
    QToolButton *a = edit.AddButton(QString(), false, {});
    edit.AddButton(QString(), false, {});
    edit.AddButton(QString(), false, {});
    const int before = a->x();
    edit.SetButtonVisible(1, false);
    EXPECT_EQ(a->x(), before + edit.Buttons(1)->width() + 2);
    EXPECT_THROW(edit.Buttons(3), ERangeError);
    EXPECT_THROW(edit.SetButtonVisible(-1, true), ERangeError);
    // The text follows the editor that is shown.
    edit.SetValue(QStringLiteral("abc"));
    edit.SetSimpleEditorMode(false);
    EXPECT_EQ(edit.Value(), QStringLiteral("abc"));
    edit.SetSimpleEditorMode(true);
    EXPECT_EQ(edit.Value(), QStringLiteral("abc"));
}

TEST(ButtonEdit, GlyphsAreDrawnForTheScreensRealDensity)
{
    const struct {
        double logicalDpi, ratio;
        bool smaller;
        int density;
    } cases[] = {
        // A screen scaled by 1.5 (144 dpi) or 3.125 (300 dpi) reports 96.
        {96, 1.5, false, 144},  {96, 1.5, true, 120},  {96, 3.125, false, 300},
        {96, 3.125, true, 288}, {96, 1, false, 96},    {96, 1, true, 96},
        {144, 1, false, 144},   {144, 1, true, 120},   {96, 2, true, 144},
        {96, 2.5, true, 192},   {96, 3, true, 240},    {0, 0, false, 96},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TButtonEdit::GlyphDensity(c.logicalDpi, c.ratio, c.smaller), c.density)
            << c.logicalDpi << " x " << c.ratio << (c.smaller ? " smaller" : "");
}
