#pragma once
// Where the program's own settings are written and where their secrets
// (API keys, passwords) are kept instead of the settings file.

#include <QString>

namespace bvx
{

class TSecretStore;
struct TSettingsContext;

// The settings file the program writes: the one named on the command line,
// else the user's own.
QString OwnSettingsFile(const TSettingsContext &C);
// The secret store of the program's settings (entries of Service): the
// desktop's Secret Service, else a file only the user may read beside the
// settings file.
TSecretStore SettingsSecretStore(const TSettingsContext &C, const QString &Service = QString());

} // namespace bvx
