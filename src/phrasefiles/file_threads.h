#pragma once
// Threads of phrase files: the status relay that carries the network client's
// reports of one file to the main thread, and the background checks whether a
// file's storage can be reached again.

#include <QDateTime>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace bvx {

class TQozFile;

class TStatusThread {
public:
    explicit TStatusThread(TQozFile *owner);
    ~TStatusThread();
    // Queues one report (any thread). Negative numbers raise ERangeError.
    void Post(int statusID, qintptr wParam, qintptr lParam);
    // Ends the thread; with `wait` it is joined, else detached.
    void Stop(bool wait);

    int S = 0;
    qintptr W = 0, L = 0;

private:
    struct Report {
        int status;
        qintptr w, l;
    };
    void Execute();

    TQozFile *fOwner;
    std::mutex fLock;
    std::condition_variable fWake;
    std::deque<Report> fQueue;
    bool fTerminated = false;
    std::thread fThread;
};

class TFileCheckThread {
public:
    // Starts at once and registers itself (main thread).
    TFileCheckThread(const QString &location, TQozFile *file, int fileType);
    ~TFileCheckThread();
    // Ends all checks; later results deliver nothing and no check starts.
    static void Shutdown();
    static bool IsShutDown();
    // Pending checks of a file being destroyed forget it (main thread).
    static void ForgetFile(TQozFile *file);
    static int PendingCount();
    // Re-arms the checks after Shutdown (tests and restarts).
    static void ResetForRestart();

    QString ALocation;
    int AFileType;
    bool ResFileExists = false;
    QDateTime ResFileDate;
    bool CheckFailed = false;
    QString Error;

private:
    void Execute();
    static void Deliver(quint64 serial);

    TQozFile *AFile;
    quint64 fSerial = 0;
    std::thread fThread;
    bool fTerminated = false;
};

} // namespace bvx
