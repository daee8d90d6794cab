#pragma once
// The update check: in the background it fetches the maker's update document,
// works out which newer versions are offered, lets the user choose one,
// downloads the chosen setup into the update folder and verifies it. Every
// step is reported to the main window by posted window messages; the main
// window decides when a check is due and installs a verified setup.

#include "foundation/system_thread.h"
#include "integrations/signature_verifier.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace bvx {

// Update kinds, -1 to 4 (no element fills kind 4).
constexpr int kUpdateKindFirst = -1;
constexpr int kUpdateKindLast = 4;
constexpr int kNoUpdateKind = -2;
// The element name, caption text id and message text id of a kind.
const char *UpdateKindName(int Kind);
int UpdateKindCaptionId(int Kind);
int UpdateKindMessageId(int Kind);

// What the last check found, one copy per process. The check and download
// threads write it before they post the message the main thread reads it
// on; the posted message orders the two.
struct TUpdateState {
    template <class T> using PerKind = std::array<T, kUpdateKindLast - kUpdateKindFirst + 1>;
    PerKind<int> Version{};       // offered version (major*1000000 + minor*1000 + release), 0 none
    PerKind<bool> Offered{};
    PerKind<QString> DownloadURL;
    PerKind<QString> WebPage;
    PerKind<int> Skipped{};       // kept in the settings as SkipUpdateVer<kind>
    int SelectedKind = kNoUpdateKind;
    bool OnlyExperimental = false;
    bool SilentInstallChosen = false;
    quint64 LastInstallCRC = 0;   // kept in the settings as LastInstallCRC
    QString DownloadedFile;       // the setup the last download left (verified or not)

    static int Index(int Kind) { return Kind - kUpdateKindFirst; }
    int &VersionOf(int Kind) { return Version[Index(Kind)]; }
    bool &OfferedOf(int Kind) { return Offered[Index(Kind)]; }
    int &SkippedOf(int Kind) { return Skipped[Index(Kind)]; }
    int HighestOffered() const;
};
TUpdateState &UpdateState();

// What the update document offers, read from its bytes (the portable
// installation reads the entries of its own kind).
struct TUpdateDocument {
    bool IntervalFound = false;
    int Interval = 7; // days between checks
    QString WebPage;  // opened after the check
    TUpdateState::PerKind<int> Version{};
    TUpdateState::PerKind<QString> WebPages;
    TUpdateState::PerKind<QString> DownloadURL;
    int ServiceVersion = 0;
    QByteArray Text; // the document as it is kept in updates.xml
};
// Throws std::runtime_error when the bytes are no readable document.
TUpdateDocument ReadUpdateDocument(const QByteArray &Text, bool Portable);

// What the update machinery needs from the program; the main window fills
// it from its settings and folders before a check.
struct TUpdateEnvironment {
    QString UpdateFolder;     // where setups are downloaded (0700)
    QString UserDataFolder;   // receives "updates.xml"
    QString ProgramFolder;    // may hold "about.bmp"
    QStringList Thumbprints;  // pinned signer thumbprints
    QString Publisher;        // expected in the signer's subject; empty: not checked
    TSignatureTrust Trust;
    bool BetaBuild = false;   // the running build is a beta build
    int LanguageId = 9;       // for the version-history page
    QString VersionText;      // the running version, shown in the dialog's caption
    // Opens a web page; only http and https addresses reach it.
    std::function<void(const QString &URL)> OpenPage;
    // One log line (0 information, 3 detail, 8 error).
    std::function<void(const QString &Text, int MsgType)> Log;
};
TUpdateEnvironment &UpdateEnvironment();

// Completion of a check, on the check thread: (Success, Silent, Interval).
using TUpdateDoneProc = std::function<void(bool, bool, int)>;

// One check. It starts when created and posts its messages to MainWindow.
class TUpdateThread final : public TThreadEx
{
public:
    TUpdateThread(intptr_t MainWindow, TUpdateDoneProc ACallProc, bool isSilent, bool NeedBeta,
                  int UpdateMode, const QString &Version, const QString &Request);
    ~TUpdateThread() override;
    bool Finished() const { return fFinished.load(); }

    QString fReq;             // request address, or the path of an update document to read
    bool fSilent = false;
    bool fisPortable = false; // reads the "usb" installation type
    intptr_t mainWnd = 0;
    int Ver = 0;
    int uMode = 0;            // the highest kind the update setting admits
    bool CheckBeta = false;
    TUpdateDoneProc CallerProc;

protected:
    void Execute() override;

private:
    QByteArray FetchDocument(bool &Failed);
    std::atomic<bool> fFinished{false};
};

// Runs after WM_USER+46: unless Silent the user chooses an offer, then the
// chosen setup is downloaded (or its web page opened). Always true.
bool ProcUpdatesFound(intptr_t MainWindow, int CurrentVersion, bool Silent, bool Manual,
                      bool OpenPageInstead);
// The selection dialog; the chosen kind or kNoUpdateKind.
int ShowUpdateSelection();
// Starts the download of the selected kind on its own thread (nothing when
// none is selected or a download still runs).
void StartUpdateDownload(intptr_t MainWindow, bool Manual);
// The body of the download thread.
void ProcDownloadUpdate(intptr_t MainWindow, bool Manual);
// Waits for a running download (tests, shutdown).
void WaitForUpdateDownload();

// Turns a named event that another process sets into one call of Post (on
// this thread's side: Post queues what the main window does). It waits without
// limit, calls once and ends; destroyed before, it ends without calling. A
// request left set from an earlier run is not for this one and is cleared.
class TWaitThread
{
public:
    TWaitThread(std::function<void()> Post, const QString &EventName);
    ~TWaitThread();
    TWaitThread(const TWaitThread &) = delete;
    TWaitThread &operator=(const TWaitThread &) = delete;
    bool Waiting() const { return fThread.joinable(); }

private:
    std::atomic<bool> fStopping{false};
    std::thread fThread;
};

// The setup's name in the update folder for a download address: the
// address's extension is kept (".deb.p7m" as a whole).
QString SetupFileNameFor(const QString &URL);

} // namespace bvx
