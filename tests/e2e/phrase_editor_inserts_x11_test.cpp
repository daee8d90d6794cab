// What comes into the phrase editor of the running program and what it
// shows: a phrase dragged from the tree over its tab onto another phrase
// becomes an insert macro there, loaded macros show their colours, typing
// "{#" closes the macro and a gendered word is offered in its neutral form.
#include "e2e_keyboard.h"
#include "e2e_session.h"
#include "e2e_typing.h"
#include "e2e_xdotool.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "shell_e2e/program_window.h"
#include "tools/text_target_client.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QThread>


#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

struct TStored {
    bool Found = false;
    QString Plain;
    int Target = -1;
    QString Params;
    QString UniquePath;
};

// A phrase of the file as the program's phrase-file code reads it back.
TStored ReadStored(const QString &Path, const QString &DataFolder, const QString &Description)
{
    TStored out;
    WithPhraseFile(Path, DataFolder, [&](TMainFile &, TTriggerRegistrySink &, TQozFile *file) {
        for (TCustomQozData *n = file->FirstChild(); n; n = n->NextData())
            if (n->DataType() == dtPhrase && n->Description() == Description) {
                auto *p = static_cast<TQozPhrase *>(n);
                out = {true, p->GetPlainText(false), p->ExecPasteTarget(), p->ExecPasteParams(),
                       p->GetUniqueDataPath()};
            }
    });
    return out;
}

void ScreenShot(const char *Name)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).toImage().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                                             QLatin1String(Name) + QStringLiteral(".png"));
}

// The program with a new user's config, switched to two trees once; a second
// start with -editid= shows the phrase in its editor. Gives the window and the
// top left of the panels below the ribbon, on the screen.
bool OpenInEditor(TProgramSession &Session, const QString &Id, const QString &Description, QString &Window,
                  QPoint &Panel)
{
    // The places on the panels below are those of two trees beside the editor.
    if (!Session.Start(QStringLiteral(BVX_PROGRAM)) || !Session.WaitLog(QStringLiteral("Main window ready")) ||
        !EndWithTwoTreesStored(Session) || !Session.Start(QStringLiteral(BVX_PROGRAM)) ||
        !Session.WaitLog(QStringLiteral("Main window ready")))
        return false;
    if (Session.StartAgain(QStringLiteral(BVX_PROGRAM), {QStringLiteral("-editid=") + Id}) != 0 ||
        !Session.WaitLog(QStringLiteral("LoadFrame: Test phrases/") + Description, 10000))
        return false;
    Window = FocusProgramWindow(Session.Process().processId());
    if (Window.isEmpty())
        return false;
    const QStringList pos = Xdotool({QStringLiteral("getwindowgeometry"), Window})
                                .section(QStringLiteral("Position: "), 1)
                                .section(u' ', 0, 0)
                                .split(u',');
    const int ribbon = RibbonHeight(Session);
    if (pos.size() != 2 || ribbon <= 0)
        return false;
    Panel = QPoint(pos[0].toInt(), pos[1].toInt() + ribbon);
    return true;
}

void MoveTo(const QPoint &P, int Pause = 80)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(P.x()), QString::number(P.y())});
    QThread::msleep(Pause);
}

// Steps from A to B with the button held, as a hand drags.
void DragSteps(const QPoint &A, const QPoint &B, int Steps)
{
    for (int i = 1; i <= Steps; ++i)
        MoveTo(A + (B - A) * i / Steps, 60);
}

// The first and last column of Row (screen pixels from X0 to X1) in Color;
// (-1, -1) when none is.
std::pair<int, int> ColourSpan(const QImage &Shot, int Row, int X0, int X1, const QColor &Color)
{
    int first = -1, last = -1;
    for (int x = std::max(0, X0); x < X1 && x < Shot.width(); ++x)
        if (Shot.pixelColor(x, Row) == Color) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// The first row from Y0 on where Color spans at least Width columns of X0…X1.
int RowWithColour(const QImage &Shot, int Y0, int Y1, int X0, int X1, const QColor &Color, int Width)
{
    for (int y = std::max(0, Y0); y < Y1 && y < Shot.height(); ++y) {
        const auto [a, b] = ColourSpan(Shot, y, X0, X1, Color);
        if (a >= 0 && b - a >= Width)
            return y;
    }
    return -1;
}

QImage Screen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

} // namespace

