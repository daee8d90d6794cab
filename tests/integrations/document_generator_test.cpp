// The document generator's window over a real phrase tree: picking phrases
// by ticks, selection and search with its buttons, and the macro text OK
// gives for the target application or a file; saved selections, the output
// file and its word-processor template, the preview and the keys.
#include "integrations/document_generator.h"
#include "integrations/preview_document.h"

#include "foundation/system_shell.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasedata/test_doubles.h"
#include "phrasefiles/global_variables.h"
#include "ui/dialog_windows.h"
#include "ui/ole_container.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QMimeData>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// MatchRecursive is needed because the phrases are rows below their folders' rows. Gives the first
// match, or null when no row has exactly this text, so a caller that uses the row at once relies
// on the fixture's names.
QTreeWidgetItem *Node(QTreeWidget *Tree, const QString &Text)
{
    const QList<QTreeWidgetItem *> found = Tree->findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Builds the macro text expected for one phrase: its data path as the id and its description
// turned into a variable name. Both come from the program's own functions, so the tests check the
// macro's shape and not how paths or names are written.
QString Insert(TCustomQozData *P)
{
    return QStringLiteral("{#insert -id ") + P->GetUniqueDataPath() + QStringLiteral(" -variablename ") +
           TGlobalVariable::PrepareVariableName(P->Description()) + u'}';
}

// Gives each test a shown window over the same small tree: Letters with about us, abc terms and
// closing, then Other with xylophone. The tests count on these names and their order, for instance
// when a search for "ab" must find two phrases.
class DocumentGenerator : public ::testing::Test
{
protected:
    // The tree is complete and the lookup hooks are in place before the window gets its data.
    void SetUp() override
    {
        letters = t.Folder(t.file, QStringLiteral("Letters"));
        p1 = t.Phrase(letters, QStringLiteral("about us"), QStringLiteral("one"));
        p2 = t.Phrase(letters, QStringLiteral("abc terms"), QStringLiteral("two"));
        p3 = t.Phrase(letters, QStringLiteral("closing"), QStringLiteral("three"));
        other = t.Folder(t.file, QStringLiteral("Other"));
        p4 = t.Phrase(other, QStringLiteral("xylophone"), QStringLiteral("four"));
        // Phrases are found again by their path and their autotext as the
        // window's lookups do.
        DataPathHook() = [this](const QString &Path, bool) { return Find([&](TCustomQozData *D) {
                                                               return D->GetUniqueDataPath() == Path; }); };
        // At most one phrase is added, and List stays as it was when no autotext matches. That is
        // how a saved selection can name a phrase that is gone.
        DataAutotextHook() = [this](std::vector<TCustomQozData *> &List, const QString &Text) {
            if (TCustomQozData *d = Find([&](TCustomQozData *D) {
                    // Nodes that are no TQozData, and so have no autotext to compare, give null
                    // here and are passed over.
                    auto *q = dynamic_cast<TQozData *>(D);
                    return q && q->FirstAutotext() == Text;
                }))
                List.push_back(d);
        };
        WindowFactory().Register<TInputExDlg>([] { return std::make_unique<TInputExDlg>(); });
        dlg.SetDataList({t.file});
        dlg.show();
    }
    // The hooks hold this fixture, and a runner or sink left by a test refers to that test's
    // locals, so none may outlive the test. GoogleTest also runs this after a failed ASSERT has
    // left the test body early.
    void TearDown() override
    {
        DataPathHook() = {};
        DataAutotextHook() = {};
        SetModalRunner({});
        SetMessageSink({});
        WindowFactory().Unregister<TInputExDlg>();
    }
    // Searches depth first and tests a folder before what is in it. Without In it starts at the
    // children of t.file; t.file itself is never tested.
    TCustomQozData *Find(const std::function<bool(TCustomQozData *)> &Match, TCustomQozFolder *In = nullptr)
    {
        TCustomQozFolder *f = In ? In : t.file;
        for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
            if (Match(c))
                return c;
            // A link can match itself, but it is not entered.
            if (TCustomQozFolder *sub = c->IsLink() ? nullptr : c->AsFolder())
                if (TCustomQozData *d = Find(Match, sub))
                    return d;
        }
        return nullptr;
    }
    // Selects the phrase rows named, then clicks Add.
    void AddByClick(const QStringList &Names)
    {
        // While a search is on, its results are rows of a tree of their own, so the selection has
        // to be made in the tree the window currently works with.
        QTreeWidget *tree = dlg.Filtered() ? dlg.FilterTree : dlg.SourceTree;
        tree->clearSelection();
        for (const QString &n : Names) {
            QTreeWidgetItem *node = Node(tree, n);
            // A failed ASSERT leaves just this helper and the calling test goes on, so the tests
            // also check what was picked afterwards.
            ASSERT_TRUE(node) << n.toStdString();
            node->setSelected(true);
        }
        // A disabled button would swallow the click, and the failure would show up only later as a
        // missing phrase.
        ASSERT_TRUE(dlg.AddBtn->isEnabled());
        QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
    }
    // Keeps the order of the picked list, so a comparison with it checks the order as well as the
    // content.
    QStringList PickedNames() const
    {
        QStringList names;
        for (TCustomQozData *d : dlg.Picked())
            names << d->Description();
        return names;
    }

    // Declared before the window and therefore destroyed after it: the window goes away while the
    // phrases it shows still exist.
    TreeFixture t;
    TDocMan dlg;
    TQozFolder *letters = nullptr, *other = nullptr;
    TQozPhrase *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = nullptr;
};

