// The Format commands of the trees' menu in the real main window (offscreen,
// a new user's phrase database): which phrases change, what they hold
// afterwards, and that only the way to plain text asks first.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/window_home.h"

#include "dialogs/small_dialogs.h"
#include "editors/phrase_frame.h"
#include "foundation/system_shell.h"
#include "integrations/docx_text.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_menus.h"
#include "phrasedata/phrase.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"
#include "ui/dialog_windows.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Each test runs against a newly prepared home and its own main window. The usual path is Phrase
// to store an item, Select to mark it in the tree as a user would, then
// NamedAction(...)->trigger(). Modal dialogs don't wait for input: the runner installed in SetUp
// notes them in fAsked and returns fAnswer, so a test clears fAsked and sets fAnswer before it
// triggers a command.
class FormatCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs. It
        // copes with a window that was never made, because resetting an empty unique_ptr does
        // nothing.
        ASSERT_TRUE(fHome.Prepare());
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fHome.TwoTrees(*fWnd);
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        // The returned number serves as the dialog's modal result. The lambda holds this, so it
        // has to be taken out again before the fixture is destroyed.
        SetModalRunner([this](QDialog &d) {
            fAsked << d.objectName();
            // The question of the preset: Yes or No.
            auto *m = qobject_cast<TExMsgForm *>(&d);
            // isHidden reports a button's own hidden state, while isVisible would also require the
            // dialog itself to be on screen. A dialog of another class casts to null and makes the
            // flag false. Only the last dialog counts, so the flag is read together with the
            // number of entries in fAsked.
            fQuestionYesNo = m && !m->Button(TQozDlgButton(dbYes))->isHidden() &&
                             !m->Button(TQozDlgButton(dbNo))->isHidden() &&
                             m->Button(TQozDlgButton(dbOK))->isHidden();
            return fAnswer;
        });
    }
    void TearDown() override
    {
        // The runner goes first because it points at this fixture. The window goes next, while
        // fHome still exists. The log isn't part of the fixture, so without the last line its
        // active state would carry over into the next test.
        SetModalRunner({});
        fWnd.reset();
        Log.SetActive(false);
    }
    // Stores a phrase whose three contents are given independently of Mode, so the caller must
    // pass the one that fits. In these tests 0 is plain text, 1 formatted text (Rtf) and 3 a web
    // page (Html), while 4 appears only as the result of the Word command. Text is passed in all
    // of them.
    TQozPhrase *Phrase(TCustomQozData *Folder, const char *Name, const QString &Text,
                       const QByteArray &Rtf, const QString &Html, int Mode)
    {
        auto *p = static_cast<TQozPhrase *>(test::AddItem(Folder, dtPhrase, Name));
        p->SetData(Text, Rtf, false, false, {}, {}, nullptr, nullptr, Html);
        p->SetViewMode(Mode);
        p->SaveAllSQL(false);
        return p;
    }
    // Items must hold at least one entry, since the first is taken unconditionally. A failing
    // ASSERT leaves only this helper and not the calling test, so later failures in a test may
    // have their cause here.
    void Select(const QList<TCustomQozData *> &Items)
    {
        test::SettleEvents();
        // Items created just before the call have to be in the models by the time IndexOfNode
        // looks them up below.
        fWnd->PhraseViews()->DirModel().Flush();
        fWnd->PhraseViews()->ListModel().Flush();
        // The first as the user clicks it (its folder is listed), the others with Ctrl.
        TPhraseViews *v = fWnd->PhraseViews();
        ASSERT_EQ(v->SelectDataNode(Items.first(), true, true, false),
                  int(TPhraseViews::ttPhrasesTree));
        // With a single item mid(1) is empty and the loop does nothing. The items have to be in
        // the same listed folder as the first, otherwise the index is invalid.
        for (TCustomQozData *item : Items.mid(1)) {
            const QModelIndex idx = v->ListModel().IndexOfNode(item);
            ASSERT_TRUE(idx.isValid());
            // Select without Clear keeps the rows already chosen, as a Ctrl click does. Rows
            // extends the choice over all columns.
            v->PhrasesTree()->selectionModel()->select(idx, QItemSelectionModel::Select |
                                                                QItemSelectionModel::Rows);
        }
        // The rows were added through the selection model directly, so the change is announced by
        // hand. LastFocusTree is set by hand too, so it doesn't depend on a focus event reaching
        // the offscreen window.
        v->DoChangeSelection(TPhraseViews::ttPhrasesTree);
        v->PhrasesTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttPhrasesTree;
        test::SettleEvents();
    }
    // Formatted text in one font.
    static QByteArray RtfIn(const QString &Family, int Size, const QString &Text)
    {
        RichDocument doc;
        QTextCharFormat f;
        f.setFontFamilies({Family});
        f.setFontPointSize(Size);
        // The style has to be current before the text goes in, because InsertText takes no format
        // of its own.
        doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(f));
        doc.InsertText(Text);
        return WriteRTF(doc);
    }
    // The font of a phrase's first character, as "family size".
    static QString FontOf(TQozPhrase *P)
    {
        RichDocument doc;
        // Text that can't be loaded gives an empty string, which equals none of the expected
        // fonts, so a broken conversion shows up as a failed comparison.
        if (!LoadRichText(doc, P->RichText(), P->NewRichFormat()))
            return {};
        QTextCursor c(doc.Document());
        // A cursor's charFormat describes the character before it, so the cursor steps over the
        // first character before asking.
        c.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat f = c.charFormat();
        // The size is a floating-point value and is rounded to keep the comparison exact: mono
        // text at 20 points gives "DejaVu Sans Mono 20".
        return f.fontFamilies().toStringList().value(0) + u' ' +
               QString::number(qRound(f.fontPointSize()));
    }
    static QString RtfText(const QByteArray &Rtf)
    {
        RichDocument doc;
        // Unreadable RTF gives an empty string, which differs from every text the tests expect.
        return ReadRTF(doc, Rtf).Ok ? doc.Document()->toPlainText() : QString();
    }

    // Declared before fWnd so that it is destroyed after it, which matters if the window is still
    // alive when the fixture goes.
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    // Obtained from the window's PhraseFiles and not deleted here, so it must not be used once
    // fWnd has been reset.
    TQozFile *fFile = nullptr;
    QStringList fAsked;
    bool fQuestionYesNo = false;
    int fAnswer = mrYes;
};

