// The output, file-dialog, loop and clipboard-item frames: parameter texts
// into controls and back, the output's OK rule and the loop's count.
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/output_loop_frames.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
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
    const TCase cases[] = {
        {"-target ~/notes/x.txt -source Hello", "~/notes/x.txt", "", "Hello", false, "",
         "-target ~/notes/x.txt -content Hello"},
        {"-target ~/a.docx -filetemplate ~/t.dotm -content {#clipboard} -open lowriter", "~/a.docx",
         "~/t.dotm", "{#clipboard}", true, "lowriter", nullptr},
        {"-open", "", "", "", true, "", "-target  -open"},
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
        EXPECT_EQ(f.AppEdit->isEnabled(), c.Open);
        EXPECT_EQ(f.AppEdit->text(), U(c.App));
        EXPECT_EQ(f.GetParameters(), U(c.Back ? c.Back : c.Text));
    }
    // OK needs more than seven characters of target.
    TMacroDlgOutput f;
    bool ok = true;
    f.ButtonCallback = [&](TMacroButton B, bool On) {
        if (B == TMacroButton::mcbOK)
            ok = On;
    };
    f.SetParameters(QString());
    EXPECT_FALSE(ok);
    f.TargetEdit->setText(QStringLiteral("/tmp/ab"));
    EXPECT_FALSE(ok);
    f.TargetEdit->setText(QStringLiteral("/tmp/abc"));
    EXPECT_TRUE(ok);
}

TEST(OutputLoopFrames, FileDialogTitleExtensionNameAndFolder)
{
    struct TCase {
        const char *Text;
        const char *Title, *Ext, *File, *Dir, *Back;
    };
    const TCase cases[] = {
        {"-title  Pick a file  -defext .txt", "Pick a file", ".txt", "", "",
         "-title Pick a file -defext txt"},
        {"-title T -filter Text|*.txt -initdir ~/docs -deffilename a.txt", "T", "", "a.txt",
         "~/docs", "-title T -deffilename a.txt -initdir ~/docs"},
        {"-defext *.csv", "", "*.csv", "", "", "-defext csv"},
        {"", "", "", "", "", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgOpenDlg f;
        f.SetParameters(U(c.Text));
        EXPECT_EQ(f.TitleEdit->text(), U(c.Title));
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