TEST_F(DocumentGenerator, TheMacroTextOfThePickedPhrases)
{
    AddByClick({QStringLiteral("about us"), QStringLiteral("abc terms")});
    ASSERT_EQ(dlg.Picked().size(), 2);
    struct TCase {
        const char *Name;
        QString Separator;
        bool ToFile;
        // Extra goes into the macro as it stands, just before the closing brace, so it brings its
        // own leading blank.
        QString Template, Extra;
        QString Want;
    };
    // The insert macros without a separator follow each other directly, in the order picked.
    const QString two = Insert(p1) + Insert(p2);
    const TCase cases[] = {
        {"to the application", QString(), false, QString(), QString(), two},
        {"with a separator", QStringLiteral("\r"), false, QString(), QString(), Insert(p1) + u'\r' + Insert(p2)},
        {"to a file", QString(), true, QString(), QString(),
         QStringLiteral("{#output -source ") + two + QStringLiteral(" -target /tmp/out.docx}")},
        {"to a file with a template and options", QString(), true, QStringLiteral("/t/a.dotx"),
         QStringLiteral(" -open"),
         QStringLiteral("{#output -source ") + two +
             QStringLiteral(" -target /tmp/out.docx -filetemplate /t/a.dotx -open}")},
    };
    // All cases share one window and its two picked phrases, so each sets every field again and
    // nothing is left over from the case before.
    for (const TCase &c : cases) {
        dlg.Separator = c.Separator;
        dlg.saveToFile = c.ToFile;
        // Set even for the cases that don't write a file: a target name alone must not bring in
        // the output macro.
        dlg.TargetFile = QStringLiteral("/tmp/out.docx");
        dlg.TemplateFile = c.Template;
        dlg.addOutParam = c.Extra;
        EXPECT_EQ(dlg.GetTemplate(), c.Want) << c.Name;
    }
    // The settings of the last case still hold, so the two insert macros are counted inside an
    // output macro.
    EXPECT_EQ(dlg.GetTemplate().count(QLatin1String("{#insert ")), 2);
    // The pictures go to the folder named by the environment variable, or else to the fixture's
    // temporary folder.
    const QString shots = qEnvironmentVariable("BVX_TEST_SHOTS", t.temp.path());
    QDir().mkpath(shots);
    EXPECT_TRUE(dlg.grab().save(shots + QStringLiteral("/document-generator.png")));
    // Three phrases with a separator: p1, sep, p2, sep, p3.
    AddByClick({QStringLiteral("closing")});
    // The template and the extra options of the last case are still set. With saveToFile off they
    // must not appear in the text.
    dlg.saveToFile = false;
    dlg.Separator = QStringLiteral("--");
    EXPECT_EQ(dlg.GetTemplate(), Insert(p1) + QStringLiteral("--") + Insert(p2) + QStringLiteral("--") + Insert(p3));
}

TEST_F(DocumentGenerator, TickedNodesWinOverTheSelectionAndAreCleared)
{
    QTreeWidgetItem *folder = Node(dlg.SourceTree, QStringLiteral("Letters"));
    ASSERT_TRUE(folder);
    // Set on the item instead of clicked; the window has to pass the tick on to the folder's
    // phrases by itself.
    folder->setCheckState(0, Qt::Checked);
    // The folder's tick went to its phrases.
    EXPECT_EQ(Node(dlg.SourceTree, QStringLiteral("closing"))->checkState(0), Qt::Checked);
    // A selection outside the ticked folder. Were it added along with the ticks, xylophone would
    // be a fourth name below.
    Node(dlg.SourceTree, QStringLiteral("xylophone"))->setSelected(true);
    QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
    // The ticked folder stands for its phrases in tree order and is no entry itself.
    EXPECT_EQ(PickedNames(), (QStringList{"about us", "abc terms", "closing"}));
    // The folder's own tick must go too, or the next Add would take the same phrases again.
    for (const char *n : {"Letters", "about us", "abc terms", "closing"})
        EXPECT_EQ(Node(dlg.SourceTree, QLatin1String(n))->checkState(0), Qt::Unchecked) << n;
    // Removing the selected entry of the list.
    dlg.DestTree->clearSelection();
    // Row 1 is abc terms, the middle one of the three.
    dlg.DestTree->item(1)->setSelected(true);
    QTest::mouseClick(dlg.DelBtn, Qt::LeftButton);
    EXPECT_EQ(PickedNames(), (QStringList{"about us", "closing"}));
    // Two phrases are left, so OK stays available after the removal.
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
}

