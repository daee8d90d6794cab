// The menu engine: windows of open levels, their layout, painting, mouse,
// wheel, keys, hints and the modal run.

#include "popupmenu/qt_popup_menu.h"

#include "phrasedata/services.h"
#include "popupmenu/menu_window.h"
#include "popupmenu/preview_hints.h"
#include "ui/graphics_colours.h"
#include "ui/key_map.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

namespace bvx
{

// Runs a pop-up menu on Qt windows: each open level has a TLevelWindow with its form, its last
// layout and its timers. Relayout measures a level, sizes and places its form and ends in Repaint,
// which draws into the form's buffer; scrolling, searching, resizing and changed entries all go
// through it. WireForm routes a form's events to its level, and actions that could free the menu
// are put off with Later, which drops them once the menu is gone. Forms are deleted later than
// their records, so Unwire has to run before a record goes.
QColor MenuQColor(TColor color)
{
    if ((color & 0xFF000000u) != 0xFF000000u)
        return ToQColor(color);
    // System colours by their index, painted from the menu palette.
    const QPalette menu = QApplication::palette("QMenu");
    switch (color & 0xFF) {
    case 4:
        return menu.color(QPalette::Window);
    case 7:
        return menu.color(QPalette::WindowText);
    case 13:
    case 29:
        return menu.color(QPalette::Highlight);
    case 14:
        return menu.color(QPalette::HighlightedText);
    case 17:
        return menu.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return menu.color(QPalette::ButtonText);
    default:
        return ToQColor(color);
    }
}

// The ellipsis counts towards the length: "Paste text" cut to 6 gives "Paste" and the ellipsis. A
// length of 0 or less means no limit.
QString CutHint(const QString &text, int length)
{
    if (length <= 0 || text.size() <= length)
        return text;
    return text.left(length - 1) + QChar(0x2026);
}

void InstallQtPopupMenus()
{
    DataModelServices &s = Services();
    s.createPopupMenu = [] { return std::make_unique<TQtPopupMenu>(); };
    // Asked anew at each call, so the answer follows the palette. The channels are packed with red
    // highest: 16, 32 and 48 give 0x102030, which is 1056816.
    s.settings.SystemMenuColor = []() -> qint64 {
        const QColor c = MenuQColor(clMenu);
        return (qint64(c.red()) << 16) | (qint64(c.green()) << 8) | c.blue();
    };
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        ScalePopupWidthLimits(int(screen->logicalDotsPerInch()));
}

namespace
{

// The search edit in a title bar: it ends left of the buttons.
QRect SearchEditRect(const TLevelLayout &l)
{
    int end = l.TitleRect.right() - 4;
    // The leftmost button that is really laid out decides, whatever its slot. With a title from x
    // 0 to 199 and that button at 140, the edit runs from 4 to 136.
    for (size_t i = 0; i < l.TitleButtons.size(); ++i)
        if (l.TitleButtons[i] != tbtNone && !l.TitleBtnRects[i].isEmpty())
            end = std::min(end, l.TitleBtnRects[i].left() - 4);
    return QRect(QPoint(l.TitleRect.left() + 4, l.TitleRect.top() + 2),
                 QPoint(end, l.TitleRect.bottom() - 2));
}

// The mouse handlers' shift bits are TShiftState's: keys share this conversion.
static_assert(mssShift == ssShift && mssAlt == ssAlt && mssCtrl == ssCtrl);

int ShiftBits(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? mssShift : 0) | (m & Qt::AltModifier ? mssAlt : 0) |
           (m & Qt::ControlModifier ? mssCtrl : 0);
}

TMenuMouseButton ButtonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

// The cast rests on IsSplitter(): an entry that is not a splitter is taken to be a TExMenuItem.
// Null and splitters both give null, so callers only test the result.
TExMenuItem *AsItem(TExCustomMenuItem *item)
{
    return item && !item->IsSplitter() ? static_cast<TExMenuItem *>(item) : nullptr;
}

// Reports moves of a window.
class TMoveWatcher : public QObject
{
public:
    TMoveWatcher(QObject *parent, std::function<void()> moved)
        : QObject(parent), fMoved(std::move(moved))
    {
    }
    // Drops the callback while the watcher itself lives on as a child of the form; moves that
    // arrive before the form is deleted then do nothing.
    void Stop() { fMoved = nullptr; }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Move && fMoved)
            fMoved();
        return false;
    }

private:
    std::function<void()> fMoved;
};

// The small label beside the pointer that shows a hint; it never takes the focus.
QLabel *NewHintLabel()
{
    auto *hint =
        new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    hint->setAttribute(Qt::WA_ShowWithoutActivating);
    hint->setWordWrap(true);
    hint->setMargin(6);
    hint->setAutoFillBackground(true);
    hint->setPalette(QToolTip::palette());
    return hint;
}

} // namespace

// One open level: its window, rows and timers (the timers are the window's
// children, so a window released later takes them along).
struct TQtPopupMenu::TLevelWindow {
    // Not owned. It is also the key by which WindowOf finds this record.
    TExMenuItem *level = nullptr;
    TExForm *form = nullptr; // deleted later: it may be inside its own event
    TLevelLayout layout;
    TMenuMetrics metrics;
    // The width of the last layout, handed to the next one as OldWidth. It is 0 at first and is
    // reset after the user has dragged an edge.
    int oldWidth = 0;
    // Starts as the parent window's value, or 1 for the root, and goes into PlaceWindow and
    // PlaceHint.
    int direction = 1;
    bool mouseSeen = false; // the first move after opening only records the point
    QPoint lastMouse;
    // Wheel movement in pixels that has not yet added up to a scroll step; the sign is its
    // direction.
    int wheelCarry = 0;
    // The next layout ends with the level's last laid-out row (it scrolled down).
    bool fromBottom = false;
    QTimer *subTimer = nullptr, *hintTimer = nullptr, *searchTimer = nullptr;
    // The folder that subTimer is waiting to open, null when there is none.
    TExMenuItem *pendingSub = nullptr;
    bool upHover = false, downHover = false;
    // The user drags an edge (the window is not placed meanwhile), and the
    // size changed since the drag began.
    bool sizing = false, sizeChanged = false;
    int hoverButton = -1;    // the title-bar button under the pointer
    bool contextHot = false; // over the selected row's context button
    // The search edit was opened by the search button: it stays in the title
    // bar, empty or not, until the button closes it.
    bool searchEditOpen = false;
    QPointer<QObject> moveWatcher;
    // The entry a left button went down on, and where: moving far enough
    // with the button held drags that entry out.
    TExCustomMenuItem *pressItem = nullptr;
    QPoint pressPos;
    // The entry being dragged out; its release outside the menu ends the drag.
    TExCustomMenuItem *dragItem = nullptr;
};

TQtPopupMenu::TQtPopupMenu() = default;

TQtPopupMenu::~TQtPopupMenu()
{
    *fAlive = false;
    // When the menu is freed from inside its modal run, RunModalLoop is still on the stack.
    // Quitting lets its exec() return, and the expired weak pointer then keeps it from writing to
    // this object.
    if (fModalLoop)
        fModalLoop->quit();
    for (auto &w : fWindows) {
        // The forms are deleted from the event loop and so outlive the menu; their handlers, which
        // hold this and the record, are cut first.
        Unwire(*w);
        w->form->hide();
        w->form->deleteLater();
    }
    fWindows.clear();
    FreeHints();
    if (fHint)
        fHint->deleteLater();
}

// Runs f from the event loop after the given delay, but only while fAlive still exists. That
// covers the menu and not the levels f has captured, which is why callers that hold a level check
// WindowOf(level) before they use it.
void TQtPopupMenu::Later(std::function<void()> f, int ms)
{
    std::weak_ptr<bool> alive = fAlive;
    QTimer::singleShot(ms, qApp, [alive, f = std::move(f)] {
        if (!alive.expired())
            f();
    });
}

