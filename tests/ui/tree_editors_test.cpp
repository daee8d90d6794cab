#include "ui/tree_editors.h"

#include "ui/hotkey_edits.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

struct TestTree : QTreeView {
    bool Editing() const { return state() == EditingState; }
};

// Two columns (comment, hotkey) over three rows; counts every write.
struct EditFixture {
    QStandardItemModel model{3, 2};
    QWidget window;
    TestTree &tree = *new TestTree;
    QLineEdit &other = *new QLineEdit(&window);
    int writes = 0;
    std::function<TCustomPropertyEditLink *(const QModelIndex &)> make;
    TPropertyEditDelegate *delegate;

    EditFixture()
    {
        for (int r = 0; r < 3; ++r) {
            model.setItem(r, 0, new QStandardItem(QStringLiteral("comment %1").arg(r)));
            model.setItem(r, 1, new QStandardItem(QStringLiteral("None")));
        }
        QObject::connect(&model, &QStandardItemModel::itemChanged, [this] { ++writes; });
        tree.setModel(&model);
        delegate = new TPropertyEditDelegate(
            &tree, [this](const QModelIndex &i) { return make ? make(i) : nullptr; });
        tree.setItemDelegate(delegate);
        tree.setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree.setParent(&window);
        tree.setGeometry(0, 0, 400, 200);
        other.setGeometry(0, 210, 100, 24);
        window.resize(400, 240);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    template <class T> T *Open(int row, int column)
    {
        const QModelIndex cell = model.index(row, column);
        tree.setCurrentIndex(cell);
        tree.edit(cell);
        return qobject_cast<T *>(tree.indexWidget(cell) ? tree.indexWidget(cell)
                                                        : QApplication::focusWidget());
    }
    bool Editing() const { return tree.Editing(); }
};

QWidget *FocusTarget(QWidget *w)
{
    return w->focusProxy() ? w->focusProxy() : w;
}

} // namespace

TEST(TreeEditors, MemoEndsOnEnterAndWritesOnlyChanges)
{
    EditFixture f;
    f.make = [](const QModelIndex &) { return new TMemoPropertyEditLink; };
    auto *memo = f.Open<QPlainTextEdit>(0, 0);
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("comment 0"));
    EXPECT_EQ(memo->geometry().right(),
              f.tree.header()->sectionViewportPosition(0) + f.tree.header()->sectionSize(0) - 1);

    // Enter without a change: the edit ends, nothing is written.
    QTest::keyClick(memo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(f.writes, 0);

    memo = f.Open<QPlainTextEdit>(1, 0);
    ASSERT_NE(memo, nullptr);
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral(" more"));
    QTest::keyClick(memo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.model.item(1, 0)->text(), QStringLiteral("comment 1 more")) << "no line break";
    EXPECT_EQ(f.writes, 1);

    // Focus loss ends the edit; Escape cancels it.
    memo = f.Open<QPlainTextEdit>(2, 0);
    QTest::keyClicks(memo, QStringLiteral("x"));
    f.other.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(f.writes, 2);
    memo = f.Open<QPlainTextEdit>(2, 0);
    QTest::keyClicks(memo, QStringLiteral("y"));
    QTest::keyClick(memo, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(f.writes, 2);
}

TEST(TreeEditors, ComboShowsItsValue)
{
    struct Case {
        bool editable;
        const char *value;
        int index; // -2: not checked
        const char *text;
    };
    const Case cases[] = {
        {false, "German", 2, "German"},
        {false, "Klingon", -1, ""},
        {true, "Klingon", -2, "Klingon"},
    };
    for (const Case &c : cases) {
        EditFixture f;
        f.model.item(0, 0)->setText(QString::fromLatin1(c.value));
        f.make = [&](const QModelIndex &) {
            return new TComboPropertyEditLink(QStringLiteral("French,English,German"), c.editable,
                                              true);
        };
        auto *combo = f.Open<QComboBox>(0, 0);
        ASSERT_NE(combo, nullptr) << c.value;
        EXPECT_EQ(combo->itemText(0), QStringLiteral("English")) << "sorted";
        if (c.index != -2) {
            EXPECT_EQ(combo->currentIndex(), c.index) << c.value;
        }
        EXPECT_EQ(combo->currentText(), QString::fromLatin1(c.text)) << c.value;
    }

    // Enter with Shift still ends the edit; the choice is written.
    EditFixture f;
    f.make = [](const QModelIndex &) {
        return new TComboPropertyEditLink(QStringList{QStringLiteral("a1"), QStringLiteral("b2")},
                                          false, false);
    };
    auto *combo = f.Open<QComboBox>(0, 0);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(f.model.item(0, 0)->text(), QStringLiteral("b2"));
}

TEST(TreeEditors, HotkeyColumnStoresRefusedHotkeysAsNone)
{
    EditFixture f;
    f.make = [](const QModelIndex &) { return new THotkeyPropertyEditLink; };
    f.model.item(0, 1)->setText(QStringLiteral("Ctrl-Alt-K"));
    auto *edit = f.Open<TVisualHotkeyEdit>(0, 1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Hotkey(), TExShortcut(HotkeyCtrlBit | HotkeyAltBit | 'K'));
    EXPECT_EQ(edit->ExcludeKeys(), QStringLiteral("27"));

    // Shift+A is refused: the cell gets "None".
    QTest::keyClick(FocusTarget(edit), Qt::Key_A, Qt::ShiftModifier);
    EXPECT_TRUE(edit->IsBadHotkey());
    QTest::keyClick(FocusTarget(edit), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(f.model.item(0, 1)->text(), QStringLiteral("None"));

    // A good hotkey is kept through the confirming Enter.
    edit = f.Open<TVisualHotkeyEdit>(1, 1);
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(FocusTarget(edit), Qt::Key_F6, Qt::ControlModifier);
    QTest::keyClick(FocusTarget(edit), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.model.item(1, 1)->text(), QStringLiteral("Ctrl-F6"));
}

TEST(TreeEditors, NestedCallsRefuseWhileStopping)
{
    EditFixture f;
    TMemoPropertyEditLink *link = nullptr;
    f.make = [&](const QModelIndex &) { return link = new TMemoPropertyEditLink; };
    QObject::connect(&f.model, &QStandardItemModel::itemChanged, [&] {
        EXPECT_TRUE(link->Stopping());
        EXPECT_FALSE(link->EndEdit());
        EXPECT_FALSE(link->CancelEdit());
    });
    auto *memo = f.Open<QPlainTextEdit>(0, 0);
    QTest::keyClicks(memo, QStringLiteral("z"));
    EXPECT_TRUE(link->EndEdit());
    EXPECT_EQ(f.writes, 1);
}
