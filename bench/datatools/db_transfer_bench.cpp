// Whole-database transfers against the plain statements they are built on:
// the merge of a phrase database into a folder (identity matching, name
// mapping, re-identification, orphan check) against one ATTACH and an
// INSERT ... SELECT per table, and the keyed export of every item against
// the same copy in the other direction. Ratios are read against the
// baseline of the same run.
#include "datatools/database_export.h"
#include "datatools/database_import.h"
#include "datatools/migration_package.h"

#include "database/any_db_data.h"
#include "database/db_backend.h"
#include "database/sqlite_functions.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

using namespace bvx;

namespace
{

QTemporaryDir &Dir()
{
    static QTemporaryDir d;
    return d;
}

int Open(TAnyDBData &DB, const QString &Path)
{
    return DB.OpenPhrasesDatabase(Path, QStringLiteral("bench"), QString(), false, dtSQLite, true, true, {}, QString(),
                                  QString(), QString(), false);
}

QString RootOf(TAnyDBData &DB)
{
    TDBResult r;
    DB.Database.Execute(QStringLiteral("SELECT id FROM data WHERE pid IS NULL"), {}, &r);
    return r.Rows.at(0).at(0).toString();
}

// A phrase database of Items items: folders of 100 phrases each.
QString Source(int Items)
{
    const QString path = Dir().filePath(QStringLiteral("source%1.qozdb").arg(Items));
    if (QFile::exists(path))
        return path;
    TAnyDBData db;
    Open(db, path);
    const QString root = RootOf(db);
    db.Database.StartTransaction({});
    std::vector<std::vector<QVariant>> folders, phrases, texts;
    QString folder;
    for (int i = 0; i < Items; ++i) {
        const QString id = NewGUIDText();
        if (i % 100 == 0) {
            folder = id;
            folders.push_back({id, root, i / 100, QStringLiteral("Folder %1").arg(i / 100)});
            continue;
        }
        phrases.push_back({id, folder, i % 100, QStringLiteral("Phrase %1").arg(i)});
        texts.push_back({id, QStringLiteral("Text of phrase %1 with some words in it").arg(i)});
    }
    qint64 n = 0;
    db.Database.ExecuteArray(QStringLiteral("INSERT INTO data (id, pid, pos, datatype, \"desc\") VALUES (:i, :p, :o, 3, :d)"),
                             folders, &n);
    std::vector<std::vector<QVariant>> folderRows;
    for (const auto &f : folders)
        folderRows.push_back({f[0]});
    db.Database.ExecuteArray(QStringLiteral("INSERT INTO folders (id) VALUES (:i)"), folderRows, &n);
    db.Database.ExecuteArray(QStringLiteral("INSERT INTO data (id, pid, pos, datatype, \"desc\") VALUES (:i, :p, :o, 4, :d)"),
                             phrases, &n);
    db.Database.ExecuteArray(QStringLiteral("INSERT INTO phrases (id, lid, plain) VALUES (:i, 1, :t)"), texts, &n);
    db.Database.Commit();
    db.Database.Close();
    return path;
}

// A fresh empty target each iteration (outside the timing).
struct TTarget {
    TAnyDBData DB;
    QString Root;
    explicit TTarget(int N)
    {
        const QString path = Dir().filePath(QStringLiteral("target%1.qozdb").arg(N));
        QFile::remove(path);
        Open(DB, path);
        Root = RootOf(DB);
    }
};

void BM_LocalImport(benchmark::State &State)
{
    const QString source = Source(int(State.range(0)));
    int n = 0;
    for (auto _ : State) {
        State.PauseTiming();
        TTarget t(n++);
        TDBImportRequest r;
        r.FileName = source;
        r.TargetID = t.Root;
        r.Position = 0;
        r.UserName = QStringLiteral("bench");
        State.ResumeTiming();
        const TDBImportResult res = ImportPhraseDatabaseRows(t.DB, r);
        if (res.Status != TDBImportResult::Imported)
            State.SkipWithError("import failed");
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Baseline: one ATTACH and a plain copy of the same tables.
void BM_PlainAttachCopy(benchmark::State &State)
{
    const QString source = Source(int(State.range(0)));
    int n = 0;
    for (auto _ : State) {
        State.PauseTiming();
        TTarget t(n++);
        State.ResumeTiming();
        t.DB.AttachSQLiteDatabase(source, QStringLiteral("impdb"), QString());
        TDBResult r;
        t.DB.Database.ExecuteRaw(QStringLiteral("PRAGMA foreign_keys = 0"));
        t.DB.Database.StartTransaction({});
        t.DB.Database.Execute(QStringLiteral("INSERT INTO data (id, pid, pos, datatype, \"desc\") SELECT id, "
                                             "CASE WHEN pid = (SELECT id FROM impdb.data WHERE pid IS NULL) THEN :t "
                                             "ELSE pid END, pos, datatype, \"desc\" FROM impdb.data WHERE pid IS NOT NULL"),
                              {{QStringLiteral("t"), t.Root}}, &r);
        t.DB.Database.ExecuteRaw(QStringLiteral("INSERT INTO folders SELECT * FROM impdb.folders"));
        t.DB.Database.ExecuteRaw(QStringLiteral("INSERT INTO phrases SELECT * FROM impdb.phrases"));
        t.DB.Database.Commit();
        t.DB.DetachSQLiteDatabase(QStringLiteral("impdb"));
        t.DB.Database.ExecuteRaw(QStringLiteral("PRAGMA foreign_keys = 1"));
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_KeyedExport(benchmark::State &State)
{
    TAnyDBData db;
    Open(db, Source(int(State.range(0))));
    TDBExportRequest r;
    r.RootID = RootOf(db);
    TDBResult top;
    db.Database.Execute(QStringLiteral("SELECT id FROM data WHERE pid = :r"), {{QStringLiteral("r"), r.RootID}}, &top);
    for (const auto &row : top.Rows)
        r.ItemIDs << row[0].toString();
    int n = 0;
    for (auto _ : State) {
        r.FileName = Dir().filePath(QStringLiteral("export%1.qozdb").arg(n++));
        const TDBExportResult res = ExportPhraseDatabaseRows(db, r);
        if (!res.Ok)
            State.SkipWithError("export failed");
        State.PauseTiming();
        QFile::remove(r.FileName);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// The peak resident set size of the process so far, in KiB; ResetPeak
// starts the count again from what is resident now.
qint64 PeakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A migration package of State.range(0) MB of phrase files (eight files of
// bytes that do not compress), written and restored: the files travel
// through the archive in pieces, so the peak memory stays near where it
// started. Counters: the peak above the start in MB for each direction.
void BM_MigrationStreamed(benchmark::State &State)
{
    const qint64 total = State.range(0) << 20;
    const QString old = Dir().filePath(QStringLiteral("mig-old/"));
    QDir().mkpath(old);
    TMigrationSource src;
    src.Folders = {old, old, old, {}};
    src.Version = 16005001;
    QFile config(old + QStringLiteral("config.xml"));
    config.open(QIODevice::WriteOnly);
    QString list;
    for (int i = 0; i < 8; ++i) {
        const QString path = old + QStringLiteral("file%1.qozdb").arg(i);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 done = 0; done < total / 8; done += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            f.write(block);
        }
        src.PhraseFiles << path;
        list += QStringLiteral("<file><sql>12|") + path + QStringLiteral("</sql></file>");
    }
    config.write(("<xml>\r<qozconfig>\r<PhraseFile><Data><phrases>" + list +
                  "</phrases></Data></PhraseFile>\r</qozconfig>\r</xml>")
                     .toUtf8());
    config.close();
    src.ConfigFile = config.fileName();
    const QString package = Dir().filePath(QStringLiteral("mig.qozmigration"));
    double writePeak = 0, readPeak = 0;
    int n = 0;
    for (auto _ : State) {
        ResetPeak();
        const qint64 start = PeakKiB();
        QString error;
        if (!WriteMigrationPackage(package, src, error))
            State.SkipWithError("package not written");
        writePeak = double(PeakKiB() - start) / 1024;
        const QString here = Dir().filePath(QStringLiteral("mig-new%1/").arg(n++));
        ResetPeak();
        const qint64 start2 = PeakKiB();
        const TMigrationResult r = RestoreMigrationPackage(package, {here, here, here, {}}, {});
        if (!r.Restored)
            State.SkipWithError("package not restored");
        readPeak = double(PeakKiB() - start2) / 1024;
        State.PauseTiming();
        QDir(here).removeRecursively();
        State.ResumeTiming();
    }
    State.counters["write_peak_MB"] = writePeak;
    State.counters["restore_peak_MB"] = readPeak;
    // The whole process's peak, for a check of the two above.
    State.counters["process_peak_MB"] = double(PeakKiB()) / 1024;
    State.SetBytesProcessed(State.iterations() * total * 2);
}

BENCHMARK(BM_PlainAttachCopy)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LocalImport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeyedExport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MigrationStreamed)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
