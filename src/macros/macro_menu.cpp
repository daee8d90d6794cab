/*
 * Turns compact layout strings into a macro menu or toolbar and gives back the text of the macro
 * that was picked. For the popup, BuildMacroMenuItems walks a layout recursively and
 * AddMacroMenuEntry makes each entry; TMacroPopup passes in click handlers that write
 * InsertString, which Run returns after the menu closes. The toolbar walks the same layout syntax
 * through TRibbonBuild, but reports clicks to a callback that tells entries apart by tag. Both
 * draw on the same tables, where a position serves as index and tag, and on the shared
 * MacroMenuEnvironment, which decides what is offered.
 */
#include "macros/macro_menu.h"

#include "macros/date_macros.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "ui/dpi_icons.h"
#include "ui/language.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace bvx
{

namespace
{
// Layout syntax: ">n" is a group captioned by text id n, "[...]" holds its content, "#n" is a
// macro row and "-" a separator. So ">1198[#7-#8#9]" is group 1198 with row 7, a separator, then
// rows 8 and 9. Groups nest, as 1600 does inside 1627.
const QString kFullLayout = QStringLiteral(
    ">1623[#11#140#148]>1627[#0-#134>1600[#41#42#43-#119#49#48#117#118]-#96-#93#80#103]"
    ">1626[#89#81#147-#78#95#130#131#98#126#127#138#22#5-#84#86#85]"
    ">1197[#40#105#145#94#92#15#65#2#3#1#26#149]>1199[#133-#6#21-#18#19#20-#23#25-]"
    ">1620[#10#104#53#4#17#24#83-#109#110#2147483646#2147483647]"
    ">1194[#29#30#69-#31#32#33-#34#35#106-#139#37#36#39#38#88#87]>1198[#7-#8#9]");
// Differs from the full layout in row 133, which stands after the last group instead of in group
// 1199 and so becomes a button directly on the bar.
const QString kRibbonLayout = QStringLiteral(
    ">1623[#11#140#148]>1627[#0-#134>1600[#41#42#43-#119#49#48#117#118]-#96-#93#80#103]"
    ">1626[#89#81#147-#78#95#130#131#98#126#127#138#22#5-#84#86#85]"
    ">1197[#40#105#145#94#92#15#65#2#3#1#26#149]>1199[#6#21-#18#19#20-#23#25-]"
    ">1620[#10#104#53#4#17#24#83-#109#110#2147483646#2147483647]"
    ">1194[#29#30#69-#31#32#33-#34#35#106-#139#37#36#39#38#88#87]>1198[#7-#8#9]#133");
// Used when only macros with parameters are wanted. AddMacroMenuEntry still drops each row here
// whose DefParam is empty, so the list may name more rows than the menu shows.
const QString kParamsLayout = QStringLiteral(
    ">1623[#11#140#148]>1627[#0-#134>1600[#41#42#43-#119#49#48#117#118]]>1197[#105#145#2#3]>1199[#6#21-#25-]"
    ">1620[#10#104#53#4#17#24-#109#110#2147483646#2147483647]>1194[#29#30-#31#32#33-#34#35#106-#37#36#39#38#88#87]"
    ">1198[#7-#8#9]");
// One group followed by rows that sit directly in the root menu.
const QString kEmbedLayout = QStringLiteral(
    ">1194[#29#30#69-#31#32#33-#34#35#106-#139#37#36#39#38#88#87]-#135#136-#104#3#4#24#25-#147#9#109#17#149");
// The embed layout without rows 24, 17 and 149, and with row 4 ahead of row 3.
const QString kEmbedOutputLayout = QStringLiteral(
    ">1194[#29#30#69-#31#32#33-#34#35#106-#139#37#36#39#38#88#87]-#135#136-#104#4#3#25-#147#9#109");

// An entry's position in its table is also its tag, and the click handlers look the macro up by
// it. Moving an entry therefore means adapting the handlers that compare with a fixed index.
struct TSubEntry {
    int Text;
    const char *Macro; // null: a separator (Text -1) or the entry that opens the dialog
};
// Must keep the length and order of the cloud table below: both are read with the same indexes,
// and index 7 opens the dialog in either case.
constexpr TSubEntry kDirectoryAD[8] = {{2000, "name"}, {2001, "mail"}, {2002, "mailNickname"},
                                       {2003, "telephoneNumber"}, {2004, "streetAddress"},
                                       {2005, "postalCode"}, {2006, "l"}, {2007, nullptr}};
constexpr TSubEntry kDirectoryCloud[8] = {{2000, "displayName"}, {2001, "mail"}, {2002, "mailNickname"},
                                          {2003, "businessPhones"}, {2004, "streetAddress"},
                                          {2005, "postalCode"}, {2006, "city"}, {2007, nullptr}};
// Separators take up an index too: "frommail" is entry 4 and "gender" entry 9, with separators at
// 3 and 8.
constexpr TSubEntry kMailData[10] = {{2322, "fromtitle"}, {2323, "fromfirstname"}, {2324, "fromlastname"},
                                     {-1, nullptr},       {2325, "frommail"},      {2326, "to"},
                                     {2327, "subject"},   {2328, "body"},          {-1, nullptr},
                                     {2329, "gender"}};
// Entry 10 opens the dialog; the Key handler tests for that number.
constexpr TSubEntry kKeys[11] = {{1553, "ENTER"}, {1551, "TAB"},  {1552, "ESC"},  {1564, "DEL"},
                                 {1550, "BKSP"},  {-1, nullptr},  {1559, "LEFT"}, {1561, "RIGHT"},
                                 {1560, "UP"},    {1562, "DOWN"}, {2007, nullptr}};
// Two null presets with different meanings: 17 is a separator, 21 the entry that opens the dialog.
constexpr const char *kDatePresets[22] = {
    "-f ddddd",   "-f dddddd", "-f dd'/'mm'/'yyyy", "-f m'/'d'/'yyyy", "-f dd. mmmm yyyy", "-f dd. mmmm",
    "-f mm'/'yyyy", "-f yyyy", "-f yy",            "-f mmmm",         "-f mm",            "-f m",
    "-f dd",      "-f d",      "-d",               "-w",              "-f dddd",          nullptr,
    "-f tt",      "-f hh:nn",  "-f hh:nn am/pm",   nullptr};
// Runs parallel to the presets: the text id of a remark shown in brackets after the sample date, 0
// for none. Presets 7 and 8, the two year formats, share remark 2410.
constexpr int kDateNotes[22] = {2415, 2416, 0, 0, 0, 0, 0, 2410, 2410, 0, 2413, 2414, 2411, 2412, 1292, 1293,
                                0,    0,    0, 0, 0, 0};
constexpr int kRow96Captions[5] = {1075, 1076, 1077, 1078, 1079};

// An id without a text shows as its number, such as "#1623", so the entry stays visible and can be
// traced.
QString Text(int Id)
{
    const QString s = AppLanguage().TranslateStr(Id);
    return s.isEmpty() ? QStringLiteral("#%1").arg(Id) : s;
}

// Menus read a single "&" as the hotkey mark, so "R&D" has to be passed as "R&&D" to show as
// written.
QString EscapeAmp(QString S)
{
    return S.replace(u'&', QStringLiteral("&&"));
}

// The hook is optional; without it the caption itself serves as the variable name.
QString Prepared(const QString &Caption)
{
    return PrepareVariableNameHook ? PrepareVariableNameHook(Caption) : Caption;
}

// Chosen anew at each call, not when the menu is built. A click after the sign-in state has
// changed takes its macro from the other table, at the same index.
const TSubEntry *DirectoryTable()
{
    return MacroMenuEnvironment().DirectorySignedIn ? kDirectoryCloud : kDirectoryAD;
}

bool RowOffered(int Row)
{
    // The range check has to come first, since MacroRow is indexed with Row below.
    if (Row < 0 || Row >= kMacroCount)
        return false;
    const TMacroMenuEnvironment &env = MacroMenuEnvironment();
    if (!MacroRow(Row).Visible && !env.ShowHiddenMacros)
        return false;
    if (Row == 89 && !env.MailAddInPresent)
        return false;
    if (Row == 96 && !env.EmbeddedControlsReady)
        return false;
    // With no AIReady callback set, these two rows count as not ready and are left out.
    if ((Row == 81 || Row == 147) && !(env.AIReady && env.AIReady(Row)))
        return false;
    return true;
}

// The hotkey letters taken so far in each menu of the build running (none
// outside a build): each caption gets its letter as it is added, so no
// entry's text is set twice.
QHash<QMenu *, QSet<QChar>> *gHotkeys = nullptr;
// Set on a sub-menu to remember the letter its caption took in the parent, so that DropSubMenu can
// give it back.
constexpr const char *kHotkeyProperty = "bvxHotkey";

// Caption with "&" before its first letter or digit still free in Parent;
// Taken receives that letter.
QString WithHotkey(QMenu *Parent, const QString &Caption, QChar *Taken = nullptr)
{
    if (!gHotkeys)
        return Caption;
    QSet<QChar> &used = (*gHotkeys)[Parent];
    for (int i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == u'&') {
            ++i; // an escaped "&&" or a hotkey of its own
            continue;
        }
        const QChar c = Caption[i].toLower();
        // Letters are compared in lower case. With "Date" already in the menu as "&Date",
        // "Directory" finds d taken and becomes "D&irectory".
        if (Caption[i].isLetterOrNumber() && !used.contains(c)) {
            used.insert(c);
            if (Taken)
                *Taken = c;
            QString s = Caption;
            s.insert(i, u'&');
            return s;
        }
    }
    // No free letter is left, so the entry goes without a hotkey.
    return Caption;
}

QMenu *AddSubMenu(QMenu *Parent, const QString &Caption)
{
    QChar taken;
    QMenu *m = Parent->addMenu(WithHotkey(Parent, Caption, &taken));
    if (!taken.isNull())
        m->setProperty(kHotkeyProperty, taken);
    return m;
}

// A sub-menu that stayed empty goes, and its letter is free again.
void DropSubMenu(QMenu *Parent, QMenu *Sub)
{
    // The set kept for Sub goes as well: it is keyed by address, and a menu created later could
    // get the same address and inherit its letters.
    if (gHotkeys) {
        const QChar taken = Sub->property(kHotkeyProperty).toChar();
        if (!taken.isNull())
            (*gHotkeys)[Parent].remove(taken);
        gHotkeys->remove(Sub);
    }
    Parent->removeAction(Sub->menuAction());
    delete Sub;
}

// Tag is what the click handler reads back to know which entry it was. The connection holds its
// own copy of Click, so the caller's handler set may go out of scope once the menu is built.
QAction *AddAction(QMenu *Parent, const QString &Caption, int Tag, const std::function<void(QAction *)> &Click)
{
    QAction *a = Parent->addAction(WithHotkey(Parent, Caption));
    SetObjectTag(a, Tag);
    // The caption as built, before the menu's hotkey letter is put in.
    a->setData(Caption);
    if (Click)
        QObject::connect(a, &QAction::triggered, a, [a, Click] { Click(a); });
    return a;
}

// Picture Index of the menu images ("MENU_ICON_<n>", themed), loaded once
// per name: menus are built again for every context menu.
QIcon MenuImage(int Index)
{
    if (Index < 0)
        return {};
    static QHash<QString, QIcon> cache;
    // The themed name is the cache key, so another theme gets its own pictures instead of those
    // loaded earlier. A name without any image is cached as an empty icon and not searched for
    // again.
    const QString name = ThemedIconName(QStringLiteral("MENU_ICON_%s%1").arg(Index));
    auto it = cache.find(name);
    if (it == cache.end()) {
        QIcon icon;
        for (int size : {16, 24, 32}) {
            const QImage img = LoadResIcon(name, size, 32);
            if (!img.isNull())
                icon.addPixmap(QPixmap::fromImage(img));
        }
        it = cache.insert(name, icon);
    }
    return *it;
}

// A group not listed yields -1, which MenuImage turns into an empty icon.
int MacroGroupImageIndexOf(int CaptionId)
{
    switch (CaptionId) {
    case 1198: return 1;
    case 1600: return 4;
    default: return -1;
    }
}

// A separator only after an entry (never first, never two in a row).
void AddSeparator(QMenu *Parent)
{
    const QList<QAction *> acts = Parent->actions();
    if (!acts.isEmpty() && !acts.last()->isSeparator())
        Parent->addSeparator();
}

// AddSeparator only looks at what is before it. When all entries after a separator are left out,
// it ends up last, and this removes it; an empty menu ends the loop.
void DropTrailingSeparators(QMenu *Menu)
{
    while (!Menu->actions().isEmpty() && Menu->actions().last()->isSeparator()) {
        QAction *a = Menu->actions().last();
        Menu->removeAction(a);
        delete a;
    }
}

// The tag given to each entry is its table index with separators counted. LastShortcut goes on the
// last entry, the one that opens the dialog where the table has one; 0 means no shortcut.
void FillSubEntries(QMenu *Sub, const TSubEntry *Table, int Count, const std::function<void(QAction *)> &Click,
                    int LastShortcut, bool SeparatorBeforeLast)
{
    for (int i = 0; i < Count; ++i) {
        if (Table[i].Text < 0) {
            AddSeparator(Sub);
            continue;
        }
        if (SeparatorBeforeLast && i == Count - 1)
            AddSeparator(Sub);
        QAction *a = AddAction(Sub, EscapeAmp(Text(Table[i].Text)), i, Click);
        if (i == Count - 1 && LastShortcut)
            a->setShortcut(QKeySequence(LastShortcut));
    }
}
} // namespace

