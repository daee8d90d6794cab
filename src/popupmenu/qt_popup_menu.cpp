// Qt Widgets windows of pop-up menus and floating toolbars.

#include "popupmenu/qt_popup_menu.h"

#include "phrasedata/services.h"
#include "ui/graphics_colours.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace bvx {

QColor MenuQColor(TColor color)
{
    if ((color & 0xFF000000u) != 0xFF000000u)
        return ToQColor(color);
    // System colours by their index, painted from the menu palette.
    const QPalette menu = QApplication::palette("QMenu");
    switch (color & 0xFF) {
    case 4: return menu.color(QPalette::Window);
    case 7: return menu.color(QPalette::WindowText);
    case 13:
    case 29: return menu.color(QPalette::Highlight);
    case 14: return menu.color(QPalette::HighlightedText);
    case 17: return menu.color(QPalette::Disabled, QPalette::Text);
    case 18: return menu.color(QPalette::ButtonText);
    default: return ToQColor(color);
    }
}

void InstallQtPopupMenus()
{
    DataModelServices &s = Services();
    s.createPopupMenu = [] { return std::make_unique<TQtPopupMenu>(); };
    s.settings.SystemMenuColor = []() -> qint64 {
        const QColor c = MenuQColor(clMenuColor);
        return (qint64(c.red()) << 16) | (qint64(c.green()) << 8) | c.blue();
    };
}

namespace {

// The mouse handlers' shift bits are TShiftState's: keys share this conversion.
static_assert(mssShift == ssShift && mssAlt == ssAlt && mssCtrl == ssCtrl);

int ShiftBits(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? mssShift : 0) | (m & Qt::AltModifier ? mssAlt : 0) |
           (m & Qt::ControlModifier ? mssCtrl : 0);
}

// Virtual key code of a Qt key; 0 for keys the menu levels do not use.
uint16_t VirtualKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    default: break;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return uint16_t(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint16_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint16_t(0x70 + key - Qt::Key_F1);
    return 0;
}

TMenuMouseButton ButtonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

// Text of an entry: the caption of its text column, the other columns after a tab.
QString EntryText(const TExMenuItem *item)
{
    QStringList rest;
    for (int c = 0; c < TExMenuItem::ColumnCount; ++c)
        if (c != item->MenuTextColumn && !item->Caption(c).isEmpty())
            rest << item->Caption(c);
    QString text = item->MenuText();
    if (!rest.isEmpty())
        text += u'\t' + rest.join(QStringLiteral("  "));
    return text;
}

} // namespace

// Mouse releases on entries go to the entry's mouse handler first.
class TEntryMouseFilter : public QObject {
public:
    TEntryMouseFilter(TQtPopupMenu *menu, QObject *parent) : QObject(parent), fMenu(menu) {}
    // Entry under the event for a QMenu or a tool button.
    std::function<TExCustomMenuItem *(QObject *, const QPoint &)> Find;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return fMenu->KeyFromWindow(watched, event);
        if (event->type() != QEvent::MouseButtonRelease || !Find)
            return false;
        auto *me = static_cast<QMouseEvent *>(event);
        TExCustomMenuItem *item = Find(watched, me->position().toPoint());
        if (!item || !item->OnMouse)
            return false;
        const QPoint g = me->globalPosition().toPoint();
        auto handler = item->OnMouse;
        return handler(item, ButtonOf(me->button()), ShiftBits(me->modifiers()), g.x(), g.y());
    }

private:
    TQtPopupMenu *fMenu;
};