// Compares addresses without reading the level, so a delayed action may pass a level that no
// longer exists and gets null. A record keeps its address until it is erased, since the container
// holds owning pointers and moves only those.
TQtPopupMenu::TLevelWindow *TQtPopupMenu::WindowOf(const TExMenuItem *level) const
{
    for (const auto &w : fWindows)
        if (w->level == level)
            return w.get();
    return nullptr;
}

QWidget *TQtPopupMenu::Window() const
{
    TLevelWindow *w = WindowOf(&const_cast<TQtPopupMenu *>(this)->Items());
    return w && w->form->isVisible() ? w->form : nullptr;
}

TExForm *TQtPopupMenu::FormOf(const TExMenuItem *level) const
{
    TLevelWindow *w = WindowOf(level);
    return w ? w->form : nullptr;
}

const TLevelLayout *TQtPopupMenu::LayoutOf(const TExMenuItem *level) const
{
    TLevelWindow *w = WindowOf(level);
    return w ? &w->layout : nullptr;
}

// In coordinates of the level's window. The result is empty for a null entry, a level without a
// window, or an entry that is not among the rows laid out.
QRect TQtPopupMenu::RowRect(const TExCustomMenuItem *item) const
{
    TLevelWindow *w = item ? WindowOf(item->Parent()) : nullptr;
    const TMenuRow *row = w ? w->layout.RowOf(item) : nullptr;
    return row ? row->Rect : QRect();
}

QWidget *TQtPopupMenu::HintWindow() const
{
    return fHint;
}

TRichHintWnd *TQtPopupMenu::RichHintWindow() const
{
    return fRichHint;
}

TCtrlHintWnd *TQtPopupMenu::CtrlHintWindow() const
{
    return fCtrlHint;
}

QFont TQtPopupMenu::MenuFont() const
{
    QFont f = QApplication::font("QMenu");
    // The flag and a name are both needed; without them the custom size and style are ignored too.
    // A size of 0 or less keeps the size of the application's menu font.
    if (CustomFont && !CustomFontName.isEmpty()) {
        f.setFamily(CustomFontName);
        if (CustomFontSize > 0)
            f.setPointSize(CustomFontSize);
        f.setBold(CustomFontBold);
        f.setItalic(CustomFontItalic);
        f.setUnderline(CustomFontUnderline);
    }
    return f;
}

TMenuMetrics TQtPopupMenu::Metrics() const
{
    TMenuMetrics m;
    const QFontMetrics fm(MenuFont());
    m.MenuTextHeight = fm.height();
    // Rows are at least as high as the entries' pictures.
    if (Images.Assigned())
        m.MenuTextHeight = std::max(m.MenuTextHeight, Images.Size.height());
    // The offsets follow the font and not the pictures. A font 18 high with pictures 24 high gives
    // a text height of 24, an offset of 6 and scroll buttons 12 high.
    m.HOffset = std::max(4, fm.height() / 3);
    m.SeparatorHeight = 7;
    m.UPDOWNHEIGHT = std::max(10, fm.height() * 2 / 3);
    return m;
}