TEST(PhraseEditorInsertsOnDisplay, APhraseDraggedOverATabOntoAnotherPhraseBecomesAnInsertMacro)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("drag.qzp"));
    QString dear, bye;
    const QString list = WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
        for (const auto &[desc, text, id] : {std::tuple{QStringLiteral("dear"), QStringLiteral("Dear Sir"), &dear},
                                             std::tuple{QStringLiteral("bye"), QStringLiteral("Goodbye"), &bye}}) {
            auto *p = static_cast<TQozPhrase *>(file->InsertNew(file->LastChild(), dtPhrase, desc, QString(), false));
            p->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
            *id = QString::number(p->ID());
        }
    });
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        QPoint panel;
        ASSERT_TRUE(OpenInEditor(session, dear, QStringLiteral("dear"), window, panel))
            << session.LogText().toStdString();
        // "dear" in a locked tab: a double click on the description label.
        MoveTo(panel + QPoint(700, 10));
        Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
        QThread::msleep(400);
        // The press on "bye" in the phrase list shows it (in a tab of its own);
        // the drag goes over dear's tab, which shows dear, and down into its text.
        const int byeLoads = session.LogText().count(QStringLiteral("LoadFrame: Test phrases/bye"));
        const QPoint byeRow = panel + QPoint(270, 53);
        MoveTo(byeRow);
        Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        QThread::msleep(300);
        EXPECT_TRUE(WaitFor([&] {
            return session.LogText().count(QStringLiteral("LoadFrame: Test phrases/bye")) > byeLoads;
        }, 5000)) << session.LogText().right(2000).toStdString();
        const int dearLoads = session.LogText().count(QStringLiteral("LoadFrame: Test phrases/dear"));
        const QPoint dearTab = panel + QPoint(480, 14);
        DragSteps(byeRow, dearTab, 8);
        MoveTo(dearTab + QPoint(2, 0), 600);
        EXPECT_TRUE(WaitFor([&] {
            return session.LogText().count(QStringLiteral("LoadFrame: Test phrases/dear")) > dearLoads;
        }, 5000)) << session.LogText().right(2000).toStdString();
        const QPoint text = panel + QPoint(700, 117);
        DragSteps(dearTab, text, 6);
        MoveTo(text, 400);
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QThread::msleep(800);
        ScreenShot("brevantix_phrase_tree_drop");
        session.Stop();
        EXPECT_TRUE(session.LogText().contains(QStringLiteral("Phrase content stored: dear")))
            << session.LogText().right(3000).toStdString();
    }
    const TStored target = ReadStored(path, data.path() + u'/', QStringLiteral("bye"));
    const TStored stored = ReadStored(path, data.path() + u'/', QStringLiteral("dear"));
    ASSERT_TRUE(stored.Found && target.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("Dear Sir{#insert -id ") + target.UniquePath +
                                QStringLiteral(" -variablename bye}"));
    EXPECT_EQ(target.Plain, QStringLiteral("Goodbye"));
}

TEST(PhraseEditorInsertsOnDisplay, MacrosOfAFormattedPhraseShowTheColoursOfTheirMacros)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("colours.qzp"));
    // Stored without colours, as an older program or another colour mode wrote it.
    RichDocument doc;
    ApplyDefaultFont(doc);
    RichMacroSettings().MacroColorMode = 0;
    InsertPhraseText(doc, QStringLiteral("Today {#datetime -f dddd} and {#clipboard} end"), 0, false);
    doc.Caret().insertTable(1, 1);
    const QByteArray rich = GetRichViewRVF(doc);
    RichMacroSettings().MacroColorMode = 2;
    QString id;
    const QString list = WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
        auto *p = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("Coloured"), QString(), false));
        p->SetData(GetRichViewText(doc), rich, true, false, {}, {}, nullptr, nullptr, {});
        id = QString::number(p->ID());
    });
    ASSERT_FALSE(list.isEmpty());
    const QColor datetime = RichColor(GetMacroHighlightColor(QStringLiteral("{#datetime -f dddd}")));
    const QColor clipboard = RichColor(GetMacroHighlightColor(QStringLiteral("{#clipboard}")));
    ASSERT_NE(datetime, clipboard);
    TProgramSession session(list, QString());
    QString window;
    QPoint panel;
    ASSERT_TRUE(OpenInEditor(session, id, QStringLiteral("Coloured"), window, panel))
        << session.LogText().toStdString();
    QThread::msleep(500);
    ScreenShot("brevantix_phrase_macro_colours");
    // The editor's first lines (right of the trees) show both colours as
    // backgrounds of their runs.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    int dt = 0, cb = 0;
    for (int y = panel.y() + 60; y < panel.y() + 140 && y < shot.height(); ++y)
        for (int x = panel.x() + 450; x < panel.x() + 1100 && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            dt += c == datetime;
            cb += c == clipboard;
        }
    EXPECT_GT(dt, 200);
    EXPECT_GT(cb, 100);
    session.Stop();
    // Seen, not edited: the stored document is the same.
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Phrase content stored: Coloured")))
        << session.LogText().right(2000).toStdString();
}

