#pragma once
// What the desktop macros (input, clipboard, facts, waits, launching, focus)
// reach in the layers above them: the keys of the output road, the clipboard
// history, the typed-text buffer, the event monitor and the program's own
// caption. The main window fills the struct at start-up and clears it at
// shutdown; an empty member means the operation is not available.

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace bvx
{

class TCustomQozData;

// A wait registered with the event monitor; Done reports whether its event
// is set, Remove takes it out of the registry.
struct TMacroWait {
    std::function<bool()> Done;
    std::function<void()> Remove;
};

struct TMacroDesktopPorts {
    // Copy, cut and paste keys sent to the target application.
    std::function<void()> SendCopyKeys;
    std::function<void()> SendCutKeys;
    std::function<void()> SendPasteKeys;
    // The n-th entry (from 1) of the clipboard history; null when none.
    std::function<TCustomQozData *(int Index)> ClipboardHistoryEntry;
    // The current typed-text buffer and its window's title.
    std::function<void(QString &Text, QString &WindowTitle)> GetCurrentInputBuffer;
    // The main window's caption (program name and version).
    std::function<QString()> ProgramCaption;
    // Waits of the event monitor: a key code, typed characters, a window title.
    std::function<TMacroWait(int Key)> WaitForInput;
    std::function<TMacroWait(const QString &Chars)> WaitForChars;
    std::function<TMacroWait(const QString &TitlePattern)> WaitForWnd;
    // The milliseconds focus waits after activating a window.
    std::function<int()> FocusDelay;
    // Around a window a macro shows: the keyboard block is lifted and the
    // user's clipboard put back, then the block resumes.
    std::function<void()> OnModalBegin;
    std::function<void()> OnModalEnd;
    // The recording tool's exchange: the values file writer, the user data
    // folder the recordings live in, and the main window's X id.
    std::function<bool(const QString &FileName, const QList<std::pair<QString, QString>> &Values)>
        SaveMacroVarsFile;
    std::function<QString()> UserDataFolder;
    std::function<quintptr()> MainWindowHandle;
};

TMacroDesktopPorts &MacroDesktopPorts();

// Around a window a macro shows the user: before it, the keyboard block is
// lifted; after it, the window the phrase was typed in gets the focus back
// for the rest of the output and the block resumes.
void BeginMacroWindow();
void EndMacroWindow();

} // namespace bvx
