// The frames of mail, DDE, the received mail item, the web services, the
// learned-words file, the extraction and text-test frames, the spreadsheet
// frames and the web request: texts into controls and back, and the host's
// OK button following the file name.
#include "macrodialogs/extraction_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/mail_dde_frames.h"
#include "macrodialogs/sheet_frames.h"
#include "macrodialogs/source_frames.h"
#include "phrasedata/test_doubles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using namespace bvx;

namespace
{
// The last state the frame gave the host's OK button.
struct TOkWatch {
    // Installs itself as the frame's ButtonCallback, replacing any set before. The lambda keeps
    // this, so the watch must not be moved or copied while the frame can still report. The tests
    // build it before SetParameters, so that a report made during loading is caught.
    explicit TOkWatch(TMacroBaseFrame &F)
    {
        F.ButtonCallback = [this](TMacroButton B, bool Enabled) {
            if (B == TMacroButton::mcbOK)
                Ok = Enabled;
        };
    }
    // Empty until the frame first reports on OK; reports on other buttons leave it alone. An empty
    // optional equals neither true nor false, so comparing it with false also proves that the
    // frame did report.
    std::optional<bool> Ok;
};
} // namespace

TEST(MailFrames, MailReadsItsFieldsAndWritesThemBack)
{
    struct TCase {
        // A null Back means that GetParameters must return Text unchanged, blanks included.
        const char *Text, *To, *Cc, *Subject, *Body, *Back;
    };
    // The option -bcc has no column here, so only the comparison of the written text shows that
    // its value survives. The text " -subject Hi" starts with a blank because the blank belongs to
    // the option, whether or not a recipient stands before it.
    const TCase cases[] = {
        {"-to Sales -subject Hi -body Line one", "Sales", "", "Hi", "Line one", nullptr},
        {" -subject Hi", "", "", "Hi", "", nullptr},
        // The option of a nested macro is part of the subject.
        {"-to a@b.example -subject {#calc -cc} x", "a@b.example", "", "{#calc -cc} x", "", nullptr},
        {"-to x -cc y -bcc z", "x", "y", "", "", nullptr},
        {"", "", "", "", "", nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMailForm f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.ToEdit->Text(), QString::fromUtf8(c.To));
        EXPECT_EQ(f.CCEdit->text(), QString::fromUtf8(c.Cc));
        EXPECT_EQ(f.SubjEdit->text(), QString::fromUtf8(c.Subject));
        EXPECT_EQ(f.MacroEditor->Text(), QString::fromUtf8(c.Body));
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
    // A subject alone is written with its blank in front.
    TMailForm f;
    f.SetParameters(QString());
    f.SubjEdit->setText(QStringLiteral("Hi"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral(" -subject Hi"));
}

TEST(MailFrames, DdeRowsShareTheirText)
{
    struct TCase {
        // The macro row under which the frame is opened. It decides the name of the last option
        // written: 84 gives -item, 85 gives -macro.
        int Row;
        const char *Text, *App, *Topic, *Data, *Back;
    };
    // An empty text at row 84 still writes all three options with empty values, which leaves two
    // blanks between the names.
    const TCase cases[] = {
        {85, "-app Server -topic System -macro cmd", "Server", "System", "cmd", nullptr},
        // The command of the macro row loads as the item of the request row.
        {84, "-app Server -topic System -macro cmd", "Server", "System", "cmd", "-app Server -topic System -item cmd"},
        {84, "-app Excel -topic Sheet1 -item R1C1", "Excel", "Sheet1", "R1C1", nullptr},
        {84, "", "", "", "", "-app  -topic  -item "},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TDDEForm f;
        // One frame serves both rows, so it is told its row before it gets the text. With "-macro
        // cmd" loaded, row 85 writes "-macro cmd" and row 84 writes "-item cmd", while the
        // controls show the same in both cases.
        f.SetCurMacroIndex(c.Row);
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.AppEdit->text(), QString::fromUtf8(c.App));
        EXPECT_EQ(f.TopicEdit->text(), QString::fromUtf8(c.Topic));
        EXPECT_EQ(f.MacroEditor->Text(), QString::fromUtf8(c.Data));
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
    // The sending frame has a field of its own for the item, and its editor holds the data. Unlike
    // the options of the frame above, an empty -data is left out as a whole, not written without a
    // value.
    TDDESetForm p;
    p.SetParameters(QStringLiteral("-app Server -topic Sheet1 -item R1C1 -data 5"));
    EXPECT_EQ(p.ItemEdit->text(), QStringLiteral("R1C1"));
    EXPECT_EQ(p.MacroEditor->Text(), QStringLiteral("5"));
    EXPECT_EQ(p.GetParameters(), QStringLiteral("-app Server -topic Sheet1 -item R1C1 -data 5"));
    p.MacroEditor->SetText(QString());
    EXPECT_EQ(p.GetParameters(), QStringLiteral("-app Server -topic Sheet1 -item R1C1"));
}

TEST(MailFrames, ReceivedMailItemNamesOneDataPiece)
{
    // Names are matched without regard to case and written in lower case, as "SUBJECT" shows. An
    // empty or unknown name falls back to "fromtitle" and is not kept.
    const std::pair<const char *, const char *> cases[] = {
        {"SUBJECT", "subject"}, {"", "fromtitle"}, {"gender", "gender"}, {"nothing", "fromtitle"}};
    for (const auto &[text, back] : cases) {
        TMacroDlgOlData f;
        f.SetParameters(QString::fromUtf8(text));
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(back)) << text;
    }
}

TEST(MailFrames, MailSystemFrameAttachesFilesOrAStoredFile)
{
    struct TCase {
        const char *Text;
        const char *Attach; // the file field
        // With 0 the test expects NoneRadio on and FileRadio off, with 1 the reverse.
        int Radio;          // 0 none, 1 file, 2 stored
        bool Send;
        const char *Back;
    };
    // Several attachments share one field, joined by bars: "/a.txt|/b.txt" goes in and comes out
    // as one string. In the last row -body stands inside the braces, so the subject must come back
    // whole, with nothing split off at that point.
    const TCase cases[] = {
        {"-to a@b.example -subject Hi -body Text -send", "", 0, true, nullptr},
        {"-to x -attach /a.txt|/b.txt", "/a.txt|/b.txt", 1, false, nullptr},
        // Without a recipient the text begins with a blank.
        {" -cc y -subject s", "", 0, false, nullptr},
        // The body option inside a nested macro of the subject is not the body.
        {"-to x -subject {#calc -body} y", "", 0, false, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMailFormMAPI f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.AttachEdit->Text(), QString::fromUtf8(c.Attach));
        EXPECT_EQ(f.NoneRadio->isChecked(), c.Radio == 0);
        EXPECT_EQ(f.FileRadio->isChecked(), c.Radio == 1);
        EXPECT_EQ(f.SendCheck->isChecked(), c.Send);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
}

TEST(MailFrames, StatusPostAndShortenerMaskTheirSecret)
{
    TMacroDlgTwitter t;
    // The options are read in any order but written as user, password, text, so the expected
    // result differs from the input.
    t.SetParameters(QStringLiteral("-text Hello -pass s3cret -usr me"));
    EXPECT_EQ(t.UsrEdit->text(), QStringLiteral("me"));
    EXPECT_EQ(t.PassEdit->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(t.PassEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(t.GetParameters(), QStringLiteral("-usr me -pass s3cret -text Hello"));
    // In password mode text() still returns the real value, which GetParameters needs, while
    // displayText() returns what is drawn. Both are checked, because either could be right without
    // the other.
    EXPECT_FALSE(t.PassEdit->displayText().contains(QStringLiteral("s3cret")));

    struct TCase {
        const char *Text, *Url, *Back;
    };
    // A text without options is taken as the address and gains "-url" when written. An empty text
    // stays empty and does not become a bare "-url".
    const TCase cases[] = {
        {"https://example.org/a", "https://example.org/a", "-url https://example.org/a"},
        {"-usr me -apikey k1 -url https://x.example", "https://x.example", nullptr},
        {"", "", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgBitly b;
        b.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(b.MacroEditor->Text(), QString::fromUtf8(c.Url));
        EXPECT_EQ(b.PassEdit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(b.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
}

TEST(MailFrames, LearnedWordsFileWithReadOnly)
{
    struct TCase {
        const char *Text, *Path;
        bool ReadOnly;
        const char *Back;
    };
    // In the first row the option follows a path of 17 characters, so it ticks the box, and the
    // path loses the blank before it. In the third row it starts at position 0, so it stays in the
    // path and the box stays off.
    const TCase cases[] = {
        {"/home/u/words.dat -readonly", "/home/u/words.dat", true, nullptr},
        {"/home/u/words.dat", "/home/u/words.dat", false, nullptr},
        // Within the first three characters it is part of the path.
        {"-readonly", "-readonly", false, nullptr},
        {"", "", false, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDictDlg f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.MacroEditor->Text(), QString::fromUtf8(c.Path));
        EXPECT_EQ(f.ReadOnlyCheck->isChecked(), c.ReadOnly);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
}

// The row and column start at 1 and turn to 0 for a csv file, whose ending is recognised in
// capitals too. They change back with the next file name until a value is set by hand: the 4
// survives the change to "other.csv", which would otherwise give 0.
TEST(ExtractionFrames, CellDefaultsFollowTheFileUntilSet)
{
    TMacroDlgExtractCell f;
    TOkWatch ok(f);
    f.SetParameters(QString());
    EXPECT_EQ(f.RowEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(ok.Ok, false);
    f.FileEdit->setText(QStringLiteral("data.CSV"));
    EXPECT_EQ(f.RowEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(f.ColEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(ok.Ok, true);
    f.FileEdit->setText(QStringLiteral("data.xlsx"));
    EXPECT_EQ(f.RowEdit->text(), QStringLiteral("1"));
    f.RowEdit->setText(QStringLiteral("4"));
    f.FileEdit->setText(QStringLiteral("other.csv"));
    EXPECT_EQ(f.RowEdit->text(), QStringLiteral("4"));

    struct TCase {
        const char *Text, *Row, *Col, *Back;
    };
    // Sheet 1 is the default and is dropped on writing, while sheet 2 is kept. Rows and columns
    // read from a text stand even for a csv file: 2 and 3 are not reset to 0.
    const TCase cases[] = {
        {"-row 2 -col 3 -file data.csv", "2", "3", nullptr},
        {"-row 2 -col 3 -sheet 2 -file data.csv", "2", "3", nullptr},
        {"-row 2 -col 3 -sheet 1 -file data.csv", "2", "3", "-row 2 -col 3 -file data.csv"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgExtractCell g;
        g.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(g.RowEdit->text(), QString::fromUtf8(c.Row));
        EXPECT_EQ(g.ColEdit->text(), QString::fromUtf8(c.Col));
        EXPECT_EQ(g.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
}

TEST(ExtractionFrames, OkNeedsAFileNameOfMoreThanFiveCharacters)
{
    // The names sit on both sides of the limit: "a.xml" has five characters and leaves OK off,
    // "ab.xml" has six and turns it on. The whole name counts, with its ending.
    const std::pair<const char *, bool> names[] = {{"", false}, {"a.xml", false}, {"ab.xml", true}};
    for (const auto &[name, enabled] : names) {
        // New frames and watches for each name keep the state of one case from passing for the
        // result of the next.
        TMacroDlgExtractXML x;
        TOkWatch ok(x);
        x.SetParameters(QStringLiteral("-xpath //a/b -file ") + QString::fromUtf8(name));
        EXPECT_EQ(ok.Ok, enabled) << name;
        TMacroDlgFindXLS s;
        TOkWatch ok2(s);
        s.SetParameters(QStringLiteral("-search x -file ") + QString::fromUtf8(name));
        EXPECT_EQ(ok2.Ok, enabled) << name;
    }
    TMacroDlgExtractXML x;
    x.SetParameters(QStringLiteral("-xpath //a/b -file data.xml"));
    EXPECT_EQ(x.PathEdit->text(), QStringLiteral("//a/b"));
    EXPECT_EQ(x.GetParameters(), QStringLiteral("-xpath //a/b -file data.xml"));
}

TEST(ExtractionFrames, TextTestFramesReadTheirOptions)
{
    TMacroDlgHeadFoot h;
    h.SetParameters(QStringLiteral("Name -header Dear -footer Regards"));
    EXPECT_EQ(h.MacroEditor->Text(), QStringLiteral("Name"));
    EXPECT_EQ(h.MacroEditorHeader->Text(), QStringLiteral("Dear"));
    EXPECT_EQ(h.MacroEditorFooter->Text(), QStringLiteral("Regards"));
    EXPECT_EQ(h.GetParameters(), QStringLiteral("Name -header Dear -footer Regards"));
    // An emptied header keeps its option, so two blanks stand before "-footer": one ends "-header
    // ", the other begins the next option.
    h.MacroEditorHeader->SetText(QString());
    EXPECT_EQ(h.GetParameters(), QStringLiteral("Name -header  -footer Regards"));

    TMacroDlgTextEmpty e;
    e.SetParameters(QStringLiteral("{#clipboard} -output none"));
    EXPECT_EQ(e.MacroEditor->Text(), QStringLiteral("{#clipboard}"));
    EXPECT_EQ(e.GetParameters(), QStringLiteral("{#clipboard} -output none"));

    TMacroDlgRegExGet r;
    r.SetParameters(QStringLiteral("-text abc -expr [0-9]+ -findall -delim ;"));
    EXPECT_TRUE(r.FindAllCheck->isChecked());
    EXPECT_TRUE(r.SepEdit->isEnabled());
    EXPECT_EQ(r.SepEdit->text(), QStringLiteral(";"));
    EXPECT_EQ(r.MacroEditorSub->Text(), QStringLiteral("[0-9]+"));
    EXPECT_EQ(r.GetParameters(), QStringLiteral("-text abc -expr [0-9]+ -findall -delim ;"));
    // The same frame is loaded a second time, so the separator field must be switched off again
    // and neither -findall nor -delim of the first text may come back.
    r.SetParameters(QStringLiteral("-text abc -expr x"));
    EXPECT_FALSE(r.SepEdit->isEnabled());
    // The editor gets a real tab character. It is written as a backslash and a "t", so the three
    // characters of the pattern become four.
    r.MacroEditorSub->SetText(QStringLiteral("a\tb"));
    EXPECT_EQ(r.GetParameters(), QStringLiteral("-text abc -expr a\\tb"));

    // The offered expressions find what they are named for.
    const QStringList presets = TMacroDlgRegExGet::PresetExpressions();
    // The loop below indexes the list up to 2, so a wrong size has to end the test here. The
    // samples and the expected hits follow the order of the presets.
    ASSERT_EQ(presets.size(), 3);
    const char *samples[] = {"mail ann.lee@example.org now", "see https://example.org/a?b=1 there", "in 1999"};
    const char *found[] = {"ann.lee@example.org", "https://example.org/a?b=1", "1999"};
    for (int i = 0; i < 3; ++i) {
        const QRegularExpression re(presets[i]);
        ASSERT_TRUE(re.isValid()) << presets[i].toStdString();
        // Words around each hit show that an expression stops at the blank. The address also has
        // to keep its query, and the mail name its dot.
        EXPECT_EQ(re.match(QString::fromUtf8(samples[i])).captured(0), QString::fromUtf8(found[i]));
    }

    TMacroDlgLastPos l;
    // In this mode the main text is not the user's to edit: "hidden" is replaced on writing by the
    // mark for the outer value, while -substr is kept. The mode is set before the text is loaded.
    l.SetOuterEmbedMode(true);
    l.SetParameters(QStringLiteral("hidden -substr x"));
    EXPECT_EQ(l.GetParameters(), QStringLiteral("%[%value%]% -substr x"));
}

TEST(SheetFrames, RangeWritesOnlyWhatDiffersFromTheDefaults)
{
    TMacroDlgXLS f;
    f.SetCurMacroIndex(130);
    f.SetParameters(QString());
    f.FileEdit->setText(QStringLiteral("f.xlsx"));
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-col 1 -row 1 -file f.xlsx"));
    EXPECT_FALSE(f.ColSepMemo->isEnabled());
    // An end column that differs from the start column makes a range, so the column separator
    // becomes available and its default, a comma and a blank, is written. That last blank is part
    // of the value.
    f.EndColMemo->setPlainText(QStringLiteral("C"));
    EXPECT_TRUE(f.ColSepMemo->isEnabled());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-col 1 -row 1 -endcol C -file f.xlsx -colseparator , "));

    struct TCase {
        int Row;
        const char *Text, *Back;
    };
    // An end column equal to the start column, A and A, is no range and is dropped.
    const TCase cases[] = {
        {130, "-col A -row 2 -endcol A -file x.xlsx", "-col A -row 2 -file x.xlsx"},
        // An existing macro keeps only the separators it names.
        {130, "-col A -row 2 -endrow 5 -file x.xlsx", "-col A -row 2 -endrow 5 -file x.xlsx"},
        {130, "-col A -row 2 -endrow 5 -file x.xlsx -rowseparator ; ", nullptr},
        // The csv row hides the sheet but keeps its value.
        {131, "-col 1 -row 1 -file t.csv -sheet 3", nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgXLS g;
        g.SetCurMacroIndex(c.Row);
        g.SetParameters(QString::fromUtf8(c.Text));
        // The frame is never shown, so isVisible() would be false for both rows. isVisibleTo asks
        // whether the field would appear if the frame were shown.
        EXPECT_EQ(g.SheetEdit->isVisibleTo(&g), c.Row == 130);
        EXPECT_EQ(g.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }

    TMacroDlgExtractXLS x;
    x.SetParameters(QStringLiteral("-col B -row 2 -end 10 -file data.csv -separator ;"));
    EXPECT_EQ(x.SepEdit->text(), QStringLiteral(";"));
    EXPECT_EQ(x.GetParameters(), QStringLiteral("-col B -row 2 -end 10 -file data.csv -separator ;"));
    // Only a new macro is offered the default separator; the frame above keeps the ";" that its
    // text names.
    TMacroDlgExtractXLS n;
    n.SetParameters(QString());
    EXPECT_EQ(n.SepEdit->text(), QStringLiteral(", "));

    // The "-file 2" inside the braces belongs to the search text, and the file is taken from the
    // option after it. Sheet 1 is the default and is not written back.
    TMacroDlgFindXLS s;
    s.SetParameters(QStringLiteral("-search {#calc -file 2} -file f.xlsx -sheet 1"));
    EXPECT_EQ(s.SearchEdit->text(), QStringLiteral("{#calc -file 2}"));
    EXPECT_EQ(s.GetParameters(), QStringLiteral("-search {#calc -file 2} -file f.xlsx"));
}

TEST(SourceFrames, WebRequestNeedsAnAddress)
{
    TMacroDlgHttp f;
    TOkWatch ok(f);
    f.SetParameters(QStringLiteral("-url https://example.org/x?a=1 -post"));
    EXPECT_EQ(f.MacroEditor->Text(), QStringLiteral("https://example.org/x?a=1"));
    EXPECT_TRUE(f.PostCheck->isChecked());
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-url https://example.org/x?a=1 -post"));
    EXPECT_EQ(ok.Ok, true);
    // The watch still holds true from the first text, so false here proves that loading an empty
    // text reports again.
    f.SetParameters(QString());
    EXPECT_EQ(ok.Ok, false);
}
