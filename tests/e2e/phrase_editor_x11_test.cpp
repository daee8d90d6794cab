// Editing a phrase in the running program: a second start with -editid=
// shows the phrase in the editor of the program window, the user types text
// and a bold word, the program ends, the phrase file holds both, and the next
// run expands the abbreviation to the edited text.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "ai/ai_mock_server.h"
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "e2e_xdotool.h"
#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/text_encoding.h"
#include "macroforms/richtext/rich_controls.h"
#include "macroforms/richtext/rich_conversions.h"
#include "shell_e2e/program_window.h"
#include "tools/text_target_client.h"

#include <QBuffer>
#include <QClipboard>
#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTextFrame>
#include <QTextTable>
#include <iostream>
#include <tuple>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

struct TStoredPhrase {
    bool Found = false;
    QString Plain;
    QByteArray Rich;
    int ViewMode = -1;
    QByteArray Graphic;
    QString HTML;
};

// The phrase of the file as the program's phrase-file code reads it back.
TStoredPhrase ReadPhrase(const QString &Path, const QString &DataFolder, const QString &Description)
{
    TStoredPhrase out;
    WithPhraseFile(Path, DataFolder, [&](TMainFile &, TTriggerRegistrySink &, TQozFile *file) {
        for (TCustomQozData *n = file->FirstChild(); n; n = n->NextData())
            if (n->DataType() == dtPhrase && n->Description() == Description) {
                auto *p = static_cast<TQozPhrase *>(n);
                out = {true,          p->GetPlainText(false), p->RichText(),
                       p->ViewMode(), p->GraphicStream(),     p->HTMLText()};
            }
    });
    return out;
}

// The program started with a new user's config; a second start with
// -editid= shows the phrase in its editor, and the window has the focus.
void OpenInEditor(TProgramSession &Session, const QString &Id, const QString &Description,
                  QString *WindowOut = nullptr, const QString &Program = QStringLiteral(BVX_PROGRAM))
{
    ASSERT_TRUE(Session.Start(Program));
    ASSERT_TRUE(Session.WaitLog(QStringLiteral("Main window ready"))) << Session.LogText().toStdString();
    // Another start hands the phrase over to the running program.
    EXPECT_EQ(Session.StartAgain(Program, {QStringLiteral("-editid=") + Id}), 0);
    ASSERT_TRUE(Session.WaitLog(QStringLiteral("Edit phrase: ") + Description, 10000))
        << Session.LogText().toStdString();
    ASSERT_TRUE(Session.WaitLog(QStringLiteral("LoadFrame: Test phrases/") + Description, 10000));
    const QString window = FocusProgramWindow(Session.Process().processId());
    ASSERT_FALSE(window.isEmpty());
    if (WindowOut)
        *WindowOut = window;
}

// Where Window stands on the screen, or a null point when xdotool does not say.
QPoint WindowPosition(const QString &Window)
{
    const QStringList pos = Xdotool({QStringLiteral("getwindowgeometry"), Window})
                                .section(QStringLiteral("Position: "), 1)
                                .section(u' ', 0, 0)
                                .split(u',');
    EXPECT_EQ(pos.size(), 2);
    return pos.size() == 2 ? QPoint(pos[0].toInt(), pos[1].toInt()) : QPoint();
}

// The top left of the panels below the ribbon, on the screen.
QPoint PanelOrigin(TProgramSession &Session, const QString &Window)
{
    const QPoint pos = WindowPosition(Window);
    const int ribbon = RibbonHeight(Session);
    EXPECT_GT(ribbon, 0);
    return pos.isNull() ? QPoint() : pos + QPoint(0, ribbon);
}

// The program's visible window found by its caption (a formatted page's
// browser has windows of its own), or empty.
QString ProgramWindowByCaption(TProgramSession &Session)
{
    return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(Session.Process().processId()),
                    QStringLiteral("--name"), QStringLiteral("^Brevantix")})
        .section(u'\n', 0, 0)
        .trimmed();
}

// The mouse pointer to At on the screen.
void MouseTo(const QPoint &At)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(At.x()), QString::number(At.y())});
}

// A click with Button at At on the screen.
void ClickOnScreen(const QPoint &At, int Button = 1)
{
    MouseTo(At);
    Xdotool({QStringLiteral("click"), QString::number(Button)});
}

// Text typed key by key, DelayMs apart.
void TypeText(const QString &Text, int DelayMs)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(DelayMs), Text});
}

// The program ends and stores the edits of the phrase Description on the way out.
void StopAndExpectStored(TProgramSession &Session, const QString &Description)
{
    Session.Stop();
    EXPECT_TRUE(Session.LogText().contains(QStringLiteral("Phrase content stored: ") + Description))
        << Session.LogText().right(3000).toStdString();
}

// The settings the program wrote at its end: the file it was started with
// (-configfile), which is the only one it writes.
QByteArray WrittenConfig(TProgramSession &Session)
{
    QFile f(Session.ConfigPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The point of the last log line matching Pattern (which captures x and y),
// or a null point.
QPoint LastLoggedPoint(TProgramRun &Run, const QString &Pattern)
{
    QRegularExpressionMatch m;
    for (auto it = QRegularExpression(Pattern).globalMatch(Run.LogText()); it.hasNext();)
        m = it.next();
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
}

// What the user sees, kept for a look.
void ScreenShot(const char *Name)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QImage shot = screen->grabWindow(0).toImage();
        const QString dir = qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath());
        shot.save(dir + u'/' + QLatin1String(Name) + QStringLiteral(".png"));
    }
}

// The editor's context menu, opened by a right click behind the text of the
// first line (right of the trees), which puts the caret at its end.
void OpenEditorMenu(TProgramSession &Session, const QString &Id, const QString &Description,
                    const QString &Program = QStringLiteral(BVX_PROGRAM))
{
    QString window;
    ASSERT_NO_FATAL_FAILURE(OpenInEditor(Session, Id, Description, &window, Program));
    const QPoint panel = PanelOrigin(Session, window);
    ASSERT_FALSE(panel.isNull());
    ClickOnScreen(QPoint(panel.x() + 700, panel.y() + 87), 3);
    QThread::msleep(500);
}

// Waits for the program's dialog captioned Caption (a pattern) to show.
bool WaitForDialog(TProgramSession &Session, const QString &Caption)
{
    const bool shown = WaitFor([&] {
        return !Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), Caption})
                    .isEmpty();
    }, 10000);
    if (!shown)
        ADD_FAILURE() << Session.LogText().right(3000).toStdString();
    return shown;
}

} // namespace

TEST(PhraseEditorOnDisplay, EditIdShowsThePhraseAndTheEditsReachTheFileAndTheExpansion)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("edit.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Greeting"),
                                            QStringLiteral("Hello"), id, QStringLiteral("grt"));
    ASSERT_FALSE(list.isEmpty());
    ASSERT_FALSE(id.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Greeting")));
        // The caret stands in the content: to its end, a word, then a bold one.
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
        TypeText(QStringLiteral(" world "), 30);
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+b")});
        TypeText(QStringLiteral("bold"), 30);
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+b")});
        // Two steps bigger on the numeric pad's plus.
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+KP_Add")});
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+KP_Add")});
        QThread::msleep(500);
        ScreenShot("brevantix_phrase_editor");
        // The program ends; its edits are stored on the way out.
        StopAndExpectStored(session, QStringLiteral("Greeting"));
        EXPECT_TRUE(session.LogText().contains(QStringLiteral("Editor zoom: 40")));
        // The zoom is kept for the next start, in the settings the program writes at its end.
        const QByteArray written = WrittenConfig(session);
        EXPECT_TRUE(written.contains("<ZoomValue>40</ZoomValue>")) << written.left(1500).toStdString();
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Greeting"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("Hello world bold"));
    EXPECT_EQ(stored.ViewMode, 1);
    // The stored document has the last word bold and the rest not.
    RichDocument doc;
    ASSERT_TRUE(LoadRichText(doc, stored.Rich, true));
    EXPECT_EQ(doc.Document()->toPlainText(), QStringLiteral("Hello world bold"));
    QString bold, normal;
    ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
        (it.Format.fontWeight() >= QFont::Bold ? bold : normal) += it.Text;
    });
    EXPECT_EQ(bold, QStringLiteral("bold"));
    EXPECT_EQ(normal, QStringLiteral("Hello world "));

    // The next run expands the abbreviation to the edited text.
    TProgramSession again(list, QString());
    ASSERT_TRUE(again.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(again.WaitLog(QStringLiteral("Phrase files loaded: 1 files, 1 autotexts")))
        << again.LogText().toStdString();
    ASSERT_TRUE(again.WaitLog(QStringLiteral("Main window ready")));
    EXPECT_TRUE(TypedExpands(again, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("grt "),
                             QStringLiteral("Hello world bold ")))
        << again.LogText().right(3000).toStdString();
}

TEST(PhraseEditorOnDisplay, UnderlinedItalicWordAndALineBreakAreStoredAndShownAgain)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("format.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Signature"),
                                            QStringLiteral("Kind regards"), id);
    ASSERT_FALSE(list.isEmpty());
    for (int run = 0; run < 2; ++run) {
        TProgramSession session(list, QString());
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Signature")));
        if (run == 0) {
            // "regards" selected from the end, underlined and italic; a line
            // break inside the paragraph and a name after it.
            Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
            Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+Left")});
            Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+u")});
            Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+i")});
            Xdotool({QStringLiteral("key"), QStringLiteral("End")});
            Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+u")});
            Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+i")});
            Xdotool({QStringLiteral("key"), QStringLiteral("shift+Return")});
            TypeText(QStringLiteral("Ann"), 30);
            QThread::msleep(300);
            ScreenShot("brevantix_phrase_formatting");
        } else {
            // The next run shows the stored formatting.
            QThread::msleep(300);
            ScreenShot("brevantix_phrase_formatting_reopened");
        }
        session.Stop();
        if (run == 0)
            EXPECT_TRUE(session.LogText().contains(QStringLiteral("Phrase content stored: Signature")))
                << session.LogText().right(3000).toStdString();
        else
            EXPECT_FALSE(session.LogText().contains(QStringLiteral("Phrase content stored: Signature")))
                << "showing the phrase changed it";
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Signature"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.ViewMode, 1);
    RichDocument doc;
    ASSERT_TRUE(LoadRichText(doc, stored.Rich, true));
    EXPECT_EQ(doc.Document()->toRawText(), QStringLiteral("Kind regards\u2028Ann"));
    QString marked;
    ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
        if (it.Format.fontUnderline() && it.Format.fontItalic())
            marked += it.Text;
    });
    EXPECT_EQ(marked, QStringLiteral("regards"));
}

