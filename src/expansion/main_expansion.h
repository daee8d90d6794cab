#pragma once
// The main window's expansion methods: what the main window does with
// commands from other processes, remote commands, mail data from the mail
// add-in, key input and hotkeys, and activated windows. The class holds the
// state these handlers share and reaches the main window only through
// TMainWindowSink, which the main window implements.
//
// Layout of the class (one source file per area):
//   main_expansion_commands.cpp  copy-data commands, remote commands, recordings
//   main_expansion_mail.cpp      mail-item data
//   main_expansion_keys.cpp      key input and hotkeys
//   main_expansion_windows.cpp   activated windows and fired triggers
//   main_expansion_hook.cpp      hook-library messages of the typed-text road
//   main_expansion_buffers.cpp   typed-text buffers and character processing
//   main_expansion_autotext.cpp  autotext check, removal count, output method
//   main_expansion_pipeline.cpp  phrase execution
//   main_expansion_interpreter.cpp  macro interpreter of the output
//   main_expansion_targets.cpp   output targets, key macros, default ports
//   main_expansion_output.cpp    output into the target application

#include "expansion/hotkey_codes.h"
#include "expansion/main_expansion_road.h"
#include "expansion/output_ports.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class QTimer;

namespace bvx
{

class THKEngine;
class TExPopupMenu;
class TQozPhrase;

// Window messages of the main window used here.
enum : uint32_t {
    WM_EXECPHRASE = 1054,        // WM_USER+30
    WM_SHOWREQUEST = 1058,       // WM_USER+34
    WM_PASTEUPDATE = 1060,       // WM_USER+36
    WM_WINDOWACTIVATED = 1074,   // WM_USER+50
    WM_POSTPONEDCOMMAND = 1096,  // WM_USER+72
    WM_TERMINATEREQUEST = 1534,  // WM_USER+510
};

// Copy-data command codes of other processes.
enum : uint32_t {
    cdImportFile = 1, cdOpenFile = 2, cdNewPhrase1 = 3, cdNewPhrase2 = 4, cdNewPhrase3 = 5,
    cdExecPhrase = 6, cdExecLink = 7, cdClose = 8, cdRemoteCommand = 9, cdMailData = 10,
    cdLogLine = 11, cdReloadSettings = 12, cdRecording = 13, cdRecorderPath = 14, cdExport = 16,
    cdCommandLine = 18,
};

// What the debug log says of a typed character: its class ("letter",
// "digit", "control", "other"), never the character or its key, so that a
// log cannot be read back into what was typed (passwords included).
QString TypedCharClass(char16_t Char);

// Where a remote command came from: a same-user program (copy-data code 9),
// or a "qoz://" link, which any web page can open.
enum class TCommandSource { Program, Link };

// What the main window offers these handlers. Calls into parts of the
// program that are not there yet do nothing in the main window.
class TMainWindowSink
{
public:
    virtual ~TMainWindowSink() = default;
    virtual bool PhraseManagerExists() const = 0;
    virtual void Log(const QString &Text, int MsgType = 0) = 0;
    virtual void PostToSelf(uint32_t Msg, uintptr_t WParam = 0, intptr_t LParam = 0) = 0;

    // Copy-data commands.
    virtual void ImportFile(const QString &Path) = 0;
    virtual void OpenPhraseFile(const QString &Path) = 0;
    virtual void AppendNewPhrase(const QString &Text) = 0;
    virtual void ExecPhraseByID(const QString &Id) = 0;
    virtual void CloseMainWindow() = 0;
    virtual void ReloadSettings() = 0;
    virtual void ExportCommand(const QString &Command) = 0;
    virtual void ProcInstanceCommand(const QString &Tail) = 0;
    virtual void AddNewPhrase(const QString &Text, const QString &Description) = 0;
    virtual QString TempFolder() const = 0;