// One object for the whole program, changed in place through this reference. It is read while a
// menu is built, so a change shows from the next build on.
TMacroMenuEnvironment &MacroMenuEnvironment()
{
    static TMacroMenuEnvironment env;
    return env;
}

// An unknown value falls back to the full layout. The reference is to a constant that outlives any
// menu build.
const QString &MacroMenuLayout(TMacroMenuLayout Layout)
{
    switch (Layout) {
    case mmlRibbon:
        return kRibbonLayout;
    case mmlParams:
        return kParamsLayout;
    case mmlEmbed:
        return kEmbedLayout;
    case mmlEmbedOutput:
        return kEmbedOutputLayout;
    case mmlFull:
    default:
        return kFullLayout;
    }
}

// 0 means no shortcut. For rows 40 and 110 the key goes on the dialog entry inside the sub-menu,
// because an entry that only opens a sub-menu runs nothing.
int MacroShortCutOf(int Row)
{
    switch (Row) {
    case 0: return Qt::CTRL | Qt::Key_M;
    case 6: return Qt::CTRL | Qt::Key_E;
    case 10: return Qt::CTRL | Qt::Key_I;
    case 11: return Qt::CTRL | Qt::Key_D;
    case 18: return Qt::CTRL | Qt::Key_R;
    case 19: return Qt::CTRL | Qt::Key_O;
    case 25: return Qt::CTRL | Qt::Key_L;
    case 40: return Qt::CTRL | Qt::Key_K;
    case 110: return Qt::CTRL | Qt::Key_G;
    case 132: return Qt::CTRL | Qt::Key_T;
    default: return 0;
    }
}

