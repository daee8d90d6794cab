// A new user makes and looks at items in the real program on the display:
// the new-phrase hotkey over a selection asks for the phrase's description
// before the phrase is made; the properties window of the phrase database
// opens with Alt+Return; the comment panel shows a phrase's comments; the
// ribbon's "Active" switches a folder off; its "History" opens the versions
// of a phrase; copies in a row open the clipboard history as a toolbar.
#include "e2e/e2e_keyboard.h"
#include "e2e/e2e_session.h"
#include "e2e/e2e_typing.h"
#include "e2e/e2e_xdotool.h"
#include "shell_e2e/program_window.h"
#include "tools/text_target_client.h"
#include "support/private_bus.h"

#include "phrasedata/phrase.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <vector>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The phrase Description of the user's phrases shown in the editor, and a
// click into its text at the right of the window.
::testing::AssertionResult ClickIntoPhrase(TProgramRun &Run, const QString &Window,
                                           const QString &Description)
{
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), Window});
    QThread::msleep(300);
    PressKeys(Window, {"Tab", "Home"});
    bool shown = false;
    for (int i = 0; i < 10 && !shown; ++i) {
        PressKeys(Window, {"Down"});
        shown = Run.WaitLog(QStringLiteral("LoadFrame: phrases/") + Description, 1500);
    }
    if (!shown)
        return ::testing::AssertionFailure() << Run.LogText().right(3000).toStdString();
    QMap<QString, int> geometry;
    for (const QString &line :
         Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), Window})
             .split(u'\n'))
        geometry.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    const int x =
        geometry.value(QStringLiteral("X")) + geometry.value(QStringLiteral("WIDTH")) - 150;
    const int y =
        geometry.value(QStringLiteral("Y")) + geometry.value(QStringLiteral("HEIGHT")) * 45 / 100;
    Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ItemEditingOnDisplay, TheNewPhraseHotkeyAsksForTheDescription)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Hook Ready")));
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }));

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(FocusEmptyTarget(target, keys));
    ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("hello")));
    ASSERT_TRUE(target.SelectLine());
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+c")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New phrase dialog"), 10000)) << run.LogText().right(3000).toStdString();
    const QString dialog = ProgramWindowNamed(run, QStringLiteral("description"));
    ASSERT_FALSE(dialog.isEmpty()) << run.LogText().right(2000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    QThread::msleep(400);
    // The offered description is selected: typing replaces it.
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Noon meeting")});
    QThread::msleep(400);
    SaveScreen(QStringLiteral("brevantix_new_phrase_description.png"));
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("New phrase: ")));
    // Through the keyboard of the display, press and release alike: the
    // dialog closes on the press, and a release sent to a window that is no
    // longer focused would leave Return down for whatever comes next.
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("New phrase: "), 10000)) << run.LogText().right(3000).toStdString();

    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    QStringList texts;
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [&](TQozFile *f) {
        for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
            if (auto *p = dynamic_cast<TQozPhrase *>(n))
                texts << p->Description() + u'=' + p->PlainTextForExecution();
    }));
    EXPECT_TRUE(texts.contains(QStringLiteral("Noon meeting=hello"))) << texts.join(u',').toStdString();
}

TEST(ItemEditingOnDisplay, PropertiesOfThePhraseDatabaseAndTheCommentPanel)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    // A first start makes the user's files; a phrase with a comment is added to them.
    ASSERT_TRUE(FirstStartThenAdd(run, data, [](TQozFile *f) {
        auto *p = static_cast<TQozPhrase *>(
            f->InsertNew(f->LastChild(), dtPhrase, QStringLiteral("Commented phrase"), QString(), false));
        p->SetData(QStringLiteral("Reviewed text"), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
        ComListData c;
        p->SaveComment(QStringLiteral("Checked with the team"), &c);
    }));
    // The user had switched comments on.
    QFile config(data + QStringLiteral("config.xml"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(config.readAll());
    config.close();
    ASSERT_TRUE(xml.contains(QStringLiteral("ShowComments")));
    xml.replace(QRegularExpression(QStringLiteral("<ShowComments>[^<]*</ShowComments>")),
                QStringLiteral("<ShowComments>1</ShowComments>"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(xml.toUtf8());
    config.close();

    const QString window = RestartWithWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000)) << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);

    // The phrase database's properties.
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Properties: "), 10000)) << run.LogText().right(3000).toStdString();
    const QString props = ProgramWindowNamed(run, QStringLiteral("phrases"), window);
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_properties.png"));
    ASSERT_FALSE(props.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), props});
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QThread::msleep(300);

    // The phrase in the list: its comment is in the panel under the editor.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    PressKeys(window, {"Tab", "Home"});
    bool shown = false;
    for (int i = 0; i < 10 && !shown; ++i) {
        PressKeys(window, {"Down"});
        shown = run.WaitLog(QStringLiteral("LoadFrame: phrases/Commented phrase"), 1500);
    }
    ASSERT_TRUE(shown) << run.LogText().right(3000).toStdString();
    QThread::msleep(600);
    SaveScreen(QStringLiteral("brevantix_comment_panel.png"));

    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
}

