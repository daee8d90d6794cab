/*
 * Builds the context menus of the tree and its column header and carries out their commands:
 * colours, merging, column switching, password protection, lookups by autotext or path, and
 * opening addresses. Selection, columns and redrawing go through the views object given to the
 * constructor, while questions and outside work go through callbacks that are tested before use.
 * The constructor makes the menus with their own entries, and AttachActions later adds the
 * window's actions around them. To show a tree menu, PopupTreeMenu turns the current item into
 * facts, the facts into a menu kind, and the kind into a menu. Menus of different kinds share
 * action objects, so a state set once by UpdateOwnEntries shows wherever the entry appears.
 */
#include "popupmenu/main_popups.h"

#include "database/db_connection.h"
#include "foundation/text_addresses.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "phrasefiles/qzp_archive.h"
#include "platform/desktop/launcher.h"

#include <QAction>
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace bvx
{

namespace
{

// Color is packed as 0xRRGGBB, so 0xFF8000 splits into red 255, green 128 and blue 0. The grey
// frame keeps light colours visible against a light menu.
QIcon Swatch(int Color)
{
    QPixmap p(16, 16);
    p.fill(QColor((Color >> 16) & 0xFF, (Color >> 8) & 0xFF, Color & 0xFF));
    QPainter g(&p);
    g.setPen(Qt::gray);
    g.drawRect(0, 0, 15, 15);
    return QIcon(p);
}

// Folders below Folder that are loaded, Folder first.
void CollectFolders(TCustomQozFolder *Folder, std::vector<TCustomQozFolder *> &Out)
{
    // A folder is added before its subfolders, so the result starts with the folder asked for.
    // Links are not followed: a folder reached only through a link is left out and keeps its
    // colour.
    Out.push_back(Folder);
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData())
        if (c->IsFolder() && !c->IsLink())
            CollectFolders(c->AsFolder(), Out);
}

// Runs Sql once per chunk of keys, each chunk bound as :K0, :K1 … in an IN list.
void ExecForKeys(TDBQuery &Q, const QString &Sql, const QString &Field, const QStringList &Keys, int Color)
{
    // Databases limit the parameters of one statement, so long key lists are split: 1201 keys run
    // as 500, 500 and 201. With no keys the loop body is never entered and nothing is executed.
    constexpr int chunk = 500;
    for (int from = 0; from < Keys.size(); from += chunk) {
        const int n = std::min<int>(chunk, int(Keys.size()) - from);
        QStringList names;
        // The parameters are cleared for each chunk because the last one is usually shorter; names
        // such as :K201 to :K499 from the chunk before would otherwise stay bound.
        Q.Close();
        Q.ClearParams();
        for (int i = 0; i < n; ++i) {
            names << QStringLiteral(":K%1").arg(i);
            Q.SetParam(QStringLiteral("K%1").arg(i), Keys[from + i]);
        }
        Q.SetParam(QStringLiteral("C"), Color);
        // Only the column name and the placeholder names are put into the text, as %1 and %2; the
        // keys themselves travel as bound values.
        Q.ExecSQL(QString(Sql).arg(Field, names.join(QLatin1String(", "))));
    }
}

// An expression for the current time, with one variant per database type, so the database stamps
// the row itself. It is joined into the statement as text, since a bound parameter could carry
// only a value, not a function call. It must stay free of % marks, because ExecForKeys fills the
// finished statement with arg().
const QString ModDate = QStringLiteral("{IF SQLite}DATETIME('now'){fi}{IF MSSQL}GETUTCDATE(){fi}"
                                       "{IF MySQL}UTC_TIMESTAMP(){fi}{IF FB}CURRENT_TIMESTAMP{fi}");

} // namespace

// Returns the first open file of the given type whose location matches without regard to case, or
// null. The type decides which location is compared, so a local path is never matched with a
// server path.
TCustomQozFile *FindFileByLocation(TMainFile &Main, const QString &Location, int FileType)
{
    for (TCustomQozFile *f : Main.Files()) {
        auto *file = dynamic_cast<TQozFile *>(f);
        if (!file || file->QozFileType() != FileType)
            continue;
        QString a, b = Location;
        switch (FileType) {
        case ftLocal:
            a = file->LocalLocation();
            break;
        case 1:
            a = file->ServerLocation();
            break;
        case 2:
            a = file->URLLocation();
            break;
        case ftSQL:
            // Both sides are cut down by StrAfterBar before the comparison, so a difference in the
            // part it drops does not make two locations differ.
            a = StrAfterBar(file->SQLLocation());
            b = StrAfterBar(Location);
            break;
        default:
            continue;
        }
        if (a.compare(b, Qt::CaseInsensitive) == 0)
            return file;
    }
    return nullptr;
}

