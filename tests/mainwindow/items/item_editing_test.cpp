// Making and changing items in the real main window (offscreen) over the
// phrase database a new user's first start makes: the description dialog of
// new phrases played as the user fills it, the properties window, the bulk
// autotext commands, links and the comment panel.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/window_home.h"

#include "database/db_connection.h"
#include "database/row_helpers.h"
#include "dialogs/properties_dialog.h"
#include "dialogs/generate_text.h"
#include "macrodialogs/embed_sections.h"
#include "dialogs/remove_by_length.h"
#include "editors/phrase_frame.h"
#include "expansion/event_monitor.h"
#include "expansion/expert_dialog.h"
#include "expansion/trigger_events.h"
#include "expansion/trigger_autotext_row.h"
#include "expansion/trigger_list_frame.h"
#include "foundation/text_numbers.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/detail/comments_list.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/dialogs/new_phrase_dialog.h"
#include "mainwindow/dialogs/optimize_dialog.h"
#include "mainwindow/items/perm_test.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_menus.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/file_queries.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/button_edit.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"
#include "platform/richtext/rich_document.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Drives the item commands of a complete main window against a fresh home and checks the results
// in memory, in the database rows and in saved phrase files. SetUp starts the window and routes
// message boxes to a sink that records the text and answers fAnswer; a test installs a modal
// runner that plays the dialogs it expects. A typical test adds items below fFile, selects them
// with Focus, triggers a named action and compares. The sink, the modal runner and DlgFlags are
// global, so TearDown puts them back before the window goes. Pointers to items live only as long
// as the window that loaded them.
class ItemEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // Flag 0 switches the description dialog for new phrases on. Some tests turn it off, and
        // as it is global it is set here and again in TearDown.
        DlgFlags[0] = true;
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        // Both callbacks are set before FormCreate, so that a question or message raised during
        // the start is answered here and does not wait for a user.
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fHome.TwoTrees(*fWnd);
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        // The phrase file exists only after the window has gone through its start, so it is
        // fetched last and checked before a test uses it.
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        // Each message box lands here: its text is kept for the test to count, and the current
        // fAnswer is returned. The lambda holds this, so it must be removed before the fixture is
        // gone.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fQuestions << Text;
            return fAnswer;
        });
    }
    void TearDown() override
    {
        // The runner may hold references to local variables of a test body that has already ended,
        // so it is cleared before destroying the window can raise a dialog.
        SetModalRunner({});
        SetMessageSink({});
        DlgFlags[0] = true;
        fWnd.reset();
        Log.SetActive(false);
    }
    static void Settle() { test::SettleEvents(); }
    static TCustomQozData *Add(TCustomQozData *Parent, TQozDataType Kind, const char *Name)
    {
        return test::AddItem(Parent, Kind, Name);
    }
    // Selects an item the way the commands expect it: shown in a tree, that tree focused and
    // remembered. The assertion inside leaves only this helper, not the calling test, though the
    // failure is still recorded.
    void Focus(TCustomQozData *Item)
    {
        Settle();
        // The folder tree takes over new items with a delay. Without the flush an item added just
        // before might not be found and the selection would give a negative tree number.
        fWnd->PhraseViews()->DirModel().Flush();
        TPhraseViews *v = fWnd->PhraseViews();
        const int tree = v->SelectDataNode(Item, true, true, Item->IsFolder());
        ASSERT_GE(tree, 0);
        (tree == TPhraseViews::ttDirTree ? v->DirTree() : v->PhrasesTree())->setFocus();
        // Written directly as well, so that the remembered tree does not depend on a focus event
        // arriving in the offscreen window.
        v->LastFocusTree = TPhraseViews::TTree(tree);
        Settle();
    }
    // The description dialog is played by Play; its modal result is returned.
    void PlayDialog(std::function<int(TNewPhraseDesc &)> Play)
    {
        // Any other dialog is cancelled and not counted, so fDialogs tells how often the
        // description dialog alone came up. Play is copied into the runner, because the runner
        // outlives this call; what Play itself captures by reference must live until the command
        // has returned.
        SetModalRunner([this, Play](QDialog &D) {
            auto *dlg = dynamic_cast<TNewPhraseDesc *>(&D);
            if (!dlg)
                return int(mrCancel);
            ++fDialogs;
            // Shown for the time of the play, since focus and visibility inside the dialog can be
            // tested only on a shown window. It is hidden again before the result goes back to the
            // caller.
            dlg->show();
            Settle();
            const int r = Play(*dlg);
            dlg->hide();
            return r;
        });
    }
    QList<TQozPhrase *> PhrasesNamed(TCustomQozData *Folder, const QString &Name) const
    {
        // Looks at the direct children only, without regard to case, so "greeting" also finds
        // "Greeting". An item that is no phrase fails the cast and is passed over.
        QList<TQozPhrase *> list;
        for (TCustomQozData *c = Folder->AsFolder()->FirstChild(); c; c = c->NextData())
            if (auto *p = dynamic_cast<TQozPhrase *>(c); p && p->Description().compare(Name, Qt::CaseInsensitive) == 0)
                list << p;
        return list;
    }
    QStringList Formats(TNewPhraseDesc &D) const
    {
        // The codes are taken in the order of the list, because the tests compare the order too: a
        // web address must give "5,0" and not "0,5".
        QStringList codes;
        for (int i = 0; i < D.SaveCombo->count(); ++i)
            codes << QString::number(D.SaveCombo->itemData(i).toInt());
        return codes;
    }

    // Declared before fWnd and therefore destroyed after it, so the folder with the settings and
    // databases outlives the window that uses them.
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    // Not owned. It becomes invalid when fWnd is reset, so a test that starts another window has
    // to fetch its file again.
    TQozFile *fFile = nullptr;
    QStringList fQuestions;
    // The answer of the message sink, read at the moment of each question; a test may change it
    // between two commands.
    int fAnswer = IDYES;
    // Counts the description dialogs played through PlayDialog. Runners that a test installs
    // itself do not add to it.
    int fDialogs = 0;
};

// Each case hands one capture to AddNewPhrase and looks at both ends: what the dialog offered
// while it was open, and what the phrase holds afterwards. The name of the case serves as the
// description, which makes the new phrase easy to find.
TEST_F(ItemEditing, TheDescriptionDialogOffersTheFormatsOfTheCaptureAndStoresTheChoice)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Captured");
    struct Case {
        const char *name;
        QString plain;
        QString html;
        const char *formats; // offered codes in list order
        bool saveRowShown;
        int choose; // format picked, -1: keep the preselected one
        QString storedText;
        bool newRich;
    };
    // The web address shows that the choice decides the content: the same kind of capture is
    // stored as a {#url ...} macro with npfLink and as the bare address with npfPlain. With only
    // one format to offer, as for plain text, the row with the choice stays hidden.
    const Case cases[] = {
        {"plain text only", QStringLiteral("just words"), QString(), "0", false, -1, QStringLiteral("just words"), false},
        {"a web address", QStringLiteral("https://example.org/page"), QString(), "5,0", true, npfLink,
         QStringLiteral("{#url https://example.org/page}"), false},
        {"a web address kept plain", QStringLiteral("www.example.org"), QString(), "5,0", true, npfPlain,
         QStringLiteral("www.example.org"), false},
        {"HTML only, formatted", QStringLiteral("bold words"), QStringLiteral("<b>bold</b> words"), "0,1", true,
         npfRich, QStringLiteral("bold words"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList offered;
        bool rowShown = false;
        // The values are copied out of the dialog here and compared after the command, because the
        // dialog belongs to the command and may be gone by then.
        PlayDialog([&](TNewPhraseDesc &D) {
            offered = Formats(D);
            rowShown = D.SaveCombo->isVisibleTo(&D);
            if (c.choose >= 0)
                D.SetSelectedFormat(c.choose);
            D.DescEdit->setText(QString::fromLatin1(c.name));
            return int(mrOk);
        });
        fWnd->NewItems().AddNewPhrase(folder, nullptr, QString(), c.plain, {}, c.html, QString(), nullptr, nullptr);
        EXPECT_EQ(offered.join(u','), QString::fromLatin1(c.formats));
        EXPECT_EQ(rowShown, c.saveRowShown);
        const QList<TQozPhrase *> made = PhrasesNamed(folder, QString::fromLatin1(c.name));
        // Must be an assertion that ends the test: made[0] is read next and an empty list has no
        // such entry.
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made[0]->GetPlainText(false), c.storedText);
        // Formatted content read from the HTML (a database keeps it as RTF).
        EXPECT_EQ(!made[0]->RichText().isEmpty(), c.newRich);
    }
    // The descriptions of the cases all differ, so the question about an existing phrase of the
    // same name must not have come up once.
    EXPECT_TRUE(fQuestions.isEmpty()) << fQuestions.join(u'|').toStdString();
}

// The formatted content of a stored phrase: its text items with their weight
// and slant ("*bold*", "/italic/"), and its macros.
struct TStoredLook {
    QString Items;
    QStringList Macros;
};
TStoredLook StoredLook(const QByteArray &Rich)
{
    TStoredLook look;
    RichDocument doc;
    // An unreadable content gives a text of its own. An empty result could be mistaken for a
    // phrase that merely has no text items.
    if (!LoadRichText(doc, Rich, true))
        return {QStringLiteral("<unreadable>"), {}};
    for (const TRichItem &i : RichItems(doc.Document())) {
        // Items without text add nothing to the string; macros are collected separately below.
        if (!i.HasText())
            continue;
        QString t = i.Text;
        if (i.Format.fontWeight() >= QFont::Bold)
            t = u'*' + t + u'*';
        if (i.Format.fontItalic())
            t = u'/' + t + u'/';
        look.Items += t;
    }
    for (const TMacroSpan &m : MacroSpans(doc))
        look.Macros << m.Text;
    return look;
}

// A formatted template: "Dear " in bold, then Rest as phrase text.
QByteArray BoldTemplate(const QString &Rest, QString &Plain)
{
    // The rest goes in first with the standard style and "Dear " is put before it afterwards. Only
    // the new text gets the bold style this way, and Rest keeps its macros as phrase text. Plain
    // receives the text of the whole document, since SetData wants both forms.
    RichDocument doc;
    InsertPhraseText(doc, Rest, 0);
    QTextCharFormat bold = doc.TextStyle(0);
    bold.setFontWeight(QFont::Bold);
    doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(bold));
    doc.Caret().movePosition(QTextCursor::Start);
    doc.InsertText(QStringLiteral("Dear "));
    Plain = GetRichViewText(doc);
    return GetRichViewRVF(doc);
}

// Puts captured content into a template. The content replaces each content macro of the template;
// without such a macro it is added at the end. The template decides whether the result is
// formatted: a plain one yields a plain phrase even from an RTF capture.
TEST_F(ItemEditing, ATemplateChosenInTheDialogTakesTheContentAtItsContentMacros)
{
    TCustomQozData *target = Add(fFile, dtFolder, "Letters");
    TCustomQozFolder *templates = Add(fFile, dtFolder, "Templates")->AsFolder();
    // The folder is marked as a template folder and saved before any phrase is put into it.
    templates->SetTemplate(true);
    templates->SaveAllSQL(true);
    const QByteArray italicAnn = QByteArrayLiteral("{\\rtf1\\ansi{\\i Ann}\\par}");
    struct Case {
        const char *name;
        QString templatePlain; // a plain template, or the rest after a bold "Dear "
        bool formatted;
        QString capturedPlain;
        QByteArray capturedRTF;
        QString capturedHTML;
        QString storedText;
        bool storedRich;
        QString storedLook; // text items of the stored formatting
    };
    // "{#CONTENT x}" shows that neither case nor a parameter keeps the macro from being replaced.
    // "Header {#date}" has no content macro, so " Ann" follows it and {#date} stays as it is. In
    // the formatted cases "Dear " remains bold and the capture brings its own look: "Sir " with
    // the HTML "<b>Ann</b>" becomes "*Dear *Sir *Ann*".
    const Case cases[] = {
        {"plain template, one content macro", QStringLiteral("Dear Sir,{#content} Yours"), false,
         QStringLiteral("Ann"), {}, QString(), QStringLiteral("Dear Sir,Ann Yours"), false, QString()},
        {"plain template, content twice", QStringLiteral("{#content} and {#CONTENT x}."), false,
         QStringLiteral("Ann"), {}, QString(), QStringLiteral("Ann and Ann."), false, QString()},
        {"plain template without content macro", QStringLiteral("Header {#date}"), false,
         QStringLiteral(" Ann"), {}, QString(), QStringLiteral("Header {#date} Ann"), false, QString()},
        {"plain template with formatted capture keeps it plain", QStringLiteral("To: {#content}"), false,
         QStringLiteral("Ann"), italicAnn, QString(), QStringLiteral("To: Ann"), false, QString()},
        {"formatted template, captured RTF keeps its slant", QStringLiteral("{#content}!"), true,
         QStringLiteral("Ann"), italicAnn, QString(), QStringLiteral("Dear Ann!"), true,
         QStringLiteral("*Dear */Ann/!")},
        {"formatted template, content twice", QStringLiteral("{#content}, {#content}"), true,
         QStringLiteral("Ann"), italicAnn, QString(), QStringLiteral("Dear Ann, Ann"), true,
         QStringLiteral("*Dear */Ann/, /Ann/")},
        {"formatted template without content macro, HTML captured", QStringLiteral("Sir "), true,
         QStringLiteral("Ann"), {}, QStringLiteral("<b>Ann</b>"), QStringLiteral("Dear Sir Ann"), true,
         QStringLiteral("*Dear *Sir *Ann*")},
        {"formatted template, plain capture", QStringLiteral("{#content}."), true,
         QStringLiteral("Ann"), {}, QString(), QStringLiteral("Dear Ann."), true,
         QStringLiteral("*Dear *Ann.")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The running number keeps the names of the templates and of the made phrases apart, so
        // that a case finds its own phrase and raises no question about an equal description.
        const QString templateName = QStringLiteral("Template %1").arg(++n);
        auto *tmpl = static_cast<TQozPhrase *>(test::AddItem(templates, dtPhrase, templateName.toUtf8().constData()));
        if (c.formatted) {
            QString plain;
            const QByteArray rich = BoldTemplate(c.templatePlain, plain);
            tmpl->SetData(plain, rich, true, false, {}, {}, nullptr, nullptr, {});
        } else {
            tmpl->SetData(c.templatePlain, {}, false, false, {}, {}, nullptr, nullptr, {});
        }
        tmpl->SaveAllSQL(true);
        const QString made = QStringLiteral("Made %1").arg(n);
        bool chosen = false;
        // The format is switched to the template choice first, then the template is set. Whether
        // the dialog took it is only noted here: the lambda returns a number, so an ASSERT cannot
        // stand in it and follows after the command.
        PlayDialog([&](TNewPhraseDesc &D) {
            D.SetSelectedFormat(npfTemplate);
            D.SetTemplate(tmpl);
            chosen = D.Template() == tmpl;
            D.DescEdit->setText(made);
            return int(mrOk);
        });
        fWnd->NewItems().AddNewPhrase(target, nullptr, QString(), c.capturedPlain, c.capturedRTF,
                                      c.capturedHTML, QString(), nullptr, nullptr);
        ASSERT_TRUE(chosen);
        const QList<TQozPhrase *> phrases = PhrasesNamed(target, made);
        ASSERT_EQ(phrases.size(), 1);
        TQozPhrase *p = phrases[0];
        // Compared without blanks at the ends, so a paragraph end at the edge of formatted text
        // makes no difference.
        EXPECT_EQ(p->GetPlainText(false).trimmed(), c.storedText);
        EXPECT_EQ(!p->RichText().isEmpty(), c.storedRich);
        if (c.storedRich) {
            const TStoredLook look = StoredLook(p->RichText());
            EXPECT_EQ(look.Items.trimmed(), c.storedLook);
            // A content macro that was left standing would show up among the macros even if the
            // visible text looked right.
            EXPECT_FALSE(look.Macros.join(u' ').contains(QLatin1String("content"), Qt::CaseInsensitive))
                << look.Macros.join(u' ').toStdString();
        }
        // The template itself is left as it was.
        if (!c.formatted)
            EXPECT_EQ(tmpl->GetPlainText(false), c.templatePlain);
        // The editor shows the new formatted phrase with both formattings.
        if (c.storedRich && c.capturedHTML.isEmpty() && !c.capturedRTF.isEmpty()) {
            // Reached by two of the cases, the fifth and the sixth, which have an RTF capture and
            // a formatted template. Both results begin with "Dear Ann", so one check of the start
            // fits both.
            Focus(p);
            TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
            ASSERT_EQ(frame->curData, p);
            const QString html = frame->RichMemo->document()->toHtml();
            EXPECT_TRUE(frame->RichMemo->document()->toPlainText().startsWith(QLatin1String("Dear Ann")))
                << frame->RichMemo->document()->toPlainText().toStdString();
            // The two formattings come from different sources, the weight from the template and
            // the slant from the capture. Finding both in the editor shows that neither overwrote
            // the other.
            EXPECT_TRUE(html.contains(QLatin1String("font-weight:700")) && html.contains(QLatin1String("font-style:italic")))
                << html.toStdString();
            // The picture is for people to look at; its saving is not checked. It goes to the
            // folder named by the environment or else into the test's own home.
            fWnd->grab().save(QDir(qEnvironmentVariable("BVX_SHOT_DIR", fHome.Home.path()))
                                  .filePath(QStringLiteral("template_merge_%1.png").arg(n)));
        }
        // The chosen template is remembered by its path for the next new phrase, and each case has
        // a template of its own, so an old value would be noticed.
        EXPECT_EQ(fWnd->Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("LastSaveTemplate")),
                  tmpl->GetUniqueDataPath());
    }
}

