#include "platform/ipc/single_instance.h"

#include "platform/ipc/named_objects.h"

#include <QLockFile>

namespace bvx
{

TSingleInstance::TSingleInstance(const QString &Name)
{
    const QString folder = NamedObjectFolder();
    if (folder.isEmpty())
        return;
    QString n = Name;
    if (n.startsWith(QLatin1String("Global\\"), Qt::CaseInsensitive))
        n = n.mid(7);
    fLock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + n + QStringLiteral(".instance"));
    fLock->setStaleLockTime(0); // only a dead owner makes the lock stale
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Acquire()
{
    if (!fLock)
        return false;
    if (!fOwned)
        fOwned = fLock->tryLock(0);
    return fOwned;
}

} // namespace bvx