int MacroImageIndexOf(int Row)
{
    switch (Row) {
    case 0: return 5;
    case 4: return 15;
    case 6: return 17;
    case 21: return 16;
    case 44: return 38;
    case 45: return 35;
    case 46: return 37;
    case 48: return 34;
    case 119: return 36;
    case 133: return 33;
    default: return -1;
    }
}

int MacroRibbonImageOf(int Row)
{
    return Row == 133 ? 64 : -1;
}

// Takes the positive caption id. Group tags hold it negated, so callers pass the tag with its sign
// turned.
int MacroGroupRibbonImageOf(int CaptionId)
{
    switch (CaptionId) {
    case 1194: return 58;
    case 1197: return 57;
    case 1198: return 61;
    case 1199: return 60;
    case 1620: return 63;
    case 1623: return 56;
    case 1626: return 62;
    case 1627: return 59;
    default: return -1;
    }
}

// AllowedKinds has one bit per macro kind: group 1600 needs kind 7, which is bit value 128. Groups
// not listed are let through here and disappear later if none of their entries is allowed.
bool IsMacroGroupAllowed(int CaptionId, TQozMacroTypes AllowedKinds)
{
    auto has = [AllowedKinds](int Kind) { return (AllowedKinds & (1u << Kind)) != 0; };
    switch (CaptionId) {
    case 1600: return has(7);
    case 1622: return has(2);
    case 1624: return has(3);
    default: return true;
    }
}

