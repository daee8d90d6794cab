// The find box of the main window: its bar under the views, the result list
// beside the detail area, and what the box asks of the window.
#include "mainwindow/frame/main_window.h"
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

void TqozMWnd4::CreateFindBox()
{
    TMainPopups::TPorts p;
    p.MainFile = [this]() -> TCustomQozData * {
        return fPhraseFiles ? &fPhraseFiles->MainFile() : nullptr;
    };
    p.SelectedFolder = [this]() -> TCustomQozData * {
        TCustomQozData *d = fPhraseViews->LastSelected;
        if (d && !d->IsFolder())
            d = d->ParentData();
        return d;
    };
    p.SelectDataNode = [this](TCustomQozData *D) {
        fPhraseViews->SelectDataNode(D, true, true, false);
    };
    // The panel widths the trees had before the list took their place.
    auto treeSizes = std::make_shared<QList<int>>();
    p.ShowList = [this, treeSizes](bool On) {
        QSplitter *s = fPhraseViews->Splitter();
        QTreeView *list = fMainPopups->ListTree;
        QWidget *dir = fPhraseViews->DirTree(), *phrases = fPhraseViews->PhrasesTree();
        // The list takes the trees' place and their width; the detail area stays.
        if (On) {
            // The item shown when the list came stays bold in it.
            fPhraseViews->LastWorkData = fPhraseViews->LastSelected;
            *treeSizes = s->sizes();
            const int width = s->sizes().value(s->indexOf(dir)) + s->sizes().value(s->indexOf(phrases));
            s->insertWidget(0, list);
            list->show();
            dir->hide();
            phrases->hide();
            QList<int> now = s->sizes();
            now[s->indexOf(list)] = std::max(width, list->minimumSizeHint().width());
            s->setSizes(now);
            DoLog(QStringLiteral("Result list shown, %1 px wide").arg(s->sizes().value(s->indexOf(list))), 3);
        } else {
            fPhraseViews->LastWorkData = nullptr;
            s->addWidget(list);
            list->hide();
            dir->show();
            // One-tree view keeps the phrase list hidden.
            phrases->setVisible(!fPhraseViews->OneTree());
            if (treeSizes->size() == s->count())
                s->setSizes(*treeSizes);
        }
        UpdateTreeViewMode();
    };
    p.SaveCurrentData = [this] { FrameHost()->SaveCurrentData(false, false); };
    p.ShowItem = [this](TCustomQozData *D) { fPhraseViews->ShowListItem(D); };
    // The editor marks the matches of the search.
    p.SetHighlightText = [this](const QString &Text) {
        if (fEditorFrames)
            fEditorFrames->PhraseFrame()->SetSearchHighlightText(Text);
    };
    p.Text = [](int Id) { return AppLanguage().TranslateStr(Id); };
    p.LastSelected = [this] { return fPhraseViews->LastSelected; };
    p.Log = [this](const QString &S) { DoLog(S, 3); };
    p.RowRole = [this](TCustomQozData *D, int Column, int Role) {
        return ResultRowRole(*fPhraseViews, fMainPopups ? fMainPopups->ListTree : nullptr, D,
                             Column, Role);
    };
    p.StoreSearchWhere = [this](const QString &S) {
        fSettings.SetValue(QStringLiteral("Search"), QStringLiteral("SearchWhere"), S);
    };
    p.MinCharSearch = [this] { return fSettings.Int(QStringLiteral("Search"), QStringLiteral("MinCharSearch")); };
    p.SearchThresold = [this] { return fSettings.Int(QStringLiteral("Search"), QStringLiteral("SearchThresold")); };
    p.FindRepActExecute = [this] { Dialogs().FindRepActExecute(); };
    fMainPopups = new TMainPopups(fPhraseViews, std::move(p));
    fPhraseViews->FocusList = [this] { return fMainPopups && fMainPopups->FocusVisibleList(); };
    fPhraseViews->SelectListNode = [this](TCustomQozData *D) {
        return fMainPopups && fMainPopups->SelectListNode(D);
    };
    fPhraseViews->Splitter()->addWidget(fMainPopups->ListTree);
    fMainPopups->ListTree->hide();
    SetSearchTriggerRegistry(&EventMonitor());
    // Delete (with Shift: for good) in a tree runs the delete action while it
    // is enabled for the focused tree, as its ribbon button does, whether or
    // not the window's shortcuts are on at that moment; else on the trash
    // folder it empties it. Backspace goes back to the results.
    fPhraseViews->CommandKey = [this](TPhraseViews::TTree Tree, int Key) {
        if (Key == Qt::Key_Backspace)
            return Tree != TPhraseViews::ttListTree && fMainPopups->ShowLastResults();
        if ((Key & ~int(Qt::ShiftModifier)) != Qt::Key_Delete)
            return false;
        UpdateMenuStatesFocused();
        QAction *del = NamedAction(QStringLiteral("DelAct"));
        if (del->isEnabled()) {
            del->trigger();
            return true;
        }
        QAction *empty = NamedAction(QStringLiteral("EmptyTrashAct"));
        if (!fPhraseViews->LastSelected || !fPhraseViews->LastSelected->IsTrashFolder() ||
            !empty->isEnabled())
            return false;
        empty->trigger();
        return true;
    };

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("SearchToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->addWidget(fMainPopups->SearchBar);
    addToolBar(Qt::BottomToolBarArea, bar);

    // Ctrl+F goes to the find box.
    auto *focus = new QAction(this);
    focus->setShortcut(QKeySequence::Find);
    focus->setShortcutContext(Qt::WindowShortcut);
    connect(focus, &QAction::triggered, this, [this] { fMainPopups->FindEdit->SetFocus(); });
    addAction(focus);
}

void TqozMWnd4::ApplySearchSettings()
{
    if (fMainPopups)
        fMainPopups->ApplySearchWhere(fSettings.Str(QStringLiteral("Search"), QStringLiteral("SearchWhere")));
}

} // namespace bvx
