// The output, file-dialog, document-generator, loop and clipboard-item
// frames: parameter texts into controls and back, the output's OK rule, the
// document generator's node choices on a real phrase tree and the loop's count.
#include "foundation/system_shell.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/output_loop_frames.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/test_doubles.h"
#include "ui/dialog_windows.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// Takes the tables' plain literals as UTF-8. The tables keep C strings so that a null pointer can
// mark "comes back unchanged".
QString U(const char *S)
{
    return QString::fromUtf8(S);
}
} // namespace

TEST(OutputLoopFrames, OutputTargetTemplateContentAndProgram)
{
    struct TCase {
        const char *Text;
        const char *Target, *Template, *Content;
        bool Open;
        const char *App, *Back;
    };
    // "-source" is read as another name for the content and written as "-content". The target is
    // written even when it is empty: "-open" alone gives "-target  -open", where the two blanks
    // enclose the empty name, and an empty text gives "-target ".
    const TCase cases[] = {
        {"-target ~/notes/x.txt -source Hello", "~/notes/x.txt", "", "Hello", false, "",
         "-target ~/notes/x.txt -content Hello"},
        {"-target ~/a.docx -filetemplate ~/t.dotm -content {#clipboard} -open lowriter", "~/a.docx",
         "~/t.dotm", "{#clipboard}", true, "lowriter", nullptr},
        {"-open", "", "", "", true, "", "-target  -open"},
        // An option starts after a blank: a file name with "-open" in it is no option.
        {"-target ~/2026-open-items.txt -content x-content", "~/2026-open-items.txt", "", "x-content",
         false, "", nullptr},
        {"", "", "", "", false, "", "-target "},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgOutput f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.TargetEdit->text(), U(c.Target));
        EXPECT_EQ(f.TemplateEdit->text(), U(c.Template));
        EXPECT_EQ(f.MacroEditor->Text(), U(c.Content));
        EXPECT_EQ(f.AppCheck->isChecked(), c.Open);
        // The program's field follows the box: it can be edited only when the file is to be
        // opened, even if no program is named.
        EXPECT_EQ(f.AppEdit->isEnabled(), c.Open);
        EXPECT_EQ(f.AppEdit->text(), U(c.App));
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    // OK needs more than seven characters of target.
    TMacroDlgOutput f;
    // Starts as true, so the first false has to be reported by the form. The callback also
    // receives other buttons, and the test on mcbOK keeps their state out of this variable.
    bool ok = true;
    f.ButtonCallback = [&](TMacroButton B, bool On) {
        if (B == TMacroButton::mcbOK)
            ok = On;
    };
    f.SetParameters(QString());
    EXPECT_FALSE(ok);
    // "/tmp/ab" has seven characters and leaves OK off; "/tmp/abc" has eight and turns it on.
    // Setting the field's text is enough to have the rule applied again, without SetParameters.
    f.TargetEdit->setText(QStringLiteral("/tmp/ab"));
    EXPECT_FALSE(ok);
    f.TargetEdit->setText(QStringLiteral("/tmp/abc"));
    EXPECT_TRUE(ok);
}

TEST(OutputLoopFrames, FileDialogTitleExtensionNameAndFolder)
{
    struct TCase {
        const char *Text;
        // Back is spelled out in every row, since most of these texts are normalised on the way
        // and do not return as they were.
        const char *Title, *Ext, *File, *Dir, *Back;
    };
    // The title loses its outer blanks, and "-filter" is read but not written. In the fourth row
    // "-initdir" and "-title" occur inside names, not after a blank, so they stay part of the
    // values. The writer puts the file name before the folder whatever the order read.
    const TCase cases[] = {
        {"-title  Pick a file  -defext .txt", "Pick a file", ".txt", "", "",
         "-title Pick a file -defext txt"},
        {"-title T -filter Text|*.txt -initdir ~/docs -deffilename a.txt", "T", "", "a.txt",
         "~/docs", "-title T -deffilename a.txt -initdir ~/docs"},
        {"-defext *.csv", "", "*.csv", "", "", "-defext csv"},
        {"-initdir ~/my-initdir -deffilename x-title.txt", "", "", "x-title.txt", "~/my-initdir",
         "-deffilename x-title.txt -initdir ~/my-initdir"},
        {"", "", "", "", "", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgOpenDlg f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.TitleEdit->text(), U(c.Title));
        // The field keeps the extension as given, ".txt" or "*.csv"; the dot and the star are
        // taken off only when the text is written.
        EXPECT_EQ(f.ExtEdit->text(), U(c.Ext));
        EXPECT_EQ(f.FileEdit->text(), U(c.File));
        EXPECT_EQ(f.DirEdit->text(), U(c.Dir));
        EXPECT_EQ(f.GetParameters(), U(c.Back));
    }
}