// Returns a menu only for a group, so that the layout walk can fill it. Rows return null, even
// those that get a sub-menu here, because their entries come from tables and not from the layout.
QMenu *AddMacroMenuEntry(QMenu *Parent, int Number, bool IsGroup, TQozMacroTypes AllowedKinds, bool NeedParams,
                         const TMacroMenuHandlers &H)
{
    if (Number < 0)
        return nullptr;
    if (IsGroup) {
        if (!IsMacroGroupAllowed(Number, AllowedKinds))
            return nullptr;
        const QString caption = Text(Number);
        QMenu *group = AddSubMenu(Parent, caption);
        group->setIcon(MenuImage(MacroGroupImageIndexOf(Number)));
        // Groups carry the negated caption id, such as -1623, which keeps them apart from row
        // numbers.
        SetObjectTag(group->menuAction(), -Number);
        group->menuAction()->setData(caption);
        return group;
    }
    const TMacroMenuEnvironment &env = MacroMenuEnvironment();
    // This entry and the variables entry are handled before RowOffered, because their numbers are
    // not rows of the macro table and would be refused there.
    if (Number == kCustomMacroEntry) {
        if (env.ShowHiddenMacros)
            AddAction(Parent, QStringLiteral("Custom macro"), kCustomMacroEntry, H.Macro);
        return nullptr;
    }
    if (Number == kMacroVariablesEntry) {
        // A missing callback counts as an empty list, and an empty list gives no sub-menu at all.
        const QStringList names = env.GlobalVariableNames ? env.GlobalVariableNames() : QStringList();
        if (NeedParams || names.isEmpty())
            return nullptr;
        QMenu *sub = AddSubMenu(Parent, Text(3747));
        SetObjectTag(sub->menuAction(), kMacroVariablesEntry);
        for (const QString &n : names)
            AddAction(sub, EscapeAmp(n), 0, H.Variable);
        return nullptr;
    }
    if (!RowOffered(Number))
        return nullptr;
    const MacroDataRec &rec = MacroRow(Number);
    // The row's kind must have its bit set: kind 5 is offered only if AllowedKinds contains 32.
    if (!(AllowedKinds & (1u << rec.MacroType)))
        return nullptr;
    if (NeedParams && rec.DefParam.isEmpty())
        return nullptr;
    const QString caption = EscapeAmp(Text(MacroCaptionIdOf(Number)));
    // Rows with ready-made choices. When parameters are required they are plain entries that go
    // through the Macro handler like any other row.
    static const QSet<int> withSubMenu = {5, 89, 96, 40, 110};
    if (NeedParams || !withSubMenu.contains(Number)) {
        QAction *a = AddAction(Parent, caption, Number, H.Macro);
        a->setIcon(MenuImage(MacroImageIndexOf(Number)));
        if (const int key = MacroShortCutOf(Number))
            a->setShortcut(QKeySequence(key));
        return nullptr;
    }
    if (Number == 110) {
        // With no values stored, row 110 is a single entry that opens the dialog. Otherwise the
        // names are listed without regard to case, and the dialog entry follows after a separator
        // and takes over the shortcut.
        QStringList names = MacroState().TempMacroValues.keys();
        if (names.isEmpty()) {
            AddAction(Parent, caption, Number, H.Macro)->setShortcut(QKeySequence(MacroShortCutOf(110)));
            return nullptr;
        }
        std::sort(names.begin(), names.end(), [](const QString &A, const QString &B) {
            return A.compare(B, Qt::CaseInsensitive) < 0;
        });
        QMenu *sub = AddSubMenu(Parent, caption);
        SetObjectTag(sub->menuAction(), Number);
        // The tag is 0 for each name; the handler takes the name from the caption kept in the
        // action's data.
        for (const QString &n : names)
            AddAction(sub, EscapeAmp(n), 0, H.TempValue);
        sub->addSeparator();
        AddAction(sub, Text(2007), Number, H.Macro)->setShortcut(QKeySequence(MacroShortCutOf(110)));
        return nullptr;
    }
    QMenu *sub = AddSubMenu(Parent, caption);
    SetObjectTag(sub->menuAction(), Number);
    switch (Number) {
    case 5:
        // The count of 8 holds for both directory tables.
        FillSubEntries(sub, DirectoryTable(), 8, H.DirectoryField, 0, true);
        break;
    case 89:
        FillSubEntries(sub, kMailData, 10, H.MailData, 0, false);
        break;
    case 40:
        FillSubEntries(sub, kKeys, 11, H.Key, MacroShortCutOf(40), true);
        break;
    case 96:
        for (int i = 0; i < 5; ++i)
            AddAction(sub, Text(kRow96Captions[i]), i, H.Row96);
        break;
    }
    return nullptr;
}

// Handles one bracket level. Pos is shared with the recursive calls: a nested call consumes
// everything up to and including its "]", and the caller goes on right after it.
void BuildMacroMenuLevel(QMenu *Parent, const QString &Layout, int &Pos, TQozMacroTypes AllowedKinds,
                         bool NeedParams, const TMacroMenuHandlers &H)
{
    qint64 pending = -1;
    bool pendingGroup = false;
    QMenu *lastGroup = nullptr;
    // A number is complete only when the next symbol arrives, so each symbol first flushes the
    // number before it. With nothing pending lastGroup becomes null, so a "[" cannot attach to an
    // earlier group.
    auto flush = [&] {
        if (pending >= 0)
            lastGroup = AddMacroMenuEntry(Parent, int(pending), pendingGroup, AllowedKinds, NeedParams, H);
        else
            lastGroup = nullptr;
        pending = -1;
    };
    while (Pos < Layout.size()) {
        const QChar c = Layout[Pos++];
        if (c.isDigit()) {
            // Builds the number digit by digit: 1, 16, 162, 1623.
            pending = (pending < 0 ? 0 : pending) * 10 + c.digitValue();
        } else if (c == u'#' || c == u'>') {
            flush();
            // Set only after the flush, which still needs the kind of the number before: in
            // "#134>1600" row 134 must be added as a row, not as a group.
            pendingGroup = c == u'>';
        } else if (c == u'[') {
            flush();
            QMenu *group = lastGroup;
            if (group) {
                BuildMacroMenuLevel(group, Layout, Pos, AllowedKinds, NeedParams, H);
                DropTrailingSeparators(group);
                // None of the group's entries was offered, so the group is taken out rather than
                // shown empty.
                if (group->actions().isEmpty())
                    DropSubMenu(Parent, group);
            } else {
                // A group left out: skip its entries.
                QMenu skip;
                // The skipped part must still be read to its matching "]", or its entries would
                // land in Parent. With no kind allowed, its ordinary rows are refused, and
                // whatever else is made goes with the temporary menu.
                BuildMacroMenuLevel(&skip, Layout, Pos, 0, NeedParams, H);
                if (gHotkeys)
                    gHotkeys->remove(&skip);
            }
            lastGroup = nullptr;
        } else if (c == u']') {
            flush();
            return;
        } else if (c == u'-') {
            flush();
            AddSeparator(Parent);
        }
    }
    // The last number of a layout has no symbol after it: without this flush the closing "#109" of
    // the embed layout for output would be lost.
    flush();
}