QRect TQtPopupMenu::MonitorAt(const QPoint &p) const
{
    // A point outside all screens falls back to the primary one. The fixed rectangle serves only
    // when there is no screen at all.
    QScreen *s = QGuiApplication::screenAt(p);
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TQtPopupMenu::Popup(int x, int y, int autotextMode, quintptr ownerWindow)
{
    if (!CustomFont)
        CustomFontName.clear();
    // Stored before the base call, so that it is in place when LevelOpened looks the owner up for
    // the root.
    fOwnerWindow = ownerWindow;
    TExPopupMenu::Popup(x, y, autotextMode, ownerWindow);
    // The handler is copied before the call, here and in most other places, so that it may replace
    // or clear the member while it runs without destroying the function being executed.
    if (auto shown = OnPopupShown)
        shown();
}

bool TQtPopupMenu::IsVisible() const
{
    return Window() != nullptr;
}

int TQtPopupMenu::Left() const
{
    return fLeft;
}

int TQtPopupMenu::Top() const
{
    return fTop;
}

// The position is kept even when no window is open, and Place uses it for the next one. The flag
// tells the move watcher that this is not the user's move, which would otherwise be reported
// through OnToolbarMoved.
void TQtPopupMenu::MoveTo(int x, int y)
{
    fLeft = x;
    fTop = y;
    if (TLevelWindow *w = WindowOf(&Items())) {
        fMovingByProgram = true;
        w->form->move(x, y);
        fMovingByProgram = false;
    }
}

void TQtPopupMenu::SetCollapsed(bool v)
{
    if (v == IsCollapsed())
        return;
    TExPopupMenu::SetCollapsed(v);
    TLevelWindow *w = WindowOf(&Items());
    if (!w || !ToolbarMode)
        return;
    w->form->Collapsed = v;
    // Hints and sub-menus hang off rows that the following layout may take away, so they close
    // first.
    HideHints();
    Items().HideSubItems();
    Relayout(*w);
}

void TQtPopupMenu::LevelOpened(TExMenuItem *level)
{
    if (WindowOf(level))
        return;
    const bool root = level == &Items();
    // Called before the window exists, so entries that the handler changes are part of the first
    // layout. Levels without entries are not reported.
    if (!root && OnSubMenuPopup && level->AllCount() > 0)
        OnSubMenuPopup(level);
    const bool typing = PopupShowMode == 1;
    // Sub-level windows never take the focus: keys arrive at the root's
    // window (or through DoKey) and go to the current level.
    const bool noFocus = typing || !root || ToolbarMode;
    auto w = std::make_unique<TLevelWindow>();
    w->level = level;
    w->form = new TExForm(noFocus, typing);
    w->form->ToolWindow = root && ToolbarMode;
    w->form->CanResizePopupWidth = CanResizeWidth;
    w->form->CanResizePopupHeight = CanResizeHeight;
    w->form->Collapsed = root && ToolbarMode && IsCollapsed();
    w->form->setMinimumWidth(MinPopupWidthLimit());
    if (root && ToolbarMode)
        w->form->setWindowTitle(ToolCaption);
    TLevelWindow *parent = root ? nullptr : WindowOf(level->Parent());
    w->direction = parent ? parent->direction : 1;
    w->subTimer = new QTimer(w->form);
    w->subTimer->setSingleShot(true);
    w->hintTimer = new QTimer(w->form);
    w->hintTimer->setSingleShot(true);
    w->searchTimer = new QTimer(w->form);
    w->searchTimer->setSingleShot(true);
    // Each start() begins the 300 ms again, so steady typing keeps putting the search off until
    // there is a pause.
    w->searchTimer->setInterval(300);
    // Taken before the move, after which the local pointer is null. The record itself stays where
    // it is.
    TLevelWindow &ref = *w;
    fWindows.push_back(std::move(w));
    WireForm(ref);
    Relayout(ref);
    // Opened from a modal window of this program (a dialog's button), the
    // menu stands in for that window: it takes the keys and clicks the
    // modal window would otherwise keep from it.
    // The owner may be named by a window inside it: the modal one is its
    // top-level window.
    QWindow *owner = nullptr;
    if (root && fOwnerWindow) {
        if (QWidget *inside = QWidget::find(WId(fOwnerWindow)))
            owner = inside->window()->windowHandle();
        // Windows without a native handle are passed over before winId() is asked, since that call
        // would create one. The first match is kept.
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (!owner && w->handle() && w->winId() == WId(fOwnerWindow))
                owner = w;
        if (owner) {
            // Asking for the id creates the native window. Until then windowHandle() may be null,
            // and there would be nothing to tie to the owner before the window shows.
            ref.form->winId();
            if (QWindow *handle = ref.form->windowHandle())
                handle->setTransientParent(owner);
        }
    }
    ref.form->show();
    // The owner is remembered only when the menu takes the focus, so LevelClosed gives the
    // activation back only in that case.
    if (!noFocus) {
        ref.form->activateWindow();
        ref.form->setFocus();
        // The window it came from gets the focus back when the menu goes.
        if (root)
            fFocusOwner = owner;
    }
    if (!root)
        if (auto changed = OnMenuChange)
            changed(level);
}

// The window goes later (it may be inside its own event): none of its
// handlers may reach the menu any more.
void TQtPopupMenu::Unwire(TLevelWindow &w)
{
    TExForm *form = w.form;
    // The timers' slots hold the record, which goes before the form does, so the timers cannot be
    // left running until the form is deleted.
    for (QTimer *t : form->findChildren<QTimer *>())
        t->stop();
    form->OnPaint = nullptr;
    form->OnMousePress = form->OnMouseRelease = form->OnMouseMove = nullptr;
    form->OnMouseDblClick = nullptr;
    form->OnWheel = nullptr;
    form->OnKey = nullptr;
    form->OnLeave = form->OnDeactivate = form->OnFormClose = nullptr;
    form->OnTitleBarClick = form->OnTitleBarDblClick = nullptr;
    form->OnStartSize = form->OnEndSize = nullptr;
    form->OnCloseQuery = nullptr;
    form->OnEndMove = nullptr;
    form->OnSizing = nullptr;
    form->OnGetTitlebarHeight = nullptr;
    form->OnDropUrls = nullptr;
    form->OnDropText = nullptr;
    form->OnDragMove = nullptr;
    if (w.moveWatcher)
        static_cast<TMoveWatcher *>(w.moveWatcher.data())->Stop();
}

void TQtPopupMenu::LevelClosed(TExMenuItem *level)
{
    for (auto it = fWindows.begin(); it != fWindows.end(); ++it)
        if ((*it)->level == level) {
            // Held in a local because the record that names it is erased before the function ends.
            TExForm *form = (*it)->form;
            // The window goes now for the user, and later for Qt.
            Unwire(**it);
            form->hide();
            form->deleteLater();
            // Erased before the owner hears of it, so a handler that asks for this level's window
            // gets null. The iterator is invalid from here on, and the loop is left by the break.
            fWindows.erase(it);
            if (level != &Items()) {
                if (auto changed = OnMenuChange)
                    changed(level);
            } else {
                if (QWindow *owner = fFocusOwner)
                    owner->requestActivate();
                fFocusOwner = nullptr;
            }
            break;
        }
    if (fHintOwner == level)
        FreeHints();
}

// Windows are only hidden here, and their records stay until LevelClosed. Quitting the loop lets
// RunModalLoop return.
void TQtPopupMenu::HideWindows(int)
{
    HideHints();
    for (auto &w : fWindows)
        w->form->hide();
    if (fModalLoop)
        fModalLoop->quit();
}

void TQtPopupMenu::EntriesChanged(bool)
{
    for (auto &w : fWindows)
        Relayout(*w);
}

void TQtPopupMenu::SelectionChanged(TExMenuItem *level)
{
    TLevelWindow *w = WindowOf(level);
    if (!w)
        return;
    if (auto changed = OnSelectionChange)
        changed(level);
    const TLevelLayout &l = w->layout;
    // Scrolling moved the laid-out rows: lay out again; else only repaint.
    if (level->VisItemsStart() != std::max(0, l.VisItemsStart) ||
        (!l.AllFit && level->VisItemsEnd() != l.VisItemsEnd)) {
        // Moving down, the rows end with the newly reached one.
        w->fromBottom = level->VisItemsEnd() > l.VisItemsEnd;
        Relayout(*w);
    } else
        Repaint(*w);
    if (w->hintTimer) {
        // Each selection change starts the wait over. A hint on show is freed only when the entry
        // or its extra button differs from the one it describes, so staying on the same one does
        // not make it flicker.
        w->hintTimer->stop();
        if (fLastHintItem != level->SelectedItem() || fLastHintButton != level->SelExtraButton())
            FreeHints();
        if (HintsOn() && level->SelectedItem() && (!level->SelStatic() || ShowStaticItemHints))
            w->hintTimer->start(std::max(0, HintDelay));
    }
}

void TQtPopupMenu::Relayout(TLevelWindow &w)
{
    if (InUpdate())
        return;
    TExMenuItem &level = *w.level;
    const bool root = &level == &Items();
    w.metrics = Metrics();
    // A reference to the stored copy: the title height set further down also reaches painting, the
    // mouse handlers and the wheel.
    TMenuMetrics &m = w.metrics;
    const bool search = level.QuickSearchEnabled() &&
                        (!level.QuickEditMatchText().isEmpty() || !level.LastEditText().isEmpty());
    // The edit shows while a search runs and while the search button keeps it open.
    const bool editShown = search || (w.searchEditOpen && level.QuickSearchEnabled());
    TLayoutInput in;
    // The title bar: its buttons, or the search edit while a search runs.
    TTitleBarInput title;
    title.ShowTitleBar = ShowTitleBar;
    title.Root = root;
    title.ToolbarRoot = root && ToolbarMode;
    title.SearchVisible = editShown;
    title.SearchText = search;
    title.QuickSearch = level.QuickSearchEnabled();
    const bool named = !level.MenuText().isEmpty();
    title.CanPin = OnGetCanPin ? OnGetCanPin(&level, named) : named;
    title.Custom = level.OnMouse ? level.CustomButtonType() : tbtNone;
    const bool titled = LayoutTitleBar(title, in.TitleButtons) || editShown;
    // A height of 0 stands for no title bar, and the edit's placement below tests for it. A text
    // height of 18 gives 24.
    m.QSHEIGHT = titled ? m.MenuTextHeight + 6 : 0;
    const QPoint at = root ? QPoint(fLeft, fTop) : w.form->pos();
    // A sub-level takes the screen at its parent's top right corner, so the parent's window has to
    // be open whenever a sub-level is laid out.
    const QRect mon = MonitorAt(root ? at : QPoint(FormOf(level.Parent())->geometry().topRight()));
    int avail = MaxHeight > 0 ? MaxHeight : mon.height();
    if (ToolbarMode && MaxHeight <= 0)
        avail = mon.height() - 80;
    // For the root, the rectangle to keep clear overrides the heights chosen above with the larger
    // free side. On a screen from 0 to 1079 with a rectangle from 300 to 340 there are 300 pixels
    // above and 740 below, so 740 is used.
    if (UseNoOverlapRect() && root) {
        const TRect r = NoOverlapRect();
        const int below = mon.bottom() + 1 - r.Bottom, above = r.Top - mon.top();
        avail = below >= above ? below : above;
    }
    in.AvailableHeight = avail;
    in.MaxItems = ToolbarMode && !root ? 0 : MaxItems;
    in.OldWidth = w.oldWidth;
    in.MaxPopupWidth = MaxPopupWidth();
    in.MinPopupWidth = MinPopupWidth;
    in.CapIndex = CapIndex();
    in.TypingMode = PopupShowMode == 1 && ShowAddStr && !ItemHints;
    in.ImageWidth = Images.Assigned() ? Images.Size.width() : 0;
    in.ExecuteSuffix =
        ExecuteKeyText().isEmpty() ? QString() : QStringLiteral("  ") + ExecuteKeyText();
    const QFontMetrics fm(MenuFont());
    const auto measure = [&fm](const QString &s) { return fm.horizontalAdvance(s); };
    // The request to lay out from the bottom is used up here, so later layouts start from the top
    // unless SelectionChanged asks again.
    w.layout = std::exchange(w.fromBottom, false) ? LayoutFromBottom(level, m, in, measure)
                                                  : LayoutFromTop(level, m, in, measure);
    // Folded to its title bar while no search runs: the rows are not shown.
    if (root && ToolbarMode && IsCollapsed() && !search) {
        // Only the layout loses its rows; the level keeps its entries. A running search unfolds
        // the toolbar for as long as it lasts.
        w.layout.Rows.clear();
        w.layout.ScrollButtons = false;
        w.layout.ClientHeight = 2 * m.MENUBEVEL + m.QSHEIGHT;
    }
    w.oldWidth = w.layout.ClientWidth;
    w.form->resize(w.layout.ClientWidth, w.layout.ClientHeight);
    // Cleared first, because the caption area of an earlier layout would otherwise stay draggable
    // after the title bar has gone or the edit has taken its place.
    w.form->OnGetTitlebarHeight = nullptr;
    if (titled && !editShown) {
        // The part left of the title bar's buttons moves the window: it ends
        // before the leftmost button (the search button stands in the fourth
        // slot, left of three).
        const int titleH = m.MENUBEVEL + m.QSHEIGHT;
        int captionEnd = w.layout.ClientWidth;
        for (size_t i = 0; i < w.layout.TitleButtons.size(); ++i)
            if (w.layout.TitleButtons[i] != tbtNone)
                captionEnd =
                    std::min(captionEnd, w.layout.TitleBtnRects[i].left() - TitleButtonGap);
        // The width of the button part is captured instead of the caption's, so the answer follows
        // the form. With a client width of 300 and a caption end of 230 it is 70, and a form later
        // 360 wide reports a caption of 290.
        const int buttonsWidth = w.layout.ClientWidth - captionEnd;
        w.form->OnGetTitlebarHeight = [titleH, buttonsWidth, form = w.form] {
            return QSize(form->width() - buttonsWidth, titleH);
        };
    }
    if (!w.sizing)
        Place(w);
    // The search edit sits in the title bar while a search runs.
    if (m.QSHEIGHT > 0 && editShown) {
        QLineEdit *edit = w.form->SearchEdit();
        edit->setGeometry(SearchEditRect(w.layout));
        // A context request in the edit goes to the owner's search options.
        if (edit->contextMenuPolicy() != Qt::CustomContextMenu) {
            // The changed policy also marks that the signal is connected. Relayout runs many times
            // for the same edit, and a second connection would report each request twice.
            edit->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(edit, &QWidget::customContextMenuRequested, edit,
                             [this, edit](const QPoint &p) {
                                 if (auto click = OnQSButtonClick) {
                                     const QPoint g = edit->mapToGlobal(p);
                                     click(g.x(), g.y());
                                 }
                             });
        }
        const QString text =
            !level.LastEditText().isEmpty() ? level.LastEditText() : level.QuickEditMatchText();
        // Set only when it differs, since setText() moves the text cursor to the end and would
        // disturb someone typing in the edit.
        if (edit->text() != text)
            edit->setText(text);
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text,
                     level.SearchNotFound() ? MenuQColor(NotFoundColor) : QColor(Qt::black));
        edit->setPalette(pal);
        QFont bold = edit->font();
        bold.setBold(true);
        edit->setFont(bold);
        edit->show();
    } else if (QLineEdit *edit = w.form->findChild<QLineEdit *>()) {
        edit->hide();
    }
    Repaint(w);
}

