// A user's value from the directory: the signed-in directory service first,
// else the LDAP directory of the computer; and the adldap macro over it.
#include "foundation/dir_groups.h"
#include "foundation/errors.h"
#include "integrations/directory_signin.h"
#include "macros/data/data_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace bvx
{

namespace
{

void PauseWithEvents(int Ms)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, Ms);
    QThread::msleep(static_cast<unsigned long>(Ms));
    QCoreApplication::processEvents();
}

} // namespace

QString GetDirectoryUserValue(const QString &Attribute, const QString &UserId)
{
    QString result;
    const auto &port = DataMacroPorts().DirectorySignIn;
    TAzureAD *ad = port ? port() : nullptr;
    auto &st = MacroState();
    if (ad && ad->IsAuthorized()) {
        ad->GetUserValue(Attribute, nullptr, UserId);
        QElapsedTimer clock;
        clock.start();
        while (ad->Working() && clock.elapsed() < 5000 && !st.MacroTasksClosing)
            PauseWithEvents(100);
        if (!st.MacroTasksClosing)
            PauseWithEvents(50);
        result = ad->LastQueryResult();
    }
    if (result.isEmpty() && !st.MacroTasksClosing)
        result = MakeLDAPPath(Attribute, UserId);
    return result;
}

bool HandleAdLdapMacro(const QString &P)
{
    MacroResult.clear();
    if (P.trimmed().isEmpty())
        return true;
    QString attribute = P, user;
    const qsizetype at = P.indexOf(u" -user "_qs, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        attribute = P.left(at);
        user = P.mid(at + 7);
    }
    try {
        MacroResult = GetDirectoryUserValue(attribute.trimmed(), user.trimmed());
    } catch (const std::exception &e) {
        MacroError = kMacroErrDirectory;
        MacroErrorDetail = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace bvx
