#pragma once
// The real program started in private folders (its own XDG folders and
// temporary folder), followed through its debug log.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <functional>

namespace bvx::test {

// Polls Cond until it holds; false when Ms passed first.
inline bool WaitFor(const std::function<bool()> &Cond, int Ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!Cond()) {
        if (t.elapsed() > Ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Where the program reports its trees to start, under the ribbon and the
// captions over them (its first "Ribbon shown" line); -1 before it says so.
inline int TreesTopInLog(const QString &Log)
{
    const qsizetype at = Log.indexOf(QStringLiteral("Ribbon shown: "));
    if (at < 0)
        return -1;
    const QString line = Log.mid(at, Log.indexOf(u'\n', at) - at);
    return line.mid(line.lastIndexOf(u',') + 1).trimmed().section(u' ', 0, 0).toInt();
}

class TProgramRun {
public:
    TProgramRun()
    {
        fEnv = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                              "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
            const QString folder = fHome.filePath(QLatin1String(v));
            QDir().mkpath(folder);
            fEnv.insert(QLatin1String(v), folder);
        }
        ::chmod(QFile::encodeName(fHome.filePath("XDG_RUNTIME_DIR")).constData(), 0700);
        fEnv.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    ~TProgramRun() { Stop(); }
    TProgramRun(const TProgramRun &) = delete;
    TProgramRun &operator=(const TProgramRun &) = delete;

    bool Valid() const { return fHome.isValid(); }
    QString Home() const { return fHome.path(); }
    // A file or folder inside the private home.
    QString Folder(const QString &Name) const { return fHome.filePath(Name); }
    QProcessEnvironment &Env() { return fEnv; }
    QProcess &Process() { return fProgram; }
    // The next start offers a new user the first-start wizard.
    void OfferFirstStartWizard() { fFirstStartWizard = true; }

    bool Start(const QString &Program, const QStringList &Args)
    {
        fProgram.setProcessEnvironment(fEnv);
        fProgram.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The first-start question would stand in front of the program window
        // that the tests work in; the tests of the first start ask for it.
        QStringList args = Args;
        if (!fFirstStartWizard && QFileInfo(Program).fileName() == QLatin1String("brevantix"))
            args << QStringLiteral("-nowizard");
        fProgram.start(Program, args);
        return fProgram.waitForStarted();
    }
    void Stop()
    {
        if (fProgram.state() == QProcess::NotRunning)
            return;
        fProgram.terminate();
        if (!fProgram.waitForFinished(20000))
            fProgram.kill();
        fProgram.waitForFinished(5000);
    }
    bool Running() const { return fProgram.state() == QProcess::Running; }
    // Another start of the program with the same folders: its exit code,
    // -1 when it did not end, -2 when it crashed.
    int StartAgain(const QString &Program, const QStringList &Args)
    {
        QProcess p;
        p.setProcessEnvironment(fEnv);
        p.start(Program, Args);
        if (!p.waitForFinished(30000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    QString LogText() const
    {
        const QDir dir(fHome.filePath("XDG_STATE_HOME/Brevantix"));
        const QStringList files = dir.entryList({QStringLiteral("Debug_Brevantix_*.txt")});
        if (files.isEmpty())
            return QString();
        QFile f(dir.filePath(files.first()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A sanitizer build on a busy machine takes long to open the enciphered
    // databases of a first start (the key derivation allocates on every
    // round), so the default wait is generous.
    bool WaitLog(const QString &Text, int Ms = 90000) const
    {
        return WaitFor([&] { return !Running() || LogText().contains(Text); }, Ms) &&
               LogText().contains(Text);
    }

private:
    QTemporaryDir fHome;
    QProcessEnvironment fEnv;
    QProcess fProgram;
    bool fFirstStartWizard = false;
};

} // namespace bvx::test