// Colours are 0xRRGGBB and appear in the menu in this order. The list is built on the first call
// and lives until the program ends, so the returned reference stays valid.
const QList<int> &ColorPaletteEntries()
{
    static const QList<int> palette = {0xFF0000, 0xFF8000, 0xFFFF00, 0x00C000, 0x00C0C0,
                                       0x0000FF, 0x8000FF, 0xFF00FF, 0x808080, 0x000001};
    return palette;
}

// Views is kept as a reference and must outlive this object. The order in which entries are added
// matters: AttachActions later finds its insertion point in the tree menu by index.
TTreeMenus::TTreeMenus(TTreeMenusViews &Views, QObject *Parent) : QObject(Parent), fViews(Views)
{
    fOwnedTree = std::make_unique<QMenu>();
    // The menus have no Qt parent; the unique_ptr members own them, and the plain pointers beside
    // them are only for use.
    fTreePopup = fOwnedTree.get();
    fTreePopup->setObjectName(QStringLiteral("TreePopup"));
    fOwnedCol = std::make_unique<QMenu>();
    fColPopup = fOwnedCol.get();
    fColPopup->setObjectName(QStringLiteral("ColPopup"));

    fSelectAllAct = fTreePopup->addAction(TranslateStrOr(2236, "Select All"));
    fSelectAllAct->setObjectName(QStringLiteral("SelectAllNodesAct"));
    fSelectAllAct->setShortcut(QKeySequence::SelectAll);
    // Limits the shortcut to widgets that carry this action and their children, so the usual
    // Select All key keeps its own meaning elsewhere, for example in a text field.
    fSelectAllAct->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(fSelectAllAct, &QAction::triggered, this, [this] { fViews.SelectAllNodes(); });

    fColorMenu = fTreePopup->addMenu(TranslateStrOr(2261, "Color"));
    fColorMenu->setObjectName(QStringLiteral("ColorMenu"));
    // The submenu and the action that opens it get the same object name, so a search by name finds
    // either, depending on the type asked for.
    fColorMenu->menuAction()->setObjectName(QStringLiteral("ColorMenu"));
    QAction *none = fColorMenu->addAction(TranslateStrOr(2262, "None"));
    none->setObjectName(QStringLiteral("None1"));
    connect(none, &QAction::triggered, this, &TTreeMenus::None1Click);
    fColorMenu->addSeparator();
    for (int c : ColorPaletteEntries()) {
        // Padded to six digits so that the name keeps its colour form: 0x00C000 gives 00C000 and
        // not C000.
        const QString hex = QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')).toUpper();
        QAction *a = fColorMenu->addAction(Swatch(c), u'#' + hex);
        a->setObjectName(QStringLiteral("Color") + hex);
        a->setData(c);
        connect(a, &QAction::triggered, this, [this, c] { ColorSelectItemColorChanged(c); });
    }
    fColorMenu->addSeparator();
    QAction *more = fColorMenu->addAction(TranslateStrOr(2263, "More..."));
    more->setObjectName(QStringLiteral("MoreItem"));
    connect(more, &QAction::triggered, this, &TTreeMenus::MoreItemClick);

    fMergeMenu = fTreePopup->addMenu(QStringLiteral("Merge"));
    fMergeMenu->setObjectName(QStringLiteral("MergeItem"));
    fMergeMenu->menuAction()->setObjectName(QStringLiteral("MergeItem"));
    fMergeUpAct = fMergeMenu->addAction(QStringLiteral("Merge from bottom up"));
    fMergeUpAct->setObjectName(QStringLiteral("MergeUpAct"));
    // Nothing is connected to this entry. Qt flips its mark on a click, and Custom2Click reads the
    // mark when a merge is run.
    fMergeUpAct->setCheckable(true);
    {
        const char *const names[] = {"Without delimiter", "New line", "Tab", "Space", "Comma", "Custom..."};
        // Custom2Click counts positions from 1, hence i + 1: "Without delimiter" is 1 and
        // "Custom..." is 6. A change of order here must be matched by the delimiter table there.
        for (int i = 0; i < 6; ++i) {
            QAction *a = fMergeMenu->addAction(i == 0 ? TranslateStrOr(2477, names[0]) : QString::fromLatin1(names[i]));
            a->setObjectName(QStringLiteral("Merge%1").arg(i + 1));
            connect(a, &QAction::triggered, this, [this, i] { Custom2Click(i + 1); });
        }
    }

    fTreePopup->addSeparator();
    fListSubsAct = fTreePopup->addAction(TranslateStrOr(5580, "List subfolders"));
    fListSubsAct->setObjectName(QStringLiteral("ListSubfoldersToggleAct"));
    fListSubsAct->setCheckable(true);
    connect(fListSubsAct, &QAction::triggered, this, &TTreeMenus::ListSubfoldersToggleActExecute);
    fResizeAct = fTreePopup->addAction(TranslateStrOr(2307, "Resize to fit contents"));
    fResizeAct->setObjectName(QStringLiteral("ResizeToFitAct"));
    connect(fResizeAct, &QAction::triggered, this, [this] { fViews.ResizeToFit(); });
    fPassAct = fTreePopup->addAction(TranslateStrOr(1916, "&Password protection"));
    fPassAct->setObjectName(QStringLiteral("PassAct"));
    connect(fPassAct, &QAction::triggered, this, &TTreeMenus::PassActExecute);
    // The tree menu is already owned by fOwnedTree, so only the other four kinds get an owner in
    // fOwnedKinds. The kind's value serves as the index into both.
    fKindMenus[tpkTree] = fTreePopup;
    for (const auto &[kind, name] : {std::pair{tpkTrash, "TrashPopup"}, std::pair{tpkImported, "TEPopup"},
                                     std::pair{tpkLink, "LinkPopup"}, std::pair{tpkSpecial, "ExFilePopup"}}) {
        fOwnedKinds[kind] = std::make_unique<QMenu>();
        fKindMenus[kind] = fOwnedKinds[kind].get();
        fKindMenus[kind]->setObjectName(QLatin1String(name));
    }
    // Selection and current item can change between two openings, so the states are worked out
    // again whenever one of these menus is about to show.
    for (QMenu *m : fKindMenus)
        connect(m, &QMenu::aboutToShow, this, &TTreeMenus::UpdateOwnEntries);

    // The default is Qt's colour dialog, which returns an invalid colour when cancelled;
    // MoreItemClick relies on that. A replacement must do the same.
    PickColor = [](const QColor &Start) { return QColorDialog::getColor(Start); };
}