TEST(OutputLoopFrames, LoopBodyAndCount)
{
    struct TCase {
        const char *Text, *Body, *Count, *Back;
    };
    // Without a count the field shows 2, and that 2 is then written out. In the third row the
    // split is at the last " -count ", so "a -count 1 b" remains the body. An empty body still
    // gets the blank before the option, hence " -count 2".
    const TCase cases[] = {
        {"{#x} -count 3", "{#x}", "3", nullptr},
        {"{#x}", "{#x}", "2", "{#x} -count 2"},
        // The last " -count " decides, wherever it stands.
        {"a -count 1 b -count 4", "a -count 1 b", "4", nullptr},
        {"", "", "2", " -count 2"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgLoop f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.MacroEditor->Text(), U(c.Body));
        EXPECT_EQ(f.CountEdit->Text(), U(c.Count));
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    TMacroDlgLoop inner;
    // The mode is set before the text is read. The body "x" is replaced by the placeholder for the
    // outer value, while the count of 5 is still read and written.
    inner.SetOuterEmbedMode(true);
    inner.SetParameters(QStringLiteral("x -count 5"));
    EXPECT_EQ(inner.GetParameters(), QStringLiteral("%[%value%]% -count 5"));
    EXPECT_FALSE(inner.DefPanel->isVisibleTo(&inner));
}

TEST(OutputLoopFrames, ClipboardItemSourceAndNumber)
{
    struct TCase {
        const char *Text;
        bool Cache;
        int Item;
        const char *Back;
    };
    // Having "-item" at all is what selects the cache. A 0 is raised to 1, and "-exec" is dropped
    // when writing. Without the option the number field shows 1 but is disabled, and nothing is
    // written.
    const TCase cases[] = {
        {"-item 5", true, 5, nullptr},
        {"-item 0", true, 1, "-item 1"},
        {"", false, 1, nullptr},
        // Unreadable: the cache at the field's default instead of an error.
        {"-item abc", true, 1024, "-item 1024"},
        {"-exec -item 2", true, 2, "-item 2"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgInsertClb f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.QozClbCheck->isChecked(), c.Cache);
        EXPECT_EQ(f.ItemEdit->isEnabled(), c.Cache);
        EXPECT_EQ(f.ItemEdit->Position(), c.Item);
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
}

namespace
{
// A phrase tree with a folder "sig" of two phrases and a template phrase
// "tpl1", found by the program's lookups by autotext and by path.
struct TDocgenTree {
    // As the hooks capture this, the tree has to stay where it was built until the destructor
    // clears them.
    bvx::test::TreeFixture t;
    TQozFolder *folder;
    TQozPhrase *letter, *tpl;
    TDocgenTree()
    {
        folder = t.Folder(t.file, QStringLiteral("Letters"));
        letter = t.Phrase(folder, QStringLiteral("Letter"), QStringLiteral("Dear"));
        tpl = t.Phrase(t.file, QStringLiteral("Offer template"), QStringLiteral("Offer"));
        folder->AddDefaultAutotextTriggerWithText(QStringLiteral("sig"));
        tpl->AddDefaultAutotextTriggerWithText(QStringLiteral("tpl1"));
        // "letter" has no autotext of its own, so it can be found by path only. Both hooks copy
        // the vector and do not depend on the constructor's local.
        const std::vector<TCustomQozData *> all = {folder, letter, tpl};
        for (TCustomQozData *d : all)
            d->ID();
        // An empty text gives the root. Otherwise the nodes whose first autotext matches are
        // appended, so "sig" gives the folder and "tpl1" the template phrase.
        DataAutotextHook() = [all, this](std::vector<TCustomQozData *> &List, const QString &Text) {
            if (Text.isEmpty()) {
                List.push_back(t.main.get());
                return;
            }
            for (TCustomQozData *d : all)
                if (static_cast<TQozData *>(d)->FirstAutotext() == Text)
                    List.push_back(d);
        };
        // Only paths are compared here, not keys, because this frame writes its nodes as paths. A
        // path such as "9/9/9" matches no node and gives null.
        DataPathHook() = [all](const QString &Path, bool) -> TCustomQozData * {
            for (TCustomQozData *d : all)
                if (d->GetUniqueDataPath() == Path)
                    return d;
            return nullptr;
        };
    }
    ~TDocgenTree()
    {
        // The lookups are shared by the process and would otherwise point into a destroyed tree.
        DataAutotextHook() = nullptr;
        DataPathHook() = nullptr;
    }
};
} // namespace

// Each row is loaded into a new form. The three node choices are checked in one inner loop, then
// the file options, and last the text written back.
TEST(OutputLoopFrames, DocumentGeneratorFoldersTemplateHeaderAndFile)
{
    TDocgenTree tree;
    const QString folderPath = tree.folder->GetUniqueDataPath();
    const QString tplPath = tree.tpl->GetUniqueDataPath();
    using F = TMacroDlgDocgen;
    struct TCase {
        QString Text;
        // Per choice: the autotext shown, or the node chosen (nullptr: none).
        bool Autotext[3];
        // The arrays run in the order phrases folder, templates folder, default template. Empty
        // braces in a row give empty texts and null nodes.
        QString Edit[3];
        TCustomQozData *Node[3];
        QString Head;
        bool File, DocTpl, Open;
        // Back tells a null string from an empty one. QString() is null and means that the text
        // returns unchanged; QStringLiteral("") is empty but not null and demands an empty result,
        // as in the row with "-filetemplate" alone.
        QString FileName, Back;
    };
    const TCase cases[] = {
        {QStringLiteral("-phrasesfolder sig -templatesfolder sig -defaulttemplate tpl1 -head Offer"
                        " -file ~/out.docx -filetemplate ~/t.dotm"),
         {true, true, true}, {QStringLiteral("sig"), QStringLiteral("sig"), QStringLiteral("tpl1")},
         {tree.folder, tree.folder, tree.tpl}, QStringLiteral("Offer"), true, true, false,
         QStringLiteral("~/out.docx"), QString()},
        // The node forms, by the nodes' paths.
        {QStringLiteral("-phrasesfolderid ") + folderPath + QStringLiteral(" -defaulttemplateid ") +
             tplPath,
         {false, false, false}, {}, {tree.folder, nullptr, tree.tpl}, QString(), false, false, false,
         QString(), QString()},
        // "-phrasesfolder " never takes "-phrasesfolderid"; "-filetemplate" is not "-file".
        {QStringLiteral("-templatesfolderid ") + folderPath + QStringLiteral(" -file a.docx -open"),
         {false, false, false}, {}, {nullptr, tree.folder, nullptr}, QString(), true, false, true,
         QStringLiteral("a.docx"), QStringLiteral("-templatesfolderid ") + folderPath +
                                       QStringLiteral(" -file a.docx -open")},
        // The file options keep their leading blank at the start of the text.
        {QStringLiteral(" -file -open soffice"), {false, false, false}, {}, {}, QString(), true,
         false, true, QString(), QString()},
        // "-sequential" is read and not kept; a path that names no node gives none.
        {QStringLiteral("-head H -sequential -phrasesfolderid 9/9/9"), {false, false, false}, {}, {},
         QStringLiteral("H"), false, false, false, QString(), QStringLiteral("-head H")},
        // The document's template and program belong to an output file only.
        {QStringLiteral("-filetemplate t.dotm"), {false, false, false}, {}, {}, QString(), false,
         true, false, QString(), QStringLiteral("")},
        // An option starts after a blank: a file name with "-file" in it is no option.
        {QStringLiteral("-head my-head -file ~/my-file-open.docx"), {false, false, false}, {}, {},
         QStringLiteral("my-head"), true, false, false, QStringLiteral("~/my-file-open.docx"), QString()},
        // Text no option reads stays in front.
        {QStringLiteral("odd text -head H -file x"), {false, false, false}, {}, {},
         QStringLiteral("H"), true, false, false, QStringLiteral("x"), QString()},
        {QString(), {false, false, false}, {}, {}, QString(), false, false, false, QString(),
         QString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        F f;
        f.SetParameters(c.Text);
        // These arrays must keep the order of the table's columns and of the values of TChoice,
        // since the same index i is used for all of them and is cast to the choice below.
        QLineEdit *edits[3] = {f.StartFldrEdit, f.TplEdit, f.DefTplEdit};
        QLabel *labels[3] = {f.StartFldrIdLbl, f.TplIdLbl, f.DefTplIdLbl};
        QToolButton *clears[3] = {f.ClearStartFldrBtn, f.ClearTplBtn, f.ClearDefTplBtn};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto choice = F::TChoice(i);
            EXPECT_EQ(f.IsAutotextForm(choice), c.Autotext[i]);
            // Edit field and label take turns: the autotext form shows the field, the node form
            // the label. The form itself is not shown, hence isVisibleTo.
            EXPECT_EQ(edits[i]->isVisibleTo(&f), c.Autotext[i]);
            EXPECT_EQ(labels[i]->isVisibleTo(&f), !c.Autotext[i]);
            // There is something to clear only in the node form with a node chosen. In the second
            // row the templates folder has none: its label is visible, its button is not.
            EXPECT_EQ(clears[i]->isVisibleTo(&f), !c.Autotext[i] && c.Node[i]);
            // The autotext form resolves its node as well: "sig" gives the folder through the
            // autotext hook, although the form keeps and writes the autotext.
            EXPECT_EQ(f.ChoiceNode(choice), c.Node[i]);
            if (c.Autotext[i])
                EXPECT_EQ(edits[i]->text(), c.Edit[i]);
            else if (c.Node[i])
                EXPECT_EQ(labels[i]->text(), c.Node[i]->Description());
        }
        EXPECT_EQ(f.DescEdit->text(), c.Head);
        EXPECT_EQ(f.FileCheck->isChecked(), c.File);
        EXPECT_EQ(f.DocTplCheck->isChecked(), c.DocTpl);
        EXPECT_EQ(f.AppCheck->isChecked(), c.Open);
        EXPECT_EQ(f.FileEdit->Text(), c.FileName);
        EXPECT_EQ(f.FileEdit->isEnabled(), c.File);
        // The template's field needs both boxes. With "-filetemplate t.dotm" alone the template
        // box is ticked but the output file is not, so the field stays disabled and the option is
        // not written.
        EXPECT_EQ(f.DocTplEdit->isEnabled(), c.File && c.DocTpl);
        EXPECT_EQ(f.GetParameters(), c.Back.isNull() ? c.Text : c.Back);
    }
}

TEST(OutputLoopFrames, DocumentGeneratorChoicesChangeByClearAndByNode)
{
    TDocgenTree tree;
    TMacroDlgDocgen f;
    f.SetParameters(QStringLiteral("-defaulttemplate tpl1 -head H"));
    // A node chosen in the tree replaces the autotext form.
    f.SetStartFolder(tree.folder);
    // The label shows the node's description, and the tool tip is filled along with it.
    EXPECT_EQ(f.StartFldrIdLbl->text(), QStringLiteral("Letters"));
    EXPECT_FALSE(f.StartFldrIdLbl->toolTip().isEmpty());
    // This choice was loaded as the autotext "tpl1". Setting a node hides the edit field, and the
    // text below names the path in place of the autotext.
    f.SetDefaultTemplate(tree.tpl);
    EXPECT_FALSE(f.DefTplEdit->isVisibleTo(&f));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-phrasesfolderid ") + tree.folder->GetUniqueDataPath() +
                                     QStringLiteral(" -defaulttemplateid ") + tree.tpl->GetUniqueDataPath() +
                                     QStringLiteral(" -head H"));
    // Clear leaves the choice without a node, shown by its label.
    f.ClearStartFldrBtn->click();
    // Clearing does not bring back the autotext form: the label stays in use with a text of its
    // own, and the clear button hides itself.
    EXPECT_EQ(f.ChoiceNode(TMacroDlgDocgen::dcStartFolder), nullptr);
    EXPECT_FALSE(f.ClearStartFldrBtn->isVisibleTo(&f));
    EXPECT_FALSE(f.StartFldrIdLbl->text().isEmpty());
    // Ticking the output file enables its name and template choice.
    EXPECT_FALSE(f.DocTplCheck->isEnabled());
    // The order of the clicks matters, since a click on a disabled box does nothing: the template
    // box can be ticked only after this one has enabled it.
    f.FileCheck->click();
    EXPECT_TRUE(f.FileEdit->isEnabled());
    EXPECT_TRUE(f.DocTplCheck->isEnabled());
    EXPECT_FALSE(f.DocTplEdit->isEnabled());
    f.DocTplCheck->click();
    EXPECT_TRUE(f.DocTplEdit->isEnabled());
    f.FileEdit->SetText(QStringLiteral("~/o.docx"));
    // The cleared phrases folder leaves no option behind. The template box is ticked with an empty
    // name, so "-filetemplate" is written without a value.
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-defaulttemplateid ") + tree.tpl->GetUniqueDataPath() +
                                     QStringLiteral(" -head H -file ~/o.docx -filetemplate"));
}