class TToolbarWindow : public QWidget {
public:
    explicit TToolbarWindow(TQtPopupMenu *owner)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), fOwner(owner)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        new QVBoxLayout(this);
        layout()->setContentsMargins(2, 2, 2, 2);
        layout()->setSpacing(1);
    }
    TQtPopupMenu *fOwner;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (fOwner && fOwner->OnCanClose && !fOwner->OnCanClose()) {
            e->ignore();
            return;
        }
        e->accept();
        if (!fOwner)
            return;
        // Reported from the event loop: the handler may free the menu and this window.
        std::weak_ptr<bool> alive = fOwner->fAlive;
        TQtPopupMenu *owner = fOwner;
        QTimer::singleShot(0, qApp, [alive, owner] {
            if (!alive.expired())
                owner->Hidden(hrUserClose);
        });
    }
    void moveEvent(QMoveEvent *e) override
    {
        QWidget::moveEvent(e);
        if (fOwner && isVisible() && !fOwner->fMovingByProgram)
            fOwner->UserMoved();
    }
};

TQtPopupMenu::TQtPopupMenu() = default;

TQtPopupMenu::~TQtPopupMenu()
{
    *fAlive = false;
    if (fMenu) {
        fMenu->disconnect();
        fMenu->hide();
        fMenu->deleteLater();
    }
    if (fToolWindow) {
        static_cast<TToolbarWindow *>(fToolWindow.data())->fOwner = nullptr;
        fToolWindow->hide();
        fToolWindow->deleteLater();
    }
}

QWidget *TQtPopupMenu::Window() const
{
    if (ToolbarMode)
        return fToolWindow && fToolWindow->isVisible() ? fToolWindow.data() : nullptr;
    return fMenu && fMenu->isVisible() ? fMenu.data() : nullptr;
}

QAction *TQtPopupMenu::ActionFor(const TExCustomMenuItem *item) const
{
    for (const auto &[i, a] : fActions)
        if (i == item)
            return a;
    return nullptr;
}

QAction *TQtPopupMenu::MakeAction(QObject *owner, TExCustomMenuItem *entry)
{
    auto *a = new QAction(owner);
    if (entry->IsSplitter()) {
        a->setSeparator(true);
    } else {
        auto *item = static_cast<TExMenuItem *>(entry);
        a->setText(EntryText(item));
        if (item->CustomButtonType() != tbtNone) {
            a->setCheckable(true);
            a->setChecked(item->CustomButtonType() == tbtOn);
        }
    }
    a->setEnabled(entry->Enabled);
    a->setVisible(entry->Visible);
    QObject::connect(a, &QAction::triggered, a, [entry, alive = std::weak_ptr<bool>(fAlive)] {
        if (alive.expired())
            return;
        if (auto click = entry->OnClick)
            click(entry);
    });
    QObject::connect(a, &QAction::hovered, a, [this, entry, a] {
        if (!ItemHints || !entry->OnItemHint)
            return;
        TMenuHint hint;
        entry->OnItemHint(entry, hint);
        if (hint.Format == hfPlain || hint.Format == hfCustomPlain)
            a->setToolTip(QString::fromUtf8(hint.Text));
        else if (hint.Format == hfFile)
            a->setToolTip(QString::fromUtf8(hint.Text));
        if (!a->toolTip().isEmpty())
            QToolTip::showText(QCursor::pos(), a->toolTip());
    });
    fActions.push_back({entry, a});
    return a;
}

void TQtPopupMenu::FollowLevelWindow(TExMenuItem *level, QMenu *m)
{
    fLevelMenus.push_back({level, m});
    QObject::connect(m, &QMenu::aboutToShow, m, [this, level] {
        if (auto h = OnSubMenuPopup)
            h(level);
        WindowShown(level);
    });
    QObject::connect(m, &QMenu::aboutToHide, m, [this, level] { WindowHidden(level); });
    QObject::connect(m, &QMenu::hovered, m,
                     [this, level](QAction *a) { WindowHovered(level, a); });
}

