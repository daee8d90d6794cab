// Phrase files that cannot be opened when the program starts, on the real
// main window of a new user (offscreen).
#include "mainwindow/frame/main_window.h"
#include "mainwindow/window_home.h"

#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class BrokenFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A home of its own for each case.
        fHome = std::make_unique<test::TWindowHome>();
        ASSERT_TRUE(fHome->Prepare());
        SetModalRunner([this](QDialog &D) {
            fShown << QStringLiteral("dialog ") + QLatin1String(D.metaObject()->className());
            return int(mrCancel);
        });
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fShown << QStringLiteral("box ") + Text;
            return fAnswer;
        });
    }
    void TearDown() override
    {
        fWnd.reset();
        fHome.reset();
        SetModalRunner({});
        SetMessageSink({});
        Log.SetActive(false);
    }
    void Start()
    {
        fWnd.reset();
        fWnd = std::make_unique<TqozMWnd4>(fHome->Options());
        fWnd->AskUser = [this](const QString &Q) {
            fShown << QStringLiteral("question ") + Q;
            return fAnswer == IDYES;
        };
        fWnd->ShowMessage = [this](const QString &T) { fShown << QStringLiteral("message ") + T; };
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        test::SettleEvents();
    }
    // Random bytes under a phrase database's name.
    QString NotAPhraseFile(const char *Name, int Size)
    {
        const QString path = fHome->Home.filePath(QLatin1String(Name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        QByteArray bytes(Size, 0);
        for (char &c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        f.write(bytes);
        return path;
    }
    // The database at Path is in the window's list of phrase files.
    bool Listed(const QString &Path) const
    {
        for (TCustomQozFile *f : fWnd->PhraseFiles()->MainFile().Files())
            if (auto *q = dynamic_cast<TQozFile *>(f);
                q && q->SQLLocation().section(u'|', 1) == Path)
                return true;
        return false;
    }

    std::unique_ptr<test::TWindowHome> fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    QStringList fShown;
    int fAnswer = IDYES;
};

} // namespace

// The new user's phrase database, as its list entry names it.
QString DatabasePath(TqozMWnd4 &W)
{
    TQozFile *file = W.PhraseFiles()->MainFile().MainPhraseFile();
    return file ? file->SQLLocation().section(u'|', 1) : QString();
}

TEST_F(BrokenFiles, ADatabaseOfTheListOverwrittenWithRandomBytesIsReportedDamaged)
{
    // Random bytes of whole pages look like an encrypted database; others do not.
    for (int size : {8192, 10000}) {
        SCOPED_TRACE(size);
        TearDown();
        fShown.clear();
        SetUp();
        Start();
        const QString path = DatabasePath(*fWnd);
        ASSERT_FALSE(path.isEmpty());
        fWnd.reset();
        QFile::remove(path);
        QFile::rename(NotAPhraseFile("random.bin", size), path);
        fShown.clear();
        Start();
        ASSERT_EQ(fShown.size(), 1) << fShown.join(u'\n').toStdString();
        EXPECT_TRUE(fShown.first().contains(QLatin1String("damaged or not a phrase database")))
            << fShown.first().toStdString();
        EXPECT_FALSE(fShown.first().startsWith(QLatin1String("dialog"))) << "no password question";
    }
}

TEST_F(BrokenFiles, AFileThatFailsAgainAtTheNextStartIsKeptOrRemovedOnOneQuestion)
{
    struct Case {
        const char *name;
        int answer;
        bool kept;
    };
    for (const Case c : {Case{"kept", IDYES, true}, Case{"taken out", IDNO, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        fShown.clear();
        SetUp();
        fAnswer = c.answer;
        // A second database in the list beside the new user's own: a copy of it.
        Start();
        const QString own = DatabasePath(*fWnd);
        fWnd.reset();
        const QString path = fHome->Home.filePath(QStringLiteral("team.qozdb"));
        ASSERT_TRUE(QFile::copy(own, path));
        Start();
        ASSERT_TRUE(fWnd->OpenLocalPhraseFile(path));
        const int files = int(fWnd->PhraseFiles()->MainFile().FilesCount());
        ASSERT_TRUE(Listed(path));
        fWnd.reset();
        QFile::remove(path);
        QFile::rename(NotAPhraseFile("random.bin", 10000), path);
        // The first start that fails reports it and asks nothing.
        fShown.clear();
        Start();
        EXPECT_EQ(fShown.filter(QStringLiteral("question")).size(), 0)
            << fShown.join(u'\n').toStdString();
        // The next one asks, once.
        fShown.clear();
        Start();
        const QStringList asked = fShown.filter(QStringLiteral("question"));
        ASSERT_EQ(asked.size(), 1) << fShown.join(u'\n').toStdString();
        EXPECT_TRUE(asked.first().contains(QDir::toNativeSeparators(path)))
            << asked.first().toStdString();
        EXPECT_EQ(int(fWnd->PhraseFiles()->MainFile().FilesCount()), c.kept ? files : files - 1);
        EXPECT_EQ(Listed(path), c.kept);
        // And no more: kept, it fails on without a question; taken out, it is gone.
        fShown.clear();
        Start();
        EXPECT_EQ(fShown.filter(QStringLiteral("question")).size(), 0)
            << fShown.join(u'\n').toStdString();
        EXPECT_EQ(Listed(path), c.kept);
        // The file itself stays as it was.
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(QFileInfo(path).size(), 10000);
    }
}

TEST_F(BrokenFiles, ADatabaseGivenAPasswordStillAsksForItAtTheNextStart)
{
    Start();
    TQozFile *file = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->ProcPWDWrite(QStringLiteral("secret"), true, false, false, false));
    fWnd.reset();
    fShown.clear();
    Start();
    EXPECT_TRUE(fShown.contains(QStringLiteral("dialog bvx::TPassDlg")))
        << fShown.join(u'\n').toStdString();
    EXPECT_TRUE(fShown.filter(QStringLiteral("damaged")).isEmpty())
        << fShown.join(u'\n').toStdString();
}
