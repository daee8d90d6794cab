/*
 * Resolves fixture names against the folder in BVX_FIXTURES, else the compiled-in one; a variable
 * set to nothing counts as unset.
 */
#include "support/test_paths.h"

#include <QDir>

namespace bvx::test {

QString FixturePath(const QString &name)
{
    return QDir(EnvOr("BVX_FIXTURES", QStringLiteral(BVX_FIXTURES_DIR))).filePath(name);
}

QString EnvOr(const char *name, const QString &fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}

} // namespace bvx::test
