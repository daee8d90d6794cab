#pragma once
// The window's light and dark looks (theme.cpp): style, palette, theme
// colours, tree and label colours, the ribbon's scheme and icons, the account
// button and the pop-up colours, from Dialogs/AppsLight; the desktop's
// preference followed when the theme follows the desktop. The window owns it.

#include "mainwindow/frame/theme.h"

#include <QString>

#include <functional>
#include <memory>

class QToolButton;

namespace bvx
{

class TqozMWnd4;
class TThemeWatch;

class TWindowLooks
{
public:
    explicit TWindowLooks(TqozMWnd4 &Window);
    ~TWindowLooks();

    // Watches the desktop's colour scheme; without a portal the trees keep the light look.
    void StartThemeWatch();
    // The desktop turned light or dark: the stored look follows it when
    // the theme follows the desktop, and the window takes it.
    void DoThemeChanged(bool AppsLight, bool SystemLight);
    // The light or dark look of Dialogs/AppsLight.
    void ApplySkin();
    void UpdateAzureButton();
    void UpdatePopupColors();
    // The colour a caret pop-up column without one shows.
    TColor NearestPopupBackground(int Column) const;
    TColor NearestPopupHighlight(int Column) const;
    // The signed-in directory user (none installed: not signed in).
    std::function<TAccountState()> AccountState;
    bool AppsLight = true;
    QString GoodColorStr = QStringLiteral("green"), BadColorStr = QStringLiteral("red");
    TColor BackCtrlColor = 0xFFFFFF, TextCtrlColor = 0, NormalColor = 0;
    QToolButton *AzureAccountBtn = nullptr;

private:
    TqozMWnd4 &W;
    std::unique_ptr<TThemeWatch> fThemeWatch;
};

} // namespace bvx
