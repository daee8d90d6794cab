#pragma once
// Keys of the display typed with XTest, as a user types them, and the one
// thing of a window manager the program reads: which window is active.

#include <vector>

namespace bvx::test
{

class TKeyboard
{
public:
    TKeyboard();
    ~TKeyboard();
    TKeyboard(const TKeyboard &) = delete;
    TKeyboard &operator=(const TKeyboard &) = delete;

    bool Open() const { return fDisplay != nullptr; }
    void SetActiveWindow(unsigned long Window);
    // One press of the key giving Ch (printable ASCII on the first level).
    void Press(char Ch);
    void Release(char Ch);
    // The key giving Ch is down at the display.
    bool Held(char Ch) const;
    // The keysyms of every keycode, row by row.
    std::vector<unsigned long> Keymap() const;
    void Type(char Ch)
    {
        Press(Ch);
        Release(Ch);
    }
    // One press of the key giving the keysym (Return, Escape...).
    void TypeKeysym(unsigned long Keysym);
    // Gives the window the input focus, as a click on it would.
    void FocusWindow(unsigned long Window);

private:
    unsigned Code(char Ch) const;
    void *fDisplay;
};

} // namespace bvx::test