    // Remote commands. Literal: the text is inserted as it stands, macros escaped.
    virtual void ExecText(const QString &Text, bool Literal) = 0;
    virtual void ApplyConfigValue(const QString &Section, const QString &Name, int Type,
                                  const QString &Value) = 0;
    virtual void ExecCtrlCommand(const QString &Path) = 0;
    virtual void OpenSettings(int BubbleHelp, int SwitchToTab) = 0;
    virtual void ForgetBalloonPhrase() = 0;
    virtual void SetTempDisabled(bool Value) = 0;
    virtual bool IsTempDisabled() const = 0;
    virtual void ShowInfoMessage(const QString &Text) = 0;
    // A yes/no question to the user; true for yes.
    virtual bool Confirm(const QString &Question) = 0;
    // The same as a warning with its own caption.
    virtual bool ConfirmWarning(const QString &Caption, const QString &Question)
    {
        (void)Caption;
        return Confirm(Question);
    }

    // Mail data.
    virtual void SetMailDataAvailable(bool Value) = 0;

    // Key input and hotkeys.
    virtual bool IsPasting() const = 0;
    virtual bool AppReady() const = 0;
    virtual void SetPasteCanceled(bool Value) = 0;
    virtual void NewPhraseFromSelection() = 0;
    virtual void EditPhrases() = 0;
    virtual void OpenSettingsWindow() = 0;
    virtual void FlushClipboardCache() = 0;
    virtual void ShowTrayPopup() = 0;
    virtual void StartTimedDisable() = 0;
    // The skip gesture waits 500 ms; then the main window calls SkipWaitEnded.
    virtual void StartSkipWait(TExShortcut Code, uint32_t ActionsAtPress) = 0;
    // A key that nothing above consumed goes to the typed-text buffer.
    virtual void ProcBufferKey(uint8_t Key, bool IsChar, uint8_t Modifiers) = 0;

    // Window activation.
    virtual uint64_t WndBeforePopup() const = 0;
    virtual void SetWndBeforePopup(uint64_t Wnd) = 0;
    virtual uint64_t ForegroundWindow() const = 0;
    virtual void ClearCaretRectCache() = 0;
    virtual void RestartAppCaptionTimer(bool Start) = 0;

    // Pop-ups and content levels (each does nothing unless the main window has them).
    // The caret pop-up lists phrases for a choice: Kind 1 fired triggers, 2 a
    // phrase hotkey; PositionMode as the pop-up's position modes (3 the mouse).
    virtual void PopupDataList(const QList<TQozData *> &List, int Kind, const QString &WndTitle,
                               const QString &AppExe, int PositionMode)
    {
        (void)List, (void)Kind, (void)WndTitle, (void)AppExe, (void)PositionMode;
    }
    // Every content level of the open files whose hotkey is Code becomes current.
    virtual void SetLevelsOfHotkey(TExShortcut Code) { (void)Code; }
    // The program window in front and the caret pop-up's quick search focused.
    virtual void FocusPopupQuickSearch() {}
    // Opens the item for editing in the main window.
    virtual void EditPopupData(TCustomQozData *Item) { (void)Item; }

    // The tray icon and what balloon clicks open (each does nothing unless
    // the main window has it).
    virtual void RefreshTrayIcon() {}
    virtual bool OpenMain() { return false; }
    virtual void CopyTextToClipboard(const QString &Text) { (void)Text; }
    // Help bubbles of the main window: beside an item's node, at the trigger
    // list of the shown item.
    virtual void ShowNodeHint(TCustomQozData *Item, int Kind) { (void)Item, (void)Kind; }
    virtual void ShowTriggersHint() {}
    // Commands of parts the window does not have yet, by name.
    virtual void RunWindowCommand(const QString &Name) { (void)Name; }
    // The new-phrase wizard in Item's folder (the item itself when a folder).
    virtual void NewPhraseWizard(TCustomQozData *Item) { (void)Item; }
    // The item last selected in the main window's trees.
    virtual TCustomQozData *LastSelectedItem() const { return nullptr; }
    // Selects Item in the opened main window; a clipboard history or
    // last-items file shown there gets the help bubble of its list. False
    // when the window did not open.
    virtual bool SelectInMainWindow(TCustomQozData *Item, bool PointOutSpecialFile)
    {
        (void)Item, (void)PointOutSpecialFile;
        return false;
    }
    // The learned sentences' file when it is switched on.
    virtual TCustomQozData *LastSentencesFile() const { return nullptr; }
    // A web page with the desktop's browser.
    virtual void OpenWebPage(const QString &Url) { (void)Url; }
};

// The data of the mail item the mail add-in sent last.
struct TMailItemData {
    QString FromName, FromMail, ReplyNames, OnBehalf, To, Cc, Bcc, Subject, Companies;
    int SecurityKind = 0; // 1 signed, 2 encrypted, 0 neither
    QString CreationDate, ReceivedDate, Body, HtmlBody, RtfBody;
    int Attachments = 0;
    QString FirstName, LastName, NickName, Company, Address;
    int Gender = 0; // 0 not known, 1 female, 2 male
    bool operator==(const TMailItemData &) const = default;
};

// What the main window knows of an activated window.
struct TActivatedWindow {
    uint64_t Wnd = 0;
    bool InfoOk = false;     // the window's information could be read
    QString WmClass;         // class part of WM_CLASS
    QStringList Types;       // _NET_WM_WINDOW_TYPE names without the prefix ("DOCK", ...)
    bool OwnWindow = false;  // one of the program's own windows
    int64_t Pid = 0;         // the process showing it (0: not known)
};

class TMainExpansion
{
public:
    explicit TMainExpansion(TMainWindowSink &Sink);
    ~TMainExpansion();