void TQtPopupMenu::Place(TLevelWindow &w)
{
    TExMenuItem &level = *w.level;
    const bool root = &level == &Items();
    TPlaceInput in;
    in.ToolbarRoot = root && ToolbarMode;
    in.IsSub = !root;
    const QSize size = w.form->size();
    if (root) {
        in.Position = QPoint(fLeft, fTop);
    } else {
        TLevelWindow *parent = WindowOf(level.Parent());
        const TMenuRow *row = parent ? parent->layout.RowOf(&level) : nullptr;
        if (parent && row) {
            // Rows are stored in window coordinates, so the window's corner is added to get screen
            // ones. The sub-level overlaps its parent slightly: a parent at x 100 and 200 wide has
            // its last pixel at 299, and the sub-level asks for 296.
            const QRect g = parent->form->geometry();
            in.ParentFrame = g;
            in.ParentRow = QRect(g.topLeft() + row->Rect.topLeft(), row->Rect.size());
            in.Position = QPoint(g.right() - 3, in.ParentRow.top());
        } else {
            // When the parent's window or row is not to be found, the level stays where it is.
            in.Position = w.form->pos();
        }
    }
    in.Monitor = MonitorAt(in.Position);
    if (UseNoOverlapRect()) {
        const TRect r = NoOverlapRect();
        in.UseNoOverlap = true;
        // The right and bottom of a TRect lie just outside it, while QRect's corner points lie
        // inside: 10 to 30 becomes the pixels 10 to 29.
        in.NoOverlap = QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
        const int below = in.Monitor.bottom() + 1 - r.Bottom, above = r.Top - in.Monitor.top();
        // A preferred side counts only with more than 50 pixels of room; otherwise the larger side
        // wins. In mode 2 with 40 pixels above and 700 below, the window goes below.
        in.Below = PopupPositionMode == 1 && below > 50   ? true
                   : PopupPositionMode == 2 && above > 50 ? false
                                                          : below >= above;
    }
    const QPoint p = PlaceWindow(in, size, w.direction);
    fMovingByProgram = true;
    w.form->move(p);
    fMovingByProgram = false;
}

void TQtPopupMenu::Repaint(TLevelWindow &w)
{
    if (InUpdate())
        return;
    TPaintState s;
    // A window that refuses the focus does not become the active one, so it is painted as active
    // throughout.
    s.Active = w.form->isActiveWindow() || w.form->NoFocus();
    s.SelFrameInset = SelFrameInset;
    s.UpHover = w.upHover;
    s.DownHover = w.downHover;
    s.HoverButton = w.hoverButton;
    s.ContextHot = w.contextHot;
    s.SearchText = w.level->QuickSearchEnabled() &&
                   (!w.level->QuickEditMatchText().isEmpty() || !w.level->LastEditText().isEmpty());
    s.Images = &Images;
    const bool editShown = s.SearchText || (w.searchEditOpen && w.level->QuickSearchEnabled());
    if (w.level == &Items() && ToolbarMode)
        s.Title = ToolCaption;
    else if (!editShown)
        s.Title = w.level->MenuText();
    if (s.Title.isEmpty() && !editShown) {
        // The logical resolution times the pixel ratio: 96 at a ratio of 2 gives 192 and picks the
        // big logo, provided there is one.
        const qreal dpi = w.form->logicalDpiX() * w.form->devicePixelRatioF();
        s.Logo = dpi >= 192 && !BigLogo.isNull() ? BigLogo : SmallLogo;
    }
    PaintLevel(w.form->Buffer, *w.level, w.layout, w.metrics, ResolveColours(*this, *w.level),
               MenuFont(), s);
    w.form->update();
}

