// End of the session, lock and unlock, and the program's drive going away.
#include "mainwindow/frame/window_session.h"

#include "mainwindow/frame/main_window.h"

#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasefiles/main_file.h"
#include "platform/desktop/logind_session.h"
#include "ui/language.h"
#include "ui/session_notification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

namespace bvx
{

TWindowSession::TWindowSession(TqozMWnd4 &Window) : W(Window) {}

TWindowSession::~TWindowSession() = default;

void TWindowSession::Start()
{
    const QString &bus = W.fOptions.LoginBusAddress;
    fSession = bus.isEmpty() ? std::make_unique<TLogindSession>()
                             : std::make_unique<TLogindSession>(
                                   QDBusConnection::connectToBus(bus, QStringLiteral("bvx-login")));
    QObject::connect(fSession.get(), &TLogindSession::ShutdownComing, &W, [this](bool Starting) {
        if (Starting)
            WMQueryEndSession();
    });
    // Lock, unlock and the session's activity arrive as WM_WTSSESSION_CHANGE.
    SetSessionNotificationSource(fSession.get());
    RegisterSessionNotification(W.Handle(), 0);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &W,
                     [this](QSessionManager &) { WMQueryEndSession(); });
}

void TWindowSession::End()
{
    UnregisterSessionNotification(W.Handle());
    SetSessionNotificationSource(nullptr);
    fSession.reset();
}

bool TWindowSession::WMQueryEndSession()
{
    fOsShutDown = true;
    // With -noshutdownblock, or while closing, the session ends unhindered.
    if (W.fCmd.noShutdownBlock || W.fClosing)
        return true;
    try {
        W.SaveSettings();
        W.DoLog(QStringLiteral("Windows is shutting down"), 0);
        // Modified phrase files are saved by the posted message; the login
        // manager waits for it while the program holds a delay inhibitor.
        if (W.fPhraseFiles && W.fPhraseFiles->MainFile().AnyFileModified(true)) {
            W.DoLog(QStringLiteral("File(s) modified"), 0);
            if (fSession) {
                QString why = AppLanguage().TranslateStr(2941);
                if (why.isEmpty())
                    why = QStringLiteral("Saving phrase files");
                fSession->TakeDelayInhibitor(why);
            }
            W.PostToSelf(WM_SAVEONSHUTDOWN);
        }
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("QueryEndSession Error: ") + QString::fromUtf8(e.what()), 8);
    }
    return true;
}

void TWindowSession::SaveOnShutdown()
{
    W.DoLog(QStringLiteral("Saving data on shutdown"), 0);
    bool saved = true;
    try {
        if (W.fPhraseFiles)
            saved = W.fPhraseFiles->MainFile().AcceptChanges();
    } catch (const std::exception &e) {
        saved = false;
        W.DoLog(QStringLiteral("QueryEndSession Error: ") + QString::fromUtf8(e.what()), 8);
    }
    // The settings hold the file list: written only after the files were.
    if (saved) {
        try {
            W.SaveSettings();
        } catch (...) {
        }
    }
    if (fSession)
        fSession->ReleaseInhibitor();
    W.DoLog(QStringLiteral("Saving data on shutdown done"), 0);
}

bool TWindowSession::ShutdownInhibited() const { return fSession && fSession->HoldsInhibitor(); }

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

void TWindowSession::SessionLockChanged(bool Locked)
{
    W.DoLog(Locked ? QStringLiteral("Session locked") : QStringLiteral("Session UNlocked"), 0);
    if (Locked)
        return;
    if (W.fCmd.doWatchClipboard)
        W.DoLog(QStringLiteral("Clipboard viewer reconnected"), 0);
    RefreshFilesAfterReconnect(&W);
}

void TWindowSession::WMSessionChange(uintptr_t Event)
{
    switch (Event) {
    case WTS_SESSION_LOCK:
        SessionLockChanged(true);
        return;
    case WTS_SESSION_UNLOCK:
        SessionLockChanged(false);
        return;
    case WTS_CONSOLE_CONNECT:
        W.DoLog(QStringLiteral("Connected to the console"), 0);
        break;
    case WTS_REMOTE_CONNECT:
        W.DoLog(QStringLiteral("Connected to a remote Session"), 0);
        break;
    case WTS_CONSOLE_DISCONNECT:
        W.DoLog(QStringLiteral("Disconnected from console"), 0);
        return;
    case WTS_REMOTE_DISCONNECT:
        W.DoLog(QStringLiteral("Disconnected from remote Session"), 0);
        return;
    default:
        W.DoLog(QStringLiteral("Session change: %1").arg(Event), 0);
        return;
    }
    // Connected again: the clipboard viewer joins again.
    if (W.fCmd.doWatchClipboard)
        W.DoLog(QStringLiteral("Clipboard viewer reconnected"), 0);
    RefreshFilesAfterReconnect(&W);
}

void TWindowSession::ProgramDriveRemoved()
{
    // Nothing is saved onto a drive that is gone.
    fDriveRemoved = true;
    W.DoLog(QStringLiteral("Program drive removed"), 0);
    QCoreApplication::quit();
}

} // namespace bvx