    // Commands from other processes (main_expansion_commands.cpp).
    // The copy-data handler: queues the command and posts WM_POSTPONEDCOMMAND;
    // returns the answer to the sender.
    qint64 CopyData(uint32_t Code, const QString &Text);
    // WM_POSTPONEDCOMMAND: carries out the oldest queued command.
    void ProcessPostponed();
    size_t PendingCommands() const { return fPostponed.size(); }
    QString RecorderProgramPath() const { return fRecorderPath; }
    void ProcRemoteCommand(const QString &Cmd, TCommandSource Source);
    void ProcRecorderFile(const QString &Path);
    // Whether a web link may set this setting (after the user agreed).
    static bool LinkMaySetSetting(const QString &Section, const QString &Name);

    // Mail data (main_expansion_mail.cpp).
    void ProcMailData(const QString &Xml);
    const TMailItemData &MailItem() const { return fMail; }

    // Key input and hotkeys (main_expansion_keys.cpp).
    struct TProgramHotkeys {
        TExShortcut NewPhrase = 0, LastUsed = 0, OpenSettings = 0, EnDis = 0, TrayPopup = 0,
                    ClearClbCache = 0, QuickSearch = 0, Skip = 0, Exec = 9, ExtraButtons = 0;
        int SkipCount = 1;
    };
    TProgramHotkeys Hotkeys;
    void SetHotkeyEngine(THKEngine *Engine) { fHotkeys = Engine; }
    bool ProcKeyInput(uint8_t Key, bool IsChar, uint8_t Modifiers, bool IsDown);
    bool ProcessHotkey(uint8_t Key, uint8_t Modifiers, bool &Handled);
    void OnHotKey(TExShortcut Code, int Count);
    void ReleasePostponedHotkeys(uint8_t Modifiers);
    // The caret pop-up and the tray pop-up (the main window's; null while it has none).
    TExPopupMenu *CursorPopup = nullptr;
    TExPopupMenu *TrayPopup = nullptr;
    bool PopupShortcutType = false; // numbered hotkeys of the pop-up entries
    bool ProcCursorPopupKey(uint8_t Key, bool &Handled, uint8_t Modifiers);
    void ProcCursorPopupKeyUp(uint8_t Key, uint8_t Modifiers);
    // A navigation key was used in the caret pop-up (Enter then executes).
    bool PopupNavigation() const { return fPopupNavigation; }
    void ResetCursorPopupInfo();
    // Temporary hotkeys of the caret pop-up shown for typed text (data nil
    // in the hotkey table; codes that are program hotkeys stay theirs).
    // Besides the keys it uses, the pop-up holds Enter, Tab and the
    // navigation keys back from the application from the moment it opens,
    // so that their order with the keys it uses is kept while the program
    // is busy; one it does not use goes on to the application afterwards.
    void RegisterPopupKeys(TExPopupMenu &Menu);
    void RegisterPopupKey(TExShortcut Code);
    void UnregisterPopupKeys();
    // The pop-up stops holding Code (typing goes on to the application).
    void ReleasePopupKey(TExShortcut Code);
    // A character typed while the caret pop-up shows for typed text goes
    // to the open level's quick search; typing past it closes the pop-up.
    void PassCharToPopupSearch(char16_t Char, uint8_t KeyCode);
    // The pop-up's typed-character counters start again.
    void ResetPopupCharCounters();
    // The hook held back the key-down of Key for the table: one of the
    // pop-up's keys that nothing used goes on to the application.
    void PopupKeySwallowed(uint8_t Key);
    // The phrase runs from a posted WM_EXECPHRASE.
    void PostExecPhrase(TQozData *Node, int ExecType = 0);
    // A node or trigger is being freed: its posted executions are dropped.
    void ForgetPosted(const TCustomQozData *Node);
    void ForgetPosted(const TTriggerEvent *Event);
    // The 500 ms wait of the skip gesture ended for Code.
    void SkipWaitEnded(TExShortcut Code, uint32_t ActionsAtPress);
    void IncUACCount() { ++fUserActionsCount; }
    uint32_t UserActionsCount() const { return fUserActionsCount; }

