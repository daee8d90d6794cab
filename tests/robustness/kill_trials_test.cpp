// Sudden death during saves: the saver program writes one state of a store
// after the other and is killed with SIGKILL at a seeded random moment; the
// next run reads the store with the program's reader. Every read must give
// the last state whose save returned or the one being saved, whole.
//
// Two kills of three are aimed: the saver says when a save enters its write
// window (its temporary file made, or its transaction begun) and when the
// window ends (the rename or commit done), and the kill comes at a random
// point inside one of its first windows; the third lands anywhere from the
// read on. A kill outside every window leaves no temporary file behind.
//
// BVX_KILL_TRIALS sets the kills per store kind (100 by default),
// BVX_KILL_SEED the seed (printed with every failure).

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

namespace
{

struct Outcome {
    bool Loaded = false;           // a "loaded" line came
    long long State = -1;          // what it read (-1: no store yet)
    QString Failure;               // a "corrupt" line or a broken run
    long long LastSaved = -1;      // the last "saved" line before the kill
    std::vector<qint64> SaveTimes; // milliseconds between saves
    std::vector<qint64> Windows;   // milliseconds of each finished write window
    bool KilledInWindow = false;   // a window was open when the kill came
};

// Where a run is killed: at a moment after the read, or inside a save's
// write window (the Window-th from 0, Fraction of the way through a window of
// the expected length).
struct TKillPlan {
    int AfterMs = -1; // -1: the check run, never killed
    int Window = -1;
    double Fraction = 0;
    double WindowMs = 0;
};

int EnvInt(const char *Name, int Default)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(Name, &ok);
    return ok ? v : Default;
}

// Runs the saver in Folder and kills it as the plan says.
Outcome RunSaver(const QString &Kind, const QString &Folder, const TKillPlan &Plan)
{
    const int KillAfterMs = Plan.AfterMs;
    Outcome o;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // What the saver's own temporary folders leave behind stays in the trial.
    QDir().mkpath(Folder + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TMPDIR"), Folder + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No Secret Service: the secrets go into their file.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    // A killed run cannot report its leaks; the saver is not what is checked.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{Kind, Folder};
    if (KillAfterMs < 0)
        args << QStringLiteral("--check");
    p.start(QStringLiteral(BVX_KILL_SAVER), args);
    if (!p.waitForStarted(30000)) {
        o.Failure = QStringLiteral("the saver did not start");
        return o;
    }
    QElapsedTimer clock, window;
    qint64 killAt = -1, lastSave = -1;
    int windows = 0;
    bool open = false;
    auto readLines = [&] {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (line.startsWith(QLatin1String("loaded "))) {
                o.Loaded = true;
                const QString v = line.mid(7);
                o.State = v == QLatin1String("none") ? -1 : v.toLongLong();
                clock.start();
                killAt = Plan.Window >= 0 ? -1 : KillAfterMs;
                lastSave = 0;
            } else if (line == QLatin1String("window")) {
                open = true;
                window.start();
                if (Plan.Window == windows++)
                    killAt = clock.elapsed() + qint64(Plan.Fraction * Plan.WindowMs);
            } else if (line == QLatin1String("window-end")) {
                open = false;
                o.Windows.push_back(window.elapsed());
            } else if (line.startsWith(QLatin1String("saved "))) {
                o.LastSaved = line.mid(6).toLongLong();
                o.SaveTimes.push_back(clock.elapsed() - lastSave);
                lastSave = clock.elapsed();
            } else if (line.startsWith(QLatin1String("corrupt "))) {
                o.Failure = line;
            }
        }
    };
    QElapsedTimer total;
    total.start();
    while (p.state() != QProcess::NotRunning) {
        if (killAt >= 0 && clock.elapsed() >= killAt) {
            ::kill(pid_t(p.processId()), SIGKILL);
            break;
        }
        if (Plan.Window >= 0 && o.Loaded && windows == 0 && clock.elapsed() > 60000) {
            ::kill(pid_t(p.processId()), SIGKILL);
            o.Failure = QStringLiteral("no save began");
            break;
        }
        if (total.elapsed() > 120000) {
            ::kill(pid_t(p.processId()), SIGKILL);
            o.Failure = QStringLiteral("the saver hung");
            break;
        }
        const int wait = killAt >= 0 ? int(qMax<qint64>(1, killAt - clock.elapsed())) : 100;
        p.waitForReadyRead(qMin(wait, 100));
        readLines();
    }
    p.waitForFinished(30000);
    readLines();
    // The lines the saver wrote before it died have all come: a window that
    // began and did not end was open at the kill.
    o.KilledInWindow = KillAfterMs >= 0 && open;
    if (KillAfterMs < 0 && p.exitCode() != 0 && o.Failure.isEmpty())
        o.Failure = QStringLiteral("the check ended with %1").arg(p.exitCode());
    if (!o.Loaded && o.Failure.isEmpty())
        o.Failure = QStringLiteral("the saver read nothing");
    return o;
}

// The temporary files of saves beside the stores (a dot and six random
// letters or digits after the store's name), not those of the saver's own
// temporary folder.
QSet<QString> SaveLeftovers(const QString &Folder, bool Cleanable = false)
{
    static const QRegularExpression any(QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    // What the program removes: six small letters alone may be a user's own
    // name (".backup") and are left, so about one temporary name in 180.
    static const QRegularExpression cleanable(
        QStringLiteral("\\.(?=[a-z]*[A-Z0-9])[A-Za-z0-9]{6}$"));
    const QRegularExpression &temp = Cleanable ? cleanable : any;
    QSet<QString> found;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.startsWith(Folder + QStringLiteral("/tmp/")) && temp.match(f).hasMatch())
            found.insert(f);
    }
    return found;
}

