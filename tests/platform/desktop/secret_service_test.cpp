// The secret store with the desktop's Secret Service (gnome-keyring on a
// private bus): entries kept apart by service and name, cleared again, and
// never written to the fallback file; a copy once kept in that file leaves
// it. Without gnome-keyring the store falls back to the file, and says so.
#include "platform/desktop/secret_store.h"
#include "support/secret_service.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

QByteArray FileText(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SecretService, EntriesByServiceAndNameStayOutOfTheFile)
{
    test::TPrivateSecretService &service = test::TestKeyring();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secrets"));
    TSecretStore signIn(file, QStringLiteral("AzureAD"));
    TSecretStore mail(file, QStringLiteral("Mail"));
    TSecretStore program(file);
    if (!service.Running()) {
        // Said so: the file store stands in, tested in its own test.
        EXPECT_FALSE(signIn.UsesSecretService());
        GTEST_SKIP() << "no Secret Service could be started (gnome-keyring-daemon): the secrets go "
                        "to the owner-only file";
    }
    ASSERT_TRUE(signIn.UsesSecretService());
    ASSERT_TRUE(signIn.Store(QStringLiteral("AccToken"), QStringLiteral("sign-in token \u00e9")));
    ASSERT_TRUE(mail.Store(QStringLiteral("AccToken"), QStringLiteral("mail token")));
    ASSERT_TRUE(program.Store(QStringLiteral("OpenAIAPIKey"), QStringLiteral("sk-key")));
    EXPECT_EQ(signIn.Lookup(QStringLiteral("AccToken")), QStringLiteral("sign-in token \u00e9"));
    EXPECT_EQ(mail.Lookup(QStringLiteral("AccToken")), QStringLiteral("mail token"));
    EXPECT_EQ(program.Lookup(QStringLiteral("OpenAIAPIKey")), QStringLiteral("sk-key"));
    EXPECT_TRUE(mail.Lookup(QStringLiteral("OpenAIAPIKey")).isEmpty());
    // Replaced, not added.
    ASSERT_TRUE(signIn.Store(QStringLiteral("AccToken"), QStringLiteral("second")));
    EXPECT_EQ(TSecretStore(file, QStringLiteral("AzureAD")).Lookup(QStringLiteral("AccToken")),
              QStringLiteral("second"));
    ASSERT_TRUE(signIn.Clear(QStringLiteral("AccToken")));
    EXPECT_TRUE(signIn.Lookup(QStringLiteral("AccToken")).isEmpty());
    EXPECT_EQ(mail.Lookup(QStringLiteral("AccToken")), QStringLiteral("mail token"));
    const QByteArray text = FileText(file);
    EXPECT_FALSE(text.contains(QByteArray("mail token").toBase64()));
    EXPECT_FALSE(text.contains(QByteArray("sk-key").toBase64()));
}

TEST(SecretService, ACopyInTheFileMovesIntoTheService)
{
    test::TPrivateSecretService &service = test::TestKeyring();
    if (!service.Running())
        GTEST_SKIP() << "no Secret Service could be started (gnome-keyring-daemon): the secrets go "
                        "to the owner-only file";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secrets"));
    // The file as a run without the service left it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("AzureAD/RefreshToken").toBase64() + ' ' +
            QByteArray("kept in the file").toBase64() + '\n');
    f.close();
    TSecretStore store(file, QStringLiteral("AzureAD"));
    ASSERT_TRUE(store.UsesSecretService());
    // Still found while the service has none.
    EXPECT_EQ(store.Lookup(QStringLiteral("RefreshToken")), QStringLiteral("kept in the file"));
    ASSERT_TRUE(store.Store(QStringLiteral("RefreshToken"), QStringLiteral("in the service")));
    EXPECT_FALSE(FileText(file).contains(QByteArray("kept in the file").toBase64()));
    EXPECT_EQ(store.Lookup(QStringLiteral("RefreshToken")), QStringLiteral("in the service"));
}