TEST(PhraseEditorInsertsOnDisplay, ATypedMacroIsClosedAndAGenderedWordTakesItsNeutralForm)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("typing.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Note"), QStringLiteral("Start"),
                                            id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        QPoint panel;
        ASSERT_TRUE(OpenInEditor(session, id, QStringLiteral("Note"), window, panel))
            << session.LogText().toStdString();
        const auto type = [](const QString &Text) {
            Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), Text});
            QThread::msleep(200);
        };
        const auto key = [](const char *Key) {
            Xdotool({QStringLiteral("key"), QLatin1String(Key)});
            QThread::msleep(200);
        };
        key("ctrl+End");
        // "{#" gets its "}" at once; the name goes in between, and the
        // macro takes the colour of the name as it is typed.
        const QColor clipboard = RichColor(GetMacroHighlightColor(QStringLiteral("{#clipboard}")));
        const auto clipboardPixels = [&] {
            const QImage shot = Screen();
            int n = 0;
            for (int y = panel.y() + 60; y < panel.y() + 140 && y < shot.height(); ++y)
                for (int x = panel.x() + 450; x < panel.x() + 1200 && x < shot.width(); ++x)
                    n += shot.pixelColor(x, y) == clipboard;
            return n;
        };
        type(QStringLiteral(" {#"));
        type(QStringLiteral("clipboar"));
        // A few smoothed edge pixels of the glyphs over the incomplete
        // macro's colour may happen to equal it; a coloured macro fills
        // hundreds.
        EXPECT_LT(clipboardPixels(), 20);
        type(QStringLiteral("d"));
        EXPECT_TRUE(WaitFor([&] { return clipboardPixels() > 100; }, 3000));
        ScreenShot("brevantix_phrase_live_colour");
        key("End");
        // "Er" offers the neutral wording, which Tab (a new user's key) takes.
        type(QStringLiteral(" Er"));
        QThread::msleep(300);
        ScreenShot("brevantix_phrase_gender_offer");
        key("Tab");
        QThread::msleep(300);
        ScreenShot("brevantix_phrase_typing_aids");
        session.Stop();
    }
    const TStored stored = ReadStored(path, data.path() + u'/', QStringLiteral("Note"));
    ASSERT_TRUE(stored.Found);
    EXPECT_EQ(stored.Plain, QStringLiteral("Start {#clipboard} {#mtgenderswitch Sie|Er -variablename Er/Sie}"));
}

// The ribbon's macro groups carry their pictures; an entry of one inserts its
// macro at the editor's caret.
TEST(PhraseEditorInsertsOnDisplay, TheRibbonsMacroGroupsShowPicturesAndTheirEntriesInsert)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("ribbon.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Keys"),
                                            QStringLiteral("Press"), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        QPoint panel;
        ASSERT_TRUE(OpenInEditor(session, id, QStringLiteral("Keys"), window, panel))
            << session.LogText().toStdString();
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
        QThread::msleep(200);
        // The Edit tab at the window's width: "Typing and output" is a button
        // of the macro groups, or an entry of their drop-down when the group
        // folded into one.
        ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabEdit")));
        const TRibbonPlace typing =
            ReachRibbonCommand(session, window, QStringLiteral("dxMacroGroup1197_"));
        ASSERT_FALSE(typing.At.isNull()) << session.LogText().right(2000).toStdString();
        QThread::msleep(400);
        // Its picture: above the caption of a button, at the left of a menu
        // entry; drawn in several shades, not the plain ground of a caption
        // or an entry without one.
        const QImage shot = Screen();
        ScreenShot("brevantix_ribbon_macro_groups");
        const QPoint onScreen = panel - QPoint(0, RibbonHeight(session)) + typing.At;
        const QRect picture = typing.InMenu() ? QRect(onScreen.x() - typing.Entry.width() / 2 + 2,
                                                      onScreen.y() - 8, 26, 16)
                                              : QRect(onScreen.x() - 8, onScreen.y() - 20, 16, 18);
        QSet<QRgb> shades;
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x)
                if (shot.rect().contains(x, y))
                    shades.insert(shot.pixel(x, y));
        EXPECT_GE(shades.size(), 4);
        // "Typing and output", its first entry (the keys), the first key.
        Click(window, typing.At);
        QThread::msleep(500);
        for (const char *k : {"Down", "Right"}) {
            Xdotool({QStringLiteral("key"), QLatin1String(k)});
            QThread::msleep(300);
        }
        ScreenShot("brevantix_ribbon_macro_keys");
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QThread::msleep(500);
        session.Stop();
    }
    const TStored stored = ReadStored(path, data.path() + u'/', QStringLiteral("Keys"));
    ASSERT_TRUE(stored.Found);
    EXPECT_TRUE(stored.Plain.startsWith(QStringLiteral("Press{#ENTER -variablename ")))
        << stored.Plain.toStdString();
}

