/*
 * Moves slow or foreign-thread work away from the main thread and brings the results back through
 * Qt's event queue. Status reports go from DoStatus into the queue of TStatusThread, whose loop
 * passes them to DoStatusMsg on the main thread. File checks each run on their own thread, and
 * Deliver hands the result to ProceedFileCheck or DoFileCheckError. The checks share a registry
 * without a lock, so creating, delivering, forgetting and shutting down belong on the main thread.
 */
#include "phrasefiles/file_threads.h"

#include "foundation/errors.h"
#include "foundation/logger.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <vector>

namespace bvx {

// ---------------------------------------------------------------- status relay

TStatusThread::TStatusThread(TQozFile *owner) : fOwner(owner)
{
    // The thread starts in the constructor body, when the queue, lock and condition it uses
    // already exist.
    fThread = std::thread([this] { Execute(); });
}

TStatusThread::~TStatusThread()
{
    Stop(true);
}

void TStatusThread::Post(int statusID, qintptr wParam, qintptr lParam)
{
    // Negative ids or wParam values throw in the posting thread; lParam may be negative.
    if (statusID < 0 || wParam < 0)
        throw ERangeError(QStringLiteral("Range check error"));
    {
        std::lock_guard<std::mutex> g(fLock);
        if (fTerminated)
            return;
        fQueue.push_back({statusID, wParam, lParam});
    }
    fWake.notify_one();
}

// Can be called repeatedly, as the destructor does after an explicit stop. Waiting reports are
// discarded, and later posts are ignored.
void TStatusThread::Stop(bool wait)
{
    {
        std::lock_guard<std::mutex> g(fLock);
        fTerminated = true;
        fQueue.clear();
    }
    fWake.notify_one();
    if (!fThread.joinable())
        return;
    // The loop ends at once once terminated, so joining is short either way.
    (void)wait;
    // A thread cannot join itself, so a stop from within the loop detaches it instead.
    if (fThread.get_id() == std::this_thread::get_id())
        fThread.detach();
    else
        fThread.join();
}

void TStatusThread::Execute()
{
    for (;;) {
        Report r;
        {
            std::unique_lock<std::mutex> g(fLock);
            // The condition is tested under the lock, so a report posted before the wait began is
            // not missed and a spurious wake-up does no harm.
            fWake.wait(g, [this] { return fTerminated || !fQueue.empty(); });
            if (fTerminated)
                return;
            r = fQueue.front();
            // The report is taken out under the lock but handled after its release, so Post need
            // not wait for the handling.
            fQueue.pop_front();
        }
        try {
            S = r.status;
            W = r.w;
            L = r.l;
            // Reports reach the main thread in the order posted; once the
            // file's receiver is gone, pending ones are dropped.
            QObject *ctx = fOwner->ThreadContext();
            if (!ctx)
                continue;
            // The receiver can vanish between queuing and running, so it is tested again inside
            // the call. The owner is a plain pointer, so the receiver must not outlive the file.
            QPointer<QObject> guard(ctx);
            TQozFile *owner = fOwner;
            QMetaObject::invokeMethod(
                ctx,
                [guard, owner, r] {
                    if (guard)
                        owner->DoStatusMsg(r.status, r.w, r.l);
                },
                Qt::QueuedConnection);
        } catch (const std::exception &e) {
            // An exception leaving the thread function would end the program, so it is logged and
            // the loop goes on.
            Log.Add(QStringLiteral("TStatusThread.Execute: %1").arg(QString::fromUtf8(e.what())),
                    true, 1);
        }
    }
}

// ---------------------------------------------------------------- file checks

namespace {

// Both vectors must grow and shrink together, because Deliver uses an index found in one to
// address the other.
struct CheckRegistry {
    std::vector<TFileCheckThread *> pending;
    std::vector<quint64> serials; // beside `pending`: results find their check by serial
    quint64 nextSerial = 1;
    bool shutDown = false;
};

CheckRegistry &Registry()
{
    static CheckRegistry r;
    return r;
}

// Receiver of the checks' results on the main thread.
QObject *CheckContext()
{
    // Created once and never deleted, so late results still have a receiver.
    static QObject *ctx = [] {
        auto *o = new QObject;
        if (QCoreApplication *app = QCoreApplication::instance())
            o->moveToThread(app->thread());
        return o;
    }();
    return ctx;
}

} // namespace

// The registry holds the new object, and Deliver or Shutdown deletes it; the creator must not.
TFileCheckThread::TFileCheckThread(const QString &location, TQozFile *file, int fileType)
    : ALocation(location), AFileType(fileType), AFile(file)
{
    CheckContext();
    CheckRegistry &reg = Registry();
    fSerial = reg.nextSerial++;
    reg.pending.push_back(this);
    reg.serials.push_back(fSerial);
    // The thread starts last, because it reads fSerial and its result is looked up in the
    // registry.
    fThread = std::thread([this] { Execute(); });
}

// Waits for a running check to finish, since the thread works on this object's fields.
TFileCheckThread::~TFileCheckThread()
{
    fTerminated = true;
    if (fThread.joinable())
        fThread.join();
}

void TFileCheckThread::Execute()
{
    if (fTerminated)
        return;
    try {
        if (AFileType == ftLocal) {
            const QFileInfo info(ALocation);
            ResFileExists = info.exists();
            if (ResFileExists)
                ResFileDate = info.lastModified().toUTC();
        } else if (AFileType == ftSQL) {
            if (DatabaseFileStore *db = FileServices().database)
                ResFileExists = db->DatabaseAnswers(ALocation);
        }
    } catch (const std::exception &e) {
        // The failure travels as a flag and a text, to be reported on the main thread.
        CheckFailed = true;
        Error = QString::fromUtf8(e.what());
    }
    // Only the number is handed over, not the object, which Shutdown may delete before the queued
    // call runs. Deliver then finds no such serial and returns.
    const quint64 serial = fSerial;
    QMetaObject::invokeMethod(CheckContext(), [serial] { Deliver(serial); }, Qt::QueuedConnection);
}

void TFileCheckThread::Deliver(quint64 serial)
{
    CheckRegistry &reg = Registry();
    if (reg.shutDown)
        return;
    auto it = std::find(reg.serials.begin(), reg.serials.end(), serial);
    if (it == reg.serials.end())
        return;
    const auto index = it - reg.serials.begin();
    // The check is owned here and leaves both lists before the file is called, because the file
    // may start a new check from there and change the registry.
    std::unique_ptr<TFileCheckThread> self(reg.pending[size_t(index)]);
    reg.pending.erase(reg.pending.begin() + index);
    reg.serials.erase(it);
    TQozFile *file = self->AFile;
    if (!file)
        return;
    if (self->CheckFailed) {
        file->DoFileCheckError(self->Error);
        return;
    }
    // Loading may throw inside this call; the error then takes the same path as a failed check.
    try {
        file->ProceedFileCheck(self->ResFileExists, self->ResFileDate);
    } catch (const std::exception &e) {
        file->DoFileCheckError(QString::fromUtf8(e.what()));
    }
}

void TFileCheckThread::Shutdown()
{
    CheckRegistry &reg = Registry();
    if (reg.shutDown)
        return;
    reg.shutDown = true;
    std::vector<TFileCheckThread *> copy;
    copy.swap(reg.pending);
    reg.serials.clear();
    // All checks are flagged before the first is deleted, so threads that have not begun can skip
    // their work while earlier ones are joined.
    for (TFileCheckThread *t : copy)
        t->fTerminated = true;
    for (TFileCheckThread *t : copy)
        delete t;
}

bool TFileCheckThread::IsShutDown()
{
    return Registry().shutDown;
}

// Must run before a file is destroyed, or Deliver would call a dead object. The check itself
// continues, as it works on its own copy of the location, and its result is dropped.
void TFileCheckThread::ForgetFile(TQozFile *file)
{
    for (TFileCheckThread *t : Registry().pending)
        if (t->AFile == file)
            t->AFile = nullptr;
}

int TFileCheckThread::PendingCount()
{
    return int(Registry().pending.size());
}

void TFileCheckThread::ResetForRestart()
{
    // The serial counter keeps running, so a late result from before the shutdown cannot match a
    // new check.
    Registry().shutDown = false;
}

// ---------------------------------------------------------------- the file's side

void TQozFile::DoStatus(int statusID, qintptr wParam, const QString &server, qintptr lParam)
{
    if (!Main())
        return;
    // After a change of server, reports from the former one are dropped. An empty ConnectionServer
    // lets reports from any server through.
    if (!ConnectionServer.isEmpty() && ConnectionServer != server) {
        LogMessage(QStringLiteral("Message from old connection ignored: ") + server, 0);
        return;
    }
    if (fStatusThread)
        fStatusThread->Post(statusID, wParam, lParam);
}

void TQozFile::DoStatusMsg(int statusID, qintptr wParam, qintptr lParam)
{
    // The state is compared before and after the report, so the reaction does not depend on which
    // id changed it.
    const bool wasReadOnly = GetReadOnly(true);
    ApplyStatusReport(statusID, wParam, lParam);
    if (wasReadOnly != GetReadOnly(true)) {
        fShowInsertMenu = !GetReadOnly(true);
        // A change under way asks again for the right to write, or gives it back.
        if (fFileType == ftNetwork && fChangeCount > 0)
            SendNetworkCommand(GetReadOnly(true) ? QStringLiteral("ENDFILEMOD")
                                                 : QStringLiteral("TRYFILEMOD"));
        if (TMainFile *main = Main())
            Fire(main->Events.OnNetworkFileStateChange, this);
    }
}

void TQozFile::ApplyStatusReport(int statusID, qintptr wParam, qintptr lParam)
{
    TMainFile *main = Main();
    if (!main)
        return;
    TMainFileEvents &ev = main->Events;
    switch (statusID) {
    case 1224:
        // The connection fields are set before the event, so its handlers already see the file as
        // connected.
        LastConnectedServer = fServerLocation;
        fFullyConnected = false;
        fConnected = true;
        Fire(ev.OnNetworkConnected, this);
        main->DeleteFromWaitList(this);
        if (fChangeCount > 0)
            SendNetworkCommand(QStringLiteral("TRYFILEMOD"));
        break;
    case 1225:
        SetConnected(false);
        if (fDoUDP)
            main->AddToWaitList(this);
        break;
    case 1226:
    case 1228:
    case 1236:
    case 1238:
    case 1251:
        Fire(ev.OnNetworkError, this, statusID);
        break;
    case 1227:
        // lParam counts only when wParam is 0: 0 and 1 mean writable and busy, while 1 and 1 mean
        // read-only and not busy.
        if (wParam != 0) {
            SetReadOnly(true);
            SetBusy(false);
        } else {
            SetReadOnly(false);
            SetBusy(lParam != 0);
        }
        break;
    case 1229:
        SetCanWrite(wParam != 0);
        break;
    case 1230:
        SetCanConfig(wParam != 0);
        break;
    case 1231:
        // Loading is switched on before the start event and off after the end event, so handlers
        // of both see it on.
        SetLoading(true);
        Fire(ev.OnNetworkFileStart, this);
        break;
    case 1232:
        Fire(ev.OnNetworkFileEnd, this);
        SetLoading(false);
        break;
    case 1233:
        Fire(ev.OnNetworkFileSize, this, int(wParam));
        break;
    case 1237:
        SetBlockReason(brServerRefused);
        Fire(ev.OnNetworkError, this, 1237);
        break;
    case 1239:
    case 1240:
        SetBlockReason(statusID == 1239 ? brServerVersion1239 : brServerVersion1240);
        fVersionRefused = true;
        Fire(ev.OnNetworkVersionStatus, this, statusID);
        break;
    case 1242:
        Fire(ev.OnEndSave, this);
        break;
    case 1243:
        CanChangeOK = ncsOK;
        break;
    case 1244:
        CanChangeOK = ncsBAD;
        break;
    case 1246:
        SetBlockReason(brWrongPassword);
        LastWrong = true;
        Fire(ev.OnPasswordFailed, this);
        break;
    case 1247:
        Fire(ev.OnCancelPassword, this);
        break;
    case 1249:
        fServerWantsStats = wParam != 0;
        Fire(ev.OnNetworkDoStats, this, wParam != 0);
        break;
    default:
        break;
    }
}

// Allows one check per file at a time. The flag is cleared here and set again by ProceedFileCheck
// or DoFileCheckError; without that, no further check would start.
void TQozFile::StartFileCheck()
{
    if (TFileCheckThread::IsShutDown() || !fFileCheckCompleted)
        return;
    if (fFileType == ftNetwork || fFileType == ftSQL)
        return;
    fFileCheckCompleted = false;
    const QString location = fFileType == ftLocal ? LocalLocation() : fURLLocation;
    new TFileCheckThread(location, this, fFileType);
}

// Only a blocked file is acted on: it is loaded once it exists. The date is not used.
void TQozFile::ProceedFileCheck(bool exists, const QDateTime &)
{
    fFileCheckCompleted = true;
    if (fFileType != ftNetwork && exists && fBlockReason != brNone)
        LoadFile(false);
    // A database that did not answer is asked again after the next interval.
    else if (fFileType == ftSQL && !exists && fBlockReason != brNone)
        StartReloadTimer();
}

void TQozFile::DoFileCheckError(const QString &message)
{
    fFileCheckCompleted = true;
    Log.Add(QStringLiteral("Threaded File Check: ") + message, true, 1);
    if (fFileType == ftSQL && fBlockReason != brNone)
        StartReloadTimer();
}

} // namespace bvx
