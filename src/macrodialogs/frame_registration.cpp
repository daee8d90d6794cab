#include "macrodialogs/frame_registration.h"

#include "macrodialogs/ai_frames.h"
#include "macrodialogs/calc_frames.h"
#include "macrodialogs/calendar_msgbox_frames.h"
#include "macrodialogs/check_frames.h"
#include "macrodialogs/cond_frame.h"
#include "macrodialogs/datetime_frame.h"
#include "macrodialogs/extraction_frames.h"
#include "macrodialogs/form_field_frames.h"
#include "macrodialogs/input_key_frames.h"
#include "macrodialogs/insert_frame.h"
#include "macrodialogs/macro_base_frame.h"
#include "macrodialogs/mail_dde_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "macrodialogs/mouse_wait_frames.h"
#include "macrodialogs/node_layout_frames.h"
#include "macrodialogs/output_loop_frames.h"
#include "macrodialogs/program_frames.h"
#include "macrodialogs/recorder_dialog.h"
#include "macrodialogs/section_list_frames.h"
#include "macrodialogs/sheet_frames.h"
#include "macrodialogs/source_frames.h"
#include "macrodialogs/temp_value_frames.h"
#include "macrodialogs/text_frames.h"
#include "macros/data/data_macros.h"
#include "macros/macro_dialog_runner.h"
#include "ui/button_edit.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include "foundation/system_shell.h"

#include <QCheckBox>
#include <QApplication>

#include <functional>

