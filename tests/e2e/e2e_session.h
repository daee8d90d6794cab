#pragma once
// The running program on the display with a phrase file of its own: the
// phrase file written with the program's phrase-file code, a config.xml that
// opens it, private folders, the program started and followed through its
// log, and keys typed with XTest as a user types them.

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <functional>
#include <vector>

namespace bvx::test
{

struct TPhraseSpec {
    QString Autotext;
    QString Text;
    quint16 Hotkey = 0; // a hotkey trigger besides the autotext
};

// Writes a local phrase file holding Phrases (each with one autotext of the
// default options) and returns the main file's list entry for it.
inline QString WritePhraseFile(const QString &Path, const std::vector<TPhraseSpec> &Phrases,
                               const QString &DataFolder)
{
    const DataModelServices savedServices = Services();
    const PhraseFileServices savedFiles = FileServices();
    TEventMonitor monitor;
    TTriggerRegistrySink sink(monitor);
    Services().triggers = &sink;
    FileServices().DataFolder = DataFolder;
    RegisterPhraseFileKind();
    QString list;
    {
        TMainFile main(nullptr, nullptr, QStringLiteral("tester"), QString(), QString());
        main.AfterConstruction();
        auto *file = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Test phrases"), QString(), false));
        file->SetLocationPath(Path);
        file->LoadFile(false);
        main.BeginUpdate();
        for (const TPhraseSpec &p : Phrases) {
            auto *phrase = static_cast<TQozPhrase *>(
                file->InsertNew(file->LastChild(), dtPhrase, p.Autotext, QString(), false));
            phrase->SetData(p.Text, {}, false, false, {}, {}, nullptr, nullptr, {});
            phrase->AddDefaultAutotextTriggerWithText(p.Autotext);
            if (p.Hotkey) {
                TriggerSettings t;
                t.AType = 10;
                t.Key = p.Hotkey;
                t.Level = phrase->CurrentTriggerSaveLevel();
                sink.Register(phrase, t);
            }
        }
        main.EndUpdate();
        if (file->SaveFile())
            list = QStringLiteral("<phrases>") + QString::fromUtf8(main.SaveFileList()) +
                   QStringLiteral("</phrases>");
    }
    Services() = savedServices;
    FileServices() = savedFiles;
    return list;
}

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

// The program in private folders, with its config.xml.
class TProgramSession
{
public:
    // Expert holds "<Key>value</Key>" lines of the Expert section.
    TProgramSession(const QString &FileList, const QString &Expert)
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
        QFile config(ConfigPath());
        if (config.open(QIODevice::WriteOnly))
            config.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml>\n"
                                         "<qozconfig>\n<Expert>%1</Expert>\n<PhraseFile><Data>%2"
                                         "</Data></PhraseFile>\n</qozconfig>\n</xml>\n")
                              .arg(Expert, FileList))
                             .toUtf8());
    }
    ~TProgramSession() { Stop(); }

    QString Folder(const QString &Name) const { return fHome.filePath(Name); }
    QString ConfigPath() const { return fHome.filePath(QStringLiteral("config.xml")); }

    bool Start(const QString &Program)
    {
        fProgram.setProcessEnvironment(fEnv);
        fProgram.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fProgram.start(Program, {QStringLiteral("-filedebug"),
                                 QStringLiteral("-configfile=") + ConfigPath()});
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
    QString LogText() const
    {
        const QDir dir(fHome.filePath("XDG_STATE_HOME/Brevantix"));
        const QStringList files = dir.entryList({QStringLiteral("Debug_Brevantix_*.txt")});
        if (files.isEmpty())
            return QString();
        QFile f(dir.filePath(files.first()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool WaitLog(const QString &Text, int Ms = 30000) const
    {
        return WaitFor([&] { return !Running() || LogText().contains(Text); }, Ms) &&
               LogText().contains(Text);
    }

private:
    QTemporaryDir fHome;
    QProcessEnvironment fEnv;
    QProcess fProgram;
};

} // namespace bvx::test
