#include "platform/ipc/single_instance.h"

#include "platform/ipc/named_objects.h"

#include <QFile>
#include <QLockFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace bvx
{

namespace
{

// The lock file of Name in the per-user folder; empty without that folder.
QString LockFilePath(const QString &Name)
{
    const QString folder = NamedObjectFolder();
    if (folder.isEmpty())
        return QString();
    QString n = Name;
    if (n.startsWith(QLatin1String("Global\\"), Qt::CaseInsensitive))
        n = n.mid(7);
    return folder + QLatin1Char('/') + n + QStringLiteral(".instance");
}

} // namespace

TSingleInstance::TSingleInstance(const QString &Name)
{
    const QString path = LockFilePath(Name);
    if (path.isEmpty())
        return;
    fLock = std::make_unique<QLockFile>(path);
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

bool TSingleInstance::HeldElsewhere(const QString &Name)
{
    const QString path = LockFilePath(Name);
    if (path.isEmpty())
        return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The owner holds a lock on the file for its whole life; a file left by
    // an ended owner carries none. The system's lock table says so without
    // anybody touching the file.
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray file = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(qulonglong(st.st_ino));
    for (const QByteArray &line : table.readAll().split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 13984 fe:00:10961485 0 EOF"; waiters ("->") hold nothing.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1] == "->" || f[5] != file)
            continue;
        if (f[4].toLongLong() != qint64(::getpid()))
            return true;
    }
    return false;
}

} // namespace bvx
