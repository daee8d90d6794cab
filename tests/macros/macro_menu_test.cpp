// The macro insert menus: what a layout offers for the allowed kinds, the
// sub-menus of keys, values and variables, the ribbon's items, the texts the
// entries insert, and the parameter dialog runs behind them.
#include "macros/macro_dialog_runner.h"
#include "macros/macro_menu.h"
#include "macros/macro_state.h"
#include "ui/language.h"

#include "../ui/ui_test_support.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Bits 0 to 8 set, one bit for each kind.
constexpr TQozMacroTypes AllKinds = 0x1FF;

// Every action of a menu tree, depth first.
void Walk(QMenu *M, const std::function<void(QAction *, QMenu *Parent)> &F)
{
    // Calls F for an entry before going into its sub-menu, so a search meets the outer entry
    // first.
    for (QAction *a : M->actions()) {
        F(a, M);
        if (a->menu())
            Walk(a->menu(), F);
    }
}

// Tags are not unique in the tree: a sub-entry carries its index within its sub-menu, which can
// equal a row number. WithMenu tells a row that opens a sub-menu from a plain entry with the same
// tag. A null result means that no entry fits.
QAction *FindTag(QMenu *M, int Tag, bool WithMenu)
{
    QAction *found = nullptr;
    Walk(M, [&](QAction *a, QMenu *) {
        // Walk cannot be stopped early, so the check on found keeps the first hit from being
        // overwritten.
        if (!found && !a->isSeparator() && ObjectTag(a) == Tag && (a->menu() != nullptr) == WithMenu)
            found = a;
    });
    return found;
}

// Copies the shared environment, dialog hooks and temporary values before a test body runs and
// puts them back in the destructor, which also runs when an ASSERT leaves the test early. This
// matters because many tests install hooks that capture their own local variables by reference;
// such a hook must not outlive its test. Hooks and frame slots outside these three objects have to
// be reset by the test itself.
struct MenuEnv : ::testing::Test {
    TMacroMenuEnvironment Saved = MacroMenuEnvironment();
    TMacroDialogHooks SavedHooks = MacroDialogHooks();
    QHash<QString, QString> SavedTemp = MacroState().TempMacroValues;
    ~MenuEnv() override
    {
        MacroMenuEnvironment() = Saved;
        MacroDialogHooks() = SavedHooks;
        MacroState().TempMacroValues = SavedTemp;
    }
    QMenu Menu;
    TMacroPopup Popup;
    // Entries report to Popup, so after one is triggered its text is found in Popup.InsertString.
    // A test may call this repeatedly on the same menu; each build replaces the one before.
    void Build(TQozMacroTypes Kinds, bool NeedParams) { BuildMacroMenuItems(&Menu, Kinds, NeedParams, {}, Popup.Handlers()); }
};

// A row with a visible entry and the given main parameter.
int RowWithDefParam(const QString &DefParam, bool WithDialog)
{
    // Picks a row by its properties, so the tests do not depend on fixed row numbers. The
    // comparison with WithDialog is true when a frame class exists and a dialog is wanted, or when
    // both are missing. Row 133 is left out because it goes through the recording hooks instead of
    // the host.
    for (int r = 0; r < kMacroCount; ++r)
        if (MacroRow(r).DefParam == DefParam && !MacroRow(r).MacroWideString.isEmpty() &&
            MacroFrameClassOf(r).isEmpty() != WithDialog && r != 116 && r != 133)
            return r;
    // Callers must check for this value before they use the row as an index.
    return -1;
}

} // namespace