// Follows the number of phrases named "greeting": 1 at the start, still 1 after Yes, 2 after No, 2
// after a cancelled dialog and 3 with the dialog switched off. The number of questions goes along
// with it and stops at 2.
TEST_F(ItemEditing, TheSameDescriptionAsksWhetherToReplaceAndCancelMakesNothing)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Notes");
    auto *old = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "Greeting"));
    old->SetData(QStringLiteral("old text"), {}, false, false, {}, {}, nullptr, nullptr, {});
    PlayDialog([](TNewPhraseDesc &D) {
        // Typed in capitals on purpose: the search for an existing phrase must ignore case, or the
        // question would not come.
        D.DescEdit->setText(QStringLiteral("GREETING"));
        return int(mrOk);
    });
    // Yes: the phrase there takes the new content, none is added.
    fAnswer = IDYES;
    fWnd->NewItems().AddNewPhrase(folder, nullptr, QString(), QStringLiteral("new text"), {}, QString(), QString(), nullptr, nullptr);
    ASSERT_EQ(fQuestions.size(), 1);
    EXPECT_EQ(PhrasesNamed(folder, QStringLiteral("greeting")).size(), 1);
    EXPECT_EQ(old->GetPlainText(false), QStringLiteral("new text"));
    // No: a second phrase of that description.
    fAnswer = IDNO;
    fWnd->NewItems().AddNewPhrase(folder, nullptr, QString(), QStringLiteral("third"), {}, QString(), QString(), nullptr, nullptr);
    EXPECT_EQ(fQuestions.size(), 2);
    EXPECT_EQ(PhrasesNamed(folder, QStringLiteral("greeting")).size(), 2);
    // The second phrase got the third text; after No the content of the old one must not be
    // touched.
    EXPECT_EQ(old->GetPlainText(false), QStringLiteral("new text"));
    // Cancel: nothing, but the focused control is remembered.
    const int count = folder->AsFolder()->Count();
    // The focus change is given time to arrive before the dialog is left, since the command stores
    // which control had the focus. The target list is kept as 1, even though the dialog was
    // cancelled.
    PlayDialog([](TNewPhraseDesc &D) {
        D.TargetCombo->setFocus();
        Settle();
        return int(mrCancel);
    });
    fWnd->NewItems().AddNewPhrase(folder, nullptr, QString(), QStringLiteral("never"), {}, QString(), QString(), nullptr, nullptr);
    EXPECT_EQ(folder->AsFolder()->Count(), count);
    EXPECT_EQ(fWnd->Settings().Int(QStringLiteral("Edit"), QStringLiteral("LastNewPhraseFocus")), 1);
    // Switched off: no dialog, no question, always a new phrase.
    DlgFlags[0] = false;
    // Kept to compare with afterwards. The description is now passed as an argument, as there is
    // no dialog to type it into.
    const int dialogs = fDialogs;
    fWnd->NewItems().AddNewPhrase(folder, nullptr, QStringLiteral("Greeting"), QStringLiteral("x"), {}, QString(), QString(),
                       nullptr, nullptr);
    EXPECT_EQ(fDialogs, dialogs);
    EXPECT_EQ(fQuestions.size(), 2);
    EXPECT_EQ(PhrasesNamed(folder, QStringLiteral("greeting")).size(), 3);
}

// Covers two fallbacks of the dialog: the description when there is no text to make one from, and
// the format when the remembered one is not on offer.
TEST_F(ItemEditing, APictureAloneIsDescribedAsAPictureAndTheLastFormatFallsBack)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Pictures");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    {
        // The inner block ends the buffer before the bytes are used, so png is complete and
        // nothing writes to it any more when its address is handed to AddNewPhrase.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QString shownDesc;
    PlayDialog([&](TNewPhraseDesc &D) {
        // The dialog is confirmed without typing, so this is the description the program proposed
        // by itself.
        shownDesc = D.DescEdit->text();
        return int(mrOk);
    });
    fWnd->NewItems().AddNewPhrase(folder, nullptr, QString(), QString(), {}, QString(), QStringLiteral(".png"), &png, nullptr);
    // The expected text is the translation in use, or the English words when there is none, so the
    // test does not depend on the language.
    const QString pictureDesc = TranslateStr(1003).isEmpty() ? QStringLiteral("New Picture Phrase") : TranslateStr(1003);
    EXPECT_EQ(shownDesc, pictureDesc);
    // With the dialog off the phrase holds the picture.
    DlgFlags[0] = false;
    fWnd->NewItems().AddNewPhrase(folder, nullptr, QString(), QString(), {}, QString(), QStringLiteral(".png"), &png, nullptr);
    // New phrases go to the folder's default place, the top.
    auto *last = dynamic_cast<TQozPhrase *>(folder->AsFolder()->FirstChild());
    // Despite its name this is the first child: the folder now holds two pictures, and the one
    // made last stands on top.
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Description(), pictureDesc);
    QImage stored;
    EXPECT_TRUE(last->GetGraphic(stored));
    // The size survives the way through PNG and the database, which shows that a real image is
    // stored and not only its description.
    EXPECT_EQ(stored.size(), QSize(4, 4));
    DlgFlags[0] = true;
    // The last format was the document, which a web address does not offer:
    // the last offered choice is preselected.
    fWnd->Settings().SetValue(QStringLiteral("Edit"), QStringLiteral("LastFormat"), 4);
    int selected = -1;
    PlayDialog([&](TNewPhraseDesc &D) {
        // Reads the preselected entry and cancels, so no phrase is made. The address offers the
        // codes 5 and 0 and the remembered 4 is not among them; the last one offered, npfPlain,
        // must be selected.
        selected = D.SelectedFormat();
        return int(mrCancel);
    });
    fWnd->NewItems().AddNewPhrase(folder, nullptr, QString(), QStringLiteral("http://example.org"), {}, QString(), QString(),
                       nullptr, nullptr);
    EXPECT_EQ(selected, int(npfPlain));
}

// The history of targets is a setting that holds paths, not pointers. The test writes it, deletes
// one of its folders and follows how the list in the dialog and the stored order change with each
// choice.
TEST_F(ItemEditing, ATargetChosenInTheDialogIsRememberedWithTheHistory)
{
    TCustomQozData *first = Add(fFile, dtFolder, "First");
    TCustomQozData *second = Add(fFile, dtFolder, "Second");
    TCustomQozData *gone = Add(fFile, dtFolder, "Gone");
    QString paths;
    // The deleted folder stands in the middle, so the check that follows sees both that it is
    // dropped and that the other two keep their order.
    TNewItems::DataListToPaths({second, gone, first}, paths);
    fWnd->Settings().SetValue(QStringLiteral("Phrase File"), QStringLiteral("SaveHistoryPaths"), paths);
    gone->Delete(false);
    Settle();
    QList<TCustomQozData *> history;
    // Paths are looked up in the loaded files; the one that leads nowhere any more gives no entry,
    // not a null one.
    fWnd->NewItems().PathsToDataList(paths, history);
    EXPECT_EQ(history, (QList<TCustomQozData *>{second, first}));

    // The last target differs from the head of the history, which is "Second". This way the list
    // shows which of the two comes first.
    fWnd->Settings().SetValue(QStringLiteral("Phrase File"), QStringLiteral("LastSaveTarget"), first->GetUniqueDataPath());
    QStringList listed;
    PlayDialog([&](TNewPhraseDesc &D) {
        for (int i = 0; i < D.TargetCombo->count(); ++i)
            listed << D.TargetCombo->itemText(i);
        // The user picks "Second".
        D.TargetCombo->setCurrentIndex(D.TargetCombo->findText(QStringLiteral("Second")));
        return int(mrOk);
    });
    // Another program's text goes to the last chosen folder first.
    fWnd->NewItems().AddNewPhrase(&fWnd->PhraseFiles()->MainFile(), nullptr, QStringLiteral("Handed over"),
                       QStringLiteral("from outside"), {}, QString(), QString(), nullptr, nullptr);
    // The last target heads the list and is not repeated further down: the history Second, First
    // turns into First, Second.
    EXPECT_EQ(listed.join(u','), QStringLiteral("First,Second"));
    EXPECT_EQ(PhrasesNamed(second, QStringLiteral("Handed over")).size(), 1);
    EXPECT_TRUE(PhrasesNamed(first, QStringLiteral("Handed over")).isEmpty());
    EXPECT_EQ(fWnd->Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("LastSaveTarget")),
              second->GetUniqueDataPath());
    fWnd->NewItems().PathsToDataList(fWnd->Settings().Str(QStringLiteral("Phrase File"), QStringLiteral("SaveHistoryPaths")),
                          history);
    // The choice of "Second" also changes the stored order, from Second, First to First, Second.
    EXPECT_EQ(history, (QList<TCustomQozData *>{first, second}));
    // The next time the last chosen folder heads the list.
    listed.clear();
    // The runner captures the same list again and appends to it, hence the clear before it.
    PlayDialog([&](TNewPhraseDesc &D) {
        for (int i = 0; i < D.TargetCombo->count(); ++i)
            listed << D.TargetCombo->itemText(i);
        return int(mrCancel);
    });
    fWnd->NewItems().AddNewPhrase(&fWnd->PhraseFiles()->MainFile(), nullptr, QString(), QStringLiteral("x"), {}, QString(),
                       QString(), nullptr, nullptr);
    EXPECT_EQ(listed.join(u','), QStringLiteral("Second,First"));
}

// The window is hidden first, so its appearance at the end can only come from the command.
TEST_F(ItemEditing, TriggersTypedInTheDialogAndShiftOkOpenTheWindowOnThePhrase)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Typed");
    fWnd->hide();
    PlayDialog([](TNewPhraseDesc &D) {
        D.DescEdit->setText(QStringLiteral("Signature"));
        // These checks are expectations, not assertions, because the lambda has a result to
        // return. The row is therefore tested once more by the if before it is used.
        EXPECT_FALSE(D.OptPanel->isHidden());
        EXPECT_GE(D.TriggersEdit->SectionCount(), 1);
        auto *row = qobject_cast<TTriggerAtextSectionFrame *>(D.TriggersEdit->Section(0));
        EXPECT_TRUE(row);
        if (row) {
            // Typed with key events into the real input field, so the text takes the path of a
            // user's typing and is not set from outside.
            QLineEdit *e = row->AbbrevEditEx->SimpleEditor();
            e->setFocus();
            QTest::keyClicks(e, QStringLiteral("sgn"));
        }
        // OK pressed with Shift held.
        return 6;
    });
    fWnd->NewItems().AddNewPhrase(folder, nullptr, QString(), QStringLiteral("Best regards"), {}, QString(), QString(), nullptr,
                       nullptr);
    const QList<TQozPhrase *> made = PhrasesNamed(folder, QStringLiteral("Signature"));
    ASSERT_EQ(made.size(), 1);
    // The phrase is both the one marked for editing and the selected one; the window alone
    // becoming visible would not prove that it opened on the right item.
    EXPECT_EQ(fWnd->NewItems().EditPhrasesItem(), made[0]);
    EXPECT_TRUE(fWnd->isVisible());
    EXPECT_EQ(fWnd->PhraseViews()->LastSelected, made[0]);
    QStringList autotexts;
    // Collected into a list and searched for "sgn", so further triggers of the phrase do not
    // matter here.
    for (const TriggerEntry &e : made[0]->GetTriggersForSearch())
        autotexts << e.settings.AValue;
    EXPECT_TRUE(autotexts.contains(QStringLiteral("sgn"))) << autotexts.join(u',').toStdString();
}

// The dialog reports codes of its own: 6 for OK with Shift, 1 for OK and 2 for Escape, where a
// plain QDialog would report 0 for Escape. It is shown again before each step, because each one
// closes it.
TEST_F(ItemEditing, ShiftOnTheOkButtonClosesWithSaveAndEdit)
{
    TNewPhraseDesc dlg;
    dlg.FormatsAvailable(false, true, false, false, false, false);
    dlg.show();
    Settle();
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(dlg.result(), 6);
    dlg.show();
    Settle();
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
    dlg.show();
    Settle();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), 2);
}

// Starting on the third of three entries, the key removes C, and the selection moves to B. The
// next press removes B, and a third one finds only A and leaves it, so the dialog keeps a target
// in any case.
TEST_F(ItemEditing, DeleteInTheTargetListRemovesTheEntryButNeverTheLastOne)
{
    TCustomQozData *a = Add(fFile, dtFolder, "A");
    TCustomQozData *b = Add(fFile, dtFolder, "B");
    TCustomQozData *c = Add(fFile, dtFolder, "C");
    TNewPhraseDesc dlg;
    dlg.SetTargetList({a, b, c});
    dlg.TargetCombo->setCurrentIndex(2);
    QTest::keyClick(dlg.TargetCombo, Qt::Key_Delete);
    EXPECT_EQ(dlg.TargetList(), (QList<TCustomQozData *>{a, b}));
    EXPECT_EQ(dlg.TargetData(), b);
    QTest::keyClick(dlg.TargetCombo, Qt::Key_Delete);
    EXPECT_EQ(dlg.TargetList(), (QList<TCustomQozData *>{a}));
    QTest::keyClick(dlg.TargetCombo, Qt::Key_Delete);
    EXPECT_EQ(dlg.TargetList(), (QList<TCustomQozData *>{a}));
}

// The restriction of a folder is a proposal for the new phrase. It is filled in when the folder
// becomes the target, but a change by the user takes precedence over it from then on.
TEST_F(ItemEditing, TheRestrictionOfTheTargetFolderFillsTheDialogUntilTheUserChangesIt)
{
    auto *limited = static_cast<TQozData *>(Add(fFile, dtFolder, "Mail only"));
    limited->SetAllowedApps(QStringLiteral("thunderbird"));
    TCustomQozData *open = Add(fFile, dtFolder, "Anywhere");
    TNewPhraseDesc dlg;
    dlg.SetTargetList({limited, open});
    dlg.show();
    Settle();
    // Taken from the first folder of the list, which is the current target as soon as the list is
    // set.
    EXPECT_EQ(dlg.AllowedApps(), QStringLiteral("thunderbird"));
    EXPECT_TRUE(dlg.AllowAppsCheck->isChecked());
    // The user unticks the restriction, then picks the other folder and back.
    dlg.AllowAppsCheck->click();
    EXPECT_TRUE(dlg.AllowedApps().isEmpty());
    // UpdateForTarget is called after each change of the index, so the dialog takes up the new
    // target. Coming back to the restricted folder would tick the box again if the user's change
    // were not remembered.
    dlg.TargetCombo->setCurrentIndex(1);
    dlg.UpdateForTarget();
    dlg.TargetCombo->setCurrentIndex(0);
    dlg.UpdateForTarget();
    EXPECT_TRUE(dlg.AllowedApps().isEmpty());
    EXPECT_FALSE(dlg.AllowAppsCheck->isChecked());
}

// ---- properties --------------------------------------------------------------

