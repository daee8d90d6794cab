#pragma once
// The settings window's hand-over to the main window: TqozMWnd4's
// ProcSettingsWindowReady, SettingsActExecute and OpenSettings live in
// settings_handover.cpp; the window itself is dialogs/settings_window.h.

#include "dialogs/settings_window.h"
