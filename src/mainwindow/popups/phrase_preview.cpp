// The phrase preview: a phrase run into a window of its own, which takes the
// output as the window in front would take it.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"

#include "macroforms/richtext/rich_form.h"
#include "macros/macro_state.h"
#include "phrasedata/nodes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QThread>

namespace bvx
{

namespace
{
// Paste target 1: the window in front.
constexpr int kWindowInFront = 1;
constexpr int kPreviewSettleMs = 200;
} // namespace

void TPopupCommands::DoShowPhrasePreview(TCustomQozData *AData)
{
    auto *data = dynamic_cast<TQozData *>(AData);
    if (!data)
        return;
    delete fPreviewForm.data();
    fPreviewForm = new TRichForm();
    TRichForm *form = fPreviewForm;
    form->OnOK = [this] { OnPreviewOK(); };
    form->OnClose = [this] { OnPreviewClose(); };
    form->PrepareForExec();
    TMainExpansion &x = W.Expansion();
    x.ResetCursorPopupInfo();
    FinishMacroExecution();
    // The window is mapped and in front before the output comes.
    for (QDeadlineTimer wait(kPreviewSettleMs); !wait.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    if (!fPreviewForm)
        return;
    W.SetWndBeforePopup(uint64_t(form->winId()));
    W.DoLog(QStringLiteral("Phrase preview: ") + data->Description(), 0);
    // Whatever target the phrase has, its output goes into the preview.
    const int target = data->ExecPasteTarget();
    const bool switchTarget = target > kWindowInFront;
    if (switchTarget)
        data->SetExecPasteTarget(kWindowInFront);
    form->SetWaitForExecEnd(true);
    x.ExecPhraseInsert(data, false, -1, false);
    if (switchTarget)
        data->SetExecPasteTarget(target);
    if (fPreviewForm) {
        fPreviewForm->SetWaitForExecEnd(false);
        W.DoLog(QStringLiteral("Phrase preview shows %1 characters")
                  .arg(fPreviewForm->PlainText().size()),
              0);
    }
}

void TPopupCommands::OnPreviewOK()
{
    if (fPreviewForm)
        fPreviewForm->close();
}

void TPopupCommands::OnPreviewClose() {}

} // namespace bvx