TEST_F(ItemEditing, PropertiesShowCountsAndAccessAndOkStoresTheHiddenOptions)
{
    // Two phrases and one sub-folder give different numbers, so mixing up the two counts in the
    // dialog would be noticed.
    TCustomQozData *folder = Add(fFile, dtFolder, "Props");
    Add(folder, dtPhrase, "one");
    Add(folder, dtPhrase, "two");
    Add(folder, dtFolder, "sub");
    Focus(folder);
    QString items, folders, title;
    // Starts as true although false is expected: if the dialog did not come up at all, the check
    // below would fail.
    bool hiddenShown = true;
    SetModalRunner([&](QDialog &D) {
        auto *dlg = dynamic_cast<THiddenDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        title = dlg->windowTitle();
        items = dlg->ItemsDataLbl->text();
        folders = dlg->FoldersDataLbl->text();
        hiddenShown = !dlg->HiddenGroup->isHidden();
        return int(mrOk);
    });
    fWnd->NamedAction(QStringLiteral("FolderPropsAct"))->trigger();
    EXPECT_TRUE(title.contains(QStringLiteral("Props"))) << title.toStdString();
    EXPECT_TRUE(items.contains(u'2')) << items.toStdString();
    EXPECT_TRUE(folders.contains(u'1')) << folders.toStdString();
    // Hidden options are offered only with "-hidden" and outside databases.
    EXPECT_FALSE(hiddenShown);

    // A local phrase file with the hidden options: OK stores the boxes.
    auto w = std::make_unique<TqozMWnd4>(fHome.Options({QStringLiteral("-hidden")}));
    // The first window goes before the second one is started with FormCreate, so two running
    // windows do not work on the same home. From here on fFile and folder are invalid.
    fWnd.reset();
    w->AskUser = [](const QString &) { return false; };
    w->ShowMessage = [](const QString &) {};
    w->FormCreate();
    w->WMWindowReady();
    w->show();
    // A phrase file and not the database, because the hidden options are not offered for items of
    // a database.
    TQozFile *local = fHome.AddFile(*w, QStringLiteral("Local"), QStringLiteral("local.qzp"));
    ASSERT_TRUE(local);
    TCustomQozData *f = Add(local, dtFolder, "Options");
    Settle();
    // The same steps as in Focus, written out because that helper works on fWnd, which is empty
    // now.
    w->PhraseViews()->DirModel().Flush();
    ASSERT_GE(w->PhraseViews()->SelectDataNode(f, true, true, true), 0);
    w->PhraseViews()->DirTree()->setFocus();
    w->PhraseViews()->LastFocusTree = TPhraseViews::ttDirTree;
    Settle();
    SetModalRunner([&](QDialog &D) {
        auto *dlg = dynamic_cast<THiddenDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        hiddenShown = !dlg->HiddenGroup->isHidden();
        // Two separate boxes are set, so that both options are seen to reach the folder.
        dlg->SilentCheck->setChecked(true);
        dlg->HideSearchCheck->setChecked(true);
        return int(mrOk);
    });
    w->NamedAction(QStringLiteral("FolderPropsAct"))->trigger();
    EXPECT_TRUE(hiddenShown);
    EXPECT_TRUE(f->AsFolder()->Silent());
    EXPECT_TRUE(f->AsFolder()->HideSearch());
    // Cancel changes nothing.
    SetModalRunner([&](QDialog &D) {
        // The box is unticked before the dialog is cancelled. The folder must keep the value it
        // got from the earlier OK.
        if (auto *dlg = dynamic_cast<THiddenDlg *>(&D))
            dlg->SilentCheck->setChecked(false);
        return int(mrCancel);
    });
    w->NamedAction(QStringLiteral("FolderPropsAct"))->trigger();
    EXPECT_TRUE(f->AsFolder()->Silent());
    w.reset();
}

// "Optimize" in the properties of a database file compacts that database.
TEST_F(ItemEditing, OptimizeInThePropertiesOfADatabaseCompactsIt)
{
    // The button belongs to database files, so the test first makes sure that the main phrase file
    // is one.
    ASSERT_EQ(fFile->QozFileType(), ftSQL);
    Focus(fFile);
    bool offered = false;
    QString sizeShown;
    SetModalRunner([&](QDialog &D) {
        // The optimisation dialog opens on "Empty trash bin" and "Optimize
        // database"; "Apply" runs them.
        if (auto *opt = dynamic_cast<TOptimizeDlg *>(&D)) {
            // The click runs the clean-ups before it returns, so the size can be read right after
            // it. The dialog stays open after such a run and is then left with a cancel.
            opt->OKBtn->click();
            if (opt->OptSizeLbl->isVisibleTo(opt))
                sizeShown = opt->OptSizeLbl->text();
            return int(mrCancel);
        }
        auto *dlg = dynamic_cast<THiddenDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        offered = dlg->DBGroup->isVisibleTo(dlg) && dlg->OptimizeBtn->isVisibleTo(dlg);
        // The click opens the second dialog, which calls this same runner again while the first
        // call is still waiting. That is why one runner handles both kinds of dialog.
        dlg->OptimizeBtn->click();
        return dlg->result();
    });
    // Rows the tree does not show: items below a folder that is gone.
    test::ExecOn(fFile, QStringLiteral("PRAGMA foreign_keys = 0"));
    // The folder names a parent "gone" that does not exist, and the phrase lies below that folder.
    // Such rows would break a foreign key, so the checking is switched off before they are
    // written.
    test::ExecOn(fFile,
                 QStringLiteral(
                     "INSERT INTO data (id, pid, datatype, \"desc\") VALUES "
                     "('lost-folder', 'gone', 3, 'lost'), ('lost-phrase', 'lost-folder', 4, 'p')"));
    test::ExecOn(fFile,
                 QStringLiteral("INSERT INTO phrases (id, plain) VALUES ('lost-phrase', 'x')"));
    // Counted before the run without the two lost rows. If the total afterwards equals this
    // number, the clean-up took those rows and nothing else.
    const int kept =
        test::OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM data WHERE id NOT LIKE 'lost-%'"))
            .toInt();
    fWnd->NamedAction(QStringLiteral("FolderPropsAct"))->trigger();
    EXPECT_TRUE(offered);
    EXPECT_EQ(test::OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM data WHERE id LIKE 'lost-%'"))
                  .toInt(),
              0);
    // The text of the lost phrase lies in a table of its own and has to go along with its row in
    // data.
    EXPECT_EQ(
        test::OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM phrases WHERE id = 'lost-phrase'"))
            .toInt(),
        0);
    EXPECT_EQ(test::OneOn(fFile, QStringLiteral("SELECT COUNT(*) FROM data")).toInt(), kept);
    // The label must show the size after the compacting, so it is compared with the file as it is
    // now.
    EXPECT_EQ(sizeShown, QStringLiteral("Database size: ") +
                             FormatByteSize(QFileInfo(fFile->GetCurrentFile(false)).size()));
    // The file stays open and usable.
    EXPECT_NE(Add(fFile, dtPhrase, "after"), nullptr);
}

// "Optimize" of a database file: the checked clean-ups run in their order,
// each marked done or failed; the dialog stays open for another run.
TEST_F(ItemEditing, TheOptimizeDialogRunsTheCheckedCleanUpsInOrderAndMarksEachOutcome)
{
    // The test runs the dialog three times without closing it: with the two clean-ups checked at
    // the start, with all six while one of them fails, and with all six interrupted before the
    // last.
    auto *phrase = static_cast<TQozData *>(Add(fFile, dtPhrase, "counted"));
    auto *binned = Add(fFile, dtPhrase, "binned");
    ASSERT_TRUE(binned->MoveToTrash(true));
    const QString id = phrase->GetIDStrNoReg();
    // Builds a UTC time text for a number of days back. A negative number leads into the future:
    // ago(-1) is this time tomorrow.
    const auto ago = [](int Days) {
        return QDateTime::currentDateTimeUtc().addDays(-Days).toString("yyyy-MM-dd HH:mm:ss");
    };
    // Rows of 3 days and of 1 day ago, and a sync entry dated tomorrow.
    for (int days : {3, 1}) {
        // One set of values serves both inserts; the first statement makes no use of the uid. With
        // a limit of 2 days, the rows of 3 days ago must go and those of 1 day ago must stay.
        const QHash<QString, QVariant> row{{"id", id}, {"d", ago(days)}, {"uid", fFile->UID()}};
        test::ExecOn(fFile, "INSERT INTO datahistory (id, lid, moddate) VALUES (:id, 1, :d)", row);
        test::ExecOn(
            fFile,
            "INSERT INTO comments (id, uid, lid, moddate, text) VALUES (:id, :uid, 1, :d, 'c')",
            row);
    }
    {
        const bool counting = Services().settings.DoSQLStats;
        // The counting is switched on only for this one output and then given its former value
        // back, since the settings are shared with the rest of the program.
        Services().settings.DoSQLStats = true;
        phrase->IncExecStats();
        Services().settings.DoSQLStats = counting;
    }
    ASSERT_GT(phrase->GetExecCount(), 0);
    // Makes sure that there are statistics to remove; otherwise the later check for none would
    // prove nothing.
    ASSERT_EQ(test::OneOn(fFile, "SELECT COUNT(*) FROM userstats").toInt(), 1);
    const auto count = [this](const char *Sql) {
        return test::OneOn(fFile, QLatin1String(Sql)).toInt();
    };
    Focus(phrase);

    QList<int> order;
    QStringList errors;
    // The checks below stand in the runner. If the dialog never opened they would not run and the
    // test would pass, so this flag is set at their end and tested at the very last.
    bool checked = false;
    SetModalRunner([&](QDialog &D) {
        auto *dlg = dynamic_cast<TOptimizeDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        dlg->ShowError = [&](const QString &Text) { errors << Text; };
        // An empty hook at first. The third run fills it, to act in the middle of a clean-up.
        std::function<void()> during;
        // Called by the dialog while it works, which makes it the place to watch the progress.
        // CurMode is the running clean-up, and a negative value means none. A mode may be seen
        // several times in a row and is noted once.
        dlg->ProcessEvents = [&] {
            if (dlg->CurMode >= 0 && (order.isEmpty() || order.last() != dlg->CurMode))
                order << dlg->CurMode;
            if (during)
                during();
            QApplication::processEvents();
        };
        const auto apply = [&] {
            // Emptied for each run, as the runner lives through all three and the order is
            // compared run by run.
            order.clear();
            EXPECT_TRUE(dlg->OKBtn->isEnabled());
            dlg->OKBtn->click();
        };
        // Reduces the icon beside a clean-up to a word: "-" when it is not shown, otherwise
        // "failed" or "done" by the property of the label. The words are C strings, hence
        // EXPECT_STREQ.
        const auto outcome = [&](int I) {
            QLabel *image = dlg->ImageAr[I];
            return !image->isVisibleTo(dlg)             ? "-"
                   : image->property("failed").toBool() ? "failed"
                                                        : "done";
        };
        // At first: the trash, then the optimisation; then nothing is left to do.
        EXPECT_TRUE(dlg->CancelBtn->isVisibleTo(dlg));
        apply();
        // Only the clean-ups checked at the start ran, and the trash came before the optimisation.
        // The others have no icon yet.
        EXPECT_EQ(order, (QList<int>{TOptimizeDlg::oaTrash, TOptimizeDlg::oaOptimize}));
        EXPECT_EQ(fFile->GetTrashFolder()->FirstChild(), nullptr);
        EXPECT_TRUE(dlg->OptSizeLbl->isVisibleTo(dlg));
        EXPECT_STREQ(outcome(TOptimizeDlg::oaTrash), "done");
        EXPECT_STREQ(outcome(TOptimizeDlg::oaHistory), "-");
        // With nothing left to do the button goes off. The later run in which one clean-up fails
        // must leave it on.
        EXPECT_FALSE(dlg->OKBtn->isEnabled());
        dlg->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                         QStringLiteral("/brevantix_optimize_done.png"));
        // All six, history and comments older than 2 days; the sync log
        // cannot be cleaned (its table is gone): its icon says so and tells
        // the error, the others run, and "Apply" stays on for another try.
        test::ExecOn(fFile, "DROP TABLE synclog");
        // These four join the trash (0) and the optimisation (5), which makes the full list from 0
        // to 5.
        for (int i : {1, 2, 3, 4})
            dlg->ChecksAr[i]->setChecked(true);
        dlg->SetDays(TOptimizeDlg::oaHistory, 2);
        dlg->SetDays(TOptimizeDlg::oaComments, 2);
        apply();
        EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4, 5}));
        // Of the two rows, 3 days and 1 day old, one is past the limit of 2 days. The comments
        // give the same number for the same reason.
        EXPECT_EQ(count("SELECT COUNT(*) FROM datahistory"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM comments"), 1);
        // The statistics go completely, without a limit of days, and the phrase in memory must
        // follow: its count was above 0 and is 0 now.
        EXPECT_EQ(count("SELECT COUNT(*) FROM userstats"), 0);
        EXPECT_EQ(phrase->GetExecCount(), 0);
        // The failure in the middle must not keep the later clean-ups from running, so each of the
        // others has to say "done".
        for (int i = 0; i < TOptimizeDlg::oaCount; ++i)
            EXPECT_STREQ(outcome(i), i == TOptimizeDlg::oaSyncLog ? "failed" : "done") << i;
        EXPECT_TRUE(dlg->OKBtn->isEnabled());
        dlg->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                         QStringLiteral("/brevantix_optimize_failed.png"));
        // The error is not shown by itself but on a click on the icon. Its text names the table,
        // so the user can tell what went wrong.
        QTest::mouseClick(dlg->ImageAr[TOptimizeDlg::oaSyncLog], Qt::LeftButton);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.value(0).contains("synclog")) << errors.value(0).toStdString();
        // The table back with an entry of 3 days ago and one dated tomorrow;
        // "Close" while the statistics go: that ends, the optimisation does
        // not run, the dialog closes.
        test::ExecOn(fFile,
                     "CREATE TABLE synclog (act Integer, id TEXT, \"desc\" TEXT, datatype Integer, "
                     "filename TEXT, uuid TEXT, uname TEXT, syncdate DATETIME)");
        // -1 stands for tomorrow. The entry of 3 days ago must be removed while the one dated in
        // the future stays, which leaves one row.
        for (int days : {3, -1})
            test::ExecOn(fFile, "INSERT INTO synclog (act, id, syncdate) VALUES (1, :id, :d)",
                         {{"id", id}, {"d", ago(days)}});
        // Presses "Close" when the statistics are first seen running. The test of Canceled keeps
        // it to a single press, as the hook may be called again before the clean-up has ended.
        during = [&] {
            if (dlg->CurMode == TOptimizeDlg::oaStats && !dlg->Canceled)
                dlg->CancelBtn->click();
        };
        apply();
        // The running clean-up (4) is still finished and only the optimisation (5) is left out.
        // Its icon is off again, although the run before had marked it as done.
        EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(count("SELECT COUNT(*) FROM synclog"), 1) << "tomorrow's entry stays";
        EXPECT_STREQ(outcome(TOptimizeDlg::oaSyncLog), "done");
        EXPECT_STREQ(outcome(TOptimizeDlg::oaOptimize), "-");
        EXPECT_EQ(dlg->result(), int(QDialog::Rejected));
        checked = true;
        return dlg->result();
    });
    // The whole play above happens inside this call, because the action returns only after its
    // dialog has closed.
    fWnd->NamedAction(QStringLiteral("OptimizeAct"))->trigger();
    EXPECT_TRUE(checked) << "the dialog was shown";
}

// For the migration package the dialog only takes the choice: no "Close",
// and "Apply" runs nothing. "Close" with nothing running closes at once.
TEST(OptimizeDialog, WithoutApplyTheChoiceIsOnlyConfirmedAndCloseEndsAtOnce)
{
    // Counts the calls of both actions, and the test expects it to stay 0.
    int runs = 0;
    TOptimizeActions actions;
    // The comma expression counts the call and then reports success.
    actions.EmptyTrash = [&](QString &) { return ++runs, true; };
    actions.Optimize = [&](qint64 &, QString &) { return ++runs, true; };
    // In the first case "Apply" is pressed in a dialog that only takes a choice; in the second
    // "Close" is pressed before anything was started. Either way the dialog must be closed
    // afterwards with the matching result.
    struct Case {
        const char *name;
        bool noApply;
        bool clickApply;
        int result;
    } const cases[] = {
        {"no apply mode", true, true, QDialog::Accepted},
        {"close", false, false, QDialog::Rejected},
    };
    for (const Case &c : cases) {
        TOptimizeDlg dlg(actions, nullptr);
        dlg.SetNoApplyMode(c.noApply);
        dlg.show();
        // Without applying there is nothing to interrupt, so the button is hidden in exactly that
        // mode.
        EXPECT_EQ(dlg.CancelBtn->isVisible(), !c.noApply) << c.name;
        (c.clickApply ? dlg.OKBtn : dlg.CancelBtn)->click();
        EXPECT_EQ(dlg.result(), c.result) << c.name;
        EXPECT_FALSE(dlg.isVisible()) << c.name;
    }
    EXPECT_EQ(runs, 0);
    // A server database is not compacted: that row is off and cannot be checked.
    actions.Optimize = nullptr;
    // The missing action alone tells the dialog that compacting is not possible. The trash is
    // checked at the start all the same.
    TOptimizeDlg server(actions, nullptr);
    EXPECT_FALSE(server.ChecksAr[TOptimizeDlg::oaOptimize]->isChecked());
    EXPECT_FALSE(server.ChecksAr[TOptimizeDlg::oaOptimize]->isEnabled());
    EXPECT_TRUE(server.ChecksAr[TOptimizeDlg::oaTrash]->isChecked());
}

// ---- bulk autotext changes -----------------------------------------------------

