// Delete, restore and dragging in the running program: a phrase deleted with
// the Delete key shows in the trash folder, "Restore" of the tree menu puts
// it back, and a phrase dragged onto the trash row goes into the trash.
#include "e2e/e2e_session.h"
#include "shell_e2e/program_window.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include "phrasedata/phrase.h"

#include <gtest/gtest.h>
#include <utility>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The list of one file with the phrases "dear" and "bye", in that order.
QString DearAndBye(const QTemporaryDir &Data, const QString &Name)
{
    // The tests rest on this order: "dear" is the first row under "..", and "bye" is what gets
    // shown once "dear" has gone. The callers check the returned list for being empty before they
    // start a program with it.
    return WritePhraseFile(Data.filePath(Name),
                           {{QStringLiteral("dear"), QStringLiteral("Dear Sir")},
                            {QStringLiteral("bye"), QStringLiteral("Goodbye")}},
                           Data.path() + u'/');
}

// Lets this process answer the display (a drop window of the test) for Ms.
void Pump(int Ms)
{
    // Qt answers the drag messages of another program from the event loop, so a plain sleep here
    // would leave the drag source without a reply. Each pass handles events for up to about 20 ms
    // and then sleeps 10 ms, so the call can run a little past Ms. With Ms at 0 the loop body is
    // not entered and no event is handled.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Another program's window that takes drops and keeps what came.
class TDropWindow : public QWidget
{
public:
    // A widget gets no drag or drop events until this is switched on.
    TDropWindow() { setAcceptDrops(true); }
    QList<QUrl> Urls;
    QString Text;
    // Set last in dropEvent, so once it is true Urls and Text are filled. The handlers run inside
    // Pump on the test's own thread, and the polling loop needs no lock.
    bool Dropped = false;

protected:
    void dragEnterEvent(QDragEnterEvent *E) override
    {
        // The action is set before accept(), which leaves it as it is. acceptProposedAction()
        // would take over the source's own proposal instead, and that may be a move.
        E->setDropAction(Qt::CopyAction);
        E->accept();
    }
    void dragMoveEvent(QDragMoveEvent *E) override
    {
        // The answer is given again for the moves, so the source goes on seeing a copy while the
        // pointer travels over the window.
        E->setDropAction(Qt::CopyAction);
        E->accept();
    }
    void dropEvent(QDropEvent *E) override
    {
        // The mime data belongs to the drag and is valid only during the event, so its contents
        // are copied out here for the checks that come after the drop.
        Urls = E->mimeData()->urls();
        Text = E->mimeData()->text();
        Dropped = true;
        E->setDropAction(Qt::CopyAction);
        E->accept();
    }
};

} // namespace

