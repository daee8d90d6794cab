#pragma once
// The hotkey that opens the phrase menu, shown where a user looks for it (the
// tray menu, the last page of the first-start wizard), and the one notice
// given when the desktop already holds that key (many window managers open
// their window menu with Alt+Space): the user is told and offered another.

#include "foundation/hotkey_codes.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace bvx
{

// A key as the desktop writes it: "Alt+Space", "Ctrl+Alt+Space".
QString PopupHotkeyKeyText(TExShortcut Key);
// "Alt+Space opens the phrase menu" for the key; empty for none.
QString PopupHotkeyText(TExShortcut Key);

// A key to offer instead of a taken one: Ctrl+Alt+Space for Alt+Space, else
// the same key with Ctrl added (Shift where it has Ctrl).
TExShortcut AlternativePopupHotkey(TExShortcut Taken);

class TPopupHotkeyNotice
{
public:
    struct THooks {
        std::function<TExShortcut()> Key;         // the configured pop-up hotkey
        std::function<void(TExShortcut)> SetKey;  // stores another one
        std::function<bool()> Told;               // the notice was given for the key stored
        std::function<void(TExShortcut)> SetTold; // ...remembers that it was, for that key
        std::function<void(const QString &)> Log;
        // Asks for another key with Text, Offered filled in; 0: the user keeps
        // the key. Unset: a dialog over Parent.
        std::function<TExShortcut(const QString &Text, TExShortcut Offered)> AskKey;
        QWidget *Parent = nullptr;
    };
    explicit TPopupHotkeyNotice(THooks Hooks) : fHooks(std::move(Hooks)) {}

    // The desktop refused a grab of Code: when it is the pop-up hotkey and the
    // user was not told about it yet, the tray menu's entry says so and offers
    // another key.
    void GrabRefused(TExShortcut Code);
    // The entry's text: "Alt+Space opens the phrase menu", or that the key is taken.
    QString EntryText() const;
    // While the key is reported taken: asks for another (kept when chosen);
    // false when there is nothing to offer.
    bool OfferAnotherKey();
    // The tray menu's first entries get an entry naming the key, kept up to
    // date as the menu opens; triggered, it runs Open.
    void InstallTrayEntry(QMenu *Menu, QAction *Entry, const std::function<void()> &Open);

private:
    THooks fHooks;
    bool fAsking = false;
    TExShortcut fTaken = 0; // the pop-up hotkey reported taken, not yet offered again
};

} // namespace bvx