void TQtPopupMenu::WireForm(TLevelWindow &w)
{
    TExForm *f = w.form;
    // The handlers below keep this pointer. It is valid until the record is erased, and Unwire
    // clears them before that.
    TLevelWindow *pw = &w;
    const bool root = w.level == &Items();
    f->OnMousePress = [this, pw](QMouseEvent *e) {
        const TMenuRow *row = pw->layout.RowAt(e->position().toPoint());
        // A movable pop-up is moved by its separators.
        if (CanMove && e->button() == Qt::LeftButton && row && row->Item->IsSplitter()) {
            HideHints();
            pw->form->BeginMove(e->globalPosition().toPoint());
            return;
        }
        // A press that is not a left one on a row clears the entry an earlier press may have left,
        // so no drag can start from it.
        pw->pressItem = e->button() == Qt::LeftButton && row ? row->Item : nullptr;
        pw->pressPos = e->position().toPoint();
    };
    f->OnMouseMove = [this, pw](QMouseEvent *e) { MouseMoved(*pw, e); };
    f->OnMouseRelease = [this, pw](QMouseEvent *e) { MouseReleased(*pw, e); };
    f->OnWheel = [this, pw](QWheelEvent *e) { Wheel(*pw, e); };
    f->OnKey = [this, pw](QKeyEvent *e) { return Key(*pw, e); };
    f->OnLeave = [this, pw] {
        // Stopped so that a folder only brushed on the way out does not open.
        pw->subTimer->stop();
        pw->upHover = pw->downHover = false;
        if (std::exchange(pw->hoverButton, -1) >= 0)
            Repaint(*pw);
    };
    f->OnStartSize = [this, pw] {
        pw->sizing = true;
        pw->sizeChanged = false;
        HideHints();
        pw->level->HideSubItems();
    };
    f->OnSizing = [this, pw](QRect &r) { Sizing(*pw, r); };
    f->OnEndSize = [this, pw] {
        pw->sizing = false;
        if (fHint)
            fHint->hide();
        // A drag that changed nothing leaves WasResized and the stored position as they were.
        if (!std::exchange(pw->sizeChanged, false))
            return;
        WasResized = true;
        // The window stays where the user left it.
        if (pw->level == &Items()) {
            fLeft = pw->form->x();
            fTop = pw->form->y();
        }
        pw->oldWidth = 0;
        Relayout(*pw);
        if (ToolbarMode && pw->level == &Items())
            if (auto moved = OnToolbarMoved)
                moved();
    };
    f->OnCloseQuery = [this] { return !OnCanClose || OnCanClose(); };
    f->OnFormClose = [this] {
        // After the close request: OnHide may free this menu.
        Later([this] { HideMenu(hrUserClose); });
    };
    f->OnEndMove = [this, pw](int, int) {
        UserMoved(*pw);
        // A pop-up's root moved by the user tells so; another level (or a
        // root nobody asks about) dragged away is pinned there.
        if (ToolbarMode)
            return;
        TExMenuItem *level = pw->level;
        if (level == &Items() && OnPopupMove) {
            // The menu may have been hidden between the end of the move and this call, so
            // visibility is checked again before the owner hears of it.
            Later([this] {
                if (auto moved = OnPopupMove; moved && IsVisible())
                    moved();
            });
            return;
        }
        if (auto pin = OnPinClick)
            Later([this, pin, level] {
                if (WindowOf(level))
                    pin(level);
            });
    };
    if (root && ToolbarMode)
        f->OnTitleBarDblClick = [this] { SetCollapsed(!IsCollapsed()); };
    if (root && !ToolbarMode && PopupShowMode != 1)
        f->OnDeactivate = [this] {
            // The activation may pass between windows of this same menu. After 200 ms it has had
            // time to settle, and when the active window is one of the open levels the menu stays.
            Later(
                [this] {
                    QWidget *active = QApplication::activeWindow();
                    for (auto &w : fWindows)
                        if (w->form == active)
                            return;
                    if (IsVisible())
                        HideMenu(hrDeactivate);
                },
                200);
        };
    f->OnDropUrls = [this](const QList<QUrl> &urls, const QPoint &) {
        if (!OnDrop)
            return;
        // The URLs go out encoded, each followed by CR LF as in a text/uri-list, the last one too.
        QByteArray list;
        for (const QUrl &u : urls)
            list += u.toEncoded() + "\r\n";
        OnDrop(SelectedItem(), list);
    };
    // Only menus that take dropped text say so to the window system.
    if (OnDropText)
        f->OnDropText = [this](const QString &text, const QString &html, const QPoint &) {
            if (OnDropText)
                OnDropText(SelectedItem(), text, html);
        };
    // The drop handlers take SelectedItem() as their target, so the selection follows the drag
    // over the rows.
    f->OnDragMove = [this, pw](const QPoint &p) {
        if (const TMenuRow *row = pw->layout.RowAt(p))
            if (TExMenuItem::Selectable(row->Item))
                pw->level->Select(row->Item, false, false, false);
    };
    QObject::connect(w.subTimer, &QTimer::timeout, f, [this, pw] {
        // The selection may have moved on by keys while the timer ran; the folder opens only if it
        // is still the selected entry.
        if (pw->pendingSub && pw->level->SelectedItem() == pw->pendingSub)
            pw->level->OpenSubMenu(pw->pendingSub, false);
        pw->pendingSub = nullptr;
    });
    QObject::connect(w.hintTimer, &QTimer::timeout, f, [this, pw] { ShowHint(*pw); });
    QObject::connect(w.searchTimer, &QTimer::timeout, f, [pw] { pw->level->SearchTimerFired(); });
    // A toolbar moved by the window system or a test reports like a drag.
    auto *watcher = new TMoveWatcher(f, [this, pw] {
        if (!fMovingByProgram && pw->form->isVisible())
            UserMoved(*pw);
    });
    f->installEventFilter(watcher);
    w.moveWatcher = watcher;
}

// The rectangle proposed by the drag is changed in place to the size the rows allow. ResizeLevel
// turns it into a width and a number of entries, these go into the menu's limits, and the layout
// made from them gives the final size.
void TQtPopupMenu::Sizing(TLevelWindow &w, QRect &r)
{
    const int edge = w.form->ResizeMode();
    const bool left = edge == htLeft || edge == htTopLeft || edge == htBottomLeft;
    const bool top = edge == htTop || edge == htTopLeft || edge == htTopRight;
    TResizeInput in;
    in.Horizontal = left || edge == htRight || edge == htTopRight || edge == htBottomRight;
    in.Vertical = top || edge == htBottom || edge == htBottomLeft || edge == htBottomRight;
    in.Request = r.size();
    in.MinWidth = w.metrics.AddMinWidth + MinPopupWidthLimit() + w.layout.MaxExtraWidth;
    in.MaxWidthLimit = MaxPopupWidthLimit();
    const TResizeResult res = ResizeLevel(*w.level, w.metrics, in);
    const QSize before = w.form->size();
    if (res.WidthChanged) {
        SetMaxPopupWidth(res.Width);
        w.oldWidth = res.Width;
    }
    if (res.MaxItems >= 0)
        MaxItems = res.MaxItems;
    // The sizing flag is set during a drag, so this resizes the form without placing it; the size
    // is read back right after.
    Relayout(w);
    // The dragged edges follow the pointer; the others stay.
    const QSize size = w.form->size();
    // The edge opposite the dragged one keeps its place: with the last pixel at 399 and a width of
    // 200, the left edge goes to 200.
    if (left)
        r.setLeft(r.right() + 1 - size.width());
    else
        r.setWidth(size.width());
    if (top)
        r.setTop(r.bottom() + 1 - size.height());
    else
        r.setHeight(size.height());
    // Nothing was changed by this step, so no label appears and the end of the drag is not treated
    // as a resize.
    if (size == before && !res.WidthChanged && res.MaxItems < 0)
        return;
    w.sizeChanged = true;
    const QString text = ResizeHintText(res, in, MaxItems, Hints);
    if (text.isEmpty())
        return;
    if (!fHint)
        fHint = NewHintLabel();
    fHint->setTextFormat(Qt::PlainText);
    fHint->setFont(MenuFont());
    fHint->setText(text);
    fHint->setMaximumWidth(350);
    fHint->adjustSize();
    // Beside the pointer, away from the edge being dragged.
    const QPoint mouse = QCursor::pos();
    QPoint at(mouse.x() + 16, mouse.y() + 16);
    if (edge == htLeft)
        at.setX(mouse.x() - fHint->width() - 16);
    else if (top && edge != htTopRight)
        at.setY(mouse.y() - fHint->height() - 16);
    const QRect mon = MonitorAt(at);
    at.setY(std::max(at.y(), mon.top()));
    fHint->move(at);
    fHint->show();
    fHint->raise();
}

void TQtPopupMenu::UserMoved(TLevelWindow &w)
{
    // Only the root has a stored position; other levels are placed from their parent's row.
    if (w.level != &Items())
        return;
    fLeft = w.form->x();
    fTop = w.form->y();
    if (ToolbarMode) {
        if (auto moved = OnToolbarMoved)
            moved();
    }
}

