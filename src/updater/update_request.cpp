#include "updater/update_request.h"

#include "updater/command_runner.h"
#include "updater/service_socket.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace bvx
{

namespace
{

std::atomic<bool> gUpdateFolderKept{false};

} // namespace

TUpdateRequestOptions &UpdateRequestOptions()
{
    static TUpdateRequestOptions options;
    return options;
}

TUpdateHandOver HandOverUpdate(const QString &SetupPath)
{
    const TUpdateRequestOptions &o = UpdateRequestOptions();
    if (SetupPath.isEmpty() || !QFileInfo(SetupPath).isFile())
        return TUpdateHandOver::None;
    const int fd = ::open(QFile::encodeName(SetupPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return TUpdateHandOver::None;
    quint32 answer = saMalformed;
    const QString socket = o.ServiceSocket.isEmpty() ? DefaultServiceSocket() : o.ServiceSocket;
    const bool taken = QFileInfo::exists(socket) && SendInstallRequest(socket, fd, &answer) && answer == saAccepted;
    ::close(fd);
    if (taken)
        return TUpdateHandOver::Service;
    const QString helper = o.Helper.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/qozinst")
                                              : o.Helper;
    // The folder stays before the helper runs: it may find the program gone at once.
    KeepUpdateFolder(true);
    // The setup's folder is the program's update folder: the helper deletes
    // a setup that fails its check only there.
    QStringList env = QProcessEnvironment::systemEnvironment().toStringList();
    env << QStringLiteral("BREVANTIX_UPDATE_FOLDER=") + QFileInfo(SetupPath).absolutePath();
    if (SpawnCommand({helper, SetupPath}, env) > 0)
        return TUpdateHandOver::Helper;
    KeepUpdateFolder(false);
    return TUpdateHandOver::None;
}

bool InstallDownloadedUpdate(const QString &SetupPath)
{
    return HandOverUpdate(SetupPath) != TUpdateHandOver::None;
}

bool UpdateFolderKept() { return gUpdateFolderKept; }

void KeepUpdateFolder(bool Keep) { gUpdateFolderKept = Keep; }

} // namespace bvx