TEST(PhraseEditorOnDisplay, TabsKeepALockedPhraseAndAClickOnATabShowsItAgain)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("tabs.qzp"));
    QString alpha, beta;
    const QString list = WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
        for (const auto &[desc, text, id] : {std::tuple{QStringLiteral("Alpha"), QStringLiteral("first"), &alpha},
                                             std::tuple{QStringLiteral("Beta"), QStringLiteral("second"), &beta}}) {
            auto *p = static_cast<TQozPhrase *>(file->InsertNew(file->LastChild(), dtPhrase, desc, QString(), false));
            p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
            *id = QString::number(p->ID());
        }
    });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    QString window;
    // The places clicked below are those of two trees beside the editor, as
    // a start lays them out once the user switched to them.
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready"))) << session.LogText().toStdString();
    ASSERT_TRUE(EndWithTwoTreesStored(session)) << session.LogText().toStdString();
    ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, alpha, QStringLiteral("Alpha"), &window));
    // Where the panel below the ribbon stands.
    const QPoint panel = PanelOrigin(session, window);
    ASSERT_FALSE(panel.isNull());
    const auto click = [&](int X, int Y, int Count) {
        Xdotool({QStringLiteral("mousemove"), QString::number(panel.x() + X),
                 QString::number(panel.y() + Y)});
        Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(Count), QStringLiteral("1")});
        QThread::msleep(400);
    };
    // A double click on the description label opens Alpha in a locked tab.
    click(700, 10, 2);
    ScreenShot("brevantix_phrase_tabs_1");
    // Beta opened next gets a tab of its own.
    EXPECT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-editid=") + beta}), 0);
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Beta"), 10000));
    QThread::msleep(300);
    ScreenShot("brevantix_phrase_tabs_2");
    const int alphaLoads = session.LogText().count(QStringLiteral("LoadFrame: Test phrases/Alpha"));
    // A click on Alpha's tab, the first at the editor's left edge (the trees
    // take 180 and 260 pixels), selects it in the tree, which shows it again.
    click(480, 14, 1);
    EXPECT_TRUE(WaitFor([&] {
        return session.LogText().count(QStringLiteral("LoadFrame: Test phrases/Alpha")) > alphaLoads;
    }, 5000)) << session.LogText().right(2000).toStdString();
    ScreenShot("brevantix_phrase_tabs_3");
    session.Stop();
}

TEST(PhraseEditorOnDisplay, SpellingMarksAWordWithoutChangingThePhraseAndTheFixIsStored)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("spell.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Memo"),
                                            QStringLiteral("See you tomorow"), id);
    ASSERT_FALSE(list.isEmpty());
    for (int run = 0; run < 2; ++run) {
        TProgramSession session(list, QString());
        // The user has chosen the American dictionary and turned spelling on.
        QFile config(session.ConfigPath());
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        QByteArray text = config.readAll();
        config.close();
        text.replace("</qozconfig>",
                     "<Edit><SelectedDict>en_US</SelectedDict><CheckSyntax>1</CheckSyntax></Edit>\n</qozconfig>");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(text);
        config.close();
        QString window;
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Memo"), &window));
        EXPECT_TRUE(session.LogText().contains(QStringLiteral("Spelling dictionary: ")))
            << session.LogText().right(2000).toStdString();
        if (run == 0) {
            // Only looked at: the marked word changes nothing.
            ScreenShot("brevantix_phrase_spelling");
        } else {
            // The word fixed by the first suggestion of the context menu over it
            // (its place in a new user's window).
            // Right of the trees (180 and 260 pixels), below the ribbon.
            const QPoint panel = PanelOrigin(session, window);
            ASSERT_FALSE(panel.isNull());
            ClickOnScreen(QPoint(panel.x() + 536, panel.y() + 87), 3);
            QThread::msleep(500);
            ScreenShot("brevantix_phrase_spelling_menu");
            Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
            Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            QThread::msleep(400);
            ScreenShot("brevantix_phrase_spelling_fixed");
        }
        session.Stop();
        EXPECT_EQ(session.LogText().contains(QStringLiteral("Phrase content stored: Memo")), run == 1)
            << session.LogText().right(2000).toStdString();
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Memo"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("See you tomorrow"));
    EXPECT_EQ(stored.ViewMode, 0);
}

TEST(PhraseEditorOnDisplay, AMacroFromTheContextMenuIsInsertedStoredAndExpands)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("macro.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Greeting"),
                                            QStringLiteral("Hello"), id, QStringLiteral("grt"));
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_NO_FATAL_FAILURE(OpenEditorMenu(session, id, QStringLiteral("Greeting")));
        // Insert Macro > the fourth group > Key press > Left (after Enter, Tab,
        // Esc, Del and Backspace).
        const auto key = [](const char *Name, int Times) {
            for (int i = 0; i < Times; ++i) {
                Xdotool({QStringLiteral("key"), QLatin1String(Name)});
                QThread::msleep(150);
            }
        };
        key("Down", 1);
        key("Right", 1);
        key("Down", 3);
        key("Right", 2);
        key("Down", 5);
        ScreenShot("brevantix_phrase_macro_menu");
        key("Return", 1);
        QThread::msleep(300);
        TypeText(QStringLiteral("!"), 30);
        QThread::msleep(400);
        ScreenShot("brevantix_phrase_macro_inserted");
        StopAndExpectStored(session, QStringLiteral("Greeting"));
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Greeting"));
    ASSERT_TRUE(stored.Found);
    EXPECT_TRUE(stored.Plain.startsWith(QStringLiteral("Hello{#LEFT -variablename ")) &&
                stored.Plain.endsWith(QStringLiteral("}!")))
        << stored.Plain.toStdString();
    EXPECT_EQ(stored.ViewMode, 0);

    // Typed in a target, the phrase's text comes out with the caret moved
    // one character left before the "!"; the typed space follows at the caret.
    TProgramSession again(list, QString());
    ASSERT_TRUE(again.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(again.WaitLog(QStringLiteral("Main window ready")));
    EXPECT_TRUE(TypedExpands(again, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("grt "), QStringLiteral("Hell! o")))
        << again.LogText().right(3000).toStdString();
}

TEST(PhraseEditorOnDisplay, TheInsertMacroMenuNamesItsGroupsAndRowsInWords)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("groups.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Closing"),
                                            QStringLiteral("Bye"), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_NO_FATAL_FAILURE(OpenEditorMenu(session, id, QStringLiteral("Closing")));
        const auto key = [](const char *Name) {
            Xdotool({QStringLiteral("key"), QLatin1String(Name)});
            QThread::msleep(250);
        };
        // Insert Macro opens on its groups; each group and row is reached by
        // the first free letter of its caption, which a caption made of the
        // text's number ("#1197") does not have: "Typing and output" (T),
        // "Key press" (K), "Right" (R).
        key("Down");
        key("Right");
        ScreenShot("brevantix_macro_menu_groups");
        key("t");
        key("k");
        ScreenShot("brevantix_macro_menu_keys");
        key("r");
        QThread::msleep(300);
        StopAndExpectStored(session, QStringLiteral("Closing"));
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Closing"));
    ASSERT_TRUE(stored.Found);
    EXPECT_TRUE(stored.Plain.startsWith(QStringLiteral("Bye{#RIGHT -variablename ")) &&
                stored.Plain.endsWith(u'}'))
        << stored.Plain.toStdString();
}

TEST(PhraseEditorOnDisplay, TheFormDesignerWritesAFieldThatAsksWhenThePhraseExpands)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("form.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Asking"),
                                            QStringLiteral("Hello "), id, QStringLiteral("hfd"));
    ASSERT_FALSE(list.isEmpty());
    const auto key = [](const char *Name, int Times = 1) {
        for (int i = 0; i < Times; ++i) {
            Xdotool({QStringLiteral("key"), QLatin1String(Name)});
            QThread::msleep(150);
        }
    };
    {
        TProgramSession session(list, QString());
        QString window;
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Asking"), &window));
        const QPoint panel = PanelOrigin(session, window);
        ASSERT_FALSE(panel.isNull());
        ClickOnScreen(QPoint(panel.x() + 700, panel.y() + 87), 3);
        QThread::msleep(500);
        // Insert Macro > the second group > the form field (after the input box).
        key("Down");
        key("Right");
        key("Down");
        key("Right");
        key("Down");
        ScreenShot("brevantix_form_designer_menu");
        key("Return");
        ASSERT_TRUE(WaitForDialog(session, QStringLiteral("^Form input$")));
        QThread::msleep(500);
        // From the name field past the kind button into the label field.
        key("Tab", 2);
        TypeText(QStringLiteral("Name"), 30);
        QThread::msleep(400);
        ScreenShot("brevantix_form_designer");
        // Back to the kind button: its menu shows a sample of the selected
        // kind beside it; the first kind is the one the field has.
        const auto visible = [&] {
            return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                            QString::number(session.Process().processId())})
                .split(u'\n', Qt::SkipEmptyParts)
                .size();
        };
        const qsizetype windows = visible();
        key("shift+Tab");
        key("space");
        key("Down");
        EXPECT_TRUE(WaitFor([&] { return visible() >= windows + 2; }))
            << "the kind menu and the sample beside it show";
        ScreenShot("brevantix_form_designer_kinds");
        key("Return");
        EXPECT_TRUE(WaitFor([&] { return visible() == windows; })) << "the menu and its sample close";
        key("Tab");
        key("Return");
        QThread::msleep(500);
        ScreenShot("brevantix_form_designer_inserted");
        StopAndExpectStored(session, QStringLiteral("Asking"));
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Asking"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("Hello {#forminput -text Name -type 0 -def  -variablename Name}"))
        << stored.Plain.toStdString();

    // The abbreviation brings the form up with the designed field; the answer
    // goes into the target.
    TProgramSession again(list, QString());
    ASSERT_TRUE(again.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(again.WaitLog(QStringLiteral("Main window ready")));
    const auto shown = [&] {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(again.Process().processId())})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET));
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    ASSERT_TRUE(keys.Open());
    // Without a tray the program's window opens at start: the user then
    // clicks back into the target.
    keys.FocusWindow(target.Window());
    ASSERT_TRUE(target.Focus(false));
    keys.SetActiveWindow(target.Window());
    ASSERT_TRUE(target.Clear());
    const QStringList before = shown();
    const qsizetype lifted = again.LogText().count(QLatin1String("UnBlocking keyboard: 1"));
    ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("hfd ")));
    QString form;
    ASSERT_TRUE(WaitFor([&] {
        // The form is the new window that is not the program window (whose
        // caption tells the version).
        for (const QString &w : shown())
            if (!before.contains(w) && !Xdotool({QStringLiteral("getwindowname"), w}).contains(QLatin1String("Brevantix v")))
                form = w;
        return !form.isEmpty();
    }, 15000)) << again.LogText().right(3000).toStdString();
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), form});
    ASSERT_TRUE(WaitFor([&] { return again.LogText().count(QLatin1String("UnBlocking keyboard: 1")) > lifted; }));
    QThread::msleep(200);
    TypeText(QStringLiteral("Ann"), 30);
    QThread::msleep(300);
    ScreenShot("brevantix_form_designer_form");
    key("Return");
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(target.Window())});
    EXPECT_TRUE(target.WaitLine(QStringLiteral("Hello Ann ")))
        << target.Line().toStdString() << "\n" << again.LogText().right(3000).toStdString();
}

