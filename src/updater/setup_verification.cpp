#include "updater/setup_check.h"

namespace bvx
{

bool SetupIsGenuine(const QString &Path, const TSetupSigner &Signer, QString *Message)
{
    // Until the program's signature check is built in, nothing counts as
    // genuine: a setup that cannot be checked never runs.
    Q_UNUSED(Path);
    Q_UNUSED(Signer);
    if (Message)
        *Message = QStringLiteral("Signature check not available");
    return false;
}

} // namespace bvx
