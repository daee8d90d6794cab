// The program side of the kill trials: in the folder given, reads the store
// of a kind with the program's reader and says which state it holds, then
// writes states one after the other, each reported once its save returned:
//
//   bvx_kill_saver KIND FOLDER [--check]
//
//   loaded none | loaded N | corrupt REASON     (first line)
//   window                                       (a save's temporary file made,
//                                                 or its transaction begun)
//   window-end                                   (its rename or commit done)
//   saved N                                      (after each save)
//
// The test kills it with SIGKILL at any moment and runs it again. KIND is
// qzp, cache, backup, config, macrovars, secrets, sqlite or lastused.
#include "phrasefiles/file_fixture.h"

#include "database/any_db_data.h"
#include "foundation/durable_save.h"
#include "foundation/xml_config_file.h"
#include "macrodialogs/macro_vars_file.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/db_file_store.h"
#include "platform/desktop/secret_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

using namespace bvx;
using namespace bvx::test;

namespace
{

// Phrases of the archive kinds and nodes of the database at state 0.
constexpr int kStoreSize = 5000;

[[noreturn]] void Corrupt(const QString &Reason)
{
    std::printf("corrupt %s\n", qPrintable(Reason));
    std::fflush(stdout);
    std::_Exit(3);
}

// The write window of a save as the test sees it.
void ReportWindow(bool Entered)
{
    std::fputs(Entered ? "window\n" : "window-end\n", stdout);
    std::fflush(stdout);
}

void Report(const char *What, long long State)
{
    std::printf("%s %lld\n", What, State);
    std::fflush(stdout);
}

// What a start found: a state, or (below 0) no store yet.
void ReportLoaded(long long State)
{
    if (State < 0) {
        std::printf("loaded none\n");
        std::fflush(stdout);
    } else {
        Report("loaded", State);
    }
}

// ----------------------------------------------------------- phrase archives
// State k: phrase 0 is described "state k"; phrase j >= 1 is described
// "phrase j" until the last state k' <= k with (k' - 1) % (kStoreSize - 1) == j - 1
// renamed it "phrase j state k'". One rename per save, the whole file written.

QString ExpectedPhrase(int j, long long k)
{
    if (j == 0)
        return QStringLiteral("state %1").arg(k);
    const long long period = kStoreSize - 1;
    long long last = k - ((k - j) % period + period) % period;
    if (last < 1)
        return QStringLiteral("phrase %1").arg(j);
    return QStringLiteral("phrase %1 state %2").arg(j).arg(last);
}

std::vector<TCustomQozData *> Phrases(TQozFile *F)
{
    // The phrases, not the folders the file keeps for itself (its trash).
    std::vector<TCustomQozData *> out;
    for (TCustomQozData *n = F->FirstChild(); n; n = n->NextData())
        if (n->DataType() == dtPhrase)
            out.push_back(n);
    return out;
}

long long CheckPhrases(TQozFile *F)
{
    const std::vector<TCustomQozData *> p = Phrases(F);
    if (int(p.size()) != kStoreSize)
        Corrupt(QStringLiteral("%1 phrases").arg(p.size()));
    static const QRegularExpression state(QStringLiteral("^state (\\d+)$"));
    const auto m = state.match(p[0]->Description());
    if (!m.hasMatch())
        Corrupt(QStringLiteral("first phrase \"%1\"").arg(p[0]->Description()));
    const long long k = m.captured(1).toLongLong();
    for (int j = 0; j < kStoreSize; ++j) {
        if (p[j]->Description() != ExpectedPhrase(j, k))
            Corrupt(QStringLiteral("state %1 mixed: phrase %2 is \"%3\"")
                        .arg(k)
                        .arg(j)
                        .arg(p[j]->Description()));
    }
    return k;
}

void FillPhrases(TQozFile *F)
{
    for (int j = 0; j < kStoreSize; ++j)
        FileFixture::AddPhrase(F, ExpectedPhrase(j, 0), QStringLiteral("text of phrase %1").arg(j));
}

void StepPhrases(TQozFile *F, long long k)
{
    const std::vector<TCustomQozData *> p = Phrases(F);
    p[0]->SetDescription(ExpectedPhrase(0, k));
    const int j = int((k - 1) % (kStoreSize - 1)) + 1;
    p[j]->SetDescription(ExpectedPhrase(j, k));
    F->SetModified(true);
}

int RunArchive(const QString &Folder, bool Cache, bool CheckOnly)
{
    FileFixture fx;
    FileServices().DataFolder = Folder + QStringLiteral("/data/");
    QDir().mkpath(FileServices().DataFolder);
    TQozFile *f = fx.NewFile();
    QString path;
    if (Cache) {
        f->SetLocation(QStringLiteral("http://127.0.0.1:9/phrases.qzp"), ftURL, true, false);
        path = f->CachePath();
    } else {
        path = Folder + QStringLiteral("/phrases.qzp");
        f->SetLocationPath(path);
    }
    long long k = 0;
    if (QFileInfo::exists(path)) {
        // A cache copy is read as the program reads copies from outside; the
        // file may have read it already when its location was set.
        const bool ok = !Cache || !Phrases(f).empty()
                            ? (Cache || f->LoadFile())
                            : f->LoadFromArchiveBytes(FileFixture::ReadAll(path), true);
        if (!ok || !fx.boxes.isEmpty())
            Corrupt(QStringLiteral("does not load: ") + fx.boxes.join(QLatin1Char('/')));
        k = CheckPhrases(f);
        if (Cache) {
            TQozFile *reader = fx.NewFile(QStringLiteral("Reader"));
            if (!reader->LoadFromArchiveBytes(FileFixture::ReadAll(path), true))
                Corrupt(QStringLiteral("the copy does not load"));
            if (CheckPhrases(reader) != k)
                Corrupt(QStringLiteral("two reads of the copy differ"));
            reader->Delete(true);
        }
    } else {
        FillPhrases(f);
        k = -1;
    }
    ReportLoaded(k);
    if (CheckOnly)
        return 0;
    for (;;) {
        ++k;
        if (k > 0)
            StepPhrases(f, k);
        if (Cache)
            f->SaveCacheFile();
        else if (!f->SaveFile())
            Corrupt(QStringLiteral("save failed"));
        if (!fx.boxes.isEmpty())
            Corrupt(QStringLiteral("save reported ") + fx.boxes.join(QLatin1Char('/')));
        Report("saved", k);
    }
}

// ---------------------------------------------------------------- backups
// The phrase archive of the kinds above with the program's backups made after
// each save (three kept). The store is the backup folder: every backup in it
// reads whole, and the newest state among them is what a restore gives. A
// run goes on from that state.

constexpr int kBackupsKept = 3;

int RunBackups(const QString &Folder, bool CheckOnly)
{
    FileFixture fx;
    FileServices().DataFolder = Folder + QStringLiteral("/data/");
    FileServices().BackupRoot = Folder + QStringLiteral("/backups");
    FileServices().BackupCount = kBackupsKept;
    QDir().mkpath(FileServices().DataFolder);
    const QString path = Folder + QStringLiteral("/phrases.qzp");
    TQozFile *f = fx.NewFile();
    f->SetLocationPath(path);
    long long k = -1;
    QString newest;
    QDirIterator it(f->GetBackupPath(), {QStringLiteral("*.bak")}, QDir::Files);
    int backups = 0;
    while (it.hasNext()) {
        const QString b = it.next();
        ++backups;
        TQozFile *reader = fx.NewFile(QStringLiteral("Reader"));
        if (!reader->LoadFromArchiveBytes(FileFixture::ReadAll(b), true) || !fx.boxes.isEmpty())
            Corrupt(QStringLiteral("backup %1 does not load").arg(QFileInfo(b).fileName()));
        const long long s = CheckPhrases(reader);
        if (s > k) {
            k = s;
            newest = b;
        }
        reader->Delete(true);
    }
    if (backups > kBackupsKept)
        Corrupt(QStringLiteral("%1 backups kept").arg(backups));
    if (k >= 0) {
        // The newest backup restored: the file goes on from it.
        QFile::remove(path);
        if (!QFile::copy(newest, path) || !f->LoadFile() || !fx.boxes.isEmpty())
            Corrupt(QStringLiteral("the newest backup does not restore"));
        if (CheckPhrases(f) != k)
            Corrupt(QStringLiteral("the restored file differs from its backup"));
    } else {
        FillPhrases(f);
    }
    ReportLoaded(k);
    if (CheckOnly)
        return 0;
    for (;;) {
        ++k;
        if (k > 0)
            StepPhrases(f, k);
        if (!f->SaveFile() || !f->MakeBackup())
            Corrupt(QStringLiteral("save or backup failed"));
        if (!fx.boxes.isEmpty())
            Corrupt(QStringLiteral("save reported ") + fx.boxes.join(QLatin1Char('/')));
        Report("saved", k);
    }
}

// ------------------------------------------------------------ settings file
// State k: "State" = k and 300 values "V<i>" = "k/i".

constexpr int kConfigValues = 300;

int RunConfig(const QString &Folder, bool CheckOnly)
{
    const QString path = Folder + QStringLiteral("/config.xml");
    // The skeleton of the program's settings file.
    const QString header = QStringLiteral("<xml>\r<qozconfig>\r</qozconfig>\r</xml>");
    const QString section = QStringLiteral("Options");
    long long k = -1;
    if (QFileInfo::exists(path)) {
        TXMLConfigFile c(path, QStringLiteral("UTF-8"), header);
        if (c.FailedToLoad() || c.RootNode().tagName() != QLatin1String("qozconfig"))
            Corrupt(QStringLiteral("config.xml does not parse"));
        bool ok = false;
        k = c.ReadString(section, QStringLiteral("State"), QString()).toLongLong(&ok);
        if (!ok)
            Corrupt(QStringLiteral("no state"));
        for (int i = 0; i < kConfigValues; ++i) {
            const QString v = c.ReadString(section, QStringLiteral("V%1").arg(i), QString());
            if (v != QStringLiteral("%1/%2").arg(k).arg(i))
                Corrupt(QStringLiteral("state %1 mixed: V%2 is \"%3\"").arg(k).arg(i).arg(v));
        }
    }
    ReportLoaded(k);
    if (CheckOnly)
        return 0;
    TXMLConfigFile c(path, QStringLiteral("UTF-8"), header);
    for (;;) {
        ++k;
        c.WriteString(section, QStringLiteral("State"), QString::number(k));
        for (int i = 0; i < kConfigValues; ++i)
            c.WriteString(section, QStringLiteral("V%1").arg(i),
                          QStringLiteral("%1/%2").arg(k).arg(i));
        c.UpdateFile(false);
        Report("saved", k);
    }
}

// ------------------------------------------------------ macro-variables file
// State k: 400 pairs "name<i>" = "k:i", the first pair "state" = k.

constexpr int kMacroVars = 400;

int RunMacroVars(const QString &Folder, bool CheckOnly)
{
    const QString path = Folder + QStringLiteral("/macrovars.dat");
    long long k = -1;
    if (QFileInfo::exists(path)) {
        QList<std::pair<QString, QString>> pairs;
        LoadMacroVarsFile(path, [&](const QString &N, const QString &V) { pairs.append({N, V}); });
        if (pairs.size() != kMacroVars + 1 || pairs[0].first != QStringLiteral("state"))
            Corrupt(QStringLiteral("%1 pairs").arg(pairs.size()));
        k = pairs[0].second.toLongLong();
        for (int i = 0; i < kMacroVars; ++i) {
            const auto &p = pairs[i + 1];
            if (p.first != QStringLiteral("name%1").arg(i) ||
                p.second != QStringLiteral("%1:%2").arg(k).arg(i))
                Corrupt(QStringLiteral("state %1 mixed at pair %2").arg(k).arg(i));
        }
    }
    ReportLoaded(k);
    if (CheckOnly)
        return 0;
    for (;;) {
        ++k;
        QList<std::pair<QString, QString>> pairs{{QStringLiteral("state"), QString::number(k)}};
        for (int i = 0; i < kMacroVars; ++i)
            pairs.append({QStringLiteral("name%1").arg(i), QStringLiteral("%1:%2").arg(k).arg(i)});
        if (!SaveMacroVarsFile(path, pairs))
            Corrupt(QStringLiteral("save failed"));
        Report("saved", k);
    }
}

// ------------------------------------------------------------ secrets file
// The secrets file used without a Secret Service. State k: "state" is
// "k:" and 200 x; the 20 secrets "keep<i>" = "kept <i>" written before the
// first state stay in every state.

constexpr int kKeptSecrets = 20;

QString SecretState(long long K)
{
    return QStringLiteral("%1:").arg(K) + QString(200, u'x');
}

int RunSecrets(const QString &Folder, bool CheckOnly)
{
    TSecretStore store(Folder + QStringLiteral("/secrets"));
    if (store.UsesSecretService())
        Corrupt(QStringLiteral("a Secret Service answers: the file is not used"));
    long long k = -1;
    const QString state = store.Lookup(QStringLiteral("state"));
    if (!state.isEmpty()) {
        static const QRegularExpression form(QStringLiteral("^(\\d+):x{200}$"));
        const auto m = form.match(state);
        if (!m.hasMatch())
            Corrupt(QStringLiteral("state secret \"%1\"").arg(state.left(40)));
        k = m.captured(1).toLongLong();
        for (int i = 0; i < kKeptSecrets; ++i)
            if (store.Lookup(QStringLiteral("keep%1").arg(i)) != QStringLiteral("kept %1").arg(i))
                Corrupt(QStringLiteral("state %1 mixed: keep%2 lost").arg(k).arg(i));
    }
    ReportLoaded(k);
    if (CheckOnly)
        return 0;
    if (k < 0)
        for (int i = 0; i < kKeptSecrets; ++i)
            if (!store.Store(QStringLiteral("keep%1").arg(i), QStringLiteral("kept %1").arg(i)))
                Corrupt(QStringLiteral("save failed"));
    for (;;) {
        ++k;
        const bool ok = store.Store(QStringLiteral("state"), SecretState(k));
        if (!ok)
            Corrupt(QStringLiteral("save failed"));
        Report("saved", k);
    }
}

// ------------------------------------------------------- phrase database
// State k: kStoreSize + k phrase nodes under the root, every one described
// "state k" with the plain text "text k", their positions a permutation of
// 0..count-1. Each save inserts a node, updates all and renumbers them, in
// one transaction.

qint64 Scalar(TAnyDBData &Db, const QString &Sql)
{
    if (!Db.Query.Open(Sql) || Db.Query.Eof())
        Corrupt(QStringLiteral("no answer to ") + Sql);
    const qint64 v = Db.Query.AsInteger(0);
    Db.Query.Close();
    return v;
}

QString Text(TAnyDBData &Db, const QString &Sql)
{
    if (!Db.Query.Open(Sql) || Db.Query.Eof())
        Corrupt(QStringLiteral("no answer to ") + Sql);
    const QString v = Db.Query.AsString(0);
    Db.Query.Close();
    return v;
}

int RunDatabase(const QString &Folder, bool CheckOnly)
{
    const QString path = Folder + QStringLiteral("/phrases.qozdb");
    const bool existed = QFileInfo::exists(path);
    TAnyDBData db;
    int rc = -1;
    try {
        rc = db.OpenPhrasesDatabase(path, QStringLiteral("owner"), QString(), false, dtSQLite, true,
                                    true, {}, QStringLiteral("pw"), QString(), QString(), false);
    } catch (const std::exception &e) {
        Corrupt(QStringLiteral("open threw ") + QString::fromUtf8(e.what()));
    }
    if (rc != 0)
        Corrupt(QStringLiteral("open gave %1: %2").arg(rc).arg(db.LastDBError));
    const QString root = Text(db, QStringLiteral("SELECT id FROM data WHERE pid IS NULL"));
    const QString nodes = QStringLiteral(" FROM data WHERE datatype = 4");
    long long k = -1;
    const qint64 count = Scalar(db, QStringLiteral("SELECT COUNT(*)") + nodes);
    if (existed && count > 0) {
        const QString desc = Text(db, QStringLiteral("SELECT MIN(\"desc\")") + nodes);
        if (!desc.startsWith(QStringLiteral("state ")))
            Corrupt(QStringLiteral("description ") + desc);
        k = desc.mid(6).toLongLong();
        const qint64 want = kStoreSize + k;
        const auto fail = [&](const QString &What) {
            Corrupt(QStringLiteral("state %1 mixed: %2").arg(k).arg(What));
        };
        if (count != want)
            fail(QStringLiteral("%1 nodes").arg(count));
        if (Text(db, QStringLiteral("SELECT MAX(\"desc\")") + nodes) != desc)
            fail(QStringLiteral("descriptions differ"));
        if (Scalar(db, QStringLiteral("SELECT COUNT(DISTINCT pos)") + nodes) != want ||
            Scalar(db, QStringLiteral("SELECT MIN(pos)") + nodes) != 0 ||
            Scalar(db, QStringLiteral("SELECT MAX(pos)") + nodes) != want - 1)
            fail(QStringLiteral("positions"));
        db.Query.SetParam(QStringLiteral("P"), QStringLiteral("text %1").arg(k));
        if (Scalar(db, QStringLiteral("SELECT COUNT(*) FROM phrases p JOIN data d ON d.id = p.id "
                                      "WHERE d.datatype = 4 AND p.plain = :P")) != want)
            fail(QStringLiteral("phrase texts"));
        if (Text(db, QStringLiteral("PRAGMA integrity_check")) != QStringLiteral("ok"))
            fail(QStringLiteral("integrity check"));
    }
    ReportLoaded(k);
    if (CheckOnly)
        return 0;
    for (;;) {
        ++k;
        ReportWindow(true);
        db.Database.StartTransaction({});
        db.Query.SetParam(QStringLiteral("ROOT"), root);
        db.Query.SetParam(QStringLiteral("D"), QStringLiteral("state %1").arg(k));
        db.Query.SetParam(QStringLiteral("P"), QStringLiteral("text %1").arg(k));
        if (k == 0) {
            db.Query.SetParam(QStringLiteral("N"), kStoreSize);
            db.Query.ExecSQL(QStringLiteral(
                "INSERT INTO data (id, pid, datatype, \"desc\", pos) "
                "WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n + 1 < :N) "
                "SELECT 'node' || n, :ROOT, 4, :D, n FROM c"));
        } else {
            db.Query.SetParam(QStringLiteral("ID"),
                              QStringLiteral("node%1").arg(kStoreSize + k - 1));
            db.Query.SetParam(QStringLiteral("POS"), kStoreSize + k - 1);
            db.Query.ExecSQL(QStringLiteral("INSERT INTO data (id, pid, datatype, \"desc\", pos) "
                                            "VALUES (:ID, :ROOT, 4, :D, :POS)"));
            db.Query.SetParam(QStringLiteral("LAST"), kStoreSize + k - 1);
            db.Query.ExecSQL(QStringLiteral(
                "UPDATE data SET \"desc\" = :D, pos = :LAST - pos WHERE datatype = 4"));
        }
        db.Query.ExecSQL(QStringLiteral("DELETE FROM phrases"));
        db.Query.ExecSQL(QStringLiteral("INSERT INTO phrases (id, lid, plain) "
                                        "SELECT id, 1, :P FROM data WHERE datatype = 4"));
        db.Database.Commit();
        ReportWindow(false);
        Report("saved", k);
    }
}


// ------------------------------------------------------ last used phrases
// The list of the last used phrases in its own database (lastused.qozdb),
// at most 20 items, the newest on top. State k: the items "used k",
// "used k-1", ... down to "used max(0, k-19)", in that order. A save is one
// use: the oldest item makes room and the new one goes on top.

constexpr int kLastUsedItems = 20;

int RunLastUsed(const QString &Folder, bool CheckOnly)
{
    FileFixture fx;
    TDatabaseFileStore store;
    FileServices().database = &store;
    FileServices().DataFolder = Folder + QStringLiteral("/data/");
    QDir().mkpath(FileServices().DataFolder);
    const bool existed = QFileInfo::exists(FileServices().DataFolder + QStringLiteral("lastused.qozdb"));
    fx.main->SetLastItemsActive(true);
    TExtendedFile *last = fx.main->LastItemsFolder();
    if (!last || !last->SQLConnected())
        Corrupt(QStringLiteral("the list does not open: ") +
                (last ? last->LastDBError() : QStringLiteral("no list")));
    if (last->MaxItemsCount() != kLastUsedItems)
        Corrupt(QStringLiteral("room for %1 items").arg(last->MaxItemsCount()));
    long long k = -1;
    if (existed && last->Count() > 0) {
        static const QRegularExpression used(QStringLiteral("^used (\\d+)$"));
        std::vector<long long> items;
        for (TCustomQozData *n = last->FirstChild(); n; n = n->NextData()) {
            const auto m = used.match(n->Description());
            if (!m.hasMatch())
                Corrupt(QStringLiteral("item \"%1\"").arg(n->Description()));
            items.push_back(m.captured(1).toLongLong());
        }
        k = items.front();
        for (size_t i = 1; i < items.size(); ++i)
            if (items[i] != k - qint64(i))
            {
                QStringList all;
                for (long long v : items)
                    all << QString::number(v);
                Corrupt(QStringLiteral("state %1 mixed: item %2 is \"used %3\" (%4)")
                            .arg(k).arg(i).arg(items[i]).arg(all.join(u' ')));
            }
        if (qsizetype(items.size()) != qMin<long long>(k + 1, kLastUsedItems))
            Corrupt(QStringLiteral("state %1: %2 items").arg(k).arg(items.size()));
    } else if (last->Count() > 0) {
        Corrupt(QStringLiteral("a new list holds %1 items").arg(last->Count()));
    }
    ReportLoaded(k);
    if (CheckOnly)
        return 0;
    for (;;) {
        ++k;
        ReportWindow(true);
        TCustomQozData *item = last->InsertNew(nullptr, dtPhrase, QStringLiteral("used %1").arg(k),
                                               QString(), true);
        if (!item)
            Corrupt(QStringLiteral("no room for a new item"));
        item->SaveAllSQL(true);
        ReportWindow(false);
        if (last->Count() > kLastUsedItems)
            Corrupt(QStringLiteral("%1 items in memory").arg(last->Count()));
        if (!fx.boxes.isEmpty())
            Corrupt(QStringLiteral("save reported ") + fx.boxes.join(QLatin1Char('/')));
        Report("saved", k);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KIND FOLDER [--check]\n", argv[0]);
        return 2;
    }
    const QString kind = QString::fromLatin1(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const bool check = argc > 3 && QByteArray(argv[3]) == "--check";
    WriteWindowHook() = [](const QString &, bool Entered) { ReportWindow(Entered); };
    try {
        if (kind == QLatin1String("qzp") || kind == QLatin1String("cache"))
            return RunArchive(folder, kind == QLatin1String("cache"), check);
        if (kind == QLatin1String("config"))
            return RunConfig(folder, check);
        if (kind == QLatin1String("macrovars"))
            return RunMacroVars(folder, check);
        if (kind == QLatin1String("sqlite"))
            return RunDatabase(folder, check);
        if (kind == QLatin1String("secrets"))
            return RunSecrets(folder, check);
        if (kind == QLatin1String("backup"))
            return RunBackups(folder, check);
        if (kind == QLatin1String("lastused"))
            return RunLastUsed(folder, check);
    } catch (const std::exception &e) {
        Corrupt(QStringLiteral("error ") + QString::fromUtf8(e.what()));
    }
    std::fprintf(stderr, "unknown kind %s\n", argv[1]);
    return 2;
}
