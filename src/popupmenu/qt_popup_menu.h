#pragma once
// Pop-up menus and floating toolbars shown with Qt Widgets: a QMenu for a
// pop-up, a tool window of buttons for a toolbar. Entries come from the
// menu's root entry each time it is shown or its entries change.

#include "phrasedata/menu_items_toolbars.h"

#include <QColor>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QEvent;
class QMenu;
class QWidget;

namespace bvx {

class TQtPopupMenu : public TExPopupMenu {
public:
    TQtPopupMenu();
    ~TQtPopupMenu() override;

    void Popup(int x, int y, int autotextMode, quintptr ownerWindow) override;
    bool IsVisible() const override;
    int Left() const override;
    int Top() const override;
    void MoveTo(int x, int y) override;

    // The window shown now (a QMenu or the toolbar window); nil while hidden.
    QWidget *Window() const;
    // The action made for an entry in the shown window (nil when none).
    QAction *ActionFor(const TExCustomMenuItem *item) const;

    // The window of an open level (nil when none).
    QMenu *MenuOf(const TExMenuItem *level) const;

protected:
    void EntriesChanged(bool repaint) override;
    void HideWindows(int reason) override;
    void LevelOpened(TExMenuItem *level) override;
    void LevelClosed(TExMenuItem *level) override;
    void SelectionChanged(TExMenuItem *level) override;
    void PostKeyRequest(TExMenuItem *level, uint16_t key, TShiftState shift) override;
    void ContextButtonPoint(TExMenuItem *level, TExCustomMenuItem *item, int &x,
                            int &y) override;

private:
    friend class TToolbarWindow;
    friend class TEntryMouseFilter;
    void Build();
    void BuildToolbar();
    void FillMenu(QMenu *menu, TExMenuItem *item);
    // Records a sub-level's window; its showing, hiding and hovering reach the level.
    void FollowLevelWindow(TExMenuItem *level, QMenu *m);
    TExMenuItem *LevelOf(const QObject *window) const;
    // A key or character typed into one of the menu windows; true when used.
    bool KeyFromWindow(QObject *window, QEvent *event);
    // Qt opened, closed or hovered in a window: the levels follow.
    void WindowShown(TExMenuItem *level);
    void WindowHidden(TExMenuItem *level);
    void WindowHovered(TExMenuItem *level, QAction *action);
    QAction *MakeAction(QObject *owner, TExCustomMenuItem *item);
    // The window went away for a reason; tells OnHide.
    void Hidden(int reason);
    // The user moved the toolbar window.
    void UserMoved();

    QPointer<QMenu> fMenu;
    QPointer<QWidget> fToolWindow;
    QPointer<QObject> fMenuFilter; // mouse filter of the current window's menus
    std::vector<std::pair<const TExCustomMenuItem *, QPointer<QAction>>> fActions;
    std::vector<std::pair<const TExMenuItem *, QPointer<QMenu>>> fLevelMenus;
    bool fFromWindow = false; // the levels follow the windows, not the reverse
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
    bool fMovingByProgram = false;
    int fHideReason = -1;
};

// Colour of a menu colour value: the menu palette's window colour, its
// disabled text colour, or the value itself (Windows byte order).
QColor MenuQColor(TColor color);

// Makes pop-up menus and toolbars windows of this engine and reads the
// system menu colour from the menu palette.
void InstallQtPopupMenus();

} // namespace bvx
