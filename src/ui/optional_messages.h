#pragma once
// Preset questions, messages the user can switch off ("do not show again"),
// and the frame every dialog routine runs in.

#include "ui/dialog_windows.h"

#include <QString>

#include <array>
#include <functional>

class QWidget;

namespace bvx
{

constexpr int DlgFlagCount = 51;

// Show-this-message flag of each optional message (false once the user ticked
// the window's check box).
extern std::array<bool, DlgFlagCount> DlgFlags;
// When true, every optional message except index 0 stays hidden.
extern bool NoWarnings;
// True while a dialog routine has its window open.
extern bool DialogActive;
// Captions of buttons 0..6 (none, Yes, No, OK, Cancel, All, Help).
extern std::array<QString, 7> DlgButtonCaptions;
// Settings key of each flag; empty for the places without a use.
extern const std::array<const char *, DlgFlagCount> DlgFlagNames;

struct TMsgPreset {
    int CaptionId;
    int TextId;
    int CheckId;
    TQozDlgButtons Buttons;
};
// Presets 1..40; unused places are all zero.
extern const std::array<TMsgPreset, 41> MsgPresets;

// Set bits for a list of button numbers.
constexpr TQozDlgButtons DlgButtons(std::initializer_list<int> Buttons)
{
    TQozDlgButtons set = 0;
    for (int b : Buttons)
        set = TQozDlgButtons(set | (1u << b));
    return set;
}
enum : int { dbYes = 1, dbNo = 2, dbOK = 3, dbCancel = 4, dbAll = 5, dbHelp = 6 };

struct TCheckBoxDlgResult {
    int ModalResult = 0;
    bool Checked = false;
};

bool IsDlgEnabled(int Index);
int ShowOptionalMsgDlg(quint8 Index);
int ShowOptionalMsgDlgText(quint8 Index, const QString &Text);
int ShowOptionalMsgDlgOwned(QWidget *Owner, quint8 Index, const QString &Text);
int ShowPresetMsgDlg(quint8 Index);
int ShowExMsgDlg(const QString &Caption, const QString &Text, TQozDlgButtons Buttons);
void ShowCheckBoxDlgEx(QWidget *Owner, const QString &Caption, const QString &Text,
                       const QString &CheckCaption, bool Checked, TQozDlgButtons Buttons,
                       TQozDlgButton DefBtn, TQozDlgButton DelayBtn, int Delay,
                       TCheckBoxDlgResult &Result);
int ShowCustomBtnDlg(QWidget *Owner, const QString &Caption, const QString &Text,
                     const QString &CustomCaption, TQozDlgButton CustomBtn, TQozDlgButton DefBtn,
                     TQozDlgButtons Buttons);
int ShowDelayBtnDlg(QWidget *Owner, const QString &Caption, const QString &Text, int Delay,
                    TQozDlgButton DelayBtn, TQozDlgButton DefBtn, TQozDlgButtons Buttons);
// Message box with the given flags; DialogActive while it is open.
int AppMessageBox(QWidget *Wnd, const QString &Text, const QString &Caption, int Flags);
// Nothing to hide on this desktop; kept for the callers.
void HideAppTaskbarButton();

// Runs Body with DialogActive set, resetting it also when Body throws.
void RunInDialogFrame(const std::function<void()> &Body);

} // namespace bvx
