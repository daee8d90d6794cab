#pragma once
// Which text the program's menus show for a shortcut: Qt's own, or the
// key names of the program's (translated) key-name table. The switch is
// process-wide and replaces nothing in memory: menus ask ShortCutToText, and
// QMenu items are rendered through a style that asks it too.

#include <QString>

namespace bvx
{

// Menu shortcut (key in bits 0-7, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) to
// its display text.
using TShortCutTextProc = QString (*)(quint16 ShortCut);

// Qt's text of a shortcut.
QString QtShortCutText(quint16 ShortCut);
// The text of the procedure now in place.
QString ShortCutToText(quint16 ShortCut);

class TBigProcHook
{
public:
    // Install switches the replacement on at once.
    TBigProcHook(TShortCutTextProc AOldProc, TShortCutTextProc ANewProc, bool Install);
    ~TBigProcHook();
    TBigProcHook(const TBigProcHook &) = delete;
    TBigProcHook &operator=(const TBigProcHook &) = delete;

    bool Hooked() const { return FHooked; }
    // On puts ANewProc in place (and the menu style over the application,
    // once); off puts AOldProc back. Writing the current value does nothing.
    void SetHooked(bool Value);
    // How many times the switch changed; for the tests of the switch.
    int Switches() const { return fSwitches; }

private:
    TShortCutTextProc FOldProc;
    TShortCutTextProc FNewProc;
    bool FHooked = false;
    int fSwitches = 0;
};

// The program's one switch: QtShortCutText replaced by ShortCutToTextEx;
// created switched off.
TBigProcHook &ShortCutTextHook();

} // namespace bvx