    // Window activation (main_expansion_windows.cpp).
    void WindowActivated(const TActivatedWindow &W, bool Foreground, bool DoDebug);
    bool ReCheckWnd() const { return fReCheckWnd; }
    // Triggers that fired outside typing: one phrase runs, several (or one
    // that asks) are offered in the caret pop-up.
    void OnEvents(const QList<TTriggerEvent *> &List);
    // One trigger changed; a node's triggers of the types in the mask (bit n
    // for type n, empty for all) were removed.
    void OnEventChanged(TTriggerEvent *Event);
    void OnEventsRemoved(void *AData, uint32_t ATypes);

    // Typed-text road. Ports not set fall back to the X session, the system
    // clock and do-nothing views; its output goes through the methods below.
    void SetRoadPorts(const TRoadPorts &Ports);
    const TRoadPorts &RoadPorts() const { return fPorts; }
    TRoadSettings RoadSettings;
    TTypedRoad &Road() { return fRoad; }
    bool IsDisabled = false;
    bool AppLoaded = true;

    // Hook messages (main_expansion_hook.cpp): WM_HOOKCHAR, WM_HOOKCHECKCHAR,
    // WM_HOOKFLUSHBUFFER, WM_HOOKMODIFIERS, WM_HOOKBLOCKSTATE, WM_EXECPHRASE,
    // WM_PASTEUPDATE.
    // False when Msg is none of them.
    bool HookMessage(uint32_t Msg, uintptr_t WParam, intptr_t LParam, intptr_t &Result);

    // Buffers and characters (main_expansion_buffers.cpp).
    AutoWordRec *FindInputBuffer(uint64_t Wnd);
    AutoWordRec &AddInputBuffer(uint64_t Wnd);
    // The program showing the buffer's window, looked up now.
    void NameBufferProgram(AutoWordRec &Buffer);
    AutoWordRec &GetInputBuffer();
    void RemoveInputBuffer();
    void ResetInputBuffer(AutoWordRec &Buffer);
    // After an output moved the caret back into itself: a user action, and
    // the buffer of the target window emptied.
    void ResetBufferAfterCaretMove();
    static QString GetAutotextBuffer(const AutoWordRec *Buffer);
    void GetCurrentInputBuffer(QString &Text, QString &WindowTitle);
    bool ProcChar(char16_t Char, uint8_t KeyCode, uint8_t Extended);
    void ProcBufferKey(uint8_t Key, bool IsChar, uint8_t Modifiers);
    void ProcBadAutotextCounter(bool Backspace);
    void StartTmpExec();
    void ProcTmpExec();