TEST(ItemMovesOnDisplay, DeleteMovesAPhraseToTheTrashAndRestoreBringsItBack)
{
    // Declared before the session and therefore destroyed after it: the directory with the phrase
    // file outlasts the session object. The other tests keep the same order.
    QTemporaryDir data;
    const QString list = DearAndBye(data, QStringLiteral("moves.qzp"));
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    const auto keys = [&](std::initializer_list<const char *> Keys) { PressKeys(window, Keys); };
    // Into the phrase list, onto "dear", Delete.
    keys({"Tab", "Down"});
    // The keys go to another process, and nothing tells the test when they have been handled. The
    // log line is the proof that "dear" is the current item; a Delete sent earlier could hit
    // something else.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().toStdString();
    keys({"Delete"});
    // A fatal check, since the following steps make no sense without the deletion. The one after
    // it is an EXPECT, so a wrong next phrase is reported and the trash is still looked at.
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
    // No log line is waited for after Return, so a pause gives the program time to open the folder
    // and move the focus. The next keys count on both.
    QThread::msleep(300);
    // Tab goes from the folder tree to the list, and Down from its ".." row to the first item in
    // the trash.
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
    // Without --window, xdotool sends the keys to whatever has the input, which is the open menu
    // here and not the main window. Down marks the first entry and Return runs it.
    for (const char *k : {"Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(150);
    }
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Restored from the trash: 1 items"), 10000))
        << session.LogText().toStdString();
    // Either of two log results counts. "dear (1)" was already logged once when the phrase was
    // selected at the start, so a second one means that it is shown again. The count is read only
    // after the wait for "dear (2)" has failed.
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
    // The height is added to each row position below. With 0 the pointer would land in the ribbon
    // and not on the rows.
    ASSERT_GT(ribbon, 0);
    // With --window the coordinates count from the window's corner, so the path holds wherever the
    // window stands on the screen. The pause lets the program see each position as a step of its
    // own.
    const auto at = [&](int Y) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("270"),
                 QString::number(ribbon + Y)});
        QThread::msleep(100);
    };
    // The rows used here are 14 pixels apart: ".." at about 25, "dear" at 39, "bye" at 53 and the
    // trash at 67. The button has to go down on "dear", as the pressed row is what gets dragged.
    at(39);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // A drag starts only after the pointer has moved some way with the button held, so the path
    // goes in steps of 5 or 6 pixels and not in one jump. Giving 67 twice keeps the pointer over
    // the trash row for another 100 ms before the release.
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
    // Both programs run at the same time on one display, each with a phrase file in a directory of
    // its own. What turns up in the second can therefore only have come through the paste.
    TProgramSession a(listA, QString()), b(listB, QString());
    for (TProgramSession *s : {&a, &b}) {
        // Each program has to report that it is ready before it is started once more without
        // arguments. That further start must return 0, and the window is looked up only after it.
        ASSERT_TRUE(s->Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(s->WaitLog(QStringLiteral("Application is ready"))) << s->LogText().toStdString();
        EXPECT_EQ(s->StartAgain(QStringLiteral(BVX_PROGRAM), {}), 0);
    }
    // The two programs take turns with the input focus, so the window is activated before each
    // group of keys. --sync makes xdotool wait until the window is really active; without it the
    // first keys could come too early.
    const auto keysTo = [](TProgramSession &S, std::initializer_list<const char *> Keys) {
        const QString window = ProgramWindow(S);
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        for (const char *k : Keys) {
            Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QLatin1String(k)});
            QThread::msleep(150);
        }
    };
    // Both windows with the phrase list beside the folder tree.
    for (TProgramSession *s : {&a, &b}) {
        const QString window = ProgramWindow(*s);
        ASSERT_TRUE(s->WaitLog(QStringLiteral("LoadFrame: Test phrases ("), 10000));
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        ASSERT_TRUE(SwitchToTwoTrees(*s, window)) << s->LogText().toStdString();
    }
    ASSERT_TRUE(a.WaitLog(QStringLiteral("LoadFrame: Test phrases (1)"), 10000));
    keysTo(a, {"Tab", "Down"});
    ASSERT_TRUE(a.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000)) << a.LogText().toStdString();
    keysTo(a, {"ctrl+c"});
    // The copy has to be finished before the other program is asked to paste. The first program
    // must also keep running: on X11 the program that copied hands out the clipboard's data when
    // another one requests it.
    ASSERT_TRUE(a.WaitLog(QStringLiteral("Copied 1 items"), 10000)) << a.LogText().toStdString();
    // The other program pastes it after its own phrase.
    ASSERT_TRUE(b.WaitLog(QStringLiteral("LoadFrame: Test phrases (1)"), 10000));
    keysTo(b, {"Tab", "Down"});
    ASSERT_TRUE(b.WaitLog(QStringLiteral("LoadFrame: Test phrases/bye (1)"), 10000)) << b.LogText().toStdString();
    keysTo(b, {"ctrl+v"});
    ASSERT_TRUE(b.WaitLog(QStringLiteral("Pasted 1 items"), 10000)) << b.LogText().toStdString();
    // The second program's own file holds only "bye", so a "dear" shown here is the pasted phrase.
    EXPECT_TRUE(b.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000)) << b.LogText().toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_pasted.png"));
}