TEST(PhraseEditorOnDisplay, CtrlDOpensTheDateDialogAndItsChoiceIsStoredAndExpands)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("date.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Dated"),
                                            QStringLiteral("On "), id, QStringLiteral("dtd"));
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Dated"), &window));
        const QPoint panel = PanelOrigin(session, window);
        ASSERT_FALSE(panel.isNull());
        // A click behind the text puts the caret at its end; Ctrl+D opens the
        // date macro's dialog with the name field focused.
        ClickOnScreen(panel + QPoint(700, 87));
        QThread::msleep(300);
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+d")});
        ASSERT_TRUE(WaitForDialog(session, QStringLiteral("^Date and time$")));
        QThread::msleep(500);
        // The name "Today", then Tab to the presets and Down to the second one.
        const auto key = [](const char *Name) {
            Xdotool({QStringLiteral("key"), QLatin1String(Name)});
            QThread::msleep(150);
        };
        key("ctrl+a");
        TypeText(QStringLiteral("Today"), 30);
        key("Tab");
        key("Down");
        QThread::msleep(300);
        ScreenShot("brevantix_date_dialog");
        key("Return");
        QThread::msleep(500);
        ScreenShot("brevantix_date_inserted");
        StopAndExpectStored(session, QStringLiteral("Dated"));
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Dated"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("On {#datetime -f dd.mm.yyyy -variablename Today}"));

    TProgramSession again(list, QString());
    ASSERT_TRUE(again.Start(QStringLiteral(BVX_PROGRAM)));
    ASSERT_TRUE(again.WaitLog(QStringLiteral("Main window ready")));
    EXPECT_TRUE(TypedExpands(again, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("dtd "),
                             QStringLiteral("On ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
                                 u' '))
        << again.LogText().right(3000).toStdString();
}

TEST(PhraseEditorOnDisplay, FormattedTextPastedIntoAPlainPhraseAsksAndKeepsItsFormatting)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("paste.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Note"),
                                            QStringLiteral("Plain "), id);
    ASSERT_FALSE(list.isEmpty());
    {
        // Another program holds formatted text on the clipboard.
        TTextTarget other(QStringLiteral(BVX_TEXT_TARGET));
        ASSERT_NE(other.Window(), 0u);
        ASSERT_TRUE(other.OwnClipboard(QStringLiteral("Big"), QStringLiteral("<b>Big</b>")));
        TProgramSession session(list, QString());
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Note")));
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
        QThread::msleep(800);
        // A new user is asked once; Yes (the default) keeps the formatting.
        ScreenShot("brevantix_phrase_paste_question");
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QThread::msleep(500);
        ScreenShot("brevantix_phrase_paste_done");
        StopAndExpectStored(session, QStringLiteral("Note"));
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Note"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("Plain Big"));
    EXPECT_EQ(stored.ViewMode, 1);
    RichDocument doc;
    ASSERT_TRUE(LoadRichText(doc, stored.Rich, true));
    QString bold;
    ForEachRichItem(doc.Document(), [&](const TRichItem &it) {
        if (it.Format.fontWeight() >= QFont::Bold)
            bold += it.Text;
    });
    EXPECT_EQ(bold, QStringLiteral("Big"));
}

TEST(PhraseEditorOnDisplay, ADoubleClickedExplodeMacroGetsItsFolderFromThePickerAndSplitsIntoIt)
{
    // Where the dialog's browse button sits, from its bottom right corner.
    constexpr int kBrowseFromRight = 30, kBrowseFromBottom = 80;
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("explode.qzp"));
    // Long enough to fill the editor's first line, so a click on that line
    // lands inside the macro.
    const QString items = QStringLiteral("one;two;three;four;five;six;seven;eight;nine;ten;eleven;twelve;"
                                         "thirteen;fourteen;fifteen;sixteen;seventeen;eighteen;nineteen;twenty");
    QString id;
    const QString list = WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
        file->InsertNew(file->LastChild(), dtFolder, QStringLiteral("Parts"), QString(), false);
        auto *p = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("Split"), QString(), false));
        p->SetData(QStringLiteral("{#explode ") + items + QStringLiteral(" -delim ;}"), {}, false, false, {}, {},
                   nullptr, nullptr, {});
        p->AddDefaultAutotextTriggerWithText(QStringLiteral("spl"));
        id = QString::number(p->ID());
    });
    ASSERT_FALSE(list.isEmpty());
    const auto key = [](const char *Name, int Times = 1) {
        for (int i = 0; i < Times; ++i) {
            Xdotool({QStringLiteral("key"), QLatin1String(Name)});
            QThread::msleep(150);
        }
    };
    {
        TProgramSession session(list, QString());
        QString window;
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Split"), &window));
        const QPoint panel = PanelOrigin(session, window);
        ASSERT_FALSE(panel.isNull());
        Xdotool({QStringLiteral("mousemove"), QString::number(panel.x() + 700), QString::number(panel.y() + 87)});
        Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
        ASSERT_TRUE(WaitForDialog(session, QStringLiteral("^Split text$")));
        QThread::msleep(500);
        ScreenShot("brevantix_explode_dialog");
        // The browse button right of the parent folder, the frame's last row
        // above the dialog's buttons; the picker opens on its search box.
        const QString dialog = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QStringLiteral("^Split text$")})
                                   .section(u'\n', 0, 0);
        const QString geometry = Xdotool({QStringLiteral("getwindowgeometry"), dialog});
        const QStringList at = geometry.section(QStringLiteral("Position: "), 1).section(u' ', 0, 0).split(u',');
        const QStringList size = geometry.section(QStringLiteral("Geometry: "), 1).section(u'\n', 0, 0).split(u'x');
        ASSERT_EQ(at.size(), 2);
        ASSERT_EQ(size.size(), 2);
        std::cerr << "explode dialog " << geometry.toStdString() << std::endl;
        ClickOnScreen(QPoint(at[0].toInt() + size[0].toInt() - kBrowseFromRight,
                             at[1].toInt() + size[1].toInt() - kBrowseFromBottom));
        ASSERT_TRUE(WaitForDialog(session, QStringLiteral("^Select the parent folder$")));
        QThread::msleep(500);
        TypeText(QStringLiteral("Parts"), 30);
        QThread::msleep(800);
        key("Down");
        ScreenShot("brevantix_explode_picker");
        key("Return");
        QThread::msleep(500);
        ScreenShot("brevantix_explode_chosen");
        key("Return");
        QThread::msleep(500);
        StopAndExpectStored(session, QStringLiteral("Split"));
    }
    // The phrase names the folder by a new hidden autotext, which the file
    // keeps as the folder's.
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Split"));
    ASSERT_TRUE(stored.Found);
    const QString prefix = QStringLiteral("{#explode ") + items + QStringLiteral(" -delim ; -folder ");
    EXPECT_TRUE(stored.Plain.startsWith(prefix) && stored.Plain.endsWith(u'}')) << stored.Plain.toStdString();
    const QString folderAutotext = stored.Plain.mid(prefix.size()).chopped(1);
    EXPECT_TRUE(folderAutotext.startsWith(QStringLiteral("##Parts_"))) << folderAutotext.toStdString();
    QStringList named;
    WithPhraseFile(path, data.path() + u'/', [&](TMainFile &, TTriggerRegistrySink &sink, TQozFile *) {
        for (TCustomQozData *n : sink.NodesWithAutotext(folderAutotext))
            named << n->Description();
    });
    EXPECT_EQ(named, QStringList{QStringLiteral("Parts")});

    // The abbreviation splits the text into phrases of that folder.
    {
        TProgramSession again(list, QString());
        ASSERT_TRUE(again.Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(again.WaitLog(QStringLiteral("Main window ready")));
        EXPECT_TRUE(TypedExpands(again, QStringLiteral(BVX_TEXT_TARGET), QStringLiteral("spl "), QStringLiteral(" ")))
            << again.LogText().right(3000).toStdString();
        QThread::msleep(1000);
        again.Stop();
    }
    QStringList parts;
    WithPhraseFile(path, data.path() + u'/', [&](TMainFile &, TTriggerRegistrySink &, TQozFile *file) {
        for (TCustomQozData *n = file->FirstChild(); n; n = n->NextData())
            if (n->DataType() == dtFolder)
                for (TCustomQozData *c = static_cast<TCustomQozFolder *>(n)->FirstChild(); c; c = c->NextData())
                    parts << c->Description();
    });
    EXPECT_EQ(parts, items.split(u';'));
}