    // Autotext check (main_expansion_autotext.cpp).
    int CheckAutotext(QList<TQozData *> *FoundList, const QString &Text, bool &ExecDirect,
                      TAutotextEvent *&PendingEvent, bool DoPartial, int SentenceLength,
                      const QString &LastWord, const QString &WndTitle, const QString &AppExe);
    int GetAutotextRemoval(TQozData *Data, const QString &Typed, int Mode, bool &FirstCap,
                           bool &AllCaps);
    // The abbreviation that last ran for the item the execution context
    // gives for Data; empty for a pick from the tray pop-up.
    QString GetLastExecAutotext(TQozData *Data) const;
    // Which item an expansion's autotext belongs to: every item (mode 0), the
    // nearest of Data and its parents that List holds (mode 1), or Fixed
    // (mode 2). The removal count keeps the last postfix and autotext here.
    struct TExecutionContext {
        uint8_t Mode = 0;
        QList<TCustomQozData *> List;
        TQozData *Fixed = nullptr;
        QString LastPostfix, LastAutotext;
    };
    TExecutionContext ExecutionContext;
    // Data resolved by the execution context; null when mode 1 lists none of
    // its parents.
    TQozData *ExecutionContextItem(TQozData *Data) const;
    // A pick from a caret pop-up takes the autotext of the listed item it
    // lies in (mode 1) or of the folder whose abbreviation opened the
    // pop-up (mode 2); the context lasts until a phrase ran or the pop-up
    // closed without one.
    void SetExecutionContext(const QList<TCustomQozData *> &Listed);
    void SetExecutionContext(TQozData *MenuFolder);
    void ResetExecutionContext();
    // True: type key by key, with Method (also stored in KeyMode) the key
    // mode. Without a phrase, IsRich and Length describe the text.
    bool GetCurrentPasteMethod(TQozData *Phrase, int &Method, bool IsRich, int Length);

    // Execution (main_expansion_pipeline.cpp).
    void DoExecData(int ExecType, TQozData *ExecData, TTriggerEvent *Event);
    void ExecPhraseInsert(TQozData *AData, bool CenterPopup = false, int RemoveMode = -1,
                          bool NoTriggerStats = false);
    // The next phrase output goes out as plain text ("Paste without formatting").
    bool PlainOutput = false;
    // Runs a formatted phrase through its formatted document: pieces before
    // key and action macros go out first, the rest last. False when its
    // formatted document cannot be read (nothing went out then).
    bool RunFormattedPhrase(TQozPhrase *Phrase, bool FirstUpper, bool AllUpper,
                            const QString &Prefix, const QString &Postfix);
    void OutputPhrase(TQozData *Phrase, bool FirstUpper, bool UseTarget, const QString &Prefix,
                      const QString &Postfix, bool AllUpper);
    void ExecTextOut(const QString &Text);
    // An AI macro found no ready engine (Translation: the translation
    // engine, else the text engine); the phrase output offers the settings.
    void MarkAIEngineMissing(bool Translation);
    // After a phrase: offers the settings of each engine marked missing.
    void AskForMissingAIEngines();
    // A node by identifier or path, else the nodes with that autotext.
    void ExecPhraseByID(const QString &Text);
    // The "Output phrase" menu item: the ignored phrase runs.
    void ExecPhraseExtraItemClick();
    // Autotexts at the end of the typed text after an output; true when found.
    bool RecurseAutotext();
    // Expansion off for SkipLength seconds; TimedDisableEnded switches it on.
    void StartTimedDisable();
    void TimedDisableEnded();
    bool TimedDisableActive() const;
    // The phrase a pop-up's context commands act on (blocked in this application).
    void SetIgnoredPhrase(TCustomQozData *Item);
    TQozData *IgnoredPhrase() const { return fRoad.IgnoredPhrase; }
    // The paste update: clipboard text typed into the buffer of Wnd.
    void PasteUpdate(uint64_t Wnd);

    // Interpreter (main_expansion_interpreter.cpp). Mode -1 collects into
    // Result, 0 outputs through the clipboard, 1 by keys.
    void InsertPhrase(TCustomQozData *Data, int Depth, const QString &Text, int Mode,
                      TSimRec *Sequence, const QString &ParentMacro, bool FirstUpper,
                      bool AllUpper, const QString &Postfix, const QString &Prefix, bool IsHTML,
                      bool Interactive, QString &Result);
    int RunFormPass(QString &Text);
    // The parse macro: every autotext found in Params is replaced by its phrase.
    void ParseMacroText(const QString &Params, QString &Result, int Depth, bool AllUpper,
                        bool Interactive);

