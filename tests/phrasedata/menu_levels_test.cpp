// Open menu levels without a window: selection, keys, sub-levels, executing.

#include "phrasedata/menu_items_toolbars.h"

#include <gtest/gtest.h>

namespace bvx {
namespace {

constexpr uint16_t kEnter = 13, kCtrl = 17, kEscape = 27, kPgUp = 33, kPgDn = 34, kEnd = 35,
                   kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// A menu whose windows are only recorded.
class RecordingMenu : public TExPopupMenu {
public:
    std::vector<QString> events;
    std::vector<int> hides;
    RecordingMenu()
    {
        OnHide = [this](int reason) { hides.push_back(reason); };
    }

protected:
    void LevelOpened(TExMenuItem *l) override { events.push_back("open " + l->MenuText()); }
    void LevelClosed(TExMenuItem *l) override { events.push_back("close " + l->MenuText()); }
};

// Root: A, (disabled B), -, F{F1, F2}, (hidden C), D{D1}, E; statics S1, S2.
struct Levels {
    RecordingMenu menu;
    std::vector<QString> clicked;
    std::vector<int> buttons;
    TExMenuItem *Add(TExMenuItem *parent, const QString &text, bool isStatic = false)
    {
        auto item = std::make_unique<TExMenuItem>();
        item->SetMenuText(text);
        item->OnClick = [this](TExCustomMenuItem *i) {
            clicked.push_back(static_cast<TExMenuItem *>(i)->MenuText());
        };
        auto *raw = item.get();
        isStatic ? parent->StaticAdd(std::move(item)) : parent->InsertLast(std::move(item));
        return raw;
    }
    TExMenuItem &root = menu.Items();
    TExMenuItem *a, *b, *f, *f1, *f2, *c, *d, *d1, *e, *s1, *s2;
    Levels()
    {
        root.SetMenuText("root");
        a = Add(&root, "A");
        b = Add(&root, "B");
        b->Enabled = false;
        root.InsertLast(std::make_unique<TExSplitter>());
        f = Add(&root, "F");
        f1 = Add(f, "F1");
        f2 = Add(f, "F2");
        c = Add(&root, "C");
        c->Visible = false;
        d = Add(&root, "D");
        d1 = Add(d, "D1");
        e = Add(&root, "E");
        s1 = Add(&root, "S1", true);
        s2 = Add(&root, "S2", true);
        menu.Popup(0, 0, 0, 0);
    }
    QString Sel() const
    {
        auto *i = menu.SelectedItem();
        return i ? static_cast<TExMenuItem *>(i)->MenuText() : QString("-");
    }
    void Key(uint16_t key, TShiftState shift = 0)
    {
        menu.DoKey(key, shift, true);
        menu.DoKey(key, shift, false);
    }
    void Keys(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t k : keys)
            Key(k);
    }
};

TEST(MenuLevels, KeysMoveTheSelectionOverSelectableEntries)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> keys;
        const char *selected;
    } cases[] = {
        {"first down", {kDown}, "A"},
        {"skips disabled and separator", {kDown, kDown}, "F"},
        {"skips hidden", {kDown, kDown, kDown}, "D"},
        {"children then statics", {kDown, kDown, kDown, kDown, kDown}, "S1"},
        {"rotates to first child", {kDown, kDown, kDown, kDown, kDown, kDown, kDown}, "A"},
        {"up from nothing rotates to last static", {kUp}, "S2"},
        {"up from first static to last child", {kUp, kUp, kUp}, "E"},
        {"up from first child rotates", {kDown, kUp}, "S2"},
        {"end", {kEnd}, "E"},
        {"home", {kEnd, kHome}, "A"},
        {"page down without a page stays selectable", {kDown, kPgDn}, "E"},
        {"page up", {kEnd, kPgUp}, "A"},
    };
    for (const Case &tc : cases) {
        Levels l;
        for (uint16_t k : tc.keys)
            l.Key(k);
        EXPECT_EQ(l.Sel(), tc.selected) << tc.name;
        EXPECT_EQ(l.menu.CurrentMenu(), &l.root) << tc.name;
    }
}

