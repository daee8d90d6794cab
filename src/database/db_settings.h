#pragma once
// Settings of the database layer, filled by the main window from the settings
// file; the values here are the defaults.

#include <QString>

#include <atomic>

namespace bvx {

// Section "Network": login time-out in seconds (default 3) and the high
// latency switch (larger fetch batches).
extern std::atomic<int> SQLLoginTimeout;
extern std::atomic<bool> SQLHighLatency;
// Section "Network": require TLS with a verified certificate on connections
// to MariaDB, Firebird and MS SQL servers (default off).
extern std::atomic<bool> SQLRequireTLS;

// The key prefix of local databases (18 characters) and the password of the
// shared client login (12 characters): the shared secrets in use.
QString DBKeyPrefix();
QString SQLClientPassword();
// The password of the shared administrator login (12 characters).
QString SQLAdminPassword();

// The client and administrator login names of shared databases.
QString SQLClientLogin();
QString SQLAdminLogin();

} // namespace bvx
