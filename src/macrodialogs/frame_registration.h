#pragma once
// Puts the macro dialogs into the program: each parameter frame into its
// slot of the dialog runner, the host dialog into the runner, and the macro
// editor field into the button edits. Called once at start-up.

#include <functional>

namespace bvx
{

struct TMacroDialogRun;

void InstallMacroDialogs();
// Shows the host dialog around Run's frame and fills in what it returns.
void RunMacroHost(TMacroDialogRun &Run);
// The frame classes that have a frame here.
bool HasMacroFrameClass(const char *ClassName);
// The mail mode setting ("Expert", "MailMode") that picks the mail row's
// frame; the main window sets it (unset: 1, the program's default).
std::function<int()> &MailFrameMode();

} // namespace bvx
