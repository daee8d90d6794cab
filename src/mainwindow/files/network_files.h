#pragma once
// What the main window does when network phrase files connect, load, fail
// and change their rights: the connection and file counters, the loading
// flag that pauses expansion, the error boxes, the policies that decide
// which commands are offered, and the password questions of network files.

#include <QString>

#include <functional>

namespace bvx
{

class TCustomQozFile;
struct TMainFileEvents;

class TNetworkFileEvents
{
public:
    struct THooks {
        std::function<void(const QString &Text, int MsgType)> Log;
        // Tray icon and hint, and the window caption, after a counter changed.
        std::function<void()> TrayChanged;
        std::function<void()> CaptionChanged;
        // The server says whether usage statistics are wanted.
        std::function<void(bool On)> SetDoStatistics;
        // Expansion paused (false) and resumed (true) in pairs.
        std::function<void(bool Enable)> EnableProgram;
        // The loads running now (the file events' counter).
        std::function<unsigned()> LoadCount;
        // Error (Warning false) and warning boxes.
        std::function<void(const QString &Caption, const QString &Text, bool Warning)> Message;
        // Tray items, the shown detail frame and the menu states after a
        // file's state changed (File may be null).
        std::function<void(TCustomQozFile *File)> FileStateChanged;
        // The commands offered follow the rights of the network files.
        std::function<void(bool CanWrite, bool CanConfig, bool CanConfigLocal)> PoliciesChanged;
        // The password input: the typed text, empty when cancelled.
        std::function<QString(const QString &Caption, const QString &Prompt)> AskPassword;
        std::function<void()> SaveSettings;
    };
    THooks Hooks;

    // The handlers take their events; a handler assigned before stays and
    // runs after this one's.
    void Install(TMainFileEvents &Events);

    unsigned ConnectCount() const { return fConnectCount; }
    unsigned NetworkCount() const { return fNetworkCount; }
    bool Loading() const { return fLoading; }
    // The file whose password question was cancelled (no question comes for
    // it until it asks anew); null when none.
    TCustomQozFile *NeedPassword() const { return fNeedPassword; }
    // A file going away is forgotten.
    void ForgetFile(TCustomQozFile *File);

    void FileNetworkChange(TCustomQozFile *File, bool IsNetwork);
    void NetConnected(TCustomQozFile *File);
    void NetDisconnected(TCustomQozFile *File);
    void NetworkDoStats(TCustomQozFile *File, bool Value);
    void NetworkError(TCustomQozFile *File, int ErrorID);
    void NetworkFileStart(TCustomQozFile *File);
    void NetworkFileEnd(TCustomQozFile *File);
    void NetworkFileStateChange(TCustomQozFile *File);
    void NetworkPoliciesChanged(bool CanWrite, bool CanConfig, bool CanConfigLocal);
    void PasswordNeeded(TCustomQozFile *File, bool Retry, QString &Password);
    void PasswordFailed(TCustomQozFile *File);
    void PasswordSave();
    void CancelPassword(TCustomQozFile *File);
    // The server kept this program from changing the file: the user is told.
    void ChangeRefused(TCustomQozFile *File);

private:
    void Log(const QString &Text, int MsgType) const;
    void SetConnectCount(unsigned Value);

    unsigned fConnectCount = 0, fNetworkCount = 0;
    bool fLoading = false;
    // The incompatible-server box shows once per run.
    bool doNotCompatMsg = true;
    TCustomQozFile *fNeedPassword = nullptr;
};

} // namespace bvx
