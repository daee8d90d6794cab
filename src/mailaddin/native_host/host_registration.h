#pragma once
// Registers the host with the mail client: a manifest naming the host's
// program and the one extension allowed to start it.

#include <QString>

namespace bvx
{

// The extension's id (its manifest's browser_specific_settings.gecko.id).
extern const char *const kMailExtensionId;
// The host's name, which the extension passes to connectNative.
extern const char *const kNativeHostName;

// Per-user registration is chosen by an ini file beside the program named
// like it (qozmsol.ini) with [CONFIG] PRIVILEGES=USER, in any case.
bool PerUserRegistration(const QString &ProgramPath);
// The manifest's folder: ~/.mozilla/native-messaging-hosts per user, else
// the machine-wide /usr/lib/mozilla/native-messaging-hosts.
QString ManifestFolder(bool PerUser);
QString ManifestText(const QString &ProgramPath);

// Writes (Register) or removes the manifest; per-user when chosen, falling
// back on the machine-wide folder when that fails. Error says what failed.
bool RegisterHost(const QString &ProgramPath, bool Register, QString &Error);

} // namespace bvx