TEST_F(MenuEnv, KindsKeepTheirGroupsAndEmptyGroupsGo)
{
    // Only kind 1 is allowed. Groups carry their caption number negated as tag, so -1623 is the
    // group with caption 1623.
    Build(1u << 1, false);
    QAction *group = FindTag(&Menu, -1623, true);
    ASSERT_NE(group, nullptr);
    QList<int> rows;
    for (QAction *a : group->menu()->actions())
        rows << ObjectTag(a);
    // The order counts as well as the selection.
    EXPECT_EQ(rows, (QList<int>{11, 140, 148}));
    // No row of the form group has kind 1, so the group itself has to go and not stay as an empty
    // sub-menu.
    EXPECT_EQ(FindTag(&Menu, -1600, true), nullptr);
    // Removing rows can strand separators at the edges of a menu, so both ends are checked at each
    // level.
    Walk(&Menu, [](QAction *a, QMenu *parent) {
        if (QMenu *m = a->menu()) {
            EXPECT_FALSE(m->actions().isEmpty()) << m->title().toStdString();
            if (!m->actions().isEmpty())
                EXPECT_FALSE(m->actions().first()->isSeparator()) << m->title().toStdString();
            EXPECT_FALSE(m->actions().last()->isSeparator()) << m->title().toStdString();
        }
        // Rows stand in groups (negative tags) or at the top; sub-entries carry their index.
        const bool inGroup = parent->menuAction() && ObjectTag(parent->menuAction()) < 0;
        // The row table may be asked only for real rows. A key or date sub-entry has a small index
        // as tag, which would look up an unrelated row.
        if (!a->isSeparator() && !a->menu() && (inGroup || parent->parent() == nullptr))
            EXPECT_EQ(MacroRow(ObjectTag(a)).MacroType, 1) << ObjectTag(a);
    });
    // With kind 7 the form group comes back.
    Build((1u << 1) | (1u << 7), false);
    EXPECT_NE(FindTag(&Menu, -1600, true), nullptr);
}

