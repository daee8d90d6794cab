#pragma once
// The running program on the display with a phrase file of its own: the
// phrase file written with the program's phrase-file code, a config.xml that
// opens it, private folders, the program started and followed through its
// log, and keys typed with XTest as a user types them.

#include "expansion/event_monitor.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/db_file_store.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include "support/program_run.h"

#include <QDir>
#include <QStringList>

#include <functional>

#include <vector>

namespace bvx::test
{

struct TPhraseSpec {
    QString Autotext = {};
    QString Text;
    quint16 Hotkey = 0; // a hotkey trigger besides the autotext
    // Further triggers in their text form ("4|-1|*|Title").
    QStringList Triggers = {};
    // Formatted content (the program's RTF); the phrase is then formatted.
    QByteArray Rich = {};
};

// Opens the local phrase file at Path (made when missing) with the program's
// phrase-file code and its own trigger registry, as a running program would,
// hands it to Use inside the main file, and puts the services back.
inline void WithPhraseFile(const QString &Path, const QString &DataFolder,
                           const std::function<void(TMainFile &, TTriggerRegistrySink &, TQozFile *)> &Use)
{
    const DataModelServices savedServices = Services();
    const PhraseFileServices savedFiles = FileServices();
    TEventMonitor monitor;
    TTriggerRegistrySink sink(monitor);
    Services().triggers = &sink;
    FileServices().DataFolder = DataFolder;
    RegisterPhraseFileKind();
    {
        TMainFile main(nullptr, nullptr, QStringLiteral("tester"), QString(), QString());
        main.AfterConstruction();
        auto *file = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Test phrases"), QString(), false));
        file->SetLocationPath(Path);
        file->LoadFile(false);
        Use(main, sink, file);
    }
    Services() = savedServices;
    FileServices() = savedFiles;
}

// Writes a local phrase file that Fill puts its items into, with the
// program's phrase-file code and its own trigger registry, and returns the
// main file's list entry for it (empty when the file was not saved).
inline QString WritePhraseFileWith(const QString &Path, const QString &DataFolder,
                                   const std::function<void(TTriggerRegistrySink &, TQozFile *)> &Fill)
{
    QString list;
    WithPhraseFile(Path, DataFolder, [&](TMainFile &main, TTriggerRegistrySink &sink, TQozFile *file) {
        main.BeginUpdate();
        Fill(sink, file);
        main.EndUpdate();
        if (file->SaveFile())
            list = QStringLiteral("<phrases>") + QString::fromUtf8(main.SaveFileList()) +
                   QStringLiteral("</phrases>");
    });
    return list;
}

// Writes a local phrase file of one phrase, Description with the plain Text
// and, when given, its autotext; Id receives the phrase's id.
inline QString WriteOnePhraseFile(const QString &Path, const QString &DataFolder,
                                  const QString &Description, const QString &Text, QString &Id,
                                  const QString &Autotext = QString())
{
    return WritePhraseFileWith(Path, DataFolder, [&](TTriggerRegistrySink &, TQozFile *file) {
        auto *p = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, Description, QString(), false));
        p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
        if (!Autotext.isEmpty())
            p->AddDefaultAutotextTriggerWithText(Autotext);
        Id = QString::number(p->ID());
    });
}

// Opens (or makes) the database phrase file at Path with the program's own
// phrase-file code and lets Fill add to it, as a running program would;
// Finish runs after the changes were accepted. User is whom the file is
// opened for (a folder only some users may read is not there for others).
// False when the database did not open or a step failed.
inline bool WriteDatabaseWith(const QString &Path, const QString &DataFolder,
                              const std::function<void(TQozFile *)> &Fill,
                              const std::function<bool(TQozFile *)> &Finish = {},
                              const QString &User = QStringLiteral("tester"))
{
    const DataModelServices savedServices = Services();
    const PhraseFileServices savedFiles = FileServices();
    TEventMonitor monitor;
    TTriggerRegistrySink sink(monitor);
    TDatabaseFileStore store;
    Services().triggers = &sink;
    FileServices().DataFolder = DataFolder;
    FileServices().database = &store;
    RegisterPhraseFileKind();
    bool ok = false;
    {
        TMainFile main(nullptr, nullptr, User, QString(), QString());
        main.AfterConstruction();
        auto *file = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, QStringLiteral("Phrases"), QString(), false));
        file->SetLocation(QStringLiteral("12|") + Path, ftSQL, true, false);
        if (file->SQLConnected()) {
            Fill(file);
            ok = main.AcceptChanges() && (!Finish || Finish(file));
        }
    }
    Services() = savedServices;
    FileServices() = savedFiles;
    return ok;
}

