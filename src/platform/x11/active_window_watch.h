#pragma once
// Reports the active window of the X session: a private connection listens
// for _NET_ACTIVE_WINDOW changes on the root window and reads, for the new
// window, its class, its window types and its process. Without a window
// manager the focus window is read on request (Poll).

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace bvx::x11
{

struct TActiveWindowInfo {
    uint64_t Wnd = 0;
    bool InfoOk = false;
    QString WmClass;       // class part of WM_CLASS
    QStringList Types;     // _NET_WM_WINDOW_TYPE without "_NET_WM_WINDOW_TYPE_"
    int64_t Pid = 0;       // _NET_WM_PID, 0 when unknown
    QString Title;
};

class TActiveWindowWatch : public QObject
{
    Q_OBJECT
public:
    explicit TActiveWindowWatch(QObject *Parent = nullptr);
    ~TActiveWindowWatch() override;
    bool IsValid() const;
    // The window now active (the focus window when no window manager says).
    TActiveWindowInfo Current();
    // Reads the focus again; reports it when it changed.
    void Poll();

signals:
    void Activated(const bvx::x11::TActiveWindowInfo &Info);

private:
    void ReadEvents();
    TActiveWindowInfo Describe(uint32_t Wnd);

    struct TConn;
    std::unique_ptr<TConn> fConn;
    std::unique_ptr<QSocketNotifier> fNotifier;
    uint64_t fLast = 0;
    // The display hands the id of an ended program's window to the next
    // program: the same id of another process is another window.
    int64_t fLastPid = 0;
};

// The executable of a process (/proc/<pid>/exe), empty when unknown.
QString ExecutableOfPid(int64_t Pid);

} // namespace bvx::x11
