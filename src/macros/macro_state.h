#pragma once
// State shared by the macros of one execution and across executions:
// data contexts, preview mode, temporary values, caches, inherited choices,
// the end of the produced output and the background tasks of macros.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace bvx
{

class TCustomQozData;

struct TMacroState {
    TCustomQozData *CurrentContext = nullptr;
    TCustomQozData *OuterContext = nullptr;
    bool PreviewMode = false;
    int TempNesting = 0;
    QHash<QString, QString> TempMacroValues;
    QHash<QString, QString> SavedTempMacroValues;
    QHash<QString, QString> MacroValueCache;
    QHash<QString, TCustomQozData *> MacroChoiceCache;
    bool KeepMacroCaches = false;
    QStringList InheritedRefs;
    QList<TCustomQozData *> InheritedNodes;
    QString OutputTail;
    std::vector<std::shared_future<void>> MacroTasks;
    bool MacroTasksClosing = false;
    QStringList FormFieldNames;
    bool MacroDialogOpen = false;
    void *OleContainer = nullptr;
    // Answers given in this execution (input, calendar, docgen): heads and values.
    QStringList AnswerHeads;
    QStringList AnswerValues;
    int CursorMarker = -1;
    bool OutputSavedClipboard = false;
    // Kind of the phrase file of this execution (1 network server, 2 web
    // address: text from outside) and the user's answer to running programs
    // for it: 0 not asked, 1 allowed, 2 refused.
    int ExecFileType = 0;
    int OutsideActionAnswer = 0;
    // Repeated output: the form values and phrases answered in the first
    // round, by the fields' keys, and the visibility group last switched.
    bool RepeatOutputMode = false;
    QHash<QString, QString> RepeatFormValues;
    QHash<QString, TCustomQozData *> RepeatFormPhrases;
    QString LastVisGroup;
    // The results of the macros nested in a sql macro's parameters, in
    // order: the parameters carry BoundValueName(i) in their place, so a
    // result is bound to the query, never made part of its text.
    QStringList BoundMacroValues;
};

// The placeholder of the i-th bound value (":bvxarg0", ...).
QString BoundValueName(int Index);

TMacroState &MacroState();

TCustomQozData *GetMacroDataContext(bool Outer);
TCustomQozData *SetMacroDataContext(TCustomQozData *Node, bool Outer);
bool IsMacroPreviewMode();
void SetMacroPreviewMode(bool On, bool KeepTempValues);
void IncTempNesting();
void DecTempNesting();
void InitMacroExecution(void *Container);
void FinishMacroExecution();
void WaitForMacroTasks();
void AppendOutputTail(const QString &Text, bool CutAtOption);
QString ApplyAutoCase(const QString &Tail, const QString &Text);
void ImportMacroVarsFile();
void StoreTempValue(const QString &Name, const QString &Value);
void SetMacroDialogOpen(bool Open);

// Hooks of the layers above, installed at start-up.
struct TMacroStateHooks {
    std::function<void(bool Enable)> EnableMainActions;
    std::function<void()> ClearSavedClipboard;
    std::function<void()> RestoreClipboard;
    std::function<void()> CloseSpreadsheet;
    // Installed by the output: pastes text, RTF (8-bit) or HTML into the
    // target through the clipboard as a phrase is pasted; false when nothing
    // went on the clipboard. Unset: the macros fill the clipboard and send
    // the paste keys themselves.
    std::function<bool(const QString &Text, const QString &Rtf, const QString &Html)> PasteData;
    // The typed-text processing resets its undo counters from these.
    std::function<void()> ResetUndoCounters;
    std::function<void()> UpdateUndoThreshold;
    // The temporary folder of the program and the reader of the saved
    // macro-variables file.
    std::function<QString()> TempFolder;
    std::function<void(const QString &FileName,
                       const std::function<void(const QString &, const QString &)> &)>
        LoadMacroVarsFile;
};
TMacroStateHooks &MacroStateHooks();

} // namespace bvx
