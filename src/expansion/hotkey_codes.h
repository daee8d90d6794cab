#pragma once
// The hotkey codes are a foundation unit (the widget code below this layer
// shows them too); the expansion code keeps including them by this name,
// with the shared key tables beside them.

#include "foundation/hotkey_codes.h"
#include "platform/x11/virtual_keys.h"
