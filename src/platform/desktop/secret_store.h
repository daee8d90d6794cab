#pragma once
// The user's secrets (API keys): kept by the desktop's Secret Service when
// one is running on the session bus, else in a file only the user may read.

#include <QString>

namespace bvx
{

class TSecretStore
{
public:
    // FallbackFile: the file used without a Secret Service (mode 0600).
    explicit TSecretStore(QString FallbackFile);

    // Stores Secret under Name; an empty secret removes it. False when it
    // could not be kept.
    bool Store(const QString &Name, const QString &Secret);
    QString Lookup(const QString &Name) const;
    // Whether the Secret Service keeps the secrets.
    bool UsesSecretService() const { return fService; }

private:
    bool StoreInFile(const QString &Name, const QString &Secret);
    QString LookupInFile(const QString &Name) const;

    QString fFile;
    bool fService = false;
};

} // namespace bvx