namespace bvx
{

namespace
{
struct TFrameMaker {
    const char *Class;
    std::function<QWidget *()> Make;
};

// The mail row's frame follows the mail mode: the mail system (1, 2) gets
// the frame with attachments, the mail link and the web mail the plain one.
QWidget *MakeMailFrame()
{
    const int mode = MailFrameMode() ? MailFrameMode()() : 1;
    if (mode == 1 || mode == 2) {
        auto *f = new TMailFormMAPI;
        f->HTMLCheck->setVisible(mode == 2 && IsOutlookInstalled());
        return f;
    }
    return new TMailForm;
}

const std::vector<TFrameMaker> &FrameMakers()
{
    static const std::vector<TFrameMaker> makers = {
        {"TDateTimeForm", [] { return new TDateTimeForm; }},
        {"TMacroDlgTranslate", [] { return new TMacroDlgTranslate; }},
        {"TMacroDlgOpenAI", [] { return new TMacroDlgOpenAI; }},
        {"TMacroDlgCheckText", [] { return new TMacroDlgCheckText; }},
        {"TMacroDlgRndText", [] { return new TMacroDlgRndText; }},
        {"TCalcDlg", [] { return new TCalcDlg; }},
        {"TMacroDlgDateCalc", [] { return new TMacroDlgDateCalc; }},
        {"TMacroDlgNumList", [] { return new TMacroDlgNumList; }},
        {"TMacroDlgMTGender", [] { return new TMacroDlgMTGender; }},
        {"TMacroDlgText", [] { return new TMacroDlgText; }},
        {"TMacroDlgTextCopy", [] { return new TMacroDlgTextCopy; }},
        {"TMacroDlgTextPos", [] { return new TMacroDlgTextPos; }},
        {"TMacroDlgTextReplace", [] { return new TMacroDlgTextReplace; }},
        {"TExplodeForm", [] { return new TExplodeForm; }},
        {"TCondDlg", [] { return new TCondDlg; }},
        {"TMacroDlgSetTemp", [] { return new TMacroDlgSetTemp; }},
        {"TMacroDlgGetTemp", [] { return new TMacroDlgGetTemp; }},
        {"TInputMForm", [] { return new TInputMForm; }},
        {"TSimKeyForm", [] { return new TSimKeyForm; }},
        {"TAscForm", [] { return new TAscForm; }},
        {"TRndForm", [] { return new TRndForm; }},
        {"TSleepForm", [] { return new TSleepForm; }},
        {"TClipboardForm", [] { return new TClipboardForm; }},
        {"TPasteOptsForm", [] { return new TPasteOptsForm; }},
        {"TCalendarForm", [] { return new TCalendarForm; }},
        {"TMsgBoxDlg", [] { return new TMsgBoxDlg; }},
        {"TMousePosForm", [] { return new TMousePosForm; }},
        {"TSimMouseForm", [] { return new TSimMouseForm; }},
        {"TMacroDlgBubble", [] { return new TMacroDlgBubble; }},
        {"TMacroDlgWaitFor", [] { return new TMacroDlgWaitFor; }},
        {"TMacroDlgTimeCalc", [] { return new TMacroDlgTimeCalc; }},
        {"TSetLevelForm", [] { return new TSetLevelForm; }},
        {"TMacroDlgOutput", [] { return new TMacroDlgOutput; }},
        {"TMacroDlgOpenDlg", [] { return new TMacroDlgOpenDlg; }},
        {"TMacroDlgDocgen", [] { return new TMacroDlgDocgen; }},
        {"TMacroDlgLoop", [] { return new TMacroDlgLoop; }},
        {"TMacroDlgInsertClb", [] { return new TMacroDlgInsertClb; }},
        {"TMacroDlgForm", [] { return new TMacroDlgForm; }},
        {"TMacroDlgLabel", [] { return new TMacroDlgLabel; }},
        {"TMacroDlgEdit", [] { return new TMacroDlgEdit; }},
        {"TMacroDlgCombo", [] { return new TMacroDlgCombo; }},
        {"TMacroDlgNum", [] { return new TMacroDlgNum; }},
        {"TMacroDlgRadio", [] { return new TMacroDlgRadio; }},
        {"TMacroDlgGroup", [] { return new TMacroDlgGroup; }},
        {"TMacroDlgPhraseCombo", [] { return new TMacroDlgPhraseCombo; }},
        {"TMacroDlgCheckbox", [] { return new TMacroDlgCheckbox; }},
        {"TMacroDlgCheckCombo", [] { return new TMacroDlgCheckCombo; }},
        {"TRunForm", [] { return new TRunForm; }},
        {"TOpenForm", [] { return new TOpenForm; }},
        {"TFolderDlg", [] { return new TFolderDlg; }},
        {"TUrlForm", [] { return new TUrlForm; }},
        {"TEnvForm", [] { return new TEnvForm; }},
        {"TFocusForm", [] { return new TFocusForm; }},
        {"TInsertForm", [] { return new TInsertForm; }},
        {"TMailForm", [] { return MakeMailFrame(); }},
        {"TDDEForm", [] { return new TDDEForm; }},
        {"TDDESetForm", [] { return new TDDESetForm; }},
        {"TMacroDlgOlData", [] { return new TMacroDlgOlData; }},
        {"TMacroDlgTwitter", [] { return new TMacroDlgTwitter; }},
        {"TMacroDlgBitly", [] { return new TMacroDlgBitly; }},
        {"TMacroDictDlg", [] { return new TMacroDictDlg; }},
        {"TMacroDlgExtractXML", [] { return new TMacroDlgExtractXML; }},
        {"TMacroDlgExtractCell", [] { return new TMacroDlgExtractCell; }},
        {"TMacroDlgHeadFoot", [] { return new TMacroDlgHeadFoot; }},
        {"TMacroDlgTextEmpty", [] { return new TMacroDlgTextEmpty; }},
        {"TMacroDlgRegExGet", [] { return new TMacroDlgRegExGet; }},
        {"TMacroDlgLastPos", [] { return new TMacroDlgLastPos; }},
        {"TMacroDlgXLS", [] { return new TMacroDlgXLS; }},
        {"TMacroDlgExtractXLS", [] { return new TMacroDlgExtractXLS; }},
        {"TMacroDlgFindXLS", [] { return new TMacroDlgFindXLS; }},
        {"TLDAPForm", [] { return new TLDAPForm; }},
        {"TMacroDlgSQL", [] { return new TMacroDlgSQL; }},
        {"TMacroDlgHttp", [] { return new TMacroDlgHttp; }},
        {"TSetPhForm", [] { return new TSetPhForm; }},
        {"TSetVarForm", [] { return new TSetVarForm; }},
        {"TLayoutForm", [] { return new TLayoutForm; }},
    };
    return makers;
}
} // namespace

std::function<int()> &MailFrameMode()
{
    static std::function<int()> mode;
    return mode;
}

bool HasMacroFrameClass(const char *ClassName)
{
    for (const TFrameMaker &m : FrameMakers())
        if (qstrcmp(m.Class, ClassName) == 0)
            return true;
    return false;
}

void RunMacroHost(TMacroDialogRun &Run)
{
    auto *frame = qobject_cast<TMacroBaseFrame *>(Run.Frame);
    TMacroInsertDialog dlg(QApplication::activeWindow());
    AppLanguage().Translate(&dlg);
    if (frame)
        AppLanguage().Translate(frame);
    dlg.setWindowTitle(Run.Caption.isEmpty() ? MacroCaption(Run.Row) : Run.Caption);
    dlg.SetHelpKeyword(Run.HelpKeyword);
    dlg.SetVariableName(Run.VariableName);
    dlg.SetParameters(frame, Run.Params, Run.Row, Run.AllowVariable, Run.OuterEmbedMode, Run.HostFlag != 0);
    if (!Run.EmbedParams.isEmpty())
        dlg.SetEmbedParameters(Run.EmbedParams);
    Run.ModalResult = RunModal(dlg);
    if (Run.ModalResult == mrOk) {
        Run.VariableName = dlg.VariableName();
        Run.Params = dlg.GetParameters();
        Run.EmbedParams = dlg.EmbedParameters();
        Run.Row = dlg.MacroIndex();
    }
    // The runner owns the frame; it must outlive the dialog.
    if (frame) {
        frame->hide();
        frame->setParent(nullptr);
    }
}

void InstallMacroDialogs()
{
    // The sql macro asks a database's password in the program's prompt.
    DataMacroPorts().PromptPassword = [](const QString &Caption, const QString &Prompt, QString &Password) {
        return PromptPassword(Caption, Prompt, Password, false);
    };
    for (const TFrameMaker &m : FrameMakers())
        MacroFrameSlot(QString::fromLatin1(m.Class)) = m.Make;
    MacroDialogHooks().RunHost = RunMacroHost;
    InstallRecordingHooks();
    MacroEditorFactory() = [](QWidget *Parent) {
        auto *e = new TMacroEditFrame(Parent);
        e->SetSingleLineMode(true);
        TButtonEditMacroEditor r;
        r.Widget = e;
        r.Text = [e] { return e->Text(); };
        r.SetText = [e](const QString &S) { e->SetText(S); };
        r.SetHint = [e](const QString &S) { e->SetHintText(S); };
        r.SingleLineMode = true;
        return r;
    };
}

} // namespace bvx
