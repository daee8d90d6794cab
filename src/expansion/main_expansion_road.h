#pragma once
// Types of the typed-text road of the main window's expansion methods: the
// per-window typed-text buffers, the settings the road reads, and the ports
// through which it reaches the window system, the clock and the program's
// views. Output goes through the main window's output methods and their ports. Ports whose subsystems are not
// there yet have do-nothing defaults (pop-ups, balloons, sounds, learning,
// statistics, forms, phrase choice).

#include "ui/typing_speedometer.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace bvx
{

// A window as the expansion's log lines name it: eight upper-case hex digits.
inline QString Hex8(uint64_t W)
{
    return QStringLiteral("%1").arg(W, 8, 16, QLatin1Char('0')).toUpper();
}

class TEventMonitor;
class TTriggerEvent;
class TAutotextEvent;
class TQozData;
class TCustomQozData;
class TQozPhrase;

// One typed-text buffer per top-level window.
struct AutoWordRec {
    uint64_t MainWindow = 0;
    uint64_t EditControl = 0;
    QString Text;
    QString AppExe;
    QString AppName;
    int32_t Pos = 0; // characters left of the caret
    int32_t SelStart = 0;
    int32_t SelCount = 0;
    QString lastWord;
    int32_t SentenceStart = 1;
    int32_t CorrectionPos = 0;
    int32_t CorrectionEnd = -1;
    QString CorrectionText;
};

// Typed-text buffers never grow without bound: past kInputBufferLimit
// characters a buffer is cut back to kInputBufferKeep, keeping at least
// kInputBufferKeepLeft (and never fewer than MaxAutotextLength) left of the
// caret; positions into it move with the cut.
constexpr int kInputBufferLimit = 4096;
constexpr int kInputBufferKeep = 2048;
constexpr int kInputBufferKeepLeft = 1024;
void BoundInputBuffer(AutoWordRec &Buffer, int MaxAutotextLength);

// Settings the road reads; the main window fills them from the settings model.
struct TRoadSettings {
    QString GlobalPrefix;
    int MinRefineLength = 3;
    int MinRefineDif = 0;
    int MaxAutotextLength = 32;
    bool BlockEnter = false;     // Expert DoRouteEnter
    bool SkipOnShiftSpace = false;
    bool DoAutoSkip = true;
    int SkipLength = 30;         // seconds
    int KeyDelay = 0;
    int PasteDelay = 200;
    int FocusDelay = 100;
    int UseClbFrom = 100;
    int KeyByKeyPasteMethod = 0;
    int GlobalTimingInterval = 600;
    bool DoAutoCaps = false;
    int AutoCapsCount = 2;
    bool AllowEmptyVars = false;
    bool UseOldParser = false;
    bool RecurseAutotext = false;
    bool WatchClipboard = false;  // the paste update follows Ctrl+V
    // Characters typed past the caret pop-up's quick search after which it closes.
    int MaxCharsAfterPopup = 5;
};

// The window system: window ids are X window ids of top-level windows.
class TRoadWindows
{
public:
    virtual ~TRoadWindows() = default;
    // The window typing goes to: the active top-level window (0 none).
    virtual uint64_t ForegroundWindow() = 0;
    // False once the window is gone.
    virtual bool IsWindow(uint64_t Wnd) = 0;
    virtual QString WindowText(uint64_t Wnd) = 0;
    virtual QString WindowClass(uint64_t Wnd) = 0;
    // Base name of the window's program file.
    virtual QString AppExe(uint64_t Wnd) = 0;
    // The first application window whose title (lower-cased, trimmed)
    // matches the wildcard Title and whose program file matches Exe; by
    // the program alone when Title is empty. 0 when there is none.
    virtual uint64_t FindWindowByAppAndTitle(const QString &Exe, const QString &Title);
    // Brings the window to the foreground; true when it is there.
    virtual bool FocusWindow(uint64_t Wnd);
};

// The X session through platform/x11.
class TX11RoadWindows : public TRoadWindows
{
public:
    uint64_t ForegroundWindow() override;
    bool IsWindow(uint64_t Wnd) override;
    QString WindowText(uint64_t Wnd) override;
    QString WindowClass(uint64_t Wnd) override;
    QString AppExe(uint64_t Wnd) override;
    uint64_t FindWindowByAppAndTitle(const QString &Exe, const QString &Title) override;
    bool FocusWindow(uint64_t Wnd) override;
};

// Tick count in milliseconds and the processing of pending events.
class TRoadClock
{
public:
    virtual ~TRoadClock() = default;
    virtual int64_t Ticks();
    // Processes events for at most Ms milliseconds (returns earlier when an
    // event arrived); never sleeps the thread.
    virtual void ProcessMessages(int Ms);
    virtual QDateTime Now();
};

// Views, dialogs and subsystems that come later. Every default does nothing;
// the phrase choice takes the first candidate.
class TRoadViews
{
public:
    virtual ~TRoadViews() = default;
    virtual void ShowBubble(int TextId, const QString &Text, int Kind);
    virtual void PlayEventSound(int Sound);
    virtual void HidePopupMenus();
    virtual bool CursorPopupVisible();
    // The caret pop-up can show a choice (else a choice takes the first phrase).
    virtual bool CursorPopupAvailable() { return false; }
    // Offers found phrases in the caret pop-up.
    virtual void ShowFoundPopup(const QList<TQozData *> &Found);
    // A folder found by typing: its pop-up menu at the caret.
    virtual void ShowFolderPopup(TQozData *Folder);
    // The phrase an insert reference gives among several candidates or a
    // folder's items: Item -2 at random, n > 0 the n-th, 0 the user's choice.
    // Nil with MacroError 1163 when the user closed the choice. WaitMs: how
    // long a menu waits first (keys typed before it still reaching the target).
    virtual TQozData *SelectPhraseToInsert(const QList<TQozData *> &Candidates, int Item,
                                           const QString &TargetTitle, const QString &TargetApp,
                                           int WaitMs = 0);
    // The fill-in form for the form fields of a text; false = cancelled.
    virtual bool ShowForm(QString &Text);
    virtual void LearnTypedText(const QString &Current, AutoWordRec &Buffer);
    virtual void UpdateStats(TQozData *Data, int Action);
    virtual void ShowMessage(const QString &Text);
    // The balloon macro's notification.
    virtual void ShowMacroNotification(const QString &Params);
    virtual void OpenDictionary(const QString &Name, bool ReadOnly);
    // The search text of the visible caret or tray pop-up, else of the
    // floating toolbar.
    virtual QString QuickSearchText();
    // The search text of the open pop-up of the floating-toolbar folder
    // with this autotext.
    virtual void SetQuickSearchText(const QString &Autotext, const QString &Text);
    // The short "blocked here" mark of the tray icon: started or stopped.
    virtual void SetBlockedMark(bool Start);
    // A save dialog for the output macro; empty when cancelled.
    virtual QString AskSavePath(const QString &Path, const QString &DefaultExt);
};

struct TRoadPorts {
    TRoadWindows *Windows = nullptr;
    TRoadClock *Clock = nullptr;
    TRoadViews *Views = nullptr;
    TEventMonitor *Monitor = nullptr;
    // The phrase files: nodes with this autotext, and the node of an id.
    std::function<QList<TQozData *>(const QString &Autotext)> FindAutotext;
    std::function<TQozData *(const QString &Id)> FindById;
    // The node of an identifier or a path (not in the trash).
    std::function<TQozData *(const QString &Path)> FindByPath;
    // The saved macro-variables file: read (name, value pairs) and written.
    std::function<void(const QString &File,
                       const std::function<void(const QString &, const QString &)> &)>
        LoadMacroVarsFile;
    std::function<void(const QString &File, const QList<std::pair<QString, QString>> &)>
        SaveMacroVarsFile;
    // The clipboard text (read by the paste update); the system clipboard unless set.
    std::function<QString()> ClipboardText;
    // Phrase files are loading or saving.
    std::function<bool()> DataBusy;
};

// One step of a key-press macro.
struct TSimRec {
    bool IsMouse = false;
    uint16_t vKey = 0;
    uint8_t Modifiers = 0; // 0x02 Shift, 0x04 Alt, 0x08 Ctrl
    QString Chars;
    int Count = 1;
    std::unique_ptr<TSimRec> Child;
};

// What the road keeps between characters and executions.
struct TTypedRoad {
    std::vector<AutoWordRec> Buffers;
    uint64_t WndBeforePopup = 0;
    QString BlockedTyping;      // asked about by the synchronous check since the last flush
    bool KeyboardBlocked = false;
    uint8_t ModifierState = 0;  // 0x02 Shift, 0x04 Alt, 0x08 Ctrl, 0x10 Win
    QList<TTriggerEvent *> TmpExecList;
    // Executions posted as WM_EXECPHRASE, by the id in lParam.
    struct TPosted {
        intptr_t Id;
        TQozData *Node;
        TTriggerEvent *Event;
    };
    std::deque<TPosted> Posted;
    intptr_t NextPostId = 1;

    QString TypedAfter;         // characters typed since phrases were last found
    QString PrefixText;
    QString TriggerValue;
    bool HotkeyPopup = false;
    bool AutotextExec = false;
    bool EnterClosedPopup = false;
    TQozData *LastAutotextPhrase = nullptr;
    int LastOutputLength = -1;
    int UndoThreshold = 1;
    int CharsTypedAfter = 0;
    int CharsRemovedAfter = 0;
    // Characters typed while the caret pop-up shows for typed text: all of
    // them, those its quick search took and those it left.
    int PopupTypedChars = 0;
    int PopupSearchedChars = 0;
    int PopupPassedChars = 0;
    int SameKeyRun = 0;
    uint8_t LastKeyCode = 0;
    bool LastCharShifted = false;
    int LastPopup = 0;
    int FromMenuMode = 0;
    uint32_t PasteCount = 0;
    bool PasteCanceled = false;
    int CursorOffset = -1;      // characters output after a cursor macro; -1 none
    int OutputChars = 0;        // characters output by the running phrase
    int KeyDelay = 0;
    int ForcedMethod = -1;      // pasteoptions: 0 clipboard, 1 keys
    TQozData *PhraseOutputNow = nullptr;
    TQozData *BalloonPhrase = nullptr;
    int ExecCount = 0;
    // An AI macro of the running output found no ready engine; asked about
    // after the phrase.
    bool TextEngineMissing = false;
    bool TranslationEngineMissing = false;
    TSpeedometer Speedometer;
    QString VarFileOnStart;     // macro-variables file for the next output
    TQozData *IgnoredPhrase = nullptr;
    int LastPopupLID = -1;
    bool TimedDisable = false;
    // Recursive autotexts run one after another without the user acting.
    int RecurseChain = 0;
    uint32_t RecurseActions = 0;
    // Output of the output macro goes into this document text, not the target.
    QString *Document = nullptr;
};

} // namespace bvx