TTreeMenus::~TTreeMenus() = default;

// Gathers what the choice of menu depends on. Several facts can hold at once, for instance Trash
// and Link for a link that was deleted; TreePopupKind settles which one counts. A null item
// returns the facts with their defaults.
TTreePopupFacts TreePopupFactsOf(TCustomQozData *Item)
{
    TTreePopupFacts f;
    if (!Item)
        return f;
    f.Special = dynamic_cast<TExtendedFile *>(Item) || dynamic_cast<TExtendedFile *>(Item->ParentFile());
    f.Trash = (Item->IsFolder() && Item->IsTrashFolder()) || Item->IsInTrash();
    f.Imported = !f.Trash && Item->IsTextExpander();
    f.Link = Item->IsLink();
    return f;
}

// The order of the tests is the priority. A link lying in the trash has both Trash and Link set
// and gets the trash menu, where it can be restored, and not the link menu with its jump command.
TTreePopupKind TreePopupKind(const TTreePopupFacts &F)
{
    if (F.Special)
        return tpkSpecial;
    if (F.Trash)
        return tpkTrash;
    if (F.Imported)
        return tpkImported;
    if (F.Link)
        return tpkLink;
    return tpkTree;
}

QMenu *TTreeMenus::CurrentPopup() const
{
    return fKindMenus[TreePopupKind(TreePopupFactsOf(fViews.GetCurrentData()))];
}

void TTreeMenus::PopupTreeMenu(const QPoint &Global)
{
    // Runs before the menu is chosen, so a change it makes to the current item is taken into
    // account by CurrentPopup.
    if (BeforePopup)
        BeforePopup();
    QMenu *menu = CurrentPopup();
    if (Log) {
        // The entries the keyboard walks, in their order.
        UpdateOwnEntries();
        QStringList entries;
        // The mark for the keyboard letter is removed, so "&Password protection" is logged as
        // "Password protection".
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible() && a->isEnabled())
                entries << QString(a->text()).remove(u'&');
        Log(QStringLiteral("Tree menu %1: %2").arg(menu->objectName(), entries.join(QStringLiteral(" | "))));
    }
    menu->popup(Global);
}

// Also called directly by PopupTreeMenu when logging, because aboutToShow comes only with popup()
// and the log would otherwise list outdated states.
void TTreeMenus::UpdateOwnEntries()
{
    TCustomQozData *cur = fViews.GetCurrentData();
    TCustomQozFile *file = cur ? cur->ParentFile() : nullptr;
    // Without a current item or parent file the cast yields null and the entry is disabled, which
    // matches the early return in PassActExecute.
    fPassAct->setEnabled(dynamic_cast<TQozFile *>(file) != nullptr);
    fColorMenu->setEnabled(!fViews.SelectedItems().isEmpty());
    fMergeMenu->menuAction()->setVisible(fViews.SelectedItems().size() > 1);
    // setChecked emits toggled but not triggered, and the command hangs on triggered, so
    // refreshing the mark does not switch the list.
    fListSubsAct->setChecked(fViews.ListSubfolders());
}