// A user who set up the translation service finds the translate macro in the
// editor's context menu (a new user's menu leaves it out) and inserts it
// through its dialog without being asked about the service.
TEST(PhraseEditorOnDisplay, TheTranslateMacroIsOfferedAndInsertedOnceItsServiceIsSetUp)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("translate.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Abroad"),
                                            QStringLiteral("Hello"), id, QStringLiteral("abr"));
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_TRUE(session.WriteSettings(
            QStringLiteral("<AI><DeeplAPIKey>%1</DeeplAPIKey></AI>")
                .arg(Base64EncodeStr(ScrambleStr(
                    QStringLiteral("dk-e2e-0123456789abcdefghijklmnopqr"), GetBuiltinKey()))),
            list));
        ASSERT_NO_FATAL_FAILURE(OpenEditorMenu(session, id, QStringLiteral("Abroad")));
        const auto key = [](const char *Name, int Times) {
            for (int i = 0; i < Times; ++i) {
                Xdotool({QStringLiteral("key"), QLatin1String(Name)});
                QThread::msleep(150);
            }
        };
        // Insert Macro > the third group ("Data and files") > its first row,
        // Translate (the mail data row before it needs the mail add-in).
        key("Down", 1);
        key("Right", 1);
        key("Down", 2);
        key("Right", 1);
        ScreenShot("brevantix_translate_macro_menu");
        key("Return", 1);
        ASSERT_TRUE(WaitForDialog(session, QStringLiteral("^Translate$")));
        // From the name of the result to the text to translate; OK by its key.
        key("Tab", 1);
        TypeText(QStringLiteral("Hallo"), 30);
        ScreenShot("brevantix_translate_macro_dialog");
        key("alt+o", 1);
        QThread::msleep(500);
        ScreenShot("brevantix_translate_macro_inserted");
        EXPECT_TRUE(Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--name"), QStringLiteral("^Information$")})
                        .isEmpty())
            << "asked about a service that is set up";
        session.Stop();
        EXPECT_FALSE(session.LogText().contains(QStringLiteral("OpenSettings:")));
        EXPECT_TRUE(session.LogText().contains(QStringLiteral("Phrase content stored: Abroad")))
            << session.LogText().right(3000).toStdString();
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Abroad"));
    ASSERT_TRUE(stored.Found);
    EXPECT_TRUE(stored.Plain.startsWith(QStringLiteral("Hello{#translate -text Hallo")) &&
                stored.Plain.endsWith(u'}'))
        << stored.Plain.toStdString();
}

TEST(PhraseEditorOnDisplay, AnHtmlPhraseIsShownAsItsPageAndStaysAsStored)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("html.qzp"));
    // A picture of its own, one from the net the view must not fetch, and a
    // script that must not run.
    const QString html = QString::fromUtf8(
        "<html><head><title>t</title></head><body><h2>Caf\xC3\xA9 menu</h2><p><b>Soup</b> of the "
        "day "
        "\xE2\x82\xAC 4</p><img src=\"http://127.0.0.1:9/p.png\">"
        "<script>document.body.innerHTML = 'changed by the page';</script></body></html>");
    QString id;
    const QString list =
        WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
            auto *p = static_cast<TQozPhrase *>(file->InsertNew(
                file->LastChild(), dtPhrase, QStringLiteral("Menu"), QString(), false));
            p->SetData(QStringLiteral("Cafe menu"), {}, false, false, {}, {}, nullptr, nullptr,
                       html);
            p->SetViewMode(3);
            id = QString::number(p->ID());
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Menu")));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("HTML phrase shown: loaded, "), 15000))
        << session.LogText().right(3000).toStdString();
    // "Café menu", line breaks, "Soup of the day € 4": the page's own text,
    // not the 19 characters its script would have put there.
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("HTML phrase shown: loaded, (\\d+) characters"))
            .match(session.LogText());
    ASSERT_TRUE(shown.hasMatch());
    EXPECT_GE(shown.captured(1).toInt(), 28) << session.LogText().right(2000).toStdString();
    QThread::msleep(500);
    ScreenShot("brevantix_html_phrase");
    session.Stop();
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Phrase content stored: Menu")));
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Menu"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.ViewMode, 3);
    EXPECT_TRUE(stored.HTML.contains(QStringLiteral("<b>Soup</b>"))) << stored.HTML.toStdString();
}

// The HTML view is editable: words typed into the page are stored with it,
// as its HTML and its text.
TEST(PhraseEditorOnDisplay, WordsTypedIntoAnHtmlPhraseAreStoredWithIt)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("html_edit.qzp"));
    QString id;
    const QString list =
        WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
            auto *p = static_cast<TQozPhrase *>(file->InsertNew(
                file->LastChild(), dtPhrase, QStringLiteral("Page"), QString(), false));
            p->SetData(QStringLiteral("Soup"), {}, false, false, {}, {}, nullptr, nullptr,
                       QStringLiteral(
                           "<html><head><title>t</title></head><body><p style=\"font-size:40px\">"
                           "<b>Soup</b></p></body></html>"));
            p->SetViewMode(3);
            id = QString::number(p->ID());
        });
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Page"), &window));
        ASSERT_TRUE(session.WaitLog(
            QStringLiteral("HTML phrase shown: loaded, 4 characters of text, editable"), 15000))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(800);
        // The page's browser has windows of its own: the program window by its caption.
        window = ProgramWindowByCaption(session);
        ASSERT_FALSE(window.isEmpty());
        // A click right of the big word of the page puts the caret behind it.
        const QPoint panel = PanelOrigin(session, window);
        ASSERT_FALSE(panel.isNull());
        ScreenShot("brevantix_html_editable");
        ClickOnScreen(QPoint(panel.x() + 800, panel.y() + 120));
        QThread::msleep(400);
        TypeText(QStringLiteral(" and bread"), 40);
        QThread::msleep(600);
        ScreenShot("brevantix_html_edited");
        StopAndExpectStored(session, QStringLiteral("Page"));
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Page"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.ViewMode, 3);
    EXPECT_TRUE(stored.HTML.contains(QStringLiteral("and bread"))) << stored.HTML.toStdString();
    EXPECT_TRUE(stored.HTML.contains(QStringLiteral("<b>Soup"))) << stored.HTML.toStdString();
    EXPECT_EQ(stored.Plain.simplified(), QStringLiteral("Soup and bread"));
}

namespace
{
// A PNG of one colour as a file's bytes.
QByteArray ColourPng(const QColor &Colour, const QSize &Size)
{
    QImage img(Size, QImage::Format_RGB32);
    img.fill(Colour);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

// Where the screen shows a block of pure red: its top left, or a null point.
QPoint RedBlockOnScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y + 10 < shot.height(); ++y)
        for (int x = 0; x + 10 < shot.width(); ++x)
            if (shot.pixel(x, y) == qRgb(255, 0, 0) &&
                shot.pixel(x + 10, y + 10) == qRgb(255, 0, 0))
                return {x, y};
    return {};
}

// An HTML phrase of three lines 60 px high: a link, a red picture and a word.
QString HtmlPhraseFile(const QString &Path, const QString &DataFolder, QString *Id)
{
    return WritePhraseFileWith(Path, DataFolder, [&](TTriggerRegistrySink &, TQozFile *file) {
        auto *p = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("Page"), QString(), false));
        p->SetData(QStringLiteral("Menu Soup"), {}, false, false, {}, {}, nullptr, nullptr,
                   QStringLiteral(
                       "<html><head><style>body{margin:0} p{margin:0;height:60px;font-size:30px}"
                       "</style></head><body><p><a href=\"https://example.org/menu\">Menu</a></p>"
                       "<p><img src=\"data:image/png;base64,%1\"></p><p>Soup</p></body></html>")
                       .arg(QString::fromLatin1(ColourPng(Qt::red, {60, 40}).toBase64())));
        p->SetViewMode(3);
        *Id = QString::number(p->ID());
    });
}

// The program's window, found by its caption (the page's browser has
// windows of its own), once the page is shown and editable.
QString ShowHtmlPhrase(TProgramSession &Session, const QString &Id)
{
    QString window;
    OpenInEditor(Session, Id, QStringLiteral("Page"), &window);
    EXPECT_TRUE(Session.WaitLog(QStringLiteral("characters of text, editable"), 15000))
        << Session.LogText().right(3000).toStdString();
    QThread::msleep(800);
    return ProgramWindowByCaption(Session);
}
} // namespace

TEST(PhraseEditorOnDisplay,
     AnHtmlPagesLinksAndPicturesShowTheirAddressAndAPictureIsChangedByADoubleClick)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("html_events.qzp"));
    const QString bluePng = data.filePath(QStringLiteral("blue.png"));
    const QByteArray blue = ColourPng(Qt::blue, {50, 30});
    {
        QFile f(bluePng);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(blue);
    }
    QString id;
    const QString list = HtmlPhraseFile(path, data.path() + u'/', &id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        const QString window = ShowHtmlPhrase(session, id);
        ASSERT_FALSE(window.isEmpty());
        const QPoint picture = RedBlockOnScreen();
        ASSERT_FALSE(picture.isNull()) << "the page's picture is not on the screen";
        // The link stands in the line above the picture.
        MouseTo(picture + QPoint(20, -30));
        ASSERT_TRUE(session.WaitLog(QStringLiteral(": https://example.org/menu"), 5000))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(300);
        ScreenShot("brevantix_html_link_hint");
        MouseTo(picture + QPoint(30, 20));
        ASSERT_TRUE(session.WaitLog(QStringLiteral(": data:image/png;base64,"), 5000))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(300);
        ScreenShot("brevantix_html_picture_hint");
        // The word below: no hint.
        MouseTo(picture + QPoint(20, 90));
        QThread::msleep(400);
        // A double click on the picture asks for the new one.
        MouseTo(picture + QPoint(30, 20));
        QThread::msleep(200);
        Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        const QString dialog = Xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                        QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QStringLiteral("Insert picture")})
                                   .section(u'\n', 0, 0)
                                   .trimmed();
        ASSERT_FALSE(dialog.isEmpty()) << session.LogText().right(2000).toStdString();
        QThread::msleep(500);
        ScreenShot("brevantix_html_picture_dialog");
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        QThread::msleep(200);
        TypeText(bluePng, 20);
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(
            session.WaitLog(QStringLiteral("Picture inserted into the page: blue.png"), 5000))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(500);
        ScreenShot("brevantix_html_picture_changed");
        session.Stop();
        const QString log = session.LogText();
        EXPECT_EQ(log.count(QStringLiteral("Hint shown at")),
                  log.count(QStringLiteral(": https://example.org/menu")) +
                      log.count(QStringLiteral(": data:image/png")))
            << "a hint over the plain word";
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Page"));
    ASSERT_TRUE(stored.Found);
    EXPECT_TRUE(stored.HTML.contains(QString::fromLatin1(blue.toBase64())))
        << stored.HTML.left(400).toStdString();
    EXPECT_FALSE(
        stored.HTML.contains(QString::fromLatin1(ColourPng(Qt::red, {60, 40}).toBase64())));
    EXPECT_TRUE(stored.HTML.contains(QStringLiteral("https://example.org/menu")));
    EXPECT_EQ(stored.Plain.simplified(), QStringLiteral("Menu Soup"));
}