void TQtPopupMenu::FillMenu(QMenu *menu, TExMenuItem *item)
{
    for (int i = 0; i < item->AllCount(); ++i) {
        TExCustomMenuItem *c = item->AllItem(i);
        if (!c->IsSplitter() && static_cast<TExMenuItem *>(c)->IsFolder()) {
            auto *sub = static_cast<TExMenuItem *>(c);
            QMenu *m = menu->addMenu(EntryText(sub));
            m->menuAction()->setEnabled(sub->Enabled);
            m->menuAction()->setVisible(sub->Visible);
            fActions.push_back({sub, m->menuAction()});
            FollowLevelWindow(sub, m);
            if (fMenuFilter)
                m->installEventFilter(fMenuFilter);
            FillMenu(m, sub);
        } else {
            menu->addAction(MakeAction(menu, c));
        }
    }
}

void TQtPopupMenu::Build()
{
    fActions.clear();
    fLevelMenus.clear();
    if (ToolbarMode) {
        BuildToolbar();
        return;
    }
    if (!fMenu) {
        fMenu = new QMenu;
        fMenu->setToolTipsVisible(true);
        auto *filter = new TEntryMouseFilter(this, fMenu);
        filter->Find = [this](QObject *w, const QPoint &p) -> TExCustomMenuItem * {
            auto *m = qobject_cast<QMenu *>(w);
            QAction *a = m ? m->actionAt(p) : nullptr;
            for (const auto &[i, act] : fActions)
                if (act == a)
                    return const_cast<TExCustomMenuItem *>(i);
            return nullptr;
        };
        fMenu->installEventFilter(filter);
        fMenuFilter = filter;
        QObject::connect(fMenu, &QMenu::hovered, fMenu,
                         [this](QAction *a) { WindowHovered(&Items(), a); });
        QObject::connect(fMenu, &QMenu::aboutToHide, fMenu, [this] {
            const int reason = fHideReason >= 0 ? fHideReason : hrDeactivate;
            fHideReason = -1;
            // After the click has been delivered.
            std::weak_ptr<bool> alive = fAlive;
            QTimer::singleShot(0, qApp, [this, alive, reason] {
                if (!alive.expired())
                    Hidden(reason);
            });
        });
    }
    fMenu->clear();
    for (QObject *o : fMenu->children())
        if (auto *m = qobject_cast<QMenu *>(o))
            m->deleteLater();
    fMenu->setMaximumWidth(MaxPopupWidth());
    fLevelMenus.push_back({&Items(), fMenu});
    FillMenu(fMenu, &Items());
}

void TQtPopupMenu::BuildToolbar()
{
    if (!fToolWindow)
        fToolWindow = new TToolbarWindow(this);
    QWidget *w = fToolWindow;
    QLayout *layout = w->layout();
    while (QLayoutItem *li = layout->takeAt(0)) {
        if (QWidget *child = li->widget())
            child->deleteLater();
        delete li;
    }
    for (QObject *o : w->children())
        if (dynamic_cast<TEntryMouseFilter *>(o))
            o->deleteLater();
    w->setWindowTitle(ToolCaption);
    w->setToolTip(ToolbarHint);
    w->setMaximumWidth(MaxPopupWidth());
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, MenuQColor(GetBackgroundColor(0)));
    w->setPalette(pal);
    w->setAutoFillBackground(true);

    auto *filter = new TEntryMouseFilter(this, w);
    filter->Find = [this](QObject *o, const QPoint &p) -> TExCustomMenuItem * {
        if (auto *m = qobject_cast<QMenu *>(o)) {
            QAction *a = m->actionAt(p);
            for (const auto &[i, act] : fActions)
                if (act == a)
                    return const_cast<TExCustomMenuItem *>(i);
            return nullptr;
        }
        return static_cast<TExCustomMenuItem *>(o->property("bvxEntry").value<void *>());
    };
    fMenuFilter = filter;
    TExMenuItem &root = Items();
    for (int i = 0; i < root.AllCount(); ++i) {
        TExCustomMenuItem *c = root.AllItem(i);
        if (c->IsSplitter()) {
            auto *line = new QFrame(w);
            line->setFrameShape(QFrame::HLine);
            layout->addWidget(line);
            continue;
        }
        auto *item = static_cast<TExMenuItem *>(c);
        auto *b = new QToolButton(w);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setProperty("bvxEntry", QVariant::fromValue(static_cast<void *>(c)));
        b->installEventFilter(filter);
        if (item->IsFolder()) {
            auto *m = new QMenu(b);
            m->setToolTipsVisible(true);
            m->installEventFilter(filter);
            FollowLevelWindow(item, m);
            FillMenu(m, item);
            b->setText(EntryText(item));
            b->setMenu(m);
            b->setPopupMode(QToolButton::InstantPopup);
            b->setEnabled(item->Enabled);
            fActions.push_back({item, m->menuAction()});
        } else {
            b->setDefaultAction(MakeAction(b, item));
        }
        QPalette bp = b->palette();
        if (item->MenuColor != clMenuColor)
            bp.setColor(QPalette::Button, MenuQColor(item->MenuColor));
        if (item->OwnTextColor)
            bp.setColor(QPalette::ButtonText, MenuQColor(item->TextColor(item->MenuTextColumn)));
        b->setPalette(bp);
        b->setVisible(item->Visible);
        layout->addWidget(b);
    }
}