TEST_F(MenuEnv, ParameterMenusOfferOnlyRowsWithAMainParameterAndNoSubMenus)
{
    // An add-in and a temporary value are supplied so that entries depending on them are not
    // missing for that reason; what is absent then is absent because parameters are required.
    MacroMenuEnvironment().MailAddInPresent = true;
    MacroState().TempMacroValues = {{QStringLiteral("x"), QStringLiteral("1")}};
    Build(AllKinds, true);
    int rows = 0;
    Walk(&Menu, [&](QAction *a, QMenu *) {
        const int tag = ObjectTag(a);
        // Group tags are negative and special entries can lie beyond the table; neither may be
        // used as a row index.
        if (a->isSeparator() || a->menu() || tag < 0 || tag >= kMacroCount)
            return;
        ++rows;
        EXPECT_FALSE(MacroRow(tag).DefParam.isEmpty()) << tag;
    });
    // Without this bound the check above would also pass on an empty menu.
    EXPECT_GT(rows, 20);
    // In the full menu these rows open sub-menus. Here a sub-menu must not appear in place of a
    // missing plain entry.
    for (int row : {5, 40, 89, 110})
        if (FindTag(&Menu, row, false) == nullptr)
            EXPECT_EQ(FindTag(&Menu, row, true), nullptr) << row;
    EXPECT_EQ(FindTag(&Menu, kMacroVariablesEntry, true), nullptr);
    // The full menu opens them as sub-menus.
    Build(AllKinds, false);
    for (int row : {5, 40, 89, 110})
        EXPECT_NE(FindTag(&Menu, row, true), nullptr) << row;
    QAction *keys = FindTag(&Menu, 40, true);
    EXPECT_EQ(keys->menu()->actions().last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
}

TEST_F(MenuEnv, VariablesTempValuesAndHiddenRowsFollowTheirSources)
{
    // With neither variables nor temporary values, the variables sub-menu is dropped and row 110
    // turns from a sub-menu into a plain entry with a shortcut of its own.
    MacroMenuEnvironment().GlobalVariableNames = [] { return QStringList(); };
    MacroState().TempMacroValues.clear();
    Build(AllKinds, false);
    EXPECT_EQ(FindTag(&Menu, kMacroVariablesEntry, true), nullptr);
    QAction *gettemp = FindTag(&Menu, 110, false);
    ASSERT_NE(gettemp, nullptr);
    EXPECT_EQ(gettemp->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    // Row 84 is a hidden one: it shows only once ShowHiddenMacros is set below.
    EXPECT_EQ(FindTag(&Menu, 84, false), nullptr);

    // Both names contain an ampersand, which Qt reads as a hotkey mark in a caption. It has to be
    // doubled for display and single again in the inserted text.
    MacroMenuEnvironment().GlobalVariableNames = [] { return QStringList{QStringLiteral("a&b")}; };
    MacroMenuEnvironment().ShowHiddenMacros = true;
    MacroState().TempMacroValues = {{QStringLiteral("Tom & Jerry"), QStringLiteral("1")}};
    Build(AllKinds, false);
    QAction *vars = FindTag(&Menu, kMacroVariablesEntry, true);
    ASSERT_NE(vars, nullptr);
    ASSERT_EQ(vars->menu()->actions().size(), 1);
    QAction *temp = FindTag(&Menu, 110, true);
    ASSERT_NE(temp, nullptr);
    // data() keeps the caption with the doubled ampersand, before a hotkey is added, so it cannot
    // be used directly as the value's name.
    EXPECT_EQ(temp->menu()->actions().first()->data().toString(), QStringLiteral("Tom && Jerry"));
    EXPECT_NE(FindTag(&Menu, 84, false), nullptr);

    // The variable entry inserts the variable, the value entry its gettemp.
    vars->menu()->actions().first()->trigger();
    // The name comes back with its single ampersand; with a doubled one the reference would name
    // another variable.
    EXPECT_EQ(Popup.InsertString, QStringLiteral("{{a&b}}"));
    temp->menu()->actions().first()->trigger();
    // Only the start is compared because the variable name at the end is generated.
    EXPECT_TRUE(Popup.InsertString.startsWith(QStringLiteral("{#gettemp Tom & Jerry -variablename ")))
        << Popup.InsertString.toStdString();
}

TEST_F(MenuEnv, EveryCaptionOfALevelGetsItsOwnHotkey)
{
    Build(AllKinds, false);
    Walk(&Menu, [](QAction *, QMenu *) {});
    // A std::function is needed because the lambda calls itself for sub-menus.
    std::function<void(QMenu *)> check = [&](QMenu *m) {
        // A new set for each menu: hotkeys compete only within one open level, so a sub-menu may
        // use its parent's letters again.
        QSet<QChar> keys;
        for (QAction *a : m->actions()) {
            if (a->isSeparator())
                continue;
            const QString t = a->text();
            // Stops one short of the end because the character after the ampersand is read too.
            for (int i = 0; i + 1 < t.size(); ++i)
                if (t[i] == u'&') {
                    // A doubled ampersand is shown as a plain one and is no hotkey. Skipping both
                    // characters keeps its second half from being taken as a mark: in "Tom &&
                    // &Jerry" the key is J.
                    if (t[i + 1] == u'&') {
                        ++i;
                        continue;
                    }
                    // Letters are compared in lower case, since a hotkey works regardless of case.
                    EXPECT_FALSE(keys.contains(t[i + 1].toLower())) << t.toStdString();
                    keys.insert(t[i + 1].toLower());
                    break;
                }
            if (a->menu())
                check(a->menu());
        }
    };
    check(&Menu);
}

TEST_F(MenuEnv, EntriesInsertTheirMacroTexts)
{
    // Calls a handler directly with a bare action. The tag is all these handlers are given to tell
    // which entry was meant, so no menu has to be built.
    auto fire = [&](const std::function<void(QAction *)> &H, int Tag) {
        QAction a;
        SetObjectTag(&a, Tag);
        H(&a);
        return Popup.InsertString;
    };
    const TMacroMenuHandlers h = Popup.Handlers();
    // Tag 4 is an index into the date formats, not a row.
    EXPECT_EQ(fire(h.DateTime, 4), QStringLiteral("{#datetime -f dd. mmmm yyyy}"));
    const QString enter = fire(h.Key, 0);
    // The generated variable name is left open, so only start and end are compared.
    EXPECT_TRUE(enter.startsWith(QStringLiteral("{#ENTER -variablename "))) << enter.toStdString();
    EXPECT_TRUE(enter.endsWith(u'}'));
    const int dash = RowWithDefParam(QStringLiteral("-"), true);
    ASSERT_GE(dash, 0);
    // In this mode the parameters are left as the placeholder %[%value%]%. Handlers were taken
    // from Popup before the change, so they must read the mode when they run.
    Popup.OuterEmbedMode = true;
    EXPECT_EQ(fire(h.Macro, dash), QStringLiteral("{#") + MacroRow(dash).MacroWideString + QStringLiteral(" %[%value%]%}"));
}

TEST_F(MenuEnv, TheRibbonNamesAndTagsItsItems)
{
    QToolBar bar;
    QList<QAction *> clicked;
    // The second round builds over the first, which shows whether names start again and old items
    // are gone.
    for (int round = 0; round < 2; ++round) {
        BuildMacroRibbonItems(&bar, [&](QAction *A) { clicked << A; }, &bar);
        // Names count from 0 on each build.
        auto *first = bar.findChild<QToolButton *>(QStringLiteral("dxMacroGroup1623_0"));
        ASSERT_NE(first, nullptr) << round;
        EXPECT_EQ(ObjectTag(first), -1623);
        // Items of the first round must be gone as soon as the build returns. No event loop runs
        // here, so deletion left to deleteLater would still be pending and the count would be 2.
        EXPECT_EQ(bar.findChildren<QToolButton *>(QStringLiteral("dxMacroGroup1623_0")).size(), 1);
        // A build again leaves no menu of the one before.
        EXPECT_EQ(bar.findChildren<QMenu *>(QStringLiteral("dxMacroGroup1623_0")).size(), 1) << round;
    }
    QAction *datetime = nullptr, *enterKey = nullptr, *left = nullptr, *last = nullptr;
    for (QAction *a : bar.findChildren<QAction *>()) {
        // A plain row's tag in the ribbon is its number plus 1024, so row 11 has 1035, which also
        // appears in the object name.
        if (ObjectTag(a) == 11 + 1024)
            datetime = a;
        if (ObjectTag(a) == 30040)
            enterKey = a;
        if (ObjectTag(a) == 30640)
            left = a;
        if (ObjectTag(a) == 31040)
            last = a;
    }
    ASSERT_NE(datetime, nullptr);
    EXPECT_TRUE(datetime->objectName().startsWith(QStringLiteral("dxMacroButton1035_")));
    ASSERT_NE(enterKey, nullptr);
    // "3", the entry's two-digit place in the key table, the row.
    ASSERT_NE(left, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    // The buttons of a row's sub-item: "3", the two-digit entry, the row,
    // joined as digits.
    const struct {
        // Row 40, entry 6 gives "3", "06", "40", that is 30640. The row is not padded, so row 5,
        // entry 0 gives "3", "00", "5", the shorter 3005.
        int row, entry, tag;
    } subEntries[] = {{40, 0, 30040}, {40, 6, 30640}, {40, 10, 31040}, {5, 0, 3005}, {89, 9, 30989}};
    for (const auto &s : subEntries) {
        SCOPED_TRACE(testing::Message() << s.row << " " << s.entry);
        int found = 0;
        // Counting instead of stopping at the first hit also catches two buttons with the same
        // tag.
        for (QAction *a : bar.findChildren<QAction *>())
            if (ObjectTag(a) == s.tag)
                ++found;
        EXPECT_EQ(found, 1);
    }
    // Adding instead of joining would give 30000 + 100 * entry + row, such as 30005 for the first
    // entry of row 5. Such a tag must not occur.
    for (QAction *a : bar.findChildren<QAction *>())
        EXPECT_FALSE(ObjectTag(a) >= 30000 && ObjectTag(a) % 100 == 5 && ObjectTag(a) < 31000)
            << "an added tag of row 5: " << ObjectTag(a);
    datetime->trigger();
    // One click gives one call although the ribbon was built twice, so handlers do not pile up.
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first(), datetime);
    // Row 133 stands alone at the end.
    EXPECT_EQ(ObjectTag(bar.actions().last()), 133 + 1024);
}

TEST_F(MenuEnv, TheRibbonsGroupsAndTheRecordingRowCarryTheirPictures)
{
    QToolBar bar;
    bar.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each image number draws its own colour, so a picture tells its number.
    auto colourOf = [](int Index) { return QColor::fromHsv((Index * 37) % 360, 255, 255); };
    // Collects each number the build asks for, so that the list below can show missing, extra and
    // repeated requests.
    QList<int> asked;
    BuildMacroRibbonItems(&bar, {}, &bar, [&](int Index) {
        asked << Index;
        QPixmap pm(16, 16);
        pm.fill(colourOf(Index));
        return QIcon(pm);
    });
    auto shows = [&](const QIcon &Icon, int Index) {
        // The centre pixel is enough, since each picture is one flat colour. The hues for 56 to 64
        // lie 37 degrees apart and span 296 degrees, so no two of them coincide.
        return !Icon.isNull() && Icon.pixmap(16, 16).toImage().pixel(8, 8) == colourOf(Index).rgb();
    };
    // Caption number and image number of each top group. The images run on from 56, the captions
    // follow no order.
    const std::pair<int, int> groups[] = {{1623, 56}, {1197, 57}, {1194, 58}, {1627, 59},
                                          {1199, 60}, {1198, 61}, {1626, 62}, {1620, 63}};
    for (const auto &[caption, image] : groups) {
        SCOPED_TRACE(caption);
        QToolButton *button = nullptr;
        // The tag alone is not enough; the group's button is the one that also has a menu.
        for (QToolButton *b : bar.findChildren<QToolButton *>())
            if (ObjectTag(b) == -caption && b->menu())
                button = b;
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(shows(button->icon(), image));
        // Drawn as the bar's own buttons, and following a change of the bar.
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // Buttons placed on a toolbar as widgets do not get the bar's look by themselves, so it
        // has to be set for them.
        EXPECT_TRUE(button->autoRaise());
    }
    QAction *recording = bar.actions().last();
    ASSERT_EQ(ObjectTag(recording), 133 + 1024);
    // Image 64 belongs to the recording row, the only row outside the groups with a ribbon
    // picture.
    EXPECT_TRUE(shows(recording->icon(), 64));
    // Other rows and the nested groups have no ribbon picture.
    for (QAction *a : bar.findChildren<QAction *>())
        if (ObjectTag(a) == 11 + 1024 || ObjectTag(a) == -1600)
            EXPECT_TRUE(a->icon().isNull()) << ObjectTag(a);
    // Sorted because the order of the requests does not matter. The equality then shows that each
    // number was asked for exactly once.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (QList<int>{56, 57, 58, 59, 60, 61, 62, 63, 64}));
    // A new look: the same items take the pictures of the new source.
    auto otherOf = [](int Index) { return QColor::fromHsv((Index * 37 + 180) % 360, 255, 128); };
    // The pointers are kept to show that a change of pictures works on the existing buttons and
    // does not build new ones.
    const QList<QToolButton *> before = bar.findChildren<QToolButton *>();
    SetMacroRibbonImages(&bar, [&](int Index) {
        QPixmap pm(16, 16);
        // The new colours have the opposite hue and half the brightness, so a picture left over
        // from before cannot pass for a new one.
        pm.fill(otherOf(Index));
        return QIcon(pm);
    });
    EXPECT_EQ(bar.findChildren<QToolButton *>(), before);
    EXPECT_EQ(bar.actions().last()->icon().pixmap(16, 16).toImage().pixel(8, 8), otherOf(64).rgb());
    for (QToolButton *b : before)
        if (ObjectTag(b) == -1198)
            EXPECT_EQ(b->icon().pixmap(16, 16).toImage().pixel(8, 8), otherOf(61).rgb());
    // The style is changed after the build, so the group buttons have to follow the bar and not
    // just copy its style once.
    bar.setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QToolButton *b : bar.findChildren<QToolButton *>())
        if (b->objectName().startsWith(QLatin1String("dxMacroGroup")))
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly)
                << b->objectName().toStdString();
    // Without a picture source the items have none.
    BuildMacroRibbonItems(&bar, {}, &bar);
    // Building without a source must not leave pictures from the source used before.
    EXPECT_TRUE(bar.actions().last()->icon().isNull());
}

