#pragma once
// The login session as the main window sees it (window_session.cpp): the end
// of the session and the save it holds up for, lock and unlock, connecting
// again, and the program's drive going away. The window owns it.

#include <cstdint>
#include <memory>

namespace bvx
{

class TqozMWnd4;
class TLogindSession;

class TWindowSession
{
public:
    explicit TWindowSession(TqozMWnd4 &Window);
    ~TWindowSession();

    // Session end, lock and unlock from the login manager and the desktop
    // session, while the window runs (Start) until it ends (End).
    void Start();
    void End();

    bool WMQueryEndSession();
    void SaveOnShutdown();
    void SessionLockChanged(bool Locked);
    // WM_WTSSESSION_CHANGE: a change of the login session.
    void WMSessionChange(uintptr_t Event);
    void ProgramDriveRemoved();
    bool SessionEnding() const { return fOsShutDown; }
    bool ShutdownInhibited() const;
    // The program's drive went away: nothing is written onto it.
    bool DriveRemoved() const { return fDriveRemoved; }

private:
    TqozMWnd4 &W;
    std::unique_ptr<TLogindSession> fSession;
    bool fDriveRemoved = false, fOsShutDown = false;
};

} // namespace bvx
