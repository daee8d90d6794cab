#pragma once
// The settings window's hand-over to the main window: the window dialogs'
// (dialogs/window_dialogs.h) ProcSettingsWindowReady, SettingsActExecute and
// OpenSettings live in settings_handover.cpp; the window itself is
// dialogs/settings_window.h.

#include "dialogs/settings_window.h"