// Builds the menu anew in Root, whose previous content is discarded. An explicit Layout wins; an
// empty one selects the parameter or the full layout by NeedParams.
void BuildMacroMenuItems(QMenu *Root, TQozMacroTypes AllowedKinds, bool NeedParams, const QString &Layout,
                         const TMacroMenuHandlers &Handlers)
{
    // The sub-menus of the build before are the root's children: they go
    // with their entries, so that menus built again and again do not pile up.
    QList<QMenu *> old;
    // Collected before the clear, since the actions that lead to the menus are gone afterwards. A
    // menu that belongs to someone else is not deleted.
    for (QAction *a : Root->actions())
        if (a->menu() && a->menu()->parent() == Root)
            old << a->menu();
    Root->clear();
    qDeleteAll(old);
    const QString &layout =
        !Layout.isEmpty() ? Layout : MacroMenuLayout(NeedParams ? mmlParams : mmlFull);
    int pos = 0;
    QHash<QMenu *, QSet<QChar>> hotkeys;
    // Points to a local table, so it must be null again before this function returns, and only one
    // build may run at a time.
    gHotkeys = &hotkeys;
    BuildMacroMenuLevel(Root, layout, pos, AllowedKinds, NeedParams, Handlers);
    gHotkeys = nullptr;
    DropTrailingSeparators(Root);
}

// ---------------------------------------------------------------- ribbon

namespace
{
// State of one toolbar build. In its methods a null Parent stands for the bar itself. It may end
// with the build, because each connection keeps its own copy of Click.
struct TRibbonBuild {
    QToolBar *Bar;
    std::function<void(QAction *)> Click;
    // Parent of the actions placed directly on the bar; BuildMacroRibbonItems relies on it to know
    // which of them to delete.
    QObject *Owner;
    std::function<QIcon(int)> Image;
    int Counter = 0;

    QIcon Picture(int Index) const { return Index >= 0 && Image ? Image(Index) : QIcon(); }

    // The running counter keeps names distinct, and the sign of the tag is dropped: the first
    // group, tag -1623, is named "dxMacroGroup1623_0". Later cleaning and picture changes find the
    // objects by the start of these names.
    QString Name(const char *Kind, int Tag)
    {
        QString n = QStringLiteral("%1%2_%3").arg(QLatin1String(Kind)).arg(std::abs(qint64(Tag))).arg(Counter++);
        return n.replace(u'-', u'_');
    }

    // The tag of entry Index of a row's sub-item: the digits "3", the entry's
    // two-digit index and the row, written one after the other (entry 5 of
    // row 40 is 30540, entry 0 of row 5 is 3005).
    static int SubEntryTag(int Row, int Index)
    {
        return QStringLiteral("3%1%2").arg(Index, 2, 10, QLatin1Char('0')).arg(Row).toInt();
    }

    QAction *Button(QMenu *Parent, const QString &Caption, int Tag, int Shortcut)
    {
        auto *a = new QAction(Caption, Parent ? static_cast<QObject *>(Parent) : Owner);
        a->setObjectName(Name("dxMacroButton", Tag));
        SetObjectTag(a, Tag);
        if (Shortcut)
            a->setShortcut(QKeySequence(Shortcut));
        if (Click)
            QObject::connect(a, &QAction::triggered, a, [a, c = Click] { c(a); });
        // A plain row's tag is the row plus 1024, so row 133 has 1157. Sub-entry tags start at
        // 3005, and the upper limit keeps them from being taken for rows.
        if (const int image = Tag >= 1024 && Tag < 3000 ? MacroRibbonImageOf(Tag - 1024) : -1;
            image >= 0)
            a->setIcon(Picture(image));
        if (Parent)
            Parent->addAction(a);
        else
            Bar->addAction(a);
        return a;
    }

    // A group inside a menu is an ordinary sub-menu. On the bar it needs a tool button that opens
    // the menu at once when pressed.
    QMenu *Group(QMenu *Parent, const QString &Caption, int Tag)
    {
        auto *menu = new QMenu(Caption, Parent ? static_cast<QWidget *>(Parent) : Bar);
        menu->setObjectName(Name("dxMacroGroup", Tag));
        SetObjectTag(menu->menuAction(), Tag);
        if (Parent) {
            Parent->addMenu(menu);
        } else {
            auto *b = new QToolButton(Bar);
            // Button and menu share one name, so a rebuild finds both by the same prefix.
            b->setObjectName(menu->objectName());
            b->setText(Caption);
            // The caption for a bar that shows pictures only.
            b->setToolTip(Caption);
            b->setMenu(menu);
            b->setPopupMode(QToolButton::InstantPopup);
            // Drawn as the bar's own buttons: picture, caption under it.
            b->setAutoRaise(true);
            b->setToolButtonStyle(Bar->toolButtonStyle());
            b->setIconSize(Bar->iconSize());
            // Later changes to the bar's style or icon size are passed on, as the button takes its
            // settings from the bar only once above.
            QObject::connect(Bar, &QToolBar::toolButtonStyleChanged, b,
                             &QToolButton::setToolButtonStyle);
            QObject::connect(Bar, &QToolBar::iconSizeChanged, b, &QToolButton::setIconSize);
            // Turns tag -1623 back into caption id 1623, which gives picture 56.
            b->setIcon(Picture(MacroGroupRibbonImageOf(-Tag)));
            SetObjectTag(b, Tag);
            Bar->addWidget(b);
        }
        return menu;
    }

    // Toolbar counterpart of FillSubEntries. Row and index are both packed into the tag, because
    // one Click callback serves all entries and has no other way to tell the tables apart.
    void SubTable(QMenu *Parent, int Row, const TSubEntry *Table, int Count, bool SeparatorBeforeLast, int LastKey)
    {
        QMenu *sub = Group(Parent, GetMacroDisplayText(Row, QString()), Row + 1024);
        for (int i = 0; i < Count; ++i) {
            if (Table[i].Text < 0) {
                AddSeparator(sub);
                continue;
            }
            if (SeparatorBeforeLast && i == Count - 1)
                AddSeparator(sub);
            Button(sub, Text(Table[i].Text), SubEntryTag(Row, i), i == Count - 1 ? LastKey : 0);
        }
    }