    // Targets and key macros (main_expansion_targets.cpp).
    bool ApplyPasteTarget(TQozData *Phrase, QString &Text, bool &Handled);
    bool ParseKeyMacro(const QString &Name, const QString &Params, TSimRec &Rec);
    // The HTML of a phrase with its macros evaluated (unless literal); empty
    // when its form was cancelled.
    void GetPhraseHTMLForOutput(TQozPhrase *Phrase, QString &HTML);
    void EvaluateHTMLMacros(const QString &HTML, QString &Result);
    void EvaluateHTMLMacroText(const QString &Text, QString &Result);
    void SendKeySequence(const TSimRec &Seq);

    // Output into the target application (main_expansion_output.cpp): by
    // the clipboard and the paste keys or by simulated typing, keeping the
    // typed-text buffer in step with the screen and telling the hook library
    // where a sentence ended; the keyboard-block pause for macro dialogs.
    // Ports (the system ones unless replaced).
    TOutputWindows *OutWindows = &SystemOutputWindows();
    TOutputClipboard *OutClipboard = &SystemOutputClipboard();
    TOutputHook *OutHook = &SystemOutputHook();

    // Output settings besides RoadSettings (UseClbFrom, FocusDelay, BlockEnter,
    // KeyByKeyPasteMethod as the configured key mode). The key delay of the
    // running output is Road().KeyDelay.
    int KeyMode = 0;       // 0 Unicode typing, 1 through the layout, 2 as mode 0 here
    int ClbMode = 0;       // 0 automatic, 2 prefer RTF, 3 prefer HTML
    bool doRndDelay = false;
    bool doKeyExtraInfo = true;
    bool fForceFocus = false;
    bool doDebug = false;
    bool fDoStats = false;
    int PlainClbDelay2 = 0;
    int PasteKeysDelay = 0;
    // Per-application output methods (lower-case executable -> 0..4), from
    // their stored text (Expert/AppMethods) through SetAppMethods.
    bool AppMethodsOn = false;
    QHash<QString, int> fAppMethodList;
    void SetAppMethods(const QString &Value);
    const QString &AppMethods() const { return fAppMethods; }
    QString fAppMethods;

    // Execution state besides Road() (paste count, cursor offset, the output
    // length of the undo counters, forced method) and the macro engine's
    // MacroTargetWindow.
    bool TargetIsFrameHost = false;
    int KeyByKeyChars = 0;
    bool OutputByKeys = false;
    bool ClipboardSaved = false;
    bool WordOutputActive = false;

    // Hooks into the rest of the main window (each may be empty). The buffer
    // the output goes into: GetInputBuffer() unless set.
    std::function<AutoWordRec *()> OutputBuffer;
    std::function<void(int Count)> UpdateStatsChars;
    // A phrase of plain text went out (with statistics on).
    std::function<void()> UpdateStatsPhrases;
    std::function<bool(const QString &AppName)> LearningActiveInApp;
    // A found item that is not offered now (a learned suggestion while the
    // user types a secret).
    std::function<bool(const TQozData *Item)> OfferWithheld;
    std::function<void(AutoWordRec &Buffer)> LearnTypedText;
    std::function<void()> ActivateWordDocument;
    // Writes the output macro's text as a word-processor document or PDF
    // (FileName's suffix says which); false with Error when it cannot.
    std::function<bool(const QString &FileName, const QString &Text, QString &Error)> WriteWordDocument;
    // Replace the macro engine's unescaping of macro text and its output tail.
    std::function<void(QString &Text)> UnescapeMacroText;
    std::function<void(const QString &Text)> AppendOutputTail;

    void PasteText(const QString &Text, const QString &Rich, const QString &Prefix,
                   const QString &Postfix, bool IsRich, const QString &HTML);
    void PasteByClipboard(QString Text, QString Rich, bool Literal, bool AllUpper,
                          const QString &Prefix, const QString &Postfix, int Mode,
                          const QByteArray *Ole, const QByteArray *Picture, QString HTML);
    void PasteKeyByKey(QString Text, const QString &Postfix, bool AllUpper,
                       const QString &Prefix);
    // The paste of the clipboard macro: the paste keys, and once the target
    // has fetched the data the output goes on; a target that takes no paste
    // keys gets the clipboard's text typed.
    void PasteClipboardKeys();
    // After the paste keys: returns once the target has fetched the data
    // (a fetch beyond FetchesBefore) and handled the answers; false when no
    // fetch came.
    bool WaitPasteTaken(uint64_t FetchesBefore);
    // Terminals and programs of the X toolkit take no Ctrl+V: text goes to
    // them by keys.
    bool TakesNoPasteKeys(TWnd Target);
    void SetAutoCapsStateFromText(const QString &Text);