void TQtPopupMenu::Popup(int x, int y, int autotextMode, quintptr)
{
    AutotextMode = autotextMode;
    fLeft = x;
    fTop = y;
    fVisible = true;
    Build();
    if (ToolbarMode) {
        fMovingByProgram = true;
        fToolWindow->move(x, y);
        fToolWindow->show();
        fMovingByProgram = false;
    } else {
        fMenu->popup(QPoint(x, y));
    }
    RootShown();
    if (auto shown = OnPopupShown)
        shown();
}

void TQtPopupMenu::HideWindows(int reason)
{
    if (ToolbarMode) {
        if (fToolWindow)
            fToolWindow->hide();
        return;
    }
    if (fMenu && fMenu->isVisible()) {
        fHideReason = reason;
        fMenu->hide();
    }
}

void TQtPopupMenu::Hidden(int reason)
{
    // Qt closed the menu itself: the pop-up closes whatever the reason.
    if (fVisible)
        HideMenu(reason == hrDeactivate ? hrUserClose : reason);
}

void TQtPopupMenu::UserMoved()
{
    fLeft = fToolWindow->x();
    fTop = fToolWindow->y();
    if (auto moved = OnToolbarMoved)
        moved();
}

bool TQtPopupMenu::IsVisible() const
{
    return Window() != nullptr;
}

int TQtPopupMenu::Left() const
{
    return ToolbarMode && fToolWindow ? fToolWindow->x() : fLeft;
}

int TQtPopupMenu::Top() const
{
    return ToolbarMode && fToolWindow ? fToolWindow->y() : fTop;
}

void TQtPopupMenu::MoveTo(int x, int y)
{
    fLeft = x;
    fTop = y;
    if (ToolbarMode && fToolWindow) {
        fMovingByProgram = true;
        fToolWindow->move(x, y);
        fMovingByProgram = false;
    }
}

QMenu *TQtPopupMenu::MenuOf(const TExMenuItem *level) const
{
    for (const auto &[l, m] : fLevelMenus)
        if (l == level)
            return m;
    return nullptr;
}

TExMenuItem *TQtPopupMenu::LevelOf(const QObject *window) const
{
    for (const auto &[l, m] : fLevelMenus)
        if (m && m.data() == window)
            return const_cast<TExMenuItem *>(l);
    return nullptr;
}

void TQtPopupMenu::LevelOpened(TExMenuItem *level)
{
    if (fFromWindow || level == &Items())
        return;
    QMenu *m = MenuOf(level);
    QMenu *parent = MenuOf(level->Parent());
    QAction *a = ActionFor(level);
    if (!m || m->isVisible())
        return;
    QPoint at(Left(), Top());
    if (parent && a && parent->isVisible())
        at = parent->mapToGlobal(parent->actionGeometry(a).topRight());
    else if (auto *button = qobject_cast<QWidget *>(m->parent()))
        at = button->mapToGlobal(button->rect().bottomLeft()); // a toolbar's folder button
    fFromWindow = true;
    m->popup(at);
    fFromWindow = false;
}

