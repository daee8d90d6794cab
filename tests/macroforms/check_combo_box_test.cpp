// The check-list combo box: text read into check marks, written back from
// them, and completion while typing.
#include "macroforms/check_combo_box.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
QStringList Rows(TCheckComboBox &c, QStringList *Checked = nullptr)
{
    QStringList rows;
    QListWidget *l = c.DropDownChecks->CheckList;
    for (int i = 0; i < l->count(); ++i) {
        rows << l->item(i)->text();
        if (Checked && l->item(i)->checkState() == Qt::Checked)
            *Checked << l->item(i)->text();
    }
    return rows;
}

void WithItems(TCheckComboBox &c, const QStringList &Items)
{
    for (const QString &i : Items)
        c.AddItem(i, nullptr);
}
} // namespace

TEST(CheckComboBox, TextBecomesCheckMarksAndBack)
{
    struct Case {
        QStringList items;
        QString text;
        QStringList rows;
        QStringList checked;
        QString closed;
    };
    const std::vector<Case> cases = {
        {{"Red", "Green", "Blue"}, "blue; red", {"Red", "Green", "Blue"}, {"Red", "Blue"}, "Red, Blue"},
        {{"Red", "Green"}, "Red,,;Green", {"Red", "Green"}, {"Red", "Green"}, "Red, Green"},
        {{"Red", "Green"}, "Red, Purple, Pink", {"Red", "Green", "Pink", "Purple"}, {"Red", "Pink", "Purple"},
         "Red, Pink, Purple"},
        {{"Red", "Green"}, "Red\\Green", {"Red", "Green"}, {"Red", "Green"}, "Red, Green"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TCheckComboBox box;
        WithItems(box, c.items);
        box.SetText(c.text);
        box.show();
        box.ShowDropDown();
        QStringList checked;
        EXPECT_EQ(Rows(box, &checked), c.rows);
        EXPECT_EQ(checked, c.checked);
        box.DropDownChecks->hide(); // a click outside closes it
        EXPECT_EQ(box.Text(), c.closed);
    }
}

TEST(CheckComboBox, HintAndGuards)
{
    TCheckComboBox box;
    WithItems(box, {"Red", "Green"});
    box.SetHintText("choose");
    EXPECT_EQ(box.Edit->text(), "choose");
    EXPECT_EQ(box.Text(), "");
    box.show();
    box.ShowDropDown();
    box.DropDownChecks->hide();
    EXPECT_EQ(box.Edit->text(), "choose") << "nothing checked shows the hint";
    // The click that closed the drop-down does not open it again.
    box.ToggleDropDown();
    EXPECT_FALSE(box.DropDownChecks->isVisible());
    box.SetText("Red");
    box.SetHintText("other");
    EXPECT_EQ(box.Edit->text(), "Red");
    EXPECT_FALSE(box.GetChecked(-1));
    EXPECT_FALSE(box.GetChecked(5));
    EXPECT_TRUE(box.GetChecked(0));
}

TEST(CheckComboBox, TypingCompletesFromTheItems)
{
    TCheckComboBox box;
    WithItems(box, {"Green", "Grey"});
    box.SetReadOnly(false);
    box.show();
    QTest::keyClicks(box.Edit, "Red, gr");
    EXPECT_EQ(box.Edit->text(), "Red, green");
    EXPECT_EQ(box.Edit->selectedText(), "een");
    QTest::keyClick(box.Edit, Qt::Key_Backspace);
    EXPECT_EQ(box.Edit->text(), "Red, gr");
}

TEST(CheckComboBox, TextRoutines)
{
    struct Case {
        QString text;
        QString word;
        int pos;
    };
    for (const Case &c : std::vector<Case>{{"Red, gr", "gr", 6}, {"x", "x", 0}, {"ab,", "ab,", 0}, {"a b", "b", 3}}) {
        int pos = -1;
        QString word;
        GetLastWord(c.text, pos, word);
        EXPECT_EQ(word, c.word) << c.text.toStdString();
        EXPECT_EQ(pos, c.pos) << c.text.toStdString();
    }
    QStringList parts;
    SplitValues(" a ;; b|c ", parts, ",\\;|");
    EXPECT_EQ(parts, (QStringList{"c", "b", "a"}));
    QString rest;
    FindCompletion({"Green", "Grey"}, "GR", rest);
    EXPECT_EQ(rest, "een");
    FindCompletion({"Green"}, "", rest);
    EXPECT_EQ(rest, "");
}
