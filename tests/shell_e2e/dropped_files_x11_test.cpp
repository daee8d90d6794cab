// Files and formats in the running program: a text file dragged from another
// program onto the phrase list becomes a phrase after the drop question,
// and the trees' Format menu turns a plain phrase into a formatted one.
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "shell_e2e/program_window.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The list of one file with the phrases "dear" and "bye", in that order.
QString DearAndBye(const QTemporaryDir &Data, const QString &Name)
{
    return WritePhraseFile(Data.filePath(Name),
                           {{QStringLiteral("dear"), QStringLiteral("Dear Sir")},
                            {QStringLiteral("bye"), QStringLiteral("Goodbye")}},
                           Data.path() + u'/');
}

// A file manager's window: a press drags its file away.
class TFileSource : public QWidget
{
public:
    explicit TFileSource(const QString &File) : fFile(File) {}
    bool Dropped = false;

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(fFile)});
        drag->setMimeData(mime);
        Dropped = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction) != Qt::IgnoreAction;
    }

private:
    QString fFile;
};

// Lets this process answer the display for Ms.
void Pump(int Ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Drags File from a file manager's window lower right along Points of the
// program's Window and lets go; true when the drop was taken.
bool DragFileOnto(const QString &File, const QString &Window, const QList<QPoint> &Points)
{
    TFileSource source(File);
    source.setWindowTitle(QStringLiteral("Files"));
    source.setGeometry(900, 800, 200, 120);
    source.show();
    Pump(800);
    const QString sourceWindow = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), QStringLiteral("^Files$")})
                                     .section(u'\n', -1);
    if (sourceWindow.isEmpty())
        return false;
    // The hand moves while this process runs the drag.
    QStringList script;
    script << QStringLiteral("sleep 0.6");
    for (const QPoint &p : Points)
        script << QStringLiteral("xdotool mousemove --window %1 %2 %3; sleep 0.2")
                      .arg(Window)
                      .arg(p.x())
                      .arg(p.y());
    script << QStringLiteral("xdotool mouseup 1");
    Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), sourceWindow,
             QStringLiteral("50"), QStringLiteral("50")});
    QThread::msleep(200);
    if (!QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script.join(u';')}))
        return false;
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    Pump(300);
    source.hide();
    Pump(200);
    return source.Dropped;
}

} // namespace

