// "From template": the menu of the command lists the template phrases (the
// plain and formatted phrases right inside the template folders); a choice
// makes a new phrase at the current item with the template's text, and the
// editor drops the template's "content" placeholders.
#include "mainwindow/items/new_items.h"
#include "mainwindow/frame/main_window.h"

#include "editors/phrase_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "ui/language.h"

#include <QAction>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>

namespace bvx
{

namespace
{

QString TemplateText(int Id, const char *Fallback)
{
    const QString t = TranslateStr(Id);
    return t.isEmpty() ? QLatin1String(Fallback) : t;
}

} // namespace

void TNewItems::CreateTemplatesMenu()
{
    QAction *item = W.NamedAction(QStringLiteral("FromTemplateItem"));
    if (item->text().isEmpty())
        item->setText(QStringLiteral("From template"));
    auto *menu = new QMenu(&W);
    menu->setObjectName(QStringLiteral("FromTemplatePopup"));
    item->setMenu(menu);
    // The entries are made when the menu opens, so they never name a phrase
    // that has gone; the command shows only with templates to offer.
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateTemplatesMenu(); });
    connect(item, &QAction::hovered, this,
            [this] { W.DoLog(QStringLiteral("Menu entry: FromTemplateItem"), 3); });
    connect(W.PhraseViews(), &TPhraseViews::CurrentItemChanged, this,
            [this] { UpdateTemplatesMenu(); });
    UpdateTemplatesMenu();
}

void TNewItems::UpdateTemplatesMenu()
{
    QAction *item = W.NamedAction(QStringLiteral("FromTemplateItem"));
    QMenu *menu = item->menu();
    // An open menu stays as the user sees it (a change of the current item
    // that arrives while it is open would empty it under the pointer); it is
    // made again when it opens next.
    if (!menu || menu->isVisible())
        return;
    menu->clear();
    const QList<TQozPhrase *> templates =
        W.PhraseFiles() ? W.PhraseFiles()->MainFile().GetTemplates(QString(), QString())
                     : QList<TQozPhrase *>();
    for (TQozPhrase *t : templates) {
        QAction *a = menu->addAction(t->NonEmptyDescription());
        a->setObjectName(QStringLiteral("TemplateItem"));
        // After the menu closed: the new phrase's selection rebuilds this menu.
        connect(a, &QAction::triggered, this, [this, t] {
            QTimer::singleShot(0, this, [this, t] {
                // Only a template that is still one.
                if (W.PhraseFiles() &&
                    W.PhraseFiles()->MainFile().GetTemplates(QString(), QString()).contains(t))
                    NewPhraseFromTemplate(t);
                else
                    W.DoLog(QStringLiteral("Phrase from template: the template is gone"), 1);
            });
        });
    }
    // Not offered inside a template folder: a new item there is a template itself.
    TCustomQozData *current = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    bool place = true;
    if (current && current->IsFolder())
        place = !current->AsFolder()->IsTemplate();
    else if (current && current->ParentData())
        place = !current->ParentData()->IsTemplate();
    item->setVisible(!templates.isEmpty() && place);
}

TCustomQozData *TNewItems::NewPhraseFromTemplate(TQozPhrase *Template)
{
    if (!Template || !W.PhraseViews())
        return nullptr;
    TCustomQozData *item = W.PhraseViews()->GetCurrentData(W.PhraseViews()->ActiveTree());
    if (!item) {
        W.DoLog(QStringLiteral("Phrase from template %1: no item chosen").arg(Template->Description()), 1);
        return nullptr;
    }
    TCustomQozFolder *folder = item->IsFolder() ? item->AsFolder() : item->ParentData();
    TCustomQozData *after = item->IsFolder() ? nullptr : item;
    if (!folder || folder->DataType() == dtMainFile) {
        W.DoLog(QStringLiteral("Phrase from template %1: no folder for it at %2")
                    .arg(Template->Description(), item->Description()),
                1);
        return nullptr;
    }
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    Template->CheckSQLLoaded(true);
    const QString plain = Template->GetPlainTextEx(false, false);
    const QByteArray rich = Template->RichText();
    TCustomQozData *made = nullptr;
    if (folder->IsTE()) {
        // Imported snippets: a group first when the place is their file.
        if (folder->IsFileNode()) {
            folder = folder
                         ->InsertNew(folder->LastChild(), dtTEGroup,
                                     TemplateText(1005, "New Folder"), QString(), true)
                         ->AsFolder();
            after = nullptr;
        }
        if (folder)
            made = folder->InsertNew(after, dtTEData, TemplateText(1001, "New Phrase"), QString(),
                                     true);
    } else {
        made =
            folder->InsertNew(after, dtPhrase, TemplateText(1001, "New Phrase"), QString(), true);
    }
    if (!made)
        return nullptr;
    if (auto *p = dynamic_cast<TQozPhrase *>(made)) {
        p->SetData(plain, rich, Template->NewRichFormat(), false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
    }
    W.DoLog(QStringLiteral("Phrase from template: ") + Template->NonEmptyDescription(), 0);
    FinishNewItem(made, false);
    if (TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
        frame && frame->isVisible()) {
        frame->CleanupFromTemplate();
        if (frame->RichMemo)
            frame->RichMemo->setFocus();
    }
    return made;
}

} // namespace bvx