TEST(MenuLevels, PagesFollowTheLaidOutRows)
{
    Levels l;
    l.root.SetLaidOutRange(0, 3); // A, B, -, F shown
    l.Key(kDown);                 // A (0)
    l.Key(kPgDn);                 // first selectable at or after 0 + 3
    EXPECT_EQ(l.Sel(), "F");
    l.Key(kPgDn); // at or after 6: E, moving the rows down
    EXPECT_EQ(l.Sel(), "E");
    EXPECT_EQ(l.root.VisItemsEnd(), 6);
    EXPECT_EQ(l.root.VisItemsStart(), 3);
    l.Key(kPgUp); // at or before 3: F
    EXPECT_EQ(l.Sel(), "F");
    EXPECT_TRUE(l.root.SelectFromCurrent(1, false, false)); // D, counted from F
    EXPECT_EQ(l.Sel(), "D");
}

TEST(MenuLevels, RightOpensFoldersLeftGoesBack)
{
    Levels l;
    l.Keys({kDown, kDown}); // F
    l.Key(kRight);
    ASSERT_EQ(l.menu.CurrentMenu(), l.f);
    EXPECT_EQ(l.Sel(), "F1"); // preselected
    EXPECT_TRUE(l.f->IsOpen());
    EXPECT_EQ(l.root.OpenChild(), l.f);
    l.Key(kDown);
    EXPECT_EQ(l.Sel(), "F2");
    l.Key(kLeft);
    EXPECT_EQ(l.menu.CurrentMenu(), &l.root);
    EXPECT_FALSE(l.f->IsOpen());
    EXPECT_EQ(l.root.SelectedItem(), l.f);
    // Right on a leaf opens the next folder below it.
    l.Keys({kDown}); // D is a folder: Down selects it, Right opens it
    l.root.Select(l.e, false, false, false);
    l.Key(kRight);
    EXPECT_EQ(l.menu.CurrentMenu(), l.f) << "from E, searching from the start";
    EXPECT_EQ(l.menu.events,
              (std::vector<QString>{"open root", "open F", "close F", "open F"}));
    // Left in the root stays.
    l.Key(kLeft);
    l.Key(kLeft);
    EXPECT_EQ(l.menu.CurrentMenu(), &l.root);
}

TEST(MenuLevels, ExecutingRunsLeavesAndTogglesFolders)
{
    {
        Levels l;
        l.Keys({kDown, kDown, kRight, kDown, kEnter}); // F2
        EXPECT_EQ(l.clicked, std::vector<QString>{"F2"});
        EXPECT_EQ(l.menu.hides, std::vector<int>{hrClick});
        EXPECT_EQ(l.menu.ClickedItem(), l.f2);
        EXPECT_EQ(l.menu.CurrentMenu(), nullptr);
        EXPECT_FALSE(l.f->IsOpen());
        EXPECT_FALSE(l.root.IsOpen());
    }
    {
        Levels l;
        l.Keys({kDown, kDown, kEnter}); // F: a folder
        EXPECT_TRUE(l.clicked.empty());
        EXPECT_TRUE(l.f->Sticky);
        EXPECT_TRUE(l.menu.hides.empty());
        l.Key(kEnter);
        EXPECT_FALSE(l.f->Sticky);
    }
    {
        Levels l; // no selection: nothing
        l.Key(kEnter);
        EXPECT_TRUE(l.clicked.empty());
        EXPECT_TRUE(l.menu.hides.empty());
    }
    {
        Levels l; // an entry without handler in a non-modal pop-up keeps it open
        l.Key(kDown);
        l.a->OnClick = nullptr;
        l.Key(kEnter);
        EXPECT_TRUE(l.menu.hides.empty());
        EXPECT_EQ(l.menu.ClickedItem(), l.a);
        l.menu.Modal = true;
        l.Key(kEnter);
        EXPECT_EQ(l.menu.hides, std::vector<int>{hrClick});
    }
}

TEST(MenuLevels, EscapeClosesPopupsButNotAToolbarRoot)
{
    Levels l;
    l.Keys({kDown, kDown, kRight, kEscape});
    EXPECT_EQ(l.menu.hides, std::vector<int>{hrUserClose});
    Levels t;
    t.menu.ToolbarMode = true;
    t.Keys({kDown, kEscape});
    EXPECT_TRUE(t.menu.hides.empty());
    t.Keys({kDown, kRight, kEscape}); // F's level of a toolbar
    EXPECT_EQ(t.menu.hides, std::vector<int>{hrUserClose});
}