TEST(DroppedFilesOnDisplay, ATextFileDroppedOnThePhraseListBecomesAPhraseOfItsText)
{
    QTemporaryDir data;
    const QString list = DearAndBye(data, QStringLiteral("drop.qzp"));
    ASSERT_FALSE(list.isEmpty());
    const QString file = data.filePath(QStringLiteral("meeting notes.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Agenda for Monday");
    }
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    // From a file manager to below the rows of the phrase list (into its listed file).
    EXPECT_TRUE(DragFileOnto(
        file, window,
        {{250, ribbon + 150}, {250, ribbon + 200}, {250, ribbon + 220}, {250, ribbon + 222}}))
        << session.LogText().toStdString();
    // The program asks how to take the file.
    QString question;
    ASSERT_TRUE(WaitFor(
        [&] {
            Pump(100);
            question =
                Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--pid"), QString::number(session.Process().processId())})
                    .section(u'\n', -1);
            return !question.isEmpty() && question != window;
        },
        10000))
        << session.LogText().toStdString();
    Pump(500);
    SaveScreen(QStringLiteral("brevantix_drop_question.png"));
    // Its content, the choice it offers first: OK.
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
    Xdotool(
        {QStringLiteral("key"), QStringLiteral("--window"), question, QStringLiteral("Return")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Dropped file as a phrase (7): ") + file, 10000))
        << session.LogText().toStdString();
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Dropped from outside: 1 items"), 10000));
    EXPECT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Meeting notes (1)"), 10000))
        << session.LogText().toStdString();
    Pump(600);
    SaveScreen(QStringLiteral("brevantix_drop_phrase.png"));
}

TEST(DroppedFilesOnDisplay, AHotkeyScriptDroppedOnThePhraseListFiresItsHotstringsInAnotherProgram)
{
    QTemporaryDir data;
    const QString list = DearAndBye(data, QStringLiteral("script.qzp"));
    ASSERT_FALSE(list.isEmpty());
    const QString script = data.filePath(QStringLiteral("mine.ahk"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; my hotstrings\r\n::btw::by the way\r\n");
    }
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    EXPECT_TRUE(DragFileOnto(
        script, window,
        {{250, ribbon + 150}, {250, ribbon + 200}, {250, ribbon + 220}, {250, ribbon + 222}}))
        << session.LogText().toStdString();
    // Taken by the import of its kind, without a question.
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Dropped file imported: ") + script, 10000))
        << session.LogText().toStdString();
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Hotstrings imported from %1: 1").arg(script), 10000));
    Pump(800);
    SaveScreen(QStringLiteral("brevantix_drop_hotkey_script.png"));
    // Typed in another program, the hotstring expands.
    EXPECT_TRUE(TypedExpands(session, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("btw "),
                             QStringLiteral("by the way ")))
        << session.LogText().right(3000).toStdString();
}

TEST(DroppedFilesOnDisplay, ATextFileDroppedOnTheEditorGoesIntoThePhraseAtTheDrop)
{
    QTemporaryDir data;
    const QString list = DearAndBye(data, QStringLiteral("editor.qzp"));
    ASSERT_FALSE(list.isEmpty());
    const QString file = data.filePath(QStringLiteral("signature.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Kind regards");
    }
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().toStdString();
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    // Into the phrase text, below its first line.
    EXPECT_TRUE(
        DragFileOnto(file, window, {{820, ribbon + 200}, {800, ribbon + 160}, {800, ribbon + 150}}))
        << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("File inserted into the phrase: ") + file, 10000))
        << session.LogText().toStdString();
    // No question for a text file, and no new phrase.
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Dropped file as a phrase")));
    Pump(600);
    SaveScreen(QStringLiteral("brevantix_editor_drop.png"));
}

TEST(DroppedFilesOnDisplay, TheFormatMenuMakesAPlainPhraseFormattedWithoutAQuestion)
{
    QTemporaryDir data;
    const QString list = DearAndBye(data, QStringLiteral("format.qzp"));
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().toStdString();
    const qsizetype before = session.LogText().size();
    PressKeys(window, {"Menu"});
    ASSERT_TRUE(WaitFor(
        [&] { return session.LogText().indexOf(QStringLiteral("Tree menu "), before) >= 0; },
        10000))
        << session.LogText().toStdString();
    const QString log = session.LogText();
    const qsizetype at = log.lastIndexOf(QStringLiteral("Tree menu "));
    const QStringList entries = log.mid(at, log.indexOf(u'\n', at) - at)
                                    .section(QStringLiteral(": "), 1)
                                    .split(QStringLiteral(" | "));
    const int index = int(entries.indexOf(QStringLiteral("Format")));
    ASSERT_GE(index, 0) << entries.join(u',').toStdString();
    QThread::msleep(300);
    for (int i = 0; i <= index; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(80);
    }
    // Into the sub-menu: "Plain text", "Formatted text".
    for (const char *k : {"Right", "Down"}) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
    SaveScreen(QStringLiteral("brevantix_format_menu.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Phrases changed to view mode 1: 1"), 10000))
        << session.LogText().toStdString();
    // The editor shows it again, now formatted.
    EXPECT_GE(session.LogText().lastIndexOf(QStringLiteral("LoadFrame: Test phrases/dear (1)")),
              session.LogText().indexOf(QStringLiteral("Phrases changed to view mode 1")));
    QThread::msleep(600);
    SaveScreen(QStringLiteral("brevantix_format_done.png"));
}

