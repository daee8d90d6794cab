#pragma once
// The user's secrets (API keys, sign-in tokens, passwords): kept by the
// desktop's Secret Service when one is running on the session bus, else in a
// file only the user may read. Each entry is found by the service it belongs
// to and its name; secrets are never logged here.

#include <QString>

#include <functional>

namespace bvx
{

class TSecretStore
{
public:
    // FallbackFile: the file used without a Secret Service (mode 0600).
    // Service: the part of the program whose secrets these are ("AzureAD",
    // "Mail"); empty for the program-wide ones (the AI keys).
    explicit TSecretStore(QString FallbackFile, QString Service = QString());

    // Stores Secret under Name; an empty secret removes it. False when it
    // could not be kept.
    bool Store(const QString &Name, const QString &Secret);
    QString Lookup(const QString &Name) const;
    // Removes the entry; true when none is left.
    bool Clear(const QString &Name) { return Store(Name, QString()); }
    // Whether the Secret Service keeps the secrets.
    bool UsesSecretService() const { return fService; }
    QString FallbackFile() const { return fFile; }
    QString Service() const { return fServiceName; }

    // Told (with the file's path) whenever a secret is written to or read
    // from the plain fallback file, so that the user can be shown that the
    // secrets are kept unencrypted there. One for the whole program.
    static void SetPlainFileNotice(std::function<void(const QString &File)> Notice);

private:
    bool StoreInFile(const QString &Name, const QString &Secret);
    QString LookupInFile(const QString &Name) const;
    // Name of the entry in the fallback file.
    QString FileKey(const QString &Name) const;

    QString fFile;
    QString fServiceName;
    bool fService = false;
};

} // namespace bvx
