#pragma once
// Owner of every passive key and button grab on the root window. A
// combination is grabbed once however many users ask for it, and always with
// its Caps Lock and Num Lock variants. Key grabs freeze the keyboard until
// the caller decides (XAllowEvents), button grabs the pointer.

#include <cstdint>
#include <map>
#include <utility>

typedef struct _XDisplay Display;

namespace bvx {

class TX11GrabRegistry {
public:
    // Modifier mask that matches any state (Caps Lock grabs).
    static constexpr unsigned kAnyModifiers = 1u << 15;

    explicit TX11GrabRegistry(Display *display);
    ~TX11GrabRegistry();
    TX11GrabRegistry(const TX11GrabRegistry &) = delete;
    TX11GrabRegistry &operator=(const TX11GrabRegistry &) = delete;

    // False when the server refused the grab (another client holds it).
    bool AddKey(uint32_t keycode, unsigned mods);
    void RemoveKey(uint32_t keycode, unsigned mods);
    bool AddButton(unsigned button, unsigned mods);
    void RemoveButton(unsigned button, unsigned mods);
    void Clear();

    // Whether an event with this keycode and modifier state hit a grab.
    bool IsKeyGrabbed(uint32_t keycode, unsigned state) const;
    bool IsButtonGrabbed(unsigned button, unsigned state) const;

    unsigned NumLockMask() const { return fNumLockMask; }

private:
    using TKey = std::pair<uint32_t, unsigned>;
    bool Grab(bool key, uint32_t code, unsigned mods, bool on);
    unsigned Normalize(unsigned state) const;

    Display *fDisplay;
    unsigned fNumLockMask = 0;
    std::map<TKey, int> fKeys;
    std::map<TKey, int> fButtons;
};

} // namespace bvx