TEST_F(MenuEnv, DialogRunsBuildTheMacroOrTheVariable)
{
    // Prefers a row without a dialog whose main parameter is "-def" and falls back to one without
    // any main parameter.
    const int plain = RowWithDefParam(QStringLiteral("-def"), false) >= 0 ? RowWithDefParam(QStringLiteral("-def"), false)
                                                                           : RowWithDefParam(QString(), false);
    ASSERT_GE(plain, 0);
    // Wrapping the name in angle brackets makes the otherwise generated part recognisable in the
    // result.
    PrepareVariableNameHook = [](const QString &S) { return QStringLiteral("<") + S + u'>'; };
    QString out;
    // No dialog and no parameters: the caption names the value.
    EXPECT_TRUE(ShowMacroDialog(plain, true, false, out, 0, false, {}, {}, {}));
    EXPECT_TRUE(out.startsWith(QStringLiteral("{#") + MacroRow(plain).MacroWideString + QStringLiteral(" -variablename <")))
        << out.toStdString();

    // A row with a dialog: the host runs its frame.
    const int dash = RowWithDefParam(QStringLiteral("-"), true);
    ASSERT_GE(dash, 0);
    // The frame slot must be filled for a dialog row; with an empty slot no frame can be made.
    MacroFrameSlot(MacroFrameClassOf(dash)) = [] { return new QWidget; };
    QStringList shown, madeVars;
    // Both values are captured by reference, so each step below changes the simulated answer
    // without installing the hook again. 1 accepts the dialog, and 2 stands for leaving it without
    // accepting.
    int answer = 2;
    QString backName;
    // Plays the modal dialog: it notes the parameters it was given, then fills in the result and
    // the variable name as a user would.
    MacroDialogHooks().RunHost = [&](TMacroDialogRun &Run) {
        shown << Run.Params;
        Run.ModalResult = answer;
        Run.VariableName = backName;
    };
    MacroDialogHooks().GetOrAddMacroVariable = [&](const QString &N, const QString &S, const QString &D) {
        madeVars << N + u'|' + S + u'|' + D;
        return true;
    };
    QStringList changed;
    MacroDialogHooks().VariableChanged = [&](const QString &N) { changed << N; };
    // A cancelled run also empties out, which still held the macro of the previous call, and makes
    // no variable.
    EXPECT_FALSE(ShowMacroDialog(dash, true, false, out, 0, false, {}, {}, QStringLiteral("abc")));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(madeVars.isEmpty());
    // Inside another macro a "-" row keeps its parameters as they are.
    answer = 1;
    EXPECT_TRUE(ShowMacroDialog(dash, false, true, out, 0, false, {}, {}, QStringLiteral("abc")));
    // The parameters reach the dialog without any addition.
    EXPECT_EQ(shown.last(), QStringLiteral("abc"));
    EXPECT_EQ(out, QStringLiteral("{#") + MacroRow(dash).MacroWideString + QStringLiteral(" abc}"));
    // A variable name coming back makes the variable.
    backName = QStringLiteral("sig");
    EXPECT_TRUE(ShowMacroDialog(dash, true, false, out, 0, false, {}, {}, QStringLiteral("abc")));
    // The caller gets only a reference to the variable; the macro text itself goes into the
    // variable's definition, as the next check shows.
    EXPECT_EQ(out, QStringLiteral("{{sig}}"));
    // One entry in total, so the accepted run without a name has made no variable.
    ASSERT_EQ(madeVars.size(), 1);
    EXPECT_EQ(madeVars.first(), QStringLiteral("sig|") + MacroRow(dash).MacroWideString + QStringLiteral("|{#") +
                                    MacroRow(dash).MacroWideString + QStringLiteral(" abc}"));
    // Listeners hear of the change once, and only for the run that made the variable.
    EXPECT_EQ(changed, QStringList{QStringLiteral("sig")});
    // The slot and the name hook are not among the things MenuEnv restores, so they are cleared by
    // hand.
    MacroFrameSlot(MacroFrameClassOf(dash)) = nullptr;
    PrepareVariableNameHook = nullptr;
}