TEST(PhraseEditorInsertsOnDisplay, ADoubleClickOnTheReferenceOfAnInsertMacroShowsThatPhrase)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("refs.qzp"));
    QString letter;
    const QString list = WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
        auto *bye = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("bye"), QString(), false));
        bye->SetData(QStringLiteral("Goodbye"), {}, false, false, {}, {}, nullptr, nullptr, {});
        auto *p = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("letter"), QString(), false));
        p->SetData(QStringLiteral("{#insert -id ") + bye->GetUniqueDataPath() + u'}', {}, false, false, {}, {},
                   nullptr, nullptr, {});
        letter = QString::number(p->ID());
    });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    QString window;
    QPoint panel;
    ASSERT_TRUE(OpenInEditor(session, letter, QStringLiteral("letter"), window, panel))
        << session.LogText().toStdString();
    // The macro's run on the first line: its end holds the path.
    const QColor insert = RichColor(GetMacroHighlightColor(QStringLiteral("{#insert -id x}")));
    QImage shot = Screen();
    int row = -1;
    EXPECT_TRUE(WaitFor([&] {
        shot = Screen();
        row = RowWithColour(shot, panel.y() + 40, panel.y() + 160, panel.x() + 450, panel.x() + 1200, insert, 60);
        return row >= 0;
    }, 5000));
    ScreenShot("brevantix_phrase_reference");
    ASSERT_GE(row, 0);
    const auto [first, last] = ColourSpan(shot, row + 4, panel.x() + 450, panel.x() + 1200, insert);
    ASSERT_GT(last - first, 60);
    const int loads = session.LogText().count(QStringLiteral("LoadFrame: Test phrases/bye"));
    MoveTo(QPoint(last - (last - first) / 8, row + 4));
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([&] {
        return session.LogText().count(QStringLiteral("LoadFrame: Test phrases/bye")) > loads;
    }, 5000)) << session.LogText().right(2000).toStdString();
    QThread::msleep(300);
    ScreenShot("brevantix_phrase_reference_shown");
    session.Stop();
    // Looking at it changed nothing.
    EXPECT_FALSE(session.LogText().contains(QStringLiteral("Phrase content stored: letter")))
        << session.LogText().right(2000).toStdString();
}

TEST(PhraseEditorInsertsOnDisplay, TheMouseOverAMacroShowsItsHint)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("hint.qzp"));
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Hinted"),
                                            QStringLiteral("{#clipboard} {#clipboard} {#clipboard}"), id);
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    QString window;
    QPoint panel;
    ASSERT_TRUE(OpenInEditor(session, id, QStringLiteral("Hinted"), window, panel))
        << session.LogText().toStdString();
    const QColor clipboard = RichColor(GetMacroHighlightColor(QStringLiteral("{#clipboard}")));
    QImage shot;
    int row = -1;
    EXPECT_TRUE(WaitFor([&] {
        shot = Screen();
        row = RowWithColour(shot, panel.y() + 40, panel.y() + 160, panel.x() + 450, panel.x() + 1200, clipboard, 40);
        return row >= 0;
    }, 5000));
    ASSERT_GE(row, 0);
    const auto [first, last] = ColourSpan(shot, row + 4, panel.x() + 450, panel.x() + 1200, clipboard);
    // The hint shows under the mouse after it rests: more of the screen changes
    // below the macro than a moved mouse pointer covers.
    const QPoint at(first + 20, row + 4);
    MoveTo(at - QPoint(0, 30), 200);
    const QImage before = Screen();
    MoveTo(at, 100);
    MoveTo(at + QPoint(1, 0), 100);
    const auto changed = [&] {
        const QImage now = Screen();
        int n = 0;
        for (int y = at.y() + 12; y < at.y() + 80 && y < now.height(); ++y)
            for (int x = at.x() - 40; x < at.x() + 260 && x < now.width(); ++x)
                n += now.pixel(x, y) != before.pixel(x, y);
        return n;
    };
    EXPECT_TRUE(WaitFor([&] { return changed() > 2000; }, 5000));
    ScreenShot("brevantix_phrase_macro_hint");
    session.Stop();
}

