// Rows, scroll buttons, widths and placement of menu windows, over a fixed
// text measure and made-up monitors.

#include "popupmenu/menu_layout.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace bvx {
namespace {

// Every character is 7 px wide.
int Measure(const QString &s)
{
    // The width depends on the length alone and not on a font, so expected widths can be worked
    // out by hand: 30 characters make 210 px on every machine.
    return int(s.size()) * 7;
}

// Owns a menu and fills it for one case. root refers into menu, so menu has to stay declared
// first, and the pointers handed out by Add are good only while the Level lives.
struct Level {
    TExPopupMenu menu;
    TExMenuItem &root = menu.Items();
    TExMenuItem *Add(TExMenuItem *parent, const QString &text)
    {
        auto item = std::make_unique<TExMenuItem>();
        item->SetMenuText(text);
        // Ownership moves to the parent here. The plain pointer returned lets a case go on to
        // change the entry, for instance to hide it.
        return static_cast<TExMenuItem *>(parent->InsertLast(std::move(item)));
    }
    void Separator(TExMenuItem *parent) { parent->InsertLast(std::make_unique<TExSplitter>()); }
};

TMenuMetrics Metrics()
{
    // These values make the round numbers the cases count with: an entry row of 20 px and scroll
    // buttons of 10 px each. Changing one of them shifts most expected row counts and window
    // heights below.
    TMenuMetrics m;
    m.MenuTextHeight = 14;
    m.HOffset = 6;
    m.UPDOWNHEIGHT = 10;
    return m;
}

int ChildRows(const TLevelLayout &l)
{
    int n = 0;
    // Fixed entries are left out of the count because they do not scroll with the others. A
    // separator among the children would count as a row.
    for (const TMenuRow &r : l.Rows)
        n += r.Static ? 0 : 1;
    return n;
}

TEST(MenuLayout, RowLimitsAndScrollButtons)
{
    // The available height includes a frame of 1 px at the top and bottom and, when not everything
    // fits, both scroll buttons. For 402 px that is 402 - 2 - 20 = 380, exactly 19 rows of 20 px.
    // At 10 px not even one row fits, yet three are kept. A MaxItems of 0 sets no limit, while 10
    // cuts twelve entries to ten although 2000 px would hold them all. Without scroll buttons both
    // directions count as disabled.
    struct Case {
        const char *name;
        int entries, maxItems, available;
        int wantRows;
        bool buttons, upDisabled, downDisabled;
    } cases[] = {
        {"MaxItems 10 of 12", 12, 10, 2000, 10, true, true, false},
        {"all fit", 5, 0, 2000, 5, false, true, true},
        {"1000 unlimited on a small monitor keep three rows", 1000, 0, 10, 3, true, true, false},
        {"1000 unlimited show what fits", 1000, 0, 402, 19, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Level lv;
        for (int i = 0; i < c.entries; ++i)
            lv.Add(&lv.root, QStringLiteral("entry %1").arg(i));
        TLayoutInput in;
        in.AvailableHeight = c.available;
        in.MaxItems = c.maxItems;
        const TLevelLayout l = LayoutFromTop(lv.root, Metrics(), in, Measure);
        EXPECT_EQ(ChildRows(l), c.wantRows);
        EXPECT_EQ(l.ScrollButtons, c.buttons);
        EXPECT_EQ(l.UpDisabled, c.upDisabled);
        EXPECT_EQ(l.DownDisabled, c.downDisabled);
        // The end of the range is the index of the last row shown, not one past it. The rows start
        // at entry 0 and nothing is hidden, so ten rows end at index 9.
        EXPECT_EQ(lv.root.VisItemsEnd(), c.wantRows - 1);
    }
}

// Scrolling down lays the rows out upwards from the entry reached: that
// entry is the last row whatever the heights of the rows above it.
TEST(MenuLayout, FromTheBottomTheRowsEndWithTheEntryReached)
{
    // The separator has index 2, so "c" is 3 and "g" is 7. With scroll buttons, 89 px leave 89 - 2
    // - 20 = 67: three rows take 60 and a fourth does not fit. Ending at "c", the 7 px left over
    // are enough for the separator, so "a", "b" and "c" all show. That reaches the first entry,
    // and up is disabled although the layout began at the bottom.
    struct Case {
        const char *name;
        int end, available;
        QStringList rows;
        bool buttons, upDisabled, downDisabled;
    } cases[] = {
        {"in the middle", 6, 89, {"d", "e", "f"}, true, false, false},
        {"at the end", 7, 89, {"e", "f", "g"}, true, false, true},
        {"a separator above makes room for one more",
         3,
         89,
         {"a", "b", "-", "c"},
         true,
         true,
         false},
        {"everything fits", 7, 1000, {"a", "b", "-", "c", "d", "e", "f", "g"}, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Level lv;
        for (const char *t : {"a", "b", "-", "c", "d", "e", "f", "g"}) {
            if (QLatin1String(t) == "-")
                lv.Separator(&lv.root);
            else
                lv.Add(&lv.root, QString::fromLatin1(t));
        }
        // Only the end of this range steers the layout. The start of 0 is replaced by the first
        // row that fits, which is index 4 for "d" in the first case, and the checks below read it
        // back.
        lv.root.SetLaidOutRange(0, c.end);
        TLayoutInput in;
        in.AvailableHeight = c.available;
        const TLevelLayout l = LayoutFromBottom(lv.root, Metrics(), in, Measure);
        QStringList rows;
        for (const TMenuRow &r : l.Rows)
            rows << (r.Item->IsSplitter() ? QStringLiteral("-")
                                          : static_cast<TExMenuItem *>(r.Item)->MenuText());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(l.ScrollButtons, c.buttons);
        EXPECT_EQ(l.UpDisabled, c.upDisabled);
        EXPECT_EQ(l.DownDisabled, c.downDisabled);
        // The level keeps the laid-out range for its selection and scrolling.
        EXPECT_EQ(lv.root.VisItemsStart(), l.Rows.front().Index);
        EXPECT_EQ(lv.root.VisItemsEnd(), c.end);
        // The rows stand in order from the top, below the up button.
        int y = l.ScrollButtons ? l.UpBtnRect.bottom() + 1 : 1;
        for (const TMenuRow &r : l.Rows) {
            EXPECT_EQ(r.Rect.top(), y);
            // QRect::bottom() is the last pixel inside the rectangle, so the next row starts one
            // further down. A gap or an overlap between two rows fails at the row after it.
            y = r.Rect.bottom() + 1;
        }
    }
}

TEST(MenuLayout, SeparatorsAtTheEdgesOrDoubledAreNotDrawn)
{
    // Of the four separators added, one is left: the first has nothing above it, the last nothing
    // below it, and the two between "a" and "b" merge into one.
    Level lv;
    lv.Separator(&lv.root);
    lv.Add(&lv.root, "a");
    lv.Separator(&lv.root);
    lv.Separator(&lv.root);
    lv.Add(&lv.root, "b");
    lv.Separator(&lv.root);
    TLayoutInput in;
    in.AvailableHeight = 1000;
    const TLevelLayout l = LayoutFromTop(lv.root, Metrics(), in, Measure);
    QStringList kinds;
    for (const TMenuRow &r : l.Rows)
        kinds << (r.Item->IsSplitter() ? QStringLiteral("-")
                                       : static_cast<TExMenuItem *>(r.Item)->MenuText());
    EXPECT_EQ(kinds, (QStringList{"a", "-", "b"}));
}

// A line parts the entries from the fixed ones below them, once, and only
// while both show; a selected fixed entry stays selected.
TEST(MenuLayout, ALineStandsAboveTheFixedEntriesOnlyBelowShownEntries)
{
    // The line depends on what is shown and not on what exists: a level whose only child is hidden
    // is treated like an empty one. In that case even a line that was added beforehand disappears,
    // since it would have nothing above it to part from "new".
    struct Case {
        const char *name;
        QStringList children; // "" a hidden entry
        bool headedByLine;    // the fixed entries start with a line already
        bool fixedShown;
        QStringList rows; // what is drawn, top to bottom
    } cases[] = {
        {"entries and a fixed one", {"a", "b"}, false, true, {"a", "b", "-", "new"}},
        {"a line there already is kept", {"a"}, true, true, {"a", "-", "new"}},
        {"no entries: no line", {}, false, true, {"new"}},
        {"only hidden entries: the line goes", {""}, true, true, {"new"}},
        {"the fixed one hidden: no line", {"a"}, false, false, {"a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Level lv;
        for (const QString &t : c.children)
            lv.Add(&lv.root, t)->Visible = !t.isEmpty();
        if (c.headedByLine)
            lv.root.StaticAdd(std::make_unique<TExSplitter>());
        auto fixed = std::make_unique<TExMenuItem>();
        fixed->SetMenuText(QStringLiteral("new"));
        fixed->Visible = c.fixedShown;
        TExCustomMenuItem *entry = lv.root.StaticAdd(std::move(fixed));
        lv.menu.Popup(0, 0, 0, 0);
        // StaticCount() - 1 is the index of the fixed entry in both set-ups: 0 when it stands
        // alone, 1 when a line was added before it. A hidden entry is not selected, so the
        // selection checks are skipped for it as well.
        if (c.fixedShown)
            lv.root.SelectIndex(lv.root.StaticCount() - 1, true, false, false, false);
        TLayoutInput in;
        in.AvailableHeight = 1000;
        // Laid out twice, as every change of the level does.
        LayoutFromTop(lv.root, Metrics(), in, Measure);
        // The second pass starts from whatever the first one left behind. It has to recognise the
        // line already standing there; adding another would give "a", "b", "-", "-", "new".
        const TLevelLayout l = LayoutFromTop(lv.root, Metrics(), in, Measure);
        QStringList rows;
        for (const TMenuRow &r : l.Rows)
            rows << (r.Item->IsSplitter() ? QStringLiteral("-")
                                          : static_cast<TExMenuItem *>(r.Item)->MenuText());
        EXPECT_EQ(rows, c.rows);
        if (c.fixedShown) {
            // The entry itself is compared and not its index, because a line that comes or goes
            // above it may change the index while the selection has to stay on the same entry.
            EXPECT_EQ(lv.root.SelectedItem(), entry);
            EXPECT_TRUE(lv.root.SelStatic());
        }
    }
}

TEST(MenuLayout, WidthNeverShrinksWhileOpenAndStopsAtTheLimit)
{
    Level lv;
    // 30 characters measure 210 px against 7 px for "x", so this entry alone decides the width of
    // the level. Hiding it is what would let the window shrink.
    lv.Add(&lv.root, QString(30, u'w'));
    lv.Add(&lv.root, "x");
    TLayoutInput in;
    in.AvailableHeight = 1000;
    in.MaxPopupWidth = MaxPopupWidthLimit();
    const int wide = LayoutFromTop(lv.root, Metrics(), in, Measure).ClientWidth;
    lv.root.ChildMenu(0)->Visible = false; // a search hid the widest entry
    // OldWidth acts as a lower bound: the width of the open window is passed back in, so the
    // result stays the same although only "x" is left. With 0 the narrower natural width comes
    // out.
    in.OldWidth = wide;
    EXPECT_EQ(LayoutFromTop(lv.root, Metrics(), in, Measure).ClientWidth, wide);
    in.OldWidth = 0;
    EXPECT_LT(LayoutFromTop(lv.root, Metrics(), in, Measure).ClientWidth, wide);

    lv.root.ChildMenu(0)->Visible = true;
    // The text alone needs 210 px, so the limit of 150 px cuts the width to exactly that.
    in.MaxPopupWidth = 150;
    EXPECT_EQ(LayoutFromTop(lv.root, Metrics(), in, Measure).ClientWidth, 150);
}

// A window dragged by an edge: rows of 20 px, scroll buttons of 10 px, a
// frame of 1 px and one static entry below the rows.
TEST(MenuLayout, ADraggedEdgeGivesTheWidthOrTheRowLimit)
{
    // Heights are written as sums: 2 for the frame, 20 for the static entry, 20 for both scroll
    // buttons if needed, then the rows. With twelve entries, 151 px leave 109 px after the
    // buttons, which is five rows with 9 px ignored. 262 px hold all twelve without buttons; the
    // limit then becomes 200 and HeightExceeded is set. Four entries in 147 px need no buttons
    // either, and 125 px give six rows, more than there are entries. A MaxItems of -1 means the
    // height was not dragged.
    struct Case {
        const char *name;
        int entries;
        bool horizontal, vertical;
        QSize request;
        int width;
        bool atMax;
        int maxItems;
        bool exceeded;
        QString hint;
    } cases[] = {
        {"right edge inside the limits",
         12,
         true,
         false,
         {300, 999},
         300,
         false,
         -1,
         false,
         "w 300"},
        {"right edge past the limit",
         12,
         true,
         false,
         {5000, 999},
         800,
         true,
         -1,
         false,
         "wmax 800"},
        {"left edge below the narrowest", 12, true, false, {20, 999}, 90, false, -1, false, "w 90"},
        {"bottom edge with scroll buttons",
         12,
         false,
         true,
         {300, 2 + 20 + 20 + 5 * 20 + 9},
         0,
         false,
         5,
         false,
         "h 5"},
        {"never fewer than three rows", 12, false, true, {300, 10}, 0, false, 3, false, "h 3"},
        {"every entry of twelve fits",
         12,
         false,
         true,
         {300, 2 + 20 + 12 * 20},
         0,
         false,
         200,
         true,
         "hmax 200"},
        {"every entry of four fits and room for two more",
         4,
         false,
         true,
         {300, 2 + 20 + 6 * 20 + 5},
         0,
         false,
         6,
         false,
         "h 6"},
        {"a corner shows both lines",
         12,
         true,
         true,
         {300, 2 + 20 + 20 + 5 * 20},
         300,
         false,
         5,
         false,
         "h 5\nw 300"},
    };
    TExPopupMenu::HintTexts texts;
    texts.ResizeWidth = QStringLiteral("w %d");
    texts.ResizeWidthMax = QStringLiteral("wmax %d");
    texts.ResizeHeight = QStringLiteral("h %d");
    texts.ResizeHeightMax = QStringLiteral("hmax %d");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Level lv;
        for (int i = 0; i < c.entries; ++i)
            lv.Add(&lv.root, QStringLiteral("entry %1").arg(i));
        // The fixed entry takes 20 px of the requested height but is not one of the rows counted
        // in MaxItems.
        lv.root.StaticAdd(std::make_unique<TExMenuItem>());
        TResizeInput in;
        in.Horizontal = c.horizontal;
        in.Vertical = c.vertical;
        in.Request = c.request;
        in.MinWidth = 90;
        in.MaxWidthLimit = 800;
        const TResizeResult r = ResizeLevel(lv.root, Metrics(), in);
        EXPECT_EQ(r.WidthChanged, c.horizontal);
        // A purely vertical drag promises no width, so the 0 in those cases is a filler and is not
        // compared.
        if (c.horizontal)
            EXPECT_EQ(r.Width, c.width);
        EXPECT_EQ(r.WidthAtMax, c.atMax);
        EXPECT_EQ(r.MaxItems, c.maxItems);
        EXPECT_EQ(r.HeightExceeded, c.exceeded);
        // The hint follows the dragged directions: the height line comes first, then a line break
        // and the width. The "max" texts replace the plain ones when WidthAtMax or HeightExceeded
        // is set.
        EXPECT_EQ(ResizeHintText(r, in, r.MaxItems, texts), c.hint);
    }
}

TEST(MenuPlacement, SubMenusFitTheMonitor)
{
    const QRect mon(0, 0, 1000, 800);
    // A sub-menu overlaps its parent by 4 px on either side. Rightwards, a parent at 100 with
    // width 200 has right() 299, giving x = 296. Leftwards, a parent at 800 gives 800 + 4 - 150 =
    // 654, chosen because 976 + 150 would pass the monitor's edge at 1000. The last case would
    // reach 700 + 300 = 1000, below the monitor's 800, so its bottom moves to the row's bottom at
    // 720 and its top to 420.
    struct Case {
        const char *name;
        QRect parentFrame, parentRow;
        int direction;
        QSize size;
        QPoint want;
        int wantDirection;
    } cases[] = {
        {"opens right of its parent", {100, 100, 200, 300}, {100, 150, 200, 20}, 1, {150, 200},
         {296, 150}, 1},
        {"near the right edge flips left", {800, 100, 180, 300}, {800, 150, 180, 20}, 1,
         {150, 200}, {654, 150}, -1},
        {"leftwards stays leftwards", {500, 100, 180, 300}, {500, 150, 180, 20}, -1, {150, 200},
         {354, 150}, -1},
        {"leftwards at the left edge turns right", {50, 100, 180, 300}, {50, 150, 180, 20}, -1,
         {150, 200}, {226, 150}, 1},
        {"too low ends at the opening row's bottom", {100, 100, 200, 700}, {100, 700, 200, 20},
         1, {150, 300}, {296, 420}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPlaceInput in;
        in.Monitor = mon;
        in.IsSub = true;
        in.ParentFrame = c.parentFrame;
        in.ParentRow = c.parentRow;
        in.Position = QPoint(c.parentFrame.right() - 3, c.parentRow.top());
        // The direction goes in as the wish and comes back as the side really used. It is a fresh
        // copy for each case because the call may change it.
        int dir = c.direction;
        EXPECT_EQ(PlaceWindow(in, c.size, dir), c.want);
        EXPECT_EQ(dir, c.wantDirection);
    }
}

TEST(MenuPlacement, RootKeepsOffTheCaretLine)
{
    TPlaceInput in;
    in.Monitor = QRect(0, 0, 1000, 800);
    in.Position = QPoint(100, 700);
    in.UseNoOverlap = true;
    // The strip reaches past the right edge of the monitor, so stepping aside is no way out and
    // the window has to go above or below. Above, its bottom meets the strip's top: 700 - 300 =
    // 400.
    in.NoOverlap = QRect(100, 700, 2000, 20);
    int dir = 1;
    in.Below = false;
    EXPECT_EQ(PlaceWindow(in, QSize(200, 300), dir), QPoint(100, 400));
    in.Below = true;
    // Position still says y = 700 here. The expected 120 is the strip's top of 100 plus its height
    // of 20, so the strip decides the height and not Position.
    in.NoOverlap = QRect(100, 100, 2000, 20);
    EXPECT_EQ(PlaceWindow(in, QSize(200, 300), dir), QPoint(100, 120));
}

// Which levels show a title bar and which buttons it holds, slot 0 at the
// right end.
TEST(MenuLayout, TheTitleBarHoldsTheButtonsThatSuitTheLevel)
{
    // Builds the input shared by the cases; each case then sets just the flags it is about. Show
    // is 0 for no title bars, 1 for the root only and 2 for every level.
    const auto in = [](int Show, bool Root) {
        TTitleBarInput t;
        t.ShowTitleBar = Show;
        t.Root = Root;
        return t;
    };
    // Each kind of button keeps its slot: close in 0, pin in 1, the owner's button or the
    // drop-down in 2, search in 3. Empty slots are not closed up, so a lone search button stays in
    // slot 3. A bar without any button is not shown, even with the setting for every level,
    // whereas a toolbar's root has one even with title bars off and gets the close button in place
    // of the pin.
    struct Case {
        const char *Name;
        TTitleBarInput In;
        bool Shown;
        TTitleSlots Buttons;
    } cases[] = {
        {"no title bars",
         [&] {
             auto t = in(0, true);
             t.QuickSearch = t.CanPin = true;
             return t;
         }(),
         false,
         {}},
        {"the root only: the root's search and pin",
         [&] {
             auto t = in(1, true);
             t.QuickSearch = t.CanPin = true;
             return t;
         }(),
         true,
         {tbtNone, tbtPin, tbtNone, tbtSearch}},
        {"the root only: not a sub-menu",
         [&] {
             auto t = in(1, false);
             t.QuickSearch = true;
             return t;
         }(),
         false,
         {}},
        {"every level: a sub-menu's search",
         [&] {
             auto t = in(2, false);
             t.QuickSearch = true;
             return t;
         }(),
         true,
         {tbtNone, tbtNone, tbtNone, tbtSearch}},
        {"a level without buttons has none", in(2, true), false, {}},
        {"the owner's own button",
         [&] {
             auto t = in(2, true);
             t.Custom = tbtOn;
             return t;
         }(),
         true,
         {tbtNone, tbtNone, tbtOn, tbtNone}},
        {"the owner's configuration button, beside the search",
         [&] {
             auto t = in(2, false);
             t.Custom = tbtConfig;
             t.QuickSearch = true;
             return t;
         }(),
         true,
         {tbtNone, tbtNone, tbtConfig, tbtSearch}},
        {"a toolbar's root always, with its close button",
         [&] {
             auto t = in(0, true);
             t.ToolbarRoot = t.CanPin = true;
             return t;
         }(),
         true,
         {tbtClose, tbtNone, tbtNone, tbtNone}},
        {"a running search hides close and pin",
         [&] {
             auto t = in(2, true);
             t.ToolbarRoot = t.CanPin = t.QuickSearch = t.SearchVisible = t.SearchText = true;
             return t;
         }(),
         true,
         {tbtNone, tbtNone, tbtNone, tbtSearch}},
        {"an empty search edit offers the drop-down",
         [&] {
             auto t = in(2, true);
             t.QuickSearch = t.SearchVisible = true;
             return t;
         }(),
         true,
         {tbtNone, tbtNone, tbtDropDown, tbtSearch}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTitleSlots buttons;
        // No expected slot is -1, so a slot that LayoutTitleBar leaves unwritten fails the
        // comparison. This covers the cases without a title bar too, where the slots must still
        // come back empty.
        buttons.fill(-1);
        EXPECT_EQ(LayoutTitleBar(c.In, buttons), c.Shown);
        EXPECT_EQ(buttons, c.Buttons);
    }
}

} // namespace
} // namespace bvx