TEST(BulkAutotext, EachModeChangesTheTextAsItSays)
{
    // The fields str and n are the text to insert and the number of characters; a mode that needs
    // neither gets an empty text or 0.
    struct Case {
        int mode;
        const char *text;
        const char *str;
        int n;
        const char *result;
        bool changed;
    };
    // Modes 2 and 3 cut n characters from the start or the end, but only from a longer text: "abc"
    // less 1 is "bc", while "ab" less 2 stays, since nothing would be left. Changed does not mean
    // that the text differs: modes 4 and 13 give "ab" back unchanged and still report true.
    const Case cases[] = {
        {0, "abc", "x", 0, "xabc", true},     {1, "abc", "x", 0, "abcx", true},
        {2, "abc", "", 1, "bc", true},        {2, "ab", "", 3, "ab", false},
        {2, "ab", "", 2, "ab", false},        {3, "abc", "", 2, "a", true},
        {3, "ab", "", 5, "ab", false},        {6, "aBc", "", 0, "ABC", true},
        {7, "aBC", "", 0, "abc", true},       {8, "abc", "", 0, "Abc", true},
        {9, "ABC", "", 0, "aBC", true},       {10, "  ab \t", "", 0, "ab", true},
        {11, "  ab  ", "", 0, "ab  ", true},  {12, "  ab  ", "", 0, "  ab", true},
        {4, "ab", "", 0, "ab", true},         {13, "ab", "", 0, "ab", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.text);
        // Set to false before the call, so a mode that leaves the flag alone is seen as not
        // changed.
        bool changed = false;
        EXPECT_EQ(TItemCommands::ModifiedAutotext(QString::fromLatin1(c.text), c.mode, QString::fromLatin1(c.str), c.n,
                                              changed),
                  QString::fromLatin1(c.result));
        EXPECT_EQ(changed, c.changed);
    }
}

// Checks how far a command reaches. Below Top there are "direct", the folder Mid with "child" and
// in it Low with "deep"; "outside" lies beside Top and must keep its autotext throughout.
TEST_F(ItemEditing, CaseCommandsChangeTheAutotextsOfTheSelectionDeepOnlyWithSubfolders)
{
    TCustomQozData *top = Add(fFile, dtFolder, "Top");
    auto *direct = static_cast<TQozData *>(Add(top, dtPhrase, "direct"));
    TCustomQozData *mid = Add(top, dtFolder, "Mid");
    auto *child = static_cast<TQozData *>(Add(mid, dtPhrase, "child"));
    TCustomQozData *low = Add(mid, dtFolder, "Low");
    auto *deep = static_cast<TQozData *>(Add(low, dtPhrase, "deep"));
    auto *outside = static_cast<TQozData *>(Add(fFile, dtPhrase, "outside"));
    const std::pair<TQozData *, const char *> texts[] = {
        {direct, "dir"}, {child, "chi"}, {deep, "dee"}, {outside, "out"}};
    for (const auto &[node, text] : texts) {
        // Each autotext is saved with its phrase, so the commands work on stored rows as they
        // would for a user.
        node->AddAutotextTrigger(QLatin1String(text), 0);
        node->SaveAllSQL(true);
    }
    // Gives the first autotext that the event monitor knows for the item at its current trigger
    // level, or an empty text if it has none.
    auto autotext = [](TQozData *N) {
        QList<TTriggerEvent *> events;
        EventMonitor().EventsForData(N, N->CurrentTriggerLevel(), events);
        for (TTriggerEvent *e : events)
            if (auto *a = dynamic_cast<TAutotextEvent *>(e))
                return a->AValue;
        return QString();
    };
    Focus(top);
    // A selection with sub-folders asks; without the box only the folder's own items change.
    fAnswer = IDYES;
    // The question carries a box for the sub-folders. Here it is cleared and the question is
    // answered with Yes.
    SetModalRunner([](QDialog &D) {
        if (auto *box = D.findChild<QCheckBox *>())
            box->setChecked(false);
        return int(mrYes);
    });
    // The digit at the end of these action names picks the field: 0 the description, 1 the phrase
    // text and 2 the autotext. Only "dir" turns into "DIR", because child and deep lie in
    // sub-folders.
    fWnd->NamedAction(QStringLiteral("ExtUp2"))->trigger();
    EXPECT_EQ(autotext(direct), QStringLiteral("DIR"));
    EXPECT_EQ(autotext(child), QStringLiteral("chi"));
    EXPECT_EQ(autotext(deep), QStringLiteral("dee"));
    EXPECT_EQ(autotext(outside), QStringLiteral("out"));
    EXPECT_TRUE(fWnd->ForwardedActions().isEmpty() || !fWnd->ForwardedActions().last().startsWith(QStringLiteral("DoCase")));
    // With the sub-folders box everything below changes.
    SetModalRunner([](QDialog &D) {
        if (auto *box = D.findChild<QCheckBox *>())
            box->setChecked(true);
        return int(mrYes);
    });
    // Raises the first letter only, so "chi" becomes "Chi". The "DIR" made before is not altered
    // by it, which the last check of this test relies on.
    fWnd->NamedAction(QStringLiteral("ExtFirstUp2"))->trigger();
    EXPECT_EQ(autotext(child), QStringLiteral("Chi"));
    EXPECT_EQ(autotext(deep), QStringLiteral("Dee"));
    EXPECT_EQ(autotext(outside), QStringLiteral("out"));
    // The change is stored: the registry finds the new autotext.
    EXPECT_NE(EventMonitor().FindAutotextValueIgnore(QStringLiteral("Dee"), nullptr), nullptr);
    // No: nothing changes.
    SetModalRunner([](QDialog &) { return int(mrNo); });
    // The case change would turn "DIR" into "dir"; the answer No must keep it.
    fWnd->NamedAction(QStringLiteral("ExtLow2"))->trigger();
    EXPECT_EQ(autotext(direct), QStringLiteral("DIR"));
}

// Cancel in the progress of a bulk autotext change stops it at the next
// autotext: nothing after it changes.
TEST_F(ItemEditing, CancelStopsABulkAutotextChangeAtTheNextAutotext)
{
    // Three phrases with the autotexts "onex", "twox" and "threex", so that a partial change could
    // be told from none.
    TCustomQozData *folder = Add(fFile, dtFolder, "Cancelled");
    QList<TQozData *> nodes;
    for (const char *name : {"one", "two", "three"}) {
        auto *node = static_cast<TQozData *>(Add(folder, dtPhrase, name));
        node->AddAutotextTrigger(QLatin1String(name) + QStringLiteral("x"), 0);
        node->SaveAllSQL(true);
        nodes << node;
    }
    // Returns the first autotext found for the item, or an empty text.
    auto autotext = [](TQozData *N) {
        QList<TTriggerEvent *> events;
        EventMonitor().EventsForData(N, N->CurrentTriggerLevel(), events);
        for (TTriggerEvent *e : events)
            if (auto *a = dynamic_cast<TAutotextEvent *>(e))
                return a->AValue;
        return QString();
    };
    Focus(folder);
    // The user presses Cancel as soon as the change has begun.
    QTimer::singleShot(0, fWnd.get(), [this] { fWnd->StatusBar().SetCancelRequested(); });
    // The timer above fires when the command lets events through for the first time. The request
    // then stands before any autotext was changed, so the count is 0. Mode 6 is the change to
    // upper case.
    EXPECT_EQ(fWnd->ItemCommands().ModifySelectedAutotexts(6, QString(), 0, false), 0);
    for (TQozData *node : nodes) {
        SCOPED_TRACE(node->Description().toStdString());
        EXPECT_EQ(autotext(node), node->Description() + QStringLiteral("x"));
    }
    // Not cancelled, the same change reaches all three.
    EXPECT_EQ(fWnd->ItemCommands().ModifySelectedAutotexts(6, QString(), 0, false), 3);
    // The second call does the whole work, so the request for the first one does not stay in force
    // for the next command.
    for (TQozData *node : nodes)
        EXPECT_EQ(autotext(node), (node->Description() + QStringLiteral("x")).toUpper());
}

