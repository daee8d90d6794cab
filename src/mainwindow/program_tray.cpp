#include "mainwindow/program_tray.h"

#include "ui/tray_icon.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace bvx
{

TProgramTray::TProgramTray() : fIcon(std::make_unique<TCustomTrayIconEx>())
{
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("accessories-text-editor"));
    if (icon.isNull()) {
        QPixmap pm(32, 32);
        pm.fill(QColor(0x2a, 0x6f, 0xdb));
        icon = QIcon(pm);
    }
    fIcon->SetIcon(icon);
    fIcon->SetHint(QApplication::applicationDisplayName());
    fIcon->OnClick = [this] {
        if (OnOpen)
            OnOpen();
    };
    fIcon->OnDblClick = fIcon->OnClick;
}

TProgramTray::~TProgramTray() = default;

bool TProgramTray::Show()
{
    // A desktop without a notification area (a bare X server) has no place for it.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    fIcon->SetVisible(true);
    if (fIcon->IconShown())
        return true;
    fIcon->SetVisible(false);
    return false;
}

void TProgramTray::Hide() { fIcon->SetVisible(false); }

bool TProgramTray::Shown() const
{
    return QSystemTrayIcon::isSystemTrayAvailable() && fIcon->IconShown();
}

void TProgramTray::Balloon(const QString &Title, const QString &Text, int TimeoutMs)
{
    fIcon->SetBalloonTitle(Title);
    fIcon->SetBalloonHint(Text);
    fIcon->SetBalloonTimeout(TimeoutMs);
    fIcon->ShowBalloonHint();
}

} // namespace bvx
