// The levels submenu of a phrase: the phrase goes out in one of its file's
// levels without the file's shown level changing.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"

#include "expansion/main_expansion.h"
#include "foundation/text_shortening.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"

#include <QAction>
#include <QMenu>

namespace bvx
{

void TPopupCommands::FillLevelsMenu(TCustomQozData *Item, QMenu *Menu)
{
    auto *phrase = dynamic_cast<TQozPhrase *>(Item);
    if (!phrase || !Menu || !W.PhraseFiles())
        return;
    Menu->clear();
    TCustomQozFile *file = phrase->ParentFile();
    const TMainFile &main = W.PhraseFiles()->MainFile();
    QList<int> own;
    for (int i = 0; i < main.LevelsCount(); ++i)
        if (TQozLevel *lv = main.Level(i); lv && file && lv->ParentFile() == file)
            own << i;
    if (own.size() < 2)
        return;
    for (int index : std::as_const(own)) {
        TQozLevel *lv = main.Level(index);
        QString caption = ShortenText(lv->Description(), 60, 8, 6, u" ");
        if (lv->LID() == 1 && caption.isEmpty())
            caption = TranslateStrOr(3226, "Standard");
        QAction *a = Menu->addAction(caption);
        a->setObjectName(QStringLiteral("PhraseLevel%1").arg(lv->LID()));
        a->setData(index);
        const int lid = lv->LID();
        connect(a, &QAction::triggered, this, [this, phrase, lid] {
            // The item may have gone while the menu was open.
            TCustomQozData *current = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
            if (current != phrase)
                return;
            phrase->SetExecLevel(lid);
            W.DoLog(QStringLiteral("Output at level %1: %2").arg(lid).arg(phrase->Description()), 3);
            // Queued: a run in progress ends first.
            W.Expansion().PostExecPhrase(phrase);
        });
    }
}

void TPopupCommands::AttachPhraseLevelsMenu(QMenu *TreeMenu)
{
    if (!TreeMenu)
        return;
    auto *levels = new QMenu(TranslateStrOr(6054, "Output in level"), TreeMenu);
    levels->setObjectName(QStringLiteral("PhraseLevelsMenu"));
    QAction *entry = TreeMenu->addMenu(levels);
    entry->setVisible(false);
    connect(TreeMenu, &QMenu::aboutToShow, this, [this, levels, entry] {
        TCustomQozData *current = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
        if (!dynamic_cast<TQozPhrase *>(current))
            levels->clear();
        FillLevelsMenu(current, levels);
        entry->setVisible(!levels->isEmpty());
    });
}

} // namespace bvx
