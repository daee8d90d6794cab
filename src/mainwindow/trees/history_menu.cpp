// The "Edit history" menu: the items the user looked at, in the order of the
// browse history; choosing one shows it again.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/trees/tree_commands.h"

#include "foundation/text_shortening.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_rows.h"
#include "phrasedata/nodes.h"

#include <QAction>
#include <QMenu>

namespace bvx
{

void TTreeCommands::UpdateHistoryMenu()
{
    QAction *item = W.NamedAction(QStringLiteral("HistoryItem"));
    if (!item->menu()) {
        auto *menu = new QMenu(&W);
        menu->setObjectName(QStringLiteral("HistoryPopup"));
        item->setMenu(menu);
        connect(item, &QAction::triggered, this, [item] {
            if (QMenu *m = item->menu())
                m->popup(QCursor::pos());
        });
        // Filled when it opens: the history changes with every item shown.
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateHistoryMenu(); });
    }
    QMenu *menu = item->menu();
    menu->clear();
    if (!W.PhraseViews())
        return;
    const QString breaks =
        u' ' + W.Settings().Str(QStringLiteral("Expert"), QStringLiteral("SentenceDelimiters"));
    const QList<TCustomQozData *> &history = W.PhraseViews()->History();
    for (int i = 0; i < history.size(); ++i) {
        TCustomQozData *entry = history.at(i);
        if (!entry)
            continue;
        QAction *a = menu->addAction(ShortenText(entry->NonEmptyDescription(), 60, 8, 6, breaks));
        const int image = HistoryImageIndex(entry);
        if (image >= 0)
            a->setIcon(TreeImage(image));
        a->setData(i);
        a->setCheckable(true);
        // The item shown now is marked; choosing it would do nothing.
        a->setChecked(i == W.PhraseViews()->HistoryPos());
        a->setEnabled(i != W.PhraseViews()->HistoryPos());
        connect(a, &QAction::triggered, this, [this, i] {
            if (W.PhraseViews())
                W.PhraseViews()->GoToHistory(i);
        });
    }
    item->setEnabled(!menu->isEmpty());
}

} // namespace bvx