void TTreeMenus::AttachActions(const std::function<QAction *(const QString &Name)> &Named)
{
    // Each menu: window actions by name, "-" a separator, "=" the entries of
    // this class that the menu shows (kept where they stand in the tree menu).
    QAction *colors = fColorMenu->menuAction(), *merge = fMergeMenu->menuAction();
    // Turns a list of names into actions in the same order. A name for which Named returns null is
    // skipped, so a window need not supply every command. Separators are created as children of
    // the menu and go with it.
    const auto entries = [&](QMenu *Menu, std::initializer_list<const char *> Names, const QList<QAction *> &Own) {
        QList<QAction *> list;
        for (const char *n : Names) {
            const QLatin1String name(n);
            if (name == QLatin1String("-")) {
                auto *sep = new QAction(Menu);
                sep->setSeparator(true);
                list << sep;
            } else if (name == QLatin1String("=")) {
                list << Own;
            } else if (QAction *a = Named(name)) {
                list << a;
            }
        }
        return list;
    };
    const auto fill = [&](QMenu *Menu, std::initializer_list<const char *> Names, const QList<QAction *> &Own) {
        Menu->addActions(entries(Menu, Names, Own));
    };
    // The tree menu keeps its first entries (select all, colour, merge) and
    // gets the item commands after them.
    // Who may change the selected folders.
    auto *sharing = new QMenu(fTreePopup);
    sharing->setObjectName(QStringLiteral("SharingPopup"));
    sharing->setTitle(QStringLiteral("Sharing"));
    sharing->addActions(entries(sharing, {"PrivateAllAct", "PrivateMeAct", "PrivateGroupAct", "PrivateMoreAct"}, {}));
    // The constructor adds Select All, Color and Merge as entries 0 to 2 and its separator as
    // entry 3, so the new actions land between Merge and that separator. An entry added ahead of
    // it in the constructor would shift this index. value() gives null if there is no entry 3, and
    // Qt then appends.
    fTreePopup->insertActions(fTreePopup->actions().value(3), // the separator after Merge
                              entries(fTreePopup,
                                      {"-", "OpenInTabAct", "CutNodeAct", "CopyNodeAct",
                                       "PasteNodeAct", "DuplicateAct", "MoveAct", "-", "RenameAct",
                                       "DelAct", "DelDuplicatesAct", "DelUnusedVarsAct", "GlobalVarsAct", "="},
                                      {sharing->menuAction()}));
    // From here on the menus reuse this class's existing actions and do not copy them, so a title,
    // mark or enabled state is kept in one place.
    fill(TrashPopup(), {"RestoreFromTrashAct", "RestoreAllFromTrashAct", "EmptyTrashAct", "-", "DelAct", "-", "="},
         {fSelectAllAct, fResizeAct});
    fill(LinkPopup(), {"JumpToLinkItemAct", "-", "CutNodeAct", "CopyNodeAct", "-", "RenameAct", "DelAct",
                       "-", "="},
         {fSelectAllAct, colors, fResizeAct});
    fill(TEPopup(), {"CopyNodeAct", "DuplicateAct", "-", "RenameAct", "DelAct", "-", "="},
         {fSelectAllAct, colors, merge, fResizeAct});
    fill(ExFilePopup(), {"ClearItem", "-", "CopyNodeAct", "RenameAct", "Delete3", "-", "="},
         {fSelectAllAct, fResizeAct, fPassAct});
    // The window's own buttons for the password and "List subfolders" run
    // the same commands as the menu entries.
    if (QAction *pass = Named(QStringLiteral("PassAct")); pass && pass != fPassAct)
        connect(pass, &QAction::triggered, this, &TTreeMenus::PassActExecute);
    // If Named hands back this class's own action, it is already connected; a second connection
    // would run the toggle twice per click and so end where it began. For a separate button the
    // mark is read back from the views, because the command updates only fListSubsAct.
    if (QAction *subs = Named(QStringLiteral("ListSubfoldersToggleAct")); subs && subs != fListSubsAct) {
        connect(subs, &QAction::triggered, this, [this, subs] {
            ListSubfoldersToggleActExecute();
            subs->setChecked(fViews.ListSubfolders());
        });
    }
}

namespace
{
// Zero-based column positions as the views count them; a change in the column order has to be
// carried over here.
constexpr int kAutotextColumn = 1, kHotkeyColumn = 2, kLastUsedColumn = 5, kTimesUsedColumn = 6,
              kSizeColumn = 11, kAllUsersColumn = 13, kAutotextSettingsColumn = 15;
} // namespace

