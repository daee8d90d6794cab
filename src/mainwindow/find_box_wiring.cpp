// The find box of the main window: its bar under the views, the result list
// beside the detail area, and what the box asks of the window.
#include "mainwindow/main_window.h"

#include "expansion/event_monitor.h"
#include "editors/phrase_frame.h"
#include "mainwindow/editor_frames.h"
#include "mainwindow/phrase_files_wiring.h"
#include "mainwindow/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "popupmenu/find_box.h"
#include "ui/language.h"
#include "ui/search_edit.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace bvx
{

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
    p.ShowItem = [this](TCustomQozData *D) {
        fPhraseViews->LastSelected = D;
        fPhraseViews->LastFocusTree = TPhraseViews::ttListTree;
        FrameHost()->LoadFrame(D, TPhraseViews::ttListTree);
    };
    // The editor marks the matches of the search.
    p.SetHighlightText = [this](const QString &Text) {
        if (fEditorFrames)
            fEditorFrames->PhraseFrame()->SetSearchHighlightText(Text);
    };
    p.Text = [](int Id) { return AppLanguage().TranslateStr(Id); };
    p.LastSelected = [this] { return fPhraseViews->LastSelected; };
    p.Log = [this](const QString &S) { DoLog(S, 3); };
    p.StoreSearchWhere = [this](const QString &S) {
        fSettings.SetValue(QStringLiteral("Search"), QStringLiteral("SearchWhere"), S);
    };
    p.MinCharSearch = [this] { return fSettings.Int(QStringLiteral("Search"), QStringLiteral("MinCharSearch")); };
    p.SearchThresold = [this] { return fSettings.Int(QStringLiteral("Search"), QStringLiteral("SearchThresold")); };
    fMainPopups = new TMainPopups(fPhraseViews, std::move(p));
    fPhraseViews->Splitter()->addWidget(fMainPopups->ListTree);
    fMainPopups->ListTree->hide();
    SetSearchTriggerRegistry(&EventMonitor());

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