TEST(PhraseEditorInsertsOnDisplay, TheTagSplitterKeepsAWidthDraggedByHandUntilItsDoubleClick)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("tags.qzp"));
    QString id;
    const QString list = WritePhraseFileWith(path, data.path() + u'/', [&](TTriggerRegistrySink &, TQozFile *file) {
        auto *p = static_cast<TQozPhrase *>(
            file->InsertNew(file->LastChild(), dtPhrase, QStringLiteral("Tagged"), QString(), false));
        p->SetData(QStringLiteral("text"), {}, false, false, {}, {}, nullptr, nullptr, {});
        QString added;
        p->AddTag(QStringLiteral("Work"), added);
        id = QString::number(p->ID());
    });
    ASSERT_FALSE(list.isEmpty());
    TProgramSession session(list, QString());
    QString window;
    QPoint panel;
    ASSERT_TRUE(OpenInEditor(session, id, QStringLiteral("Tagged"), window, panel))
        << session.LogText().toStdString();
    // The description box is the white row right of the trees; its right
    // edge is where the splitter starts.
    const QColor white(Qt::white);
    const auto descRight = [&](int Row) { return ColourSpan(Screen(), Row, panel.x() + 300, panel.x() + 1280, white).second; };
    QImage shot = Screen();
    const int row = RowWithColour(shot, panel.y() + 15, panel.y() + 60, panel.x() + 300, panel.x() + 1280, white, 200);
    ASSERT_GE(row, 0);
    const int edge = descRight(row + 3);
    ASSERT_GT(edge, 0);
    // Dragged 120 pixels to the left: the tags get them.
    const QPoint handle(edge + 4, row + 3);
    MoveTo(handle, 150);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    DragSteps(handle, handle - QPoint(120, 0), 6);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([&] { return std::abs(descRight(row + 3) - (edge - 120)) <= 6; }, 3000))
        << descRight(row + 3) << " after a drag from " << edge;
    ScreenShot("brevantix_phrase_tag_splitter");
    // The double click on the splitter gives the tags their own width again.
    const QPoint moved(descRight(row + 3) + 4, row + 3);
    MoveTo(moved, 150);
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([&] { return std::abs(descRight(row + 3) - edge) <= 2; }, 3000))
        << descRight(row + 3) << " after the double click, first " << edge;
    ScreenShot("brevantix_phrase_tag_splitter_auto");
    session.Stop();
}

namespace
{
// The visible window of the program whose title is Caption; empty when none
// comes up within the time.
QString WaitForDialog(const QString &Caption, int Ms = 8000)
{
    QString found;
    WaitFor([&] {
        found = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QLatin1Char('^') + QRegularExpression::escape(Caption) + QLatin1Char('$')})
                    .section(u'\n', 0, 0)
                    .trimmed();
        return !found.isEmpty();
    }, Ms);
    return found;
}

bool DialogGone(const QString &Caption)
{
    return WaitFor([&] {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QLatin1Char('^') + QRegularExpression::escape(Caption) + QLatin1Char('$')})
            .trimmed()
            .isEmpty();
    }, 5000);
}

void Keys(std::initializer_list<const char *> Names, int Pause = 250)
{
    for (const char *k : Names) {
        Xdotool({QStringLiteral("key"), QLatin1String(k)});
        QThread::msleep(Pause);
    }
}

void TypeText(const QString &Text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), Text});
    QThread::msleep(200);
}

// The right-most run of Color in Row between X0 and X1.
std::pair<int, int> LastColourRun(const QImage &Shot, int Row, int X0, int X1, const QColor &Color)
{
    int first = -1, last = -1;
    for (int x = std::min(X1, Shot.width()) - 1; x >= std::max(0, X0); --x) {
        const bool in = Shot.pixelColor(x, Row) == Color;
        if (in && last < 0)
            last = x;
        if (!in && last >= 0) {
            first = x + 1;
            break;
        }
    }
    return {first, last};
}
} // namespace

