#pragma once
// A main file with the program's phrase-file kinds, the data model's services
// and the phrase files' hooks pointed at recorders, and a private data folder.
// The bodies are compiled once, in file_fixture.cpp (library
// bvx_test_file_fixture).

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
    void PostMessage(int msg, qintptr w, qintptr l) override;
    void SendMessage(int msg, qintptr w, qintptr l) override;
    int Count(int msg) const;
};

// Trigger registry recorder that also counts bulk registrations.
class CountingMonitor : public RecordingMonitor {
public:
    int bulkStarts = 0, bulkEnds = 0;
    void BeginUpdate() override;
    void EndUpdate() override;
};

class FileFixture {
public:
    FileFixture();
    ~FileFixture();

    QString Path(const QString &name) const;

    TQozFile *NewFile(const QString &desc = QStringLiteral("Phrases"));

    static TQozPhrase *AddPhrase(TCustomQozFolder *parent, const QString &desc,
                                 const QString &text);

    static QByteArray ReadAll(const QString &path);
    static void WriteAll(const QString &path, const QByteArray &bytes);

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