// Runs each command on a phrase of the given mode with a subfolder selected beside it, then checks
// the mode, the text and which stored form is left. The folder is shared by all cases, so items
// with the same name pile up in it; the checks go through the pointers p and sub and not through
// names.
TEST_F(FormatCommands, PlainAsksFirstFormattedDoesNotAndEachTakesOnlyItsPhrases)
{
    RichDocument bold;
    bold.InsertText(QStringLiteral("Bold words"));
    const QByteArray rtf = WriteRTF(bold);
    struct Case {
        const char *name;
        const char *action;
        int answer;
        int mode; // of the phrase before
        int modeAfter;
        QString textAfter; // plain text afterwards
        // Number of dialogs expected. It is 1 for the way to plain text whatever the answer, and 0
        // for the way to formatted text.
        int questions;
    };
    const Case cases[] = {
        {"formatted to plain, Yes", "FormatPlainItem", mrYes, 1, 0, QStringLiteral("Bold words"),
         1},
        {"formatted to plain, No: unchanged", "FormatPlainItem", mrNo, 1, 1,
         QStringLiteral("Bold words"), 1},
        {"web page to plain: text without markup", "FormatPlainItem", mrYes, 3, 0,
         QStringLiteral("Hello world"), 1},
        {"plain to formatted: no question", "FormatRTFItem", mrYes, 0, 1,
         QStringLiteral("Line one\nLine two"), 0},
        {"web page to formatted", "FormatRTFItem", mrYes, 3, 1, QStringLiteral("Hello world"), 0},
        {"formatted to formatted: nothing to do", "FormatRTFItem", mrYes, 1, 1,
         QStringLiteral("Bold words"), 0},
    };
    TCustomQozData *folder = test::AddItem(fFile, dtFolder, "Formats");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fAsked.clear();
        fAnswer = c.answer;
        TQozPhrase *p = nullptr;
        if (c.mode == 1)
            p = Phrase(folder, "f", QStringLiteral("Bold words"), rtf, {}, 1);
        else if (c.mode == 3)
            p = Phrase(folder, "h", QStringLiteral("Hello world"), {},
                       QStringLiteral("<p>Hello <b>world</b></p>"), 3);
        else
            p = Phrase(folder, "p", QStringLiteral("Line one\nLine two"), {}, {}, 0);
        // A second selected item that is no phrase is left alone.
        TCustomQozData *sub = test::AddItem(folder, dtFolder, "sub");
        // The phrase comes first because Select clicks the first item and adds the rest to it.
        Select({p, sub});
        fWnd->NamedAction(QLatin1String(c.action))->trigger();
        test::SettleEvents();
        EXPECT_EQ(fAsked.size(), c.questions) << fAsked.join(u',').toStdString();
        // The flag keeps its value from an earlier dialog, so it is only looked at when this case
        // should have asked.
        if (c.questions)
            EXPECT_TRUE(fQuestionYesNo);
        EXPECT_EQ(p->ViewMode(), c.modeAfter);
        // Line ends are brought to a single newline first, so the comparison depends on the lines
        // and not on how their ends are stored.
        EXPECT_EQ(p->GetPlainText(false).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                  c.textAfter);
        // The stored formatted text has to agree with the mode. After the answer No the mode stays
        // 1, so the RTF must still read "Bold words"; in mode 0 no formatted text may be left
        // behind.
        if (c.modeAfter == 1)
            EXPECT_EQ(RtfText(p->RichText()).replace(u'\u2029', u'\n'), c.textAfter);
        else
            EXPECT_TRUE(p->RichText().isEmpty());
        // Only the way from web page to plain text requires the HTML to be gone. The case from web
        // page to formatted text makes no demand on it.
        if (c.modeAfter == 0 && c.mode == 3)
            EXPECT_TRUE(p->HTMLText().isEmpty());
        EXPECT_TRUE(sub->IsFolder());
    }
    // The menu of the trees offers both.
    QMenu *menu = fWnd->TreeMenus()->TreePopup()->findChild<QMenu *>(QStringLiteral("FormatMenu"));
    // Fatal, because the loop below dereferences the menu.
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            entries << a->objectName();
    // String lists compare position by position, so this fixes the order of the entries as well as
    // their names. Separators were left out above.
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("FormatPlainItem"), QStringLiteral("FormatRTFItem"),
                           QStringLiteral("FormatWordItem"), QStringLiteral("ChangeFormatAct"), QStringLiteral("ConvertToRTFAct"),
                           QStringLiteral("RemFormatAct")}));
    // ... while a phrase is selected; for folders alone only the new fonts.
    TCustomQozData *onlyFolder = test::AddItem(folder, dtFolder, "only");
    // Held as the base type on purpose: the braced list in the loop below needs both pairs to have
    // the same type, and a TQozPhrase pointer would make them differ.
    TCustomQozData *phrase = Phrase(folder, "x", QStringLiteral("x"), {}, {}, 0);
    for (const auto &[item, forPhrases] : {std::pair{onlyFolder, false}, std::pair{phrase, true}}) {
        Select({item});
        // BeforePopup sets the visibility from the current selection, so it has to come after
        // Select. The submenu itself stays visible for a folder because ChangeFormatAct still
        // applies there.
        fWnd->TreeMenus()->BeforePopup();
        EXPECT_TRUE(menu->menuAction()->isVisible()) << item->Description().toStdString();
        EXPECT_EQ(fWnd->NamedAction(QStringLiteral("FormatRTFItem"))->isVisible(), forPhrases);
        EXPECT_EQ(fWnd->NamedAction(QStringLiteral("FormatPlainItem"))->isVisible(), forPhrases);
        EXPECT_TRUE(fWnd->NamedAction(QStringLiteral("ChangeFormatAct"))->isVisible());
    }
}