class KillTrials : public ::testing::TestWithParam<const char *>
{
};

TEST_P(KillTrials, EveryReadGivesTheOldOrTheNewStateWhole)
{
    const QString kind = QString::fromLatin1(GetParam());
    const int trials = EnvInt("BVX_KILL_TRIALS", 100);
    const unsigned seed = unsigned(EnvInt("BVX_KILL_SEED", 4343));
    SCOPED_TRACE(QStringLiteral("store %1, BVX_KILL_SEED=%2").arg(kind).arg(seed).toStdString());
    std::mt19937_64 rng(seed + qHash(kind));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    long long committed = -1; // the newest state whose save returned
    double meanSave = 200;    // ms; learnt from the runs
    double meanWindow = 20;   // ms; learnt from the runs
    int kills = 0, intoSaves = 0, inWindows = 0, aimed = 0;
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (int t = 0; t <= trials; ++t) {
        const bool last = t == trials;
        TKillPlan plan;
        if (!last) {
            // The kill lands anywhere from right after the read to a few saves in.
            plan.AfterMs = int(rng() % quint64(qMax(2.0, 2.5 * meanSave)));
            if (t % 3 != 2) {
                plan.Window = int(rng() % 3);
                plan.Fraction = fraction(rng);
                plan.WindowMs = meanWindow;
                ++aimed;
            }
        }
        const QSet<QString> leftBefore = SaveLeftovers(dir.path());
        const Outcome o = RunSaver(kind, dir.path(), plan);
        SCOPED_TRACE(QStringLiteral("run %1, killed after %2 ms or in window %3 at %4")
                         .arg(t)
                         .arg(plan.AfterMs)
                         .arg(plan.Window)
                         .arg(plan.Fraction, 0, 'f', 2)
                         .toStdString());
        ASSERT_TRUE(o.Failure.isEmpty()) << o.Failure.toStdString();
        // Outside a write window no temporary file of a save exists.
        if (!o.KilledInWindow) {
            const QSet<QString> leftAfter = SaveLeftovers(dir.path());
            for (const QString &f : leftAfter)
                EXPECT_TRUE(leftBefore.contains(f)) << "left behind: " << f.toStdString();
        }
        if (!o.Windows.empty()) {
            double sum = 0;
            for (qint64 ms : o.Windows)
                sum += double(ms);
            meanWindow = 0.7 * meanWindow + 0.3 * qMax(1.0, sum / double(o.Windows.size()));
        }
        // Read: the state committed last, or the one whose save was cut short.
        if (committed < 0)
            ASSERT_TRUE(o.State == -1 || o.State == 0) << o.State;
        else
            ASSERT_TRUE(o.State == committed || o.State == committed + 1)
                << "read " << o.State << ", committed " << committed;
        committed = qMax(committed, o.State);
        if (o.LastSaved >= 0) {
            ASSERT_EQ(o.LastSaved, qMax(o.State, -1LL) + qsizetype(o.SaveTimes.size()));
            committed = o.LastSaved;
        }
        if (!o.SaveTimes.empty()) {
            double sum = 0;
            for (qint64 ms : o.SaveTimes)
                sum += double(ms);
            meanSave = 0.7 * meanSave + 0.3 * (sum / double(o.SaveTimes.size()));
        }
        if (!last) {
            ++kills;
            intoSaves += o.SaveTimes.empty() ? 0 : 1;
            inWindows += o.KilledInWindow ? 1 : 0;
        }
    }
    // What interrupted saves left is removed when the program next reads the
    // store (a phrase file opened, a cache copy read, the next backup, the
    // macro variables loaded, the secrets file's store made): the check run
    // above was such a start. The settings file's leftovers go at the
    // program's start, which these runs do not make; the database keeps no
    // temporary files of its own.
    if (kind != QLatin1String("config") && kind != QLatin1String("sqlite"))
        EXPECT_TRUE(SaveLeftovers(dir.path(), true).isEmpty())
            << QStringList(SaveLeftovers(dir.path(), true).values()).join(u' ').toStdString();
    // The store exists after the runs, and its state moved on.
    EXPECT_GE(committed, 1);
    // Temporary files of interrupted saves stay beside the store; the reads
    // above show that none of them is taken for it.
    int leftovers = 0;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.startsWith(dir.path() + QStringLiteral("/tmp/")))
            ++leftovers;
    }
    RecordProperty("files", leftovers);
    RecordProperty("kills", kills);
    RecordProperty("states", int(committed));
    RecordProperty("in_windows", inWindows);
    std::printf("[ %s ] %d kills (%d aimed), %d inside a write window, %d after at least one save, "
                "last state %lld, mean save %.0f ms, mean write window %.1f ms, %d files in the "
                "folder\n",
                GetParam(), kills, aimed, inWindows, intoSaves, committed, meanSave, meanWindow,
                leftovers);
}

INSTANTIATE_TEST_SUITE_P(Stores, KillTrials,
                         ::testing::Values("qzp", "cache", "backup", "config", "sqlite",
                                           "macrovars", "secrets", "lastused"),
                         [](const auto &Info) { return std::string(Info.param); });

} // namespace
