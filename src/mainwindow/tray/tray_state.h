#pragma once
// What the tray icon shows: its state image, chosen from the program state
// and the program in front, and which entry of its menu is the default.

#include <QString>

namespace bvx
{

// The program state the icon reflects.
struct TTrayState {
    bool Pasting = false;
    bool TmpDisabled = false;
    int LoadCount = 0, SaveCount = 0; // files being loaded or saved
    bool AppLoaded = false;
    bool Disabled = false; // typing detection switched off by the user
    bool ElevatedFocused = false, RDPFocused = false;
    bool TargetAppAllowed = true; // the program in front passes the global lists
    bool MainFileCached = false, AnyFileBlocked = false;
    // The phrase of a pop-up may not be used in the program in front, with
    // network activity going on or not.
    bool PhraseBlocked = false, NetworkActive = false;
};

// The icon's images by index.
enum : int {
    tiNormal = 0,
    tiDisabled = 1,
    tiBusy = 2,
    tiPasting = 4,
    tiPhraseBlocked = 5,
    tiPhraseBlockedNet = 6,
    tiNotServed = 7,
    tiCached = 8,
    tiBlocked = 9,
    tiCount = 10
};

// Busy: temporarily disabled, a file loads or saves, or the window is not ready.
bool TrayBusy(const TTrayState &S);
int TrayIconIndex(const TTrayState &S);

// A remote-desktop or remote-control client, whose typing belongs to another
// machine. Compared without case; a trailing ".exe" does not count.
bool IsRemoteDesktopClient(const QString &ExeName);

// Which tray-menu entry is shown, checked and default.
struct TTrayMenuInput {
    bool NeedInstallUpdate = false; // an update waits to be installed
    bool UpdateAvailable = false;
    bool UpdateStatusCheckMode = false;
    bool AdminVisible = false;
    bool Disabled = false;
};
enum class TTrayDefault { OpenMain, UpdatePending, Admin, Activate };
struct TTrayMenuState {
    bool UpdatePendingVisible = false;
    int UpdatePendingText = 3512; // text id: 4477 when an update waits to be installed
    TTrayDefault Default = TTrayDefault::OpenMain;
    bool ActivateChecked = true;
};
TTrayMenuState TrayMenuState(const TTrayMenuInput &In);

} // namespace bvx
