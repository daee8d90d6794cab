#pragma once
// Num Lock of the keyboard: its state and switching it on. Without an X
// display it counts as off and cannot be switched.

namespace bvx
{

bool NumLockIsOn();
void SwitchNumLockOn();

} // namespace bvx
