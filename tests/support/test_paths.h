#pragma once
#include <QString>

namespace bvx::test {

// Folder of the small files in tests/fixtures.
QString FixturePath(const QString &name);

// Environment value or the fallback when unset.
QString EnvOr(const char *name, const QString &fallback = {});

} // namespace bvx::test