TEST(MacroFileFilters, AnExtensionFindsItsFilterOrMakesOne)
{
    ScopedLanguage lang(EnglishBlock({{2070, "Text files (*.txt)|*.txt"},
                                      {2071, "Word documents (*.doc;*.docx)|*.doc;*.docx"},
                                      {2072, "Spreadsheets (*.xlsx)|*.xlsx"},
                                      {2077, "All files (*.*)|*.*"}}));
    // Without an extension the filter for all files is used.
    EXPECT_EQ(GetFileFilterForExt(QString()), QStringLiteral("All files (*.*)|*.*"));
    // The search ignores case and looks at each pattern of a filter, not just the first: docx is
    // the second one here.
    EXPECT_EQ(GetFileFilterForExt(QStringLiteral("DOCX")), QStringLiteral("Word documents (*.doc;*.docx)|*.doc;*.docx"));
    // An unknown extension gets a filter made from itself, with the first letter in upper case as
    // its caption.
    EXPECT_EQ(GetFileFilterForExt(QStringLiteral("xyz")), QStringLiteral("Xyz|*.xyz"));
    // Filters are joined by a bar, the same sign that separates caption and patterns within one
    // filter, so the parts have to stay in pairs.
    EXPECT_EQ(GetMacroFileFilter(27), QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"));
    // A row without files to choose has no filter at all.
    EXPECT_TRUE(GetMacroFileFilter(3).isEmpty());
}

TEST(MacroFrames, EachRowFindsItsFrameClassAndAnEmptySlotMakesNone)
{
    // An empty class means that the row has no dialog. Numbers such as -1 must give this too, not
    // read outside the table.
    const QList<std::pair<int, const char *>> cases = {
        {0, "TInputMForm"}, {29, "TMacroDlgText"}, {kCustomMacroEntry, "TMacroDlgText"}, {144, "TInsertForm"},
        {149, "TSetLevelForm"}, {116, ""}, {1, ""}, {150, ""}, {-1, ""}};
    for (const auto &[row, cls] : cases)
        EXPECT_EQ(MacroFrameClassOf(row), QString::fromLatin1(cls)) << row;
    // The row has a frame class, but nothing is registered for it yet, so the result is null and
    // callers have to check for it.
    EXPECT_EQ(CreateMacroFrame(0), nullptr);
    MacroFrameSlot(QStringLiteral("TInputMForm")) = [] { return new QWidget; };
    // The frame has no parent that would delete it, so the caller owns it.
    std::unique_ptr<QWidget> f(CreateMacroFrame(0));
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(CreateMacroFrame(200), nullptr);
    // Slots are shared by the whole program; one left filled would change what later tests see.
    MacroFrameSlot(QStringLiteral("TInputMForm")) = nullptr;
}

TEST_F(MenuEnv, TheRecordingToolWaitEndsWhenItsWindowCameAndWent)
{
    TMacroDialogHooks &h = MacroDialogHooks();
    // Counts the looks at the tool's window and so drives the simulation: looks 1 and 2 find
    // nothing, 3 to 5 find the window, 6 finds it gone.
    int polls = 0;
    QList<bool> openWhilePolled;
    h.StartRecording = [](TMacroDialogRun &) { return true; };
    // The tool's window shows on the third look and is gone on the sixth; it never signals.
    h.RecordingToolWindowExists = [&] {
        // Notes at each look whether the dialog counts as open, which has to hold for the whole
        // wait and end with it.
        openWhilePolled << MacroState().MacroDialogOpen;
        ++polls;
        return polls >= 3 && polls < 6;
    };
    // The tool gives no signal of its own, so only the window's disappearance can end the wait.
    // The misses at looks 1 and 2 must not be taken for that, as the window has not been seen yet.
    h.RecordingFinished = [] { return false; };
    int shown = 0;
    h.ShowMainWindow = [&] { ++shown; };
    h.ReadRecording = [](TMacroDialogRun &Run) { Run.Params = QStringLiteral("-file rec1"); };
    QStringList saved;
    h.SaveTempValues = [&](const QString &File) {
        saved << File;
        return true;
    };
    QString out;
    EXPECT_TRUE(ShowMacroDialog(133, true, false, out, 0, false, {}, {}, {}));
    // Exactly six looks: the wait ends on the first miss after the window was seen, neither
    // earlier nor later.
    EXPECT_EQ(polls, 6);
    EXPECT_EQ(openWhilePolled, QList<bool>(6, true));
    EXPECT_FALSE(MacroState().MacroDialogOpen);
    // The main window is brought back once, after the wait.
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(saved.size(), 1);
    // Only the file name is compared, as the folder depends on the system.
    EXPECT_TRUE(saved.first().endsWith(QStringLiteral("/NewMacroQOZVars.dat")));
    EXPECT_EQ(out, QStringLiteral("{#") + MacroRow(133).MacroWideString + QStringLiteral(" -file rec1}"));
    // Nothing recorded: no macro.
    polls = 0;
    // polls starts again from 0 for this run; left at 6 the window would never appear, since a
    // look has to fall between 3 and 5 to find it.
    h.ReadRecording = [](TMacroDialogRun &Run) { Run.Params.clear(); };
    EXPECT_FALSE(ShowMacroDialog(133, true, false, out, 0, false, {}, {}, {}));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(MenuEnv, RowsAndGroupsWithAPictureShowIt)
{
    MacroMenuEnvironment().ShowHiddenMacros = true;
    Build(AllKinds, false);
    // A row entry: in a group or at the top, not a sub-entry of the same number.
    auto findRow = [this](int Row) {
        QAction *found = nullptr;
        Walk(&Menu, [&](QAction *a, QMenu *parent) {
            // A group's own tag is negative, which sets it apart from a row that opens a sub-menu:
            // that one has its row number, and its sub-entries must not be found here.
            const bool inGroup = parent == &Menu || (parent->menuAction() && ObjectTag(parent->menuAction()) < 0);
            if (!found && inGroup && !a->isSeparator() && !a->menu() && ObjectTag(a) == Row)
                found = a;
        });
        return found;
    };
    // Rows with a picture of the menu images show it; other rows have none.
    for (int row : {0, 4, 6, 21, 48, 119, 133}) {
        // Names the row in a failure message, which the loop would otherwise leave open.
        SCOPED_TRACE(row);
        QAction *a = findRow(row);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->icon().isNull());
    }
    for (int row : {10, 29, 140}) {
        SCOPED_TRACE(row);
        QAction *a = findRow(row);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->icon().isNull());
    }
    for (int group : {1198, 1600}) {
        QAction *g = FindTag(&Menu, -group, true);
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(g->icon().isNull()) << group;
    }
    // This group has a picture in the ribbon but none in the menu; the two have separate sets.
    EXPECT_TRUE(FindTag(&Menu, -1623, true)->icon().isNull());
    // The picture is drawn: not an empty image.
    const QImage img = findRow(4)->icon().pixmap(16, 16).toImage();
    // An icon can be non-null and still be fully transparent. One pixel with some opacity is
    // enough, and both loops stop there.
    bool painted = false;
    for (int y = 0; y < img.height() && !painted; ++y)
        for (int x = 0; x < img.width() && !painted; ++x)
            painted = qAlpha(img.pixel(x, y)) > 0;
    EXPECT_TRUE(painted);
}