TEST_F(DocumentGenerator, ALongerSearchNarrowsAnotherOneReplaces)
{
    dlg.Filter(QStringLiteral("ab"));
    ASSERT_TRUE(dlg.Filtered());
    // "ab" is in about us and abc terms. The hits are top-level rows, without their folders.
    ASSERT_EQ(dlg.FilterTree->topLevelItemCount(), 2);
    // Kept to compare addresses after the next search. It is never dereferenced, so the check
    // holds even if the row were deleted.
    QTreeWidgetItem *kept = Node(dlg.FilterTree, QStringLiteral("abc terms"));
    dlg.Filter(QStringLiteral("abc"));
    ASSERT_EQ(dlg.FilterTree->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.FilterTree->topLevelItem(0), kept) << "narrowed, not searched again";
    // "x" does not continue "abc", so narrowing the one row left would find nothing; the whole
    // tree has to be searched again.
    dlg.Filter(QStringLiteral("x"));
    ASSERT_EQ(dlg.FilterTree->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.FilterTree->topLevelItem(0)->text(0), QStringLiteral("xylophone"));
    AddByClick({QStringLiteral("xylophone")});
    // A row of the result tree leads to the same phrase as its row in the source tree, so the
    // macro carries p4's own path.
    EXPECT_EQ(dlg.GetTemplate(), Insert(p4));
    // Nothing found: the whole tree shows again.
    dlg.Filter(QStringLiteral("no such phrase"));
    // An empty result does not leave an empty list behind; the window drops the filter instead.
    EXPECT_FALSE(dlg.Filtered());
    EXPECT_TRUE(dlg.SourceTree->isVisible());
    // The search box filters after a pause in typing.
    QTest::keyClicks(dlg.FindEdit, QStringLiteral("clos"));
    // The keys are sent without a wait and no event loop has run since, so the pause can't have
    // ended yet.
    EXPECT_FALSE(dlg.Filtered());
    // qWaitFor keeps handling events, which lets the pause run out, and gives up after three
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.Filtered(); }, 3000));
    EXPECT_EQ(dlg.FilterTree->topLevelItem(0)->text(0), QStringLiteral("closing"));
}