TEST(ItemMovesOnDisplay, MoveToPutsThePhraseIntoThePickedFolder)
{
    QTemporaryDir data;
    const QString list =
        WritePhraseFileWith(data.filePath(QStringLiteral("moveto.qzp")), data.path() + u'/', [](TTriggerRegistrySink &, TQozFile *File) {
            // The cast is unchecked and relies on dtPhrase creating a TQozPhrase. With another
            // type in that call, SetData would run on the wrong kind of object.
            auto *dear = static_cast<TQozPhrase *>(
                File->InsertNew(File->LastChild(), dtPhrase, QStringLiteral("dear"), QString(), false));
            dear->SetData(QStringLiteral("Dear Sir"), {}, false, false, {}, {}, nullptr, nullptr, {});
            // LastChild() is asked again for this insert and not kept from the first one, so the
            // folder's place follows from the list as it is with "dear" in it.
            File->InsertNew(File->LastChild(), dtFolder, QStringLiteral("answers"), QString(), false);
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().toStdString();
    // "Move to...", the first of the more commands of the Phrases tab's Edit group.
    ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabEdit"))) << session.LogText().toStdString();
    // Clicked last, so the Phrases tab is the one in front when the place of its button is asked
    // for.
    ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabPhrases"))) << session.LogText().toStdString();
    const QPoint more = ButtonAt(session, QStringLiteral("EditRecordsBarMore"));
    // A QPoint is null when both coordinates are 0, which stands for "not found" here. Clicking it
    // anyway would press the window's top left corner.
    ASSERT_FALSE(more.isNull()) << session.LogText().toStdString();
    Click(window, more);
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_move_to_menu.png"));
    for (const char *k : {"Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    // The picker: the folder found by its name, taken with Return.
    QString picker;
    // The picker is a window of its own and is found by its title, which names the phrase being
    // moved. The search therefore also shows that "dear" was still selected. It prints nothing
    // until the window is visible, and the result stays in picker when the wait ends.
    ASSERT_TRUE(WaitFor(
        [&] {
            picker = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                              QStringLiteral("Move \"dear\" to:")});
            return !picker.isEmpty();
        },
        10000))
        << session.LogText().toStdString();
    // xdotool prints one window id per line. If several windows match, the first is used, as
    // --window takes a single id.
    picker = picker.section(u'\n', 0, 0);
    QThread::msleep(300);
    Xdotool({QStringLiteral("type"), QStringLiteral("--window"), picker, QStringLiteral("answers")});
    // Nothing is logged for the search in the picker, so the pause has to cover it. Down and
    // Return sent too soon could act on a list that does not show the folder yet.
    QThread::msleep(1200);
    SaveScreen(QStringLiteral("brevantix_move_to_picker.png"));
    for (const char *k : {"Down", "Return"}) {
        Xdotool({QStringLiteral("key"), QStringLiteral("--window"), picker, QLatin1String(k)});
        QThread::msleep(300);
    }
    ASSERT_TRUE(session.WaitLog(QStringLiteral("answers: 1 items"), 10000)) << session.LogText().toStdString();
    // The path now runs through "answers", which shows the phrase in its new place and not just a
    // message about the move.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/answers/dear (1)"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_moved_to.png"));
}

TEST(ItemMovesOnDisplay, APhraseDraggedToAnotherProgramArrivesAsAPhraseArchiveFile)
{
    QTemporaryDir data;
    // 46 characters, longer than the part used for the file name. The first 32 are "Greetings for
    // the whole team and", so the expected name is "Greetings for the whole team and.qzp". A
    // shorter description would not show the cut.
    const QString desc = QStringLiteral("Greetings for the whole team and everyone else");
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("dragout.qzp")), {{desc, QStringLiteral("Hello all")}},
                                         data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/") + desc + QStringLiteral(" (1)"), 10000))
        << session.LogText().toStdString();
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    // The other program's window, over the lower right of the screen.
    TDropWindow target;
    target.setWindowTitle(QStringLiteral("Drop here"));
    // It covers x from 950 to 1249 and y from 700 to 949, so the screen must be at least that
    // large. The drag below ends at (1100, 825), its middle.
    target.setGeometry(950, 700, 300, 250);
    target.show();
    target.raise();
    Pump(500);
    const auto at = [&](int Y) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("270"),
                 QString::number(ribbon + Y)});
        Pump(100);
    };
    at(39);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // The first steps stay inside the list, so the drag has begun before the pointer leaves the
    // program's window.
    for (int y : {44, 50, 56})
        at(y);
    // No --window this time: these are screen coordinates. The first two points lie outside the
    // drop window and the last three inside it, so it gets an enter and some moves before the
    // button is released.
    for (const QPoint &p : {QPoint(600, 500), QPoint(900, 700), QPoint(1050, 800), QPoint(1100, 820), QPoint(1100, 825)}) {
        Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        Pump(200);
    }
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QElapsedTimer wait;
    wait.start();
    // The drop reaches this process as an event some time after the release, so the loop keeps
    // handling events until it has come or 10 seconds have passed.
    while (!target.Dropped && wait.elapsed() < 10000)
        Pump(100);
    ASSERT_TRUE(target.Dropped) << session.LogText().toStdString();
    SaveScreen(QStringLiteral("brevantix_dragged_out.png"));
    // Fatal, because first() on an empty list is not allowed. On failure the dropped text and the
    // program's log show what came instead.
    ASSERT_EQ(target.Urls.size(), 1) << target.Text.toStdString() << session.LogText().toStdString();
    // toLocalFile() gives an empty string for a URL that is not a local file, and the checks of
    // the name and the file below would then fail.
    const QFileInfo file(target.Urls.first().toLocalFile());
    // The first 32 characters of the description name it.
    EXPECT_EQ(file.fileName(), desc.left(32) + QStringLiteral(".qzp"));
    // Looked at while the program is still running. The URL alone would not do: the file has to be
    // on the disk and have contents.
    EXPECT_TRUE(file.isFile());
    EXPECT_GT(file.size(), 0);
    EXPECT_TRUE(session.LogText().contains(QStringLiteral("[2] DndFileName: ")));
    // A text field would get the phrase's key text.
    EXPECT_FALSE(target.Text.isEmpty());
}