void TQtPopupMenu::MouseMoved(TLevelWindow &w, QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (w.pressItem && (e->buttons() & Qt::LeftButton) &&
        (p - w.pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        TExCustomMenuItem *item = w.pressItem;
        // Cleared before the owner is asked, so one press starts at most one drag.
        w.pressItem = nullptr;
        // The drag runs its own loop; the release that ends it is no click.
        if (auto start = OnDragStart) {
            // The handler can run for long and may free the menu, window record included. Nothing
            // of either is touched afterwards until the weak pointer has been checked.
            std::weak_ptr<bool> alive = fAlive;
            if (start(item)) {
                if (!alive.expired())
                    SkipClick = true;
                return;
            }
            if (alive.expired())
                return;
        }
        // Without a drag of its own the owner may take the entry where the
        // button comes up outside the menu.
        if (OnDragEnd) {
            w.dragItem = item;
            w.form->setCursor(Qt::DragMoveCursor);
            return;
        }
    }
    // While an entry is being dragged out, the pointer neither selects rows nor changes the hover
    // marks.
    if (w.dragItem)
        return;
    if (!w.mouseSeen || p == w.lastMouse) {
        // The first move after opening (the window appeared under the pointer).
        w.mouseSeen = true;
        // Events that repeat the last point end here as well, so a resting pointer does not undo a
        // selection made by keys.
        w.lastMouse = p;
        return;
    }
    w.lastMouse = p;
    if (const int button = w.layout.TitleButtonAt(p); button != w.hoverButton) {
        w.hoverButton = button;
        Repaint(w);
    }
    if (ToolbarMode && OpenPopupCount() > 0)
        return; // another pop-up is open: toolbars ignore hover
    const bool up = w.layout.ScrollButtons && w.layout.UpBtnRect.contains(p);
    const bool down = w.layout.ScrollButtons && w.layout.DownBtnRect.contains(p);
    if (up != w.upHover || down != w.downHover) {
        w.upHover = up;
        w.downHover = down;
        Repaint(w);
    }
    const TMenuRow *row = w.layout.RowAt(p);
    // Over a separator of a movable pop-up the pointer shows that it moves.
    const bool grip = CanMove && row && row->Item->IsSplitter();
    if (grip != (w.form->cursor().shape() == Qt::SizeAllCursor))
        w.form->setCursor(grip ? Qt::SizeAllCursor : Qt::ArrowCursor);
    const bool contextHot = row && row->Item == w.level->SelectedItem() &&
                            ShowsContextButton(*w.level, *row) &&
                            ContextButtonRect(row->Rect).contains(p);
    if (contextHot != w.contextHot) {
        w.contextHot = contextHot;
        Repaint(w);
    }
    if (row && row->Item == w.level->SelectedItem()) {
        // Over the selected row the button under the mouse is chosen; left
        // of all buttons the first, between them the choice stays.
        bool leftOfAll = false;
        const int button = ExtraButtonAt(w, p, leftOfAll);
        // Left of all buttons the index is -1 and becomes 0, the first button. Between two buttons
        // neither condition holds and the choice is left alone.
        if (button >= 0 || leftOfAll)
            w.level->SelectExtraButton(std::max(0, button));
        return;
    }
    if (!row || !TExMenuItem::Selectable(row->Item))
        return;
    w.level->Select(row->Item, false, false, false);
    TExMenuItem *folder = AsItem(row->Item);
    // Each newly selected row starts the wait over, so only a folder the pointer rests on for
    // SubPopupDelay opens by itself.
    w.subTimer->stop();
    w.pendingSub = nullptr;
    if (folder && folder->IsFolder()) {
        w.pendingSub = folder;
        w.subTimer->start(std::max(0, SubPopupDelay));
    }
}

// The tests run from the outside in: a drag that ends, the title bar, the scroll buttons, a click
// to be skipped, extra buttons, the entry's own handler, and last the default action. Each of the
// earlier ones returns, so a release has one meaning only.
void TQtPopupMenu::MouseReleased(TLevelWindow &w, QMouseEvent *e)
{
    w.pressItem = nullptr;
    const QPoint p = e->position().toPoint();
    const QPoint g = e->globalPosition().toPoint();
    if (TExCustomMenuItem *dragged = std::exchange(w.dragItem, nullptr)) {
        w.form->setCursor(Qt::ArrowCursor);
        bool inside = false;
        // All visible levels count as the menu, not just the window that got the event. A release
        // over any of them drops nothing.
        for (const auto &other : fWindows)
            inside = inside || (other->form && other->form->isVisible() &&
                                other->form->frameGeometry().contains(g));
        if (!inside && e->button() == Qt::LeftButton)
            if (auto end = OnDragEnd)
                end(dragged, 1, g.x(), g.y());
        return;
    }
    if (p.y() < w.metrics.MENUBEVEL + w.metrics.QSHEIGHT) {
        // The title bar: its buttons act, the rest only closes what hangs off it.
        HideHints();
        w.level->HideSubItems();
        TitleButtonReleased(w, e);
        return;
    }
    const bool upButton = w.layout.ScrollButtons && w.layout.UpBtnRect.contains(p);
    const bool downButton = w.layout.ScrollButtons && w.layout.DownBtnRect.contains(p);
    if ((upButton || downButton) && e->button() == Qt::RightButton) {
        // The owner offers the pop-up's size limits there.
        HideHints();
        if (auto mouse = PassThrough.OnMenuUpDownMouse)
            mouse(this, w.level, upButton);
        return;
    }
    if (upButton) {
        w.level->ScrollUp();
        return;
    }
    if (downButton) {
        w.level->ScrollDown();
        return;
    }
    const TMenuRow *row = w.layout.RowAt(p);
    if (!row)
        return;
    TExCustomMenuItem *item = row->Item;
    // Set when a drag has run; the one release that follows is swallowed and clicks count again.
    if (SkipClick) {
        SkipClick = false;
        return;
    }
    bool leftOfAll = false;
    // Only right clicks look for an extra button here. A left click goes on to execute the entry
    // with the button that is already chosen.
    const int button = e->button() == Qt::RightButton ? ExtraButtonAt(w, p, leftOfAll) : -1;
    if (button >= 0 && PassThrough.OnExtraButtonMouse) {
        // A right click on an extra button goes to the owner with its value.
        auto mouse = PassThrough.OnExtraButtonMouse;
        mouse(this, item, item->ExtraButtons[size_t(button)].Value);
        return;
    }
    // A click on a leaf's context button counts as a right click.
    const Qt::MouseButton pressed =
        ShowsContextButton(*w.level, *row) && ContextButtonRect(row->Rect).contains(p)
            ? Qt::RightButton
            : e->button();
    if (auto mouse = item->OnMouse) {
        std::weak_ptr<bool> alive = fAlive;
        // A result of true means the owner has dealt with the click, and no default action
        // follows. The weak pointer is checked after false as well, since the handler may have
        // freed the menu.
        if (mouse(item, ButtonOf(pressed), ShiftBits(e->modifiers()), g.x(), g.y()))
            return;
        if (alive.expired())
            return;
    }
    if (pressed != Qt::LeftButton || !TExMenuItem::Selectable(item))
        return;
    TExMenuItem *level = w.level;
    if (TExMenuItem *folder = AsItem(item); folder && folder->IsFolder()) {
        level->Select(folder, false, false, false);
        // A click opens the folder at once, without the delay that hovering has.
        level->OpenSubMenu(folder, false);
        return;
    }
    // Selecting it again would choose its first extra button.
    if (level->SelectedItem() != item)
        level->Select(item, false, false, false);
    // Executed after the mouse event, while the level is open.
    Later([this, level, item] {
        // Both are checked when the action finally runs: the level may have closed or the
        // selection moved since the click.
        if (WindowOf(level) && level->SelectedItem() == item)
            level->ExecuteSelected();
    });
}

void TQtPopupMenu::TitleButtonReleased(TLevelWindow &w, QMouseEvent *e)
{
    const int slot = w.layout.TitleButtonAt(e->position().toPoint());
    if (slot < 0)
        return;
    const QPoint g = e->globalPosition().toPoint();
    const bool left = e->button() == Qt::LeftButton;
    TExMenuItem *level = w.level;
    // Buttons that belong to the owner are reported to the level's own OnMouse handler, with the
    // level as the entry and the button and shift bits chosen by the caller below.
    const auto mouse = [&](TMenuMouseButton button, int shift) {
        if (auto handler = level->OnMouse)
            handler(level, button, shift, g.x(), g.y());
    };
    switch (w.layout.TitleButtons[size_t(slot)]) {
    case tbtClose:
        if (left)
            w.form->close(); // asks first, as the window system's close does
        break;
    case tbtPin:
        if (left)
            if (auto pin = OnPinClick)
                Later([this, pin, level] {
                    if (WindowOf(level))
                        pin(level);
                });
        break;
    case tbtSearch:
        // Other mouse buttons go to the owner. A left click depends on the state: a running search
        // is cancelled while its edit stays, an open empty edit closes, and with no edit one is
        // opened.
        if (!left) {
            if (auto click = OnQSButtonClick)
                click(g.x(), g.y());
        } else if (!level->QuickEditMatchText().isEmpty() || !level->LastEditText().isEmpty()) {
            // Set before the search is cancelled, so that any layout made on the way still shows
            // the edit.
            w.searchEditOpen = true;
            level->CancelSearch(false, true); // leaves the search, keeping the edit
            Relayout(w);
        } else if (w.searchEditOpen) {
            w.searchEditOpen = false; // the empty edit closes
            Relayout(w);
        } else {
            ShowQuickSearchEdit(level);
        }
        break;
    case tbtDropDown:
        if (auto click = OnQSButtonClick)
            click(g.x(), g.y());
        break;
    case tbtConfig:
        mouse(mbRight, ShiftBits(e->modifiers()));
        break;
    case tbtOn:
    case tbtOff:
        // Sent as a left click with Alt, whatever button and modifiers were really used.
        mouse(mbLeft, mssAlt);
        break;
    default:
        break;
    }
}

int TQtPopupMenu::ExtraButtonAt(TLevelWindow &w, const QPoint &p, bool &leftOfAll) const
{
    leftOfAll = false;
    const TMenuRow *row = w.layout.RowAt(p);
    if (!row || row->Item != w.level->SelectedItem() || !ShowsExtraButtons(*w.level, *row))
        return -1;
    const std::vector<QRect> rects =
        ExtraButtonRects(ExtraButtonArea(*w.level, *row), *row->Item, MenuFont());
    // Comparing x is enough, because the point already lies in the row. In the gap between two
    // buttons the result is -1 with leftOfAll false.
    for (size_t i = 0; i < rects.size(); ++i)
        if (p.x() >= rects[i].left() && p.x() <= rects[i].right())
            return int(i);
    leftOfAll = !rects.empty() && p.x() < rects.front().left();
    return -1;
}

void TQtPopupMenu::Wheel(TLevelWindow &w, QWheelEvent *e)
{
    // Pixels moved; a notch counts four text heights. Smaller moves add up.
    const int step = 4 * w.metrics.MenuTextHeight;
    // Devices that report no pixels are read by angle, where 120 units are one notch and make
    // exactly one step.
    int pixels = e->pixelDelta().y();
    if (pixels == 0)
        pixels = e->angleDelta().y() * step / 120;
    // What is left over waits for the next event. With a text height of 18 a step is 72 pixels, so
    // three moves of 30 scroll once and leave 18.
    w.wheelCarry += pixels;
    while (std::abs(w.wheelCarry) >= step) {
        if (w.wheelCarry > 0) {
            w.level->ScrollUp();
            w.wheelCarry -= step;
        } else {
            w.level->ScrollDown();
            w.wheelCarry += step;
        }
    }
    e->accept();
}

bool TQtPopupMenu::Key(TLevelWindow &w, QKeyEvent *e)
{
    // The level that has the input takes the key, whichever window got it.
    TExMenuItem *level = CurrentMenu() && CurrentMenu()->IsOpen() ? CurrentMenu() : w.level;
    if (!level->IsOpen())
        return false;
    const uint16_t key = VirtualKeyOf(e->key(), e->modifiers());
    const bool down = e->type() == QEvent::KeyPress;
    const TShiftState shift = TShiftState(ShiftBits(e->modifiers()));
    const TExShortcut code = MakeHotkeyCode(uint8_t(key), shift, false);
    // A key that serves as a quick key of this menu must reach DoKey even though it also types a
    // character, so it is kept out of the search.
    const bool numbered = key != 0 && std::find(StaticHotkeys.begin(), StaticHotkeys.end(), code) !=
                                          StaticHotkeys.end();
    const QString text = e->text();
    const bool printable = !text.isEmpty() && text.at(0) >= u' ' && text.at(0) != QChar(127) &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable && !numbered) {
        // Typed characters search the level (or jump in it).
        return !down || level->DoChar(text.at(0));
    }
    // Key code 8 is offered as a character first, and goes on to DoKey like the others when the
    // level does not take it.
    if (key == 8 && down && level->DoChar(QChar(8)))
        return true;
    // Keys without a virtual key code are reported as not handled, so the form may deal with them.
    if (key == 0)
        return false;
    level->DoKey(key, shift, down);
    return true;
}

