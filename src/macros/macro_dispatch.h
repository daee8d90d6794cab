#pragma once
// The one entry through which a macro with a handler is evaluated, the
// shared result and error state, and the small services handlers share.

#include "foundation/sorted_lists.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

namespace bvx
{

// Error text ids of the language library.
enum : int {
    kMacroErrFileNotFound = 1150,
    kMacroErrPathNotFound = 1151,
    kMacroErrBadFormat = 1152,
    kMacroErrAccessDenied = 1153,
    kMacroErrNoAssociation = 1154,
    kMacroErrLaunch = 1155,
    kMacroErrEnvironment = 1156,
    kMacroErrEmptyParam = 1157,
    kMacroErrWindowNotFound = 1158,
    kMacroErrInvalidValue = 1159,
    kMacroErrEmptyMenu = 1161,
    kMacroErrCancelled = 1163,
    kMacroErrUnknown = 1164,
    kMacroErrDirectory = 1165,
    kMacroErrWaitFailed = 1873,
    kMacroErrAIRequest = 4117,
};

extern QString MacroResult;
extern int MacroError;
extern QString MacroErrorDetail;
extern quintptr MacroTargetWindow;
TDataStringValueList &LastMacroValues();

bool ExecuteMacro(const QString &Text);
void GetMacroResult(QString &Text);
void GetMacroErrorText(QString &Text);
void SetLaunchErrorCode(int Code);
QString MakeMacroCacheKey(const QString &Text);
void ResetMacroCacheCounter();
QString ResolveLastValue(const QString &Key, const QString &Value);
void StoreLastValue(const QString &Key, const QString &Value);
QRect GetMacroWindowAnchor(int Mode);
void CalcMacroWindowPos(int Width, int Height, int X, int Y, QPoint &Position, bool &AtPoint);

// Whether a row brings text from outside the phrase (files, web, tables,
// windows, environment); its result is made inert so that no macro in it runs.
bool IsOutsideTextRow(int Row);
// Whether a failure of a text-function row is shown to the user and ends the
// output (the data macros: files, tables, XML, SQL, mail, directory, web),
// instead of leaving an empty result.
bool ReportsMacroFailure(int Row);

// Installed at start-up: the text of a language id, the tray rectangle and
// the caret rectangle of a window.
struct TMacroDispatchHooks {
    std::function<QString(int Id)> TranslateStr;
    std::function<QRect()> TrayRect;
    std::function<QRect(quintptr Window)> CaretRect;
};
TMacroDispatchHooks &MacroDispatchHooks();

} // namespace bvx