TEST(DroppedFilesOnDisplay, AFileCopiedInTheFileManagerIsPastedAsADroppedOne)
{
    QTemporaryDir data;
    const QString list = DearAndBye(data, QStringLiteral("paste.qzp"));
    ASSERT_FALSE(list.isEmpty());
    // A file of no known kind, copied as a file manager copies it.
    const QString tool = data.filePath(QStringLiteral("report.xyz"));
    {
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("report");
    }
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    // The first phrase of the list, then Ctrl+V: the file follows it.
    PressKeys(window, {"Tab", "Down"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/dear (1)"), 10000))
        << session.LogText().right(3000).toStdString();
    QProcess owner;
    owner.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                 QStringLiteral("text/uri-list"), QStringLiteral("-quiet")});
    ASSERT_TRUE(owner.waitForStarted());
    owner.write(QUrl::fromLocalFile(tool).toEncoded() + "\r\n");
    ASSERT_TRUE(owner.waitForBytesWritten(3000));
    owner.closeWriteChannel();
    // The file is on the clipboard once another program can read it there.
    ASSERT_TRUE(WaitFor([] {
        QProcess read;
        read.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                             QStringLiteral("clipboard"), QStringLiteral("-t"),
                                             QStringLiteral("TARGETS")});
        return read.waitForFinished(3000) && read.readAllStandardOutput().contains("text/uri-list");
    }, 10000));
    PressKeys(window, {"ctrl+v"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Dropped file as a phrase (2): ") + tool, 10000))
        << session.LogText().right(3000).toStdString();
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Pasted file not imported")));
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Pasted 1 items"), 10000));
    // The new phrase is pointed out in the list.
    EXPECT_TRUE(session.WaitLog(QStringLiteral("Dropped item pointed out: "), 10000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_pasted_file.png"));
    owner.kill();
    owner.waitForFinished(3000);
}

// A picture above the size limit dropped on the phrase list: after the drop
// question the picture question comes once, and its Cancel leaves no phrase.
TEST(DroppedFilesOnDisplay, ALargePictureAsksOnceAndCancelLeavesNoPhrase)
{
    QTemporaryDir data;
    const QString list = DearAndBye(data, QStringLiteral("pictures.qzp"));
    ASSERT_FALSE(list.isEmpty());
    // Noise does not pack below the limit.
    const QString file = data.filePath(QStringLiteral("holiday.png"));
    {
        QImage img(800, 400, QImage::Format_RGB32);
        quint32 seed = 3;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                img.setPixel(x, y, seed >> 8);
            }
        ASSERT_TRUE(img.save(file, "PNG", 100));
        ASSERT_GT(QFileInfo(file).size(), 512000);
    }
    TProgramSession session(list, QString());
    const QString window = OpenProgramWindow(session);
    ASSERT_FALSE(window.isEmpty()) << session.LogText().toStdString();
    const int ribbon = RibbonHeight(session);
    ASSERT_GT(ribbon, 0);
    EXPECT_TRUE(DragFileOnto(
        file, window,
        {{250, ribbon + 150}, {250, ribbon + 200}, {250, ribbon + 220}, {250, ribbon + 222}}))
        << session.LogText().toStdString();
    // The program's windows other than the main one, newest last.
    const auto question = [&] {
        QString q;
        WaitFor(
            [&] {
                Pump(100);
                q = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--pid"), QString::number(session.Process().processId())})
                        .section(u'\n', -1);
                return !q.isEmpty() && q != window;
            },
            10000);
        return q;
    };
    // How to take it: its content.
    const QString drop = question();
    ASSERT_FALSE(drop.isEmpty()) << session.LogText().toStdString();
    Pump(400);
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), drop});
    Xdotool({QStringLiteral("key"), QStringLiteral("--window"), drop, QStringLiteral("Return")});
    // Up at once: a held key would repeat into the next question.
    Xdotool({QStringLiteral("keyup"), QStringLiteral("Return")});
    // Then the size of the picture, named with the file.
    Pump(600);
    const QString size = question();
    ASSERT_FALSE(size.isEmpty()) << session.LogText().toStdString();
    EXPECT_NE(size, drop);
    Pump(400);
    SaveScreen(QStringLiteral("brevantix_drop_large_picture.png"));
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), size});
    Xdotool({QStringLiteral("key"), QStringLiteral("--window"), size, QStringLiteral("Escape")});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Nothing added by the drop"), 10000))
        << session.LogText().toStdString();
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Dropped file as a phrase")));
    Pump(400);
    // Asked once: no second picture question stands on the screen.
    EXPECT_EQ(Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                       QString::number(session.Process().processId())})
                  .section(u'\n', -1),
              window);
}
