/*
 * Hands a downloaded setup to whoever can install it. The setup is opened first, then offered to
 * the service over its socket; only when the service does not accept it is the helper program
 * started with the path.
 */
#include "updater/update_request.h"

#include "updater/command_runner.h"
#include "updater/service_socket.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <unistd.h>


namespace bvx
{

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
    // O_NOFOLLOW refuses a setup path that is itself a symbolic link, although isFile above
    // follows links. O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(QFile::encodeName(SetupPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return TUpdateHandOver::None;
    // Starts as a refusal, so only an answer that really says saAccepted counts as taken.
    quint32 answer = saMalformed;
    const QString socket = o.ServiceSocket.isEmpty() ? DefaultServiceSocket() : o.ServiceSocket;
    const bool taken = QFileInfo::exists(socket) && SendInstallRequest(socket, fd, &answer) && answer == saAccepted;
    ::close(fd);
    if (taken)
        return TUpdateHandOver::Service;
    const QString helper = o.Helper.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/qozinst")
                                              : o.Helper;
    // The setup's folder is the program's update folder: the helper deletes
    // a setup that fails its check only there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces an inherited value: for /home/u/up/x.p7m the helper sees /home/u/up.
    env.insert(QStringLiteral("BREVANTIX_UPDATE_FOLDER"), QFileInfo(SetupPath).absolutePath());
    if (SpawnCommand({helper, SetupPath}, env.toStringList()) > 0)
        return TUpdateHandOver::Helper;
    return TUpdateHandOver::None;
}

bool InstallDownloadedUpdate(const QString &SetupPath)
{
    return HandOverUpdate(SetupPath) != TUpdateHandOver::None;
}

} // namespace bvx