TEST_F(DocumentGenerator, OKNeedsAPhraseAndCancelGivesUp)
{
    // Nothing is picked yet.
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    AddByClick({QStringLiteral("closing")});
    ASSERT_TRUE(dlg.OKBtn->isEnabled());
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    // The window was opened with show(), so there is no return value of exec() to look at and
    // result() tells how it ended.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // OK has closed the window; it must be visible again for the Cancel button to be clicked.
    dlg.show();
    QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(DocumentGenerator, ASelectionIsSavedAppliedAgainAndDeleted)
{
    TQozFolder *saved = t.Folder(t.file, QStringLiteral("Saved selections"));
    ASSERT_TRUE(t.Trash());
    // The older selection below names this phrase by "clz" and not by its path, so the autotext
    // has to exist before the selection is read.
    p3->AddDefaultAutotextTriggerWithText(QStringLiteral("clz"));
    ASSERT_EQ(p3->FirstAutotext(), QStringLiteral("clz"));
    // An older selection: one phrase by its id, one by its autotext, two
    // that are gone.
    TQozPhrase *older = t.Phrase(saved, QStringLiteral("older"),
                                 Insert(p4) + QStringLiteral("text {#insert clz -variablename closing}") +
                                     QStringLiteral("{#insert -id no/such/phrase}{#insert nosuchautotext}"));
    TDocMan gen;
    // The folder the saved selections are listed from and new ones are stored in. It is set before
    // the window gets its data and is shown.
    gen.TemplateTarget = saved;
    gen.SetDataList({t.file});
    gen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gen));
    ASSERT_TRUE(gen.TemplateCombo->isVisible());
    // One entry for no selection and one for "older".
    ASSERT_EQ(gen.TemplateCombo->count(), 2);
    EXPECT_EQ(gen.TemplateCombo->currentIndex(), 0) << "the entry without a saved selection comes first";
    EXPECT_EQ(gen.DestTree->count(), 0);
    // With nothing picked there is nothing to save.
    EXPECT_FALSE(gen.SaveBtn->isEnabled());
    // Choosing the older selection with the keyboard picks its phrases.
    gen.TemplateCombo->setFocus();
    // From entry 0 the key moves to entry 1. A real key press takes the way a user's choice takes,
    // unlike setting the index in code.
    QTest::keyClick(gen.TemplateCombo, Qt::Key_Down);
    EXPECT_EQ(gen.TemplateCombo->currentText(), QStringLiteral("older"));
    QStringList names;
    for (TCustomQozData *d : gen.Picked())
        names << d->Description();
    EXPECT_EQ(names, (QStringList{"xylophone", "closing"}));

    // Saving asks for a name; without one nothing is kept.
    QString answer;
    // The runner below holds answer and asked by reference, so the loop can change the reply
    // between clicks without setting a new runner.
    int asked = 0;
    SetModalRunner([&](QDialog &D) {
        auto *input = dynamic_cast<TInputExDlg *>(&D);
        // A dialog other than the name prompt is cancelled at once, so the test never waits for
        // input.
        if (!input)
            return int(mrCancel);
        ++asked;
        input->Edit->setText(answer);
        return int(mrOk);
    });
    struct TCase {
        const char *Name;
        QString Answer;
        bool Kept;
    };
    const TCase cases[] = {
        {"empty name", QString(), false},
        {"only blanks", QStringLiteral("   "), false},
        {"a name", QStringLiteral("Two letters"), true},
    };
    for (const TCase &c : cases) {
        // Counted anew in each pass because the folder grows with the last case.
        const int before = saved->Count();
        answer = c.Answer;
        // A refused name must leave the selection unsaved but the button usable for the next try.
        ASSERT_TRUE(gen.SaveBtn->isEnabled()) << c.Name;
        QTest::mouseClick(gen.SaveBtn, Qt::LeftButton);
        EXPECT_EQ(saved->Count(), before + (c.Kept ? 1 : 0)) << c.Name;
    }
    // All three clicks reached the prompt, so the empty and blank names were turned down after it
    // and not before.
    EXPECT_EQ(asked, 3);
    // A new selection is appended, so it is the folder's last child.
    auto *kept = dynamic_cast<TQozPhrase *>(saved->LastChild());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Description(), QStringLiteral("Two letters"));
    // Made from the picked phrases and not from the text of "older": neither the word "text" nor
    // the two dead macros are carried over.
    EXPECT_EQ(kept->GetPlainText(false), Insert(p4) + Insert(p3)) << "the insert macros without an output macro";
    EXPECT_EQ(gen.TemplateCombo->currentText(), QStringLiteral("Two letters"));
    const QString shots = qEnvironmentVariable("BVX_TEST_SHOTS", t.temp.path());
    QDir().mkpath(shots);
    EXPECT_TRUE(gen.grab().save(shots + QStringLiteral("/document-generator-saved-selection.png")));

    // A new window offered the saved selection first picks it at once.
    {
        // A scope of its own, so this second window is gone before a selection is deleted below.
        TDocMan again;
        again.TemplateTarget = saved;
        again.DefTemplate = kept;
        again.SetDataList({t.file});
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        // The default takes the first place although it was stored after "older", and there is no
        // entry for no selection.
        ASSERT_EQ(again.TemplateCombo->count(), 2) << "no entry without a selection besides a default";
        EXPECT_EQ(again.TemplateCombo->itemText(0), QStringLiteral("Two letters"));
        EXPECT_EQ(again.TemplateCombo->itemText(1), QStringLiteral("older"));
        // No key or click was needed: the default's phrases are already picked when the window
        // appears.
        EXPECT_EQ(again.GetTemplate(), Insert(p4) + Insert(p3));
    }

    // Delete on a saved selection asks; No keeps it, Yes deletes it.
    gen.TemplateCombo->setCurrentIndex(1);
    // The list now holds the entry for no selection, "older" and "Two letters", in that order.
    ASSERT_EQ(gen.TemplateCombo->currentText(), QStringLiteral("older"));
    // No has to come first, since after Yes the entry is no longer there to be asked about.
    for (const int reply : {int(IDNO), int(IDYES)}) {
        QString question;
        SetMessageSink([&](QWidget *, const QString &Text, const QString &, int Flags) {
            question = Text;
            EXPECT_TRUE(Flags & MB_DEFBUTTON2) << "No is the default answer";
            return reply;
        });
        gen.TemplateCombo->setFocus();
        QTest::keyClick(gen.TemplateCombo, Qt::Key_Delete);
        // Built through the same translation lookup as the window's question, so the test doesn't
        // depend on the language in use.
        EXPECT_EQ(question, TranslateStrOr(2353, "Delete the saved selection %s?").replace(QLatin1String("%s"),
                                                                                         QLatin1String("older")));
        bool inFolder = false;
        // Compares addresses without touching older, which may have left the folder by now.
        for (TCustomQozData *c = saved->FirstChild(); c; c = c->NextData())
            inFolder = inFolder || c == older;
        EXPECT_EQ(inFolder, reply == IDNO);
        EXPECT_EQ(gen.TemplateCombo->findText(QStringLiteral("older")) >= 0, reply == IDNO);
    }
    // After the deletion the list falls back to the entry for no selection.
    EXPECT_EQ(gen.TemplateCombo->currentIndex(), 0);
}

