// The find box of the running program on the display: typing a word that
// one phrase holds selects that phrase; a word of two phrases lists both in
// the result list with the count bubble, Down in the box walks the list and
// Enter opens the chosen phrase in the trees, Backspace there brings the
// list back; F5 reads the file again.
#include "shell_e2e/program_window.h"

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
            // One coloured row: the result list shows it as the trees do.
            if (QLatin1String(name) == QLatin1String("dear colleague"))
                p->SetColor(0xFF0000);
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
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    auto type = [&](const char *Text) {
        Xdotool({QStringLiteral("type"), QStringLiteral("--window"), window, QLatin1String(Text)});
    };

    // One phrase holds the word: it is selected in the trees and shown.
    PressKeys(window, {"ctrl+f"});
    type("bye");
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Search: \"bye\" found 1"), 10000))
        << session.LogText().toStdString();
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/Bye"), 10000))
        << session.LogText().toStdString();

    // Two phrases hold it: the result list replaces the trees.
    PressKeys(window, {"ctrl+a"});
    type("dear");
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Search: \"dear\" found 2"), 10000))
        << session.LogText().toStdString();
    // The list takes the trees' width, not a sliver.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Result list shown, "), 10000));
    {
        const QString log = session.LogText();
        const qsizetype at = log.lastIndexOf(QStringLiteral("Result list shown, ")) + 19;
        EXPECT_GE(log.mid(at).section(u' ', 0, 0).toInt(), 100) << log.mid(at, 40).toStdString();
    }
    // The bubble over the list tells how many were found.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Search bubble: 2 "), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_find_box_list.png"));
    // Down in the box moves the list to its first entry, then the second.
    PressKeys(window, {"Down"});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/dear friend (2)"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"Down"});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters/dear colleague (2)"), 10000))
        << session.LogText().toStdString();
    // Enter opens it: the trees come back with the phrase selected.
    PressKeys(window, {"Return"});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Search result opened: Test phrases/Letters/dear colleague"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_find_box_opened.png"));
    // Back in the trees, a click on "Bye" (the third row of the phrase list
    // below the ribbon) gives it the keys; Backspace brings both results back.
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0) << session.LogText().toStdString();
    const QString bye = QStringLiteral("LoadFrame: Test phrases/Letters/Bye");
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("270"),
             QString::number(ribbon + 58), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(WaitFor([&] { return session.LogText().count(bye) == 2; }, 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"BackSpace"});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Result list shown again: 2 items"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_find_box_back.png"));

    // A query: one of them and not the other.
    PressKeys(window, {"ctrl+f", "ctrl+a"});
    type("dear -friend");
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Search: \"dear -friend\" found 1"), 10000))
        << session.LogText().toStdString();
    // Emptying the box leaves search mode.
    PressKeys(window, {"ctrl+a", "BackSpace"});
    QThread::msleep(1500);
    Shot(QStringLiteral("brevantix_find_box_cleared.png"));
}

TEST(FindBoxOnDisplay, F5ReadsTheShownPhraseFileAgain)
{
    QTemporaryDir data;
    const QString list =
        WriteLettersFile(data.filePath(QStringLiteral("letters.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    // Unchanged, the file is read again without a question, and the trees
    // show it again.
    PressKeys(window, {"F5"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Refresh: Test phrases"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(600);
    Shot(QStringLiteral("brevantix_refresh.png"));
}

TEST(FindBoxOnDisplay, FindAndReplaceChangesTheMatchesInAFolder)
{
    QTemporaryDir data;
    const QString list =
        WriteLettersFile(data.filePath(QStringLiteral("letters.qzp")), data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    // The folder is chosen in the tree; "Find and replace" is the last of
    // the more commands of the Phrases tab's Edit group.
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters (1)"), 10000))
        << session.LogText().toStdString();
    ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabEdit")))
        << session.LogText().toStdString();
    ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabPhrases")))
        << session.LogText().toStdString();
    const QPoint more = ButtonAt(session, QStringLiteral("EditRecordsBarMore"));
    ASSERT_FALSE(more.isNull()) << session.LogText().toStdString();
    Click(window, more);
    QThread::msleep(500);
    for (const char *k : {"Up", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Find and replace in Letters"), 10000))
        << session.LogText().toStdString();
    QString dialog;
    ASSERT_TRUE(WaitFor(
        [&] {
            dialog =
                Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral("Find and Replace in Letters")});
            return !dialog.isEmpty();
        },
        10000))
        << session.LogText().toStdString();
    dialog = dialog.section(u'\n', 0, 0);
    QThread::msleep(600);
    // The search text, then the replacement; Return finds the first match.
    auto type = [&](const char *Text) {
        Xdotool({QStringLiteral("type"), QStringLiteral("--window"), dialog, QLatin1String(Text)});
        QThread::msleep(200);
    };
    type("dear");
    PressKeys(dialog, {"Tab"});
    type("hi");
    PressKeys(dialog, {"Return"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Search match: dear friend at 1"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_find_replace_first.png"));
    // Replace (third button after the texts) changes that one and marks the next.
    PressKeys(dialog, {"Tab", "Tab", "Tab", "space"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Search match replaced: dear friend"), 10000))
        << session.LogText().toStdString();
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Search match: hi friend at 9"), 10000))
        << session.LogText().toStdString();
    // Replace All, the next button: asked first, then told how many.
    PressKeys(dialog, {"Tab", "space"});
    QThread::msleep(800);
    Shot(QStringLiteral("brevantix_find_replace_question.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Replace time: "), 10000))
        << session.LogText().toStdString();
    QThread::msleep(600);
    Shot(QStringLiteral("brevantix_find_replace_done.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(300);
    PressKeys(dialog, {"Escape"});
    // The find box now finds both under their new names, none under the old.
    // The closed window leaves the keyboard nowhere: it goes back to the program's window.
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    PressKeys(window, {"ctrl+f"});
    Xdotool({QStringLiteral("type"), QStringLiteral("--window"), window, QStringLiteral("hi")});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Search: \"hi\" found 2"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"BackSpace", "BackSpace"});
    Xdotool({QStringLiteral("type"), QStringLiteral("--window"), window, QStringLiteral("dear")});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Search: \"dear\" found 0"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    Shot(QStringLiteral("brevantix_find_replace_after.png"));
}