TEST_F(FormatCommands, WordDocumentFormatEmbedsTheDocumentAfterAYes)
{
    TCustomQozData *folder = test::AddItem(fFile, dtFolder, "Documents");
    // OfficeProgram hands out a reference to a setting that outlives this test, so the old value
    // is kept and put back before anything can skip or convert.
    const QString saved = OfficeProgram();
    // Without the office program the command is not offered.
    OfficeProgram() = QStringLiteral("/nonexistent/soffice");
    Select({Phrase(folder, "none", QStringLiteral("x"), {}, {}, 0)});
    fWnd->TreeMenus()->BeforePopup();
    EXPECT_FALSE(fWnd->NamedAction(QStringLiteral("FormatWordItem"))->isVisible());
    OfficeProgram() = saved;
    // The skip comes after the first check, so the hidden command is tested even on a machine
    // without the office program.
    if (!OfficeProgramFound())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    // Each answer gets its own phrase, so the refused attempt can't influence the accepted one.
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        fAsked.clear();
        fAnswer = answer;
        TQozPhrase *p = Phrase(folder, "doc", QStringLiteral("Line one\nLine two"), {}, {}, 0);
        Select({p});
        fWnd->TreeMenus()->BeforePopup();
        QAction *word = fWnd->NamedAction(QStringLiteral("FormatWordItem"));
        ASSERT_TRUE(word->isVisible());
        word->trigger();
        test::SettleEvents();
        EXPECT_EQ(fAsked.size(), 1);
        EXPECT_TRUE(fQuestionYesNo);
        // A refusal must leave the phrase in plain mode without any embedded document.
        if (answer == mrNo) {
            EXPECT_EQ(p->ViewMode(), 0);
            EXPECT_TRUE(p->OLEStream().isEmpty());
            continue;
        }
        EXPECT_EQ(p->ViewMode(), 4);
        EXPECT_EQ(p->GetPlainText(false).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                  QStringLiteral("Line one\nLine two"));
        const QByteArray stream = p->OLEStream();
        // These four bytes open a ZIP archive, which is the container of a docx file. The check is
        // fatal because reading the text back makes no sense without it.
        ASSERT_TRUE(stream.startsWith("PK\x03\x04"));
        const QString file = dir.filePath(QStringLiteral("embedded.docx"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stream);
        // Closing writes out buffered bytes, so the reader below finds the complete document.
        f.close();
        QString text, error;
        ASSERT_TRUE(GetWordDocText(file, text, error)) << error.toStdString();
        // In this text form every paragraph ends with a carriage return, the last one included, so
        // two lines give two of them.
        EXPECT_EQ(text, QStringLiteral("Line one\rLine two\r"));
    }
}

