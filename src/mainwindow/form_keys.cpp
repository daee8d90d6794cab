// Keys of the window itself: Escape clears the search, else saves and
// closes the window (or discards the changes when Escape is set to cancel);
// and the test whether typed keys belong to one of the program's own key
// fields, so that no trigger fires while the user types there.
#include "mainwindow/main_window.h"

#include "expansion/own_key_fields.h"
#include "expansion/trigger_section_frame.h"
#include "mainwindow/phrase_views.h"
#include "phrasedata/menu_items_toolbars.h"
#include "popupmenu/find_box.h"
#include "ui/button_edit.h"
#include "ui/hotkey_edits.h"
#include "ui/search_edit.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace bvx
{

void TqozMWnd4::CreateFormKeys()
{
    auto *escape = new QAction(this);
    escape->setObjectName(QStringLiteral("FormEscapeAct"));
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, this, [this] { TntFormKeyDown(Qt::Key_Escape); });
    addAction(escape);
    // The typed-text road asks the window about its own key fields.
    OwnKeyFields().Focused = [this](bool AllowToolPopup) { return TriggerControlFocused(AllowToolPopup); };
    OwnKeyFields().GiveHotkey = [this](TExShortcut Code) { GiveHotkeyToFocusedControl(Code); };
    connect(this, &QObject::destroyed, [] { OwnKeyFields() = {}; });
}

bool TqozMWnd4::TntFormKeyDown(int Key)
{
    if (Key != Qt::Key_Escape)
        return false;
    // A search first: only the search goes.
    if (fMainPopups && (!fMainPopups->FindEdit->Text().isEmpty() || fMainPopups->FindEdit->Hotkey())) {
        fMainPopups->FindClearBtnClick();
        DoLog(QStringLiteral("Escape: search cleared"), 0);
        return true;
    }
    // A row's name being edited keeps the key.
    for (TPhraseTreeView *tree : {fPhraseViews->DirTree(), fPhraseViews->PhrasesTree()})
        if (tree->Editing())
            return false;
    if (fSettings.Bool(QStringLiteral("Dialogs"), QStringLiteral("CancelOnEscape"))) {
        DoLog(QStringLiteral("Escape: changes cancelled"), 0);
        CancelActExecute();
    } else {
        DoLog(QStringLiteral("Escape: saved and closed"), 0);
        OkBtnClick(false);
    }
    return true;
}

bool TqozMWnd4::TriggerControlFocused(bool AllowToolPopup) const
{
    (void)AllowToolPopup; // floating toolbars have no key fields of their own here
    if (fTrayPopup && fTrayPopup->IsVisible())
        return true;
    QWidget *c = QApplication::focusWidget();
    if (!c || !c->window() || !c->window()->isVisible())
        return false;
    // A control of a trigger row, a hotkey field or a key list.
    if (qobject_cast<TTriggerSectionFrame *>(c->parentWidget()) || qobject_cast<TExHotkeyEdit *>(c) ||
        qobject_cast<TKeyComboBox *>(c))
        return true;
    const QString name = c->objectName();
    const bool memo = qobject_cast<QTextEdit *>(c) || qobject_cast<QPlainTextEdit *>(c);
    if (!memo && (name == QLatin1String("AbbrevEdit") || name == QLatin1String("FindEdit")))
        return true;
    if (memo && (name == QLatin1String("FindEdit") || name == QLatin1String("RepEdit")))
        return true;
    for (QWidget *p = c->parentWidget(); p; p = p->parentWidget()) {
        if (p->objectName() == QLatin1String("FindEdit") || qobject_cast<TButtonEdit *>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return c->window()->objectName() == QLatin1String("InsertForm");
}

void TqozMWnd4::GiveHotkeyToFocusedControl(TExShortcut Code)
{
    QWidget *c = QApplication::focusWidget();
    for (QWidget *w = c; w; w = w->parentWidget()) {
        if (auto *e = qobject_cast<TExHotkeyEdit *>(w)) {
            e->SetHotkey(Code);
            return;
        }
        if (auto *s = qobject_cast<TSearchEdit *>(w)) {
            if (s->HotkeyMode())
                s->SetHotkey(Code);
            return;
        }
        if (auto *v = qobject_cast<TVisualHotkeyEdit *>(w)) {
            v->SetHotkey(Code);
            return;
        }
        if (w->isWindow())
            return;
    }
}

} // namespace bvx