// A phrase at the end of F whose autotext has the options a new trigger row
// gives: standard characters before it, none needed after it (it expands as
// soon as it is typed). For WriteDatabaseWith's Fill.
inline TQozPhrase *AddPhraseWithAutotext(TQozFile *F, const QString &Description, const QString &Autotext,
                                         const QString &Text)
{
    auto *p = static_cast<TQozPhrase *>(F->InsertNew(F->LastChild(), dtPhrase, Description, QString(), false));
    p->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
    TriggerSettings t;
    t.AType = 7;
    t.AValue = Autotext;
    t.LeftAutoCharsMode = 2;
    t.RightAutoCharsMode = 0;
    t.Active = true;
    t.Level = p->CurrentTriggerSaveLevel();
    Services().triggers->Register(p, t);
    p->SetTriggersModified(true);
    p->SaveAllSQL(true);
    return p;
}

// Earlier starts' debug logs go, so that what is waited for is the next start's.
inline void ClearLogs(TProgramRun &Run)
{
    QDir logs(Run.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
    for (const QString &f : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
        logs.remove(f);
}

// A phrase with its autotext, saved to its database row.
inline void AddSavedPhrase(TQozFile *File, const QString &Autotext, const QString &Text)
{
    auto *phrase = static_cast<TQozPhrase *>(File->InsertNew(File->LastChild(), dtPhrase, Autotext, QString(), false));
    phrase->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->AddDefaultAutotextTriggerWithText(Autotext);
    phrase->SaveAllSQL(true);
}

// Writes a local phrase file holding Phrases (each with its autotext, when
// given, of the default options, and its other triggers) and returns the main
// file's list entry for it.
inline QString WritePhraseFile(const QString &Path, const std::vector<TPhraseSpec> &Phrases,
                               const QString &DataFolder)
{
    return WritePhraseFileWith(Path, DataFolder, [&Phrases](TTriggerRegistrySink &sink, TQozFile *file) {
        for (const TPhraseSpec &p : Phrases) {
            auto *phrase = static_cast<TQozPhrase *>(
                file->InsertNew(file->LastChild(), dtPhrase, p.Autotext, QString(), false));
            phrase->SetData(p.Text, p.Rich, false, false, {}, {}, nullptr, nullptr, {});
            if (!p.Autotext.isEmpty())
                phrase->AddDefaultAutotextTriggerWithText(p.Autotext);
            if (p.Hotkey) {
                TriggerSettings t;
                t.AType = 10;
                t.Key = p.Hotkey;
                t.Level = phrase->CurrentTriggerSaveLevel();
                sink.Register(phrase, t);
            }
            for (const QString &t : p.Triggers)
                sink.LoadTriggersFromString(t, phrase, true);
        }
    });
}

// A config.xml that opens the phrase files of FileList, with the Expert
// section's "<Key>value</Key>" lines; all else at a new user's defaults.
inline QByteArray ConfigText(const QString &FileList, const QString &Expert)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml>\n"
                          "<qozconfig>\n<Expert>%1</Expert>\n<PhraseFile><Data>%2"
                          "</Data></PhraseFile>\n</qozconfig>\n</xml>\n")
        .arg(Expert, FileList)
        .toUtf8();
}

// The program in private folders, with its config.xml.
class TProgramSession : public TProgramRun
{
public:
    // Expert holds "<Key>value</Key>" lines of the Expert section.
    TProgramSession(const QString &FileList, const QString &Expert)
    {
        QFile config(ConfigPath());
        if (config.open(QIODevice::WriteOnly))
            config.write(ConfigText(FileList, Expert));
    }

    QString ConfigPath() const { return Folder(QStringLiteral("config.xml")); }

    // Replaces config.xml by one that opens the phrase files of FileList,
    // with Sections ("<Section><Key>value</Key></Section>" elements) before
    // them; all else at a new user's defaults.
    bool WriteSettings(const QString &Sections, const QString &FileList) const
    {
        QFile config(ConfigPath());
        return config.open(QIODevice::WriteOnly) &&
               config.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xml>\n<qozconfig>\n%1\n"
                                           "<PhraseFile><Data>%2</Data></PhraseFile>\n</qozconfig>\n</xml>\n")
                                .arg(Sections, FileList)
                                .toUtf8()) > 0;
    }

    bool Start(const QString &Program, const QStringList &More = {})
    {
        return TProgramRun::Start(Program, QStringList{QStringLiteral("-filedebug"),
                                                       QStringLiteral("-configfile=") + ConfigPath()} +
                                               More);
    }
};

// Where the trees start under the ribbon and the captions over them, as the
// program reports it (-1: not shown).
inline int RibbonHeight(TProgramSession &Session)
{
    if (!Session.WaitLog(QStringLiteral("Ribbon shown: "), 10000))
        return -1;
    return TreesTopInLog(Session.LogText());
}

} // namespace bvx::test