TEST(PhraseEditorOnDisplay, TextTypedIntoAnHtmlPageIsCutAndPastedFromItsMenu)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("html_cut.qzp"));
    QString id;
    const QString list = HtmlPhraseFile(path, data.path() + u'/', &id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        const QString window = ShowHtmlPhrase(session, id);
        ASSERT_FALSE(window.isEmpty());
        const QPoint picture = RedBlockOnScreen();
        ASSERT_FALSE(picture.isNull());
        // Behind the word of the last line.
        MouseTo(picture + QPoint(400, 90));
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(300);
        TypeText(QStringLiteral(" and bread"), 40);
        Xdotool({QStringLiteral("key"), QStringLiteral("shift+Home")});
        QThread::msleep(300);
        // The menu key opens the view's menu at the caret: Cut.
        Xdotool({QStringLiteral("key"), QStringLiteral("Menu")});
        QThread::msleep(600);
        ScreenShot("brevantix_html_menu");
        Xdotool({QStringLiteral("key"), QStringLiteral("t")});
        QThread::msleep(400);
        TypeText(QStringLiteral("Today: "), 40);
        Xdotool({QStringLiteral("key"), QStringLiteral("Menu")});
        QThread::msleep(600);
        Xdotool({QStringLiteral("key"), QStringLiteral("p")});
        QThread::msleep(600);
        ScreenShot("brevantix_html_cut_pasted");
        // The page keeps its editing keys: Ctrl+End and Delete edit the text,
        // they neither move in the trees nor delete the phrase.
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
        Xdotool({QStringLiteral("type"), QStringLiteral("!")});
        Xdotool({QStringLiteral("key"), QStringLiteral("Home")});
        for (int i = 0; i < 7; ++i)
            Xdotool({QStringLiteral("key"), QStringLiteral("Delete")});
        QThread::msleep(600);
        ScreenShot("brevantix_html_keys_kept");
        StopAndExpectStored(session, QStringLiteral("Page"));
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Page"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain.simplified(), QStringLiteral("Menu Soup and bread!"))
        << stored.HTML.toStdString();
    EXPECT_TRUE(stored.HTML.contains(QStringLiteral("https://example.org/menu")));
}

// Escape belongs to the window even while an HTML page has the focus: the
// first one clears the search, the next one saves the page's edits and
// closes the window. The other keys typed into the page stay the page's, and
// the program keeps running through all of them.
TEST(PhraseEditorOnDisplay, EscapeInAnHtmlPageClearsTheSearchThenSavesAndCloses)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("html_escape.qzp"));
    QString id;
    const QString list = HtmlPhraseFile(path, data.path() + u'/', &id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_TRUE(session.WriteSettings(
            QStringLiteral("<Dialogs><CancelOnEscape>0</CancelOnEscape></Dialogs>"), list));
        const QString window = ShowHtmlPhrase(session, id);
        ASSERT_FALSE(window.isEmpty());
        const QPoint picture = RedBlockOnScreen();
        ASSERT_FALSE(picture.isNull());
        const auto key = [](const char *Key) {
            Xdotool({QStringLiteral("key"), QLatin1String(Key)});
            QThread::msleep(150);
        };
        // Behind the word of the last line: typing, moving, deleting.
        ClickOnScreen(picture + QPoint(400, 90));
        QThread::msleep(300);
        TypeText(QStringLiteral(" and breadx"), 40);
        for (const char *k :
             {"BackSpace", "Left", "Right", "Up", "Down", "End", "shift+Escape", "ctrl+Escape"})
            key(k);
        ASSERT_TRUE(session.Running());
        EXPECT_FALSE(session.LogText().contains(QStringLiteral("Escape: ")))
            << "an Escape with a modifier is not the window's";
        // A term in the search box, then back into the page.
        key("ctrl+f");
        TypeText(QStringLiteral("zqzq"), 40);
        QThread::msleep(800);
        ClickOnScreen(picture + QPoint(400, 90));
        QThread::msleep(300);
        ScreenShot("brevantix_html_escape_search");
        key("Escape");
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Escape: search cleared"), 5000))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(500);
        ScreenShot("brevantix_html_escape_cleared");
        ASSERT_TRUE(session.Running());
        EXPECT_EQ(ProgramWindowByCaption(session), window);
        EXPECT_FALSE(session.LogText().contains(QStringLiteral("Escape: saved and closed")));
        // The page keeps the focus and its text; the next Escape saves and closes.
        TypeText(QStringLiteral("!"), 40);
        key("Escape");
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Escape: saved and closed"), 5000))
            << session.LogText().right(3000).toStdString();
        EXPECT_TRUE(session.WaitLog(QStringLiteral("Phrase content stored: Page"), 5000))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(500);
        ScreenShot("brevantix_html_escape_closed");
        EXPECT_TRUE(session.Running());
        EXPECT_TRUE(ProgramWindowByCaption(session).isEmpty()) << "the window is still shown";
        session.Stop();
        EXPECT_EQ(session.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(session.Process().exitCode(), 0) << session.LogText().right(3000).toStdString();
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Page"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain.simplified(), QStringLiteral("Menu Soup and bread!"))
        << stored.HTML.toStdString();
}

namespace
{
// The tables of a stored document: each as its rows of cell texts.
QList<QList<QStringList>> StoredTables(const QByteArray &Rich)
{
    QList<QList<QStringList>> tables;
    RichDocument doc;
    if (!LoadRichText(doc, Rich, true))
        return tables;
    for (QTextFrame *f : doc.Document()->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f)) {
            QList<QStringList> rows;
            for (int r = 0; r < t->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < t->columns(); ++c) {
                    QTextCursor cell = t->cellAt(r, c).firstCursorPosition();
                    cell.setPosition(t->cellAt(r, c).lastCursorPosition().position(),
                                     QTextCursor::KeepAnchor);
                    cells << cell.selectedText();
                }
                rows << cells;
            }
            tables << rows;
        }
    return tables;
}

void Keys(std::initializer_list<const char *> Names)
{
    for (const char *k : Names) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(200);
    }
}
} // namespace

TEST(PhraseEditorOnDisplay, ATableFromTheRibbonIsFilledStoredAndShownAgain)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("table.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Prices"),
                                            QStringLiteral("Our prices:"), id);
    ASSERT_FALSE(list.isEmpty());
    for (int run = 0; run < 2; ++run) {
        TProgramSession session(list, QString());
        QString window;
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Prices"), &window));
        if (run == 0) {
            Keys({"ctrl+End", "Return"});
            ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabEdit")))
                << session.LogText().right(3000).toStdString();
            // Insert Table as the ribbon shows it at this width: its button,
            // or the entry of its group's drop-down.
            const TRibbonPlace table =
                ReachRibbonCommand(session, window, QStringLiteral("rvActionInsertTable1"));
            ASSERT_FALSE(table.At.isNull()) << session.LogText().right(3000).toStdString();
            QThread::msleep(300);
            ScreenShot("brevantix_table_ribbon");
            Click(window, table.At);
            ASSERT_TRUE(WaitForDialog(session, QStringLiteral("Insert Table")));
            QThread::msleep(300);
            ScreenShot("brevantix_table_dialog");
            // Two columns by two rows, the dialog's own size.
            Keys({"Return"});
            QThread::msleep(400);
            TypeText(QStringLiteral("Tea"), 30);
            Keys({"Right"});
            TypeText(QStringLiteral("2.50"), 30);
            Keys({"Down"});
            TypeText(QStringLiteral("3.10"), 30);
            QThread::msleep(300);
            ScreenShot("brevantix_table_filled");
        } else {
            QThread::msleep(500);
            ScreenShot("brevantix_table_reopened");
        }
        session.Stop();
        EXPECT_EQ(session.LogText().contains(QStringLiteral("Phrase content stored: Prices")),
                  run == 0)
            << session.LogText().right(3000).toStdString();
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Prices"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.ViewMode, 1);
    const QList<QList<QStringList>> tables = StoredTables(stored.Rich);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0], (QList<QStringList>{{QStringLiteral("Tea"), QStringLiteral("2.50")},
                                             {QString(), QStringLiteral("3.10")}}));
}

TEST(PhraseEditorOnDisplay, AFormattedPhraseTurnsPlainAfterTheQuestionAndALinkedPictureIsImported)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("convert.qzp"));
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    const QString pic = data.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(img.save(pic));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Note"),
                                            QStringLiteral("Hello"), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Note")));
        // A bold word makes the phrase formatted; the menu's last entry turns it plain again.
        Keys({"ctrl+End", "ctrl+b"});
        TypeText(QStringLiteral(" there"), 30);
        Keys({"ctrl+b", "Menu"});
        QThread::msleep(400);
        ScreenShot("brevantix_convert_menu");
        Keys({"Up"});
        ScreenShot("brevantix_convert_entry");
        Keys({"Return"});
        // The question; Yes is its default.
        QThread::msleep(800);
        ScreenShot("brevantix_convert_asked");
        Keys({"Return"});
        QThread::msleep(500);
        session.Stop();
        EXPECT_TRUE(
            session.LogText().contains(QStringLiteral("Phrase converted to plain text: Note")))
            << session.LogText().right(3000).toStdString();
    }
    const TStoredPhrase plain = ReadPhrase(path, data.path() + u'/', QStringLiteral("Note"));
    ASSERT_TRUE(plain.Found);
    EXPECT_EQ(plain.ViewMode, 0);
    EXPECT_EQ(plain.Plain, QStringLiteral("Hello there"));
    EXPECT_TRUE(plain.Rich.isEmpty());

    // A phrase that is a link to a picture file: the menu's last entry imports it.
    const QString linkPath = data.filePath(QStringLiteral("link.qzp"));
    const QString linkList =
        WriteOnePhraseFile(linkPath, data.path() + u'/', QStringLiteral("Logo"),
                           QStringLiteral("{#imgfile %1}").arg(pic), id);
    ASSERT_FALSE(linkList.isEmpty());
    {
        TProgramSession session(linkList, QString());
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Logo")));
        Keys({"Menu"});
        QThread::msleep(400);
        ScreenShot("brevantix_import_menu");
        Keys({"Up", "Return"});
        QThread::msleep(600);
        ScreenShot("brevantix_imported_picture");
        session.Stop();
        EXPECT_TRUE(session.LogText().contains(QStringLiteral("Linked picture imported: ") + pic))
            << session.LogText().right(3000).toStdString();
    }
    const TStoredPhrase stored = ReadPhrase(linkPath, data.path() + u'/', QStringLiteral("Logo"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.ViewMode, 2);
    QFile f(pic);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.Graphic, f.readAll());
}