// The form macros of the macro menu open their dialogs, go in with what the
// user typed there, and a double click on one opens its dialog again with
// its values, as the ribbon's "Input and forms" group offers them.
TEST(PhraseEditorInsertsOnDisplay, FormMacrosOfTheMenuOpenTheirDialogsAndOpenAgainOnADoubleClick)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("forms.qzp"));
    QString id;
    const QString list =
        WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Order"), QStringLiteral("Dear "), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        QPoint panel;
        ASSERT_TRUE(OpenInEditor(session, id, QStringLiteral("Order"), window, panel))
            << session.LogText().toStdString();
        Keys({"ctrl+End"});
        ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabEdit")));
        // "Input and forms" (its button, or its entry in the macro groups'
        // drop-down): input, form input, then the form-field group; its
        // first entry is the fill-in form, its second the form text.
        const auto chooseFormField = [&](int Below) {
            ASSERT_TRUE(ClickRibbonCommand(session, window, QStringLiteral("dxMacroGroup1627_")))
                << session.LogText().right(2000).toStdString();
            QThread::msleep(500);
            Keys({"Down", "Down", "Down", "Right"});
            for (int i = 0; i < Below; ++i)
                Keys({"Down"});
        };
        ASSERT_NO_FATAL_FAILURE(chooseFormField(0));
        ScreenShot("brevantix_form_macro_menu");
        Keys({"Return"});
        const QString formDlg = WaitForDialog(QStringLiteral("Fill-in form"));
        ASSERT_FALSE(formDlg.isEmpty()) << session.LogText().right(3000).toStdString();
        // From the name of the result to the frame's first field.
        Keys({"Tab"});
        TypeText(QStringLiteral("Order form"));
        ScreenShot("brevantix_form_macro_window_dialog");
        Keys({"Return"});
        ASSERT_TRUE(DialogGone(QStringLiteral("Fill-in form")));
        TypeText(QStringLiteral(", "));

        ASSERT_NO_FATAL_FAILURE(chooseFormField(1));
        Keys({"Return"});
        ASSERT_FALSE(WaitForDialog(QStringLiteral("Form text")).isEmpty()) << session.LogText().right(3000).toStdString();
        Keys({"Tab"});
        TypeText(QStringLiteral("Hello"));
        ScreenShot("brevantix_form_text_dialog");
        Keys({"Return"});
        ASSERT_TRUE(DialogGone(QStringLiteral("Form text")));
        QThread::msleep(400);

        // The label's macro is the last chip of the form macros' colour on
        // the first line (its top edge, above the caption); a double click on
        // it opens its dialog with its text.
        const QColor form = RichColor(GetMacroHighlightColor(QStringLiteral("{#formtext -text x}")));
        QImage shot;
        int row = -1;
        EXPECT_TRUE(WaitFor([&] {
            shot = Screen();
            row = RowWithColour(shot, panel.y() + 40, panel.y() + 160, panel.x() + 450, panel.x() + 1250, form, 30);
            return row >= 0;
        }, 5000));
        ScreenShot("brevantix_form_macros_inserted");
        ASSERT_GE(row, 0);
        const auto [first, last] = LastColourRun(shot, row + 1, panel.x() + 450, panel.x() + 1250, form);
        ASSERT_GT(last - first, 20);
        MoveTo(QPoint((first + last) / 2, row + 6));
        Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                 QStringLiteral("80"), QStringLiteral("1")});
        ASSERT_FALSE(WaitForDialog(QStringLiteral("Form text")).isEmpty()) << session.LogText().right(3000).toStdString();
        QThread::msleep(300);
        ScreenShot("brevantix_form_text_dialog_again");
        Keys({"Tab", "End"});
        TypeText(QStringLiteral(" there"));
        Keys({"Return"});
        ASSERT_TRUE(DialogGone(QStringLiteral("Form text")));
        QThread::msleep(400);
        session.Stop();
    }
    const TStored stored = ReadStored(path, data.path() + u'/', QStringLiteral("Order"));
    ASSERT_TRUE(stored.Found);
    // Each macro with what its dialog was given (and the name of its result).
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Dear \\{#form -text Order form( -variablename [^}]+)?\\}, "
                                                  "\\{#formtext -text Hello there( -variablename [^}]+)?\\}$"))
                    .match(stored.Plain)
                    .hasMatch())
        << stored.Plain.toStdString();
}