void TQtPopupMenu::PostKeyRequest(TExMenuItem *level, uint16_t key, TShiftState shift)
{
    // After the current input, and only while the level's window lives.
    Later([this, level, key, shift] {
        if (WindowOf(level))
            level->DeferredKey(key, shift);
    });
}

void TQtPopupMenu::ContextButtonPoint(TExMenuItem *level, TExCustomMenuItem *item, int &x, int &y)
{
    TLevelWindow *w = WindowOf(level);
    const TMenuRow *row = w ? w->layout.RowOf(item) : nullptr;
    if (!row) {
        // An entry that is not laid out has no row to point at, so the base class answers for it.
        TExPopupMenu::ContextButtonPoint(level, item, x, y);
        return;
    }
    const QPoint g = w->form->mapToGlobal(QPoint(row->Rect.right() - 2, row->Rect.top() + 1));
    x = g.x();
    y = g.y();
}

bool TQtPopupMenu::ShowQuickSearchEdit(TExMenuItem *level)
{
    TLevelWindow *w = WindowOf(level);
    // Only a title bar with the search button holds the edit.
    if (!w || !level->QuickSearchEnabled() || w->layout.TitleButtons[3] != tbtSearch)
        return false;
    // Has to be set before the layout, which reads it to decide whether the title bar holds the
    // edit.
    w->searchEditOpen = true;
    Relayout(*w);
    w->form->SearchEdit()->show();
    // In a window that refuses the focus the edit only displays the search.
    if (!w->form->NoFocus())
        w->form->SearchEdit()->setFocus();
    return true;
}

void TQtPopupMenu::SearchChanged(TExMenuItem *level)
{
    if (TLevelWindow *w = WindowOf(level))
        Relayout(*w);
}

void TQtPopupMenu::StartSearchTimer(TExMenuItem *level)
{
    // A level without a window has no timer, so its search runs at once instead of waiting for one
    // that cannot fire.
    if (TLevelWindow *w = WindowOf(level))
        w->searchTimer->start();
    else
        level->SearchTimerFired();
}

void TQtPopupMenu::StartDelayTimer(int interval)
{
    if (!fDelayTimer) {
        // One timer, made on first use, serves all delayed actions, and starting it again replaces
        // the wait in progress. The menu owns it, so it cannot fire after the menu has gone.
        fDelayTimer = std::make_unique<QTimer>();
        fDelayTimer->setSingleShot(true);
        QObject::connect(fDelayTimer.get(), &QTimer::timeout, [this] { FireDelayedAction(); });
    }
    fDelayTimer->start(std::max(0, interval));
}

void TQtPopupMenu::StopDelayTimer()
{
    if (fDelayTimer)
        fDelayTimer->stop();
}

// Blocks until HideWindows or the destructor quits the loop. The loop lives on this stack, so its
// address is cleared afterwards, but only if the menu survived the run.
void TQtPopupMenu::RunModalLoop()
{
    QEventLoop loop;
    fModalLoop = &loop;
    std::weak_ptr<bool> alive = fAlive;
    loop.exec();
    if (!alive.expired())
        fModalLoop = nullptr;
}

