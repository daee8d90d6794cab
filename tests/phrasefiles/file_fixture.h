#pragma once
// A main file with the program's phrase-file kinds, the data model's services
// and the phrase files' hooks pointed at recorders, and a private data folder.

#include "phrasedata/test_doubles.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <tuple>
#include <vector>

namespace bvx::test {

// The main window as a message receiver: records what it is sent.
class RecordingWindow : public MainWindowChannel {
public:
    struct Message {
        int msg;
        qintptr w, l;
        bool sent;
    };
    std::vector<Message> messages;
    void PostMessage(int msg, qintptr w, qintptr l) override { messages.push_back({msg, w, l, false}); }
    void SendMessage(int msg, qintptr w, qintptr l) override { messages.push_back({msg, w, l, true}); }
    int Count(int msg) const
    {
        return int(std::count_if(messages.begin(), messages.end(),
                                 [&](const Message &m) { return m.msg == msg; }));
    }
};

// Trigger registry recorder that also counts bulk registrations.
class CountingMonitor : public RecordingMonitor {
public:
    int bulkStarts = 0, bulkEnds = 0;
    void BeginUpdate() override
    {
        ++bulkStarts;
        RecordingMonitor::BeginUpdate();
    }
    void EndUpdate() override
    {
        ++bulkEnds;
        RecordingMonitor::EndUpdate();
    }
};

class FileFixture {
public:
    FileFixture() : savedServices(Services()), savedFlags(Flags()), savedFiles(FileServices())
    {
        DataModelServices &s = Services();
        s = DataModelServices();
        s.language = &language;
        s.triggers = &monitor;
        s.macros = &macros;
        s.richText = &richText;
        s.exports = &exports;
        s.signIn = &signIn;
        s.settings.CharsBefore = QStringLiteral(" \r\t");
        s.settings.CharsAfter = QStringLiteral(" .,\r\t");
        s.settings.ProgramVersion = QStringLiteral("18.0.0");
        s.tempFolder = dir.path() + QStringLiteral("/tmp/");
        Flags() = DataModelFlags();
        PhraseFileServices &f = FileServices();
        f = PhraseFileServices();
        f.window = &window;
        f.DataFolder = dir.path() + QStringLiteral("/data/");
        f.WrongPasswordPause = 0;
        f.ShowError = [this](const QString &caption, const QString &text) {
            boxes.push_back(caption + QStringLiteral(" | ") + text);
        };
        f.AskPassword = [this](TPasswordRequest &r) {
            ++passwordAsks;
            if (answers.empty())
                return paCancel;
            r.Password = answers.front();
            answers.pop_front();
            r.DoSave = rememberPassword;
            return paOK;
        };
        f.MakeBackup = [this](TQozFile *, bool) {
            ++backups;
            return true;
        };
        RegisterPhraseFileKind();
        RegisterExtendedFileKind();
        main = std::make_unique<TMainFile>(&dirTree, &phraseTree, QStringLiteral("anna"),
                                           QString(), QStringLiteral("corp"));
        main->AfterConstruction();
        main->Events.OnLog = [this](const QString &m, int) { log << m; };
    }
    ~FileFixture()
    {
        main.reset();
        Services() = savedServices;
        Flags() = savedFlags;
        FileServices() = savedFiles;
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    TQozFile *NewFile(const QString &desc = QStringLiteral("Phrases"))
    {
        return static_cast<TQozFile *>(main->InsertNew(main->LastChild(), dtFile, desc, QString(), false));
    }

    static TQozPhrase *AddPhrase(TCustomQozFolder *parent, const QString &desc, const QString &text)
    {
        auto *p = static_cast<TQozPhrase *>(
            parent->InsertNew(parent->LastChild(), dtPhrase, desc, QString(), false));
        if (p && !text.isEmpty())
            p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
        return p;
    }

    static QByteArray ReadAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteAll(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    DataModelServices savedServices;
    DataModelFlags savedFlags;
    PhraseFileServices savedFiles;
    QTemporaryDir dir;
    TestLanguage language;
    CountingMonitor monitor;
    LiteralMacros macros;
    IdentityRichText richText;
    IdentityExport exports;
    SignIn signIn;
    MemoryTree dirTree, phraseTree;
    RecordingWindow window;
    QStringList boxes, log;
    std::deque<QString> answers;
    bool rememberPassword = false;
    int passwordAsks = 0, backups = 0;
    std::unique_ptr<TMainFile> main;
};

} // namespace bvx::test