TEST_F(DocumentGenerator, OutputToAFileAsksForItsNameWhenNoneIsGiven)
{
    const QString folder = t.temp.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString chosen = QDir(folder).filePath(QStringLiteral("letter.docx"));
    struct TCase {
        const char *Name;
        bool ToFile;      // saveToFile set by the caller
        QString Target;   // TargetFile set by the caller
        bool ByFileBtn;   // SaveFileBtn clicked instead of OK
        bool Pick;        // the save dialog gives a name
        bool Asked;
        int Result;
        QString File;
    };
    // A target that is an existing folder counts as no name, so the dialog still asks. In the last
    // case the caller wants no file, yet the button turns the result into an output macro.
    const TCase cases[] = {
        {"a file named", true, QStringLiteral("/tmp/named.docx"), false, true, false, QDialog::Accepted,
         QStringLiteral("/tmp/named.docx")},
        {"no file named", true, QString(), false, true, true, QDialog::Accepted, chosen},
        {"a folder named", true, folder, false, true, true, QDialog::Accepted, chosen},
        {"the dialog cancelled", true, QString(), false, false, true, QDialog::Rejected, QString()},
        {"to a file by its button", false, QString(), true, true, true, QDialog::Accepted, chosen},
    };
    // A new window for each case, because the result and the chosen file stay with a window.
    for (const TCase &c : cases) {
        TDocMan gen;
        gen.saveToFile = c.ToFile;
        gen.TargetFile = c.Target;
        gen.ExportFolder = folder;
        gen.SetDataList({t.file});
        gen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gen));
        // A caller that already asked for a file gets it through OK, so the separate button is
        // shown only to the others.
        EXPECT_EQ(gen.SaveFileBtn->isVisible(), !c.ToFile) << c.Name;
        QTreeWidgetItem *node = Node(gen.SourceTree, QStringLiteral("about us"));
        gen.SourceTree->clearSelection();
        node->setSelected(true);
        QTest::mouseClick(gen.AddBtn, Qt::LeftButton);
        bool asked = false;
        QString startedIn;
        SetModalRunner([&](QDialog &D) {
            auto *files = dynamic_cast<QFileDialog *>(&D);
            if (!files)
                return int(QDialog::Rejected);
            asked = true;
            // Read before selectFile, which can itself change the dialog's folder.
            startedIn = files->directory().absolutePath();
            if (!c.Pick)
                return int(QDialog::Rejected);
            files->selectFile(chosen);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(c.ByFileBtn ? gen.SaveFileBtn : gen.OKBtn, Qt::LeftButton);
        // The runner refers to locals of this pass and must be gone before they are.
        SetModalRunner({});
        EXPECT_EQ(asked, c.Asked) << c.Name;
        if (c.Asked)
            EXPECT_EQ(startedIn, QFileInfo(folder).absoluteFilePath()) << c.Name;
        EXPECT_EQ(gen.result(), c.Result) << c.Name;
        // A cancelled dialog leaves no file name, so there is no macro to compare in that case.
        if (c.Result == QDialog::Accepted)
            EXPECT_EQ(gen.GetTemplate(),
                      QStringLiteral("{#output -source ") + Insert(p1) + QStringLiteral(" -target ") + c.File + u'}')
                << c.Name;
    }
}