// The document generator's file buttons: where their dialogs start, the
// extension they propose, and what a chosen file ticks and fills.
TEST(OutputLoopFrames, DocumentGeneratorFileDialogsStartInTheDesktopsFolders)
{
    QTemporaryDir dir;
    // This file is never created; the dialog only has to name it. Its extension differs from the
    // suffixes proposed below, and as a default suffix is added only to names without one, the
    // name must come back unchanged.
    const QString chosen = dir.filePath(QStringLiteral("letter.dotx"));
    // The desktop's own folders, named in its user-dirs file.
    const QString desktop = dir.filePath(QStringLiteral("Schreibtisch"));
    // The folder names are unlike the usual English ones, so finding them in the dialog shows that
    // the user-dirs file was read.
    const QString templates = dir.filePath(QStringLiteral("Vorlagen"));
    // Opening a file for writing does not create its directory, so "config" has to exist before
    // the next block.
    ASSERT_TRUE(QDir().mkpath(desktop) && QDir().mkpath(templates) && QDir().mkpath(dir.filePath("config")));
    {
        // The inner block closes the file, which writes out its buffer, before the frame's code
        // reads it.
        QFile dirs(dir.filePath(QStringLiteral("config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DESKTOP_DIR=\"" + desktop.toUtf8() + "\"\nXDG_TEMPLATES_DIR=\"" + templates.toUtf8() +
                   "\"\n");
    }
    // qgetenv gives an empty value both for an unset variable and for an empty one, so whether it
    // was set is remembered separately for the restore at the end.
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    struct TSeen {
        QString Directory, Suffix;
    } seen;
    // Stands in for the user at each file dialog: notes where it starts and what it proposes,
    // picks the file and reports OK without showing anything.
    SetModalRunner([&](QDialog &D) {
        auto &fd = dynamic_cast<QFileDialog &>(D);
        // Read before setDirectory, which replaces the starting folder that the test is about.
        seen = {fd.directory().absolutePath(), fd.defaultSuffix()};
        fd.setDirectory(dir.path());
        fd.selectFile(chosen);
        return int(mrOk);
    });
    // The proposed extension depends on the machine: "docx" where a word processor of at least
    // version 1 is reported, otherwise "txt". Asking the same function lets the test hold on both.
    const QString documents = WordVersionAtLeast(1) ? QStringLiteral("docx") : QStringLiteral("txt");
    // No word processor keeps a normal template here.
    EXPECT_TRUE(GetNormalTemplatePath().isEmpty());
    {
        // Each button gets a form of its own, so boxes ticked by the first choice cannot satisfy
        // the checks of the second.
        TMacroDlgDocgen f;
        f.SetParameters(QString());
        f.BrowseFileBtnClick();
        EXPECT_EQ(seen.Directory, desktop);
        EXPECT_EQ(seen.Suffix, documents);
        // Choosing an output file ticks its box by itself and leaves the template box alone.
        EXPECT_TRUE(f.FileCheck->isChecked());
        EXPECT_FALSE(f.DocTplCheck->isChecked());
        EXPECT_EQ(f.FileEdit->Text(), chosen);
    }
    {
        TMacroDlgDocgen f;
        f.SetParameters(QString());
        f.BrowseDocTplBtnClick();
        EXPECT_EQ(seen.Directory, templates);
        EXPECT_EQ(seen.Suffix, QStringLiteral("dotm"));
        // Choosing a template ticks the output file too, since a template is written only together
        // with one. No output name was chosen, so "-file" stands without a value in the text
        // below, and the text begins with a blank.
        EXPECT_TRUE(f.FileCheck->isChecked());
        EXPECT_TRUE(f.DocTplCheck->isChecked());
        EXPECT_TRUE(f.DocTplEdit->isEnabled());
        EXPECT_EQ(f.GetParameters(), QStringLiteral(" -file -filetemplate ") + chosen);
    }
    // The runner refers to locals of this test, so it is removed before they end.
    SetModalRunner({});
    // An unset variable is unset again rather than left empty, so later tests find the environment
    // as it was.
    if (hadConfig)
        qputenv("XDG_CONFIG_HOME", oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