// While the user edits a phrase the status bar counts its characters and
// words, and follows what is typed.
TEST(ItemEditingOnDisplay, TheStatusBarCountsTheEditedText)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    ASSERT_TRUE(FirstStartThenAdd(run, data, [](TQozFile *f) {
        auto *p = static_cast<TQozPhrase *>(f->InsertNew(
            f->LastChild(), dtPhrase, QStringLiteral("Counted phrase"), QString(), false));
        p->SetData(QStringLiteral("one two three"), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
    }));
    const QString window = RestartWithWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(ClickIntoPhrase(run, window, QStringLiteral("Counted phrase")));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Text counts: Characters: 13   Words: 3"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
    Xdotool({QStringLiteral("type"), QStringLiteral(" four")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Text counts: Characters: 18   Words: 4"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Text counts: Characters: 18/18   Words: 4/4"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_text_counts.png"));
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
}

// HTML another program put on the clipboard goes into the phrase with its
// formatting, and the phrase is stored formatted.
TEST(ItemEditingOnDisplay, CopiedHtmlIsPastedWithItsFormatting)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    const QString database = data + QStringLiteral("phrases.qozdb");
    ASSERT_TRUE(FirstStartThenAdd(run, data, [](TQozFile *f) {
        auto *p = static_cast<TQozPhrase *>(f->InsertNew(
            f->LastChild(), dtPhrase, QStringLiteral("Pasted phrase"), QString(), false));
        p->SetData(QStringLiteral("Dear"), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
    }));
    const QString window = RestartWithWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(ClickIntoPhrase(run, window, QStringLiteral("Pasted phrase")));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Text counts: Characters: 4 "), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
    // A web page's selection as the only form on the clipboard.
    QProcess owner;
    owner.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                 QStringLiteral("text/html"), QStringLiteral("-quiet")});
    ASSERT_TRUE(owner.waitForStarted());
    owner.write("<html><body>, <b>Big</b></body></html>");
    ASSERT_TRUE(owner.waitForBytesWritten(3000));
    owner.closeWriteChannel();
    ASSERT_TRUE(WaitFor(
        [] {
            QProcess read;
            read.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                 QStringLiteral("clipboard"), QStringLiteral("-t"),
                                                 QStringLiteral("TARGETS")});
            return read.waitForFinished(3000) && read.readAllStandardOutput().contains("text/html");
        },
        10000));
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Text counts: Characters: 9 "), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_pasted_html.png"));
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    owner.kill();
    owner.waitForFinished(3000);
    // As stored: formatted, "Big" bold and nothing else.
    QString bold, plain;
    int mode = -1;
    ASSERT_TRUE(WriteDatabaseWith(database, data, [&](TQozFile *f) {
        for (int i = 1; i <= f->Count(); ++i) {
            auto *p = dynamic_cast<TQozPhrase *>(f->GetChild(i));
            if (!p || p->Description() != QLatin1String("Pasted phrase"))
                continue;
            p->CheckSQLLoaded(true);
            mode = p->ViewMode();
            plain = p->GetPlainText(false);
            RichDocument doc;
            if (ReadRTF(doc, p->RichText()).Ok)
                ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
                    if (it.Format.fontWeight() >= QFont::Bold)
                        bold += it.Text;
                });
        }
    }));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(plain, QStringLiteral("Dear, Big"));
    EXPECT_EQ(bold, QStringLiteral("Big"));
}