TEST(ItemMovesOnDisplay, DeleteInTheSearchListMovesTheListedPhraseToTheTrash)
{
    QTemporaryDir data;
    // "dear" matches the first and the third phrase but not "bye", so exactly one entry is left in
    // the result list after the deletion.
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("search.qzp")),
                                         {{QStringLiteral("dear friend"), QStringLiteral("Dear friend")},
                                          {QStringLiteral("bye"), QStringLiteral("Goodbye")},
                                          {QStringLiteral("dear colleague"), QStringLiteral("Dear colleague")}},
                                         data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"ctrl+f"});
    Xdotool({QStringLiteral("type"), QStringLiteral("--window"), window, QStringLiteral("dear")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Result list shown, "), 10000)) << session.LogText().toStdString();
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    QThread::msleep(400);
    // A click on the first entry gives the list the focus; Delete, and Yes.
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("60"),
             QString::number(ribbon + 25), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear friend"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("Delete")});
    // The question is not waited for through the log, so it gets time to open. An alt+y sent
    // before that would go to the main window.
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_search_delete_question.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    // Both numbers count: one phrase went to the trash and none was deleted for good.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Deleted from the search list: 1 to the trash, 0 for good"), 10000))
        << session.LogText().toStdString();
    // The other entry takes the focus and is shown.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear colleague"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_search_deleted.png"));
}

TEST(ItemMovesOnDisplay, DeleteDuplicatesOfTheTreeMenuPutsTheSecondEqualPhraseIntoTheTrash)
{
    QTemporaryDir data;
    // The first and the third phrase have the same text under different descriptions, so it is the
    // text that makes them equal. "bye" must stay untouched.
    const QString list = WritePhraseFile(data.filePath(QStringLiteral("dups.qzp")),
                                         {{QStringLiteral("dear"), QStringLiteral("Dear Sir")},
                                          {QStringLiteral("bye"), QStringLiteral("Goodbye")},
                                          {QStringLiteral("dear again"), QStringLiteral("Dear Sir")}},
                                         data.path() + u'/');
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases (1)"), 10000)) << session.LogText().toStdString();
    // The folder tree's menu on the file; the keyboard walks to "Delete duplicates".
    // The one that goes leaves its autotext with the one that stays: one merged.
    PressKeys(window, {"Menu"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Tree menu "), 10000)) << session.LogText().toStdString();
    const QString log = session.LogText();
    // The last such line belongs to the menu just opened. The part after the first ": " is split
    // at " | ", so "Tree menu X: A | B | C" gives the entries A, B and C.
    const qsizetype at = log.lastIndexOf(QStringLiteral("Tree menu "));
    const QStringList entries = log.mid(at, log.indexOf(u'\n', at) - at).section(QStringLiteral(": "), 1).split(QStringLiteral(" | "));
    const int index = int(entries.indexOf(QStringLiteral("Delete duplicates")));
    // indexOf gives -1 for a missing entry. The loop below would then press no key at all, and
    // Return would go to the menu with nothing chosen.
    ASSERT_GE(index, 0) << entries.join(u',').toStdString();
    QThread::msleep(300);
    // The first Down marks entry 0, so index + 1 presses are needed: three for an entry at index
    // 2. This works as long as the logged entries are the ones at which the keyboard stops.
    for (int i = 0; i <= index; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(80);
    }
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_duplicates_question.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Duplicates removed: 1, merged: 1"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_duplicates_done.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(500);
    // The list: "..", dear, bye and the trash, which lists the one that went.
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    // 67 is the fourth row: 25 + 3 * 14. If the duplicate were still listed, it would take this
    // row and push the trash down to 81, and the wait for the trash below would fail.
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("270"),
             QString::number(ribbon + 67), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Trash (1)"), 10000))
        << session.LogText().toStdString();
    QThread::msleep(300);
    PressKeys(window, {"Return"});
    QThread::msleep(300);
    PressKeys(window, {"Tab", "Down"});
    // The result is kept first, so the screen is saved before a failure is reported and the
    // picture exists in both cases.
    const bool listed = session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Trash/dear again (1)"), 10000);
    SaveScreen(QStringLiteral("brevantix_duplicates_trash.png"));
    EXPECT_TRUE(listed) << session.LogText().toStdString();
}

TEST(ItemMovesOnDisplay, APhraseDraggedFromOneRunningProgramIntoAnotherIsCopiedThere)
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
        ASSERT_TRUE(s->WaitLog(QStringLiteral("LoadFrame: Test phrases ("), 10000));
    }
    const QString windowA = ProgramWindow(a), windowB = ProgramWindow(b);
    ASSERT_FALSE(windowA.isEmpty());
    ASSERT_FALSE(windowB.isEmpty());
    for (auto [s, window] : {std::pair{&a, windowA}, std::pair{&b, windowB}}) {
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        ASSERT_TRUE(SwitchToTwoTrees(*s, window)) << s->LogText().toStdString();
    }
    // The second program's window lower right, over the first one's detail area.
    Xdotool({QStringLiteral("windowmove"), windowB, QStringLiteral("620"), QStringLiteral("420")});
    // A drop goes to the window on top under the pointer, so the second program has to lie above
    // the first one where the drag ends.
    Xdotool({QStringLiteral("windowraise"), windowB});
    QThread::msleep(500);
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowA});
    PressKeys(windowA, {"Tab", "Down"});
    ASSERT_TRUE(a.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000)) << a.LogText().toStdString();
    // Measured in the first program only and used for both windows, which run the same program.
    const int ribbon = RibbonHeight(a);
    ASSERT_GT(ribbon, 0);
    // Each position counts from the corner of the window given, so the path can go from one
    // program into the other without knowing where either stands on the screen.
    const auto move = [](const QString &Window, int X, int Y) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), Window, QString::number(X),
                 QString::number(Y)});
        QThread::msleep(150);
    };
    move(windowA, 270, ribbon + 39);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // Three short steps in the first window start the drag. The four positions after them are all
    // in the second window, which gets an enter and several moves before the release at ribbon +
    // 222.
    for (int y : {44, 50, 56})
        move(windowA, 270, ribbon + y);
    // Below the rows of the other program's phrase list: into its listed file.
    for (int y : {150, 200, 220, 222})
        move(windowB, 250, ribbon + y);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(b.WaitLog(QStringLiteral("Dropped from outside: 1 items"), 10000))
        << b.LogText().toStdString() << a.LogText().toStdString();
    EXPECT_TRUE(b.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000)) << b.LogText().toStdString();
    // The pause also gives the first program time to write to its log before that log is checked
    // for a deletion.
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_dragged_between.png"));
    // The first program keeps its phrase: a drop into another program copies.
    EXPECT_FALSE(a.LogText().contains(QStringLiteral("Moved to the trash")));
}

