// The saved macro-variables file another process hands over.
#include "fuzz_target.h"

#include "macrodialogs/macro_vars_file.h"

#include <QFile>
#include <QTemporaryDir>

using namespace bvx;

// Writes the input to one file, reused by each run because the loader takes a path, and loads it
// after the inner scope has closed and flushed it.
BVX_FUZZ_TARGET
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vars.dat"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(reinterpret_cast<const char *>(Data), qint64(Size));
    }
    qint64 total = 0;
    fuzz::Refusable([&] {
        // Adding up the sizes uses both strings of each variable.
        LoadMacroVarsFile(path, [&](const QString &Name, const QString &Value) {
            total += Name.size() + Value.size();
        });
    });
    return 0;
}
