// Routines the main window offers its menus and hotkeys: a new phrase from
// what is selected in another application, and the new-phrase wizard that
// starts when nothing was selected.
#include "editors/phrase_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"

#include "expansion/output_keys.h"
#include "expansion/output_ports.h"
#include "foundation/clipboard.h"
#include "foundation/system_processes.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace bvx
{

namespace
{

// Counts the changes of the clipboard's owner from its making on. A copy key
// that reached nothing copyable changes nothing, so only a change proves that
// the clipboard holds the selection now.
class TClipboardOwnerChanges
{
public:
    TClipboardOwnerChanges()
    {
        fConnection = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
                                       [this](QClipboard::Mode Mode) {
                                           if (Mode == QClipboard::Clipboard)
                                               ++fCount;
                                       });
    }
    ~TClipboardOwnerChanges() { QObject::disconnect(fConnection); }
    TClipboardOwnerChanges(const TClipboardOwnerChanges &) = delete;
    TClipboardOwnerChanges &operator=(const TClipboardOwnerChanges &) = delete;

    // Processes events until a change came; false after TimeoutMs without one.
    bool Wait(int TimeoutMs) const
    {
        QDeadlineTimer deadline(TimeoutMs);
        while (fCount == 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (fCount == 0)
                QThread::msleep(2);
        }
        return fCount > 0;
    }

private:
    QMetaObject::Connection fConnection;
    int fCount = 0;
};

// How long the target may take to answer the copy keys.
constexpr int kCopyWaitMs = 1500;
// The pause between activating the target and the copy keys.
constexpr int kInputWaitMs = 200;

} // namespace

bool TNewItems::GetDataBusy() const
{
    if (!W.PhraseFiles())
        return false;
    TMainFile &main = W.PhraseFiles()->MainFile();
    if (main.IsLoading())
        return true;
    for (TCustomQozData *d = main.FirstChild(); d; d = d->NextData())
        if (auto *f = dynamic_cast<TQozFile *>(d); f && f->IsSaving())
            return true;
    return false;
}

void TNewItems::NewPhraseFromSelection()
{
    NewPhraseFromSelection(nullptr, W.PhraseFiles() ? &W.PhraseFiles()->MainFile() : nullptr);
}

void TNewItems::NewPhraseFromSelection(QObject *Menu, TCustomQozData *Parent)
{
    Q_UNUSED(Menu);
    // The copy keys must not start another run: the waits below process
    // events, the hotkey's among them while its keys are still held.
    static bool running = false;
    if (running || GetDataBusy() || W.IsPasting())
        return;
    struct TRunning {
        TRunning() { running = true; }
        ~TRunning() { running = false; }
    } guard;
    TMainExpansion &exp = W.Expansion();
    const TWnd target = TWnd(exp.Road().WndBeforePopup);
    if (target)
        exp.OutWindows->ForceForeground(target);
    exp.ResetCursorPopupInfo();
    if (!Parent || !W.PhraseFiles())
        return;
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    const QString exe = target ? QFileInfo(GetWindowExeName(target)).fileName() : QString();

    // The copy keys reach the target alone: typing waits until they are sent.
    // The hotkey's own keys come up before the block, which would keep their
    // release from the target and turn the copy keys into the hotkey again.
    TClipboardOwnerChanges changes;
    bool copied = false;
    try {
        exp.PrepareTargetForInput(target, kInputWaitMs, true, true, false, false);
        W.DoLog(QStringLiteral("Blocking keyboard for new phrase creation: %1").arg(target), 0);
        exp.OutHook->BlockKeyboard(-1);
        QThread::msleep(kInputWaitMs);
        SaveClipboard(true, false);
        // The target's new content is no clipboard-history item.
        IgnoreNextClipboardChange = true;
        SendCopyKeys(0);
        copied = changes.Wait(kCopyWaitMs);
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("New phrase from selection: ") + QString::fromUtf8(e.what()), 8);
    }
    W.DoLog(QStringLiteral("UnBlocking keyboard after copy for new phrase creation"), 0);
    exp.OutHook->BlockKeyboard(0);

    QString text, rtf, pictureExt, html;
    if (copied)
        GetDataFromClipboard(nullptr, text, rtf, true, false, false, pictureExt, nullptr, nullptr, html);
    // The user's clipboard comes back whatever the copy gave.
    RestoreClipboard(true, false);
    if (text.isEmpty() && rtf.isEmpty() && html.isEmpty()) {
        W.DoLog(QStringLiteral("Nothing selected for a new phrase in ") + exe, 0);
        NewPhraseWizard(Parent);
        return;
    }
    W.DoLog(QStringLiteral("New phrase from the selection in ") + exe, 0);
    AddNewPhrase(Parent, nullptr, QString(), text, rtf.toLatin1(), html, QString(), nullptr, nullptr);
}

void TNewItems::NewPhraseWizard(TCustomQozData *Folder)
{
    W.ShowProgramWindow();
    if (!W.isVisible() || !W.PhraseFiles())
        return;
    if (Folder && !Folder->IsFolder() && Folder->ParentData() && Folder->ParentData()->IsFolder())
        Folder = Folder->ParentData();
    if (!Folder || !Folder->IsFolder() || Folder->DataType() == dtMainFile)
        Folder = W.PhraseFiles()->MainFile().MainPhraseFile();
    TCustomQozData *phrase = CreateNewPhrase(Folder);
    if (!phrase)
        return;
    W.DoLog(QStringLiteral("New phrase wizard: ") + phrase->GetDataPath(QStringLiteral("/"), false),
          0);
    // The editor shows the new phrase: its balloons lead through it.
    if (TPhraseFrame *frame = W.EditorFrames() ? W.EditorFrames()->PhraseFrame() : nullptr;
        frame && frame->curData == phrase)
        frame->ShowNewPhraseWizard();
}

} // namespace bvx