TEST(ItemMovesOnDisplay, UnloadingAPhraseFileAsksWithTheBoxToDeleteItFromTheDisk)
{
    QTemporaryDir data;
    const QString listA = WritePhraseFile(data.filePath(QStringLiteral("first.qzp")),
                                          {{QStringLiteral("dear"), QStringLiteral("Dear Sir")}}, data.path() + u'/');
    const QString listB = WritePhraseFile(data.filePath(QStringLiteral("second.qzp")),
                                          {{QStringLiteral("bye"), QStringLiteral("Goodbye")}}, data.path() + u'/');
    ASSERT_FALSE(listA.isEmpty());
    ASSERT_FALSE(listB.isEmpty());
    // Both files in one list: the second one's entry after the first one's.
    const qsizetype file = listB.indexOf(QStringLiteral("<file>"));
    // With -1 the copied part would not begin at the entry, so a list without one ends the test
    // here.
    ASSERT_GE(file, 0);
    QString list = listA;
    list.insert(list.lastIndexOf(QStringLiteral("</phrases>")),
                listB.mid(file, listB.lastIndexOf(QStringLiteral("</phrases>")) - file));
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases (1)"), 10000)) << session.LogText().toStdString();
    // The second file in the folder tree, Delete: the unload question with its box.
    PressKeys(window, {"Down"});
    // No log line is waited for after Down, so the selection gets time to settle. Delete acts on
    // the selected file, and the wrong one would be unloaded otherwise.
    QThread::msleep(300);
    PressKeys(window, {"Delete"});
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_unload_question.png"));
    // From the default No the focus wraps to the box: ticked, then Yes; the
    // deletion from the disk confirmed with Yes.
    for (const char *k : {"Tab", "space", "alt+y"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(300);
    }
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_unload_confirm.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    // The disk is polled and not the log: the test is about the file really being gone. The first
    // file must still be there afterwards, which shows that only the selected one was deleted.
    EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(data.filePath(QStringLiteral("second.qzp"))); }, 10000))
        << session.LogText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("first.qzp"))));
}

