// Typed quick search of open menu levels, the entry lists' editing and the
// pop-up's shared settings (colour slots, width limits, hiding, delayed actions).

#include "phrasedata/menu_items_toolbars.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace bvx {
namespace {

// A pop-up with a fake clock; its windows are only counted.
class ClockMenu : public TExPopupMenu {
public:
    quint32 now = 1000;
    std::vector<int> hides;
    int hintHides = 0;
    int delayStarts = 0;
    using TExPopupMenu::FireDelayedAction;
    ClockMenu()
    {
        TickCount = [this] { return now; };
        OnHide = [this](int r) { hides.push_back(r); };
    }

protected:
    void HideHints() override { ++hintHides; }
    // The delay timer never fires by itself: the test fires it.
    void StartDelayTimer(int) override { ++delayStarts; }
};

struct SearchMenu {
    ClockMenu menu;
    TExMenuItem &root = menu.Items();
    std::vector<TExCustomMenuItem *> clicked;
    TExMenuItem *Add(TExMenuItem *parent, const QString &text)
    {
        auto item = std::make_unique<TExMenuItem>();
        item->SetMenuText(text);
        item->OnClick = [this](TExCustomMenuItem *i) { clicked.push_back(i); };
        return static_cast<TExMenuItem *>(parent->InsertLast(std::move(item)));
    }
    explicit SearchMenu(const QStringList &texts)
    {
        menu.QuickSearchCount = 0;
        for (const QString &t : texts)
            Add(&root, t);
    }
    void Show() { menu.Popup(0, 0, 0, 0); }
    // Types characters with a fixed gap between them.
    void Type(const QString &s, quint32 gap = 100)
    {
        for (QChar c : s) {
            menu.now += gap;
            root.DoChar(c);
        }
    }
    QStringList Shown() const
    {
        QStringList r;
        for (int i = 0; i < root.ChildCount(); ++i)
            if (root.ChildMenu(i)->Visible && !root.ChildMenu(i)->IsSplitter())
                r << static_cast<TExMenuItem *>(root.ChildMenu(i))->MenuText();
        return r;
    }
};

TEST(QuickSearch, PausesSplitTheQueryIntoParts)
{
    struct Case {
        const char *name;
        quint32 pause;
        QStringList want;
    } cases[] = {
        {"a pause after ab: ab and cd anywhere", 600, {"cd then ab", "abcd", "x ab y cd"}},
        {"no pause: only abcd", 100, {"abcd"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SearchMenu m({"cd then ab", "abcd", "only ab", "x ab y cd", "cd"});
        m.menu.QuickSearchMustStart = false;
        m.Show();
        m.Type("ab");
        m.Type("c", c.pause);
        m.Type("d");
        EXPECT_EQ(m.Shown(), c.want);
        EXPECT_EQ(m.root.QuickEditMatchText(), QStringLiteral("abcd"));
    }
}

TEST(QuickSearch, QueryForms)
{
    struct Case {
        const char *name;
        QString typed;
        bool mustStart;
        QStringList want;
    } cases[] = {
        {"must start", "al", true, {"Alpha", "alpine"}},
        {"anywhere", "al", false, {"Alpha", "alpine", "Gala", "\"alpha\""}},
        {"quotes ask for the whole text", "\"alpha\"", false, {"Alpha"}},
        {"quotes keep their inside", "\"\"alpha\"\"", false, {"\"alpha\""}},
        {"tags ask the handler only", "#red", false, {"Gala"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SearchMenu m({"Alpha", "alpine", "Gala", "\"alpha\""});
        m.menu.QuickSearchMustStart = c.mustStart;
        m.menu.OnQuickSearchCompareTag = [](TExCustomMenuItem *i, const QString &tag) {
            return tag == QStringLiteral("red") &&
                   static_cast<TExMenuItem *>(i)->MenuText() == QStringLiteral("Gala");
        };
        m.Show();
        EXPECT_TRUE(m.root.RunQuickSearch(c.typed));
        EXPECT_EQ(m.Shown(), c.want);
    }
    SearchMenu noHandler({"Alpha"});
    noHandler.Show();
    EXPECT_FALSE(noHandler.root.RunQuickSearch("#red")) << "no tag handler: nothing matches";
}

TEST(QuickSearch, NoMatchKeepsTheFilterAndBackspaceEndsIt)
{
    SearchMenu m({"Alpha", "Beta", "Alps"});
    m.Show();
    m.Type("al");
    EXPECT_EQ(m.Shown(), (QStringList{"Alpha", "Alps"}));
    EXPECT_FALSE(m.root.SearchNotFound());
    m.Type("x");
    EXPECT_EQ(m.Shown(), (QStringList{"Alpha", "Alps"})) << "the previous filter stays";
    EXPECT_TRUE(m.root.SearchNotFound());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m.root.DoChar(QChar(8)));
    EXPECT_EQ(m.Shown(), (QStringList{"Alpha", "Beta", "Alps"}));
    EXPECT_FALSE(m.root.DoChar(QChar(8))) << "Backspace in an empty search is the caller's";
}

TEST(QuickSearch, EscapeClearsTheSearchThenCloses)
{
    SearchMenu m({"Alpha", "Beta"});
    m.Show();
    m.Type("b");
    EXPECT_EQ(m.Shown(), QStringList{"Beta"});
    m.root.DoKey(27, 0, true);
    EXPECT_EQ(m.Shown(), (QStringList{"Alpha", "Beta"}));
    EXPECT_TRUE(m.menu.IsVisible());
    EXPECT_TRUE(m.menu.hides.empty());
    m.root.DoKey(27, 0, true);
    EXPECT_FALSE(m.menu.IsVisible());
    EXPECT_EQ(m.menu.hides, std::vector<int>{hrUserClose});
}

TEST(QuickSearch, RecursiveResultCopiesRunTheirRealEntry)
{
    SearchMenu m({"Top"});
    TExMenuItem *folder = m.Add(&m.root, "Folder");
    TExMenuItem *deep = m.Add(folder, "Deep match");
    m.Add(folder, "Other");
    m.Add(&m.root, "Match here");
    m.menu.QuickSearchRecursive = true;
    m.menu.QuickSearchMustStart = false;
    m.Show();
    ASSERT_TRUE(m.root.RunQuickSearch("match"));
    EXPECT_EQ(m.root.QuickSearchInitCount(), 3);
    EXPECT_EQ(m.Shown(), (QStringList{"Match here", "Deep match"}));
    TExCustomMenuItem *copy = m.root.ChildMenu(3);
    EXPECT_EQ(copy->RealMenu, deep);

    // An entry added during the search goes before the copies.
    m.Add(&m.root, "Added");
    EXPECT_EQ(m.root.IndexOf(copy), 4);

    m.root.Select(copy, false, false, false);
    m.root.ExecuteSelected();
    EXPECT_EQ(m.clicked, std::vector<TExCustomMenuItem *>{deep});
    EXPECT_EQ(m.menu.ClickedItem(), deep);
    EXPECT_EQ(m.root.ChildCount(), 4) << "closing ended the search and its copies";
}

TEST(QuickSearch, CancellingRestoresOwnVisibilityAndRemovesCopies)
{
    SearchMenu m({"One", "Two"});
    m.root.ChildMenu(1)->Visible = false;
    TExMenuItem *folder = m.Add(&m.root, "F");
    m.Add(folder, "Onerous");
    m.menu.QuickSearchRecursive = true;
    m.Show();
    ASSERT_TRUE(m.root.RunQuickSearch("one"));
    EXPECT_EQ(m.root.ChildCount(), 4);
    m.root.CancelSearch(false, false);
    EXPECT_EQ(m.root.ChildCount(), 3);
    EXPECT_EQ(m.Shown(), (QStringList{"One", "F"})) << "Two stays hidden as it was";
}

TEST(QuickSearch, WithoutSearchLettersJump)
{
    struct Case {
        const char *name;
        int selected;
        QChar typed;
        int want;
    } cases[] = {
        {"no selection starts after the first entry", -1, u'a', 2},
        {"from the selection on", 2, u'A', 3},
        {"wraps around before the selection", 3, u'a', 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SearchMenu m({"apple", "berry", "avocado", "Apricot"});
        m.menu.QuickSearchCount = -1;
        m.Show();
        if (c.selected >= 0)
            m.root.SelectChild(c.selected, false, false);
        EXPECT_TRUE(m.root.DoChar(c.typed));
        EXPECT_EQ(m.root.SelIndex(), c.want);
    }
}

TEST(QuickSearch, TypingRhythmAverageSurvivesAWrappingCounter)
{
    SearchMenu m({"abcdef", "abc"});
    m.menu.QuickSearchMustStart = false;
    m.menu.now = 0xFFFFFF00u;
    m.Show();
    m.Type("abc", 0x80); // the counter wraps between b and c
    EXPECT_EQ(m.Shown(), (QStringList{"abcdef", "abc"}));
    EXPECT_TRUE(m.root.SearchParts().empty());
}

TEST(MenuEntries, SortingPutsFoldersFirstThenEntriesAndSeparatorsLast)
{
    const struct {
        bool ascending;
        QStringList order;      // "-" a separator, "Name/" a folder
        QStringList innerOrder; // the children of folder "Y"
    } cases[] = {
        {true, {"X/", "Y/", "a", "B", "c", "-", "-"}, {"p", "Q"}},
        // Descending turns only the captions, not the kinds.
        {false, {"Y/", "X/", "c", "B", "a", "-", "-"}, {"Q", "p"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ascending);
        SearchMenu m({"c", "-", "a"});
        m.root.Delete(1);
        m.root.Insert(1, std::make_unique<TExSplitter>());
        TExMenuItem *y = m.Add(&m.root, "Y");
        m.Add(y, "Q");
        m.Add(y, "p");
        m.root.InsertLast(std::make_unique<TExSplitter>());
        m.Add(&m.root, "B");
        m.Add(m.Add(&m.root, "X"), "inner");
        m.root.Sort(0, c.ascending, true);
        const auto names = [](TExMenuItem &Level) {
            QStringList order;
            for (int i = 0; i < Level.ChildCount(); ++i) {
                TExCustomMenuItem *e = Level.ChildMenu(i);
                if (e->IsSplitter()) {
                    order << QStringLiteral("-");
                    continue;
                }
                auto *item = static_cast<TExMenuItem *>(e);
                order << item->MenuText() + (item->ChildCount() > 0 ? QStringLiteral("/") : QString());
            }
            return order;
        };
        EXPECT_EQ(names(m.root), c.order);
        EXPECT_EQ(names(*y), c.innerOrder);
    }
}

TEST(MenuEntries, InsertDeleteSortAssign)
{
    SearchMenu m({"b2", "a10", "-", "c", "a2"});
    // A separator entry in place of "-".
    m.root.Delete(2);
    m.root.Insert(2, std::make_unique<TExSplitter>());
    m.root.Sort(0, true);
    QStringList order;
    for (int i = 0; i < m.root.ChildCount(); ++i)
        order << (m.root.ChildMenu(i)->IsSplitter()
                      ? QStringLiteral("-")
                      : static_cast<TExMenuItem *>(m.root.ChildMenu(i))->MenuText());
    // Separators go last; the captions compare as text, ignoring case.
    EXPECT_EQ(order, (QStringList{"a10", "a2", "b2", "c", "-"}));

    TExMenuItem *folder = m.Add(&m.root, "F");
    m.Add(folder, "inner");
    folder->SetTextColor(1, 0x123456);
    TExMenuItem copy;
    copy.Assign(*folder);
    EXPECT_EQ(copy.MenuText(), QStringLiteral("F"));
    EXPECT_EQ(copy.TextColor(1), 0x123456u);
    ASSERT_EQ(copy.ChildCount(), 1);
    EXPECT_NE(copy.ChildMenu(0), folder->ChildMenu(0));

    // Deleting the open or selected child lets go of it first.
    m.Show();
    const int at = m.root.IndexOf(folder);
    m.root.SelectChild(at, true, false);
    ASSERT_EQ(m.root.OpenChild(), folder);
    m.root.Delete(at);
    EXPECT_EQ(m.root.OpenChild(), nullptr);
    EXPECT_EQ(m.root.SelIndex(), -1);
    EXPECT_EQ(m.menu.SelectedItem(), nullptr);
    EXPECT_EQ(m.menu.CurrentMenu(), &m.root);
}

namespace
{

TExMenuItem *AddEntry(TExMenuItem *level, const QString &text, bool isStatic)
{
    auto e = std::make_unique<TExMenuItem>();
    e->SetMenuText(text);
    return static_cast<TExMenuItem *>(isStatic ? level->StaticAdd(std::move(e))
                                               : level->InsertLast(std::move(e)));
}

QStringList Texts(const TExMenuItem &level, bool isStatic)
{
    QStringList r;
    const int n = isStatic ? level.StaticCount() : level.ChildCount();
    for (int i = 0; i < n; ++i) {
        auto *e = isStatic ? level.StaticItem(i) : level.ChildMenu(i);
        r << (e->IsSplitter() ? QStringLiteral("-") : static_cast<TExMenuItem *>(e)->MenuText());
    }
    return r;
}

} // namespace

TEST(MenuEntries, AssignCopiesTheChildrenButNotTheFixedEntries)
{
    struct Case {
        const char *name;
        QStringList fromChildren, fromStatic, toChildren, toStatic;
        QStringList wantChildren, wantStatic;
    };
    const Case cases[] = {
        {"the source's stay behind", {"a", "b"}, {"-", "New"}, {}, {}, {"a", "b"}, {}},
        {"the target keeps its own", {"a"}, {"New"}, {"old"}, {"Mine"}, {"a"}, {"Mine"}},
        {"only fixed ones in the source", {}, {"New"}, {"old"}, {}, {}, {}},
        {"nothing in either", {}, {}, {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TExMenuItem from, to;
        from.SetMenuText(QStringLiteral("F"));
        for (const QString &t : c.fromChildren) {
            TExMenuItem *child = AddEntry(&from, t, false);
            // A sub-folder's fixed entries are not copied either.
            AddEntry(child, t + QStringLiteral(" inner"), false);
            AddEntry(child, QStringLiteral("New here"), true);
        }
        for (const QString &t : c.fromStatic)
            if (t == QStringLiteral("-"))
                from.StaticAdd(std::make_unique<TExSplitter>());
            else
                AddEntry(&from, t, true);
        for (const QString &t : c.toChildren)
            AddEntry(&to, t, false);
        for (const QString &t : c.toStatic)
            AddEntry(&to, t, true);

        to.Assign(from);
        EXPECT_EQ(to.MenuText(), QStringLiteral("F"));
        EXPECT_EQ(Texts(to, false), c.wantChildren);
        EXPECT_EQ(Texts(to, true), c.wantStatic);
        EXPECT_EQ(Texts(from, true), c.fromStatic) << "the source keeps its fixed entries";
        for (int i = 0; i < to.ChildCount(); ++i) {
            auto *child = static_cast<TExMenuItem *>(to.ChildMenu(i));
            EXPECT_EQ(child->Parent(), &to);
            EXPECT_EQ(Texts(*child, false), QStringList{child->MenuText() + " inner"});
            EXPECT_EQ(child->StaticCount(), 0);
        }
        for (int i = 0; i < to.StaticCount(); ++i)
            EXPECT_EQ(to.StaticItem(i)->Parent(), &to);
    }
}

TEST(PopupSettings, ColourSlotsFollowCapIndex)
{
    TExPopupMenu m;
    EXPECT_EQ(m.GetBackgroundColor(4), clMenu);
    EXPECT_EQ(m.GetHighlightColor(0), clMenuHighlight);
    EXPECT_EQ(m.GetTextColor(9), clBtnText) << "outside the slots";
    m.SetCapIndex(2);
    m.SetBackgroundColor(2, 0x0000FF);
    EXPECT_EQ(m.GetBackgroundColor(4), 0x0000FFu);
    m.SetCapIndex(0);
    m.SetBackgroundColor(2, 0x00FF00);
    EXPECT_EQ(m.GetBackgroundColor(4), 0x0000FFu);
    m.SetCapIndex(2);
    EXPECT_EQ(m.GetBackgroundColor(4), 0x0000FFu) << "CapIndex copies no colour";
    m.SetCapIndex(7);
    EXPECT_EQ(m.CapIndex(), 2);
    m.SetTextColor(-1, 0x111111);
    EXPECT_EQ(m.GetTextColor(4), clMenuText);
}

TEST(PopupSettings, LimitsRectanglesAndTexts)
{
    TExPopupMenu m;
    EXPECT_EQ(m.MaxPopupWidth(), MaxPopupWidthLimit());
    m.SetMaxPopupWidth(10);
    EXPECT_EQ(m.MaxPopupWidth(), MinPopupWidthLimit());
    m.SetMaxPopupWidth(5000);
    EXPECT_EQ(m.MaxPopupWidth(), MaxPopupWidthLimit());

    m.SetNoOverlapRect({100, 200, 300, 220});
    EXPECT_EQ(m.NoOverlapRect(), (TExPopupMenu::TRect{100, 200, 100 + DesktopRect().w, 220}));
    m.SetUseNoOverlapRect(true);
    EXPECT_TRUE(m.UseNoOverlapRect());
    m.PopupPositionMode = 5;
    EXPECT_FALSE(m.UseNoOverlapRect());

    m.ExecuteKey = 13;
    EXPECT_EQ(m.ExecuteKeyText(), QString());
    m.SetExecuteKeyText(QStringLiteral("runs"));
    EXPECT_TRUE(m.ExecuteKeyText().endsWith(QStringLiteral(" runs")));
}

TEST(PopupSettings, HideReasonsAndCount)
{
    struct Case {
        const char *name;
        int reason;
        bool hideOnDeactivate;
        bool closes;
    } cases[] = {
        {"deactivation closes", hrDeactivate, true, true},
        {"deactivation only clears when told to stay", hrDeactivate, false, false},
        {"user close always closes", hrUserClose, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SearchMenu m({"A", "B"});
        TExMenuItem *f = m.Add(&m.root, "F");
        m.Add(f, "F1");
        m.menu.HideOnDeactivate = c.hideOnDeactivate;
        const int before = OpenPopupCount();
        m.Show();
        EXPECT_EQ(OpenPopupCount(), before + 1);
        m.root.SelectChild(2, true, false);
        ASSERT_EQ(m.root.OpenChild(), f);
        m.menu.HideMenu(c.reason);
        EXPECT_EQ(m.menu.IsVisible(), !c.closes);
        EXPECT_EQ(m.root.OpenChild(), nullptr);
        EXPECT_EQ(m.root.SelIndex(), -1);
        EXPECT_EQ(m.menu.hides.size(), c.closes ? 1u : 0u);
        EXPECT_EQ(OpenPopupCount(), before + (c.closes ? 0 : 1));
        m.menu.HideMenu(hrUserClose);
        m.menu.HideMenu(hrUserClose);
        EXPECT_EQ(OpenPopupCount(), before) << "lowered once, on the real close";
    }
}

TEST(PopupSettings, ASecondDelayedActionRunsAlone)
{
    ClockMenu m;
    std::vector<int> ran;
    m.DelayAction(100, [&] { ran.push_back(1); });
    m.DelayAction(100, [&] { ran.push_back(2); });
    EXPECT_EQ(m.delayStarts, 2);
    m.FireDelayedAction();
    m.FireDelayedAction();
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST(PopupSettings, FixedPositionOffEveryMonitorOpensAtThePrimaryWorkArea)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    TExPopupMenu m;
    m.Items().InsertLast(std::make_unique<TExMenuItem>());
    m.PopupPositionMode = 5;
    m.PopupFixedX = -40000;
    m.PopupFixedY = -40000;
    m.Popup(5, 5, 0, 0);
    EXPECT_EQ(QPoint(m.Left(), m.Top()), work.topLeft());
    m.PopupFixedX = work.x() + 20;
    m.PopupFixedY = work.y() + 30;
    m.HideMenu(hrProgram);
    m.Popup(5, 5, 0, 0);
    EXPECT_EQ(QPoint(m.Left(), m.Top()), QPoint(work.x() + 20, work.y() + 30));
}

} // namespace
} // namespace bvx
