// Keys of the window itself: Escape clears the search or the comment
// search, ends an edit, leaves a shown older version, else saves and closes
// the window (or discards the changes when Escape is set to cancel);
// and the test whether typed keys belong to one of the program's own key
// fields, so that no trigger fires while the user types there.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/detail/detail_commands.h"

#include "mainwindow/detail/comments_list.h"

#include "expansion/own_key_fields.h"
#include "expansion/trigger_section_frame.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/menu_items_toolbars.h"
#include "popupmenu/find_box.h"
#include "ui/button_edit.h"
#include "ui/hotkey_edits.h"
#include "ui/search_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeView>

namespace bvx
{

namespace
{

// The window sees Escape before the control that has the focus does: a
// search box or text field of the window gets the key only when the
// window's rules leave it to the control (a row's name being edited, the
// comment field). The release of a key the window took is dropped too, so
// that no control acts on half a key stroke.
class TFormKeyPreview : public QObject
{
public:
    explicit TFormKeyPreview(TqozMWnd4 *Wnd) : QObject(Wnd), fWnd(Wnd)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *Watched, QEvent *E) override
    {
        const QEvent::Type type = E->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(E);
        if (key->key() != Qt::Key_Escape)
            return false;
        // Key events reach the items inside web pages too, objects that
        // must not be asked anything: only the widget with the focus, the
        // widgets it hands the key on to and the window itself are known, by
        // their address.
        QWidget *w = Watched == fWnd ? fWnd : nullptr;
        for (QWidget *p = QApplication::focusWidget(); p && !w; p = p->parentWidget())
            if (p == Watched)
                w = p;
        if (!w || w->window() != fWnd)
            return false;
        if (type == QEvent::KeyRelease) {
            const bool taken = fTaken;
            if (!key->isAutoRepeat())
                fTaken = false;
            return taken;
        }
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        fTaken = fWnd->TreeCommands().TntFormKeyDown(Qt::Key_Escape);
        return fTaken;
    }

private:
    TqozMWnd4 *fWnd;
    bool fTaken = false;
};

} // namespace

void TTreeCommands::CreateFormKeys()
{
    new TFormKeyPreview(&W);
    // The typed-text road asks the window about its own key fields.
    OwnKeyFields().Focused = [this](bool AllowToolPopup) { return TriggerControlFocused(AllowToolPopup); };
    OwnKeyFields().GiveHotkey = [this](TExShortcut Code) { GiveHotkeyToFocusedControl(Code); };
    // The hooks reach this object: they go with it.
    connect(this, &QObject::destroyed, [] { OwnKeyFields() = {}; });
}

bool TTreeCommands::TntFormKeyDown(int Key)
{
    if (Key != Qt::Key_Escape)
        return false;
    // A row's name or a comment being edited, and the comment field, keep
    // the key: the edit ends with it. A search is still cleared first.
    QWidget *focus = QApplication::focusWidget();
    bool editing = W.Detail().ComMemo && W.Detail().ComMemo->hasFocus();
    for (TPhraseTreeView *tree : {W.PhraseViews()->DirTree(), W.PhraseViews()->PhrasesTree()})
        if (tree->Editing())
            editing = true;
    // (An editor in the result list or the comment list is a child of it
    // that has the focus.)
    for (QWidget *list : {W.MainPopups() ? static_cast<QWidget *>(W.MainPopups()->ListTree) : nullptr,
                          static_cast<QWidget *>(W.Detail().CommentsList)})
        if (list && focus && focus != list && list->isAncestorOf(focus))
            editing = true;
    if (W.MainPopups() && (!W.MainPopups()->FindEdit->Text().isEmpty() || W.MainPopups()->FindEdit->Hotkey())) {
        W.MainPopups()->FindClearBtnClick();
        W.DoLog(QStringLiteral("Escape: search cleared"), 0);
        return !editing;
    }
    if (W.Detail().ComFindEdit && !W.Detail().ComFindEdit->text().isEmpty()) {
        W.Detail().ComFindEdit->clear();
        W.Detail().ComSearchDelayTimerTimer();
        W.DoLog(QStringLiteral("Escape: comment search cleared"), 0);
        return !editing;
    }
    if (editing)
        return false;
    if (W.Detail().CommentsList && W.Detail().CommentsList->LastComData() &&
        W.Detail().CommentsList->LastComData()->HistoryLoaded()) {
        W.Detail().LeaveHistoryView();
        return true;
    }
    if (W.Settings().Bool(QStringLiteral("Dialogs"), QStringLiteral("CancelOnEscape"))) {
        W.DoLog(QStringLiteral("Escape: changes cancelled"), 0);
        W.CancelActExecute();
    } else {
        W.DoLog(QStringLiteral("Escape: saved and closed"), 0);
        W.OkBtnClick(false);
    }
    return true;
}

bool TTreeCommands::TriggerControlFocused(bool AllowToolPopup) const
{
    (void)AllowToolPopup; // floating toolbars have no key fields of their own here
    if (W.PopupCommands().TrayPopup() && W.PopupCommands().TrayPopup()->IsVisible())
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

void TTreeCommands::GiveHotkeyToFocusedControl(TExShortcut Code)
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
