#pragma once
// The interpreter of formatted phrases: walks a formatted document macro by
// macro, has each macro evaluated by the expansion engine and puts the result
// in its place, so the formatting around it stays. Macros that act on the
// target (keys, actions, focus changes) first send out the formatted text
// before them; form macros become one fill-in form before the walk.

#include "platform/richtext/rich_document.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace bvx
{

class TCustomQozData;
class TFormular;
class TQozPhrase;

// The callbacks the engine binds for one run. An empty one switches its
// branch of the interpreter off.
struct TRichRunCallbacks {
    // Evaluates Str (one macro or a text holding macros) against File.
    using TParseRich =
        std::function<QString(TCustomQozData *File, const QString &Str, bool ParseExec,
                              bool ParsePhrase, bool ParseBreak, bool PreferHTML,
                              bool SkipCondInsert)>;
    TParseRich Parse;
    // Simulates the key presses of a key macro's command text ("ENTER",
    // "TAB -count 2").
    TParseRich ParseSim;
    // Outputs a piece of the result into the target now. RTF is 8-bit RTF.
    std::function<void(const QString &Plain, const QByteArray &RTF, const QString &HTML,
                       bool HasFormatting, quintptr Target)>
        Paste;
    std::function<void(const QString &FileName)> PasteFile;
    // The node an insert-like macro names; NeedSelection set with a null
    // result: the user must choose (asked again with AllowSelection). Null
    // without NeedSelection: the macro is evaluated through Parse instead.
    std::function<TCustomQozData *(const QString &Str, bool AllowSelection, bool SkipExec,
                                   bool &NeedSelection)>
        InsertPhrase;
    // Outputs a phrase that is neither plain nor formatted text.
    std::function<void(TQozPhrase *Phrase, quintptr Target)> PasteData;
    // Runs an action macro's command text ("run -path x"); false: it failed.
    // Unset: the macro engine's dispatcher.
    std::function<bool(const QString &Command)> ExecuteAction;
    // The engine's stop flag (a cancelled form, a failed macro).
    std::function<bool()> Stopped;
    // Asks for a stop (a cancelled form).
    std::function<void()> Stop;
    // The foreground window after a macro that may move the focus.
    std::function<quintptr()> ForegroundWindow;
    // Shows the fill-in form of the form macros; 1 confirmed. Unset: the
    // form's own modal loop.
    std::function<int(TFormular &Form)> ShowForm;
    // Shows the error text of a failed action macro.
    std::function<void(const QString &Text)> ShowError;
};

// Removes the author's comments (hidden text): they never go out.
void RemoveComments(RichDocument &Doc);

class TRichMacroRun
{
public:
    TRichMacroRun(RichDocument &Doc, const TRichRunCallbacks &Callbacks, TCustomQozData *VarFile,
                  quintptr Target);

    // SkipExec: static pass (actions and form macros stay, nothing is
    // pasted, nothing acts). SimpleInsert: insert-only pass; condition-like
    // and clipboard macros stay. False when the fill-in form was cancelled or
    // an action failed.
    bool ParseMacros(bool SkipExec, bool SimpleInsert);
    // Gathers the form macros of the document into one fill-in form, shows
    // it and writes the values in their places. False: not confirmed.
    bool ParseFormular();

    // Whether the output needs formatting even where a piece has none.
    bool IsFormatted = false;
    // Static renderings: only macros the macro engine calls static run.
    bool HintMode = false;
    quintptr Target() const { return fTarget; }
    // How many pieces went out before the final result.
    int PiecesOut() const { return fPieces; }

private:
    bool IsStopped() const { return fCallbacks.Stopped && fCallbacks.Stopped(); }
    // Pastes the document before Start and removes it up to End.
    void OutputTextBefore(int Start, int End);
    // Replaces [Start, End) by Text in the look of the text there.
    int ReplaceWithResult(int Start, int End, const QString &Text);
    bool InsertNode(int Start, int End, TCustomQozData *Node, bool SkipExec);
    void EndListWithPlainParagraph();
    bool ParseFormularOnce(int Depth);

    RichDocument &fDoc;
    const TRichRunCallbacks &fCallbacks;
    TCustomQozData *fVarFile;
    quintptr fTarget;
    int fPieces = 0;
};

} // namespace bvx
