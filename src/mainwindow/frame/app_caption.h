#pragma once
// The program's caption as the window shows it.

#include <QString>

namespace bvx
{

class TqozMWnd4;

// Title, version and how the program runs; WithStatus adds a note while an
// update whose installation was started has not replaced this version.
QString GetAppCaption(TqozMWnd4 &Window, bool WithStatus);
// The caption, "\r" and what the program is doing or waiting for.
QString GetStatusText(TqozMWnd4 &Window);
// The window's title becomes GetAppCaption(true) (logged when it changes).
void UpdateAppCaption(TqozMWnd4 &Window);

} // namespace bvx