// Built anew for each opening, since captions and visibility may have changed. The mark is set
// before toggled is connected, so filling the menu does not run the column command.
void TTreeMenus::UpdateColumnMenu()
{
    fColPopup->clear();
    // Description always stays; the other columns switch.
    for (int c = 1; c < fViews.ColumnCount(); ++c) {
        QAction *a = fColPopup->addAction(fViews.ColumnCaption(c));
        a->setObjectName(QStringLiteral("Column%1").arg(c));
        a->setCheckable(true);
        a->setChecked(fViews.ColumnShown(c));
        // These columns are offered only while statistics are on; with no StatisticsOn callback
        // they are offered as well.
        if (c == kLastUsedColumn || c == kTimesUsedColumn || c == kAllUsersColumn)
            a->setVisible(!StatisticsOn || StatisticsOn());
        connect(a, &QAction::toggled, this, [this, a, c](bool On) {
            if (!ColVisItem4Click(c, On)) {
                // When the change is refused the mark goes back to its former state. Without
                // blocking signals, that would emit toggled again and call ColVisItem4Click with
                // the opposite wish.
                const QSignalBlocker quiet(a);
                a->setChecked(!On);
            }
        });
    }
}

// Joins the plain texts of the selected phrases into one new phrase. The selection must hold at
// least two items, but folders among them are then ignored. The source phrases are not changed
// here.
void TTreeMenus::Custom2Click(int Position)
{
    const QList<TCustomQozData *> selected = fViews.SelectedItems();
    if (selected.size() < 2 || Position < 1)
        return;
    // The merging delimiters: a line break, a tab, a space, a comma.
    static const QString kDelimiters[] = {QStringLiteral("\r"), QStringLiteral("\t"),
                                          QStringLiteral(" "), QStringLiteral(",")};
    QString delimiter;
    // Positions 2 to 5 index the table, so 3 gives kDelimiters[1], the tab. Position 1 leaves the
    // delimiter empty, and from 6 on the user is asked; a cancelled question ends the merge.
    if (Position >= 2 && Position <= 5)
        delimiter = kDelimiters[Position - 2];
    else if (Position >= 6 && (!AskDelimiter || !AskDelimiter(delimiter)))
        return;
    QList<TQozPhrase *> phrases;
    for (TCustomQozData *d : selected)
        if (auto *p = dynamic_cast<TQozPhrase *>(d))
            phrases << p;
    if (phrases.isEmpty())
        return;
    QStringList texts;
    for (TQozPhrase *p : phrases)
        texts << p->GetPlainText(true);
    // Only the texts are reversed. The phrase list keeps the selection's order because its last
    // element decides below where the new phrase is placed.
    if (fMergeUpAct->isChecked())
        std::reverse(texts.begin(), texts.end());
    // The new phrase goes into the folder of the current item, even if the selection reaches into
    // other folders; a current item without a parent stops the merge.
    TCustomQozData *current = fViews.GetCurrentData();
    TCustomQozData *parent = current ? current->ParentData() : nullptr;
    if (!parent || !AddMergedPhrase)
        return;
    // Next to the bottom-most selected phrase when it lies in that folder.
    TCustomQozData *after = phrases.last()->ParentData() == parent ? phrases.last() : nullptr;
    AddMergedPhrase(parent, after, texts.join(delimiter));
}

void TTreeMenus::PopupColumnMenu(const QPoint &Global, int Clicked)
{
    // A click beside the columns may come as -1 and is treated as column 0. The value must be set
    // before the menu opens, since ColVisItem4Click places a newly shown column after it.
    ClickedColumn = std::max(0, Clicked);
    UpdateColumnMenu();
    fColPopup->popup(Global);
}

// Returns false when nothing was changed, which tells the menu entry to take its mark back. Column
// 0, the description, is refused. The data a column needs is fetched before the column is shown.
bool TTreeMenus::ColVisItem4Click(int Column, bool Show)
{
    if (Column < 1 || Column >= fViews.ColumnCount())
        return false;
    DataModelSettings &s = Services().settings;
    bool reload = false;
    if (Column == kSizeColumn) {
        if (!Show) {
            s.SizeColumnShown = false;
        } else if (!s.LoadAllSQLData && !s.SizeColumnShown) {
            // Sizes need every phrase's content: the user agrees first.
            if (!AskOkCancel || !AskOkCancel(TranslateStrOr(840, "Question"),
                                             TranslateStrOr(4489, "Showing sizes loads the content of every "
                                                        "phrase. Continue?")))
                return false;
            s.SizeColumnShown = true;
            reload = true;
        }
    }
    if (Show && Column == kAllUsersColumn && !fViews.ColumnShown(Column) && UpdateAllUsersCounts)
        UpdateAllUsersCounts();
    // The two autotext columns share their data, so it is copied only when the first of them
    // appears: showing column 15 while column 1 is visible copies nothing. The hotkey column
    // always needs its own copy when it appears.
    if (Show && !fViews.ColumnShown(Column) && CopyTriggersToItems &&
        (Column == kHotkeyColumn ||
         (Column == kAutotextColumn && !fViews.ColumnShown(kAutotextSettingsColumn)) ||
         (Column == kAutotextSettingsColumn && !fViews.ColumnShown(kAutotextColumn))))
        CopyTriggersToItems(Column);
    fViews.SetColumnShown(Column, Show);
    if (Show)
        fViews.MoveColumnAfter(Column, ClickedColumn);
    // Comes last so that the reload already finds SizeColumnShown set and the column in place.
    if (reload && RefreshAll)
        RefreshAll();
    return true;
}

