#pragma once
// System-wide hotkeys on the X display: passive grabs on the root window
// through the grab registry, on a connection of their own. Presses are read
// in the event loop of the thread that made the object.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class QSocketNotifier;
typedef struct _XDisplay Display;

namespace bvx {

class TX11GrabRegistry;
class TX11Keymap;

class TX11HotkeyGrabs : public QObject {
public:
    // Modifier bits of a hotkey.
    static constexpr unsigned ModAlt = 0x1;
    static constexpr unsigned ModControl = 0x2;
    static constexpr unsigned ModShift = 0x4;
    static constexpr unsigned ModWin = 0x8;

    // A grabbed combination was pressed (also for each automatic repeat).
    using TPressed = std::function<void(uint16_t VirtualKey, unsigned Modifiers)>;

    // Empty name: $DISPLAY.
    explicit TX11HotkeyGrabs(const std::string &DisplayName = {});
    ~TX11HotkeyGrabs() override;

    bool IsValid() const { return fDisplay != nullptr; }
    // False when the key has no keycode in the layout or another client
    // holds the combination. Counted: as many Remove calls as Add calls.
    bool Add(uint16_t VirtualKey, unsigned Modifiers);
    void Remove(uint16_t VirtualKey, unsigned Modifiers);
    // Name of the key's symbol at level 1 of the current group; empty when
    // the key has none.
    QString KeyName(uint16_t VirtualKey) const;

    TPressed OnPressed;

private:
    void ReadEvents();
    uint32_t KeycodeOf(uint16_t VirtualKey) const;

    Display *fDisplay = nullptr;
    std::unique_ptr<TX11GrabRegistry> fGrabs;
    std::unique_ptr<TX11Keymap> fKeymap;
    QSocketNotifier *fNotifier = nullptr;
    // (keycode, X modifier mask) of each grab, with what was asked for.
    std::map<std::pair<uint32_t, unsigned>, std::pair<uint16_t, unsigned>> fByGrab;
};

} // namespace bvx
