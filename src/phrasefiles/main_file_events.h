#pragma once
// Events the phrase model sends to the user interface. The main window
// assigns the handlers; an unassigned event is a no-op.

#include <QString>

#include <functional>

namespace bvx {

class TCustomQozData;
class TCustomQozFile;

using TDataEvent = std::function<void(TCustomQozData *Data)>;
using TNetworkEvent = std::function<void(TCustomQozFile *NetworkFile)>;
using TNetworkBoolEvent = std::function<void(TCustomQozFile *NetworkFile, bool Value)>;
using TNetworkFileSizeEvent = std::function<void(TCustomQozFile *NetworkFile, int Size)>;
using TNetworkErrorEvent = std::function<void(TCustomQozFile *NetworkFile, int ErrorID)>;
using TNetworkVersionStatusEvent = std::function<void(TCustomQozFile *NetworkFile, int StatusID)>;
using TNetworkPoliciesEvent = std::function<void(bool CanWrite, bool CanConfig, bool CanConfigLocal)>;
using TPasswordkEvent =
    std::function<void(TCustomQozFile *NetworkFile, bool LastWasWrong, QString &NewPassword)>;
using TExtendedDeleteEvent = std::function<void(int eType, TCustomQozFile *AFile)>;
using TLocationChangedEvent = std::function<void(TCustomQozFile *AFile, const QString &OldPath,
                                                 const QString &NewPath, bool &ShouldSave)>;
using TLogEvent = std::function<void(const QString &Msg, int ExceptionNumber)>;

struct TMainFileEvents {
    // Files and loading
    TNetworkEvent OnStartLoad, OnEndLoad;
    TDataEvent OnLevelschanged;
    TNetworkEvent OnStartSave, OnEndSave;
    TNetworkEvent OnStartSync, OnEndSync;
    TNetworkBoolEvent OnFileModified;
    TDataEvent OnDataUpdated, OnUpdateDataUI;
    TNetworkEvent OnClearFileBegin, OnClearFileEnd;
    TLocationChangedEvent OnFileLocationChanged;
    TNetworkBoolEvent OnFileNetworkChange;
    TNetworkEvent OnVarsChanged;
    TExtendedDeleteEvent OnExtendedCreate, OnExtendedDeleted;
    TDataEvent OnPhraseDataSaved, OnTemplatesChanged, OnCountChange, OnDeleteNode, OnFreeData;
    // A toolbar hidden for the active application would have been shown for
    // the first time (Data = the main file).
    TDataEvent OnToolRestricted;
    TLogEvent OnLog;
    // Network files
    TNetworkEvent OnNetworkConnected, OnNetworkDisconnected;
    TNetworkEvent OnNetworkFileStart, OnNetworkFileEnd;
    TNetworkFileSizeEvent OnNetworkFileSize;
    TNetworkEvent OnNetworkFileStateChange;
    TNetworkBoolEvent OnNetworkBusyChange, OnNetworkDoStats;
    TNetworkErrorEvent OnNetworkError;
    TNetworkVersionStatusEvent OnNetworkVersionStatus;
    TNetworkPoliciesEvent OnNetworkPoliciesChanged;
    TPasswordkEvent OnPasswordNeeded;
    TNetworkEvent OnPasswordFailed, OnCancelPassword;
    // The server of a network file did not let this program change the file
    // (another program holds the right, or no answer came): the change was
    // not made.
    TNetworkEvent OnChangeRefused;
};

// Calls an event when it is assigned.
template <class F, class... A> inline void Fire(const F &event, A &&...args)
{
    if (event)
        event(std::forward<A>(args)...);
}

} // namespace bvx
