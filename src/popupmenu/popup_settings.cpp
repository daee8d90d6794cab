// Program settings of the menu windows.

#include "popupmenu/popup_settings.h"

#include <algorithm>

namespace bvx {

namespace {

// Caption slots of the colour keys: Popup<set>BackgroundColor and so on.
const char *const kBackSets[] = {"", "Autotext", "Hotkey", "Hot"};
const char *const kTextSets[] = {"", "Auto", "Hotkey", "Hot"};

} // namespace

QStringList PopupSettingNames()
{
    QStringList names{"SelRectColor",    "SelBackColor",  "BackColor",     "SeparatorColor",
                      "BorderColor",     "PopupFont",     "PopupDelay",    "HintDelay",
                      "PopupHintLength", "PopupShowHint", "MaxPopupWidth", "AutoDarkColors",
                      "ShowExtraButtons"};
    for (int i = 0; i < 4; ++i) {
        names << QStringLiteral("Popup%1BackgroundColor").arg(QLatin1String(kBackSets[i]))
              << QStringLiteral("Popup%1HighlightColor").arg(QLatin1String(kBackSets[i]))
              << QStringLiteral("Popup%1TextColor").arg(QLatin1String(kTextSets[i]))
              << QStringLiteral("Popup%1TextColorSelected").arg(QLatin1String(kTextSets[i]));
    }
    return names;
}

bool ApplyPopupSetting(TExPopupMenu &m, const QString &n, const QVariant &value)
{
    const TColor colour = TColor(quint32(value.toLongLong()));
    if (n == QLatin1String("SelRectColor"))
        m.SelRectColor = colour;
    else if (n == QLatin1String("SelBackColor"))
        m.SelBackColor = colour;
    else if (n == QLatin1String("BackColor"))
        m.BackColor = colour;
    else if (n == QLatin1String("SeparatorColor"))
        m.SeparatorColor = colour;
    else if (n == QLatin1String("BorderColor"))
        m.BorderColor = colour;
    else if (n == QLatin1String("PopupDelay"))
        m.SubPopupDelay = value.toInt();
    else if (n == QLatin1String("HintDelay"))
        m.HintDelay = value.toInt();
    else if (n == QLatin1String("PopupHintLength"))
        m.HintLength = value.toInt();
    else if (n == QLatin1String("PopupShowHint"))
        m.ItemHints = value.toBool();
    else if (n == QLatin1String("MaxPopupWidth"))
        m.SetMaxPopupWidth(value.toInt());
    else if (n == QLatin1String("AutoDarkColors"))
        m.DarkMidTone = value.toBool();
    else if (n == QLatin1String("ShowExtraButtons"))
        m.AutoHideExtraButtons = !value.toBool(); // off: they show on the extra-buttons key
    else if (n == QLatin1String("PopupFont")) {
        // The font text "name|size|styles"; empty or incomplete: the system
        // menu font. A size that is not a number keeps the menu font's size.
        const QStringList parts = value.toString().split(u'|');
        const bool complete = parts.size() >= 3 && parts[2].size() >= 3 && !parts[0].trimmed().isEmpty();
        m.CustomFont = complete;
        m.CustomFontName = complete ? parts[0].trimmed() : QString();
        m.CustomFontSize = complete ? std::max(0, parts[1].trimmed().toInt()) : 0;
        m.CustomFontBold = complete && parts[2][0] == u'1';
        m.CustomFontItalic = complete && parts[2][1] == u'1';
        m.CustomFontUnderline = complete && parts[2][2] == u'1';
    } else {
        for (int i = 0; i < 4; ++i) {
            const QLatin1String back(kBackSets[i]), text(kTextSets[i]);
            if (n == QStringLiteral("Popup%1BackgroundColor").arg(back))
                m.SetBackgroundColor(i, colour);
            else if (n == QStringLiteral("Popup%1HighlightColor").arg(back))
                m.SetHighlightColor(i, colour);
            else if (n == QStringLiteral("Popup%1TextColor").arg(text))
                m.SetTextColor(i, colour);
            else if (n == QStringLiteral("Popup%1TextColorSelected").arg(text))
                m.SetHighlightTextColor(i, colour);
            else
                continue;
            return true;
        }
        return false;
    }
    return true;
}

int QuickKeyCount(int kind)
{
    switch (kind) {
    case 1:
    case 2: return 9;
    case 3: return 26;
    case 4: return 12;
    default: return 0;
    }
}

int QuickKeyVK(int n, int kind)
{
    switch (kind) {
    case 1: return 48 + n;
    case 2: return 96 + n;
    case 3: return 64 + n;
    case 4: return 111 + n;
    default: return 0;
    }
}

void SetupPopupQuickKeys(TExPopupMenu &menu, int kind, int modifier, int column)
{
    menu.ClearStaticHotkeys();
    menu.StaticHotkeyPosition = column;
    menu.ShowAddStr = false;
    // Key-state bits of the modifier choice.
    static const uint8_t kState[] = {0, 0x02, 0x04, 0x08, 0x10};
    const uint8_t state = modifier >= 0 && modifier < 5 ? kState[modifier] : 0;
    for (int n = 1; n <= QuickKeyCount(kind); ++n)
        menu.AddStaticHotkey(KeyStateToHotkeyCode(uint8_t(QuickKeyVK(n, kind)), state));
}

} // namespace bvx
