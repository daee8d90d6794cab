#include "macrodialogs/frame_registration.h"

#include "macrodialogs/calc_frames.h"
#include "macrodialogs/cond_frame.h"
#include "macrodialogs/datetime_frame.h"
#include "macrodialogs/macro_base_frame.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "macrodialogs/temp_value_frames.h"
#include "macrodialogs/text_frames.h"
#include "macros/macro_dialog_runner.h"
#include "ui/button_edit.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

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

const std::vector<TFrameMaker> &FrameMakers()
{
    static const std::vector<TFrameMaker> makers = {
        {"TDateTimeForm", [] { return new TDateTimeForm; }},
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
    };
    return makers;
}
} // namespace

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
    for (const TFrameMaker &m : FrameMakers())
        MacroFrameSlot(QString::fromLatin1(m.Class)) = m.Make;
    MacroDialogHooks().RunHost = RunMacroHost;
    MacroEditorFactory() = [](QWidget *Parent) {
        auto *e = new TMacroEditFrame(Parent);
        e->SetSingleLineMode(true);
        TButtonEditMacroEditor r;
        r.Widget = e;
        r.Text = [e] { return e->Text(); };
        r.SetText = [e](const QString &S) { e->SetText(S); };
        r.SingleLineMode = true;
        return r;
    };
}

} // namespace bvx