void TTreeMenus::ListSubfoldersToggleActExecute()
{
    // The new state is derived from the views and not from the action's mark, which Qt has already
    // flipped when the menu entry was clicked but not when a window button was used.
    const bool on = !fViews.ListSubfolders();
    fViews.SetListSubfolders(on);
    fListSubsAct->setChecked(on);
    if (Log)
        Log(on ? QStringLiteral("List subfolders on") : QStringLiteral("List subfolders off"));
}

// ---------------------------------------------------------------- colours

void TTreeMenus::None1Click()
{
    // -1 stands for no colour. The last argument skips the question about subfolders, so only the
    // selected items themselves change.
    ApplyColor(fViews.SelectedItems(), -1, false);
}

void TTreeMenus::MoreItemClick()
{
    const QList<TCustomQozData *> items = fViews.SelectedItems();
    if (items.isEmpty() || !PickColor)
        return;
    // The dialog starts on the first item's colour. 0xFFFFFFFF marks an item without its own
    // colour and is shown as white; it must be tested before unpacking, which would ignore the top
    // byte.
    const quint32 start = items.first()->Color();
    const QColor chosen =
        PickColor(start == 0xFFFFFFFFu ? QColor(Qt::white) : QColor((start >> 16) & 0xFF, (start >> 8) & 0xFF, start & 0xFF));
    if (!chosen.isValid())
        return;
    ApplyColor(items, (chosen.red() << 16) | (chosen.green() << 8) | chosen.blue(), false);
}

void TTreeMenus::ColorSelectItemColorChanged(int Color)
{
    ApplyColor(fViews.SelectedItems(), Color, true);
}

// Color is 0xRRGGBB or negative for none, which is stored as 0xFFFFFFFF. With AskSubfolders false
// the answer is fixed to No, and each item is simply coloured and saved.
void TTreeMenus::ApplyColor(const QList<TCustomQozData *> &Items, int Color, bool AskSubfolders)
{
    const quint32 stored = Color < 0 ? 0xFFFFFFFFu : quint32(Color);
    int subfolders = -1; // -1 not asked yet, 0 No, 1 Yes
    if (!AskSubfolders)
        subfolders = 0;
    for (TCustomQozData *item : Items) {
        if (!item || item->DataType() == dtMainFile)
            continue;
        // The item on display may have unsaved edits, so they are stored before its colour is
        // changed and written.
        if (item == fViews.LastSelected())
            fViews.SaveCurrentData();
        TCustomQozFolder *folder = item->IsFolder() && !item->IsLink() ? item->AsFolder() : nullptr;
        // Asked at the first folder that has subfolders and then kept for the rest of the
        // selection. Without an AskYesNo callback the answer is No.
        if (folder && subfolders < 0 && folder->HasSubFolders())
            subfolders = AskYesNo && AskYesNo(TranslateStrOr(840, "Confirm"),
                                               TranslateStrOr(3976, "Apply the colour to the subfolders too?")) ? 1 : 0;
        if (!folder || subfolders != 1) {
            item->SetColor(stored);
            item->SaveMainSQL();
            continue;
        }
        // The folder and every folder below it take the colour; the other
        // items inside lose their own, so they show their folder's.
        std::vector<TCustomQozFolder *> folders;
        CollectFolders(folder, folders);
        QStringList keys;
        for (TCustomQozFolder *f : folders) {
            f->SetColor(stored);
            // Folders in a database are not saved one by one; the first UPDATE below writes their
            // rows together through the collected keys.
            if (!item->IsSQL())
                f->SaveMainSQL();
            keys << f->IDStr();
            for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
                if (!c->IsFolder() || c->IsLink()) {
                    if (item->IsSQL())
                        c->SetStoredColor(0xFFFFFFFFu);
                    else
                        c->SetColor(0xFFFFFFFFu);
                }
        }
        // A database also holds folders not loaded yet: the rows change at once.
        if (TDBQuery *q = item->IsSQL() ? item->NodeQuery() : nullptr) {
            // A failure is only logged: the colours in memory stay as set, the modified marks are
            // not reset, and the loop goes on with the next selected item.
            try {
                // The test for a different colour leaves rows that already have it alone, so their
                // modification date does not move.
                ExecForKeys(*q,
                            QStringLiteral("UPDATE data SET color = :C, moddate = ") + ModDate +
                                QStringLiteral(" WHERE (color <> :C) AND (%1 IN (%2))"),
                            QStringLiteral("id"), keys, int(stored));
                // Here the keys are matched against pid, so this reaches the rows directly inside
                // the folders, including those not loaded.
                ExecForKeys(*q,
                            QStringLiteral("UPDATE data SET color = 0, moddate = ") + ModDate +
                                QStringLiteral(" WHERE (color <> 0) AND (datatype > 3) AND (datatype < 7)"
                                               " AND (%1 IN (%2))"),
                            QStringLiteral("pid"), keys, 0);
                for (TCustomQozFolder *f : folders)
                    f->ResetModified();
            } catch (const std::exception &e) {
                if (Log)
                    Log(QStringLiteral("Colour of folders not stored: ") + QString::fromUtf8(e.what()));
            }
        }
    }
    // One redraw after the loop instead of one per item. The count logged below is that of the
    // items passed in, including skipped ones.
    fViews.RefreshRows();
    if (Log)
        Log(QStringLiteral("Colour %1 on %2 items")
                .arg(Color < 0 ? QStringLiteral("none") : u'#' + QStringLiteral("%1").arg(Color, 6, 16, QLatin1Char('0')).toUpper())
                .arg(Items.size()));
}

