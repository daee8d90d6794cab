// The directory frame's user list when the directory server takes the
// connection and never answers: the list comes back empty, with a message,
// instead of holding the dialog.
#include "macrodialogs/source_frames.h"
#include "foundation/system_users.h"
#include "ui/dialog_windows.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <ldap.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using namespace bvx;

namespace
{
// The client library reads its LDAP* environment once, before its first
// call; the mechanism cannot be set later for the library's defaults. With
// EXTERNAL over a local socket the client sends its bind and waits for the
// answer (no credentials are asked for).
const bool kMechanismSet = [] {
    if (!std::getenv("LDAPSASL_MECH"))
        setenv("LDAPSASL_MECH", "EXTERNAL", 1);
    return true;
}();

// A local socket that is listened on and never accepted: the kernel takes
// the connection, nothing ever reads or answers.
class TSilentServer
{
public:
    explicit TSilentServer(const QString &Path)
    {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const QByteArray p = Path.toLocal8Bit();
        std::strncpy(a.sun_path, p.constData(), sizeof a.sun_path - 1);
        ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(fd, 8) == 0;
    }
    ~TSilentServer()
    {
        if (fd >= 0)
            close(fd);
    }
    bool ok = false;

private:
    int fd = -1;
};

// Points the library's default server elsewhere for one test.
class TDirectoryAt
{
public:
    explicit TDirectoryAt(const QByteArray &Uri)
    {
        ldap_get_option(nullptr, LDAP_OPT_URI, &saved);
        ldap_set_option(nullptr, LDAP_OPT_URI, Uri.constData());
    }
    ~TDirectoryAt()
    {
        ldap_set_option(nullptr, LDAP_OPT_URI, saved);
        ldap_memfree(saved);
    }

private:
    char *saved = nullptr;
};
} // namespace

TEST(DirectoryFrame, AServerThatDoesNotAnswerGivesAnEmptyListAndAMessage)
{
    ASSERT_TRUE(kMechanismSet);
    QTemporaryDir dir(QStringLiteral("/tmp/bvx-ldap-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("s"));
    TSilentServer server(path);
    ASSERT_TRUE(server.ok);
    TDirectoryAt at("ldapi://" + QUrl::toPercentEncoding(path));

    // The directory call itself: empty, with the library's reason.
    QString error;
    EXPECT_TRUE(GetDomainUsers(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    QStringList shown;
    SetMessageSink([&shown](QWidget *, const QString &Text, const QString &, int) {
        shown << Text;
        return IDOK;
    });
    TLDAPForm f;
    f.UserComboDropDown();
    SetMessageSink({});
    // Only "Current user" is offered, and the user is told why.
    EXPECT_EQ(f.UserCombo->count(), 1);
    EXPECT_EQ(f.UserCombo->currentIndex(), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(error)) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains(QLatin1String("%s"))) << shown[0].toStdString();
}