TEST_F(MenuEnv, TheCustomMacroEntryComesWithHiddenMacrosOnly)
{
    // Goes through all four combinations of hidden macros and required parameters. Only the first
    // decides whether the entry appears; it comes even when parameters are required.
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        MacroMenuEnvironment().ShowHiddenMacros = hidden;
        for (bool params : {false, true}) {
            Build(AllKinds, params);
            QAction *custom = FindTag(&Menu, kCustomMacroEntry, false);
            ASSERT_EQ(custom != nullptr, hidden) << params;
            // When the entry is rightly absent there is nothing more to check.
            if (!custom)
                continue;
            // The last entry of the other macros.
            QAction *group = FindTag(&Menu, -1620, true);
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->menu()->actions().last(), custom);
            // data() holds the caption without the hotkey mark that the visible text may carry.
            EXPECT_EQ(custom->data().toString(), QStringLiteral("Custom macro"));
        }
        // A fresh bar for each setting, so that nothing from the round before can be found.
        QToolBar bar;
        BuildMacroRibbonItems(&bar, [](QAction *) {}, &bar);
        QAction *button = nullptr;
        for (QAction *a : bar.findChildren<QAction *>())
            if (ObjectTag(a) == kCustomMacroEntry)
                button = a;
        ASSERT_EQ(button != nullptr, hidden);
        // This button's name ends with the tag itself, without the 1024 added for rows and without
        // a running number.
        if (button)
            EXPECT_EQ(button->objectName(), QStringLiteral("dxMacroButton%1").arg(kCustomMacroEntry));
    }
}

