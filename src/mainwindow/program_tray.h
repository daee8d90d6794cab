#pragma once
// The main window's icon in the notification area, with balloons.

#include <QString>

#include <functional>
#include <memory>

namespace bvx
{

class TCustomTrayIconEx;

class TProgramTray
{
public:
    TProgramTray();
    ~TProgramTray();
    // True when the icon shows (a desktop without a tray refuses it).
    bool Show();
    void Hide();
    bool Shown() const;
    void Balloon(const QString &Title, const QString &Text, int TimeoutMs);
    std::function<void()> OnOpen;

private:
    std::unique_ptr<TCustomTrayIconEx> fIcon;
};

} // namespace bvx