// Fills in the font dialog through the modal runner and compares the fonts afterwards. The
// selected folder holds one phrase in the font to replace, one in another font, one plain phrase,
// and a subfolder with a second match.
TEST_F(FormatCommands, ChangeFormattingReplacesAFontInTheFolderAndItsSubfoldersWhenAsked)
{
    TCustomQozData *top = test::AddItem(fFile, dtFolder, "Top");
    const QString serif = QStringLiteral("DejaVu Serif"), sans = QStringLiteral("DejaVu Sans"),
                  mono = QStringLiteral("DejaVu Sans Mono");
    const struct {
        bool Subfolders, Locked;
        // Fonts expected afterwards in the form FontOf returns. Without subfolders "direct" goes
        // from "DejaVu Serif 12" to "DejaVu Sans Mono 20" while "deeper" stays; with them both
        // change and the count is 2.
        QString Direct, OtherFont, Deeper;
        int Count;
        const char *Message;
    } cases[] = {
        // Only the folder's own phrases, the phrase in the other font left alone.
        {false, false, mono + QStringLiteral(" 20"), sans + QStringLiteral(" 12"),
         serif + QStringLiteral(" 12"), 1, "1 phrase was changed."},
        {true, false, mono + QStringLiteral(" 20"), sans + QStringLiteral(" 12"),
         mono + QStringLiteral(" 20"), 2, "2 phrases were changed."},
        // A file that may not be changed: nothing changes, an error says why.
        {true, true, serif + QStringLiteral(" 12"), sans + QStringLiteral(" 12"),
         serif + QStringLiteral(" 12"), 0, "locked"},
    };
    for (const auto &c : cases) {
        // Every case gets its own "Letters" folder, so phrases changed by an earlier case are
        // outside the selection and can't distort the count.
        TCustomQozData *folder = test::AddItem(top, dtFolder, "Letters");
        TQozPhrase *direct = Phrase(folder, "direct", QStringLiteral("Dear"),
                                    RtfIn(serif, 12, QStringLiteral("Dear")), {}, 1);
        TQozPhrase *other = Phrase(folder, "other", QStringLiteral("Bye"),
                                   RtfIn(sans, 12, QStringLiteral("Bye")), {}, 1);
        TQozPhrase *plain = Phrase(folder, "plain", QStringLiteral("plain"), {}, {}, 0);
        TCustomQozData *sub = test::AddItem(folder, dtFolder, "deeper");
        TQozPhrase *deeper = Phrase(sub, "deeper", QStringLiteral("Deep"),
                                    RtfIn(serif, 12, QStringLiteral("Deep")), {}, 1);
        Select({folder});
        // Locked only after the items have been stored and selected, so the lock affects the
        // command and not the preparation.
        fFile->SetReadOnly(c.Locked);
        bool boxShown = false;
        // Takes the place of the runner from SetUp. A dialog of another kind is cancelled and
        // leaves boxShown false, which the check after the command then reports.
        SetModalRunner([&](QDialog &D) {
            auto *dlg = qobject_cast<TChangeFontDlg *>(&D);
            if (!dlg)
                return int(mrCancel);
            // isVisibleTo asks whether the box would show if the dialog did, so the answer doesn't
            // depend on the dialog being on screen.
            boxShown = dlg->RecurseCheck->isVisibleTo(dlg);
            dlg->OrigFontCombo->setCurrentText(serif);
            dlg->NewFontCombo->setCurrentText(mono);
            dlg->NewSizeEdit->setText(QStringLiteral("20"));
            dlg->RecurseCheck->setChecked(c.Subfolders);
            return int(mrOk);
        });
        QStringList messages;
        fWnd->ShowMessage = [&](const QString &Text) { messages << Text; };
        fWnd->NamedAction(QStringLiteral("ChangeFormatAct"))->trigger();
        test::SettleEvents();
        // Unlocked at once, because the next case adds items to the same file.
        fFile->SetReadOnly(false);
        EXPECT_TRUE(boxShown) << "the folder has a subfolder";
        EXPECT_EQ(FontOf(direct), c.Direct);
        EXPECT_EQ(FontOf(other), c.OtherFont);
        EXPECT_EQ(FontOf(deeper), c.Deeper);
        // A plain phrase has no font to replace; it must neither turn into a formatted one nor be
        // counted.
        EXPECT_EQ(plain->ViewMode(), 0);
        EXPECT_TRUE(plain->RichText().isEmpty());
        EXPECT_EQ(direct->GetPlainText(false), QStringLiteral("Dear"));
        // Exactly one message is due, whether the command succeeded or was refused. The check is
        // fatal because first() needs an entry.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QLatin1String(c.Message)))
            << messages.first().toStdString();
        // The log uses the plural for every number, so the first case looks for "Formatting
        // changed: 1 phrases" although the message says "1 phrase was changed."
        if (!c.Locked)
            EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(
                QStringLiteral("Formatting changed: %1 phrases").arg(c.Count)));
    }
    // The last runner refers to local variables by reference, so it is removed before they go out
    // of scope.
    SetModalRunner({});
}

