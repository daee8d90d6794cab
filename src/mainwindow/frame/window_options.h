#pragma once
// What the program gives the main window to start with, and the window's own
// message numbers.

#include "platform/ipc/message_numbers.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace bvx
{

// What the program gives the main window to start with.
struct TMainWindowOptions {
    QStringList Args;            // argv[1..]
    QString ProgramFolder;       // folder of the executable
    QString SocketPath;          // where other processes reach it; empty: none
    int Removable = -1;          // program folder on a removable drive (-1: look)
    bool ShowErrors = true;      // message boxes for fatal start-up errors
    QString LoginBusAddress;     // bus of the login manager; empty: the system bus
    // The desktop program shows its window when no system tray can hold its
    // icon; a window made for a test shows only when the test says so.
    bool ShowWithoutTray = false;
};

// The main window fits a panel to its content (wParam: which panel).
constexpr uint32_t WM_FITPANELS = WM_USER + 39;
// The user wants a phrase blocked in the program in front used there (wParam: the item).
constexpr uint32_t WM_USEBLOCKEDPHRASE = WM_USER + 500;

} // namespace bvx
