#include "ui/optional_messages.h"

#include "ui/language.h"

#include <QCheckBox>
#include <QWidget>

namespace bvx
{

std::array<bool, DlgFlagCount> DlgFlags = [] {
    std::array<bool, DlgFlagCount> a{};
    a.fill(true);
    return a;
}();
bool NoWarnings = false;
bool DialogActive = false;
std::array<QString, 7> DlgButtonCaptions = {QString(),
                                            QStringLiteral("&Yes"),
                                            QStringLiteral("&No"),
                                            QStringLiteral("&OK"),
                                            QStringLiteral("&Cancel"),
                                            QStringLiteral("&All"),
                                            QStringLiteral("&Help")};

const std::array<const char *, DlgFlagCount> DlgFlagNames = {"ShowInsertDlg",
                                                             "ShowDeleteDlg",
                                                             "ShowDatalossDlg",
                                                             "ShowMacroErrorDlg",
                                                             "ShowExpertDlg",
                                                             "ShowHotkeyCheckDlg",
                                                             "ShowCharsNullDlg",
                                                             "ShowExtendedConfirmation",
                                                             "ShowFunDlg",
                                                             "ShowAppPhrase",
                                                             "ShowDetailsDlg",
                                                             "ShowBadAutotextDlg",
                                                             "ShowUpdateDialog",
                                                             "ShowOptsChangeDlg",
                                                             "ShowUSBDlg",
                                                             "ShowNoneDelimDlg",
                                                             "ShowSearchInserts",
                                                             "ShowAsianCheck",
                                                             "ServerFoundCheck",
                                                             "ShowMultiEditDlg",
                                                             "FirstStart",
                                                             "ShowAllAppDlg",
                                                             "ShowToolCloseDlg",
                                                             "ShowExportPassDlg",
                                                             "ShowDropBoxFilesDlg",
                                                             "ShowOpenDlg",
                                                             "",
                                                             "",
                                                             "ShowSavePosDlg",
                                                             "ShowIcompatDlg",
                                                             "ShowCancelDlg",
                                                             "ShowGlobalCfgDlg",
                                                             "ShowSQLDriverDlg",
                                                             "ShowAndroidMove",
                                                             "ShowDnDWarn",
                                                             "ShowUpdPrivacyWarn",
                                                             "",
                                                             "ShowRestoreWarn",
                                                             "ShowNoCloudWarn",
                                                             "ShowSortWarn",
                                                             "ShowDelPresetWarn",
                                                             "ShowDelimBalloon",
                                                             "ShowDDDlg",
                                                             "ShowPhraseWiz",
                                                             "ShowLastUsedBubble",
                                                             "ShowElevatedBubble",
                                                             "ShowRenameTagWarn",
                                                             "ShowPasteRich",
                                                             "ShowSyncLog",
                                                             "",
                                                             "ShowDesktopWarn"};

namespace
{

constexpr TQozDlgButtons kYesNo = DlgButtons({dbYes, dbNo});
constexpr TQozDlgButtons kOK = DlgButtons({dbOK});
constexpr TQozDlgButtons kOKCancel = DlgButtons({dbOK, dbCancel});
constexpr TQozDlgButtons kOKCancelHelp = DlgButtons({dbOK, dbCancel, dbHelp});

} // namespace

const std::array<TMsgPreset, 41> MsgPresets = {{
    {0, 0, 0, 0},                   // no preset 0
    {824, 3578, 830, kYesNo},       // 1
    {823, 820, 830, kYesNo},        // 2
    {825, 822, 830, kOK},           // 3
    {823, 828, 830, kOKCancelHelp}, // 4
    {823, 829, 830, kOK},           // 5
    {823, 832, 830, kYesNo},        // 6
    {823, 1, 830, kYesNo},          // 7
    {823, 1, 830, kYesNo},          // 8
    {823, 897, 830, kYesNo},        // 9
    {823, 898, 830, kYesNo},        // 10
    {840, 819, 830, kYesNo},        // 11
    {837, 924, 830, kOK},           // 12
    {823, 927, 830, kOKCancel},     // 13
    {837, 937, 830, kOK},           // 14
    {837, 939, 830, kOK},           // 15
    {837, 967, 830, kOK},           // 16
    {840, 987, 830, kYesNo},        // 17
    {840, 991, 830, kYesNo},        // 18
    {840, 995, 830, kYesNo},        // 19
    {840, 2709, 830, kYesNo},       // 20
    {837, 2246, 830, kYesNo},       // 21
    {840, 2858, 830, kYesNo},       // 22
    {840, 2956, 830, kOK},          // 23
    {840, 1, 830, kOKCancel},       // 24
    {840, 1, 830, kOKCancel},       // 25
    {0, 0, 0, 0},                   // 26
    {0, 0, 0, 0},                   // 27
    {840, 1217, 830, kYesNo},       // 28
    {840, 2786, 830, kOK},          // 29
    {840, 2069, 830, kYesNo},       // 30
    {840, 917, 830, kYesNo},        // 31
    {840, 961, 830, kYesNo},        // 32
    {823, 2594, 830, kYesNo},       // 33
    {823, 2596, 830, kYesNo},       // 34
    {823, 3473, 830, kYesNo},       // 35
    {0, 0, 0, 0},                   // 36
    {823, 3857, 830, kYesNo},       // 37
    {823, 3968, 830, kOK},          // 38
    {823, 3999, 830, kYesNo},       // 39
    {823, 4209, 830, kYesNo},       // 40
}};

bool IsDlgEnabled(int Index)
{
    if (Index < 0 || Index >= DlgFlagCount)
        return !NoWarnings;
    return DlgFlags[size_t(Index)] && (Index == 0 || !NoWarnings);
}

void RunInDialogFrame(const std::function<void()> &Body)
{
    struct Reset {
        ~Reset() { DialogActive = false; }
    } reset;
    DialogActive = true;
    Body();
    HideAppTaskbarButton();
}

void HideAppTaskbarButton() {}

namespace
{

const TMsgPreset *PresetOf(int Index)
{
    if (Index < 1 || Index > 40 || MsgPresets[size_t(Index)].TextId == 0)
        return nullptr;
    return &MsgPresets[size_t(Index)];
}

int OptionalMsg(QWidget *Owner, quint8 RawIndex, const QString *Text)
{
    const int index = RawIndex & 127;
    const TMsgPreset *preset = PresetOf(index);
    if (!preset || !IsDlgEnabled(index))
        return 0;
    int result = mrCancel;
    RunInDialogFrame([&] {
        std::unique_ptr<TCheckBoxDlg> dlg = WindowFactory().Create<TCheckBoxDlg>();
        if (!dlg)
            return;
        if (Owner) {
            dlg->setParent(Owner, dlg->windowFlags());
            Owner->window()->raise();
            Owner->window()->activateWindow();
        }
        TFTLanguage &lang = AppLanguage();
        lang.Translate(dlg.get());
        dlg->setWindowTitle(lang.TranslateStr(preset->CaptionId));
        dlg->SetLabel(Text ? *Text : lang.GetCaption(preset->TextId, QString()));
        dlg->CheckBox->setText(lang.GetCaption(preset->CheckId, QString()));
        dlg->CheckBox->setChecked(false);
        dlg->CheckBox->setVisible(true);
        dlg->SetButtons(preset->Buttons);
        result = RunModal(*dlg);
        DlgFlags[size_t(index)] = !dlg->CheckBox->isChecked();
    });
    return result;
}

} // namespace

int ShowOptionalMsgDlg(quint8 Index)
{
    return OptionalMsg(nullptr, Index, nullptr);
}

int ShowOptionalMsgDlgText(quint8 Index, const QString &Text)
{
    return OptionalMsg(nullptr, Index, &Text);
}

int ShowOptionalMsgDlgOwned(QWidget *Owner, quint8 Index, const QString &Text)
{
    return OptionalMsg(Owner, Index, &Text);
}

int ShowPresetMsgDlg(quint8 Index)
{
    const TMsgPreset *preset = PresetOf(Index);
    if (!preset)
        return 0;
    const TFTLanguage &lang = AppLanguage();
    return ShowExMsgDlg(lang.TranslateStr(preset->CaptionId), lang.TranslateStr(preset->TextId),
                        preset->Buttons);
}

int ShowExMsgDlg(const QString &Caption, const QString &Text, TQozDlgButtons Buttons)
{
    std::unique_ptr<TExMsgForm> dlg = WindowFactory().Create<TExMsgForm>();
    if (!dlg)
        return mrCancel;
    AppLanguage().Translate(dlg.get());
    dlg->setWindowTitle(Caption);
    dlg->SetLabel(Text);
    dlg->SetButtons(Buttons);
    return RunModal(*dlg);
}

namespace
{

int CheckBoxDialog(QWidget *Owner, const QString &Caption, const QString &Text,
                   const std::function<void(TCheckBoxDlg &)> &Fill, bool *Checked)
{
    int result = mrCancel;
    RunInDialogFrame([&] {
        std::unique_ptr<TCheckBoxDlg> dlg = WindowFactory().Create<TCheckBoxDlg>();
        if (!dlg)
            return;
        if (Owner)
            dlg->setParent(Owner, dlg->windowFlags());
        AppLanguage().Translate(dlg.get());
        dlg->setWindowTitle(Caption);
        dlg->SetLabel(Text);
        Fill(*dlg);
        result = RunModal(*dlg);
        if (Checked)
            *Checked = dlg->CheckBox->isChecked();
    });
    return result;
}

} // namespace

void ShowCheckBoxDlgEx(QWidget *Owner, const QString &Caption, const QString &Text,
                       const QString &CheckCaption, bool Checked, TQozDlgButtons Buttons,
                       TQozDlgButton DefBtn, TQozDlgButton DelayBtn, int Delay,
                       TCheckBoxDlgResult &Result)
{
    bool checked = Checked;
    Result.ModalResult = CheckBoxDialog(
        Owner, Caption, Text,
        [&](TCheckBoxDlg &dlg) {
            dlg.CheckBox->setText(CheckCaption);
            dlg.CheckBox->setChecked(Checked);
            dlg.SetButtons(Buttons);
            dlg.SetDefBtn(DefBtn);
            dlg.SetDelayBtn(DelayBtn, Delay);
        },
        &checked);
    Result.Checked = checked;
}

int ShowCustomBtnDlg(QWidget *Owner, const QString &Caption, const QString &Text,
                     const QString &CustomCaption, TQozDlgButton CustomBtn, TQozDlgButton DefBtn,
                     TQozDlgButtons Buttons)
{
    return CheckBoxDialog(
        Owner, Caption, Text,
        [&](TCheckBoxDlg &dlg) {
            dlg.CheckBox->setVisible(false);
            dlg.CheckBox->setHidden(true);
            dlg.SetButtons(Buttons);
            dlg.SetCustomBtn(CustomBtn, CustomCaption);
            dlg.SetDefBtn(DefBtn);
        },
        nullptr);
}

int ShowDelayBtnDlg(QWidget *Owner, const QString &Caption, const QString &Text, int Delay,
                    TQozDlgButton DelayBtn, TQozDlgButton DefBtn, TQozDlgButtons Buttons)
{
    return CheckBoxDialog(
        Owner, Caption, Text,
        [&](TCheckBoxDlg &dlg) {
            dlg.CheckBox->setHidden(true);
            dlg.SetButtons(Buttons);
            dlg.SetDefBtn(DefBtn);
            dlg.SetDelayBtn(DelayBtn, Delay);
        },
        nullptr);
}

int AppMessageBox(QWidget *Wnd, const QString &Text, const QString &Caption, int Flags)
{
    QWidget *owner = Wnd && Wnd->isVisible() ? Wnd : nullptr;
    struct Reset {
        ~Reset() { DialogActive = false; }
    } reset;
    DialogActive = true;
    return ShowMessageBox(owner, Text, Caption, Flags | MB_SYSTEMMODAL);
}

} // namespace bvx
