/*
 * Carries out the keyboard and mouse macros. Each handler gets the macro's parameter text, picks
 * its options out of it with ScanMacroOptions where it has some, and sends the input tagged with
 * OwnInputTag. InstallDeviceMacros connects the handlers to their macro numbers and has to run
 * before those macros can work.
 */
#include "expansion/device_macros.h"

#include "expansion/keybd.h"
#include "keyhook/own_input_tag.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_table.h"

#include <QGuiApplication>
#include <QScreen>

namespace bvx
{

namespace
{
// A missing option and an unreadable number both give 0, so callers cannot tell them from a
// written 0.
int IntOption(const TMacroOptions &O, const QString &Name)
{
    bool ok = false;
    const int v = O.Value(Name).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The top left corner of the rectangle around all screens. With one screen at 0,0 and another at
// -1280,0 it is -1280,0, so it may be negative.
QPoint DesktopOrigin()
{
    QRect all;
    for (const QScreen *s : QGuiApplication::screens())
        all |= s->geometry();
    return all.topLeft();
}

// Reads a hexadecimal layout name and keeps the low 16 bits: "00000409" and "00010409" both give
// 0x0409. Unreadable text gives 0.
uint32_t LayoutOfKlid(const QString &Klid)
{
    bool ok = false;
    const uint32_t v = Klid.trimmed().toUInt(&ok, 16);
    return ok ? (v & 0xFFFF) : 0;
}
} // namespace

bool HandleSetLayoutMacro(const QString &P)
{
    SwitchKeyboardLayout(P.trimmed());
    return true;
}

bool HandleGetLayoutMacro(const QString &)
{
    // The answer travels through MacroResult; the return value does not carry it.
    MacroResult = LayoutToKLID(GetWindowKeyboardLayout(FindActiveTopWindow(0)));
    return true;
}

bool HandleConvertLayoutMacro(const QString &P)
{
    // The option names begin with a blank, so one is put in front for an option at the very start
    // to be found.
    const QString p = P.startsWith(u' ') ? P : u' ' + P;
    const TMacroOptions o = ScanMacroOptions(p, {u" -text "_qs, u" -layout "_qs});
    const QString text = o.Value(u" -text "_qs).trimmed();
    const uint32_t layout = LayoutOfKlid(o.Value(u" -layout "_qs));
    if (!text.isEmpty())
        SendTextKeys(text, layout, 0, false, OwnInputTag);
    return true;
}

bool HandleMousePositionMacro(const QString &P)
{
    // Blanks at both ends let the first and the last option match: "-x 10 -rel" becomes " -x 10
    // -rel ".
    const QString p = u' ' + P + u' ';
    // Flags end at the next blank: written before another option they are
    // still found.
    const TMacroOptions o = ScanMacroOptions(p, {u" -x "_qs, u" -y "_qs, u" -rel"_qs});
    const QPoint origin = DesktopOrigin();
    return SendMouseMove(IntOption(o, u" -x "_qs), IntOption(o, u" -y "_qs), o.Has(u" -rel"_qs),
                         origin.x(), origin.y(), OwnInputTag);
}

bool HandleMouseWheelMacro(const QString &P)
{
    const QString p = u' ' + P + u' ';
    const TMacroOptions o = ScanMacroOptions(p, {u" -deltax "_qs, u" -deltay "_qs});
    const int dy = IntOption(o, u" -deltay "_qs), dx = IntOption(o, u" -deltax "_qs);
    // A turn of 0 is not sent; with both values given, the vertical turn goes first.
    if (dy != 0)
        SendMouseEvent(kMouseWheel, dy, OwnInputTag);
    if (dx != 0)
        SendMouseEvent(kMouseHWheel, dx, OwnInputTag);
    return true;
}

bool HandleSqKeyMacro(const QString &P)
{
    const QString p = u' ' + P + u' ';
    const TMacroOptions o =
        ScanMacroOptions(p, {u" -vk "_qs, u" -sc "_qs, u" -ext"_qs, u" -down"_qs, u" -up"_qs});
    const int vk = IntOption(o, u" -vk "_qs), sc = IntOption(o, u" -sc "_qs);
    // Without -down the key is released, so "-vk 65" alone lets key 65 up.
    const bool down = o.Has(u" -down"_qs);
    // A scan code takes precedence over -vk, and -ext counts only when there is none. With neither
    // above 0 nothing is sent.
    if (sc > 0)
        KeyInjection().ScanKey(uint16_t(vk), uint16_t(sc), down, OwnInputTag);
    else if (vk > 0)
        SendKeyList({uint16_t(vk)}, down, o.Has(u" -ext"_qs), OwnInputTag);
    return true;
}

// Two handlers serve two numbers each, 59 and 115 for the pointer and 111 and 113 for the wheel,
// so a change in one of them affects both macros.
void InstallDeviceMacros()
{
    SetMacroProc(50, HandleSetLayoutMacro);
    SetMacroProc(51, HandleGetLayoutMacro);
    SetMacroProc(52, HandleConvertLayoutMacro);
    SetMacroProc(59, HandleMousePositionMacro);
    SetMacroProc(111, HandleMouseWheelMacro);
    SetMacroProc(112, HandleSqKeyMacro);
    SetMacroProc(113, HandleMouseWheelMacro);
    SetMacroProc(115, HandleMousePositionMacro);
}

} // namespace bvx
