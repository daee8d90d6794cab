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