TEST_F(DocumentGenerator, TheWordProcessorTemplatesOfAFolderAreOffered)
{
    const QString one = t.temp.filePath(QStringLiteral("one")), two = t.temp.filePath(QStringLiteral("two"));
    // The last one is a folder whose name ends like a template's; the ending alone must not get it
    // listed.
    for (const QString &f : {one, two, two + QStringLiteral("/sub.dotx")})
        ASSERT_TRUE(QDir().mkpath(f));
    const auto touch = [](const QString &Name) {
        QFile f(Name);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    // The "~$" name is of the kind a word processor gives its lock file while a document is open.
    // Of the files in the second folder only Invoice and Memo may be offered.
    for (const QString &f : {one + QStringLiteral("/Letter.dotx"), two + QStringLiteral("/Invoice.dotm"),
                             two + QStringLiteral("/Memo.dotx"), two + QStringLiteral("/~$Memo.dotx"),
                             two + QStringLiteral("/notes.txt")})
        ASSERT_TRUE(touch(f)) << f.toStdString();
    struct TCase {
        const char *Name;
        QString Template;
        bool Offer;
        QStringList Listed; // DotCombo's entries
        bool Button;        // DotBtn shown instead
        QString After;      // TemplateFile once shown
    };
    const QString first = TranslateStrOr(2493, "(no template)");
    // Fills in the translated text: Id 2492 with "/tmp/out.docx" gives "Output file:
    // /tmp/out.docx" where no translation is loaded.
    const auto filled = [](int Id, const char *Text, const QString &Value) {
        return TranslateStrOr(Id, Text).replace(QLatin1String("%s"), Value);
    };
    // A single template is taken at once, so TemplateFile changes from the folder to the file.
    // With two it stays the folder until one is chosen, and a first entry allows none. A file
    // given needs no choice, and without doTemplates the value is left alone.
    const TCase cases[] = {
        {"a folder of one", one, true, {"Letter"}, false, one + QStringLiteral("/Letter.dotx")},
        {"a folder of two", two, true, {first, "Invoice", "Memo"}, false, two},
        {"a file", one + QStringLiteral("/Letter.dotx"), true, {}, false, one + QStringLiteral("/Letter.dotx")},
        {"neither", QString(), true, {}, true, QString()},
        {"templates not asked for", one, false, {}, false, one},
    };
    for (const TCase &c : cases) {
        TDocMan gen;
        gen.saveToFile = true;
        gen.doTemplates = c.Offer;
        gen.TargetFile = QStringLiteral("/tmp/out.docx");
        gen.TemplateFile = c.Template;
        gen.SetDataList({t.file});
        gen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gen));
        QStringList listed;
        for (int i = 0; i < gen.DotCombo->count(); ++i)
            listed << gen.DotCombo->itemText(i);
        EXPECT_EQ(listed, c.Listed) << c.Name;
        EXPECT_EQ(gen.DotCombo->isVisible(), !c.Listed.isEmpty()) << c.Name;
        EXPECT_EQ(gen.DotBtn->isVisible(), c.Button) << c.Name;
        EXPECT_EQ(gen.TemplateFile, c.After) << c.Name;
        const QString hint = filled(2492, "Output file: %s", QStringLiteral("/tmp/out.docx"));
        // The template line appears only when TemplateFile is a file. With two to choose from it
        // is still the folder, so the hint ends after the output file. Letter is the one file that
        // occurs among the expected values.
        EXPECT_EQ(gen.OKBtn->toolTip(),
                  QFileInfo(c.After).isFile()
                      ? hint + u'\n' + filled(2491, "Template: %s", QStringLiteral("Letter"))
                      : hint)
            << c.Name;
        // True for the folder of two alone. Its last entry is Memo, whose listed name has no
        // ending, while TemplateFile gets the full path.
        if (listed.size() > 1) {
            // Choosing the last entry with the keyboard takes that file.
            gen.DotCombo->setFocus();
            QTest::keyClick(gen.DotCombo, Qt::Key_End);
            EXPECT_EQ(gen.TemplateFile, QDir(c.Template).filePath(QStringLiteral("Memo.dotx"))) << c.Name;
        }
        if (c.Button) {
            const QString picked = one + QStringLiteral("/Letter.dotx");
            SetModalRunner([&](QDialog &D) {
                auto *files = dynamic_cast<QFileDialog *>(&D);
                if (!files)
                    return int(QDialog::Rejected);
                files->selectFile(picked);
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(gen.DotBtn, Qt::LeftButton);
            SetModalRunner({});
            EXPECT_EQ(gen.TemplateFile, picked) << c.Name;
            // Only the end is compared, as the hint begins with the output file.
            EXPECT_TRUE(gen.OKBtn->toolTip().endsWith(filled(2491, "Template: %s", QStringLiteral("Letter"))))
                << c.Name;
        }
    }
}

TEST_F(DocumentGenerator, ThePreviewShowsThePageOrTheFormattedText)
{
    AddByClick({QStringLiteral("about us"), QStringLiteral("closing")});
    struct TCase {
        const char *Name;
        QString Program; // the office program; empty: the one installed
        bool Page;
    };
    const TCase cases[] = {
        {"without the office program", QStringLiteral("/nonexistent/soffice"), false},
        {"with the office program", QString(), true},
    };
    // OfficeProgram() gives a reference to a setting shared by the whole run, so its value is kept
    // here to be put back.
    const QString kept = OfficeProgram();
    const QString shots = qEnvironmentVariable("BVX_TEST_SHOTS", t.temp.path());
    QDir().mkpath(shots);
    for (const TCase &c : cases) {
        if (!c.Program.isEmpty())
            OfficeProgram() = c.Program;
        // The page can't be shown on a machine without the office program, so the case is left out
        // there instead of failing.
        if (c.Page && !OfficeProgramFound()) {
            OfficeProgram() = kept;
            continue;
        }
        // Nothing selected: every entry is shown.
        dlg.DestTree->clearSelection();
        ASSERT_TRUE(dlg.PreviewBtn->isEnabled());
        QTest::mouseClick(dlg.PreviewBtn, Qt::LeftButton);
        // Put back right after the click, since an ASSERT below could leave the test and pass the
        // wrong program on to later ones.
        OfficeProgram() = kept;
        TPreviewDocDlg *preview = dlg.PreviewWindow();
        ASSERT_TRUE(preview) << c.Name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview)) << c.Name;
        // Previewing with nothing selected selects all entries, so the list shows what the preview
        // holds.
        EXPECT_EQ(dlg.DestTree->selectedItems().size(), 2) << c.Name;
        EXPECT_EQ(preview->WordAvailable(), c.Page) << c.Name;
        // The page and the formatted text exclude each other: one is visible exactly when the
        // other is not.
        EXPECT_EQ(preview->WordScrollBox->isVisible(), c.Page) << c.Name;
        EXPECT_EQ(preview->RichMemo->isVisible(), !c.Page) << c.Name;
        if (c.Page) {
            EXPECT_TRUE(preview->OleContainer->HasObject()) << c.Name;
            // A click shows the page at its natural size, another scales it again.
            EXPECT_TRUE(preview->Scaled());
            QTest::mouseClick(preview->OleContainer, Qt::LeftButton);
            EXPECT_FALSE(preview->Scaled());
            QTest::mouseClick(preview->OleContainer, Qt::LeftButton);
            EXPECT_TRUE(preview->Scaled());
        } else {
            const QString text = preview->RichMemo->toPlainText();
            // The texts of about us and closing, in picked order and one paragraph each.
            EXPECT_EQ(text, QStringLiteral("one\nthree")) << c.Name;
            EXPECT_TRUE(preview->RichMemo->isReadOnly());
        }
        EXPECT_TRUE(preview->grab().save(shots + QStringLiteral("/document-preview-%1.png").arg(c.Page ? 1 : 0)));
        // The place is kept for the next preview of this run.
        preview->move(preview->pos() + QPoint(7, 5));
        // The window system may report the move later, so events are handled for a moment before
        // the place is read.
        QTest::qWait(50);
        // Asked of the class and not of this window, which is what lets the place outlast it.
        EXPECT_EQ(QPoint(TPreviewDocDlg::RememberedPlace().Left, TPreviewDocDlg::RememberedPlace().Top), preview->pos())
            << c.Name;
        QTest::keyClick(preview, Qt::Key_Escape);
        EXPECT_FALSE(preview->isVisible()) << c.Name;
    }
}

