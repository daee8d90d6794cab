#pragma once
// Session changes (lock, unlock, the session becoming active or inactive) as
// window messages to the windows that register for them. They come from the
// program's one login-manager subscription, installed by the main window
// when it creates it; without one (or when no login manager answers) the
// routines report failure and the program runs on without the notices.

#include <cstdint>

namespace bvx
{

class TLogindSession;

// Session events carried in wParam of WM_WTSSESSION_CHANGE.
constexpr uintptr_t WTS_CONSOLE_CONNECT = 1;
constexpr uintptr_t WTS_CONSOLE_DISCONNECT = 2;
constexpr uintptr_t WTS_REMOTE_CONNECT = 3;
constexpr uintptr_t WTS_REMOTE_DISCONNECT = 4;
constexpr uintptr_t WTS_SESSION_LOCK = 7;
constexpr uintptr_t WTS_SESSION_UNLOCK = 8;

// The login-manager session whose signals become the notices; none clears it
// (and every registration).
void SetSessionNotificationSource(TLogindSession *Source);
// A source is installed and its login manager answers.
bool LoadWtsApi();
// Wnd gets WM_WTSSESSION_CHANGE for each change of this session; Flags is
// kept for callers (only this session's changes are told). False without a
// source.
bool RegisterSessionNotification(intptr_t Wnd, uint32_t Flags);
// False when there is no source or Wnd was not registered.
bool UnregisterSessionNotification(intptr_t Wnd);

} // namespace bvx