    // Adds one row, as a button or as a sub-menu of ready-made choices. Numbers that are not
    // offered add nothing.
    void Entry(QMenu *Parent, int Number)
    {
        if (Number == kMacroVariablesEntry)
            return;
        if (Number == kCustomMacroEntry) {
            if (!MacroMenuEnvironment().ShowHiddenMacros)
                return;
            auto *a = Button(Parent, QStringLiteral("Custom macro"), kCustomMacroEntry, 0);
            // Replaces the counted name with a fixed one that does not depend on how many entries
            // were built before.
            a->setObjectName(QStringLiteral("dxMacroButton%1").arg(kCustomMacroEntry));
            return;
        }
        if (Number < 0 || Number >= kMacroCount ||
            (!MacroRow(Number).Visible && !MacroMenuEnvironment().ShowHiddenMacros) ||
            (Number == 96 && !MacroMenuEnvironment().EmbeddedControlsReady))
            return;
        switch (Number) {
        case 5:
            SubTable(Parent, 5, DirectoryTable(), 8, true, 0);
            return;
        case 40:
            SubTable(Parent, 40, kKeys, 11, true, MacroShortCutOf(40));
            return;
        case 89:
            SubTable(Parent, 89, kMailData, 10, false, 0);
            return;
        case 96: {
            QMenu *sub = Group(Parent, GetMacroDisplayText(96, QString()), 96 + 1024);
            for (int i = 0; i < 5; ++i)
                Button(sub, Text(kRow96Captions[i]), SubEntryTag(96, i), 0);
            return;
        }
        default:
            Button(Parent, GetMacroDisplayText(Number, QString()), Number + 1024, MacroShortCutOf(Number));
        }
    }

    // Same walk as BuildMacroMenuLevel, but groups are not filtered by kind: each one is created,
    // so there is no bracket content to skip.
    void Level(QMenu *Parent, const QString &Layout, int &Pos)
    {
        qint64 pending = -1;
        bool pendingGroup = false;
        QMenu *lastGroup = nullptr;
        auto flush = [&] {
            lastGroup = nullptr;
            if (pending >= 0) {
                if (pendingGroup)
                    lastGroup = Group(Parent, Text(int(pending)), -int(pending));
                else
                    Entry(Parent, int(pending));
            }
            pending = -1;
        };
        while (Pos < Layout.size()) {
            const QChar c = Layout[Pos++];
            if (c.isDigit()) {
                pending = (pending < 0 ? 0 : pending) * 10 + c.digitValue();
            } else if (c == u'#' || c == u'>') {
                flush();
                pendingGroup = c == u'>';
            } else if (c == u'[') {
                flush();
                if (lastGroup) {
                    Level(lastGroup, Layout, Pos);
                    DropTrailingSeparators(lastGroup);
                }
            } else if (c == u']') {
                flush();
                return;
            } else if (c == u'-') {
                // Menus go through AddSeparator, which avoids leading and double separators; the
                // bar gets its separator as the layout has it.
                flush();
                if (Parent)
                    AddSeparator(Parent);
                else
                    Bar->addSeparator();
            }
        }
        // The ribbon layout ends in "#133", and this is where that button gets made.
        flush();
    }
};
} // namespace