// Trims one side of one field at a time. Blanks and tabs stand on both sides of several texts, so
// a command that cut the wrong side or the wrong field would be found out.
TEST_F(ItemEditing, TrimCommandsStripTheBlanksOfDescriptionsAndPlainTextsOfTheSelection)
{
    TCustomQozData *top = Add(fFile, dtFolder, " Top");
    auto *direct = static_cast<TQozPhrase *>(Add(top, dtPhrase, "\tdirect"));
    auto *formatted = static_cast<TQozPhrase *>(Add(top, dtPhrase, "formatted"));
    TCustomQozData *mid = Add(top, dtFolder, "  Mid");
    auto *child = static_cast<TQozPhrase *>(Add(mid, dtPhrase, " child "));
    auto *outside = static_cast<TQozPhrase *>(Add(fFile, dtPhrase, " outside"));
    // Each text has blanks at its end, and most of them also at the start, which must survive the
    // trimming on the right.
    const std::pair<TQozPhrase *, const char *> texts[] = {
        {direct, "  dear\t"}, {formatted, " bold  "}, {child, "\tchi  "}, {outside, " out "}};
    for (const auto &[p, text] : texts) {
        p->SetData(QLatin1String(text), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
    }
    // With view mode 1 the phrase counts as formatted, and the commands for plain texts have to
    // pass it over although it lies directly in the selected folder.
    formatted->SetViewMode(1);
    formatted->SaveAllSQL(true);
    // Reads the row and not the object, to see what was really written. The query is shared by the
    // whole file, so old parameters are cleared first and the result is closed after reading.
    const auto stored = [&](TQozPhrase *P) {
        TDBQuery *q = fFile->Query();
        q->ClearParams();
        q->SetParam(QStringLiteral("id"), P->IDStr());
        q->Open(QStringLiteral("SELECT plain FROM phrases WHERE id = :id"));
        const QString plain = q->Eof() ? QStringLiteral("(none)") : q->AsString(0);
        q->Close();
        return plain;
    };
    // Installs a runner that answers Yes with the box for the sub-folders set as given.
    const auto boxChecked = [](bool Checked) {
        SetModalRunner([Checked](QDialog &D) {
            if (auto *box = D.findChild<QCheckBox *>())
                box->setChecked(Checked);
            return int(mrYes);
        });
    };
    Focus(top);

    // Leading blanks of the descriptions: the folder, its items and its
    // sub-folder, without the sub-folder's items.
    boxChecked(false);
    // Cuts the left side of the descriptions: "  Mid" becomes "Mid". The folder itself and its
    // sub-folder are included, but " child " inside the sub-folder is out of reach without the
    // box.
    fWnd->NamedAction(QStringLiteral("ExtTrimLeft0"))->trigger();
    EXPECT_EQ(top->Description(), QStringLiteral("Top"));
    EXPECT_EQ(direct->Description(), QStringLiteral("direct"));
    EXPECT_EQ(mid->Description(), QStringLiteral("Mid"));
    EXPECT_EQ(child->Description(), QStringLiteral(" child "));
    EXPECT_EQ(outside->Description(), QStringLiteral(" outside"));

    // Trailing blanks of the plain texts, with the sub-folders: formatted
    // phrases keep theirs; the texts are stored.
    boxChecked(true);
    // Cuts the right side of the texts: "  dear\t" becomes "  dear" and "\tchi  " becomes "\tchi",
    // each with its start left alone.
    fWnd->NamedAction(QStringLiteral("ExtTrimRight1"))->trigger();
    EXPECT_EQ(direct->GetPlainText(false), QStringLiteral("  dear"));
    EXPECT_EQ(child->GetPlainText(false), QStringLiteral("\tchi"));
    EXPECT_EQ(stored(child), QStringLiteral("\tchi"));
    EXPECT_EQ(stored(formatted), QStringLiteral(" bold  "));
    EXPECT_EQ(stored(outside), QStringLiteral(" out "));
    // A command for the phrase texts must not touch a description again.
    EXPECT_EQ(top->Description(), QStringLiteral("Top"));

    // No: nothing changes.
    SetModalRunner([](QDialog &) { return int(mrNo); });
    fWnd->NamedAction(QStringLiteral("ExtTrimLeft1"))->trigger();
    EXPECT_EQ(stored(direct), QStringLiteral("  dear"));
    // The window handles these commands itself, so none of them may turn up among the forwarded
    // actions.
    for (const QString &f : fWnd->ForwardedActions())
        EXPECT_FALSE(f.startsWith(QStringLiteral("DoTrimText"))) << f.toStdString();
}

// Every entry of "More functions" over a folder of the new user's database:
// each case starts from the same texts, answers the questions it raises and
// checks the items in memory and their stored rows.
TEST_F(ItemEditing, MoreFunctionsChangeTheTextsOfTheSelectedFoldersItems)
{
    // Column and table are put into the statement as text, because names cannot be bound as
    // parameters; the id is bound. A row that is missing gives "(none)", which no expected text
    // equals.
    auto stored = [&](TCustomQozData *P, const char *Column, const char *Table) {
        TDBQuery *q = fFile->Query();
        q->ClearParams();
        q->SetParam(QStringLiteral("id"), P->IDStr());
        q->Open(QStringLiteral("SELECT %1 FROM %2 WHERE id = :id").arg(QLatin1String(Column), QLatin1String(Table)));
        const QString v = q->Eof() ? QStringLiteral("(none)") : q->AsString(0);
        q->Close();
        return v;
    };
    // Joins the autotexts in the order in which the event monitor returns them, as "abc|xyz", so
    // that one comparison covers number, order and text.
    auto autotexts = [](TQozData *N) {
        QStringList out;
        QList<TTriggerEvent *> events;
        EventMonitor().EventsForData(N, N->CurrentTriggerLevel(), events);
        for (TTriggerEvent *e : events)
            if (auto *a = dynamic_cast<TAutotextEvent *>(e))
                out << a->AValue;
        return out.join(u'|');
    };
    // A case names a command, the answers to its dialogs and the full state expected afterwards,
    // including the fields that must not change. "ExtDelFirst1" with 6 turns "hello world" into
    // "world". "hello world" has 11 characters and "lorem ipsum dolet" 17, so the limits 11 and 17
    // remove both and leave "hello".
    const struct TCase {
        const char *Name;
        const char *Command;
        const char *Input;    // typed into the input box; null: none is shown
        int From, End;        // the length dialog's limits
        int Confirm;          // the answer to "Change the selected items?"
        const char *Plain[3]; // the texts of hello, lorem and formatted after it
        const char *Desc[2];  // the descriptions of hello and lorem after it
        const char *Autotext; // the autotexts of hello after it
        int Phrases;          // phrases left in the folder
    } cases[] = {
        {"first letter upper of the phrase texts", "ExtFirstUp1", nullptr, 0, 0, IDYES,
         {"Hello world", "Lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc|xyz", 3},
        {"whole text upper of the descriptions", "ExtUp0", nullptr, 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"ALPHA ONE", "BETA"}, "abc|xyz", 3},
        {"first letter lower of the autotexts", "ExtFirstLow2", nullptr, 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc|xyz", 3},
        {"lower case of the autotexts", "ExtLow2", nullptr, 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc|xyz", 3},
        {"text before each autotext", "ExtInsBefore2", "#", 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "#abc|#xyz", 3},
        {"text after each autotext", "ExtInsAfter2", "!", 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc!|xyz!", 3},
        {"quotes and a dialect section are text like any other", "ExtInsAfter1", "'{IF MSSQL}x", 0, 0,
         IDYES, {"hello world'{IF MSSQL}x", "lorem ipsum dolet'{IF MSSQL}x", "hello"}, {"alpha one", "beta"},
         "abc|xyz", 3},
        {"text before each description", "ExtInsBefore0", "- ", 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"- alpha one", "- beta"}, "abc|xyz", 3},
        {"first characters of the phrase texts", "ExtDelFirst1", "6", 0, 0, IDYES,
         {"world", "ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc|xyz", 3},
        {"a text not longer than the count stays", "ExtDelLast0", "4", 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha", "beta"}, "abc|xyz", 3},
        {"last characters of the autotexts", "ExtDelLast2", "1", 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "ab|xy", 3},
        {"a count of 0 asks nothing and changes nothing", "ExtDelFirst1", "0", 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc|xyz", 3},
        {"a negative count changes nothing", "ExtDelLast1", "-3", 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc|xyz", 3},
        {"a count that is no number changes nothing", "ExtDelLast1", "two", 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc|xyz", 3},
        {"a NUL in the text to insert changes nothing", "ExtInsBefore1", "a<NUL>b", 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc|xyz", 3},
        {"No keeps every text", "ExtUp1", nullptr, 0, 0, IDNO,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc|xyz", 3},
        {"the autotexts go", "ExtClear2", nullptr, 0, 0, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "", 3},
        {"phrase texts from 11 to 17 characters long go, limits included", "ExtDelPhMax1", nullptr, 11, 17,
         IDYES, {"(gone)", "(gone)", "hello"}, {"", ""}, "", 1},
        {"descriptions of exactly 4 characters: beta goes", "ExtDelPhMax0", nullptr, 4, 4, IDYES,
         {"hello world", "(gone)", "hello"}, {"alpha one", ""}, "abc|xyz", 2},
        {"limits that make no range change nothing", "ExtDelPhMax0", nullptr, 9, 4, IDYES,
         {"hello world", "lorem ipsum dolet", "hello"}, {"alpha one", "beta"}, "abc|xyz", 3},
    };
    int run = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, so that no change of an earlier case carries over.
        TCustomQozData *folder = Add(fFile, dtFolder, qPrintable(QStringLiteral("Bulk %1").arg(++run)));
        auto *hello = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "alpha one"));
        auto *lorem = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "beta"));
        auto *formatted = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "gamma"));
        for (const auto &[p, text] : {std::pair{hello, "hello world"}, std::pair{lorem, "lorem ipsum dolet"},
                                      std::pair{formatted, "hello"}}) {
            p->SetData(QLatin1String(text), {}, false, false, {}, {}, nullptr, nullptr, {});
            p->SaveAllSQL(true);
        }
        // In formatted view the phrase has to keep its text under each of the commands. Its text
        // "hello" differs from the other two, so it cannot be mistaken for them.
        formatted->SetViewMode(1);
        formatted->SaveAllSQL(true);
        hello->AddAutotextTrigger(QStringLiteral("abc"), 0);
        hello->AddAutotextTrigger(QStringLiteral("xyz"), 0);
        hello->SaveAllSQL(true);
        Focus(folder);
        int inputs = 0;
        SetModalRunner([&](QDialog &D) {
            // One runner serves the three kinds of dialog: the input box, the limits of length and
            // the question whether to change the items. They are told apart by their class, and
            // whatever is neither of the first two is taken for the question.
            if (auto *input = dynamic_cast<TInputExDlg *>(&D)) {
                ++inputs;
                // A C string ends at its first NUL, so the case writes a mark in its place and the
                // real character is put in here.
                input->Edit->setText(QString::fromUtf8(c.Input).replace(QStringLiteral("<NUL>"), QChar(0)));
                return int(mrOk);
            }
            if (auto *length = dynamic_cast<TRemPhDlg *>(&D)) {
                length->FromEdit->setValue(c.From);
                length->EndEdit->setValue(c.End);
                return int(mrOk);
            }
            return int(c.Confirm == IDYES ? mrYes : mrNo);
        });
        // The question may come as a dialog or as a message box, so both ways get the same answer.
        fAnswer = c.Confirm;
        fQuestions.clear();
        QAction *a = fWnd->NamedAction(QLatin1String(c.Command));
        // A disabled action does nothing when triggered, and the cases that expect no change would
        // then pass without testing anything.
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        Settle();
        // The input box must come exactly once for a command that needs a text or number, and not
        // at all for the others.
        EXPECT_EQ(inputs, c.Input ? 1 : 0);
        int phrases = 0;
        for (TCustomQozData *ch = folder->AsFolder()->FirstChild(); ch; ch = ch->NextData())
            ++phrases;
        EXPECT_EQ(phrases, c.Phrases);
        // The pointers to removed phrases must not be used any more, so "(gone)" in a case
        // switches off the checks on that object. What is left of it is checked through the number
        // of children and rows.
        const bool helloLeft = std::string(c.Plain[0]) != "(gone)", loremLeft = std::string(c.Plain[1]) != "(gone)";
        if (helloLeft) {
            EXPECT_EQ(hello->GetPlainText(false), QString::fromUtf8(c.Plain[0]));
            EXPECT_EQ(stored(hello, "plain", "phrases"), QString::fromUtf8(c.Plain[0]));
            EXPECT_EQ(hello->Description(), QString::fromUtf8(c.Desc[0]));
            // The column is quoted because desc is a keyword of SQL.
            EXPECT_EQ(stored(hello, "\"desc\"", "data"), QString::fromUtf8(c.Desc[0]));
            EXPECT_EQ(autotexts(hello), QString::fromUtf8(c.Autotext));
        }
        if (loremLeft) {
            EXPECT_EQ(lorem->GetPlainText(false), QString::fromUtf8(c.Plain[1]));
            EXPECT_EQ(stored(lorem, "plain", "phrases"), QString::fromUtf8(c.Plain[1]));
            EXPECT_EQ(lorem->Description(), QString::fromUtf8(c.Desc[1]));
        }
        // A phrase in formatted view keeps its text.
        EXPECT_EQ(formatted->GetPlainText(false), QString::fromUtf8(c.Plain[2]));
        EXPECT_EQ(stored(formatted, "plain", "phrases"), QString::fromUtf8(c.Plain[2]));
        // Deleted phrases have left the folder's rows too.
        TDBQuery *q = fFile->Query();
        q->ClearParams();
        q->SetParam(QStringLiteral("pid"), folder->IDStr());
        q->Open(QStringLiteral("SELECT count(*) FROM data WHERE pid = :pid"));
        // Counts the rows whose parent is still this folder, which must agree with the children
        // counted in memory.
        const int rows = int(q->AsInteger(0));
        q->Close();
        EXPECT_EQ(rows, c.Phrases);
    }
}

// "Generate ..." of "More functions": the dialog's choices make the target
// field of each selected item from its source field.
TEST_F(ItemEditing, GeneratedTextsComeFromTheSourceFieldOfEachItem)
{
    // The autotexts of an item, joined by "|"; in this test each item has one.
    auto autotexts = [](TQozData *N) {
        QStringList out;
        QList<TTriggerEvent *> events;
        EventMonitor().EventsForData(N, N->CurrentTriggerLevel(), events);
        for (TTriggerEvent *e : events)
            if (auto *a = dynamic_cast<TAutotextEvent *>(e))
                out << a->AValue;
        return out.join(u'|');
    };
    // Of "Lorem ipsum dolet" the first 3 characters are "Lor" and the last 5 are "dolet". In the
    // third case the source is the phrase text: the 4 characters "some" are added to the
    // description, giving "Lorem ipsum doletsome", while the item with an empty description simply
    // gets "text".
    const struct {
        const char *Name;
        const char *Command;
        int Position, Count, Placement; // Placement -1: the dialog's own
        const char *Autotext[2];        // of lorem and of the empty one after it
        const char *Desc[2];
    } cases[] = {
        {"the first 3 characters of the description as autotext", "ExtGen2", 0, 3, -1, {"Lor", "old"},
         {"Lorem ipsum dolet", ""}},
        {"the last 5 characters of the description as autotext", "ExtGen2", 1, 5, -1, {"dolet", "old"},
         {"Lorem ipsum dolet", ""}},
        {"the start of the phrase text after the description", "ExtGen0", 0, 4, 1, {"old", "old"},
         {"Lorem ipsum doletsome", "text"}},
        {"a count of 0 makes nothing", "ExtGen2", 0, 0, -1, {"old", "old"}, {"Lorem ipsum dolet", ""}},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomQozData *folder = Add(fFile, dtFolder, qPrintable(QStringLiteral("Generated %1").arg(++run)));
        auto *lorem = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "Lorem ipsum dolet"));
        auto *empty = static_cast<TQozPhrase *>(Add(folder, dtPhrase, ""));
        // Set once more after the insertion, so the description is empty whatever name a new item
        // may have been given.
        empty->SetDescription(QString());
        lorem->SetData(QStringLiteral("some text"), {}, false, false, {}, {}, nullptr, nullptr, {});
        empty->SetData(QStringLiteral("text"), {}, false, false, {}, {}, nullptr, nullptr, {});
        for (TQozPhrase *p : {lorem, empty}) {
            // The old autotext shows whether the command replaced it: a made one takes its place,
            // and an empty source leaves it.
            p->AddAutotextTrigger(QStringLiteral("old"), 0);
            p->SaveAllSQL(true);
        }
        Focus(folder);
        int dialogs = 0;
        SetModalRunner([&](QDialog &D) {
            if (auto *gen = dynamic_cast<TGenAtextDlg *>(&D)) {
                ++dialogs;
                // Shown before the fields are set and hidden afterwards, since only the modal
                // runner and not the dialog's own loop is in charge here.
                gen->show();
                gen->PosCombo->setCurrentIndex(c.Position);
                gen->CountEdit->setValue(c.Count);
                // With -1 the placement that the dialog opened with is kept, so the default is
                // tested as well.
                if (c.Placement >= 0)
                    gen->ModeButtons->button(c.Placement)->setChecked(true);
                gen->hide();
                return int(mrOk);
            }
            return int(mrYes);
        });
        fAnswer = IDYES;
        fWnd->NamedAction(QLatin1String(c.Command))->trigger();
        Settle();
        // One dialog for the whole selection, although two items are changed.
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(autotexts(lorem), QLatin1String(c.Autotext[0]));
        EXPECT_EQ(autotexts(empty), QLatin1String(c.Autotext[1])) << "an empty source changes nothing";
        EXPECT_EQ(lorem->Description(), QLatin1String(c.Desc[0]));
        EXPECT_EQ(empty->Description(), QLatin1String(c.Desc[1]));
        // The made autotext is what the registry finds.
        if (QLatin1String(c.Autotext[0]) != QLatin1String("old"))
            EXPECT_NE(EventMonitor().FindAutotextValueIgnore(QLatin1String(c.Autotext[0]), nullptr), nullptr);
    }
}

// "Template folder" switches the current folder's template state back and
// forth; "Add text" gives the output adjustments of the dialog to every
// selected folder; both are stored.
TEST_F(ItemEditing, TemplateFolderAndAddTextChangeTheSelectedFolders)
{
    // Reads one column of the folder's row; its name is put in as text, the id is bound.
    auto stored = [&](TCustomQozData *F, const char *Column) {
        TDBQuery *q = fFile->Query();
        q->ClearParams();
        q->SetParam(QStringLiteral("id"), F->IDStr());
        q->Open(QStringLiteral("SELECT %1 FROM folders WHERE id = :id").arg(QLatin1String(Column)));
        const QString v = q->Eof() ? QStringLiteral("(none)") : q->AsString(0);
        q->Close();
        return v;
    };
    TCustomQozData *first = Add(fFile, dtFolder, "First");
    TCustomQozData *second = Add(fFile, dtFolder, "Second");
    Add(first, dtPhrase, "inside");
    Focus(first);
    QAction *toggle = fWnd->NamedAction(QStringLiteral("TemplateFolderAct"));
    // Two rounds with the same action: the first switches the template state on, the second off
    // again.
    for (bool expected : {true, false}) {
        SCOPED_TRACE(expected);
        // The state of the action is worked out for the focused item, so it is brought up to date
        // before it is read.
        fWnd->ActionStates().UpdateMenuStatesFocused();
        ASSERT_TRUE(toggle->isEnabled());
        toggle->trigger();
        Settle();
        EXPECT_EQ(first->AsFolder()->Template(), expected);
        EXPECT_EQ(toggle->isChecked(), expected);
        // Memory, the check mark of the action and the stored column have to agree, and the folder
        // beside it must not follow.
        EXPECT_EQ(stored(first, "istemplate"), expected ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_FALSE(second->AsFolder()->Template());
    }

    // Both folders picked in the folder tree, "Add text" on them.
    Focus(first);
    QTreeView *tree = fWnd->PhraseViews()->DirTree();
    // Added to the existing selection, as a click with Ctrl would do. Focus alone selects a single
    // item.
    tree->selectionModel()->select(fWnd->PhraseViews()->DirModel().IndexOfNode(second),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Settle();
    // Without two selected folders the loop at the end could not show that the command reaches
    // each of them.
    ASSERT_EQ(fWnd->PhraseViews()->SelectedItems(fWnd->PhraseViews()->ActiveTree()).size(), 2);
    QString given;
    int dialogs = 0;
    SetModalRunner([&](QDialog &D) {
        auto *dlg = dynamic_cast<TEmbedDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        ++dialogs;
        // The text is read back from the frame after it was set, because the folders store the
        // frame's own form of the parameters and not necessarily the words put in.
        dlg->Frame->SetParameters(QStringLiteral("Kind regards"));
        given = dlg->Frame->GetParameters();
        return int(mrOk);
    });
    QAction *add = fWnd->NamedAction(QStringLiteral("TextAddAct"));
    fWnd->ActionStates().UpdateMenuStatesFocused();
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    Settle();
    EXPECT_EQ(dialogs, 1);
    // An empty value would make the comparisons below succeed even if nothing had been stored.
    ASSERT_FALSE(given.isEmpty());
    for (TCustomQozData *f : {first, second}) {
        SCOPED_TRACE(f->Description().toStdString());
        EXPECT_EQ(f->AsFolder()->EmbedParams(), given);
        EXPECT_EQ(stored(f, "ltextadd"), given);
    }
    // Cancel keeps them.
    SetModalRunner([](QDialog &) { return int(mrCancel); });
    add->trigger();
    // Checked on the second folder, the one that is not the focused one.
    EXPECT_EQ(second->AsFolder()->EmbedParams(), given);
}

// The levels submenu of a phrase lists its file's levels once there are two;
// an entry outputs the phrase in that level.
TEST_F(ItemEditing, ThePhrasesLevelsSubmenuOffersTheLevelsOfItsFile)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Levels");
    auto *phrase = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "Greeting"));
    Focus(phrase);
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    QMenu menu;
    // The visible texts of the entries in menu order.
    const auto captions = [&] {
        QStringList out;
        for (QAction *a : menu.actions())
            out << a->text();
        return out;
    };
    // One level: nothing to choose.
    int own = 0;
    // Adds 1 for each level that belongs to this file and skips empty places. The file may come
    // with one level of its own or with none.
    for (int i = 0; i < main.LevelsCount(); ++i)
        own += main.Level(i) && main.Level(i)->ParentFile() == fFile;
    ASSERT_LE(own, 1);
    // Brings the file to exactly one level, whichever way it started, so the next check sees the
    // case with nothing to choose.
    if (own == 0)
        main.RegisterLevel(std::make_unique<TQozLevel>(QStringLiteral("English"), QStringLiteral("EN"), 1, 0, fFile));
    fWnd->PopupCommands().FillLevelsMenu(phrase, &menu);
    EXPECT_TRUE(menu.isEmpty());
    // A second level: one entry each, named after the levels.
    main.RegisterLevel(std::make_unique<TQozLevel>(QStringLiteral("Deutsch"), QStringLiteral("DE"), 2, 0, fFile));
    fWnd->PopupCommands().FillLevelsMenu(phrase, &menu);
    // The first entry may be a level the file came with, so only the name of the second is
    // compared.
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(captions().last(), QStringLiteral("Deutsch"));
    // A folder leaves the entries as they are.
    fWnd->PopupCommands().FillLevelsMenu(folder, &menu);
    EXPECT_EQ(menu.actions().size(), 2);
    // The tree menu shows the submenu for the phrase.
    QMenu *tree = fWnd->TreeMenus()->TreePopup();
    // The signal is sent by hand: it makes the menu prepare its entries without opening it on the
    // screen. aboutToHide follows for the same reason.
    emit tree->aboutToShow();
    auto *sub = tree->findChild<QMenu *>(QStringLiteral("PhraseLevelsMenu"));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->menuAction()->isVisible());
    emit tree->aboutToHide();
    // The entry of level 2 makes it the phrase's output level.
    menu.findChild<QAction *>(QStringLiteral("PhraseLevel2"))->trigger();
    // The entry is found by the number of its level, 2, and that number becomes the output level
    // of the phrase.
    EXPECT_EQ(phrase->ExecLevelID(), 2);
    // Takes the added level out again, so that the list of levels does not keep an entry for a
    // file that is about to be closed.
    main.UnRegisterLevel(fFile, 2);
}

