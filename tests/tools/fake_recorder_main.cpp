// Stands in for the macro-recording tool in tests: notes its arguments, turns
// the value "x" of the values file beside the recording into "changed", and
// reports the end through the tool's named event.
#include "macrodialogs/macro_vars_file.h"
#include "platform/ipc/named_objects.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>

using namespace bvx;

// The version the program reads from the file.
extern const char kFakeRecorderInfo[];
const char kFakeRecorderInfo[] = "BVX-FILE-INFO:FileVersion=2.0.46\nFileDescription=Fake recorder\n";

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString run;
    QStringList args = app.arguments().mid(1);
    for (const QString &a : args)
        if (a.startsWith(QLatin1String("-run=")))
            run = a.mid(5);
    QFile log(run + QStringLiteral(".args"));
    if (log.open(QIODevice::WriteOnly))
        log.write(args.join(u'\n').toUtf8() + '\n' + QByteArray(kFakeRecorderInfo).left(0));
    log.close();
    const QFileInfo rec(run);
    const QString dat = rec.dir().filePath(rec.completeBaseName() + QStringLiteral(".dat"));
    QList<std::pair<QString, QString>> values;
    LoadMacroVarsFile(dat, [&](const QString &N, const QString &V) {
        values.append({N, N == QLatin1String("x") ? QStringLiteral("changed") : V});
    });
    SaveMacroVarsFile(dat, values);
    TNamedEvent done(QStringLiteral("Global\\SQErrEvent"), true);
    done.SetEvent();
    return 0;
}
