#pragma once
// Macros that speak a text and play a sound.

#include <QString>

namespace bvx
{

bool HandleSayMacro(const QString &P);
bool HandleSoundMacro(const QString &P);

// The speaking rate in words per minute for a rate from -10 to 10.
int SpeechRateWpm(int Rate);

} // namespace bvx
