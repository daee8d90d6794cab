/*
 * Checks an XML document for newer versions, then downloads the chosen setup and verifies its
 * signature. TUpdateThread::Execute fills the shared UpdateState and posts window messages;
 * ProcUpdatesFound settles which kind to take and opens its web page or starts the download
 * thread. ProcDownloadUpdate records the file only after verification. UpdateEnvironment supplies
 * folders, hooks and signature data and must be filled before a TUpdateThread is created, as its
 * constructor starts the work. Independently of this, TWaitThread runs a callback once when a
 * named event is signalled.
 */
#include "integrations/update_check.h"
#include "foundation/xml_event_reader.h"

#include "foundation/system_files.h"
#include "foundation/system_versions.h"
#include "foundation/errors.h"
#include "integrations/http_wrapper.h"
#include "platform/ipc/message_numbers.h"
#include "platform/ipc/named_objects.h"
#include "platform/ipc/window_messages.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <mutex>
#include <thread>

namespace bvx {

namespace {

struct TKindInfo {
    const char *Name;
    int Caption, Message;
};
// The order must match TUpdateState::Index, which KindInfo uses to pick the row. A kind with an
// empty name is passed over when the document is read.
constexpr TKindInfo kKinds[] = {
    {"betaversion", 2464, 2484},        {"newversion", 2460, 2480},
    {"majorupdate", 2461, 2481},        {"minorupdate", 2462, 2482},
    {"experimentalupdate", 2463, 2483}, {"", 0, 0},
};

const TKindInfo &KindInfo(int kind)
{
    // A kind out of range gets the nearest valid row instead of reading past the table.
    return kKinds[TUpdateState::Index(qBound(kUpdateKindFirst, kind, kUpdateKindLast))];
}

void Log(const QString &text, int type = 0)
{
    // The hook is optional; without it messages are dropped.
    if (const auto &log = UpdateEnvironment().Log)
        log(text, type);
}

bool IsWebAddress(const QString &url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void OpenPage(const QString &url)
{
    if (url.isEmpty())
        return;
    // The addresses come from the update document, so only http and https ones reach the hook that
    // opens them.
    if (!IsWebAddress(url)) {
        Log(QStringLiteral("Update: not a web page: %1").arg(url), 8);
        return;
    }
    if (const auto &open = UpdateEnvironment().OpenPage)
        open(url);
}

// The text of the element at Path below Root; Found tells whether it exists.
QString ElementText(const QDomElement &root, const QStringList &path, bool *found = nullptr)
{
    // The first child of each name is followed. A missing and an empty element both give an empty
    // text; only Found tells them apart.
    QDomElement e = root;
    for (const QString &name : path) {
        e = e.firstChildElement(name);
        if (e.isNull()) {
            if (found)
                *found = false;
            return {};
        }
    }
    if (found)
        *found = true;
    return e.text().trimmed();
}

// Streams a setup into a file of the update folder, with the proxy fall-backs.
bool DownloadSetup(const QString &url, const QString &file)
{
    if (!DownloadFile(url, file)) {
        Log(QStringLiteral("Update download failed"), 8);
        return false;
    }
    return true;
}

struct TDownloadRunner {
    std::mutex lock;
    std::jthread thread;
    // Atomic because the worker clears it without taking the lock. It must not take it:
    // WaitForUpdateDownload holds the lock while it joins the worker, and both would wait forever.
    std::atomic<bool> running{false};
};
TDownloadRunner &DownloadRunner()
{
    static TDownloadRunner r;
    return r;
}

} // namespace

TUpdateDocument ReadUpdateDocument(const QByteArray &Text, bool Portable)
{
    TUpdateDocument r;
    QDomDocument doc;
    // Execute catches this and reports the check as failed.
    if (!SetBoundedContent(doc, Text))
        throw std::runtime_error("update document cannot be read");
    const QDomElement root = doc.documentElement();
    const QString intervalText = ElementText(root, {QStringLiteral("interval")}, &r.IntervalFound);
    // An interval that is present but no number becomes 7; a missing one leaves IntervalFound
    // false, and Execute then reports 0.
    if (r.IntervalFound) {
        bool ok = false;
        r.Interval = intervalText.toInt(&ok);
        if (!ok)
            r.Interval = 7;
    }
    r.WebPage = ElementText(root, {QStringLiteral("webpage")});
    const QString type = Portable ? QStringLiteral("usb") : QStringLiteral("standard");
    for (int k = kUpdateKindFirst; k <= kUpdateKindLast; ++k) {
        const QString name = QString::fromLatin1(UpdateKindName(k));
        if (name.isEmpty())
            continue;
        const int i = TUpdateState::Index(k);
        r.Version[i] = VersionToInt(
            3, ElementText(root, {QStringLiteral("client"), QStringLiteral("versions"), name}));
        // For an installed minor update the setup address is read from
        // client/installationtype/standard/files/minorupdate; a portable one uses usb in place of
        // standard.
        const QStringList base{QStringLiteral("client"), QStringLiteral("installationtype"), type};
        r.WebPages[i] =
            ElementText(root, base + QStringList{QStringLiteral("updatewebpage"), name});
        r.DownloadURL[i] = ElementText(root, base + QStringList{QStringLiteral("files"), name});
    }
    r.ServiceVersion = VersionToInt(
        3, ElementText(root, {QStringLiteral("winupdateservice"), QStringLiteral("version")}));
    // The parsed document written out again, not the received bytes; Execute saves it as
    // updates.xml.
    r.Text = doc.toByteArray();
    return r;
}

const char *UpdateKindName(int Kind) { return KindInfo(Kind).Name; }
int UpdateKindCaptionId(int Kind) { return KindInfo(Kind).Caption; }
int UpdateKindMessageId(int Kind) { return KindInfo(Kind).Message; }

int TUpdateState::HighestOffered() const
{
    // Looks at the version numbers alone, whether or not a kind is marked as offered; 0 when there
    // are none.
    int best = 0;
    for (int v : Version)
        best = qMax(best, v);
    return best;
}

TUpdateState &UpdateState()
{
    static TUpdateState s;
    return s;
}

TUpdateEnvironment &UpdateEnvironment()
{
    static TUpdateEnvironment e;
    return e;
}

QString SetupFileNameFor(const QString &URL)
{
    // Only the extension is taken from the address, so the server cannot choose the file name or
    // folder. A path ending in tool_3.1.exe adds just ".exe".
    const QString name = QFileInfo(QUrl(URL).path()).fileName();
    QString ext;
    // Tested first because suffix() would return only the last part, p7m. Any other suffix must be
    // one to ten plain letters or digits, or the name stays without an extension.
    if (name.endsWith(QLatin1String(".deb.p7m"), Qt::CaseInsensitive))
        ext = name.right(8);
    else if (const QString suffix = QFileInfo(name).suffix();
             QRegularExpression(QStringLiteral("^[A-Za-z0-9]{1,10}$")).match(suffix).hasMatch())
        ext = QLatin1Char('.') + suffix;
    return QStringLiteral("BrevantixSetup") + ext;
}

TUpdateThread::TUpdateThread(intptr_t MainWindow, TUpdateDoneProc ACallProc, bool isSilent,
                             bool NeedBeta, int UpdateMode, const QString &Version,
                             const QString &Request)
    : fReq(Request), fSilent(isSilent), mainWnd(MainWindow), Ver(VersionToInt(3, Version)),
      uMode(UpdateMode), CheckBeta(NeedBeta), CallerProc(std::move(ACallProc))
{
    // Started last, because Execute reads the members set above.
    Start();
}

TUpdateThread::~TUpdateThread()
{
    // Execute uses the members, so the thread must have ended before they are destroyed.
    Terminate();
    WaitFor();
}

// The proxy fall-backs: the configured proxy with its login, the proxy with
// basic authentication, then no proxy at all.
QByteArray TUpdateThread::FetchDocument(bool &Failed)
{
    // Each step runs only while there is no text, so an empty answer also leads to the next one.
    // Without a configured proxy only the last step runs.
    THTTPWrapper http;
    const TProxySettings proxy = http.Proxy();
    QString text;
    auto get = [&](bool last) {
        try {
            HTTPGetText(http, fReq, text);
        } catch (const Error &e) {
            // Partial text would otherwise stop the fall-backs.
            text.clear();
            // Errors of the earlier steps stay silent, as another attempt follows. An empty answer
            // without an exception does not set Failed.
            if (last) {
                Failed = true;
                Log(QStringLiteral("Update check failed: %1").arg(e.Message()), 8);
            }
        }
    };
    if (!proxy.Address.isEmpty() && !proxy.User.isEmpty() && !proxy.Password.isEmpty()) {
        http.HTTPAdvancedAuthProxy();
        Log(QStringLiteral("Trying proxy authentication"));
        get(false);
    }
    if (text.isEmpty() && !proxy.Address.isEmpty() && !Terminated()) {
        http.HTTPBasicAuthProxy();
        Log(QStringLiteral("Trying basic proxy authentication"));
        get(false);
    }
    if (text.isEmpty() && !Terminated()) {
        http.HTTPNoProxy();
        Log(QStringLiteral("Trying without proxy authentication"));
        get(true);
    }
    return text.toUtf8();
}

void TUpdateThread::Execute()
{
    TUpdateState &st = UpdateState();
    const TUpdateEnvironment &env = UpdateEnvironment();
    bool success = false;
    int interval = 0;
    // Holds until a kind other than 3 is offered, so it also stays true when nothing is offered.
    st.OnlyExperimental = true;
    if (env.BetaBuild)
        CheckBeta = true;
    // A check that is not silent covers the kinds up to 3 even if the update setting is lower.
    if (!fSilent && uMode < 3)
        uMode = 3;
    try {
        QByteArray text;
        // The request may also name a local file, which is then read without any network access.
        if (QFileInfo(fReq).isFile()) {
            QFile f(fReq);
            if (f.open(QIODevice::ReadOnly))
                text = f.readAll();
        } else {
            bool failed = false;
            text = FetchDocument(failed);
            if (failed)
                PostWindowMessage(mainWnd, WM_UPDATEERROR, fSilent, 0);
        }
        if (!text.isEmpty()) {
            // Cleared before parsing, so a document that cannot be read leaves no old offers
            // behind. When nothing was fetched, the earlier results stay.
            for (int k = kUpdateKindFirst; k <= kUpdateKindLast; ++k) {
                st.VersionOf(k) = 0;
                st.OfferedOf(k) = false;
                st.DownloadURL[TUpdateState::Index(k)].clear();
            }
            // Taken back in the handler below if parsing or evaluation throws.
            success = true;
            const TUpdateDocument doc = ReadUpdateDocument(text, fisPortable);
            if (doc.IntervalFound)
                interval = doc.Interval;
            const QString &webPage = doc.WebPage;
            for (int k = kUpdateKindFirst; k <= kUpdateKindLast; ++k) {
                const int i = TUpdateState::Index(k);
                st.Version[i] = doc.Version[i];
                st.WebPage[i] = doc.WebPages[i];
                st.DownloadURL[i] = doc.DownloadURL[i];
            }
            const int serviceVersion = doc.ServiceVersion;
            if (!env.UserDataFolder.isEmpty()) {
                // QSaveFile replaces the old file only on commit, so a failed write leaves it
                // intact. The check goes on either way.
                QSaveFile out(QDir(env.UserDataFolder).filePath(QStringLiteral("updates.xml")));
                if (!out.open(QIODevice::WriteOnly) || out.write(doc.Text) < 0 || !out.commit())
                    Log(QStringLiteral("Could not save updates.xml"), 8);
            }
            OpenPage(webPage);

            // Only rising offers among the updates: a minor update not newer
            // than the major one, or an experimental one not newer than both,
            // is dropped, as is every kind above the update setting.
            int best = 0;
            // With versions 50, 40 and 60 for kinds 1 to 3 and a setting of 3, kind 2 is set to 0
            // and the others stay; with a setting of 2, kind 3 goes as well. Kinds below 1 take no
            // part.
            for (int k = 1; k <= kUpdateKindLast; ++k) {
                int &v = st.VersionOf(k);
                if (k > uMode)
                    v = 0;
                else if (v > best)
                    best = v;
                else
                    v = 0;
            }
            bool any = false;
            for (int k = qMin(uMode, kUpdateKindLast); k >= kUpdateKindFirst; --k) {
                const int v = st.VersionOf(k);
                // A silent check leaves out versions up to the skipped one; otherwise they are
                // offered again.
                if (fSilent && v <= st.SkippedOf(k))
                    continue;
                // Kinds above 0 need only a higher number, the others a higher count of whole
                // millions: against 12000001, 12000005 is no offer for kind 0, but 13000000 is.
                bool offered = k > 0 ? v > Ver : v / 1000000 > Ver / 1000000;
                if (k == -1 && !CheckBeta)
                    offered = false;
                if (offered) {
                    st.OfferedOf(k) = true;
                    any = true;
                    if (k != 3)
                        st.OnlyExperimental = false;
                }
            }
            // The highest offered kind is preselected. It stands for silent runs; otherwise
            // ProcUpdatesFound replaces it with the user's choice.
            st.SelectedKind = kNoUpdateKind;
            for (int k = kUpdateKindLast; k >= kUpdateKindFirst; --k)
                if (st.OfferedOf(k) && st.VersionOf(k) > 0) {
                    st.SelectedKind = k;
                    break;
                }
            if (any)
                PostWindowMessage(mainWnd, WM_UPDATESFOUND, uintptr_t(serviceVersion), fSilent);
            else if (!fSilent)
                PostWindowMessage(mainWnd, WM_NOUPDATEFOUND, 0, 0);
        }
    } catch (const std::exception &e) {
        Log(QStringLiteral("Update check: %1").arg(QString::fromUtf8(e.what())), 8);
        success = false;
    }
    // A callback that returns normally takes the place of the message. If there is none or it
    // throws, the message is posted, so the end of the check is reported either way.
    bool posted = false;
    if (CallerProc) {
        try {
            CallerProc(success, fSilent, interval);
            posted = true;
        } catch (...) {
        }
    }
    if (!posted)
        PostWindowMessage(mainWnd, WM_UPDATECHECKDONE, success, interval);
    fFinished = true;
}

bool ProcUpdatesFound(intptr_t MainWindow, int CurrentVersion, bool Silent, bool Manual,
                      bool OpenPageInstead)
{
    TUpdateState &st = UpdateState();
    // An equal version passes this test; only a lower one ends here.
    if (st.HighestOffered() < CurrentVersion)
        return true;
    if (!Silent) {
        // A value below the first kind means that nothing was chosen.
        st.SelectedKind = ShowUpdateSelection();
        if (st.SelectedKind < kUpdateKindFirst)
            return true;
    }
    if (st.SelectedKind < kUpdateKindFirst)
        return true;
    const int i = TUpdateState::Index(st.SelectedKind);
    // Without a setup address the web page is the only way to offer the update.
    if (st.DownloadURL[i].isEmpty() || OpenPageInstead)
        OpenPage(st.WebPage[i]);
    else
        StartUpdateDownload(MainWindow, Manual);
    return true;
}

void StartUpdateDownload(intptr_t MainWindow, bool Manual)
{
    TUpdateState &st = UpdateState();
    if (st.SelectedKind < kUpdateKindFirst)
        return;
    TDownloadRunner &r = DownloadRunner();
    std::lock_guard lock(r.lock);
    // Tested before the state below is touched, so a download in progress is not disturbed.
    if (r.running)
        return;
    st.LastInstallCRC = 0;
    ForceDirs(UpdateEnvironment().UpdateFolder);
    // The previous worker is finished but still joinable; this wait is short because running was
    // cleared as its last step.
    if (r.thread.joinable())
        r.thread.join();
    // Set before the thread starts, so the next call sees it even if the worker has not begun.
    r.running = true;
    r.thread = std::jthread([MainWindow, Manual] {
        ProcDownloadUpdate(MainWindow, Manual);
        DownloadRunner().running = false;
    });
}

void WaitForUpdateDownload()
{
    TDownloadRunner &r = DownloadRunner();
    // Held during the join, so a StartUpdateDownload called meanwhile waits until the download is
    // over.
    std::lock_guard lock(r.lock);
    if (r.thread.joinable())
        r.thread.join();
}

void ProcDownloadUpdate(intptr_t MainWindow, bool Manual)
{
    TUpdateState &st = UpdateState();
    const TUpdateEnvironment &env = UpdateEnvironment();
    // Copied once, since the selection may change while the download runs.
    const int kind = st.SelectedKind;
    if (kind < kUpdateKindFirst)
        return;
    const QString url = st.DownloadURL[TUpdateState::Index(kind)];
    const QString file = QDir(env.UpdateFolder).filePath(SetupFileNameFor(url));
    // Stays empty until the signature has been verified, so a name in it stands for a verified
    // file.
    st.DownloadedFile.clear();
    PostWindowMessage(MainWindow, WM_UPDATEDOWNLOADING, Manual, st.VersionOf(kind));
    bool downloaded = false;
    try {
        downloaded = DownloadSetup(url, file);
    } catch (const std::exception &e) {
        Log(QStringLiteral("Update download: %1").arg(QString::fromUtf8(e.what())), 8);
    }
    if (!downloaded) {
        // Removes what a broken download may have left. The last message value tells the failures
        // apart: 0 for the download, 2 for the signature.
        QFile::remove(file);
        PostWindowMessage(MainWindow, WM_UPDATEERROR, Manual, 0);
        return;
    }
    TSignatureVerificationResult result;
    VerifyFileSignature(file, env.Thumbprints, result, env.Publisher, env.Trust);
    if (!result.IsValid) {
        Log(QStringLiteral("Installation file is not genuine: %1").arg(result.ErrorMessage), 8);
        QFile::remove(file);
        PostWindowMessage(MainWindow, WM_UPDATEERROR, Manual, 2);
        return;
    }
    // Set before the message is posted, so its receiver finds the name in place.
    st.DownloadedFile = file;
    PostWindowMessage(MainWindow, WM_UPDATEVERIFIED, Manual, 0);
}

TWaitThread::TWaitThread(std::function<void()> Post, const QString &EventName)
{
    std::shared_ptr<TNamedEvent> event = CreateGlobalEvent(EventName, false, false);
    // Without an event no thread is started, which the destructor allows for.
    if (!event)
        return;
    // Drops a signal left from earlier, so that only later ones count.
    event->ResetEvent();
    // The wait looks up ten times a second whether the thread is to end.
    fThread = std::thread([this, event, Post = std::move(Post)] {
        while (!fStopping.load()) {
            if (event->WaitFor(100)) {
                // Asked again because the object may have begun to end during the wait. Post runs
                // on this thread and at most once.
                if (!fStopping.load() && Post)
                    Post();
                return;
            }
        }
    });
}

TWaitThread::~TWaitThread()
{
    // The thread uses this object and so must end first. That takes up to one wait of 100 ms, or
    // as long as a running Post needs.
    fStopping.store(true);
    if (fThread.joinable())
        fThread.join();
}

} // namespace bvx