// ---------------------------------------------------------------- password

void TTreeMenus::PassActExecute()
{
    // One command for both directions: a protected file asks for its password and loses the
    // protection, an unprotected one gets a new password. Both end in ProcPWDWrite, and the user
    // is told the outcome.
    TCustomQozData *cur = fViews.GetCurrentData();
    TCustomQozFile *custom = cur ? cur->ParentFile() : nullptr;
    auto *file = dynamic_cast<TQozFile *>(custom);
    if (!file)
        return;
    const auto inform = [this](int Id, const char *Fallback, bool Error) {
        if (Inform)
            Inform(Error ? TranslateStrOr(825, "Error") : TranslateStrOr(837, "Information"), TranslateStrOr(Id, Fallback), Error);
    };
    if (file->PassEnabled()) {
        // The password is asked for again; only the right one removes it.
        bool right = false;
        if (file->QozFileType() == ftSQL) {
            // A database checks it against its own row (the file's password hook asks).
            right = file->ProcPWDRead(nullptr, true, TranslateStrOr(1932, "Enter the password of the phrase file"), false,
                                      false, false);
        } else {
            QString typed;
            if (!AskPassword || !AskPassword(TranslateStrOr(1932, "Enter the password of the phrase file"),
                                             file->NonEmptyDescription(), typed))
                return;
            // The archive opens with it, or it is the remembered password.
            QFile f(file->LocalLocation());
            // A file that cannot be opened leaves the answer at wrong, and so does an exception
            // from the archive; the comparison with the remembered passwords below can still
            // confirm the entry.
            if (f.open(QIODevice::ReadOnly)) {
                try {
                    TQzpArchive zip;
                    zip.Open(f.readAll(), true);
                    right = zip.AcceptsPassword(QString::fromLatin1(QzpEntryName), QzpUserPassword(typed));
                } catch (const std::exception &) {
                    right = false;
                }
            }
            // An unset remembered password is passed over, so that having none stored is not taken
            // for a match.
            for (const QString &stored : {file->SavedLoadPassword(), file->SavedViewPassword()})
                if (!stored.isEmpty() && TQozFile::PlainPassword(stored) == typed)
                    right = true;
        }
        if (!right) {
            inform(1920, "The password is wrong.", false);
            return;
        }
        if (file->ProcPWDWrite(QString(), false, false, false, false))
            inform(1918, "The password protection was removed.", false);
        else
            inform(1915, "The password could not be changed.", true);
        return;
    }
    TPasswordEdit edit;
    edit.FileDescription = file->NonEmptyDescription();
    QString path = file->LocalLocation();
    // Only longer paths are shortened, to exactly 60 characters: 28 from the start, three dots and
    // 29 from the end. A path of 75 characters loses the 18 in the middle, while the drive and the
    // file name's end stay readable.
    if (path.size() > 60)
        path = path.left(28) + QStringLiteral("...") + path.right(29);
    edit.PathHint = path;
    edit.DatabaseChoices = file->QozFileType() == ftSQL && file->IsSQLite();
    edit.OnStart = true;
    edit.OnView = edit.OnOpen = edit.SavePassword = false;
    // A missing callback, a cancelled dialog and an empty password are treated alike: the file
    // keeps its state and the user is told so.
    if (!EditPassword || !EditPassword(edit) || edit.Password.isEmpty()) {
        inform(1919, "The password was not changed.", false);
        return;
    }
    // The choices of when to ask apply to SQLite files only. For others the dialog's values are
    // overridden with asking on start and not on view, while OnOpen and SavePassword are passed on
    // as returned.
    const bool onStart = edit.DatabaseChoices ? edit.OnStart : true;
    const bool onView = edit.DatabaseChoices ? edit.OnView : false;
    if (file->ProcPWDWrite(edit.Password, onStart, edit.OnOpen, onView, edit.SavePassword)) {
        fViews.SaveSettings();
        fViews.UpdateCurrentData();
        inform(1917, "The password was set.", false);
    } else {
        inform(1915, "The password could not be changed.", true);
    }
}