void TQtPopupMenu::HideHints()
{
    // FreeHints alone would leave a wait running, and a new hint would appear shortly after.
    for (auto &w : fWindows)
        w->hintTimer->stop();
    FreeHints();
}

void TQtPopupMenu::FreeHints()
{
    fLastHintItem = nullptr;
    fHintOwner = nullptr;
    // The plain label is hidden and used again, while the preview windows are built for one entry
    // each and are deleted.
    if (fHint)
        fHint->hide();
    // Later: a preview may be inside its own event.
    if (TRichHintWnd *rich = fRichHint) {
        // The window outlives this call, and a click it has already queued would still be
        // delivered, so the handlers are cleared first.
        rich->OnTextClick = rich->OnEditClick = nullptr;
        rich->OnHintMouseUp = nullptr;
        rich->OnLinkClick = nullptr;
        rich->OnCloseClick = nullptr;
        rich->hide();
        rich->deleteLater();
    }
    if (TCtrlHintWnd *ctrl = fCtrlHint) {
        ctrl->hide();
        ctrl->deleteLater();
    }
    fRichHint = nullptr;
    fCtrlHint = nullptr;
}

void TQtPopupMenu::ShowHint(TLevelWindow &w)
{
    TExMenuItem *level = w.level;
    TExCustomMenuItem *item = level->SelectedItem();
    // The entry noted last already had its hint; it is not built a second time until FreeHints
    // forgets it.
    if (!w.form->isVisible() || !item || item == fLastHintItem)
        return;
    FreeHints();
    // Noted after FreeHints, which clears these marks, and before the owner's code runs.
    // SelectionChanged compares against them.
    fLastHintItem = item;
    fLastHintButton = level->SelExtraButton();
    fHintOwner = level;
    const bool isStatic = level->SelStatic();
    if (!HintsOn() || (isStatic && !ShowStaticItemHints))
        return;
    TMenuHint hint;
    hint.Format = hfPlain;
    std::weak_ptr<bool> alive = fAlive;
    // The hint may describe the selected extra button.
    level->ProcSelExtraButton();
    if (auto handler = item->OnItemHint)
        handler(item, hint);
    // The owner's code may have freed the menu, closed the level or moved the selection. In each
    // case the hint is dropped before the level is used again; the same test follows the next call
    // for the same reason.
    if (alive.expired() || !WindowOf(level) || level->SelectedItem() != item)
        return;
    level->ResetSelExtraButton();
    if (alive.expired() || !WindowOf(level) || level->SelectedItem() != item ||
        hint.Format == hfNone)
        return;
    // In a pop-up the execute key's text becomes the title. When it is not empty, this alone sends
    // even a short plain hint to the preview window instead of the label.
    if (hint.Title.isEmpty() && !ToolbarMode && !isStatic)
        hint.Title = ExecuteKeyText();
    if (hint.Text.isEmpty() && !item->IsSplitter()) {
        // Without a text of its own an entry's hint is its caption.
        auto *entry = static_cast<TExMenuItem *>(item);
        QString caption = entry->Caption(CapIndex());
        if (caption.isEmpty())
            caption = entry->MenuText();
        hint.Text = caption.toUtf8();
        // The caption is plain text, so it must not be handed on as formatted content.
        if (hint.Format == hfRV)
            hint.Format = hfPlain;
    }
    const QString text = QString::fromUtf8(hint.Text);
    const bool plain = hint.Format == hfPlain || hint.Format == hfCustomPlain;
    // Only a plain text without title and bottom line fits the small label; anything else needs a
    // preview window.
    if (!(plain && hint.Title.isEmpty() && hint.BottomText.isEmpty())) {
        ShowPreview(w, item, hint, text);
        return;
    }
    if (text.isEmpty())
        return;
    if (!fHint)
        fHint = NewHintLabel();
    fHint->setTextFormat(Qt::PlainText);
    fHint->setFont(MenuFont());
    fHint->setText(CutHint(text, HintLength));
    fHint->setMaximumWidth(200);
    fHint->adjustSize();
    PlaceAndShowHint(w, item, fHint);
}

void TQtPopupMenu::ShowPreview(TLevelWindow &w, TExCustomMenuItem *item, const TMenuHint &hint,
                               const QString &text)
{
    TExMenuItem *level = w.level;
    QWidget *shown = nullptr;
    if (hint.Format == hfFile) {
        if (text.isEmpty())
            return;
        fCtrlHint = CreateFileHint(hint.Title, item, text);
        shown = fCtrlHint;
    } else if (hint.Format == hfCtrl) {
        auto *ctrl = static_cast<QWidget *>(hint.HintCtrl);
        // Without a control there is nothing to lend, and no window is made.
        if (!ctrl)
            return;
        fCtrlHint = CreateCtrlHint(hint.Title, item, ctrl);
        shown = fCtrlHint;
    } else {
        TRichHintContent c;
        c.Title = hint.Title;
        c.BottomText = hint.BottomText;
        if (hint.Format == hfRV)
            c.Rich = hint.Text;
        else if (text.isEmpty())
            return;
        else
            c.Plain = text;
        c.EditAllowed = hint.Format == hfCustomPlain;
        TRichHintWnd *rich =
            CreateRichHint(item, level->SelExtraButton(), c, bool(PassThrough.OnHintEditClick));
        // Reports reach the owner only while the entry's hint is still the one shown.
        const auto current = [this, item, level] {
            // Compares pointers only, so it can be asked after the selection has moved or the
            // level has closed; a late report from the window is then dropped.
            return fLastHintItem == item && fHintOwner == level && WindowOf(level);
        };
        rich->OnTextClick = [this, current, item](TRichHintWnd *, TExCustomMenuItem *) {
            if (current())
                if (auto click = PassThrough.OnMenuTextClick)
                    click(this, item);
        };
        rich->OnEditClick = [this, current, item](TRichHintWnd *, TExCustomMenuItem *) {
            if (current())
                if (auto edit = PassThrough.OnHintEditClick)
                    edit(this, item);
        };
        rich->OnHintMouseUp = [this, current, item](TRichHintWnd *Hint, Qt::MouseButton Button,
                                                    Qt::KeyboardModifiers, int, int, bool OnTitle,
                                                    TExCustomMenuItem *) {
            if (!current())
                return;
            const int button = Button == Qt::RightButton ? 1 : Button == Qt::MiddleButton ? 2 : 0;
            if (auto up = PassThrough.OnHintMouseUp)
                up(this, item, button, Hint->MouseUpAt.x(), Hint->MouseUpAt.y(), OnTitle);
        };
        rich->OnLinkClick = [this, current, item](TRichHintWnd *, const QString &link) {
            if (current())
                if (auto click = PassThrough.OnMenuLinkClick)
                    click(this, item, link);
        };
        rich->OnCloseClick = [this](TRichHintWnd *) {
            // This clears OnCloseClick while it is being run. The window calls a copy of the
            // function, so the captured pointer stays valid until the end. The owner hears of it
            // 50 ms later, when the preview is already hidden.
            HideHints();
            if (PassThrough.OnHintCloseClick)
                DelayAction(50, [this] {
                    if (auto close = PassThrough.OnHintCloseClick)
                        close(this);
                });
        };
        fRichHint = rich;
        shown = rich;
    }
    PlaceAndShowHint(w, item, shown);
}

void TQtPopupMenu::PlaceAndShowHint(TLevelWindow &w, TExCustomMenuItem *item, QWidget *hint)
{
    const TMenuRow *row = w.layout.RowOf(item);
    const QRect g = w.form->geometry();
    // The hint must have its final size by now, as the position is worked out from it. An entry
    // that is not laid out puts the hint level with the top of the window.
    hint->move(
        PlaceHint(g, row ? row->Rect.top() : 0, hint->size(), MonitorAt(g.topLeft()), w.direction));
    hint->show();
    hint->raise();
}

} // namespace bvx
