#pragma once
// The program's install step: a downloaded, checked setup goes to the update
// service when it runs (the open file is handed over, so the service never
// trusts a path of ours), else to the installer helper qozinst, which closes
// the program and installs the setup after checking it again.

#include <QString>

namespace bvx
{

enum class TUpdateHandOver { None, Service, Helper };

struct TUpdateRequestOptions {
    QString ServiceSocket; // empty: the service's default socket
    QString Helper;        // empty: qozinst beside the program
};

// Where the install step sends setups; tests point it elsewhere.
TUpdateRequestOptions &UpdateRequestOptions();

// Hands SetupPath over for installation; the program should end itself
// afterwards. None when neither the service nor the helper took it.
TUpdateHandOver HandOverUpdate(const QString &SetupPath);

// The same as a yes or no: true when the setup was handed over.
bool InstallDownloadedUpdate(const QString &SetupPath);

// True once a setup went to the helper: it reads the setup from the update
// folder after the program ended, so the program must not remove that
// folder when it closes.
bool UpdateFolderKept();
void KeepUpdateFolder(bool Keep);

} // namespace bvx
