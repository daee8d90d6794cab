#pragma once
// A mail program's profile for tests: profiles.ini, an empty prefs.js and
// address books kept as the mail program keeps them, one row per card
// property; and an account that sends to the local sink.
#include "integrations/mail_accounts.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace bvx::test
{

using TBookRows = std::vector<std::array<const char *, 3>>;

inline void WriteAddressBook(const QString &File, const TBookRows &Rows)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(File).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE properties (card TEXT, name TEXT, value TEXT);"
                           "CREATE TABLE lists (uid TEXT PRIMARY KEY, name TEXT, nickName TEXT, description TEXT);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO properties VALUES (?, ?, ?)", -1, &st, nullptr);
    for (const auto &r : Rows) {
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_text(st, i + 1, r[size_t(i)], -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The default profile's folder under Home, made with its files.
inline QString WriteMailProfile(const QString &Home)
{
    const QString profile = Home + "/.thunderbird/p.default";
    QDir().mkpath(profile);
    QFile ini(Home + "/.thunderbird/profiles.ini");
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n");
    QFile prefs(profile + "/prefs.js");
    if (prefs.open(QIODevice::WriteOnly))
        prefs.close();
    return profile;
}

// A sending account on the local sink, without TLS as its settings say.
inline TMailAccount SinkAccount(int Port, TMailSecurity Security = TMailSecurity::None)
{
    TMailAccount a;
    a.Key = "sink";
    a.Email = "ann@example.org";
    a.Name = "Ann Example";
    a.Host = "127.0.0.1";
    a.Port = Port;
    a.Security = Security;
    return a;
}

} // namespace bvx::test