TEST_F(DocumentGenerator, KeysMoveBetweenSearchAndListsAndPick)
{
    // hasFocus() is true only in the active window, so without this the focus checks below would
    // fail.
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // A row of the tree; it hides the fixture's folder of the same name in this test.
    QTreeWidgetItem *letters = Node(dlg.SourceTree, QStringLiteral("Letters"));
    QTreeWidgetItem *about = Node(dlg.SourceTree, QStringLiteral("about us"));
    // A printable key in a list starts a search with it.
    dlg.SourceTree->setFocus();
    QTest::keyClick(dlg.SourceTree, Qt::Key_C);
    EXPECT_TRUE(dlg.FindEdit->hasFocus());
    EXPECT_EQ(dlg.FindEdit->text(), QStringLiteral("c"));
    EXPECT_TRUE(dlg.CancelSearchBtn->isVisibleTo(&dlg));
    // Called directly so the test need not wait for the pause in typing.
    dlg.Filter(dlg.FindEdit->text());
    ASSERT_TRUE(dlg.Filtered());
    // Escape while searching ends the search and keeps the window open.
    QTest::keyClick(dlg.FindEdit, Qt::Key_Escape);
    // Escape means two things here: with a search it clears the box and the filter, and only
    // without one does it close the window.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.FindEdit->text().isEmpty());
    EXPECT_FALSE(dlg.Filtered());
    // Down goes into the tree, Up on its first row back to the search box.
    QTest::keyClick(dlg.FindEdit, Qt::Key_Down);
    EXPECT_TRUE(dlg.SourceTree->hasFocus());
    // Letters is the first row, where Up has nowhere else to go in the tree.
    dlg.SourceTree->setCurrentItem(letters);
    QTest::keyClick(dlg.SourceTree, Qt::Key_Up);
    EXPECT_TRUE(dlg.FindEdit->hasFocus());
    // Right on a phrase adds it, Delete in the list removes it.
    dlg.SourceTree->setFocus();
    dlg.SourceTree->setCurrentItem(about);
    QTest::keyClick(dlg.SourceTree, Qt::Key_Right);
    EXPECT_EQ(PickedNames(), (QStringList{"about us"}));
    dlg.SourceTree->setCurrentItem(Node(dlg.SourceTree, QStringLiteral("closing")));
    QTest::keyClick(dlg.SourceTree, Qt::Key_Right);
    // The second phrase goes behind the first and doesn't replace it.
    EXPECT_EQ(PickedNames(), (QStringList{"about us", "closing"}));
    // Ctrl+A selects the whole list that has the focus.
    dlg.DestTree->setFocus();
    dlg.DestTree->clearSelection();
    QTest::keyClick(dlg.DestTree, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(dlg.DestTree->selectedItems().size(), 2);
    dlg.DestTree->clearSelection();
    // Row 0 is about us, so closing must remain.
    dlg.DestTree->item(0)->setSelected(true);
    QTest::keyClick(dlg.DestTree, Qt::Key_Delete);
    EXPECT_EQ(PickedNames(), (QStringList{"closing"}));
    // Ctrl+F goes to the search box.
    QTest::keyClick(dlg.DestTree, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(dlg.FindEdit->hasFocus());
    // Escape without a search closes the window.
    QTest::keyClick(dlg.FindEdit, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(DocumentGenerator, TheTreeMenuOffersWhatTheButtonsAllow)
{
    struct TCase {
        const char *Name;
        bool InDest;          // the menu asked for in the picked list
        const char *Selected; // the row selected first (none: nothing)
        bool Opens;
        QStringList After;    // the picked list after the menu's command
    };
    // The cases build on each other in one window: closing is picked beforehand, about us is added
    // by the menu, then closing is deleted by it, which leaves about us.
    const TCase cases[] = {
        {"nothing selected in the tree", false, nullptr, false, {"closing"}},
        {"a phrase selected in the tree", false, "about us", true, {"closing", "about us"}},
        {"an entry selected in the list", true, "closing", true, {"about us"}},
    };
    AddByClick({QStringLiteral("closing")});
    for (const TCase &c : cases) {
        dlg.SourceTree->clearSelection();
        dlg.DestTree->clearSelection();
        // Both views are handled through their common base, which is enough to reach the viewport.
        QAbstractScrollArea *view = c.InDest ? static_cast<QAbstractScrollArea *>(dlg.DestTree)
                                             : static_cast<QAbstractScrollArea *>(dlg.SourceTree);
        // Used when no row is selected; otherwise it becomes the centre of the selected row.
        QPoint at(5, 5);
        if (c.Selected && !c.InDest) {
            QTreeWidgetItem *n = Node(dlg.SourceTree, QLatin1String(c.Selected));
            n->setSelected(true);
            at = dlg.SourceTree->visualItemRect(n).center();
        } else if (c.Selected) {
            // value(0) gives null for an empty result, where first() would not be allowed.
            QListWidgetItem *e = dlg.DestTree->findItems(QLatin1String(c.Selected), Qt::MatchExactly).value(0);
            ASSERT_TRUE(e) << c.Name;
            e->setSelected(true);
            at = dlg.DestTree->visualItemRect(e).center();
        }
        QContextMenuEvent menuKey(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        // Sent to the viewport, where a scroll area's mouse events arrive and to which the row
        // positions relate. The call returns with the menu still open, so its entries can be
        // looked at next.
        QApplication::sendEvent(view->viewport(), &menuKey);
        EXPECT_EQ(dlg.TreePopup->isVisible(), c.Opens) << c.Name;
        if (c.Opens) {
            EXPECT_EQ(dlg.AddAct->isVisible(), !c.InDest) << c.Name;
            EXPECT_EQ(dlg.DelAct->isVisible(), c.InDest) << c.Name;
            // The preview is offered only with an office program, so the command is the second
            // visible entry on some machines and the first on others.
            EXPECT_EQ(dlg.PreviewAct->isVisible(), OfficeProgramFound()) << c.Name;
            QAction *command = c.InDest ? dlg.DelAct : dlg.AddAct;
            // The first visible entry after the preview is the command.
            QTest::keyClick(dlg.TreePopup, Qt::Key_Down);
            // The first Down stopped at the preview entry; one more goes on to the command.
            if (dlg.TreePopup->activeAction() != command)
                QTest::keyClick(dlg.TreePopup, Qt::Key_Down);
            ASSERT_EQ(dlg.TreePopup->activeAction(), command) << c.Name;
            QTest::keyClick(dlg.TreePopup, Qt::Key_Return);
            EXPECT_FALSE(dlg.TreePopup->isVisible()) << c.Name;
        }
        EXPECT_EQ(PickedNames(), c.After) << c.Name;
    }
}

TEST_F(DocumentGenerator, PhrasesAreDraggedIntoThePickedListAndWithinIt)
{
    AddByClick({QStringLiteral("about us"), QStringLiteral("closing")});
    ASSERT_EQ(PickedNames(), (QStringList{"about us", "closing"}));
    // A drag out of the view Source (its rows selected) dropped at the point
    // To of the picked list, its events as the display delivers them.
    const auto drag = [&](QAbstractItemView *Source, const QPoint &, const QPoint &To) {
        QMimeData data;
        // Names the view the drag began in. Nothing else in the data differs between a drag from
        // the tree and one within the list, so the list tells adding from moving by it.
        data.setData(QStringLiteral("application/x-brevantix-docgen-origin"), Source->objectName().toUtf8());
        QWidget *to = dlg.DestTree->viewport();
        QDragEnterEvent enter(To, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(to, &enter);
        // As with a real drag, the moves and the drop count only once the enter event was
        // accepted. A failure leaves just this lambda, and the list compared after the call shows
        // it.
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(To, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(to, &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(QPointF(To), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(to, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // A reported move would make a Qt item view remove the dragged rows at the source, and the
        // tree must keep its phrases.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "nothing is taken away where the drag began";
    };
    // Kept to check at the end that the tree still has this very row.
    QTreeWidgetItem *terms = Node(dlg.SourceTree, QStringLiteral("abc terms"));
    dlg.SourceTree->clearSelection();
    terms->setSelected(true);
    // Dropped on the upper part of the first row: before it.
    const QRect first = dlg.DestTree->visualItemRect(dlg.DestTree->item(0));
    drag(dlg.SourceTree, dlg.SourceTree->visualItemRect(terms).center(), first.topLeft() + QPoint(10, 1));
    EXPECT_EQ(PickedNames(), (QStringList{"abc terms", "about us", "closing"}));
    // Dropped on empty space: at the end.
    dlg.SourceTree->clearSelection();
    QTreeWidgetItem *xylo = Node(dlg.SourceTree, QStringLiteral("xylophone"));
    xylo->setSelected(true);
    // Near the lower edge of the list, below its three rows, where no entry is hit.
    drag(dlg.SourceTree, dlg.SourceTree->visualItemRect(xylo).center(),
         QPoint(10, dlg.DestTree->viewport()->height() - 5));
    EXPECT_EQ(PickedNames(), (QStringList{"abc terms", "about us", "closing", "xylophone"}));
    // Within the list the selected entry moves behind the one dropped on.
    dlg.DestTree->clearSelection();
    // Row 0 is abc terms and row 2 is closing. Taken out and put in behind closing, it ends up as
    // row 2, with xylophone still last.
    dlg.DestTree->item(0)->setSelected(true);
    drag(dlg.DestTree, dlg.DestTree->visualItemRect(dlg.DestTree->item(0)).center(),
         dlg.DestTree->visualItemRect(dlg.DestTree->item(2)).center());
    EXPECT_EQ(PickedNames(), (QStringList{"about us", "closing", "abc terms", "xylophone"}));
    EXPECT_EQ(Node(dlg.SourceTree, QStringLiteral("abc terms")), terms) << "the source tree keeps its rows";
    // Other things dropped are refused.
    QMimeData text;
    // Plain text lacks the entry that names the source view, so the list has to turn it down when
    // it enters.
    text.setText(QStringLiteral("a text"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(dlg.DestTree->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

} // namespace
