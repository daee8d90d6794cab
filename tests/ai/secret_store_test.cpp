// The secret store without a Secret Service: a file only the user may read,
// each name kept apart, an empty secret removing its entry.
#include "macros/qstring_print.h"
#include "platform/desktop/secret_store.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

TEST(SecretStoreFile, KeysKeptApartInAPrivateFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"conf/secrets"_qs);
    TSecretStore store(file);
    if (store.UsesSecretService())
        GTEST_SKIP() << "a Secret Service runs on this session bus";
    // Each use of the plain file is told, for the user's notice; a lookup
    // that finds nothing and a removal are not.
    QStringList told;
    TSecretStore::SetPlainFileNotice([&](const QString &f) { told << f; });
    EXPECT_TRUE(store.Lookup(u"OpenAIAPIKey"_qs).isEmpty());
    EXPECT_TRUE(told.isEmpty());
    ASSERT_TRUE(store.Store(u"OpenAIAPIKey"_qs, u"sk-one \u00e9"_qs));
    EXPECT_EQ(told, QStringList{file});
    ASSERT_TRUE(store.Store(u"DeeplAPIKey"_qs, u"dl-two"_qs));
    ASSERT_TRUE(store.Store(u"OpenAIAPIKey"_qs, u"sk-three"_qs));
    // Read and written by the owner, nothing for group and others.
    EXPECT_EQ(QFile(file).permissions() & 0x6077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const TSecretStore again(file);
    EXPECT_EQ(again.Lookup(u"OpenAIAPIKey"_qs), u"sk-three"_qs);
    EXPECT_EQ(again.Lookup(u"DeeplAPIKey"_qs), u"dl-two"_qs);
    ASSERT_TRUE(store.Store(u"OpenAIAPIKey"_qs, QString()));
    EXPECT_TRUE(again.Lookup(u"OpenAIAPIKey"_qs).isEmpty());
    EXPECT_EQ(again.Lookup(u"DeeplAPIKey"_qs), u"dl-two"_qs);
    told.clear();
    ASSERT_TRUE(store.Store(u"DeeplAPIKey"_qs, QString()));
    EXPECT_TRUE(told.isEmpty());
    TSecretStore::SetPlainFileNotice(nullptr);
}

TEST(SecretStoreFile, WhatACutShortSaveLeftGoesWhenTheStoreIsMade)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"secrets"_qs);
    {
        TSecretStore store(file);
        if (store.UsesSecretService())
            GTEST_SKIP() << "a Secret Service runs on this session bus";
        ASSERT_TRUE(store.Store(u"DeeplAPIKey"_qs, u"dl-two"_qs));
    }
    // A save's temporary file beside the file holds the secrets as well: it
    // goes; a name of small letters alone may be the user's own and stays.
    const struct {
        const char *Suffix;
        bool Goes;
    } beside[] = {{".Ab3xYz", true}, {".0q9W2e", true}, {".backup", false}};
    for (const auto &b : beside) {
        QFile f(file + QLatin1String(b.Suffix));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ZGwtdHdv");
    }
    const TSecretStore again(file);
    EXPECT_EQ(again.Lookup(u"DeeplAPIKey"_qs), u"dl-two"_qs);
    for (const auto &b : beside)
        EXPECT_EQ(QFile::exists(file + QLatin1String(b.Suffix)), !b.Goes) << b.Suffix;
}
