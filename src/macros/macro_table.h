#pragma once
// The fixed table of macro commands, the key-press and mouse-button names
// beside it, and the lookups from a name or a macro body to a row.
// A row is 0..149, -1 for none.

#include "ui/graphics_colours.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

namespace bvx
{

// Kind of a row: 0 none, 1 text function, 2 phrase reference, 3 action,
// 4 key press or mouse button, 5 loop, 6 interpreter-evaluated, 7 form field,
// 8 group row without macro of its own.
using TQozMacroType = std::uint8_t;
// Set of kinds: bit k for kind k.
using TQozMacroTypes = std::uint16_t;

// A handler receives the unescaped parameter text; see ExecuteMacro.
using TMacroProc = bool (*)(const QString &Params);

constexpr int kMacroCount = 150;
constexpr TColor kDefaultMacroColor = 0xF0CAA6;

struct MacroDataRec {
    std::int32_t Name = 0;
    std::int32_t Description = 0;
    QString DefParam;
    QString MacroWideString;
    TQozMacroType MacroType = 0;
    TMacroProc MacroProc = nullptr;
    bool Visible = false;
    TColor Color = kDefaultMacroColor;
};

// The row itself (read-only); Row must be 0..149.
const MacroDataRec &MacroRow(int Row);
// Installs the handler of a row whose work lives in a higher layer (window,
// file, mail and web macros). Rows whose handlers live here have them already.
void SetMacroProc(int Row, TMacroProc Proc);

// The 79 key-press names (row 40) and the 3 mouse-button names (row 58).
const QStringList &MacroKeyNames();
const QStringList &MacroMouseButtonNames();
// The phrase-reference options, each followed by a 36-character node id.
const QStringList &PhraseRefOptions();

int MacroIndexOf(QStringView Name);
TQozMacroType MacroKindOf(QStringView Body);
QString MacroNameOf(QStringView Body);
QString MacroParamsOf(QStringView Body);
int MacroCaptionIdOf(int Row);
TColor MacroColorOf(QStringView Name);
TColor VariableMacroColor(const QString &VariableName);
MacroDataRec CopyMacroRecord(int Row);
QString BuildMacroText(int Row, const QString &Params, const QString &VariableName);

bool IsPhraseRefMacroName(QStringView Name);
bool IsInteractiveMacroName(QStringView Name);
bool IsFocusChangingMacroName(QStringView Name);
bool IsTargetActionMacro(QStringView Name);

bool IsStaticMacro(int Row);
bool IsInlineTextMacro(int Row);

// Installed by the main window: whether the program runs in its dark style.
extern std::function<bool()> MacroDarkStyleHook;
// Installed by the phrase data layer: for a global variable of the current
// data context, whether it holds a single macro and that macro's name.
extern std::function<bool(const QString &VariableName, QString &SingleMacroName)>
    VariableSingleMacroHook;
// Installed by the phrase data layer: the variable name as written after
// " -variablename " (TGlobalVariable.PrepareVariableName).
extern std::function<QString(const QString &VariableName)> PrepareVariableNameHook;
// Installed by the main window: whether a global variable of that name exists
// for the outer macro data context.
extern std::function<bool(const QString &VariableName)> FindMacroVariableHook;
// False while no hook is installed.
bool FindMacroVariable(const QString &VariableName);

} // namespace bvx
