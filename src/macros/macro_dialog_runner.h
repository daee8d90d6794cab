#pragma once
// The parameter dialogs of macro rows: which frame belongs to which row, the
// file filters handed to frames, and the runs that build a macro's text
// through its dialog (a new macro, one edited inside another, the single
// macro of a global variable, and the recording tool's rows).

#include <QString>

#include <functional>

class QWidget;

namespace bvx
{

// The frame class of a row ("" when the row has no dialog).
QString MacroFrameClassOf(int Row);
// One constructor slot per frame class, filled by the macro dialogs; an
// empty slot makes no frame, so its rows run without a dialog.
std::function<QWidget *()> &MacroFrameSlot(const QString &ClassName);
// A new frame for Row (owned by the caller), or null.
QWidget *CreateMacroFrame(int Row);

QString GetMacroFileFilter(int Row);
QString GetFileFilterForExt(const QString &Ext);

// What the host dialog is given and gives back.
struct TMacroDialogRun {
    int Row = -1;
    QWidget *Frame = nullptr;
    QString Caption;
    QString HelpKeyword;
    QString Params;
    int HostFlag = 0;
    bool OuterEmbedMode = false;
    bool AllowVariable = false;
    QString VariableName;
    QString EmbedParams;
    // Back from the host: 1 OK, 5 its settings button, anything else cancelled.
    int ModalResult = 0;
};

// Hooks of the layers above; unset, the step is left out.
struct TMacroDialogHooks {
    // Shows the host modally around Run.Frame; fills the results into Run.
    std::function<void(TMacroDialogRun &Run)> RunHost;
    // The recording tool's host: starts the recording and, once the wait
    // ended, gives the parameters; Finished reports the tool's finish flag,
    // Result a modal result of the host itself.
    std::function<bool(TMacroDialogRun &Run)> StartRecording;
    std::function<bool()> RecordingFinished;
    std::function<void(TMacroDialogRun &Run)> ReadRecording;
    // A window of the recording tool exists.
    std::function<bool()> RecordingToolWindowExists;
    // Saves and hides the main window to the tray while a recording runs;
    // ShowMainWindow brings it back when the recording ended.
    std::function<void()> HideMainWindow;
    std::function<void()> ShowMainWindow;
    std::function<void(int BubbleHelp, int SwitchToTab)> OpenSettings;
    // Fetches or creates the global variable Name of the outer context, gives
    // it SingleMacroName and Data, and saves it; false when it could not.
    std::function<bool(const QString &Name, const QString &SingleMacroName, const QString &Data)> GetOrAddMacroVariable;
    // A variable changed (the main window's 1081).
    std::function<void(const QString &Name)> VariableChanged;
    // The variable's text when it is not this row's single macro.
    std::function<QString(const QString &Name)> VariablePlainText;
    // Wraps a macro into its embed chain.
    std::function<QString(const QString &OccurrenceWithData)> ResolveEmbedParams;
    // Writes the temporary values for the recording tool.
    std::function<bool(const QString &FileName)> SaveTempValues;
};
TMacroDialogHooks &MacroDialogHooks();
// The text of the variable Name through VariablePlainText (empty when the
// hook is unset), parted at its first embed marker: Text the macro before
// it, Embed the output adjustment from the marker on.
void VariableMacroText(const QString &Name, QString &Text, QString &Embed);

// Result: the macro text, "{{name}}" when the dialog defined a variable, or
// empty when cancelled; true when not empty.
bool ShowMacroDialog(int Row, bool AllowVariable, bool InMacroEmbed, QString &Result, int HostFlag,
                     bool OuterEmbedMode, const QString &EmbedParams, const QString &VariableName,
                     const QString &Params);
// The dialog of a variable's single macro (Row < 0) or of Row for it.
bool ShowVariableMacroDialog(const QString &VariableName, const QString &SingleMacroName,
                             const QString &SingleMacroText, const QString &SingleMacroEmbedParams, int Row,
                             int HostFlag, QString &Result);

} // namespace bvx