TEST(ItemEditingOnDisplay, TheRibbonsActiveButtonSwitchesAFolderOffForGood)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    // A first start makes the user's files; a folder is added to them.
    ASSERT_TRUE(FirstStartThenAdd(run, data, [](TQozFile *f) {
        TCustomQozData *folder = f->InsertNew(nullptr, dtFolder, QStringLiteral("Signatures"), QString(), false);
        folder->SaveAllSQL(true);
    }));

    const QString window = RestartWithWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000)) << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    // The folder in the folder tree.
    PressKeys(window, {"Right"});
    bool shown = false;
    for (int i = 0; i < 10 && !shown; ++i) {
        PressKeys(window, {"Down"});
        shown = run.WaitLog(QStringLiteral("LoadFrame: phrases/Signatures"), 1500);
    }
    ASSERT_TRUE(shown) << run.LogText().right(3000).toStdString();
    // Another tab and back: the log tells where the Phrases tab's buttons are.
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabEdit"))) << run.LogText().right(2000).toStdString();
    // The Edit tab's font bar: font, size and the two colour buttons.
    EXPECT_FALSE(ButtonAt(run, QStringLiteral("FontColorItem")).isNull()) << run.LogText().right(2000).toStdString();
    EXPECT_FALSE(ButtonAt(run, QStringLiteral("FontHighlightColorItem")).isNull());
    QThread::msleep(300);
    SaveScreen(QStringLiteral("brevantix_font_bar.png"));
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabPhrases"))) << run.LogText().right(2000).toStdString();
    // "Active" is under the Edit group's "More".
    const QPoint more = ButtonAt(run, QStringLiteral("EditRecordsBarMore"));
    ASSERT_FALSE(more.isNull()) << run.LogText().right(3000).toStdString();
    Click(window, more);
    QThread::msleep(400);
    bool reached = false;
    for (int i = 0; i < 8 && !reached; ++i) {
        Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        reached = run.WaitLog(QStringLiteral("Menu entry: ActiveAct"), 800);
    }
    ASSERT_TRUE(reached) << run.LogText().right(3000).toStdString();
    SaveScreen(QStringLiteral("brevantix_active_menu.png"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Folder inactive: Signatures"), 10000))
        << run.LogText().right(3000).toStdString();
    // The status line says so.
    EXPECT_TRUE(
        run.WaitLog(QStringLiteral("Status text: The folder Signatures is switched off"), 5000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_folder_inactive.png"));

    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    int active = -1;
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [&](TQozFile *f) {
        for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
            if (n->Description() == QLatin1String("Signatures") && n->AsFolder())
                active = n->AsFolder()->Active() ? 1 : 0;
    }));
    EXPECT_EQ(active, 0);
}

TEST(ItemEditingOnDisplay, TheRibbonsHistoryButtonOpensTheVersionsOfAPhrase)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    // A first start makes the user's files; a phrase changed once is added.
    ASSERT_TRUE(FirstStartThenAdd(run, data, [](TQozFile *f) {
        auto *p = static_cast<TQozPhrase *>(f->InsertNew(
            f->LastChild(), dtPhrase, QStringLiteral("Versioned phrase"), QString(), false));
        p->SetData(QStringLiteral("Old wording"), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
        p->SetDataStream(QStringLiteral("New wording"), {}, false, false, {}, {}, nullptr, nullptr,
                         {});
        p->SaveAllSQL(false);
    }));
    const QString window = RestartWithWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    PressKeys(window, {"Tab", "Home"});
    bool shown = false;
    for (int i = 0; i < 10 && !shown; ++i) {
        PressKeys(window, {"Down"});
        shown = run.WaitLog(QStringLiteral("LoadFrame: phrases/Versioned phrase"), 1500);
    }
    ASSERT_TRUE(shown) << run.LogText().right(3000).toStdString();
    // As wide as the screen: the Database group is not folded away.
    Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("1270"),
             QStringLiteral("900")});
    QThread::msleep(400);
    // Another tab and back: the log tells where the Phrases tab's buttons are now.
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabEdit")))
        << run.LogText().right(2000).toStdString();
    ASSERT_TRUE(ClickTab(run, window, QStringLiteral("RibbonTabPhrases")))
        << run.LogText().right(2000).toStdString();
    const QPoint history = ButtonAt(run, QStringLiteral("HistoryAct"));
    ASSERT_FALSE(history.isNull()) << run.LogText().right(3000).toStdString();
    Click(window, history);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("History window: Versioned phrase"), 10000))
        << run.LogText().right(3000).toStdString();
    const QString dialog = ProgramWindowNamed(run, QStringLiteral("Versioned phrase"), window);
    ASSERT_FALSE(dialog.isEmpty()) << run.LogText().right(2000).toStdString();
    QThread::msleep(600);
    SaveScreen(QStringLiteral("brevantix_history_window.png"));
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(run.WaitLog(QStringLiteral("History window closed: 2"), 10000))
        << run.LogText().right(2000).toStdString();

    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
}