TEST(ItemMovesOnDisplay, OnlyMeOfTheTreeMenusSharingLetsOnlyTheUserChangeTheFolder)
{
    QTemporaryDir data;
    const QString list =
        WritePhraseFileWith(data.filePath(QStringLiteral("share.qzp")), data.path() + u'/', [](TTriggerRegistrySink &, TQozFile *File) {
            // The new item is taken as a folder so that "dear" goes inside it and not beside it.
            // "Letters" is then the first row under "..", where Tab and Down lead.
            TCustomQozFolder *letters =
                File->InsertNew(File->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false)->AsFolder();
            letters->InsertNew(letters->LastChild(), dtPhrase, QStringLiteral("dear"), QString(), false);
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases (1)"), 10000)) << session.LogText().toStdString();
    // The folder in the phrase list, its menu, "Sharing", "Only me".
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Letters (1)"), 10000))
        << session.LogText().toStdString();
    PressKeys(window, {"Menu"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Tree menu "), 10000)) << session.LogText().toStdString();
    const QString log = session.LogText();
    const qsizetype at = log.lastIndexOf(QStringLiteral("Tree menu "));
    const QStringList entries =
        log.mid(at, log.indexOf(u'\n', at) - at).section(QStringLiteral(": "), 1).split(QStringLiteral(" | "));
    // The entries are read from the log as in the test for duplicates, so the test does not depend
    // on where "Sharing" stands in the menu.
    const int index = int(entries.indexOf(QStringLiteral("Sharing")));
    ASSERT_GE(index, 0) << entries.join(u',').toStdString();
    QThread::msleep(300);
    for (int i = 0; i <= index; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(80);
    }
    // Into the sub-menu: "Everyone", then "Only me".
    for (const char *k : {"Right", "Down"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    // Saved before Return, which closes the menus.
    SaveScreen(QStringLiteral("brevantix_sharing_menu.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Sharing set for 1 folders"), 10000)) << session.LogText().toStdString();
}
