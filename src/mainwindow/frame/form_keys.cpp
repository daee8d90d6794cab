// Keys of the window itself: Escape clears the search or the comment
// search, ends an edit, leaves a shown older version, else saves and closes
// the window (or discards the changes when Escape is set to cancel);
// and the test whether typed keys belong to one of the program's own key
// fields, so that no trigger fires while the user types there.
#include "mainwindow/frame/main_window.h"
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
        fTaken = fWnd->TntFormKeyDown(Qt::Key_Escape);
        return fTaken;
    }

private:
    TqozMWnd4 *fWnd;
    bool fTaken = false;
};

} // namespace

void TqozMWnd4::CreateFormKeys()
{
    new TFormKeyPreview(this);
    // The typed-text road asks the window about its own key fields.
    OwnKeyFields().Focused = [this](bool AllowToolPopup) { return TriggerControlFocused(AllowToolPopup); };
    OwnKeyFields().GiveHotkey = [this](TExShortcut Code) { GiveHotkeyToFocusedControl(Code); };
    connect(this, &QObject::destroyed, [] { OwnKeyFields() = {}; });
}

bool TqozMWnd4::TntFormKeyDown(int Key)
{
    if (Key != Qt::Key_Escape)
        return false;
    // A row's name or a comment being edited, and the comment field, keep
    // the key: the edit ends with it. A search is still cleared first.
    QWidget *focus = QApplication::focusWidget();
    bool editing = Detail().ComMemo && Detail().ComMemo->hasFocus();
    for (TPhraseTreeView *tree : {fPhraseViews->DirTree(), fPhraseViews->PhrasesTree()})
        if (tree->Editing())
            editing = true;
    // (An editor in the result list or the comment list is a child of it
    // that has the focus.)
    for (QWidget *list : {fMainPopups ? static_cast<QWidget *>(fMainPopups->ListTree) : nullptr,
                          static_cast<QWidget *>(Detail().CommentsList)})
        if (list && focus && focus != list && list->isAncestorOf(focus))
            editing = true;
    if (fMainPopups && (!fMainPopups->FindEdit->Text().isEmpty() || fMainPopups->FindEdit->Hotkey())) {
        fMainPopups->FindClearBtnClick();
        DoLog(QStringLiteral("Escape: search cleared"), 0);
        return !editing;
    }
    if (Detail().ComFindEdit && !Detail().ComFindEdit->text().isEmpty()) {
        Detail().ComFindEdit->clear();
        Detail().ComSearchDelayTimerTimer();
        DoLog(QStringLiteral("Escape: comment search cleared"), 0);
        return !editing;
    }
    if (editing)
        return false;
    if (Detail().CommentsList && Detail().CommentsList->LastComData() &&
        Detail().CommentsList->LastComData()->HistoryLoaded()) {
        Detail().LeaveHistoryView();
        return true;
    }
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