TEST_F(MenuEnv, ABuildAgainLeavesNoMenuOfTheOneBefore)
{
    Build(AllKinds, false);
    // Sub-menus are children of the menu, at any depth. QMenu::clear() removes their entries but
    // does not delete the menus, so a build that relied on it would make this number grow each
    // time.
    const qsizetype menus = Menu.findChildren<QMenu *>().size();
    // Makes sure that the comparison below is not between two empty results.
    ASSERT_GT(menus, 5);
    for (int i = 0; i < 3; ++i)
        Build(AllKinds, false);
    EXPECT_EQ(Menu.findChildren<QMenu *>().size(), menus);
    Build(1u << 1, false);
    // A smaller layout must also remove the sub-menus it no longer needs.
    EXPECT_LT(Menu.findChildren<QMenu *>().size(), menus);
}

// The form-control entries insert nothing until the editor can place such
// controls, so neither the menus nor the ribbon offer them before.
TEST_F(MenuEnv, FormControlEntriesComeOnlyWhenTheEditorCanPlaceThem)
{
    // Sub-item tags end in the digits of their row, so for row 96 the first entry is "3", "00",
    // "96" = 30096. The lower bound keeps out other tags that happen to end in 96.
    const auto ribbonHas96 = [] {
        QToolBar bar;
        BuildMacroRibbonItems(&bar, [](QAction *) {}, &bar);
        for (QAction *a : bar.findChildren<QAction *>())
            if (ObjectTag(a) % 100 == 96 && ObjectTag(a) >= 30000)
                return true;
        return false;
    };
    MacroMenuEnvironment().EmbeddedControlsReady = false;
    Build(AllKinds, false);
    // The whole sub-menu has to be missing, not just its entries.
    EXPECT_EQ(FindTag(&Menu, 96, true), nullptr);
    EXPECT_FALSE(ribbonHas96());
    // The rest of the form group stays.
    EXPECT_NE(FindTag(&Menu, 42, false), nullptr);
    MacroMenuEnvironment().EmbeddedControlsReady = true;
    // The setting is read on each build, so a menu built earlier does not change by itself.
    Build(AllKinds, false);
    QAction *controls = FindTag(&Menu, 96, true);
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->menu()->actions().size(), 5);
    EXPECT_TRUE(ribbonHas96());
}
