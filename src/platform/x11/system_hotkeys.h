#pragma once
// Hotkeys of the whole session: key combinations grabbed on the root window
// through the grab registry, reported as their 16-bit hotkey code (virtual
// key in the low byte, 0x200 Shift, 0x400 Ctrl, 0x800 Alt, 0x1000 Win).

#include <QObject>

#include <cstdint>
#include <memory>
#include <set>

class QSocketNotifier;

namespace bvx::x11
{

class TSystemHotkeys : public QObject
{
    Q_OBJECT
public:
    explicit TSystemHotkeys(QObject *Parent = nullptr);
    ~TSystemHotkeys() override;
    bool IsValid() const;
    // False when the key has no keycode here or another client holds it.
    bool Register(uint16_t Code);
    void Unregister(uint16_t Code);

signals:
    void Pressed(uint16_t Code);

private:
    void ReadEvents();
    struct TImpl;
    std::unique_ptr<TImpl> f;
    std::unique_ptr<QSocketNotifier> fNotifier;
};

} // namespace bvx::x11
