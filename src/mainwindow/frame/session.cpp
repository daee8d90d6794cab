// End of the session, lock and unlock, and the program's drive going away.
#include "mainwindow/frame/main_window.h"

#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasefiles/main_file.h"
#include "platform/desktop/logind_session.h"
#include "ui/language.h"
#include "ui/session_notification.h"

#include <QCoreApplication>
#include <QTimer>

namespace bvx
{

bool TqozMWnd4::WMQueryEndSession()
{
    fOsShutDown = true;
    // With -noshutdownblock, or while closing, the session ends unhindered.
    if (fCmd.noShutdownBlock || fClosing)
        return true;
    try {
        SaveSettings();
        DoLog(QStringLiteral("Windows is shutting down"), 0);
        // Modified phrase files are saved by the posted message; the login
        // manager waits for it while the program holds a delay inhibitor.
        if (fPhraseFiles && fPhraseFiles->MainFile().AnyFileModified(true)) {
            DoLog(QStringLiteral("File(s) modified"), 0);
            if (fSession) {
                QString why = AppLanguage().TranslateStr(2941);
                if (why.isEmpty())
                    why = QStringLiteral("Saving phrase files");
                fSession->TakeDelayInhibitor(why);
            }
            PostToSelf(WM_SAVEONSHUTDOWN);
        }
    } catch (const std::exception &e) {
        DoLog(QStringLiteral("QueryEndSession Error: ") + QString::fromUtf8(e.what()), 8);
    }
    return true;
}

void TqozMWnd4::SaveOnShutdown()
{
    DoLog(QStringLiteral("Saving data on shutdown"), 0);
    bool saved = true;
    try {
        if (fPhraseFiles)
            saved = fPhraseFiles->MainFile().AcceptChanges();
    } catch (const std::exception &e) {
        saved = false;
        DoLog(QStringLiteral("QueryEndSession Error: ") + QString::fromUtf8(e.what()), 8);
    }
    // The settings hold the file list: written only after the files were.
    if (saved) {
        try {
            SaveSettings();
        } catch (...) {
        }
    }
    if (fSession)
        fSession->ReleaseInhibitor();
    DoLog(QStringLiteral("Saving data on shutdown done"), 0);
}

bool TqozMWnd4::ShutdownInhibited() const { return fSession && fSession->HoldsInhibitor(); }

namespace
{
// Back in the session: databases that could not be reached, or wait for a
// reload, are read again; a failure is tried once more a little later.
void RefreshFilesAfterReconnect(TqozMWnd4 *W)
{
    TPhraseFilesWiring *files = W->PhraseFiles();
    if (!files || files->MainFile().CheckFilesRefresh(true))
        return;
    W->DoLog(QStringLiteral("Refreshing the files failed; trying again shortly"), 0);
    QTimer::singleShot(3000, W, [W] {
        if (TPhraseFilesWiring *later = W->PhraseFiles())
            later->MainFile().CheckFilesRefresh(false);
    });
}
} // namespace

void TqozMWnd4::SessionLockChanged(bool Locked)
{
    DoLog(Locked ? QStringLiteral("Session locked") : QStringLiteral("Session UNlocked"), 0);
    if (Locked)
        return;
    if (fCmd.doWatchClipboard)
        DoLog(QStringLiteral("Clipboard viewer reconnected"), 0);
    RefreshFilesAfterReconnect(this);
}

void TqozMWnd4::WMSessionChange(uintptr_t Event)
{
    switch (Event) {
    case WTS_SESSION_LOCK:
        SessionLockChanged(true);
        return;
    case WTS_SESSION_UNLOCK:
        SessionLockChanged(false);
        return;
    case WTS_CONSOLE_CONNECT:
        DoLog(QStringLiteral("Connected to the console"), 0);
        break;
    case WTS_REMOTE_CONNECT:
        DoLog(QStringLiteral("Connected to a remote Session"), 0);
        break;
    case WTS_CONSOLE_DISCONNECT:
        DoLog(QStringLiteral("Disconnected from console"), 0);
        return;
    case WTS_REMOTE_DISCONNECT:
        DoLog(QStringLiteral("Disconnected from remote Session"), 0);
        return;
    default:
        DoLog(QStringLiteral("Session change: %1").arg(Event), 0);
        return;
    }
    // Connected again: the clipboard viewer joins again.
    if (fCmd.doWatchClipboard)
        DoLog(QStringLiteral("Clipboard viewer reconnected"), 0);
    RefreshFilesAfterReconnect(this);
}

void TqozMWnd4::ProgramDriveRemoved()
{
    // Nothing is saved onto a drive that is gone.
    fDriveRemoved = true;
    DoLog(QStringLiteral("Program drive removed"), 0);
    QCoreApplication::quit();
}

} // namespace bvx