namespace
{
// A user who entered a key for the text engine, which the local service stands in for.
bool WriteEngineKey(TProgramSession &Session, TAIMockServer &Server, const QString &List)
{
    const QString key = QStringLiteral("sk-e2e-0123456789abcdefghijklmnopqrstuvwxyzABCDEF");
    return Session.WriteSettings(
        QStringLiteral("<AI><OpenAIAPIKey>%1</OpenAIAPIKey><OpenAIRoot>%2</OpenAIRoot></AI>")
            .arg(Base64EncodeStr(ScrambleStr(key, GetBuiltinKey())), Server.Root()),
        List);
}
} // namespace

TEST(PhraseEditorOnDisplay, AnAIPresetFromTheMenuRewritesTheSelectedText)
{
    TAIMockServer server;
    server.Answer("/v1/chat/completions", 200, ChatAnswer({"We have a problem."}));
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("ai.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Reply"),
                                            QStringLiteral("We has a problem"), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_TRUE(WriteEngineKey(session, server, list));
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Reply")));
        // All of it selected; the menu's AI entry, its first preset.
        Keys({"ctrl+a", "Menu"});
        QThread::msleep(400);
        Keys({"Down", "Down", "Right"});
        ScreenShot("brevantix_ai_preset_menu");
        Keys({"Return"});
        ASSERT_TRUE(server.WaitForRequest("/v1/chat/completions"))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(800);
        ScreenShot("brevantix_ai_preset_done");
        StopAndExpectStored(session, QStringLiteral("Reply"));
    }
    const TRecordedRequest r = server.Last();
    EXPECT_NE(r.Body.find("We has a problem"), std::string::npos) << r.Body;
    EXPECT_NE(r.Body.find("Correct spelling and grammar"), std::string::npos) << r.Body;
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Reply"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("We have a problem."));
}

// "Generate using OpenAI" from the editor's menu: the dialog sends the
// prompt to the text engine (a local service stands in for it), shows the
// answer, and Insert puts it at the caret; the phrase file keeps it.
TEST(PhraseEditorOnDisplay, GenerateUsingOpenAIInsertsTheAnswerAtTheCaret)
{
    TAIMockServer server;
    server.Answer("/v1/chat/completions", 200, ChatAnswer({"Thank you for your order."}));
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("gen.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Order"),
                                            QStringLiteral("Dear customer, "), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_TRUE(WriteEngineKey(session, server, list));
        // The menu at the end of the text: "Insert Macro", then "Generate using OpenAI".
        ASSERT_NO_FATAL_FAILURE(OpenEditorMenu(session, id, QStringLiteral("Order")));
        Keys({"Down", "Down"});
        ScreenShot("brevantix_generate_menu");
        Keys({"Return"});
        ASSERT_TRUE(WaitForDialog(session, QStringLiteral("Generate with OpenAI")));
        QThread::msleep(400);
        TypeText(QStringLiteral("thanks for the order"), 30);
        QThread::msleep(300);
        // Tab to "Generate", which sends it.
        Keys({"Tab", "space"});
        ASSERT_TRUE(server.WaitForRequest("/v1/chat/completions"))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(1000);
        ScreenShot("brevantix_generate_dialog");
        // "Insert" is the dialog's default button.
        Keys({"Return"});
        QThread::msleep(800);
        ScreenShot("brevantix_generate_done");
        StopAndExpectStored(session, QStringLiteral("Order"));
    }
    EXPECT_NE(server.Last().Body.find("thanks for the order"), std::string::npos)
        << server.Last().Body;
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Order"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("Dear customer, Thank you for your order."));
}

namespace
{
// The program in a folder of its own, beside a plug-in folder holding the
// gateway engine's library (with the rights Mode) and its settings file,
// which sends the engine to the local service.
QString ProgramWithGateway(TProgramSession &Session, TAIMockServer &Server, QFile::Permissions Mode)
{
    const QString folder = Session.Folder(QStringLiteral("program"));
    QDir().mkpath(folder + QStringLiteral("/plugins"));
    const QString program = folder + QStringLiteral("/brevantix");
    if (!QFile::copy(QStringLiteral(BVX_PROGRAM), program))
        return QString();
    const QString library = folder + QStringLiteral("/plugins/routelume.so");
    QFile::copy(QStringLiteral(BVX_ROUTELUME), library);
    QFile::setPermissions(library, Mode);
    QFile json(folder + QStringLiteral("/plugins/routelume.json"));
    json.open(QIODevice::WriteOnly);
    json.write(QStringLiteral(R"({"Root":"%1/api/v1"})").arg(Server.Root()).toUtf8());
    return program;
}

// A user who chose the gateway as the text engine and entered its key.
bool WriteGatewayKey(TProgramSession &Session, const QString &List)
{
    const QString key = QStringLiteral("sk-or-v1-e2e0123456789abcdefghijklmnopqrstuvwxyz");
    return Session.WriteSettings(
        QStringLiteral("<AI><RoutelumeAPIKey>%1</RoutelumeAPIKey><DefAITextEngine>Routelume</DefAITextEngine></AI>")
            .arg(Base64EncodeStr(ScrambleStr(key, GetBuiltinKey()))),
        List);
}

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
} // namespace

// The gateway engine from the plug-in folder answers in the editor's
// generation dialog: the prompt goes to the (local) gateway, its answer
// shows, and Insert puts it into the phrase.
TEST(PhraseEditorOnDisplay, APluginEngineAnswersInTheGenerationDialog)
{
    TAIMockServer server;
    server.Answer("/api/v1/models", 200, R"({"data":[{"id":"openai/gpt-5","name":"GPT-5"}]})");
    server.Answer("/api/v1/chat/completions", 200, ChatAnswer({"Thank you for your order."}));
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("gen.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Order"),
                                            QStringLiteral("Dear customer, "), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        ASSERT_TRUE(WriteGatewayKey(session, list));
        const QString program = ProgramWithGateway(session, server, kOwnerOnly);
        ASSERT_FALSE(program.isEmpty());
        ASSERT_NO_FATAL_FAILURE(OpenEditorMenu(session, id, QStringLiteral("Order"), program));
        EXPECT_TRUE(session.LogText().contains(QStringLiteral("Init plugin: Routelume")))
            << session.LogText().right(3000).toStdString();
        Keys({"Down", "Down"});
        Keys({"Return"});
        ASSERT_TRUE(WaitForDialog(session, QStringLiteral("Generate with OpenAI")));
        QThread::msleep(400);
        TypeText(QStringLiteral("thanks for the order"), 30);
        QThread::msleep(300);
        Keys({"Tab", "space"});
        ASSERT_TRUE(server.WaitForRequest("/api/v1/chat/completions"))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(1000);
        ScreenShot("brevantix_plugin_generate_dialog");
        Keys({"Return"});
        QThread::msleep(800);
        StopAndExpectStored(session, QStringLiteral("Order"));
        EXPECT_TRUE(session.LogText().contains(QStringLiteral("Plugin loaded: ")));
    }
    const TRecordedRequest r = server.Last();
    EXPECT_NE(r.Body.find("thanks for the order"), std::string::npos) << r.Body;
    EXPECT_EQ(r.Header("Authorization"), "Bearer sk-or-v1-e2e0123456789abcdefghijklmnopqrstuvwxyz");
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Order"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("Dear customer, Thank you for your order."));
}