namespace
{

// A phrase file of one phrase with the last-sentences file on, in Data;
// the list of phrase files naming it (empty when it was not written).
QString SentenceLearningFiles(QTemporaryDir &Data, const QString &File)
{
    QString id;
    QString list = WriteOnePhraseFile(Data.filePath(File), Data.path() + u'/', QStringLiteral("Other"),
                                      QStringLiteral("other text"), id);
    if (!list.isEmpty())
        list.replace(QStringLiteral("</phrases>"), QStringLiteral("<lastsentence/></phrases>"));
    return list;
}

// The program on List with learning of sentences on, its hook ready.
bool StartWithSentenceLearning(TProgramSession &Session, const QString &List)
{
    return Session.WriteSettings(QStringLiteral("<AutoLearn><LastSentences>1</LastSentences></AutoLearn>"), List) &&
           Session.Start(QStringLiteral(BVX_PROGRAM)) && Session.WaitLog(QStringLiteral("Application is ready")) &&
           Session.WaitLog(QStringLiteral("Hook Ready"));
}

} // namespace

TEST(ItemEditingOnDisplay, ATypedSentenceBecomesALearnedPhrase)
{
    QTemporaryDir data;
    const QString list = SentenceLearningFiles(data, QStringLiteral("learn.qzp"));
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(StartWithSentenceLearning(session, list)) << session.LogText().toStdString();

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(FocusEmptyTarget(target, keys));
    QString typed;
    // The learning engine keeps a sentence the second time it is typed.
    for (int round = 0; round < 2; ++round) {
        for (const char *word : {"thanks ", "for ", "the ", "quick ", "reply. "}) {
            ASSERT_TRUE(TypeSeen(keys, target, QLatin1String(word)));
            typed += QLatin1String(word);
            ASSERT_TRUE(target.WaitLine(typed)) << target.Line().toStdString();
        }
        if (round == 0) {
            QThread::msleep(300);
            EXPECT_FALSE(session.LogText().contains(QStringLiteral("Sentence learned")));
        }
    }
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Sentence learned"), 10000)) << session.LogText().right(3000).toStdString();
    // The window shows it in the learned sentences.
    EXPECT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {}), 0);
    const QString window = ProgramWindow(session);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases"), 10000)) << session.LogText().toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    // The learned texts' file above the phrase file, and in it the sentences' folder.
    PressKeys(window, {"Up"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Last sentences"), 10000)) << session.LogText().right(2000).toStdString();
    PressKeys(window, {"Right", "Down"});
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_learned_sentence.png"));
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(session.Process().waitForFinished(30000));
    // The learned dictionary was written at the end and is read at the next start.
    QString dictionary;
    for (QDirIterator it(session.Home(), {QStringLiteral("autolearn.pal")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        dictionary = it.next();
    ASSERT_FALSE(dictionary.isEmpty()) << session.LogText().right(3000).toStdString();
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Finished loading dictionary..."), 30000))
        << session.LogText().right(3000).toStdString();
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(session.Process().waitForFinished(30000));
}

// A sentence typed three times is offered when its start is typed again;
// after SIGTERM the next start reads the dictionary written at the end.
TEST(ItemEditingOnDisplay, ALearnedSentenceIsOfferedAfterItsStart)
{
    QTemporaryDir data;
    const QString list = SentenceLearningFiles(data, QStringLiteral("offer.qzp"));
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(StartWithSentenceLearning(session, list)) << session.LogText().toStdString();

    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    TKeyboard keys;
    ASSERT_TRUE(FocusEmptyTarget(target, keys));
    QString typed;
    for (int round = 0; round < 3; ++round)
        for (const char *word : {"the ", "quick ", "brown ", "fox ", "jumps. "}) {
            ASSERT_TRUE(TypeSeen(keys, target, QLatin1String(word)));
            typed += QLatin1String(word);
            ASSERT_TRUE(target.WaitLine(typed)) << target.Line().toStdString();
        }
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Sentence learned"), 10000)) << session.LogText().right(3000).toStdString();
    const auto offered = [&](const QString &Before) {
        const qsizetype seen = session.LogText().count(QLatin1String("Found phrases"));
        QString line = Before;
        for (const char *word : {"the ", "quick"}) {
            if (!TypeSeen(keys, target, QLatin1String(word)))
                return false;
            line += QLatin1String(word);
            if (!target.WaitLine(line))
                return false;
        }
        return WaitFor([&] { return session.LogText().count(QLatin1String("Found phrases")) > seen; }, 10000);
    };
    ASSERT_TRUE(offered(typed)) << session.LogText().right(3000).toStdString();
    QThread::msleep(600);
    SaveScreen(QStringLiteral("brevantix_learned_offer.png"));
    // Escape closes the offer; then SIGTERM ends the program as at a
    // session's end, and it writes the dictionary.
    keys.TypeKeysym(0xff1b);
    QThread::msleep(500);
    session.Stop();
    ClearLogs(session);
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Finished loading dictionary..."), 30000))
        << session.LogText().right(3000).toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Application is ready")));
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Failed to load dictionary")));
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(session.Process().waitForFinished(30000));
}

// The accessibility bus's launcher leaves its address on the root window,
// where the next program would look first.
void ForgetAccessibilityBus()
{
    if (Display *d = XOpenDisplay(nullptr)) {
        XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "AT_SPI_BUS", False));
        XCloseDisplay(d);
    }
}

// Typing into a password field of another program (a new user's settings,
// caret tracking off) teaches nothing and is offered no learned sentence;
// the same typing into an ordinary field of the next program is learned and
// offered, over a private session bus with its accessibility bus.
TEST(ItemEditingOnDisplay, APasswordFieldIsNeitherLearnedFromNorOfferedSuggestions)
{
    ForgetAccessibilityBus();
    TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "no private session bus";
    bus.UseAsSessionBus();
    // The targets publish their widgets on the accessibility bus.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    qputenv("QT_ACCESSIBILITY", "1");
    struct TRestore {
        ~TRestore()
        {
            qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
            qunsetenv("QT_ACCESSIBILITY");
            qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
            ForgetAccessibilityBus();
        }
    } restore;
    QTemporaryDir data;
    const QString list = SentenceLearningFiles(data, QStringLiteral("secret.qzp"));
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(StartWithSentenceLearning(session, list)) << session.LogText().toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Accessibility bus connected"))) << session.LogText().toStdString();

    TTextTarget plain(QStringLiteral(BVX_TEXT_TARGET), false, QStringLiteral("Plain field"));
    TTextTarget secret(QStringLiteral(BVX_TEXT_TARGET), false, QStringLiteral("Password field"), false,
                       {QStringLiteral("--password")});
    // Side by side: the screenshot shows the offer beside the field it is for.
    Xdotool({QStringLiteral("windowmove"), QString::number(secret.Window()), QStringLiteral("560"), QStringLiteral("20")});
    TKeyboard keys;
    const QLatin1String into("Focus in a password field"), outOf("Focus left the password field");
    // Focuses a target's line, until the program has seen the focus there:
    // a target's accessibility comes up a little after its window.
    const auto focus = [&](TTextTarget &Target, bool Password) {
        TTextTarget &other = &Target == &plain ? secret : plain;
        for (int i = 0; i < 20; ++i) {
            const qsizetype seen = session.LogText().count(Password ? into : outOf);
            // Without a window manager a target misses its own deactivation:
            // the field takes the focus anew.
            if (!FocusEmptyTarget(Target, keys) || !Target.Refocus())
                return false;
            const bool inSecret = session.LogText().lastIndexOf(into) > session.LogText().lastIndexOf(outOf);
            if (inSecret == Password ||
                WaitFor([&] { return session.LogText().count(Password ? into : outOf) > seen; }, 1500))
                return true;
            if (!FocusEmptyTarget(other, keys))
                return false;
        }
        return false;
    };
    // Types Text word by word into Target's line; true once the program has
    // read every key (one input line of its log each).
    const auto type = [&](TTextTarget &Target, const QString &Text) {
        const qsizetype before = session.LogText().count(QLatin1String("Current text: "));
        QString line = Target.Line();
        for (const QString &w : Text.split(u' ', Qt::SkipEmptyParts)) {
            const QString word = Text.contains(w + u' ') ? w + u' ' : w;
            if (!TypeSeen(keys, Target, word))
                return false;
            line += word;
            if (!Target.WaitLine(line))
                return false;
        }
        return WaitFor([&] { return session.LogText().count(QLatin1String("Current text: ")) >= before + Text.size(); },
                       10000);
    };
    const QString sentence = QStringLiteral("the quick brown fox jumps. ");
    const struct {
        const char *Name;
        bool Password;
        bool Learned; // the sentence typed three times becomes a learned phrase
    } cases[] = {{"password field", true, false}, {"plain field", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TTextTarget &target = c.Password ? secret : plain;
        ASSERT_TRUE(focus(target, c.Password)) << session.LogText().right(3000).toStdString();
        const qsizetype learned = session.LogText().count(QLatin1String("Sentence learned"));
        for (int round = 0; round < 3; ++round)
            ASSERT_TRUE(type(target, sentence)) << target.Line().toStdString();
        if (c.Learned)
            EXPECT_TRUE(WaitFor([&] { return session.LogText().count(QLatin1String("Sentence learned")) > learned; },
                                10000))
                << session.LogText().right(3000).toStdString();
        else
            EXPECT_EQ(session.LogText().count(QLatin1String("Sentence learned")), learned)
                << session.LogText().right(3000).toStdString();
        // The third round is offered the sentence learned in the second: Escape closes the offer.
        keys.TypeKeysym(0xff1b);
        QThread::msleep(300);
    }
    // The learned sentence's start: offered in the plain field only.
    const struct {
        const char *Name;
        bool Password;
        bool Offered;
    } offers[] = {{"password field", true, false}, {"plain field", false, true}};
    for (const auto &c : offers) {
        SCOPED_TRACE(c.Name);
        TTextTarget &target = c.Password ? secret : plain;
        ASSERT_TRUE(focus(target, c.Password)) << session.LogText().right(3000).toStdString();
        const qsizetype found = session.LogText().count(QLatin1String("Found phrases"));
        ASSERT_TRUE(type(target, QStringLiteral("the quick")));
        if (c.Offered) {
            EXPECT_TRUE(WaitFor([&] { return session.LogText().count(QLatin1String("Found phrases")) > found; }, 10000))
                << session.LogText().right(3000).toStdString();
            QThread::msleep(600);
            SaveScreen(QStringLiteral("brevantix_offer_outside_password_field.png"));
            keys.TypeKeysym(0xff1b);
            QThread::msleep(300);
        } else {
            EXPECT_EQ(session.LogText().count(QLatin1String("Found phrases")), found)
                << session.LogText().right(3000).toStdString();
        }
    }
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(session.Process().waitForFinished(30000));
}

// With automatic collection on, texts copied one after another in another
// program open the clipboard history as a floating toolbar on the display.
TEST(ItemEditingOnDisplay, CopiesInARowOpenTheClipboardHistoryAsAFloatingToolbar)
{
    QTemporaryDir data;
    QString id;
    QString list = WriteOnePhraseFile(data.filePath(QStringLiteral("collect.qzp")), data.path() + u'/',
                                      QStringLiteral("Other"), QStringLiteral("other text"), id);
    ASSERT_FALSE(list.isEmpty());
    list.replace(QStringLiteral("</phrases>"), QStringLiteral("<clipboard/></phrases>"));
    TProgramSession session(list, QString());
    ASSERT_TRUE(session.WriteSettings(
        QStringLiteral("<ClipCache><AutoCollect>1</AutoCollect><AutoCollectCount>2</AutoCollectCount></ClipCache>"),
        list));
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Application is ready"))) << session.LogText().toStdString();
    std::vector<std::unique_ptr<QProcess>> owners;
    int copies = 0;
    for (const char *text : {"first copy", "second copy"}) {
        auto owner = std::make_unique<QProcess>();
        owner->start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                               QStringLiteral("-quiet")});
        ASSERT_TRUE(owner->waitForStarted());
        owner->write(text);
        ASSERT_TRUE(owner->waitForBytesWritten(3000));
        owner->closeWriteChannel();
        owners.push_back(std::move(owner));
        ++copies;
        ASSERT_TRUE(WaitFor([&] { return session.LogText().count(QLatin1String("Clipboard item added")) >= copies; },
                            10000))
            << session.LogText().right(3000).toStdString();
    }
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Clipboard history opened for collecting"), 10000))
        << session.LogText().right(3000).toStdString();
    EXPECT_TRUE(session.LogText().contains(QStringLiteral("Floating toolbar: ")));
    QThread::msleep(800);
    SaveScreen(QStringLiteral("brevantix_clipboard_collect.png"));
    // The program ends with the toolbar open.
    ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(session.Process().waitForFinished(30000)) << session.LogText().right(3000).toStdString();
    for (auto &o : owners) {
        o->kill();
        o->waitForFinished(3000);
    }
}

// "More functions" on three selected phrases of a new user's database: the
// first letters of their texts become capitals, the editor shows it and a
// restart keeps it.
TEST(ItemEditingOnDisplay, MoreFunctionsCapitalisesTheTextsOfTheSelectedPhrases)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    const QStringList names = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    ASSERT_TRUE(FirstStartThenAdd(run, data, [&](TQozFile *f) {
        for (const QString &name : names) {
            auto *p = static_cast<TQozPhrase *>(f->InsertNew(f->LastChild(), dtPhrase, name, QString(), false));
            p->SetData(QStringLiteral("hello ") + name, {}, false, false, {}, {}, nullptr, nullptr, {});
            p->SaveAllSQL(true);
        }
    }));
    const QString window = RestartWithWindow(run);
    ASSERT_FALSE(window.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases"), 10000))
        << run.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    // The three phrases picked in the list: the first, then Shift+Down.
    PressKeys(window, {"Tab", "Home"});
    bool shown = run.WaitLog(QStringLiteral("LoadFrame: phrases/one"), 1500);
    for (int i = 0; i < 10 && !shown; ++i) {
        PressKeys(window, {"Down"});
        shown = run.WaitLog(QStringLiteral("LoadFrame: phrases/one"), 1500);
    }
    ASSERT_TRUE(shown) << run.LogText().right(3000).toStdString();
    PressKeys(window, {"shift+Down", "shift+Down"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("LoadFrame: phrases/three"), 10000))
        << run.LogText().right(3000).toStdString();
    QThread::msleep(300);
    // Walks a menu that just opened to the entry Caption and opens it.
    const auto pick = [&](const QString &Head, const QString &Caption, const char *Open) {
        if (!run.WaitLog(Head, 10000))
            return ::testing::AssertionFailure() << "no menu " << Head.toStdString();
        const QString entries = LastLogLine(run, Head).mid(Head.size());
        const int at = int(entries.split(QStringLiteral(" | ")).indexOf(Caption));
        if (at < 0)
            return ::testing::AssertionFailure() << entries.toStdString();
        QThread::msleep(300);
        for (int i = 0; i < at + (Head.contains(QLatin1String("Tree menu")) ? 1 : 0); ++i) {
            Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
            QThread::msleep(120);
        }
        Xdotool({QStringLiteral("key"), QLatin1String(Open)});
        return ::testing::AssertionSuccess();
    };
    PressKeys(window, {"Menu"});
    ASSERT_TRUE(pick(QStringLiteral("Tree menu TreePopup: "), QStringLiteral("More functions"), "Right"));
    ASSERT_TRUE(pick(QStringLiteral("Menu ExtendedFunctionsMenu: "), QStringLiteral("Phrase text"), "Right"));
    ASSERT_TRUE(pick(QStringLiteral("Menu PhraseTextBulkMenu: "), QStringLiteral("Set first letter to UPPERCASE"),
                     "Return"));
    // "Change the selected items?": Yes.
    QThread::msleep(800);
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+y")});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Texts changed: 3"), 10000)) << run.LogText().right(3000).toStdString();
    QThread::msleep(500);
    SaveScreen(QStringLiteral("brevantix_more_functions.png"));
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    // The stored texts after the program ended.
    QStringList texts;
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [&](TQozFile *f) {
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
            if (auto *p = dynamic_cast<TQozPhrase *>(c)) {
                p->CheckSQLLoaded(true);
                texts << p->GetPlainText(false);
            }
    }));
    texts.sort();
    EXPECT_EQ(texts, QStringList({QStringLiteral("Hello one"), QStringLiteral("Hello three"),
                                  QStringLiteral("Hello two")}));
    // A new start shows them.
    const QString again = RestartWithWindow(run);
    ASSERT_FALSE(again.isEmpty()) << run.LogText().right(3000).toStdString();
    ASSERT_TRUE(ClickIntoPhrase(run, again, QStringLiteral("two")));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Text counts: Characters: 9   Words: 2"), 10000))
        << run.LogText().right(3000).toStdString();
    SaveScreen(QStringLiteral("brevantix_more_functions_restart.png"));
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
}