// Empties the bar before filling it again. Owner receives the actions placed directly on the bar;
// without one, the bar owns them.
void BuildMacroRibbonItems(QToolBar *Bar, const std::function<void(QAction *)> &Click, QObject *Owner,
                           const std::function<QIcon(int ImageIndex)> &Image)
{
    if (!Bar)
        return;
    for (QAction *a : Bar->actions()) {
        Bar->removeAction(a);
        // Actions with another parent are only taken off the bar, since their owner may still use
        // them.
        if (a->parent() == Bar || a->parent() == Owner)
            delete a;
    }
    // The name prefix limits the deletion to this builder's buttons, leaving the toolbar's own
    // child buttons alone.
    for (QToolButton *b : Bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (b->objectName().startsWith(QLatin1String("dxMacro")))
            delete b;
    // The top groups' menus belong to the bar, not to their buttons.
    for (QMenu *m : Bar->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        if (m->objectName().startsWith(QLatin1String("dxMacroGroup")))
            delete m;
    TRibbonBuild build{Bar, Click, Owner ? Owner : Bar, Image};
    int pos = 0;
    build.Level(nullptr, MacroMenuLayout(mmlRibbon), pos);
}

// Exchanges the pictures in place, for instance for another icon set, so that buttons, menus and
// connections stay as they are.
void SetMacroRibbonImages(QToolBar *Bar, const std::function<QIcon(int ImageIndex)> &Image)
{
    if (!Bar || !Image)
        return;
    for (QToolButton *b : Bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (b->objectName().startsWith(QLatin1String("dxMacroGroup")))
            if (const int image = MacroGroupRibbonImageOf(-ObjectTag(b)); image >= 0)
                b->setIcon(Image(image));
    // Rows at the top belong to the build's owner, the others to their menus.
    const QList<QAction *> actions = Bar->actions() + Bar->findChildren<QAction *>();
    // An action owned by the bar occurs in both lists and simply gets the same picture twice.
    for (QAction *a : actions)
        if (a->objectName().startsWith(QLatin1String("dxMacroButton")) && ObjectTag(a) >= 1024 &&
            ObjectTag(a) < 3000)
            if (const int image = MacroRibbonImageOf(ObjectTag(a) - 1024); image >= 0)
                a->setIcon(Image(image));
}

// ---------------------------------------------------------------- captions

QString GetMacroDisplayText(int Row, const QString &Occurrence)
{
    if (Row < 0 || Row >= kMacroCount)
        return {};
    QString caption = Text(MacroCaptionIdOf(Row));
    // Only these two rows show which value they refer to: the name found in Occurrence is added in
    // quotes, so several uses of the same macro can be told apart.
    if ((Row == 109 || Row == 110) && !Occurrence.isEmpty()) {
        QString body = RemoveVariableNameOption(Occurrence);
        body = RemoveMacroOption(body, QStringLiteral(" -embeddata "));
        // Either brace is removed only if present, so the text may come with or without its "{#"
        // and "}".
        if (body.startsWith(QLatin1String("{#")))
            body = body.mid(2);
        if (body.endsWith(u'}'))
            body.chop(1);
        const QString params = MacroParamsOf(body);
        const QStringList names = Row == 109 ? QStringList{QStringLiteral(" -name"), QStringLiteral(" -content"),
                                                           QStringLiteral(" -output")}
                                             : QStringList{QStringLiteral(" -name")};
        // The option names begin with a blank, so one is put in front for an option that opens the
        // parameters to match too.
        const QString name = ParseMacroOptions(u' ' + params, names, QStringLiteral("name")).value(QStringLiteral("name"));
        if (!name.isEmpty())
            caption += QStringLiteral(" \"") + name + u'"';
    }
    // A user's value holds no menu hotkey.
    return EscapeAmp(caption);
}

int GetDirectoryFieldTextId(int Index)
{
    return Index >= 0 && Index < 8 ? DirectoryTable()[Index].Text : -1;
}

// Empty for an index out of range and for entry 7, which has no macro. Index 1 with a variable
// name gives "mail -variablename " followed by the prepared caption.
QString GetDirectoryFieldMacro(int Index, bool WithVariableName)
{
    if (Index < 0 || Index >= 8 || !DirectoryTable()[Index].Macro)
        return {};
    QString s = QString::fromLatin1(DirectoryTable()[Index].Macro);
    if (WithVariableName)
        s += QStringLiteral(" -variablename ") + Prepared(Text(DirectoryTable()[Index].Text));
    return s;
}

// -1 stands both for an index out of range and for the separators at 3 and 8.
int GetMailDataFieldTextId(int Position)
{
    return Position >= 0 && Position < 10 ? kMailData[Position].Text : -1;
}

QString GetMailDataFieldMacro(int Position)
{
    if (Position < 0 || Position >= 10 || !kMailData[Position].Macro)
        return {};
    return QString::fromLatin1(kMailData[Position].Macro) + QStringLiteral(" -variablename ") +
           Prepared(Text(kMailData[Position].Text));
}

// A separator is reported as "-" and an index out of range as an empty string.
QString GetKeyItemCaption(int Index)
{
    if (Index < 0 || Index >= 11)
        return {};
    return kKeys[Index].Text < 0 ? QStringLiteral("-") : Text(kKeys[Index].Text);
}

// Empty for the separator at 5 and the dialog entry at 10, as well as outside the table.
QString GetKeyItemMacro(int Index)
{
    if (Index < 0 || Index >= 11 || !kKeys[Index].Macro)
        return {};
    return QString::fromLatin1(kKeys[Index].Macro) + QStringLiteral(" -variablename ") + Prepared(Text(kKeys[Index].Text));
}

QString GetDateTimePreset(int Index)
{
    return Index >= 0 && Index < 22 && kDatePresets[Index] ? QString::fromLatin1(kDatePresets[Index]) : QString();
}

QString GetDateTimePresetCaption(int Index)
{
    if (Index < 0 || Index >= 22)
        return {};
    // Has to precede the null test, since entry 21 has no preset either and would come out as a
    // separator.
    if (Index == 21)
        return Text(2007);
    if (!kDatePresets[Index])
        return QStringLiteral("-");
    // The caption is the current date or time in the preset's own format, so the user picks by
    // example. Preset 7 shows the year with remark 2410 in brackets.
    QString value = FormatMacroDateTime(GetDateTimePreset(Index), QString(), NowDays());
    if (kDateNotes[Index])
        value += QStringLiteral(" (") + Text(kDateNotes[Index]) + u')';
    return value;
}

// Gives captions by row and entry index without building a menu. Rows without ready-made choices,
// separators of the directory and mail tables, and indexes out of range give an empty string.
QString GetMacroSubItemCaption(int Row, int Index)
{
    switch (Row) {
    case 5: return GetDirectoryFieldTextId(Index) >= 0 ? Text(GetDirectoryFieldTextId(Index)) : QString();
    case 11: return GetDateTimePresetCaption(Index);
    case 40: return GetKeyItemCaption(Index);
    case 89: return GetMailDataFieldTextId(Index) >= 0 ? Text(GetMailDataFieldTextId(Index)) : QString();
    case 96: return Index >= 0 && Index < 5 ? Text(kRow96Captions[Index]) : QString();
    default: return {};
    }
}

// ---------------------------------------------------------------- popup

TMacroPopup::TMacroPopup() : fPopup(new QMenu)
{
    fPopup->setObjectName(QStringLiteral("MacroPopup"));
}

// The menu was created without a parent, so nothing else deletes it.
TMacroPopup::~TMacroPopup()
{
    delete fPopup;
}

// Created on first use and shared by all callers, along with its mode fields and InsertString;
// each Get call sets the modes it needs before showing the menu.
TMacroPopup &MacroPopup()
{
    static TMacroPopup popup;
    return popup;
}

namespace
{
// The data holds the caption without the hotkey letter. The action's text is only a fallback for
// actions that were not made by AddAction.
QString BuiltCaption(QAction *A)
{
    const QVariant v = A->data();
    return v.isValid() ? v.toString() : A->text();
}

QString RowName(int Row)
{
    return Row >= 0 && Row < kMacroCount ? MacroRow(Row).MacroWideString : QString();
}

QString Dialog(int Row, bool InEmbed, bool OuterEmbed, const QString &VarName, const QString &Params)
{
    QString out;
    ShowMacroDialog(Row, !InEmbed, InEmbed, out, 0, OuterEmbed, QString(), VarName, Params);
    return out;
}
} // namespace

void TMacroPopup::MacroClick(QAction *A)
{
    const int row = ObjectTag(A);
    // When embedding, a row whose DefParam is "-" needs no dialog: its macro is inserted at once
    // with %[%value%]% as the parameter.
    if (OuterEmbedMode && row >= 0 && row < kMacroCount && MacroRow(row).DefParam == QLatin1String("-")) {
        InsertString = QStringLiteral("{#") + RowName(row) + QStringLiteral(" %[%value%]%}");
        return;
    }
    InsertString = Dialog(row, InMacroEmbed, OuterEmbedMode, VarName, Params);
}

// The lambdas hold this and read the mode fields at the moment of the click, so the popup object
// must outlive the actions. The menu is its own member, which ensures that.
TMacroMenuHandlers TMacroPopup::Handlers()
{
    TMacroMenuHandlers h;
    h.Macro = [this](QAction *A) { MacroClick(A); };
    h.Variable = [this](QAction *A) {
        // The stored caption is still escaped, so "R&&D" is turned back into "R&D" to give
        // {{R&D}}.
        InsertString = QStringLiteral("{{") + QString(BuiltCaption(A)).replace(QStringLiteral("&&"), QStringLiteral("&")) +
                       QStringLiteral("}}");
    };
    h.TempValue = [this](QAction *A) {
        const QString name = QString(BuiltCaption(A)).replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (name.isEmpty()) {
            InsertString = Dialog(110, InMacroEmbed, OuterEmbedMode, VarName, Params);
            return;
        }
        // The name is used twice, as the macro's parameter and, once prepared, as the variable
        // name.
        InsertString = QStringLiteral("{#") + RowName(110) + u' ' + name + QStringLiteral(" -variablename ") +
                       Prepared(name) + u'}';
    };
    h.Key = [this](QAction *A) {
        const int i = ObjectTag(A);
        InsertString = i == 10 ? Dialog(40, InMacroEmbed, OuterEmbedMode, VarName, Params)
                               : QStringLiteral("{#") + GetKeyItemMacro(i) + u'}';
    };
    h.DateTime = [this](QAction *A) {
        const int i = ObjectTag(A);
        // Entry 7 gives "{#datetime -f yyyy}"; 21 asks for a format in the dialog.
        InsertString = i == 21 ? Dialog(11, InMacroEmbed, OuterEmbedMode, VarName, Params)
                               : QStringLiteral("{#datetime ") + GetDateTimePreset(i) + u'}';
    };
    h.DirectoryField = [this](QAction *A) {
        const int i = ObjectTag(A);
        InsertString = i == 7 ? Dialog(5, InMacroEmbed, OuterEmbedMode, VarName, Params)
                              : QStringLiteral("{#adldap ") + GetDirectoryFieldMacro(i, true) + u'}';
    };
    h.MailData = [this](QAction *A) {
        const QString m = GetMailDataFieldMacro(ObjectTag(A));
        // The mail table has no dialog entry of its own, so the dialog is the fallback when an
        // index yields no macro.
        InsertString = m.isEmpty() ? Dialog(89, InMacroEmbed, OuterEmbedMode, VarName, Params)
                                   : QStringLiteral("{#olmaildata ") + m + u'}';
    };
    return h;
}

// Shows the menu and returns what the clicked entry's handler wrote. InsertString is cleared
// first, so a menu closed without a choice gives an empty string and not the previous text.
QString TMacroPopup::Run(const QPoint &PopupPos)
{
    InsertString.clear();
    QAction *chosen = ChooseEntry ? ChooseEntry(fPopup) : fPopup->exec(PopupPos);
    // exec triggers the chosen action itself, whereas ChooseEntry only returns it, so here it has
    // to be triggered by hand.
    if (ChooseEntry && chosen)
        chosen->trigger();
    // Events still waiting are handled before the result is read, so text set by one of them is
    // not missed.
    QCoreApplication::processEvents();
    QString out = InsertString;
    InsertString.clear();
    return out;
}

// Returns false with an empty Result when nothing was picked or the dialog delivered no text. The
// mode fields must be set before Run, since the handlers read them on the click.
bool TMacroPopup::GetMacroString(const QPoint &PopupPos, TQozMacroTypes AllowedTypes, QString &Result, bool,
                                 bool AInMacroEmbed, const QString &AVarName, bool NeedParams)
{
    OuterEmbedMode = false;
    InMacroEmbed = AInMacroEmbed;
    VarName = AVarName;
    BuildMacroMenuItems(fPopup, AllowedTypes, NeedParams, QString(), Handlers());
    Result = Run(PopupPos);
    return !Result.isEmpty();
}

bool TMacroPopup::GetEmbedString(const QPoint &PopupPos, bool OutputOnly, QString &Result)
{
    InMacroEmbed = true;
    OuterEmbedMode = true;
    // Kinds 0 to 7 without kind 4.
    const TQozMacroTypes kinds = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7);
    BuildMacroMenuItems(fPopup, kinds, false, MacroMenuLayout(OutputOnly ? mmlEmbedOutput : mmlEmbed), Handlers());
    Result = Run(PopupPos);
    return !Result.isEmpty();
}

bool TMacroPopup::GetInnerMacroString(const QPoint &PopupPos, QAction *ManualItem, QString &Result, QAction *EditItem)
{
    OuterEmbedMode = false;
    InMacroEmbed = true;
    // Kinds 1, 2, 5 and 6. Kind 7 is missing, so group 1600 is refused and its bracket content
    // skipped.
    const TQozMacroTypes kinds = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6);
    BuildMacroMenuItems(fPopup, kinds, false, QString(), Handlers());
    QAction *first = fPopup->actions().isEmpty() ? nullptr : fPopup->actions().first();
    // The caller's items go to the top, inserted from the bottom up: with both given the order is
    // EditItem, ManualItem, separator, then the macros. A lone ManualItem in an otherwise empty
    // menu gets no separator.
    if (EditItem || (ManualItem && first))
        first = fPopup->insertSeparator(first);
    if (ManualItem)
        fPopup->insertAction(first, ManualItem), first = ManualItem;
    if (EditItem)
        fPopup->insertAction(first, EditItem);
    Result = Run(PopupPos);
    // Both items stay the caller's property and are taken out again after use. No handler here
    // writes text for them, so picking one leaves Result empty and the caller has to react through
    // the item's own signal.
    if (ManualItem)
        fPopup->removeAction(ManualItem);
    if (EditItem)
        fPopup->removeAction(EditItem);
    return !Result.isEmpty();
}

QString TMacroPopup::GetEmbedStringMacro(const QString &Text)
{
    if (Text.size() < 3)
        return {};
    // Cuts the leading "{#" and the closing "}": "{#abc x}" has 8 characters, of which the 5 of
    // "abc x" remain. The check above ensures the length is never negative.
    const QString body = Text.mid(2, Text.size() - 3);
    const int row = MacroIndexOf(MacroNameOf(body));
    QString out;
    // Reopens the dialog for an existing macro, with the row found by its name and the fields
    // given its present parameters.
    ShowMacroDialog(row, false, true, out, 0, true, QString(), QString(), MacroParamsOf(body));
    return out;
}

} // namespace bvx