// The same library writable by others is refused: the program logs why, and
// "Generate using OpenAI" asks to open the AI settings instead of sending
// anything; yes opens them on their AI page.
TEST(PhraseEditorOnDisplay, APluginOthersMayWriteToIsRefused)
{
    TAIMockServer server;
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("gen.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Order"),
                                            QStringLiteral("Dear customer, "), id);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_TRUE(WriteGatewayKey(session, list));
    const QString program =
        ProgramWithGateway(session, server, kOwnerOnly | QFile::WriteGroup | QFile::WriteOther);
    ASSERT_FALSE(program.isEmpty());
    ASSERT_NO_FATAL_FAILURE(OpenEditorMenu(session, id, QStringLiteral("Order"), program));
    EXPECT_TRUE(session.LogText().contains(QStringLiteral("Plugin skipped (owner or rights): routelume.so")))
        << session.LogText().right(3000).toStdString();
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Init plugin: Routelume")));
    const int opened = int(session.LogText().count(QStringLiteral("OpenSettings: -1, 16")));
    Keys({"Down", "Down"});
    Keys({"Return"});
    ASSERT_TRUE(WaitForDialog(session, QStringLiteral("^Confirm$")));
    QThread::msleep(400);
    ScreenShot("brevantix_plugin_refused_setup_offer");
    EXPECT_TRUE(Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QStringLiteral("Generate with OpenAI")})
                    .isEmpty());
    Keys({"Return"});
    EXPECT_TRUE(WaitFor(
        [&] {
            return int(session.LogText().count(QStringLiteral("OpenSettings: -1, 16"))) ==
                   opened + 1;
        },
        10000))
        << session.LogText().right(3000).toStdString();
    ASSERT_TRUE(WaitForDialog(session, QStringLiteral("^Settings")));
    // On the AI text page, with the engine choice and the key field.
    EXPECT_TRUE(WaitFor([&] { return session.LogText().contains(QStringLiteral("Settings page: AITextTab")); }, 10000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(400);
    ScreenShot("brevantix_plugin_refused_ai_page");
    Keys({"Escape"});
    QThread::msleep(500);
    session.Stop();
    EXPECT_TRUE(server.Requests().empty());
}

TEST(PhraseEditorOnDisplay, TheRulersFromTheRibbonIndentAParagraphByADrag)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("rulers.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Letter"),
                                            QStringLiteral("Dear Ann,\nthank you."), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Letter"), &window));
        ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabView")));
        const QPoint button = ButtonAt(session, QStringLiteral("RulersAct"));
        ASSERT_FALSE(button.isNull()) << session.LogText().right(3000).toStdString();
        Click(window, button);
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Editor rulers: on")));
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Ruler markers: ")))
            << session.LogText().right(3000).toStdString();
        // The caret in the first paragraph; the box under its left markers
        // (first line, hanging, right, box) dragged 40 pixels right.
        const QString log = session.LogText();
        const QString line = log.mid(log.lastIndexOf(QStringLiteral("Ruler markers: ")));
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral("Ruler markers: [\\d,]+; [\\d,]+; [\\d,]+; (\\d+),(\\d+)"))
                .match(line);
        ASSERT_TRUE(m.hasMatch()) << line.left(200).toStdString();
        const QPoint left(m.captured(1).toInt(), m.captured(2).toInt());
        QThread::msleep(300);
        ScreenShot("brevantix_rulers_on");
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QString::number(left.x()), QString::number(left.y())});
        Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int dx = 10; dx <= 40; dx += 10) {
            Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                     QString::number(left.x() + dx), QString::number(left.y())});
            QThread::msleep(60);
        }
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Ruler: indents ")))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(300);
        ScreenShot("brevantix_rulers_dragged");
        StopAndExpectStored(session, QStringLiteral("Letter"));
        // The switch is kept for the next start.
        const QByteArray written = WrittenConfig(session);
        EXPECT_TRUE(written.contains("<DoRulers>1</DoRulers>") ||
                    written.contains("<DoRulers>true</DoRulers>"))
            << written.left(1500).toStdString();
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Letter"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.ViewMode, 1);
    RichDocument doc;
    ASSERT_TRUE(LoadRichText(doc, stored.Rich, true));
    const QTextBlockFormat first = doc.Document()->firstBlock().blockFormat();
    EXPECT_NEAR(first.leftMargin(), 40, 2.0);
    EXPECT_NEAR(first.textIndent(), 0, 2.0) << "the first line moved with its paragraph";
    EXPECT_EQ(doc.Document()->lastBlock().blockFormat().leftMargin(), 0);
}

TEST(PhraseEditorOnDisplay, TheButtonBesideTheCaptionConvertsAFormattedPhrase)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("button.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Memo"),
                                            QStringLiteral("Plain"), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Memo"), &window));
        // A bold word makes the phrase formatted.
        Keys({"ctrl+End", "ctrl+b"});
        TypeText(QStringLiteral(" words"), 30);
        Keys({"ctrl+b"});
        // The mouse comes down over the caption above the text until the button shows.
        const QPoint panel = PanelOrigin(session, window);
        ASSERT_FALSE(panel.isNull());
        const QPoint origin = panel - WindowPosition(window);
        bool shown = false;
        for (int y = 30; y < 110 && !shown; y += 3) {
            Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                     QString::number(origin.x() + 480), QString::number(origin.y() + y)});
            shown = WaitFor(
                [&] { return session.LogText().contains(QStringLiteral("Format button at ")); },
                150);
        }
        ASSERT_TRUE(shown) << session.LogText().right(2000).toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Format button at (\\d+),(\\d+)"))
                .match(session.LogText());
        ASSERT_TRUE(m.hasMatch());
        ScreenShot("brevantix_format_button");
        Click(window, QPoint(m.captured(1).toInt(), m.captured(2).toInt()));
        QThread::msleep(500);
        ScreenShot("brevantix_format_button_menu");
        Keys({"Down", "Return"});
        // The question; Yes is its default.
        QThread::msleep(800);
        Keys({"Return"});
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Phrase converted to plain text: Memo")))
            << session.LogText().right(3000).toStdString();
        session.Stop();
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Memo"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.ViewMode, 0);
    EXPECT_EQ(stored.Plain, QStringLiteral("Plain words"));
    EXPECT_TRUE(stored.Rich.isEmpty());
}

// A phrase database whose content wants its view password: the editor shows
// the unlock button instead of the text; Cancel in the password window keeps
// it locked, the right password shows the text, and the stored text stays.
TEST(PhraseEditorOnDisplay, LockedContentShowsOnlyAfterItsViewPassword)
{
    TProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString data = run.Folder(QStringLiteral("XDG_CONFIG_HOME/Brevantix/"));
    // A new user's first start makes the default database.
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    QString id;
    ASSERT_TRUE(WriteDatabaseWith(
        data + QStringLiteral("phrases.qozdb"), data,
        [&](TQozFile *f) {
            AddSavedPhrase(f, QStringLiteral("Hidden"), QStringLiteral("Behind the view password"));
            for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
                if (n->Description() == QStringLiteral("Hidden"))
                    id = n->GetUniqueDataPath();
        },
        [](TQozFile *f) {
            return f->ProcPWDWrite(QStringLiteral("opensesame"), false, false, true, false);
        }));
    ASSERT_FALSE(id.isEmpty());

    ClearLogs(run);
    ASSERT_TRUE(run.Start(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-filedebug")}));
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Main window ready"))) << run.LogText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return run.LogText().count(QLatin1String("File loaded in")) >= 2; }));
    EXPECT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-editid=") + id}), 0);
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Content locked: Hidden"), 10000))
        << run.LogText().right(3000).toStdString();
    const QString window = FocusProgramWindow(run.Process().processId());
    ASSERT_FALSE(window.isEmpty());
    QThread::msleep(700);
    ScreenShot("brevantix_locked_content");
    const auto button = [&] {
        return LastLoggedPoint(run, QStringLiteral("Unlock button at (\\d+),(\\d+)"));
    };
    ASSERT_FALSE(button().isNull()) << run.LogText().right(3000).toStdString();
    const auto askPassword = [&] {
        Click(window, button());
        QString dialog;
        WaitFor(
            [&] {
                dialog = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^Password$")})
                             .section(u'\n', -1);
                return !dialog.isEmpty();
            },
            10000);
        if (!dialog.isEmpty()) {
            Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
            Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
            QThread::msleep(300);
        }
        return dialog;
    };
    ASSERT_FALSE(askPassword().isEmpty()) << run.LogText().right(3000).toStdString();
    Keys({"Escape"});
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Content stays locked: Hidden"), 10000))
        << run.LogText().right(3000).toStdString();
    ASSERT_FALSE(askPassword().isEmpty()) << run.LogText().right(3000).toStdString();
    ScreenShot("brevantix_locked_content_password");
    TypeText(QStringLiteral("opensesame"), 30);
    Keys({"Return"});
    // The text itself, without its last paragraph end.
    ASSERT_TRUE(run.WaitLog(QStringLiteral("Content unlocked: Hidden, 24 characters shown"), 10000))
        << run.LogText().right(3000).toStdString();
    EXPECT_FALSE(run.LogText().contains(QStringLiteral("opensesame")))
        << "a password is never logged";
    QThread::msleep(500);
    ScreenShot("brevantix_unlocked_content");
    ASSERT_EQ(run.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}), 0);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    QString stored;
    ASSERT_TRUE(WriteDatabaseWith(data + QStringLiteral("phrases.qozdb"), data, [&](TQozFile *f) {
        for (TCustomQozData *n = f->FirstChild(); n; n = n->NextData())
            if (n->Description() == QStringLiteral("Hidden"))
                stored = static_cast<TQozPhrase *>(n)->GetPlainText(false);
    }));
    EXPECT_EQ(stored, QStringLiteral("Behind the view password"));
}

// A new user switches spelling on from the dictionary panel of the status
// bar: the panel shows the dictionary of the user's language (not the first
// by name), its menu's "Syntax check" loads that dictionary and marks the
// misspelled word; the same entry switches it off again.
TEST(PhraseEditorOnDisplay, SyntaxCheckFromTheDictionaryPanelSwitchesSpellingOnAndOff)
{
    const QStringList installed =
        QDir(QStringLiteral("/usr/share/hunspell"))
            .entryList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name);
    const struct {
        const char *Lang, *Dict, *Panel;
    } cases[] = {
        {"en_GB.UTF-8", "en_US", "English (United States)"},
        {"de_AT.UTF-8", "de_DE", "German (Germany)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Lang);
        if (!installed.contains(QLatin1String(c.Dict) + QStringLiteral(".dic")))
            continue;
        QTemporaryDir data;
        const QString path = data.filePath(QStringLiteral("syntax.qzp"));
        QString id;
        const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Memo"),
                                                QStringLiteral("See you tomorow"), id);
        ASSERT_FALSE(list.isEmpty());
        TProgramSession session(list, QString());
        session.Env().insert(QStringLiteral("LANG"), QLatin1String(c.Lang));
        session.Env().remove(QStringLiteral("LC_ALL"));
        session.Env().remove(QStringLiteral("LC_MESSAGES"));
        session.Env().remove(QStringLiteral("LANGUAGE"));
        QString window;
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Memo"), &window));
        EXPECT_FALSE(session.LogText().contains(QStringLiteral("Spelling dictionary: ")));
        EXPECT_TRUE(session.WaitLog(QStringLiteral("Editor panels: zoom 100 %, dictionary ") +
                                        QLatin1String(c.Panel),
                                    10000))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(500);
        const auto chooseSyntaxCheck = [&] {
            const QPoint at =
                LastLoggedPoint(session, QStringLiteral("Dictionary panel at (\\d+),(\\d+)"));
            ASSERT_FALSE(at.isNull()) << session.LogText().right(3000).toStdString();
            const qsizetype menus = session.LogText().count(QStringLiteral("Dictionary menu: "));
            Click(window, at);
            ASSERT_TRUE(WaitFor(
                [&] {
                    return session.LogText().count(QStringLiteral("Dictionary menu: ")) > menus;
                },
                10000))
                << session.LogText().right(3000).toStdString();
            QThread::msleep(400);
            ScreenShot("brevantix_dictionary_menu");
            // Its first entry.
            Keys({"Down", "Return"});
        };
        ASSERT_NO_FATAL_FAILURE(chooseSyntaxCheck());
        ASSERT_TRUE(
            session.WaitLog(QStringLiteral("Syntax check: on, ") + QLatin1String(c.Dict), 10000))
            << session.LogText().right(3000).toStdString();
        EXPECT_TRUE(session.WaitLog(QStringLiteral("Spelling dictionary: "), 10000));
        // The marks show while the editor has the focus.
        const QPoint panel = PanelOrigin(session, window);
        ASSERT_FALSE(panel.isNull());
        ClickOnScreen(QPoint(panel.x() + 700, panel.y() + 87));
        QThread::msleep(600);
        ScreenShot(QByteArray("brevantix_syntax_check_on_").append(c.Dict).constData());
        // The choice lasts: the next start with the same settings file checks
        // with that dictionary.
        ASSERT_EQ(session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-shutdown")}),
                  0);
        EXPECT_TRUE(session.Process().waitForFinished(30000));
        const QDir logs(session.Folder(QStringLiteral("XDG_STATE_HOME/Brevantix")));
        for (const QString &f : logs.entryList({QStringLiteral("Debug_Brevantix_*.txt")}))
            QFile::remove(logs.filePath(f));
        ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)));
        ASSERT_TRUE(session.WaitLog(QStringLiteral("Main window ready")))
            << session.LogText().toStdString();
        EXPECT_EQ(
            session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-editid=") + id}), 0);
        ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Memo"), 10000))
            << session.LogText().toStdString();
        window = FocusProgramWindow(session.Process().processId());
        ASSERT_FALSE(window.isEmpty());
        EXPECT_TRUE(session.WaitLog(QStringLiteral("Editor panels: zoom 100 %, dictionary ") +
                                        QLatin1String(c.Panel) + QStringLiteral(" (checked)"),
                                    10000))
            << session.LogText().right(3000).toStdString();
        QThread::msleep(500);
        ASSERT_NO_FATAL_FAILURE(chooseSyntaxCheck());
        EXPECT_TRUE(session.WaitLog(QStringLiteral("Syntax check: off"), 10000))
            << session.LogText().right(3000).toStdString();
        session.Stop();
    }
}

