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
// afterwards. None when neither the service nor the helper took it. The
// helper reads the setup after the program ended: the program must then
// keep its update folder.
TUpdateHandOver HandOverUpdate(const QString &SetupPath);

// The same as a yes or no: true when the setup was handed over.
bool InstallDownloadedUpdate(const QString &SetupPath);

} // namespace bvx