    // The number of running pastes: the first starts a macro execution and
    // blocks the keyboard (unless paused), the last ends it, unblocks and puts
    // back the clipboard the output saved.
    void SetPasteCount(uint32_t N);
    // A request to cancel the running paste (Value true) or to let the next
    // one run (false). A cancel while no paste runs is ignored; a cancel waits
    // for the running macro tasks, empties the hook library's key buffer and
    // unblocks the keyboard.
    void SetPasteCanceled(bool Value);

    // Balloons: the kind of the balloon shown and the click action of the
    // last macro notification; a click on a balloon acts on its kind.
    int BalloonKind = 0;
    QString MacroNotificationClick;
    // The settings page whose help bubble the last balloon offered (-1: none).
    int PendingHelpBubble = -1;
    void ProcBalloonClick(const QString &Text);
    void SetBlockPauseCount(int Count);
    int BlockPauseCount() const { return fBlockPauseCount; }
    void PauseKeyboardBlock();
    void ResumeKeyboardBlock();
    void WaitForTargetFocus();
    void OnModalBegin();
    void OnModalEnd();
    void PrepareTargetForInput(TWnd Wnd, int DelayMs, bool ReleaseModifiers,
                               bool AlwaysReleaseAlt, bool SetForeground, bool Block);

private:
    TRoadWindows &Windows();
    TRoadClock &Clock();
    TRoadViews &Views();
    TEventMonitor &Monitor();
    void ResendEnter(char16_t Char, uint8_t KeyCode, uint8_t Extended);
    void OutputText(const QString &Text, int Mode, bool AllUpper);
    bool CharGate(uint8_t KeyCode, char16_t Char, uint8_t Extended);
    intptr_t CheckCharSync(char16_t Char);

    TRoadPorts fPorts;
    TTypedRoad fRoad;
    QTimer *fTempTimer = nullptr; // owned

    // Rows the interpreter evaluates itself.
    QString SetGlobalVarMacro(TCustomQozData *Data, const QString &Params);
    void SetVarMacro(const QString &Params);
    void SetLevelMacro(const QString &Name);
    void ExplodeMacro(const QString &Params);
    void SetPhraseMacro(const QString &Params);
    void OutputMacro(TCustomQozData *Data, const QString &Params, bool AllUpper);
    void LoadVarFile();
    void SaveVarFile();
    // Posts WM_EXECPHRASE for the node or the trigger (main_expansion_keys.cpp).
    void PostExec(TQozData *Node, TTriggerEvent *Event, uintptr_t ExecType);

    struct TPostponed {
        uint32_t Code;
        QString Data;
    };
    TMainWindowSink &fSink;
    std::deque<TPostponed> fPostponed;
    QString fRecorderPath;
    TMailItemData fMail;
    THKEngine *fHotkeys = nullptr;
    QList<TExShortcut> fPostponedHotkeys;
    uint8_t fLastPopupKey = 0;
    QList<TExShortcut> fPopupKeys;
    QList<TExShortcut> fPopupPassKeys;     // held only to keep their order
    QList<TExShortcut> fReleasedPopupKeys; // held until the pop-up last closed
    TExShortcut fPassOnKey = 0;            // the last key-down no one used, if held
    bool fPopupNavigation = false;
    void HoldPopupPassKey(TExShortcut Code);
    uint32_t fUserActionsCount = 0;
    bool fReCheckWnd = false;
    // The process of the window last activated: the display gives a window
    // id of a program that ended to the next one, which is another window.
    int64_t fActivePid = 0;

    void InsertIntoBuffer(const QString &Inserted, bool WordpadPicture);
    void Unescape(QString &Text);
    void AddOutputTail(const QString &Text);
    void AddCursorOffset(const QString &Output, int Extra = 0);
    int StoreAppDelay() const { return TargetIsFrameHost ? RoadSettings.FocusDelay + 600 : 0; }

    int fBlockPauseCount = 0;
};

} // namespace bvx
