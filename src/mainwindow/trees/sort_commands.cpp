// The sort menu of the window: a folder's items in stored order or by
// description, text, their lengths, dates or use count, ascending or
// descending. A database folder stores the order and its server lists the
// children so; other folders are sorted in memory.
#include "mainwindow/trees/sort_commands.h"

#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "ui/language.h"

#include <QAction>
#include <QMenu>

namespace bvx
{

namespace
{

constexpr int kKept = -100; // the folder's current value

struct TSortCommand {
    const char *Name;
    int Field, Mode, Dir; // kKept: the folder's own
};

constexpr TSortCommand kSortCommands[] = {
    {"SortPosItem", -1, kKept, 0},
    {"SortDescItem", 0, 0, kKept},
    {"SortDescLengthItem", 0, 1, kKept},
    {"SortTextItem", 12, 0, kKept},
    {"SortTextLengthItem", 12, 1, kKept},
    {"SortCreatedItem", 3, 0, kKept},
    {"SortModItem", 4, 0, kKept},
    {"SortLastUsedItem", 5, 0, kKept},
    {"SortUsedCountItem", 6, 0, kKept},
    {"SortAscItem", kKept, kKept, 0},
    {"SortDescendingItem", kKept, kKept, 1},
};

const TSortCommand *SortCommandOf(const QString &Name)
{
    for (const TSortCommand &c : kSortCommands)
        if (Name == QLatin1String(c.Name))
            return &c;
    return nullptr;
}

} // namespace

TFolderSorting SortingFor(const QString &Command, const TFolderSorting &Current)
{
    const TSortCommand *c = SortCommandOf(Command);
    if (!c)
        return Current;
    TFolderSorting s;
    s.Field = c->Field == kKept ? Current.Field : c->Field;
    s.Mode = c->Mode == kKept ? Current.Mode : c->Mode;
    s.Descending = c->Dir == kKept ? Current.Descending : c->Dir == 1;
    if (c->Field == -1)
        s.Descending = false;
    return s;
}

QList<TCustomQozFolder *> TTreeCommands::SortTargets() const
{
    QList<TCustomQozFolder *> out;
    const TPhraseViews::TTree tree = W.PhraseViews()->ActiveTree();
    QList<TCustomQozData *> sel = W.PhraseViews()->SelectedItems(tree);
    if (sel.isEmpty())
        return out;
    if (sel.first()->IsFolder()) {
        for (TCustomQozData *d : sel)
            if (d->IsFolder() && d->AsFolder()->CheckCanChange(false, false))
                out << d->AsFolder();
    } else if (TCustomQozData *p = sel.first()->ParentData(); p && p->IsFolder()) {
        // A phrase: its folder is sorted.
        out << p->AsFolder();
    }
    return out;
}

void TTreeCommands::SortAscActExecute(QAction *Sender)
{
    if (!Sender || !SortCommandOf(Sender->objectName()))
        return;
    const QList<TCustomQozFolder *> folders = SortTargets();
    if (folders.isEmpty())
        return;
    QString notice = AppLanguage().TranslateStr(2949);
    if (notice.isEmpty())
        notice = QStringLiteral("Sorting...");
    W.StatusBar().StartWaitProgressText(notice);
    W.EnableProgram(false);
    TMainFile *main = W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr;
    if (main)
        main->BeginUpdate();
    QStringList done;
    for (TCustomQozFolder *f : folders) {
        const TFolderSorting s = SortingFor(Sender->objectName(), {f->SortField(), f->SortMode(), f->SortDir()});
        if (f->IsSQL()) {
            // The server lists the children in the stored order.
            f->SetSorting(s.Field, s.Mode, s.Descending, false);
        } else if (s.Field == -1) {
            // Stored order: the items stay where they are, only the direction is kept as stored.
            f->SetSortingNoSort(f->SortField(), f->SortMode(), s.Descending);
        } else {
            f->SetSortingNoSort(s.Field, s.Mode, s.Descending);
            f->Sort(s.Descending, false, s.Field, s.Mode);
        }
        // The folder tree's rows of the folder in the new order (its folders, in one tree all items).
        W.PhraseViews()->DirModel().ReadChildrenAgain(f);
        done << f->NonEmptyDescription();
        W.DoLog(QStringLiteral("Sorted %1: field %2, mode %3, %4")
                  .arg(f->NonEmptyDescription())
                  .arg(s.Field)
                  .arg(s.Mode)
                  .arg(s.Descending ? QStringLiteral("descending") : QStringLiteral("ascending")),
              0);
    }
    if (main)
        main->EndUpdate();
    W.EnableProgram(true);
    W.StatusBar().StopWaitProgress();
    // The phrase list shows the listed folder in its new order.
    TCustomQozData *shown = W.PhraseViews()->LastSelected;
    if (!W.PhraseViews()->OneTree() && W.PhraseViews()->PrevFolder) {
        TCustomQozData *listed = W.PhraseViews()->PrevFolder;
        W.PhraseViews()->ResetPhraseSortOrder();
        W.PhraseViews()->ListModel().SetFolder(listed);
    }
    // The sorted item stays selected where it was.
    if (shown)
        W.PhraseViews()->SelectDataNode(shown, true, true, shown->IsFolder() && W.PhraseViews()->ActiveTree() == 0);
    W.ActionStates().UpdateMenuStatesFocused();
}

void TTreeCommands::CreateSortCommands()
{
    QAction *sortItem = W.NamedAction(QStringLiteral("SortItem"));
    auto *menu = new QMenu(&W);
    menu->setObjectName(QStringLiteral("SortMenu"));
    for (const TSortCommand &c : kSortCommands) {
        QAction *a = W.NamedAction(QLatin1String(c.Name));
        if (QLatin1String(c.Name) == QLatin1String("SortAscItem"))
            menu->addSeparator();
        menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { SortAscActExecute(a); });
    }
    sortItem->setMenu(menu);
    // The marks show the first target folder's order.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        const QList<TCustomQozFolder *> folders = SortTargets();
        TCustomQozFolder *f = folders.value(0);
        for (const TSortCommand &c : kSortCommands) {
            QAction *a = W.NamedAction(QLatin1String(c.Name));
            bool on = false;
            if (f && c.Field != kKept)
                on = f->SortField() == c.Field && (c.Field == -1 || f->SortMode() == c.Mode);
            else if (f)
                on = f->SortDir() == (c.Dir == 1);
            a->setChecked(on);
        }
    });
}

} // namespace bvx