// Cancel in the progress of a text change stops it after the selected node
// in progress: the folders changed before keep their new texts, stored.
TEST_F(ItemEditing, CancelKeepsWhatTheEarlierSelectedFoldersGot)
{
    // Two folders with one phrase each: a selected folder is the unit after which a text change
    // can be stopped.
    TCustomQozData *first = Add(fFile, dtFolder, "Cancel first");
    TCustomQozData *second = Add(fFile, dtFolder, "Cancel second");
    auto *a = static_cast<TQozPhrase *>(Add(first, dtPhrase, "a"));
    auto *b = static_cast<TQozPhrase *>(Add(second, dtPhrase, "b"));
    for (const auto &[p, text] : {std::pair{a, "abc"}, std::pair{b, "def"}}) {
        p->SetData(QLatin1String(text), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
    }
    Focus(first);
    QTreeView *tree = fWnd->PhraseViews()->DirTree();
    // Extends the selection to the second folder. The first stays in front, and the expected
    // result depends on that order.
    tree->selectionModel()->select(fWnd->PhraseViews()->DirModel().IndexOfNode(second),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Settle();
    ASSERT_EQ(fWnd->PhraseViews()->SelectedItems(fWnd->PhraseViews()->ActiveTree()).size(), 2);
    fAnswer = IDYES;
    // Handled with the first events after the change started: after the first folder.
    QTimer::singleShot(0, fWnd.get(), [this] { fWnd->StatusBar().SetCancelRequested(); });
    fWnd->NamedAction(QStringLiteral("ExtUp1"))->trigger();
    Settle();
    // The first folder was finished when the request was seen, so "abc" became "ABC"; the second
    // was not begun and keeps "def".
    EXPECT_EQ(a->GetPlainText(false), QStringLiteral("ABC"));
    EXPECT_EQ(b->GetPlainText(false), QStringLiteral("def"));
    TDBQuery *q = fFile->Query();
    q->ClearParams();
    q->SetParam(QStringLiteral("id"), a->IDStr());
    q->Open(QStringLiteral("SELECT plain FROM phrases WHERE id = :id"));
    // The stop must not undo what was done: the new text of the first phrase is in its row too.
    EXPECT_EQ(q->AsString(0), QStringLiteral("ABC"));
    q->Close();
}

// In a database the row passes its options to the selected phrases as a set. Three clicks on the
// same button lead through the answers No, No and Yes, and a change of the trigger kind follows.
TEST_F(ItemEditing, AnAutotextRowsOptionsGoToEverySelectedPhraseAfterTheQuestion)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Several");
    auto *one = static_cast<TQozData *>(Add(folder, dtPhrase, "one"));
    auto *two = static_cast<TQozData *>(Add(folder, dtPhrase, "two"));
    auto *three = static_cast<TQozData *>(Add(folder, dtPhrase, "three"));
    for (TQozData *node : {one, two, three}) {
        node->AddAutotextTrigger(node->Description() + QStringLiteral("x"), 0);
        node->SaveAllSQL(true);
    }
    // The second autotext shows later that a changed option reaches each autotext of a phrase,
    // while the change of the kind leaves only one.
    one->AddAutotextTrigger(QStringLiteral("second"), 0);
    one->SaveAllSQL(true);
    // All autotext events of the item. The pointers are fetched anew for each check, because a
    // command may replace the events.
    auto autotexts = [](TQozData *N) {
        QList<TAutotextEvent *> out;
        QList<TTriggerEvent *> events;
        EventMonitor().EventsForData(N, N->CurrentTriggerLevel(), events);
        for (TTriggerEvent *e : events)
            if (auto *a = dynamic_cast<TAutotextEvent *>(e))
                out << a;
        return out;
    };
    ASSERT_TRUE(one->IsSQL());
    // Only the question is asked: no folder-defaults dialog comes.
    SetModalRunner([](QDialog &D) {
        // A dialog that comes up here is an error in itself; it is reported by its class and
        // cancelled so the test can go on.
        ADD_FAILURE() << "dialog " << D.metaObject()->className();
        return int(mrCancel);
    });
    // The user clicks one, then two with Ctrl: the list shows two.
    Focus(one);
    TPhraseViews *v = fWnd->PhraseViews();
    QTreeView *tree = v->PhrasesTree();
    const QModelIndex idx = v->ListModel().IndexOfNode(two);
    ASSERT_TRUE(idx.isValid());
    // A real mouse click with Ctrl, at the middle of the item's row, so the selection and the
    // shown item change as they do for a user.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      tree->visualRect(idx).center());
    Settle();
    ASSERT_EQ(v->SelectedItems(v->ActiveTree()).size(), 2);
    TTriggersFrame *list = fWnd->EditorFrames()->TriggersFrame();
    // Looks the row up at each use. The list may build its rows anew after a change, and a kept
    // pointer would then be invalid.
    auto row = [list] { return dynamic_cast<TTriggerAtextSectionFrame *>(list->Section(0)); };
    ASSERT_TRUE(row());
    EXPECT_EQ(row()->AbbrevEditEx->Value(), QStringLiteral("twox"));
    EXPECT_TRUE(row()->ShowInherit());

    // No: only the shown phrase's own row changes when it is saved.
    fAnswer = IDNO;
    fQuestions.clear();
    row()->CaseAtextBtn->click();
    Settle();
    // One click, one question. The answer No leaves the other phrase alone.
    ASSERT_EQ(fQuestions.size(), 1);
    EXPECT_FALSE(autotexts(one).first()->CaseSensitive);

    // The second click takes the option off the shown row again, so the third one starts from an
    // unticked button and turns it on.
    row()->CaseAtextBtn->click();
    Settle();
    EXPECT_EQ(fQuestions.size(), 2);
    ASSERT_FALSE(row()->CaseAtextBtn->isChecked());

    // Yes: every autotext of both selected phrases takes the row's options, texts kept.
    fAnswer = IDYES;
    row()->CaseAtextBtn->click();
    Settle();
    for (TQozData *node : {one, two}) {
        SCOPED_TRACE(node->Description().toStdString());
        ASSERT_FALSE(autotexts(node).isEmpty());
        QStringList values;
        // Phrase one has two autotexts, and both must have taken the option with their texts
        // unchanged.
        for (TAutotextEvent *a : autotexts(node)) {
            EXPECT_TRUE(a->CaseSensitive);
            values << a->AValue;
        }
        EXPECT_TRUE(values.contains(node->Description() + QStringLiteral("x")));
    }
    EXPECT_EQ(autotexts(one).size(), 2);
    // The phrase that was not selected stays as it was, whatever the answer.
    EXPECT_FALSE(autotexts(three).first()->CaseSensitive);
    // The shown row was loaded again and shows what was stored.
    ASSERT_TRUE(row());
    EXPECT_TRUE(row()->CaseAtextBtn->isChecked());

    // The row turned into the phrase-start kind: each selected phrase keeps one
    // autotext, its description, in that state.
    row()->TypeCombo->setFocus();
    // Moving the focus into the row must not reduce the selection, or the change below would reach
    // only the shown phrase.
    ASSERT_EQ(v->SelectedItems(v->ActiveTree()).size(), 2) << int(v->ActiveTree());
    // One step down in the list picks the next kind of trigger, with the key a user would press.
    QTest::keyClick(row()->TypeCombo, Qt::Key_Down);
    Settle();
    for (TQozData *node : {one, two}) {
        SCOPED_TRACE(node->Description().toStdString());
        const QList<TAutotextEvent *> left = autotexts(node);
        // Phrase one drops from two autotexts to one. Its "onex" and "second" give way to the
        // description "one", and the mode 12 stands for this kind.
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left.first()->AValue, node->Description());
        EXPECT_EQ(left.first()->RightAutoCharsMode, 12);
    }
    ASSERT_EQ(autotexts(three).size(), 1);
    EXPECT_EQ(autotexts(three).first()->AValue, QStringLiteral("threex"));
}

// The options of an autotext row in a phrase file (no database, so the row
// passes single options, not its whole set): each change reaches the other
// selected items after the multiple-edit question, or the contents of the
// folder shown after the contents question, and is stored with the file.
TEST_F(ItemEditing, AnOptionOfTheAutotextRowReachesTheOtherSelectedItemsOfAPhraseFile)
{
    // Added to the running window beside its database, so the same frame now shows items that have
    // no database behind them.
    TQozFile *local = fHome.AddFile(*fWnd, QStringLiteral("Local"), QStringLiteral("frame.qzp"));
    ASSERT_TRUE(local);
    TCustomQozData *folder = Add(local, dtFolder, "Opts");
    auto *one = static_cast<TQozData *>(Add(folder, dtPhrase, "one"));
    auto *two = static_cast<TQozData *>(Add(folder, dtPhrase, "two"));
    auto *three = static_cast<TQozData *>(Add(folder, dtPhrase, "three"));
    for (TQozData *node : {one, two, three})
        node->AddAutotextTrigger(node->Description() + QStringLiteral("x"), 0);
    // The first autotext event of the item, or null when it has none; the checks test for null
    // before they use it.
    auto autotext = [](TQozData *N) -> TAutotextEvent * {
        QList<TTriggerEvent *> events;
        EventMonitor().EventsForData(N, N->CurrentTriggerLevel(), events);
        for (TTriggerEvent *e : events)
            if (auto *a = dynamic_cast<TAutotextEvent *>(e))
                return a;
        return nullptr;
    };
    Focus(one);
    TPhraseViews *v = fWnd->PhraseViews();
    QTreeView *tree = v->PhrasesTree();
    // The second phrase joins by a click with Ctrl, which may also change the item shown in the
    // editor.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      tree->visualRect(v->ListModel().IndexOfNode(two)).center());
    Settle();
    ASSERT_EQ(v->SelectedItems(TPhraseViews::ttPhrasesTree).size(), 2);
    TTriggersFrame *list = fWnd->EditorFrames()->TriggersFrame();
    auto row = [list] { return dynamic_cast<TTriggerAtextSectionFrame *>(list->Section(0)); };
    ASSERT_TRUE(row());
    // Which of the two is shown is left open. The test asks the frame and follows the other one,
    // since the shown phrase is changed by the frame itself and only the other proves that the
    // option was passed on.
    TQozData *shown = dynamic_cast<TQozData *>(fWnd->EditorFrames()->TriggersData());
    ASSERT_TRUE(shown == one || shown == two);
    TQozData *other = shown == one ? two : one;
    // False here, whereas the same call gives true for the phrases of a database. It tells which
    // of the two ways the row will use.
    ASSERT_FALSE(row()->ShowInherit());
    ASSERT_TRUE(autotext(other));

    // Cancel in the multiple-edit question: the button goes back, nothing changes.
    int asked = 0;
    // Each call adds to asked, so a missing or repeated question shows up in the count.
    SetModalRunner([&asked](QDialog &) { ++asked; return int(mrCancel); });
    row()->CaseAtextBtn->click();
    Settle();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(row()->CaseAtextBtn->isChecked());
    EXPECT_FALSE(autotext(other)->CaseSensitive);
    EXPECT_FALSE(other->CaseSensitive());

    // OK: every option chosen in the row reaches the other selected phrase,
    // never the unselected one.
    SetModalRunner([&asked](QDialog &) { ++asked; return int(mrOk); });
    // A step pairs an action on the row with a test of the result. The same test must succeed for
    // the other selected phrase and fail for the unselected one.
    struct TStep {
        const char *Name;
        std::function<void()> Do;
        std::function<bool(TQozData *, TAutotextEvent *)> Changed;
    };
    // Each test looks at the item's own field and at its autotext, because an option is kept in
    // both places. The steps build on one another: "confirm before pasting" switches the pasting
    // off, and the step for fast typing expects it to be on again.
    const TStep steps[] = {
        {"case", [&] { row()->CaseAtextBtn->click(); },
         [](TQozData *D, TAutotextEvent *A) { return D->CaseSensitive() && A->CaseSensitive; }},
        {"confirm before pasting", [&] { row()->ChooseExecMode(1); },
         [](TQozData *D, TAutotextEvent *A) { return !D->StoredAutoPaste() && !A->AutoPaste; }},
        {"on fast typing only", [&] { row()->ChooseExecMode(3); },
         [](TQozData *D, TAutotextEvent *A) {
             return D->TimingType() == 1 && A->TimingEnabled && A->TimingType == 1 && A->AutoPaste;
         }},
        {"expert: trailing character, after letters", [&] {
             // The expert dialog needs a runner that fills it in. It replaces the one that only
             // confirms, and still answers a following question with OK.
             SetModalRunner([&asked](QDialog &D) {
                 ++asked;
                 if (auto *dlg = dynamic_cast<TExpertDlg *>(&D)) {
                     dlg->RightEdit->setCurrentIndex(3);
                     dlg->RemCharCheck->setChecked(true);
                     // Called directly, because the dialog takes its fields over in this handler;
                     // the returned mrOk alone would not run it.
                     dlg->OKBtnClick();
                 }
                 return int(mrOk);
             });
             row()->ExpertItem->trigger();
         },
         [](TQozData *D, TAutotextEvent *A) {
             return D->RemoveExecChar() && D->RightAutoCharsMode() == 3 && A->RemoveExecChar &&
                    A->RightAutoCharsMode == 3;
         }},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Name);
        step.Do();
        Settle();
        ASSERT_TRUE(autotext(other));
        EXPECT_TRUE(step.Changed(other, autotext(other)));
        // The unselected phrase must fail the same test after each step.
        EXPECT_FALSE(step.Changed(three, autotext(three)));
    }
    // Custom characters before the autotext, as the frame reports them.
    QComboBox leftEdit;
    // The handler gets only the control and has to tell by its name which option changed, so a
    // bare combo box with the right name is enough here.
    leftEdit.setObjectName(QStringLiteral("LeftEdit"));
    bool canReset = false;
    fWnd->Detail().FrameCustomCharsChange(&leftEdit, QStringLiteral("#"), canReset);
    EXPECT_TRUE(canReset);
    // Mode 10 is the one for custom characters. The mode and the characters have to arrive
    // together, both in the item and in its autotext.
    EXPECT_EQ(other->LeftAutoCharsMode(), 10);
    EXPECT_EQ(other->LeftChars(), QStringLiteral("#"));
    EXPECT_EQ(autotext(other)->LeftChars(), QStringLiteral("#"));
    EXPECT_NE(three->LeftChars(), QStringLiteral("#"));

    // The folder shown alone: No leaves its phrases, Yes changes them all.
    SetModalRunner([](QDialog &) { return int(mrOk); });
    Focus(folder);
    QCheckBox caseBox;
    // The same idea as with the combo box: the name tells the handler that this box stands for the
    // case option.
    caseBox.setObjectName(QStringLiteral("CaseCheck"));
    caseBox.setChecked(false);
    fAnswer = IDNO;
    fQuestions.clear();
    fWnd->Detail().FrameCheckBoxChange(&caseBox, folder, canReset);
    EXPECT_EQ(fQuestions.size(), 1);
    // The first step had turned the option on for this phrase. After the answer No it must still
    // be on, though the box says off.
    EXPECT_TRUE(other->CaseSensitive());
    fAnswer = IDYES;
    fWnd->Detail().FrameCheckBoxChange(&caseBox, folder, canReset);
    // With Yes the folder's change reaches all three phrases, including the one that was never
    // selected.
    for (TQozData *node : {one, two, three}) {
        SCOPED_TRACE(node->Description().toStdString());
        EXPECT_FALSE(node->CaseSensitive());
        EXPECT_FALSE(autotext(node)->CaseSensitive);
    }

    // Stored: the file read again holds the changes.
    ASSERT_TRUE(local->SaveFile());
    // Copied as text before the window goes, because the item behind the pointer goes with it.
    const QString otherName = other->Description();
    fWnd.reset();
    auto again = fHome.StartWindow();
    // The same name and path in a new window, so the content can come only from the saved file.
    TQozFile *reread = fHome.AddFile(*again, QStringLiteral("Local"), QStringLiteral("frame.qzp"));
    ASSERT_TRUE(reread);
    // The test put one folder into the file, so its first child is that folder; an empty file
    // gives null and fails the assertion below.
    TCustomQozFolder *opts = reread->FirstChild() ? reread->FirstChild()->AsFolder() : nullptr;
    ASSERT_TRUE(opts);
    // The phrases are found by description, because the old pointers are of no use for the items
    // read again.
    QMap<QString, TQozData *> byName;
    for (TCustomQozData *c = opts->FirstChild(); c; c = c->NextData())
        byName[c->Description()] = dynamic_cast<TQozData *>(c);
    TQozData *stored = byName.value(otherName);
    ASSERT_TRUE(stored);
    ASSERT_TRUE(autotext(stored));
    EXPECT_TRUE(autotext(stored)->RemoveExecChar);
    EXPECT_EQ(autotext(stored)->RightAutoCharsMode, 3);
    EXPECT_EQ(autotext(stored)->LeftChars(), QStringLiteral("#"));
    ASSERT_TRUE(byName.value(QStringLiteral("three")));
    ASSERT_TRUE(autotext(byName.value(QStringLiteral("three"))));
    // The unselected phrase must come back without the option as well, so the saving has not
    // spread it.
    EXPECT_FALSE(autotext(byName.value(QStringLiteral("three")))->RemoveExecChar);
}

