// The find box of the running program on the display: typing a word that
// one phrase holds selects that phrase; a word of two phrases lists both in
// the result list with the count bubble, and Down in the box walks the list.
#include "e2e/e2e_session.h"
#include "e2e/e2e_xdotool.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QString WriteLettersFile(const QString &Path, const QString &DataFolder)
{
    return WritePhraseFileWith(Path, DataFolder, [](TTriggerRegistrySink &, TQozFile *file) {
        TCustomQozFolder *letters = file->InsertNew(file->LastChild(), dtFolder,
                                                    QStringLiteral("Letters"), QString(), false)
                                        ->AsFolder();
        for (const char *name : {"dear friend", "Bye", "dear colleague"}) {
            auto *p = static_cast<TQozPhrase *>(letters->InsertNew(
                letters->LastChild(), dtPhrase, QLatin1String(name), QString(), false));
            p->SetData(QStringLiteral("Text of ") + QLatin1String(name), {}, false, false, {}, {},
                       nullptr, nullptr, {});
        }
    });
}

void Shot(const QString &Name)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
        screen->grabWindow(0).toImage().save(dir + u'/' + Name);
    }
}

} // namespace

TEST(FindBoxOnDisplay, TypedWordsSelectOrListTheirPhrases)
{
    QTemporaryDir data;
    const QString list =
        WriteLettersFile(data.filePath(QStringLiteral("letters.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Application is ready")))
        << session.LogText().toStdString();
    EXPECT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {}), 0);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Show program window")));
    QString window;
    ASSERT_TRUE(WaitFor([&] {
        window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(session.Process().processId())})
                     .section(u'\n', -1);
        return !window.isEmpty();
    }, 20000));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases (1)"), 10000));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    auto key = [&](const char *K) {
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QLatin1String(K)});
    };
    auto type = [&](const char *Text) {
        Xdotool({QStringLiteral("type"), QStringLiteral("--window"), window, QLatin1String(Text)});
    };

    // One phrase holds the word: it is selected in the trees and shown.
    key("ctrl+f");
    type("bye");
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Search: \"bye\" found 1"), 10000))
        << session.LogText().toStdString();
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/Bye"), 10000))
        << session.LogText().toStdString();

    // Two phrases hold it: the result list replaces the trees.
    key("ctrl+a");
    type("dear");
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Search: \"dear\" found 2"), 10000))
        << session.LogText().toStdString();
    // The bubble over the list tells how many were found.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Search bubble: 2 "), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_find_box_list.png"));
    // Down in the box moves the list to its first entry, then the second.
    key("Down");
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/dear friend (2)"), 10000))
        << session.LogText().toStdString();
    key("Down");
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/dear colleague (2)"), 10000))
        << session.LogText().toStdString();

    // A query: one of them and not the other.
    key("ctrl+a");
    type("dear -friend");
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Search: \"dear -friend\" found 1"), 10000))
        << session.LogText().toStdString();
    // Emptying the box leaves search mode.
    key("ctrl+a");
    key("BackSpace");
    QThread::msleep(1500);
    Shot(QStringLiteral("brevantix_find_box_cleared.png"));
}
