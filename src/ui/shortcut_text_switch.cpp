/*
 * Decides at run time whether menu shortcuts read as Qt writes them or as ShortCutToTextEx does.
 * The choice is a single function pointer, gCurrentProc, which SetHooked swaps and ShortCutToText
 * calls. Switching on also wraps the application style, so that a menu item being painted has its
 * shortcut text parsed back to a number, rendered through that pointer and drawn from a copy.
 * After switching off, the style stays installed but passes items through unchanged.
 */
#include "ui/shortcut_text_switch.h"

#include "ui/key_map.h"
#include "ui/language.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace bvx
{

namespace
{

TShortCutTextProc gCurrentProc = &QtShortCutText;

// Digits and ASCII capitals have the same code in both numberings. For other keys the first match
// wins, the Escape to F24 range before the printable one; 0 means no Qt key was found.
int QtKeyOfVirtualKey(int Vk)
{
    if ((Vk >= '0' && Vk <= '9') || (Vk >= 'A' && Vk <= 'Z'))
        return Vk;
    // Every other key through the key map, searched once per call; menus
    // render few shortcuts.
    for (int k = Qt::Key_Escape; k <= Qt::Key_F24; ++k)
        if (VirtualKeyOf(k) == Vk)
            return k;
    for (int k = Qt::Key_Space; k <= Qt::Key_AsciiTilde; ++k)
        if (VirtualKeyOf(k) == Vk)
            return k;
    return 0;
}

// The shortcut of a key combination, 0 when it has none.
quint16 ShortCutOf(QKeyCombination Combination)
{
    const uint16_t vk = VirtualKeyOf(Combination.key(), Combination.keyboardModifiers());
    if (vk == 0 || vk > 0xFF)
        return 0;
    const Qt::KeyboardModifiers m = Combination.keyboardModifiers();
    // The bits above the key byte carry the modifiers: vk 0x53 with Ctrl gives 0x4053, which
    // QtShortCutText splits up again. A code above 0xFF would run into them, hence the check
    // before.
    return quint16(vk | (m & Qt::ShiftModifier ? 0x2000 : 0) |
                   (m & Qt::ControlModifier ? 0x4000 : 0) | (m & Qt::AltModifier ? 0x8000 : 0));
}

// Renders the shortcut column of menu items through ShortCutToText while the
// switch is on; otherwise the base style's text stays.
class TShortcutTextStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement Element, const QStyleOption *Option, QPainter *Painter,
                     const QWidget *Widget) const override
    {
        if (Element == CE_MenuItem && ShortCutTextHook().Hooked())
            if (auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(Option)) {
                const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
                if (tab >= 0) {
                    const QString shown = item->text.mid(tab + 1);
                    const QKeySequence seq =
                        QKeySequence::fromString(shown, QKeySequence::NativeText);
                    // Only a column that is exactly Qt's text of one shortcut.
                    if (seq.count() == 1 && seq.toString(QKeySequence::NativeText) == shown)
                        if (const quint16 sc = ShortCutOf(seq[0])) {
                            // Option is const and belongs to the caller, so the new text goes into
                            // a copy. The label and the tab are kept because the base style splits
                            // the columns there.
                            QStyleOptionMenuItem copy(*item);
                            copy.text = item->text.left(tab + 1) + ShortCutToText(sc);
                            QProxyStyle::drawControl(Element, &copy, Painter, Widget);
                            return;
                        }
                }
            }
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
    }
};

void InstallMenuStyle()
{
    static QPointer<QStyle> installed;
    // Keeps repeated switching from wrapping the style twice. The QPointer goes null when Qt
    // deletes the style, for instance after another setStyle, and the next switch-on wraps afresh.
    if (!qApp || (installed && QApplication::style() == installed))
        return;
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    auto *style = new TShortcutTextStyle(base);
    installed = style;
    QApplication::setStyle(style);
}

} // namespace

QString QtShortCutText(quint16 ShortCut)
{
    if (ShortCut == 0)
        return {};
    const int key = QtKeyOfVirtualKey(ShortCut & 0xFF);
    if (key == 0)
        return {};
    Qt::KeyboardModifiers m;
    if (ShortCut & 0x2000)
        m |= Qt::ShiftModifier;
    if (ShortCut & 0x4000)
        m |= Qt::ControlModifier;
    if (ShortCut & 0x8000)
        m |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(m, Qt::Key(key))).toString(QKeySequence::NativeText);
}

QString ShortCutToText(quint16 ShortCut)
{
    return gCurrentProc(ShortCut);
}

TBigProcHook::TBigProcHook(TShortCutTextProc AOldProc, TShortCutTextProc ANewProc, bool Install)
    : FOldProc(AOldProc), FNewProc(ANewProc)
{
    if (Install)
        SetHooked(true);
}

TBigProcHook::~TBigProcHook()
{
    SetHooked(false);
}

void TBigProcHook::SetHooked(bool Value)
{
    if (Value == FHooked)
        return;
    gCurrentProc = Value ? FNewProc : FOldProc;
    if (Value)
        InstallMenuStyle();
    FHooked = Value;
    ++fSwitches;
}

TBigProcHook &ShortCutTextHook()
{
    static TBigProcHook hook(&QtShortCutText, &ShortCutToTextEx, false);
    return hook;
}

} // namespace bvx