// The button at the top right of the trigger list, shown while the mouse is
// over the list, folds the list and the output target away and brings them
// back; folded, the list stays folded for the next phrase.
TEST(PhraseEditorOnDisplay, TheTriggerListFoldsAwayByItsButtonAndStaysFoldedForTheNextPhrase)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("fold.qzp"));
    QString id;
    const QString list =
        WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
            for (const QString &d : {QStringLiteral("Memo"), QStringLiteral("Note")}) {
                auto *p = static_cast<TQozPhrase *>(
                    file->InsertNew(file->LastChild(), dtPhrase, d, QString(), false));
                p->SetData(d + QStringLiteral(" text"), {}, false, false, {}, {}, nullptr, nullptr,
                           {});
                p->AddDefaultAutotextTriggerWithText(d.toLower());
                if (id.isEmpty())
                    id = QString::number(p->ID());
            }
        });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    QString window;
    ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Memo"), &window));
    const auto buttonAt = [&] {
        return LastLoggedPoint(session, QStringLiteral("Trigger panel button at (\\d+),(\\d+)"));
    };
    // The mouse comes down over the editor until it reaches the list.
    const QPoint panel = PanelOrigin(session, window);
    ASSERT_FALSE(panel.isNull());
    const QPoint origin = panel - WindowPosition(window);
    bool shown = false;
    for (int y = 300; y < 700 && !shown; y += 10) {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QString::number(origin.x() + 600), QString::number(origin.y() + y)});
        shown = WaitFor([&] { return !buttonAt().isNull(); }, 100);
    }
    ASSERT_TRUE(shown) << session.LogText().right(3000).toStdString();
    ScreenShot("brevantix_trigger_fold_button");
    Click(window, buttonAt());
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Trigger panel collapsed"), 10000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(400);
    ScreenShot("brevantix_trigger_folded");
    // The next phrase: the list stays folded, the button brings it back.
    // Its row in the phrase list, below the first one.
    const qsizetype loads = session.LogText().count(QStringLiteral("LoadFrame: "));
    ClickOnScreen(QPoint(panel.x() + 230, panel.y() + 54));
    ASSERT_TRUE(session.WaitLog(QStringLiteral("LoadFrame: Test phrases/Note"), 10000))
        << session.LogText().right(3000).toStdString();
    EXPECT_GT(session.LogText().count(QStringLiteral("LoadFrame: ")), loads);
    QThread::msleep(400);
    ScreenShot("brevantix_trigger_folded_next");
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Trigger panel expanded")));
    // Folded, the button sits lower, where the list ends now.
    Click(window, buttonAt());
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Trigger panel expanded"), 10000))
        << session.LogText().right(3000).toStdString();
    QThread::msleep(400);
    ScreenShot("brevantix_trigger_unfolded");
    session.Stop();
}

// A formatted phrase holding a drop-down (a form control placed in its text)
// shows it live in the editor: a click opens its list, and looking at the
// phrase stores nothing.
TEST(PhraseEditorOnDisplay, AnEmbeddedDropDownStandsLiveInTheTextAndOpensItsList)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("controls.qzp"));
    RichDocument doc;
    QTextCharFormat f = doc.ItemFormat(0, QStringLiteral("red|green|blue"));
    f.setObjectType(kRichControlObject);
    f.setProperty(richprop::ControlClass, QStringLiteral("TComboBoxEx"));
    // Wide and high, so that it stands under the point the test clicks.
    f.setProperty(
        richprop::ControlProps,
        RichControlPropsText({{QStringLiteral("Items"), QStringLiteral("red\ngreen\nblue")},
                              {QStringLiteral("Style"), QStringLiteral("csDropDownList")},
                              {QStringLiteral("ItemIndex"), QStringLiteral("1")},
                              {QStringLiteral("Width"), QStringLiteral("900")},
                              {QStringLiteral("Height"), QStringLiteral("60")}}));
    doc.Caret().insertText(QString(QChar::ObjectReplacementCharacter), f);
    doc.InsertText(QStringLiteral(" is the colour"));
    const QByteArray rich = GetRichViewRVF(doc);
    QString id;
    const QString list =
        WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
            auto *p = static_cast<TQozPhrase *>(file->InsertNew(
                file->LastChild(), dtPhrase, QStringLiteral("Colours"), QString(), false));
            p->SetData(GetRichViewText(doc), rich, true, false, {}, {}, nullptr, nullptr, {});
            id = QString::number(p->ID());
        });
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        ASSERT_NO_FATAL_FAILURE(OpenInEditor(session, id, QStringLiteral("Colours"), &window));
        const QPoint panel = PanelOrigin(session, window);
        ASSERT_FALSE(panel.isNull());
        QThread::msleep(500);
        ScreenShot("brevantix_embedded_dropdown");
        const auto visibleWindows = [&] {
            return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--pid"),
                            QString::number(session.Process().processId())})
                .split(u'\n', Qt::SkipEmptyParts)
                .size();
        };
        const int before = visibleWindows();
        ClickOnScreen(QPoint(panel.x() + 700, panel.y() + 95));
        // The list is a window of its own below the drop-down.
        EXPECT_TRUE(WaitFor([&] { return visibleWindows() > before; }, 5000))
            << session.LogText().right(2000).toStdString();
        QThread::msleep(300);
        ScreenShot("brevantix_embedded_dropdown_open");
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QThread::msleep(300);
        session.Stop();
        EXPECT_FALSE(session.LogText().contains(QStringLiteral("Phrase content stored: Colours")));
    }
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Colours"));
    ASSERT_TRUE(stored.Found);
    RichDocument back, written;
    ASSERT_TRUE(LoadRichText(back, stored.Rich, true));
    ASSERT_TRUE(LoadRichText(written, rich, true));
    EXPECT_EQ(RichItemDump(back.Document()).toStdString(),
              RichItemDump(written.Document()).toStdString());
}

// "Preview" in the editor's menu runs the phrase into a window of its own:
// its macro's value arrives there as in any application, and OK closes it.
TEST(PhraseEditorOnDisplay, PreviewRunsThePhraseIntoAWindowOfItsOwn)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("preview.qzp"));
    QString id;
    const QString list =
        WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Dated"),
                           QStringLiteral("Hello {#date -f yyyy}"), id, QStringLiteral("dtd"));
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    ASSERT_NO_FATAL_FAILURE(OpenEditorMenu(session, id, QStringLiteral("Dated")));
    // After "Insert Macro" and "Generate using OpenAI".
    Keys({"Down", "Down", "Down"});
    ScreenShot("brevantix_phrase_preview_menu");
    Keys({"Return"});
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Phrase preview: Dated"), 10000))
        << session.LogText().right(3000).toStdString();
    QString preview;
    ASSERT_TRUE(WaitFor(
        [&] {
            preview = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), QStringLiteral("^Phrase preview$")})
                          .section(u'\n', 0, 0)
                          .trimmed();
            return !preview.isEmpty();
        },
        10000))
        << session.LogText().right(3000).toStdString();
    ASSERT_TRUE(session.WaitLog(QStringLiteral("Phrase preview shows"), 20000))
        << session.LogText().right(3000).toStdString();
    const QString expected = QStringLiteral("Hello %1").arg(QDate::currentDate().year());
    // What the window holds, copied out of it.
    QString shown;
    EXPECT_TRUE(WaitFor(
        [&] {
            Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), preview});
            Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
            QThread::msleep(200);
            QCoreApplication::processEvents();
            shown = QGuiApplication::clipboard()->text();
            return shown == expected;
        },
        15000))
        << shown.toStdString() << "\n"
        << session.LogText().right(3000).toStdString();
    ScreenShot("brevantix_phrase_preview");
    // OK closes the window; the phrase stays as it was.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), preview});
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+o")});
    EXPECT_TRUE(WaitFor(
        [&] {
            return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), QStringLiteral("^Phrase preview$")})
                .trimmed()
                .isEmpty();
        },
        10000));
    session.Stop();
    const TStoredPhrase stored = ReadPhrase(path, data.path() + u'/', QStringLiteral("Dated"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("Hello {#date -f yyyy}"));
}