TEST(MenuLevels, ExtraButtonsAreReportedBeforeTheClick)
{
    Levels l;
    l.a->AddExtraButton("one", "", 10);
    l.a->AddExtraButton("two", "", 20);
    l.a->AddExtraButton("three", "", 30);
    l.a->OnExtraButtonClick = [&l](TExCustomMenuItem *, int v) { l.buttons.push_back(v); };
    l.Key(kDown);
    l.Key(kRight); // activates the buttons and moves to button 1
    EXPECT_TRUE(l.root.ExtraButtonsActive());
    EXPECT_EQ(l.root.SelExtraButton(), 1);
    l.Keys({kRight, kRight});
    EXPECT_EQ(l.root.SelExtraButton(), 2) << "stops at the last";
    l.Key(kLeft);
    EXPECT_EQ(l.root.SelExtraButton(), 1);
    l.Keys({kLeft, kLeft}); // button 0, then in the root stays 0
    EXPECT_EQ(l.root.SelExtraButton(), 0);
    EXPECT_EQ(l.menu.CurrentMenu(), &l.root);
    l.Key(kRight);
    l.Key(kEnter);
    EXPECT_EQ(l.buttons, std::vector<int>{20});
    EXPECT_EQ(l.clicked, std::vector<QString>{"A"});

    Levels m; // another extra-buttons key: Right opens folders as usual
    m.menu.ExtraButtonsKey = MakeHotkeyCode(kRight, ssCtrl, false);
    m.Keys({kDown, kDown, kRight});
    EXPECT_EQ(m.menu.CurrentMenu(), m.f);
}

TEST(MenuLevels, NumberedHotkeysSelectAndExecuteOnTheVisiblePage)
{
    Levels l;
    l.menu.StaticHotkeys = {MakeHotkeyCode('1', ssCtrl, false), MakeHotkeyCode('2', ssCtrl, false),
                            MakeHotkeyCode('3', ssCtrl, false)};
    l.root.SetLaidOutRange(3, 8);
    l.Key('2', ssCtrl); // F, D, E counted from row 3: D is a folder, opened and toggled
    EXPECT_EQ(l.root.SelectedItem(), l.d);
    EXPECT_TRUE(l.d->Sticky);
    EXPECT_EQ(l.menu.CurrentMenu(), l.d);
    EXPECT_EQ(l.Sel(), "D1");
    EXPECT_TRUE(l.clicked.empty());
    EXPECT_TRUE(l.root.ProcessStaticHotkeys('3', ssCtrl, true));
    EXPECT_EQ(l.clicked, std::vector<QString>{"E"});
    EXPECT_FALSE(l.root.ProcessStaticHotkeys('4', ssCtrl, true));
}

TEST(MenuLevels, AModifierExecuteKeyRunsWhenReleasedAlone)
{
    Levels l;
    l.menu.ExecuteKey = 162; // left Ctrl
    l.Key(kDown);
    l.menu.DoKey(kCtrl, ssCtrl, true);
    l.menu.DoKey(kCtrl, 0, false);
    EXPECT_EQ(l.clicked, std::vector<QString>{"A"});

    Levels m;
    m.menu.ExecuteKey = 162;
    m.Key(kDown);
    m.menu.DoKey(kCtrl, ssCtrl | ssShift, true); // Shift held too: not the execute key
    m.menu.DoKey(kCtrl, 0, false);
    EXPECT_TRUE(m.clicked.empty());
}

TEST(MenuLevels, ClearingAndHidingForgetTheSelection)
{
    Levels l;
    l.Keys({kDown, kDown, kRight}); // F1 in F's level
    l.root.Clear();
    EXPECT_EQ(l.menu.SelectedItem(), nullptr);
    EXPECT_EQ(l.menu.CurrentMenu(), &l.root);
    EXPECT_EQ(l.root.OpenChild(), nullptr);
    l.Key(kDown);
    EXPECT_EQ(l.Sel(), "S1");
    l.root.StaticClear();
    EXPECT_EQ(l.menu.SelectedItem(), nullptr);
    l.Key(kDown); // nothing left
    EXPECT_EQ(l.Sel(), "-");

    Levels h;
    h.Keys({kDown, kDown, kRight});
    h.menu.HideMenu(hrProgram);
    EXPECT_EQ(h.menu.CurrentMenu(), nullptr);
    EXPECT_EQ(h.menu.SelectedItem(), nullptr);
    EXPECT_FALSE(h.f->IsOpen());
    h.Key(kDown); // closed: ignored
    EXPECT_EQ(h.root.SelIndex(), -1);
}

} // namespace
} // namespace bvx
