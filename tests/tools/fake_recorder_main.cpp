// Stands in for the macro-recording tool in tests: notes its arguments, turns
// the value "x" of the values file beside the recording into "changed", and
// reports the end through the tool's named event. Started to record
// ("-exportpath=" given), it writes a recording into that folder, notes its
// arguments there and reports the recording's path in "RecordedFile.txt".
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
    QString run, exportPath;
    QStringList args = app.arguments().mid(1);
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("-run=")))
            run = a.mid(5);
        if (a.startsWith(QLatin1String("-exportpath=")))
            exportPath = a.mid(12).remove(u'"');
    }
    if (!exportPath.isEmpty()) {
        const QDir dir(exportPath);
        QFile argsFile(dir.filePath(QStringLiteral("recorder.args")));
        if (argsFile.open(QIODevice::WriteOnly))
            argsFile.write(args.join(u'\n').toUtf8() + '\n');
        const QString recording = dir.filePath(QStringLiteral("Recorded macro.sqx"));
        QFile rec(recording);
        if (rec.open(QIODevice::WriteOnly))
            rec.write("recorded keys\n");
        rec.close();
        QFile report(dir.filePath(QStringLiteral("RecordedFile.txt")));
        if (report.open(QIODevice::WriteOnly))
            report.write(recording.toUtf8() + '\n');
        return 0;
    }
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