// Key press from the ribbon's typing group: its dialog turns the chosen
// modifiers and key into the macro, and a double click on the macro opens the
// dialog with those choices again.
TEST(PhraseEditorInsertsOnDisplay, AKeyPressChosenInItsDialogGoesInAndOpensAgain)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("keys.qzp"));
    QString id;
    const QString list =
        WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Keys"), QStringLiteral("Press "), id);
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        QPoint panel;
        ASSERT_TRUE(OpenInEditor(session, id, QStringLiteral("Keys"), window, panel))
            << session.LogText().toStdString();
        Keys({"ctrl+End"});
        // "Typing and output": its button, or its entry in the macro groups'
        // drop-down.
        ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabEdit")));
        ASSERT_TRUE(ClickRibbonCommand(session, window, QStringLiteral("dxMacroGroup1197_")))
            << session.LogText().right(2000).toStdString();
        QThread::msleep(500);
        // The keys, their last entry: the dialog.
        Keys({"Down", "Right", "Up"});
        ScreenShot("brevantix_key_press_menu");
        Keys({"Return"});
        ASSERT_FALSE(WaitForDialog(QStringLiteral("Key press")).isEmpty()) << session.LogText().right(3000).toStdString();
        // Modifiers: the fifth entry, Ctrl+Alt; the key: Del.
        Keys({"Tab", "Down", "Down", "Down", "Down", "Down", "Tab"});
        TypeText(QStringLiteral("Del"));
        ScreenShot("brevantix_key_press_dialog");
        Keys({"alt+o"});
        ASSERT_TRUE(DialogGone(QStringLiteral("Key press")));
        QThread::msleep(400);
        // A double click on the macro opens the dialog with its choices;
        // Escape leaves the phrase as it was.
        const QColor key = RichColor(GetMacroHighlightColor(QStringLiteral("{#CTRL {#ALT {#DEL}}}")));
        QImage shot;
        int row = -1;
        EXPECT_TRUE(WaitFor([&] {
            shot = Screen();
            row = RowWithColour(shot, panel.y() + 40, panel.y() + 160, panel.x() + 450, panel.x() + 1250, key, 20);
            return row >= 0;
        }, 5000));
        ScreenShot("brevantix_key_press_inserted");
        ASSERT_GE(row, 0);
        const auto [first, last] = LastColourRun(shot, row + 1, panel.x() + 450, panel.x() + 1250, key);
        ASSERT_GT(last - first, 10);
        MoveTo(QPoint((first + last) / 2, row + 6));
        Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                 QStringLiteral("80"), QStringLiteral("1")});
        ASSERT_FALSE(WaitForDialog(QStringLiteral("Key press")).isEmpty()) << session.LogText().right(3000).toStdString();
        QThread::msleep(300);
        ScreenShot("brevantix_key_press_dialog_again");
        Keys({"Escape"});
        ASSERT_TRUE(DialogGone(QStringLiteral("Key press")));
        // Opened once more and confirmed unchanged: the dialog came up with
        // the macro's modifiers and key, so the macro stays as it was.
        QThread::msleep(300);
        MoveTo(QPoint((first + last) / 2, row + 6));
        Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                 QStringLiteral("80"), QStringLiteral("1")});
        ASSERT_FALSE(WaitForDialog(QStringLiteral("Key press")).isEmpty()) << session.LogText().right(3000).toStdString();
        QThread::msleep(300);
        Keys({"alt+o"});
        ASSERT_TRUE(DialogGone(QStringLiteral("Key press")));
        QThread::msleep(400);
        session.Stop();
    }
    const TStored stored = ReadStored(path, data.path() + u'/', QStringLiteral("Keys"));
    ASSERT_TRUE(stored.Found);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Press \\{#CTRL \\{#ALT \\{#DEL\\}\\}( -variablename [^}]+)?\\}$"))
                    .match(stored.Plain)
                    .hasMatch())
        << stored.Plain.toStdString();
}

