// Qt Widgets windows of pop-up menus and floating toolbars.

#include "popupmenu/qt_popup_menu.h"

#include "phrasedata/services.h"
#include "ui/graphics_colours.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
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
    const QPalette menu = QApplication::palette("QMenu");
    if (color == clMenuColor)
        return menu.color(QPalette::Window);
    if (color == clGrayTextColor)
        return menu.color(QPalette::Disabled, QPalette::Text);
    return ToQColor(color);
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

int ShiftBits(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? mssShift : 0) | (m & Qt::AltModifier ? mssAlt : 0) |
           (m & Qt::ControlModifier ? mssCtrl : 0);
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
            QObject::connect(m, &QMenu::aboutToShow, m, [this, sub] {
                if (auto h = OnSubMenuPopup)
                    h(sub);
            });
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
    if (MaxWidth > 0)
        fMenu->setMaximumWidth(MaxWidth);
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
    if (MaxWidth > 0)
        w->setMaximumWidth(MaxWidth);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, MenuQColor(BackgroundColors[0]));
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
            QObject::connect(m, &QMenu::aboutToShow, m, [this, item] {
                if (auto h = OnSubMenuPopup)
                    h(item);
            });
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
    if (auto shown = OnPopupShown)
        shown();
}

void TQtPopupMenu::HideMenu(int reason)
{
    if (ToolbarMode) {
        if (fToolWindow)
            fToolWindow->hide();
        Hidden(reason);
        return;
    }
    if (fMenu && fMenu->isVisible()) {
        fHideReason = reason;
        fMenu->hide();
    } else {
        Hidden(reason);
    }
}

void TQtPopupMenu::Hidden(int reason)
{
    fVisible = false;
    if (auto onHide = OnHide)
        onHide(reason);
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

void TQtPopupMenu::EntriesChanged(bool)
{
    if (IsVisible())
        Build();
}

} // namespace bvx
