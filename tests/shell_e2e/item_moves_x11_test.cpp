// Delete, restore and dragging in the running program: a phrase deleted with
// the Delete key shows in the trash folder, "Restore" of the tree menu puts
// it back, and a phrase dragged onto the trash row goes into the trash.
#include "e2e/e2e_session.h"
#include "shell_e2e/program_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

void SaveScreen(const QString &Name)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).toImage().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                                             Name);
}

// The list of one file with the phrases "dear" and "bye", in that order.
QString DearAndBye(const QTemporaryDir &Data, const QString &Name)
{
    return WritePhraseFile(Data.filePath(Name),
                           {{QStringLiteral("dear"), QStringLiteral("Dear Sir")},
                            {QStringLiteral("bye"), QStringLiteral("Goodbye")}},
                           Data.path() + u'/');
}

} // namespace

TEST(ItemMovesOnDisplay, DeleteMovesAPhraseToTheTrashAndRestoreBringsItBack)
{
    QTemporaryDir data;
    const QString list = DearAndBye(data, QStringLiteral("moves.qzp"));
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    const auto keys = [&](std::initializer_list<const char *> Keys) { PressKeys(window, Keys); };
    // Into the phrase list, onto "dear", Delete.
    keys({"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().toStdString();
    keys({"Delete"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Moved to the trash: 1 items"), 10000))
        << session.LogText().toStdString();
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/bye (1)"), 10000))
        << "the next phrase is shown";
    // The trash folder, last of the list, opened with Return (the folder tree
    // takes the focus), lists it.
    keys({"Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Trash (1)"), 10000))
        << session.LogText().toStdString();
    keys({"Return"});
    QThread::msleep(300);
    keys({"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Trash/dear (1)"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_trash.png"));
    // The trash menu's "Restore", its first entry for an item in the trash
    // ("Restore all" and "Empty" show for the trash folder itself).
    keys({"Menu"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Tree menu TrashPopup: Restore"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(300);
    for (const char *k : {"Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(150);
    }
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Restored from the trash: 1 items"), 10000))
        << session.LogText().toStdString();
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (2)"), 10000) ||
                session.LogText().count(QStringLiteral("LoadFrame: Test phrases/dear (1)")) == 2)
        << session.LogText().toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_restored.png"));
}

TEST(ItemMovesOnDisplay, APhraseDraggedOntoTheTrashRowGoesIntoTheTrash)
{
    QTemporaryDir data;
    const QString list = DearAndBye(data, QStringLiteral("drag.qzp"));
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().toStdString();
    // The list's rows: "..", dear, bye, Trash; the press on the selected dear
    // drags it down onto the trash row.
    // The list starts below the ribbon.
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    const auto at = [&](int Y) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("270"),
                 QString::number(ribbon + Y)});
        QThread::msleep(100);
    };
    at(39);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int y : {44, 50, 56, 62, 67, 67})
        at(y);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Dropped 1 items (1)"), 10000)) << session.LogText().toStdString();
    // As after Delete: the next phrase is shown.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/bye (1)"), 10000));
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_dragged.png"));
}

TEST(ItemMovesOnDisplay, TwoRunningProgramsPasteEachOthersItems)
{
    QTemporaryDir dataA, dataB;
    const QString listA = WritePhraseFile(dataA.filePath(QStringLiteral("a.qzp")),
                                          {{QStringLiteral("dear"), QStringLiteral("Dear Sir")}}, dataA.path() + u'/');
    const QString listB = WritePhraseFile(dataB.filePath(QStringLiteral("b.qzp")),
                                          {{QStringLiteral("bye"), QStringLiteral("Goodbye")}}, dataB.path() + u'/');
    ASSERT_FALSE(listA.isEmpty());
    ASSERT_FALSE(listB.isEmpty());
    TProgramSession a(listA, QString()), b(listB, QString());
    for (TProgramSession *s : {&a, &b}) {
        ASSERT_TRUE(s->Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(s->WaitLog(QStringLiteral("Application is ready"))) << s->LogText().toStdString();
        EXPECT_EQ(s->StartAgain(QStringLiteral(BVX_PROGRAM), {}), 0);
    }
    const auto keysTo = [](TProgramSession &S, std::initializer_list<const char *> Keys) {
        const QString window = ProgramWindow(S);
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        for (const char *k : Keys) {
            Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QLatin1String(k)});
            QThread::msleep(150);
        }
    };
    ASSERT_TRUE(a.WaitLog(QStringLiteral("LoadFrame: Test phrases (1)"), 10000));
    keysTo(a, {"Tab", "Down"});
    ASSERT_TRUE(a.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000)) << a.LogText().toStdString();
    keysTo(a, {"ctrl+c"});
    ASSERT_TRUE(a.WaitLog(QStringLiteral("Copied 1 items"), 10000)) << a.LogText().toStdString();
    // The other program pastes it after its own phrase.
    ASSERT_TRUE(b.WaitLog(QStringLiteral("LoadFrame: Test phrases (1)"), 10000));
    keysTo(b, {"Tab", "Down"});
    ASSERT_TRUE(b.WaitLog(QStringLiteral("LoadFrame: Test phrases/bye (1)"), 10000)) << b.LogText().toStdString();
    keysTo(b, {"ctrl+v"});
    ASSERT_TRUE(b.WaitLog(QStringLiteral("Pasted 1 items"), 10000)) << b.LogText().toStdString();
    EXPECT_TRUE(b.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000)) << b.LogText().toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_pasted.png"));
}