// ---------------------------------------------------------------- lookups

void TTreeMenus::SelectItemByAutotext(const QString &AText)
{
    if (!FindAutotext)
        return;
    // If several items share the autotext, the first one found is selected. With no match the
    // method returns and the selection stays as it was.
    const QList<TCustomQozData *> found = FindAutotext(AText);
    if (found.isEmpty())
        return;
    TCustomQozData *item = found.first();
    fViews.SelectDataNode(item, true, true, false);
    if (item->IsFolder())
        fViews.ExpandItem(item);
}

void TTreeMenus::SelectItemByPath(const QString &AText)
{
    // Unlike the autotext lookup, a miss is passed on: SelectDataNode is then called with null and
    // has to cope with it. Only the expanding is guarded.
    TCustomQozData *item = FindDataByPath ? FindDataByPath(AText) : nullptr;
    fViews.SelectDataNode(item, true, true, false);
    if (item && item->IsFolder())
        fViews.ExpandItem(item);
}

// ---------------------------------------------------------------- addresses

bool TTreeMenus::Open(const QString &Target)
{
    // The target is logged before the attempt, so the log names it even when opening fails or no
    // OpenTarget callback is set; both cases return false.
    if (Log)
        Log(QStringLiteral("Open address: ") + Target);
    return OpenTarget && OpenTarget(Target);
}

void TTreeMenus::OpenPhraseDomainMenuClick(int Index)
{
    // Index is a position in URLList, which can have changed since the menu was filled, so it is
    // checked against the current size.
    if (!IgnoredPhrase || Index < 0 || Index >= URLList.size())
        return;
    Open(QStringLiteral("http://www.") + StrAfterAt(URLList[Index]));
}

void TTreeMenus::OpenPhraseFolderMenuClick(int Index)
{
    if (!IgnoredPhrase || Index < 0 || Index >= URLList.size() || !ShowFolder)
        return;
    // absolutePath drops the file name, so C:/docs/a.txt shows C:/docs; a relative address is
    // resolved against the current directory.
    ShowFolder(QFileInfo(URLList[Index]).absolutePath(), false);
}

void TTreeMenus::OpenPhrasePathMenuClick(int Index, int Kind)
{
    if (!IgnoredPhrase || Index < 0 || Index >= URLList.size())
        return;
    const QString address = URLList[Index];
    // Kind says what the menu entry does, object what the address is; they differ when, say, the
    // folder command is used on a file. URLKinds runs parallel to URLList, and if it is shorter,
    // Kind is used for both.
    const int object = Index < URLKinds.size() ? URLKinds[Index] : Kind;
    switch (Kind) {
    case 0:
        Open(QStringLiteral("mailto:") + address);
        break;
    case 1:
        // An address of kind 0 is a mail address, so the web command opens the site of its domain;
        // others are opened themselves, with a scheme added where needed.
        if (object != 0)
            Open(EnsureURLScheme(address));
        else
            Open(QStringLiteral("http://www.") + StrAfterAt(address));
        break;
    case 2:
        // A file that would run code opens only when the user says so.
        if (desktop::IsRunnableTarget(address) &&
            !(AskYesNo && AskYesNo(TranslateStrOr(840, "Confirm"),
                                   QStringLiteral("\"%1\" is a program. Run it?").arg(address))))
            break;
        Open(address);
        break;
    case 3:
        if (!ShowFolder)
            break;
        // Kind 2 is a file, for which the folder around it is shown; otherwise the address itself
        // is handed over, with true as the second argument.
        if (object == 2)
            ShowFolder(QFileInfo(address).absolutePath(), false);
        else
            ShowFolder(address, true);
        break;
    default:
        break;
    }
}

} // namespace bvx