// The autotext options the row gives a phrase of a phrase file (its
// autotext and its own fields, as the frame changes set them) are stored with
// the file: each phrase below has one option changed, and the file read again
// gives each autotext that option and nothing else.
TEST_F(ItemEditing, TheAutotextOptionsOfAPhraseSurviveItsPhraseFile)
{
    // Set changes one option in both places that keep it, the item and its autotext event.
    struct TOption {
        const char *Name;
        std::function<void(TQozData *, TAutotextEvent *)> Set;
    };
    // An assignment inside the argument sets both places at once: A gets true and D is given the
    // same value. Where a mode decides the value, as with SetExecMode(1), the event is changed
    // first and the item takes over what came out.
    const TOption options[] = {
        {"case",
         [](TQozData *D, TAutotextEvent *A) { D->SetCaseSensitive(A->CaseSensitive = true); }},
        {"trailing character removed",
         [](TQozData *D, TAutotextEvent *A) { D->SetRemoveExecChar(A->RemoveExecChar = true); }},
        {"confirmed before pasting",
         [](TQozData *D, TAutotextEvent *A) {
             A->SetExecMode(1);
             D->SetAutoPaste(A->AutoPaste);
         }},
        {"typed autotext kept",
         [](TQozData *D, TAutotextEvent *A) { D->SetReplaceAutotext(A->ReplaceAutotext = false); }},
        {"after letters, as a whole word",
         [](TQozData *D, TAutotextEvent *A) {
             A->LeftAutoCharsMode = 3;
             A->RightAutoCharsMode = 0;
             D->SetLeftAutoCharsMode(3);
             D->SetRightAutoCharsMode(0);
         }},
        {"own characters on both sides, control characters too",
         [](TQozData *D, TAutotextEvent *A) {
             A->LeftAutoCharsMode = A->RightAutoCharsMode = 10;
             A->SetLeftChars(QStringLiteral("#<\t"));
             A->SetRightChars(QStringLiteral("&;\r\n"));
             D->SetLeftAutoCharsMode(10);
             D->SetLeftChars(A->LeftChars());
             D->SetRightAutoCharsMode(10);
             D->SetRightChars(A->RightChars());
         }},
        {"on fast typing only",
         [](TQozData *D, TAutotextEvent *A) {
             A->TimingEnabled = true;
             A->TimingType = 1;
             A->AutoPaste = true;
             D->SetTimingType(1);
         }},
    };
    // The first autotext event of the item, or null if there is none.
    const auto autotext = [](TQozData *N) -> TAutotextEvent * {
        QList<TTriggerEvent *> events;
        EventMonitor().EventsForData(N, N->CurrentTriggerLevel(), events);
        for (TTriggerEvent *e : events)
            if (auto *a = dynamic_cast<TAutotextEvent *>(e))
                return a;
        return nullptr;
    };
    // Puts the options of an autotext into one line of text, so a single comparison covers the
    // whole set and a failure prints what differs. A missing autotext has a text of its own and
    // cannot crash the test.
    const auto optionsOf = [](const TAutotextEvent *A) {
        if (!A)
            return QStringLiteral("no autotext");
        return QStringLiteral(
                   "case %1, removed %2, paste %3, replace %4, before %5 \"%6\", after %7 \"%8\", "
                   "timing %9 %10")
            .arg(A->CaseSensitive)
            .arg(A->RemoveExecChar)
            .arg(A->AutoPaste)
            .arg(A->ReplaceAutotext)
            .arg(A->LeftAutoCharsMode)
            .arg(QString::fromLatin1(A->LeftChars().toUtf8().toPercentEncoding(" #<&;")))
            .arg(A->RightAutoCharsMode)
            .arg(QString::fromLatin1(A->RightChars().toUtf8().toPercentEncoding(" #<&;")))
            .arg(A->TimingEnabled)
            .arg(A->TimingType);
    };
    TQozFile *local = fHome.AddFile(*fWnd, QStringLiteral("Local"), QStringLiteral("options.qzp"));
    ASSERT_TRUE(local);
    TCustomQozFolder *folder = Add(local, dtFolder, "Opts")->AsFolder();
    auto *plain = static_cast<TQozData *>(Add(folder, dtPhrase, "untouched"));
    // A phrase nobody changes. Its options are the standard that the others have to differ from,
    // and it must come back with the same ones.
    plain->AddAutotextTrigger(QStringLiteral("plainx"), 0);
    const QString standard = optionsOf(autotext(plain));
    QMap<QString, QString> expected{{plain->Description(), standard}};
    for (const TOption &o : options) {
        auto *p = static_cast<TQozData *>(folder->InsertNew(
            folder->LastChild(), dtPhrase, QLatin1String(o.Name), QString(), false));
        // The size of the map serves as a counter: it holds one entry before the loop, so the
        // autotexts are "abbr1x", "abbr2x" and so on, each used once.
        p->AddAutotextTrigger(QStringLiteral("abbr%1x").arg(expected.size()), 0);
        ASSERT_TRUE(autotext(p));
        o.Set(p, autotext(p));
        // The event was changed directly, without the frame that normally reports it, so the
        // change is announced to the item by hand.
        p->SetTriggersModified(true);
        expected[p->Description()] = optionsOf(autotext(p));
        // An option that equals the standard could get lost in the file without being noticed, so
        // each one must make a difference first.
        ASSERT_NE(expected[p->Description()], standard) << o.Name;
    }
    ASSERT_TRUE(local->SaveFile());
    // The old window has to go first, so the new one reads the file from disk and shares nothing
    // with the items above.
    fWnd.reset();
    auto again = fHome.StartWindow();
    TQozFile *reread =
        fHome.AddFile(*again, QStringLiteral("Local"), QStringLiteral("options.qzp"));
    ASSERT_TRUE(reread);
    TCustomQozFolder *opts = reread->FirstChild() ? reread->FirstChild()->AsFolder() : nullptr;
    ASSERT_TRUE(opts);
    QMap<QString, QString> stored;
    for (TCustomQozData *c = opts->FirstChild(); c; c = c->NextData())
        if (auto *d = dynamic_cast<TQozData *>(c))
            stored[d->Description()] = optionsOf(autotext(d));
    // Goes through the expected entries, so a phrase that is missing gives an empty text and fails
    // under its own name.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(stored.value(it.key()).toStdString(), it.value().toStdString());
    }
    // Catches the opposite: a phrase in the file that nobody had put there.
    EXPECT_EQ(stored.size(), expected.size());
}

// Entering a text of the shown item leaves it alone selected.
TEST_F(ItemEditing, EnteringTheEditorOfTheShownItemLeavesItAloneSelected)
{
    // Clicking into a text of the shown item narrows the selection to that item. The program
    // moving the focus to the same place must not do so.
    TCustomQozData *folder = Add(fFile, dtFolder, "Typed");
    TCustomQozData *one = Add(folder, dtPhrase, "one");
    TCustomQozData *two = Add(folder, dtPhrase, "two");
    Focus(one);
    TPhraseViews *v = fWnd->PhraseViews();
    v->PhrasesTree()->selectionModel()->select(v->ListModel().IndexOfNode(two),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(v->SelectedItems(TPhraseViews::ttPhrasesTree).size(), 2);
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    // Noted before the focus moves, since the item left over at the end must be the one that was
    // shown, whichever of the two it is.
    TCustomQozData *shown = frame->curData;
    fWnd->activateWindow();
    // The focus events this test is about are delivered properly only in an active window, so it
    // waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWnd.get()));
    // The program moving the focus there is no editing.
    frame->DescEdit->setFocus();
    Settle();
    EXPECT_EQ(v->SelectedItems(TPhraseViews::ttPhrasesTree).size(), 2);
    // The user clicking into the description is.
    v->PhrasesTree()->setFocus();
    Settle();
    QTest::mouseClick(frame->DescEdit, Qt::LeftButton);
    Settle();
    const QList<TCustomQozData *> left = v->SelectedItems(TPhraseViews::ttPhrasesTree);
    // Ends the test if the number is wrong, because the first entry is read next.
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first(), shown);
    EXPECT_EQ(frame->curData, shown);
}

// A database that hides a folder from the signed-in user (someone else's,
// with no right given to the user) says so, for the folder, the folders
// above it and the file, and in the status bar after loading.
TEST_F(ItemEditing, AFolderHiddenFromTheUserIsFoundFromAboveIt)
{
    // The statements below write to the database directly and the test is meant for the local
    // file, so this is checked at the start.
    ASSERT_TRUE(fFile->IsSQLite());
    // "Below" lies in "Open", and "Beside" lies next to "Open". Only "Below" will be hidden, so
    // the notice has to travel up through "Open" to the file and must not appear for "Beside".
    auto *open = static_cast<TCustomQozFolder *>(Add(fFile, dtFolder, "Open"));
    auto *below = static_cast<TCustomQozFolder *>(Add(open, dtFolder, "Below"));
    auto *beside = static_cast<TCustomQozFolder *>(Add(fFile, dtFolder, "Beside"));
    // The rows must exist before their owner is changed by a statement.
    for (TCustomQozData *d : {static_cast<TCustomQozData *>(open), static_cast<TCustomQozData *>(below),
                              static_cast<TCustomQozData *>(beside)})
        d->SaveAllSQL(false);
    // The state before the change. Without this a check that answers true for everything would go
    // unnoticed until the last case.
    EXPECT_FALSE(fWnd->ItemCommands().HasNoReadPermsissions(fFile));
    EXPECT_FALSE(fWnd->ItemCommands().HasNoReadPermsissions(open));
    TDBQuery *q = fFile->Query();
    ASSERT_TRUE(q);
    // Another user owns the folder below.
    q->ClearParams();
    // The owner is stored as the number of a user, so the other user needs a row first; its number
    // is looked up in the next statement.
    ASSERT_TRUE(q->ExecSQL(QStringLiteral("INSERT INTO users (value) VALUES ('someone else')")));
    q->ClearParams();
    q->SetParam(QStringLiteral("id"), below->GetIDStrNoReg());
    ASSERT_TRUE(q->ExecSQL(QStringLiteral(
        "UPDATE data SET owner = (SELECT uid FROM users WHERE value = 'someone else') WHERE id = :id")));
    // And no right given to anybody.
    for (const char *table : {"datausers", "datadomains", "dataworkgroups"}) {
        q->ClearParams();
        q->SetParam(QStringLiteral("id"), below->GetIDStrNoReg());
        ASSERT_TRUE(q->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(QLatin1String(table))));
    }
    // Ends the open transaction, so the changed rows are settled before the rights are looked up.
    CommitIfActive(*q);
    struct {
        TCustomQozData *Item;
        bool Hidden;
    } const cases[] = {{below, true}, {open, true}, {fFile, true}, {beside, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Item->Description().toStdString());
        EXPECT_EQ(fWnd->ItemCommands().HasNoReadPermsissions(c.Item), c.Hidden);
    }
    // Loaded, the file shows the notice.
    ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().Events.OnEndLoad);
    // The handler that follows the loading is called directly; the file itself stays loaded, so
    // the items above remain valid.
    fWnd->PhraseFiles()->MainFile().Events.OnEndLoad(fFile);
    Settle();
    fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                      QStringLiteral("/bvx_window_read_notice.png"));
    // The notice says what is wrong, in the language in use.
    EXPECT_TRUE(
        fWnd->StatusBar().StatusBarText().contains(QStringLiteral(
            "Some folders of this file are hidden from you: you have no right to read them.")) ||
        fWnd->StatusBar().StatusBarText().contains(
            QStringLiteral("Einige Ordner dieser Datei sind für Sie ausgeblendet: Sie haben kein "
                           "Leserecht für sie.")))
        << fWnd->StatusBar().StatusBarText().toStdString();
}

// ---- links ---------------------------------------------------------------------

TEST_F(ItemEditing, LinkMakesALinkToEachSelectedItemAfterTheFirst)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Linked");
    TCustomQozData *target = Add(folder, dtPhrase, "target");
    TCustomQozData *next = Add(folder, dtPhrase, "next");
    Focus(target);
    fWnd->NamedAction(QStringLiteral("NewPhraseLinkAct"))->trigger();
    Settle();
    // Null if nothing follows, and the old neighbour if no link was made; the two assertions tell
    // these failures apart.
    TCustomQozData *link = target->NextData();
    ASSERT_TRUE(link);
    ASSERT_NE(link, next);
    EXPECT_TRUE(link->IsLink());
    EXPECT_EQ(link->LinkData(), target);
    EXPECT_EQ(link->NextData(), next);
    // A link is not linked again.
    Focus(link);
    // The number of items stays the same when the selected item is itself a link.
    const int count = folder->AsFolder()->Count();
    fWnd->NamedAction(QStringLiteral("NewPhraseLinkAct"))->trigger();
    EXPECT_EQ(folder->AsFolder()->Count(), count);
}

// The output of a folder refers to each phrase by path, and a phrase without an autotext is given
// one that begins with "##" and its name. One phrase has none and the other has "sec", so both
// ways are seen.
TEST_F(ItemEditing, OutputWithADelimiterNamesEachPhraseAndGivesItAHiddenAbbreviation)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "History");
    auto *first = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "first"));
    auto *second = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "second"));
    // The output has exactly two parts, so the sub-folder must have been left out.
    Add(folder, dtFolder, "not a phrase");
    second->AddDefaultAutotextTriggerWithText(QStringLiteral("sec"));
    const QString text = fWnd->PopupCommands().DelimitedFolderText(folder, QStringLiteral(","));
    // The delimiter stands only between the parts, not after the last one.
    EXPECT_EQ(text, QStringLiteral("{#insert -id ") + first->GetUniqueDataPath() + QStringLiteral("},{#insert -id ") +
                        second->GetUniqueDataPath() + u'}');
    QStringList autotexts;
    for (const TriggerEntry &e : first->GetTriggersForSearch())
        autotexts << e.settings.AValue;
    // One and only one was added. The rest of the text after "##first_" is not fixed, so only the
    // start is compared.
    ASSERT_EQ(autotexts.size(), 1);
    EXPECT_TRUE(autotexts[0].startsWith(QStringLiteral("##first_"))) << autotexts[0].toStdString();
    // It stays: a second output keeps the same abbreviation.
    fWnd->PopupCommands().DelimitedFolderText(folder, QString());
    // After the second output both phrases still have a single trigger: nothing was added to
    // "first" again, and "sec" was enough for "second" both times.
    EXPECT_EQ(first->GetTriggersForSearch().size(), 1u);
    EXPECT_EQ(second->GetTriggersForSearch().size(), 1u);
}

// Makes several links in one pass and checks the order twice, in the folder's list in memory and
// in the stored positions.
TEST_F(ItemEditing, LinksOfADatabaseInOnePassStandWhereTheFirstTargetStood)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Block");
    // The places in this list are used below: 0 is x, 1 to 3 are a, b and c, and 4 is y.
    QList<TCustomQozData *> all;
    for (const char *n : {"x", "a", "b", "c", "y"}) {
        TCustomQozData *p = Add(folder, dtPhrase, n);
        p->SaveAllSQL(true);
        all << p;
    }
    // The new phrases are written out first, because the links are made in the database and need
    // the rows of their targets.
    ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AcceptChanges());
    // The folder's children in order, a link written as "L" and the description of its target, so
    // "La" is a link to a. A link without a target would be a bare "L".
    auto names = [](TCustomQozData *F) {
        QStringList list;
        for (TCustomQozData *c = F->AsFolder()->FirstChild(); c; c = c->NextData())
            list << (c->IsLink() ? QStringLiteral("L") + (c->LinkData() ? c->LinkData()->Description() : QString())
                                 : c->Description());
        return list.join(u',');
    };
    const QList<TCustomQozData *> targets{all[1], all[2], all[3]};
    // The links take the place of the first target as a block: x stays in front, then come the
    // three links, then a, b, c and y. The result of the call is the number of links made.
    EXPECT_EQ(fWnd->NewItems().CreateLinksSQL(fFile, 1, nullptr, nullptr, &targets), 3);
    EXPECT_EQ(names(folder), QStringLiteral("x,La,Lb,Lc,a,b,c,y"));
    // Into another folder without After: at its top, in order.
    TCustomQozData *into = Add(fFile, dtFolder, "Into");
    Add(into, dtPhrase, "z")->SaveAllSQL(true);
    ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AcceptChanges());
    // The first and the last item, which are not neighbours; their links still have to stand side
    // by side in the other folder.
    const QList<TCustomQozData *> two{all[0], all[4]};
    EXPECT_EQ(fWnd->NewItems().CreateLinksSQL(fFile, 1, nullptr, into, &two), 2);
    EXPECT_EQ(names(into), QStringLiteral("Lx,Ly,z"));
    // The database holds the same order, the links pointing at their targets.
    TDBQuery *q = fFile->Query2();
    ASSERT_TRUE(q);
    // For a link the row has the value 2 in atexttype and the id of the target in allowedapps,
    // which is why these two columns are read. The order comes from pos, the stored position.
    q->SetSQL(QStringLiteral("SELECT \"desc\", atexttype, allowedapps FROM data WHERE pid = :pid ORDER BY pos"));
    q->SetParam(QStringLiteral("pid"), folder->IDStr());
    q->Open();
    QStringList rows;
    // Writes a link as "La>a": the stored description and then the target found by its id. A link
    // to anything else would show a "?".
    for (; !q->Eof(); q->Next())
        rows << (q->AsInteger(1) == 2 ? QStringLiteral("L") + q->AsString(0) + u'>' +
                                            (q->AsString(2) == all[1]->IDStr()   ? QStringLiteral("a")
                                             : q->AsString(2) == all[2]->IDStr() ? QStringLiteral("b")
                                             : q->AsString(2) == all[3]->IDStr() ? QStringLiteral("c")
                                                                                 : QStringLiteral("?"))
                                      : q->AsString(0));
    q->Close();
    EXPECT_EQ(rows.join(u','), QStringLiteral("x,La>a,Lb>b,Lc>c,a,b,c,y"));
}