// Text typed in the editor is still newer than the stored "old" when the command runs. If the
// command converted the stored text without saving first, the phrase would come out as "old" and
// the typing would be lost.
TEST_F(FormatCommands, ThePhraseBeingEditedIsSavedFirstAndShownInItsNewForm)
{
    TCustomQozData *folder = test::AddItem(fFile, dtFolder, "Edited");
    TQozPhrase *p = Phrase(folder, "e", QStringLiteral("old"), {}, {}, 0);
    Select({p});
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    // Selecting the phrase must have loaded it into the editor, otherwise the replacement below
    // would go to something else.
    ASSERT_EQ(frame->curData, p);
    frame->ReplacePhraseText(QStringLiteral("typed before"));
    fWnd->NamedAction(QStringLiteral("FormatRTFItem"))->trigger();
    test::SettleEvents();
    EXPECT_EQ(p->ViewMode(), 1);
    EXPECT_EQ(p->GetPlainText(false), QStringLiteral("typed before"));
    // The conversion must not make the editor lose its phrase or move to another one.
    EXPECT_EQ(frame->curData, p);
    // The picture goes to the directory named by the environment variable, or into the test's own
    // home when that is unset. Whether it could be saved isn't checked.
    const QString shot = QDir(qEnvironmentVariable("BVX_SHOT_DIR", fHome.Home.path()))
                             .filePath(QStringLiteral("format_rtf.png"));
    fWnd->grab().save(shot);
}

} // namespace
