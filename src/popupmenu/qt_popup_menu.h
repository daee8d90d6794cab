#pragma once
// The program's menu engine: every open level of a pop-up menu or floating
// toolbar is a TExForm window that the engine lays out and paints itself.
// Mouse, wheel and keys of the windows drive the level model; in typing
// mode (PopupShowMode 1) the windows never take the keyboard and keys reach
// the levels through DoKey and DoChar.

#include "phrasedata/menu_items_toolbars.h"
#include "popupmenu/menu_layout.h"
#include "popupmenu/menu_painting.h"

#include <QColor>
#include <QFont>
#include <QPointer>

#include <memory>
#include <vector>

class QEventLoop;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QTimer;
class QWheelEvent;
class QWidget;

class QWindow;

namespace bvx {

class TExForm;
class TRichHintWnd;
class TCtrlHintWnd;

class TQtPopupMenu : public TExPopupMenu {
public:
    TQtPopupMenu();
    ~TQtPopupMenu() override;

    void Popup(int x, int y, int autotextMode, quintptr ownerWindow) override;
    bool IsVisible() const override;
    int Left() const override;
    int Top() const override;
    void MoveTo(int x, int y) override;
    // A toolbar folded to its title bar (no rows, no vertical resizing).
    void SetCollapsed(bool v) override;

    // The root window while shown (nil while hidden).
    QWidget *Window() const;
    // The window of an open level and its rows (nil when the level is closed).
    TExForm *FormOf(const TExMenuItem *level) const;
    const TLevelLayout *LayoutOf(const TExMenuItem *level) const;
    // An entry's row in its level's window (client coordinates; empty when not shown).
    QRect RowRect(const TExCustomMenuItem *item) const;
    // The shared plain hint window (nil when none was shown).
    QWidget *HintWindow() const;
    // The preview of the hinted entry: formatted text, or a control or file
    // (nil while none shows).
    TRichHintWnd *RichHintWindow() const;
    TCtrlHintWnd *CtrlHintWindow() const;
    // Entry hints show (item hints on and a hint length above 0).
    bool HintsOn() const { return ItemHints && HintLength > 0; }
    TMenuMetrics Metrics() const;
    // Pictures of the entries (rows get a picture column while assigned).
    TMenuImages Images;
    // Which levels show a title bar: 0 none (a toolbar's root always has
    // one, and a running search shows its edit there), 1 the root only, 2
    // every level; a level shows it when it has a button there (search, pin,
    // its own button).
    int ShowTitleBar = 0;
    // The root window of a pop-up (not a toolbar) was moved by the user;
    // unassigned, the root is pinned (OnPinClick).
    std::function<void()> OnPopupMove;
    // Whether a level shows the pin button; Preset: its menu text is not empty.
    std::function<bool(TExCustomMenuItem *, bool preset)> OnGetCanPin;
    // Logo pictures drawn in the root's title bar while its menu text is
    // empty: the big one from 192 dpi on, else the small one; one that is
    // wider than the free part of the title bar or taller than a title
    // button is left out.
    QImage SmallLogo, BigLogo;
    QFont MenuFont() const;

protected:
    void EntriesChanged(bool repaint) override;
    void HideWindows(int reason) override;
    void LevelOpened(TExMenuItem *level) override;
    void LevelClosed(TExMenuItem *level) override;
    void SelectionChanged(TExMenuItem *level) override;
    void PostKeyRequest(TExMenuItem *level, uint16_t key, TShiftState shift) override;
    void ContextButtonPoint(TExMenuItem *level, TExCustomMenuItem *item, int &x,
                            int &y) override;
    bool ShowQuickSearchEdit(TExMenuItem *level) override;
    void SearchChanged(TExMenuItem *level) override;
    void StartSearchTimer(TExMenuItem *level) override;
    void StartDelayTimer(int interval) override;
    void StopDelayTimer() override;
    void RunModalLoop() override;
    void HideHints() override;

private:
    struct TLevelWindow;
    TLevelWindow *WindowOf(const TExMenuItem *level) const;
    void Unwire(TLevelWindow &w);
    void Relayout(TLevelWindow &w);
    void Repaint(TLevelWindow &w);
    void Place(TLevelWindow &w);
    QRect MonitorAt(const QPoint &p) const;
    void WireForm(TLevelWindow &w);
    void MouseMoved(TLevelWindow &w, QMouseEvent *e);
    void MouseReleased(TLevelWindow &w, QMouseEvent *e);
    // A release on a title-bar button: close, pin, search, the owner's button.
    void TitleButtonReleased(TLevelWindow &w, QMouseEvent *e);
    // The extra button of the selected row under a point (-1: none).
    int ExtraButtonAt(TLevelWindow &w, const QPoint &p, bool &leftOfAll) const;
    void Wheel(TLevelWindow &w, QWheelEvent *e);
    bool Key(TLevelWindow &w, QKeyEvent *e);
    void ShowHint(TLevelWindow &w);
    // Hides the plain hint and frees the previews.
    void FreeHints();
    void ShowPreview(TLevelWindow &w, TExCustomMenuItem *item, const TMenuHint &hint,
                     const QString &text);
    void PlaceAndShowHint(TLevelWindow &w, TExCustomMenuItem *item, QWidget *hint);
    void UserMoved(TLevelWindow &w);
    // The user drags an edge to R: the new width limit and row limit, the
    // window laid out for them and the resize hint beside the pointer.
    void Sizing(TLevelWindow &w, QRect &r);
    // Runs f after the current input event while the menu lives.
    void Later(std::function<void()> f, int ms = 0);

    std::vector<std::unique_ptr<TLevelWindow>> fWindows;
    QPointer<QLabel> fHint;
    QPointer<TRichHintWnd> fRichHint;
    QPointer<TCtrlHintWnd> fCtrlHint;
    // The entry whose hint shows and its level (a second request for it does nothing).
    TExCustomMenuItem *fLastHintItem = nullptr;
    int fLastHintButton = 0;
    TExMenuItem *fHintOwner = nullptr;
    std::unique_ptr<QTimer> fDelayTimer;
    QEventLoop *fModalLoop = nullptr;
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
    bool fMovingByProgram = false;
    // The window the menu was opened for: one of ours keeps the menu usable
    // while it is modal.
    quintptr fOwnerWindow = 0;
    // That window, while the menu's own window has the focus it gives back.
    QPointer<QWindow> fFocusOwner;
};

// Colour of a menu colour value: system colours by their index (4 menu,
// 7 menu text, 13/14 highlight and its text, 17 grey text, 18 button text,
// 29 menu highlight) from the menu palette, others as they are.
QColor MenuQColor(TColor color);

// Cuts a plain hint to at most Length characters, the last of them "…".
QString CutHint(const QString &text, int length);

// Makes pop-up menus and toolbars windows of this engine, scales the
// width limits for the screen and reads the system menu colour.
void InstallQtPopupMenus();

} // namespace bvx
