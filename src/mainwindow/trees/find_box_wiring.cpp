// The find box of the main window: its bar under the views, the result list
// beside the detail area, and what the box asks of the window.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/dialogs/window_dialogs.h"

#include "editors/phrase_frame.h"
#include "expansion/event_monitor.h"
#include "foundation/text_chars.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_models.h"
#include "mainwindow/trees/tree_rows.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "popupmenu/find_box.h"
#include "ui/language.h"
#include "ui/search_edit.h"

#include <QAction>
#include <QBrush>
#include <QFont>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace bvx
{

namespace
{

// A search result's row in a role as the trees show its item.
QVariant ResultRowRole(TPhraseViews &Views, QTreeView *List, TCustomQozData *D, int Column,
                       int Role)
{
    const TRowLook &look = Views.DirModel().Look();
    switch (Role) {
    case Qt::DisplayRole:
        // Column 1 keeps the list's own path.
        return Column == 0 ? QVariant(DirRowText(D)) : QVariant();
    case Qt::DecorationRole:
        return Column == 0 ? QVariant(TreeImage(RowImageIndex(D, nullptr, false))) : QVariant();
    case TreeImageIndexRole:
        return Column == 0 ? RowImageIndex(D, nullptr, false) : -1;
    case Qt::BackgroundRole: {
        const TColor c = RowBackground(D, look);
        return c == TColor(-1) ? QVariant() : QVariant(QBrush(ToQColor(c)));
    }
    case Qt::ForegroundRole: {
        const TColor c = RowTextColor(TPhraseRow{D, nullptr, false}, look, false, false);
        return c == TColor(-1) ? QVariant() : QVariant(QBrush(ToQColor(c)));
    }
    case Qt::FontRole: {
        if (D != Views.LastWorkData)
            return {};
        QFont f = List ? List->font() : QFont();
        f.setBold(true);
        return f;
    }
    case Qt::ToolTipRole: {
        // Where the item is: its folders, in the hint text.
        const QString path = D->GetDataPath(QStringLiteral(" \u00bb "), true);
        return path.isEmpty() ? QVariant() : QVariant(PadForAmpersands(path));
    }
    default:
        return {};
    }
}

} // namespace

void TTreeCommands::CreateFindBox()
{
    TMainPopups::TPorts p;
    p.MainFile = [this]() -> TCustomQozData * {
        return W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr;
    };
    p.SelectedFolder = [this]() -> TCustomQozData * {
        TCustomQozData *d = W.PhraseViews()->LastSelected;
        if (d && !d->IsFolder())
            d = d->ParentData();
        return d;
    };
    p.SelectDataNode = [this](TCustomQozData *D) {
        W.PhraseViews()->SelectDataNode(D, true, true, false);
    };
    // The panel widths the trees had before the list took their place.
    auto treeSizes = std::make_shared<QList<int>>();
    p.ShowList = [this, treeSizes](bool On) {
        QSplitter *s = W.PhraseViews()->Splitter();
        QTreeView *list = W.MainPopups()->ListTree;
        QWidget *dir = W.PhraseViews()->DirTree(), *phrases = W.PhraseViews()->PhrasesTree();
        // The list takes the trees' place and their width; the detail area stays.
        if (On) {
            // The item shown when the list came stays bold in it.
            W.PhraseViews()->LastWorkData = W.PhraseViews()->LastSelected;
            *treeSizes = s->sizes();
            const int width = s->sizes().value(s->indexOf(dir)) + s->sizes().value(s->indexOf(phrases));
            s->insertWidget(0, list);
            list->show();
            dir->hide();
            phrases->hide();
            QList<int> now = s->sizes();
            now[s->indexOf(list)] = std::max(width, list->minimumSizeHint().width());
            s->setSizes(now);
            W.DoLog(QStringLiteral("Result list shown, %1 px wide").arg(s->sizes().value(s->indexOf(list))), 3);
        } else {
            W.PhraseViews()->LastWorkData = nullptr;
            s->addWidget(list);
            list->hide();
            dir->show();
            // One-tree view keeps the phrase list hidden.
            phrases->setVisible(!W.PhraseViews()->OneTree());
            if (treeSizes->size() == s->count())
                s->setSizes(*treeSizes);
        }
        UpdateTreeViewMode();
    };
    p.SaveCurrentData = [this] { W.FrameHost()->SaveCurrentData(false, false); };
    p.ShowItem = [this](TCustomQozData *D) { W.PhraseViews()->ShowListItem(D); };
    // The editor marks the matches of the search.
    p.SetHighlightText = [this](const QString &Text) {
        if (W.EditorFrames())
            W.EditorFrames()->PhraseFrame()->SetSearchHighlightText(Text);
    };
    p.Text = [](int Id) { return AppLanguage().TranslateStr(Id); };
    p.LastSelected = [this] { return W.PhraseViews()->LastSelected; };
    p.Log = [this](const QString &S) { W.DoLog(S, 3); };
    p.RowRole = [this](TCustomQozData *D, int Column, int Role) {
        return ResultRowRole(*W.PhraseViews(), W.MainPopups() ? W.MainPopups()->ListTree : nullptr, D,
                             Column, Role);
    };
    p.StoreSearchWhere = [this](const QString &S) {
        W.Settings().SetValue(QStringLiteral("Search"), QStringLiteral("SearchWhere"), S);
    };
    p.MinCharSearch = [this] { return W.Settings().Int(QStringLiteral("Search"), QStringLiteral("MinCharSearch")); };
    p.SearchThresold = [this] { return W.Settings().Int(QStringLiteral("Search"), QStringLiteral("SearchThresold")); };
    p.FindRepActExecute = [this] { W.Dialogs().FindRepActExecute(); };
    W.fMainPopups = new TMainPopups(W.PhraseViews(), std::move(p));
    W.PhraseViews()->FocusList = [this] { return W.MainPopups() && W.MainPopups()->FocusVisibleList(); };
    W.PhraseViews()->SelectListNode = [this](TCustomQozData *D) {
        return W.MainPopups() && W.MainPopups()->SelectListNode(D);
    };
    W.PhraseViews()->Splitter()->addWidget(W.MainPopups()->ListTree);
    W.MainPopups()->ListTree->hide();
    SetSearchTriggerRegistry(&EventMonitor());
    // Delete (with Shift: for good) in a tree runs the delete action while it
    // is enabled for the focused tree, as its ribbon button does, whether or
    // not the window's shortcuts are on at that moment; else on the trash
    // folder it empties it. Backspace goes back to the results.
    W.PhraseViews()->CommandKey = [this](TPhraseViews::TTree Tree, int Key) {
        if (Key == Qt::Key_Backspace)
            return Tree != TPhraseViews::ttListTree && W.MainPopups()->ShowLastResults();
        if ((Key & ~int(Qt::ShiftModifier)) != Qt::Key_Delete)
            return false;
        W.ActionStates().UpdateMenuStatesFocused();
        QAction *del = W.NamedAction(QStringLiteral("DelAct"));
        if (del->isEnabled()) {
            del->trigger();
            return true;
        }
        QAction *empty = W.NamedAction(QStringLiteral("EmptyTrashAct"));
        if (!W.PhraseViews()->LastSelected || !W.PhraseViews()->LastSelected->IsTrashFolder() ||
            !empty->isEnabled())
            return false;
        empty->trigger();
        return true;
    };

    auto *bar = new QToolBar(&W);
    bar->setObjectName(QStringLiteral("SearchToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->addWidget(W.MainPopups()->SearchBar);
    W.addToolBar(Qt::BottomToolBarArea, bar);

    // Ctrl+F goes to the find box.
    auto *focus = new QAction(&W);
    focus->setShortcut(QKeySequence::Find);
    focus->setShortcutContext(Qt::WindowShortcut);
    connect(focus, &QAction::triggered, this, [this] { W.MainPopups()->FindEdit->SetFocus(); });
    W.addAction(focus);
}

void TTreeCommands::ApplySearchSettings()
{
    if (W.MainPopups())
        W.MainPopups()->ApplySearchWhere(W.Settings().Str(QStringLiteral("Search"), QStringLiteral("SearchWhere")));
}

} // namespace bvx
