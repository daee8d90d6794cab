// The bodies of the phrase-file tests' fixture (file_fixture.h).

#include "phrasefiles/file_fixture.h"

#include <algorithm>

namespace bvx::test
{

// Swaps the global services, flags and phrase-file hooks for recorders during a test and puts them
// back afterwards. The constructor copies the old values first, then resets the globals and points
// them at the fixture's members, and builds the main file last. The destructor frees the main file
// while the recorders are still in place and only then restores the copies.
void RecordingWindow::PostMessage(int msg, qintptr w, qintptr l)
{
    messages.push_back({msg, w, l, false});
}

void RecordingWindow::SendMessage(int msg, qintptr w, qintptr l)
{
    messages.push_back({msg, w, l, true});
}

int RecordingWindow::Count(int msg) const
{
    return int(std::count_if(messages.begin(), messages.end(),
                             [&](const Message &m) { return m.msg == msg; }));
}

void CountingMonitor::BeginUpdate()
{
    // Counts the call and still passes it on, so the base recorder keeps working.
    ++bulkStarts;
    RecordingMonitor::BeginUpdate();
}

void CountingMonitor::EndUpdate()
{
    ++bulkEnds;
    RecordingMonitor::EndUpdate();
}

FileFixture::FileFixture()
    : savedServices(Services()), savedFlags(Flags()), savedFiles(FileServices())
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
    // No pause, so tests with a wrong password are not slowed down.
    f.WrongPasswordPause = 0;
    f.ShowError = [this](const QString &caption, const QString &text) {
        boxes.push_back(caption + QStringLiteral(" | ") + text);
    };
    // Answers are used up from the front. An empty queue cancels, so a question the test did not
    // expect ends instead of repeating.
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
    // The file kinds are registered before the main file is built.
    RegisterPhraseFileKind();
    RegisterExtendedFileKind();
    main = std::make_unique<TMainFile>(&dirTree, &phraseTree, QStringLiteral("anna"), QString(),
                                       QStringLiteral("corp"));
    main->AfterConstruction();
    main->Events.OnLog = [this](const QString &m, int) { log << m; };
}

FileFixture::~FileFixture()
{
    main.reset();
    Services() = savedServices;
    Flags() = savedFlags;
    FileServices() = savedFiles;
}

QString FileFixture::Path(const QString &name) const
{
    return dir.filePath(name);
}

// Inserts after the last child, so files keep the order in which they were added.
TQozFile *FileFixture::NewFile(const QString &desc)
{
    return static_cast<TQozFile *>(
        main->InsertNew(main->LastChild(), dtFile, desc, QString(), false));
}

TQozPhrase *FileFixture::AddPhrase(TCustomQozFolder *parent, const QString &desc,
                                   const QString &text)
{
    auto *p = static_cast<TQozPhrase *>(
        parent->InsertNew(parent->LastChild(), dtPhrase, desc, QString(), false));
    // With an empty text the phrase keeps the state InsertNew() gave it.
    if (p && !text.isEmpty())
        p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
    return p;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray FileFixture::ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void FileFixture::WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace bvx::test