// The frame changes the shown phrase by itself and reports it; the calls here are those reports,
// so the checks look at the other phrases.
TEST_F(ItemEditing, TagsChangedInTheFrameReachTheOtherSelectedPhrasesAfterTheQuestion)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Tagged");
    auto *one = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "one"));
    auto *two = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "two"));
    auto *three = static_cast<TQozPhrase *>(Add(folder, dtPhrase, "three"));
    Focus(one);
    TPhraseViews *v = fWnd->PhraseViews();
    // Both are added to the selection explicitly; "one" is already in it after Focus, and
    // selecting it again does no harm.
    for (TQozPhrase *p : {one, two})
        v->PhrasesTree()->selectionModel()->select(v->ListModel().IndexOfNode(p),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(v->SelectedItems(TPhraseViews::ttPhrasesTree).size(), 2);
    // Cancel: the others keep their tags.
    SetModalRunner([](QDialog &) { return int(mrCancel); });
    // The same call is made twice, first with a cancelled question and then with a confirmed one,
    // so only the answer makes the difference.
    fWnd->Detail().FrameAddTags(one, {QStringLiteral("urgent")});
    EXPECT_FALSE(two->Tags().contains(QStringLiteral("urgent")));
    // OK: the other selected phrase gets it, the unselected one does not.
    SetModalRunner([](QDialog &) { return int(mrOk); });
    fWnd->Detail().FrameAddTags(one, {QStringLiteral("urgent")});
    EXPECT_TRUE(two->Tags().contains(QStringLiteral("urgent")));
    EXPECT_FALSE(three->Tags().contains(QStringLiteral("urgent")));
    // The removal takes the same way to the other phrase as the adding.
    fWnd->Detail().FrameDeleteTag(one, QStringLiteral("urgent"));
    EXPECT_FALSE(two->Tags().contains(QStringLiteral("urgent")));
    // One phrase alone: the frame changes it itself, nothing is asked.
    Focus(three);
    // With a single selected phrase there is nobody to pass the tag on to, so the question must
    // not be asked.
    int asked = 0;
    SetModalRunner([&asked](QDialog &) { ++asked; return int(mrOk); });
    fWnd->Detail().FrameAddTags(three, {QStringLiteral("solo")});
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(two->Tags().contains(QStringLiteral("solo")));
}

// ---- comments ------------------------------------------------------------------

TEST_F(ItemEditing, TheCommentPanelShowsForDatabaseItemsAndEnterStoresAComment)
{
    auto *phrase = static_cast<TQozPhrase *>(Add(fFile, dtPhrase, "Discussed"));
    phrase->SetData(QStringLiteral("text"), {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->SaveAllSQL(true);
    // A comment is attached to a stored item, so the phrase is written out before the panel is
    // used.
    ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AcceptChanges());
    Focus(phrase);
    EXPECT_TRUE(fWnd->Detail().ComPanel->isHidden());
    // Checking the action is what a click in the menu does; the panel appears only with the option
    // on and a database item selected.
    fWnd->NamedAction(QStringLiteral("ShowComsAct"))->setChecked(true);
    Settle();
    ASSERT_FALSE(fWnd->Detail().ComPanel->isHidden());
    EXPECT_EQ(fWnd->Detail().CommentsList->LastComData(), phrase);
    // The list may already hold entries, for instance the current version, so the new comment is
    // looked for at this place and not at 0.
    const int before = fWnd->Detail().CommentsList->Model().rowCount();
    QTest::mouseClick(fWnd->Detail().AddComPaintBox, Qt::LeftButton);
    ASSERT_FALSE(fWnd->Detail().ComMemo->isHidden());
    // Typed with blanks on both sides, which must be gone in the stored comment.
    QTest::keyClicks(fWnd->Detail().ComMemo, QStringLiteral("  looks good  "));
    QTest::keyClick(fWnd->Detail().ComMemo, Qt::Key_Return);
    EXPECT_TRUE(fWnd->Detail().ComMemo->isHidden());
    // An assertion, because the entry at the place "before" is read next and would not exist
    // otherwise.
    ASSERT_EQ(fWnd->Detail().CommentsList->Model().rowCount(), before + 1);
    EXPECT_EQ(fWnd->Detail().CommentsList->Model().Entry(before).Text, QStringLiteral("looks good"));
    // Stored: a new load finds it.
    fWnd->Detail().CommentsList->LoadComments(phrase);
    // The list is loaded anew from the database and searched as a whole, as the comment need not
    // come back at the same place.
    bool found = false;
    for (int i = 0; i < fWnd->Detail().CommentsList->Model().rowCount(); ++i)
        found = found || fWnd->Detail().CommentsList->Model().Entry(i).Text == QStringLiteral("looks good");
    EXPECT_TRUE(found);
    // Escape closes the field without storing; the setting is kept.
    fWnd->Detail().AddCommentActExecute();
    QTest::keyClicks(fWnd->Detail().ComMemo, QStringLiteral("draft"));
    // Escape hides the field like Return does, but the number of entries must stay at the one
    // comment stored before.
    QTest::keyClick(fWnd->Detail().ComMemo, Qt::Key_Escape);
    EXPECT_TRUE(fWnd->Detail().ComMemo->isHidden());
    EXPECT_EQ(fWnd->Detail().CommentsList->Model().rowCount(), before + 1);
    EXPECT_TRUE(fWnd->Settings().Bool(QStringLiteral("UI"), QStringLiteral("ShowComments")));
    // A folder of the file has no panel... a file node neither.
    Focus(fFile);
    // The option is still on; the panel goes because a file is selected, not because it was
    // switched off.
    EXPECT_TRUE(fWnd->Detail().ComPanel->isHidden());
}

} // namespace

namespace
{

// The ribbon's colour gallery offers the tree menu's palette; a colour
// chosen there goes to the selected item and is stored.
TEST_F(ItemEditing, TheRibbonsColourGalleryColoursTheSelectedItem)
{
    // The phrase is written out before it is coloured, so it is an ordinary stored item.
    auto *phrase = static_cast<TQozPhrase *>(Add(fFile, dtPhrase, "Coloured"));
    ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AcceptChanges());
    Focus(phrase);
    QToolButton *button = nullptr;
    // The gallery has no accessor, so its button is found through the name of its action among the
    // tool buttons of the window.
    for (QToolButton *b : fWnd->findChildren<QToolButton *>())
        if (b->defaultAction() &&
            b->defaultAction()->objectName() == QLatin1String("ColorSelectItem"))
            button = b;
    ASSERT_NE(button, nullptr) << "the gallery stands in the ribbon";
    QAction *gallery = button->defaultAction();
    // The gallery is enabled by the focused item, so the states are refreshed after the selection.
    fWnd->ActionStates().UpdateMenuStatesFocused();
    EXPECT_TRUE(gallery->isEnabled());
    ASSERT_NE(gallery->menu(), nullptr);
    gallery->trigger();
    // Gives the menu the chance to appear before its visibility is tested.
    QCoreApplication::processEvents();
    QMenu *palette = gallery->menu();
    EXPECT_TRUE(palette->isVisible());
    // The name of an entry holds its colour as hexadecimal digits: "ColorFF0000" is the one that
    // gives 0xFF0000.
    QAction *red = palette->findChild<QAction *>(QStringLiteral("ColorFF0000"));
    ASSERT_NE(red, nullptr);
    red->trigger();
    palette->hide();
    EXPECT_EQ(phrase->Color(), 0xFF0000u);
    // "None" of the gallery takes the colour off again.
    palette->findChild<QAction *>(QStringLiteral("None1"))->trigger();
    // No colour is kept as the value with all bits set, not as 0, which would be black.
    EXPECT_EQ(phrase->Color(), 0xFFFFFFFFu);
}

// The comments list's menu steps from the focused entry to the stored
// version before or after it, and offers each step while there is one.
TEST_F(ItemEditing, TheCommentMenuStepsThroughTheStoredVersionsAroundTheFocusedEntry)
{
    auto *phrase = static_cast<TQozPhrase *>(Add(fFile, dtPhrase, "Versioned"));
    phrase->SetData(QStringLiteral("text"), {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->SaveAllSQL(true);
    ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AcceptChanges());
    Focus(phrase);
    fWnd->NamedAction(QStringLiteral("ShowComsAct"))->setChecked(true);
    Settle();
    ASSERT_FALSE(fWnd->Detail().ComPanel->isHidden());
    // Makes an entry for the list without the database. A version carries its number in HID and
    // the current one has -1; a comment has HID 0 and a CID.
    const auto entry = [](bool Comment, int HID, const char *Text) {
        ComListData d;
        d.IsComment = Comment;
        d.IsCurrentUser = true;
        d.HID = HID;
        d.CID = Comment ? 1 : 0;
        d.Text = QString::fromLatin1(Text);
        return d;
    };
    // Rows: the current version, a comment, a version, a comment, a version.
    fWnd->Detail().CommentsList->Model().SetEntries(
        {entry(false, -1, "current"), entry(true, 0, "first note"), entry(false, 5, "fifth"),
         entry(true, 0, "second note"), entry(false, 3, "third")});
    // The two steps are actions of the window and not of the list, so they are fetched by name and
    // kept for the whole test.
    QAction *prev = fWnd->NamedAction(QStringLiteral("PrevHistoryAct"));
    QAction *next = fWnd->NamedAction(QStringLiteral("NextHistoryAct"));
    // Sends the event a right click would cause. The actions get their state when the menu opens,
    // so the test opens it again before each look at them.
    const auto openMenu = [&] {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5),
                            fWnd->Detail().CommentsList->viewport()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(fWnd->Detail().CommentsList->viewport(), &e);
        QCoreApplication::processEvents();
        return fWnd->Detail().ComPopup->isVisible();
    };
    const auto focused = [&] { return fWnd->Detail().CommentsList->currentIndex().row(); };
    // Starts on row 1, a comment between two versions, where a step in either direction is
    // possible.
    fWnd->Detail().CommentsList->setCurrentIndex(fWnd->Detail().CommentsList->Model().index(1));
    struct Step {
        QAction *Act;
        int FocusedAfter;
        bool PrevAfter, NextAfter;
    };
    // The versions stand in the rows 0, 2 and 4. From row 1 "next" leads to 2 and then past the
    // comment in 3 to 4, where it ends; "prev" goes back to 2 and then to 0, where nothing comes
    // before.
    const Step steps[] = {{next, 2, true, true},
                          {next, 4, true, false},
                          {prev, 2, true, true},
                          {prev, 0, false, true}};
    ASSERT_TRUE(openMenu());
    EXPECT_TRUE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    for (const Step &s : steps) {
        SCOPED_TRACE(s.FocusedAfter);
        s.Act->trigger();
        fWnd->Detail().ComPopup->hide();
        EXPECT_EQ(focused(), s.FocusedAfter);
        // The step has to move the selection along with the focus, leaving just the one row
        // selected.
        EXPECT_EQ(fWnd->Detail().CommentsList->selectionModel()->selectedRows(),
                  QModelIndexList{fWnd->Detail().CommentsList->Model().index(s.FocusedAfter)});
        ASSERT_TRUE(openMenu());
        // Checked after the menu was opened again; the state from before the step would say
        // nothing about the new row.
        EXPECT_EQ(prev->isEnabled(), s.PrevAfter);
        EXPECT_EQ(next->isEnabled(), s.NextAfter);
    }
    fWnd->Detail().ComPopup->hide();
    // No entry focused: no step.
    fWnd->Detail().CommentsList->setCurrentIndex(QModelIndex());
    ASSERT_TRUE(openMenu());
    // With no row focused there is no starting point, so both steps are off although the list has
    // versions.
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    fWnd->Detail().ComPopup->hide();
}

// Runs in three parts: the normal mode, in which the test entry does nothing, then a window
// started with "-hidden" that answers for typed user names, and last the plain copy of its
// database.
TEST_F(ItemEditing, HiddenModeTestsAccessForATypedUserAndWritesAPlainCopyOfTheDatabase)
{
    // Only the hidden mode offers the test.
    {
        // Searched among the window's direct children only, where the action itself hangs.
        QAction *a =
            fWnd->findChild<QAction *>(QStringLiteral("CanReadItem"), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(a);
        // Neither a dialog nor a message may appear, so both ways of asking are watched.
        bool asked = false;
        SetModalRunner([&](QDialog &) {
            asked = true;
            return int(mrOk);
        });
        fQuestions.clear();
        a->trigger();
        EXPECT_FALSE(asked);
        EXPECT_TRUE(fQuestions.isEmpty());
        SetModalRunner({});
    }
    // The old window goes before the new one is built, as both use the same home; the pointer to
    // the file is fetched again below.
    fWnd.reset();
    fWnd = std::make_unique<TqozMWnd4>(fHome.Options({QStringLiteral("-hidden")}));
    fWnd->AskUser = [](const QString &) { return false; };
    fWnd->ShowMessage = [](const QString &) {};
    fWnd->FormCreate();
    fWnd->WMWindowReady();
    fWnd->show();
    fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    auto *folder = dynamic_cast<TCustomQozFolder *>(Add(fFile, dtFolder, "Team"));
    // The second half is evaluated only if the folder was made, so a failed cast ends in the
    // assertion and not in a crash.
    ASSERT_TRUE(folder && folder->Permissions());
    Focus(folder);
    // The commands work on the current item of the folder tree, so this makes sure that it is the
    // folder with the lists.
    ASSERT_EQ(fWnd->PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree), folder);
    // Lists that keep the signed-in user out too: only the typed user counts.
    folder->Permissions()->SetOwner(QStringLiteral("owner"));
    // The separate list for writing is switched on first; ann and bob may read, but only ann may
    // write.
    folder->Permissions()->SetAccessWritesEnabled(true);
    folder->Permissions()->SetReadUsers(QStringLiteral("ann,bob"));
    folder->Permissions()->SetWriteUsers(QStringLiteral("ann"));
    // The tree menu shows the entries.
    {
        QAction *decrypt = fWnd->findChild<QAction *>(QStringLiteral("Decrypt1"));
        ASSERT_TRUE(decrypt);
        // The menu is reached through the action, as one of the objects it has been added to, so
        // an action in no menu at all must fail here.
        ASSERT_FALSE(decrypt->associatedObjects().isEmpty());
        QMenu *tree = nullptr;
        for (QObject *o : decrypt->associatedObjects())
            if (auto *m = qobject_cast<QMenu *>(o);
                m && m->objectName() == QLatin1String("TreePopup"))
                tree = m;
        ASSERT_TRUE(tree);
        // Lets the menu set the visibility of its entries without being opened.
        emit tree->aboutToShow();
        EXPECT_TRUE(decrypt->isVisible());
        auto *test = tree->findChild<QMenu *>(QStringLiteral("AccessTestMenu"));
        ASSERT_TRUE(test);
        EXPECT_TRUE(test->menuAction()->isVisible());
    }
    // bob gets Yes for reading and No for writing, so the two lists are kept apart; carl is in
    // neither of them and is refused.
    const struct {
        const char *action;
        const char *user;
        const char *answer;
    } cases[] = {
        {"CanReadItem", "bob", "Yes"},
        {"CanWriteItem", "ann", "Yes"},
        {"CanWriteItem", "bob", "No"},
        {"CanReadItem", "carl", "No"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.user);
        SetModalRunner([&](QDialog &D) {
            auto *dlg = dynamic_cast<TPermTest *>(&D);
            if (!dlg)
                return int(mrCancel);
            dlg->show();
            // The name is typed into the dialog's field while it is shown, as a user would do it.
            QTest::keyClicks(dlg->Edit1, QString::fromLatin1(c.user));
            return int(mrOk);
        });
        fQuestions.clear();
        QAction *a = fWnd->findChild<QAction *>(QLatin1String(c.action));
        ASSERT_TRUE(a);
        a->trigger();
        // Compares the whole list, so exactly one message with exactly this answer must have come.
        EXPECT_EQ(fQuestions, QStringList{QString::fromLatin1(c.answer)});
    }
    // "Decrypt": a copy beside the database that opens without any key,
    // for the owner's eyes only.
    ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AcceptChanges());
    const QFileInfo db(fFile->GetCurrentFile(false));
    // The copy is named after the database: a file "x.qozdb" would give "x_plain.qozdb" in the
    // same folder.
    const QString plain =
        db.absoluteDir().filePath(db.completeBaseName() + QStringLiteral("_plain.qozdb"));
    // A copy left over from before would satisfy the checks below without the command having done
    // anything.
    ASSERT_FALSE(QFileInfo::exists(plain));
    QAction *decrypt = fWnd->findChild<QAction *>(QStringLiteral("Decrypt1"));
    ASSERT_TRUE(decrypt);
    decrypt->trigger();
    QFile copy(plain);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << plain.toStdString();
    // A plain SQLite file begins with these readable words, while in an encrypted one the first
    // bytes are not readable. That tells the two apart without opening the database.
    EXPECT_TRUE(copy.read(16).startsWith("SQLite format 3"));
    // Keeps only the three named rights of others from the file's permissions; the result must be
    // empty, so none of them is granted.
    EXPECT_EQ(copy.permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    copy.close();
}

} // namespace