// "Run program" of the ribbon's group of programs and files opens its
// dialog; the path with a blank and the two arguments typed there go into
// the phrase as the run macro, a double click on the macro shows the dialog
// again, and the phrase's abbreviation typed in another program starts the
// program with exactly those two arguments.
TEST(PhraseEditorInsertsOnDisplay, RunProgramFromTheRibbonGoesInWithItsPathAndArguments)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("run.qzp"));
    const QString tool = data.path() + QStringLiteral("/dir with blank/tool");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(tool).path()));
    {
        // Writes its arguments, one a line, beside itself.
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.tmp\"\n"
                               "mv \"%1.tmp\" \"%1.args\"\n")
                    .arg(tool)
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QString id;
    const QString list = WriteOnePhraseFile(path, data.path() + u'/', QStringLiteral("Launch"),
                                            QStringLiteral("Start: "), id, QStringLiteral("lnch"));
    ASSERT_FALSE(list.isEmpty());
    {
        TProgramSession session(list, QString());
        QString window;
        QPoint panel;
        ASSERT_TRUE(OpenInEditor(session, id, QStringLiteral("Launch"), window, panel))
            << session.LogText().toStdString();
        Keys({"ctrl+End"});
        ASSERT_TRUE(ClickTab(session, window, QStringLiteral("RibbonTabEdit")));
        // Mail, address, then the program to run.
        ASSERT_TRUE(ClickRibbonCommand(session, window, QStringLiteral("dxMacroGroup1199_")))
            << session.LogText().right(2000).toStdString();
        QThread::msleep(500);
        Keys({"Down", "Down", "Down"});
        ScreenShot("brevantix_run_program_menu");
        Keys({"Return"});
        ASSERT_FALSE(WaitForDialog(QStringLiteral("Run program")).isEmpty())
            << session.LogText().right(3000).toStdString();
        // From the name of the result to the path, then the arguments.
        Keys({"Tab"});
        TypeText(tool);
        Keys({"Tab"});
        TypeText(QStringLiteral("a -b"));
        ScreenShot("brevantix_run_program_dialog");
        Keys({"Return"});
        ASSERT_TRUE(DialogGone(QStringLiteral("Run program")));
        QThread::msleep(400);
        // A double click on the macro's chip shows its dialog again.
        const QColor run = RichColor(GetMacroHighlightColor(QStringLiteral("{#run -file x}")));
        QImage shot;
        int row = -1;
        EXPECT_TRUE(WaitFor([&] {
            shot = Screen();
            row = RowWithColour(shot, panel.y() + 40, panel.y() + 160, panel.x() + 450, panel.x() + 1250, run, 20);
            return row >= 0;
        }, 5000));
        ScreenShot("brevantix_run_program_inserted");
        if (row >= 0) {
            const auto [first, last] = LastColourRun(shot, row + 1, panel.x() + 450, panel.x() + 1250, run);
            EXPECT_GT(last - first, 10);
            MoveTo(QPoint((first + last) / 2, row + 6));
            Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                     QStringLiteral("80"), QStringLiteral("1")});
            EXPECT_FALSE(WaitForDialog(QStringLiteral("Run program")).isEmpty())
                << session.LogText().right(3000).toStdString();
            QThread::msleep(300);
            ScreenShot("brevantix_run_program_dialog_again");
            Keys({"Escape"});
            EXPECT_TRUE(DialogGone(QStringLiteral("Run program")));
        }
        session.Stop();
    }
    const TStored stored = ReadStored(path, data.path() + u'/', QStringLiteral("Launch"));
    ASSERT_TRUE(stored.Found);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Start: \\{#run -file \"") + QRegularExpression::escape(tool) +
                                   QStringLiteral("\" -params \"a -b\"( -variablename [^}]+)?\\}$"))
                    .match(stored.Plain)
                    .hasMatch())
        << stored.Plain.toStdString();

    // The saved phrase typed by its abbreviation in another program.
    TProgramSession session(list, QString());
    ASSERT_TRUE(session.Start(QStringLiteral(BVX_PROGRAM)) && session.WaitLog(QStringLiteral("Main window ready")))
        << session.LogText().toStdString();
    TTextTarget target(QStringLiteral(BVX_TEXT_TARGET), false);
    ASSERT_NE(target.Window(), 0u);
    TKeyboard keys;
    ASSERT_TRUE(keys.Open());
    keys.FocusWindow(target.Window());
    ASSERT_TRUE(target.Focus(false));
    keys.SetActiveWindow(target.Window());
    ASSERT_TRUE(TypeSeen(keys, target, QStringLiteral("lnch ")));
    EXPECT_TRUE(target.WaitLine(QStringLiteral("Start:  "))) << target.Line().toStdString();
    ASSERT_TRUE(target.Wait([&] { return QFile::exists(tool + QStringLiteral(".args")); }))
        << session.LogText().right(3000).toStdString();
    QFile args(tool + QStringLiteral(".args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()).toStdString(), "a\n-b\n");
    session.Stop();
}
