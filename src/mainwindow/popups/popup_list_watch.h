#pragma once
// Tells the program's active window when a menu loop starts, when one of
// its menus closes and when the loop ends, as the messages 45054, 45055
// and 45053 sent at once. The program's own phrase menus are windows of
// the menu engine, not menus of the toolkit, and are not watched here.

#include <QObject>

#include <cstdint>
#include <functional>

namespace bvx
{

constexpr uint32_t WM_MENULOOPSTART = 45054, WM_MENUCLOSED = 45055, WM_MENULOOPEND = 45053;

class TPopupListWatch : public QObject
{
    Q_OBJECT
public:
    // ActiveHandle: the message handle of the program's active window, 0 when none.
    explicit TPopupListWatch(std::function<intptr_t()> ActiveHandle, QObject *Parent = nullptr);
    ~TPopupListWatch() override;
    int OpenMenus() const { return fOpen; }

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    void Send(uint32_t Msg);
    std::function<intptr_t()> fActiveHandle;
    int fOpen = 0;
};

} // namespace bvx