void TQtPopupMenu::LevelClosed(TExMenuItem *level)
{
    if (fFromWindow || level == &Items())
        return;
    QMenu *m = MenuOf(level);
    if (m && m->isVisible()) {
        fFromWindow = true;
        m->hide();
        fFromWindow = false;
    }
}

void TQtPopupMenu::SelectionChanged(TExMenuItem *level)
{
    if (fFromWindow)
        return;
    QMenu *m = MenuOf(level);
    if (!m)
        return;
    fFromWindow = true;
    TExCustomMenuItem *sel = level->SelectedItem();
    QAction *a = sel ? ActionFor(sel) : nullptr;
    m->setActiveAction(a);
    fFromWindow = false;
}

void TQtPopupMenu::PostKeyRequest(TExMenuItem *level, uint16_t key, TShiftState shift)
{
    // After the current input, and only while the level's window lives.
    QPointer<QMenu> window = MenuOf(level);
    std::weak_ptr<bool> alive = fAlive;
    QTimer::singleShot(0, qApp, [alive, level, window, key, shift] {
        if (!alive.expired() && window)
            level->DeferredKey(key, shift);
    });
}

void TQtPopupMenu::ContextButtonPoint(TExMenuItem *level, TExCustomMenuItem *item, int &x,
                                      int &y)
{
    QMenu *m = MenuOf(level);
    QAction *a = ActionFor(item);
    if (!m || !a) {
        TExPopupMenu::ContextButtonPoint(level, item, x, y);
        return;
    }
    const QRect r = m->actionGeometry(a);
    const QPoint g = m->mapToGlobal(QPoint(r.right() - 2, r.top() + 1));
    x = g.x();
    y = g.y();
}

bool TQtPopupMenu::KeyFromWindow(QObject *window, QEvent *event)
{
    // The level that has the input takes the key, whichever window Qt gave it to.
    TExMenuItem *level = LevelOf(window);
    if (level && CurrentMenu() && CurrentMenu()->IsOpen())
        level = CurrentMenu();
    if (!level || !level->IsOpen())
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    const uint16_t key = VirtualKeyOf(ke->key());
    const bool down = event->type() == QEvent::KeyPress;
    if (key == 0 || (key == 32 && !ke->modifiers())) {
        const QString text = ke->text();
        return down && !text.isEmpty() && level->DoChar(text.at(0));
    }
    level->DoKey(key, TShiftState(ShiftBits(ke->modifiers())), down);
    return true;
}

void TQtPopupMenu::WindowShown(TExMenuItem *level)
{
    TExMenuItem *parent = level->Parent();
    if (fFromWindow || !parent || level->IsOpen())
        return;
    fFromWindow = true;
    parent->OpenSubMenu(level, false);
    fFromWindow = false;
}

void TQtPopupMenu::WindowHidden(TExMenuItem *level)
{
    TExMenuItem *parent = level->Parent();
    if (fFromWindow || !parent || parent->OpenChild() != level)
        return;
    fFromWindow = true;
    parent->HideSubItems();
    fFromWindow = false;
}

void TQtPopupMenu::WindowHovered(TExMenuItem *level, QAction *action)
{
    if (fFromWindow || !level->IsOpen())
        return;
    for (const auto &[item, a] : fActions)
        if (a == action && item->Parent() == level && TExMenuItem::Selectable(item)) {
            auto *entry = const_cast<TExCustomMenuItem *>(item);
            fFromWindow = true;
            // The entry whose window Qt keeps open stays open in the level too.
            if (entry == level->OpenChild())
                level->SelectItemSilently(entry, false);
            else
                level->Select(entry, false, false, false);
            fFromWindow = false;
            return;
        }
}

void TQtPopupMenu::EntriesChanged(bool)
{
    if (IsVisible())
        Build();
}

} // namespace bvx
