// The frames that name phrases and folders of the tree (insert and embed,
// set phrase, set counter) on a real phrase tree, the keyboard-layout frame
// without a display, the SQL frame on a real database file, the directory
// frame and the password prompt.
#include "macrodialogs/insert_frame.h"
#include "macrodialogs/mail_dde_frames.h"
#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/node_layout_frames.h"
#include "macrodialogs/source_frames.h"
#include "macrodialogs/frame_registration.h"
#include "database/outside_sql.h"
#include "macros/data/data_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_state.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/test_doubles.h"
#include "ui/dialog_windows.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{
// A tree with "greet" on two phrases, "hello" on one, and a folder of three
// phrases; the program's lookups by autotext and by path or key.
struct TPhraseTree {
    // The hooks set in the constructor capture this and hand out t.main, so a tree has to stay
    // where it was built for as long as they are installed.
    TreeFixture t;
    TQozPhrase *greet1, *greet2, *hello;
    TQozFolder *folder;
    TPhraseTree()
    {
        greet1 = t.Phrase(t.file, QStringLiteral("Greeting one"), QStringLiteral("Hi"));
        greet2 = t.Phrase(t.file, QStringLiteral("Greeting two"), QStringLiteral("Hello"));
        hello = t.Phrase(t.file, QStringLiteral("Hello there"), QStringLiteral("Hello there"));
        folder = t.Folder(t.file, QStringLiteral("Signatures"));
        for (const char *d : {"Short", "Long", "Formal"})
            t.Phrase(folder, QString::fromUtf8(d), QString::fromUtf8(d));
        // Two phrases share this autotext on purpose: looking up "greet" gives two nodes, which is
        // what turns the several-items controls on, while "hello" gives one node and leaves them
        // off.
        greet1->AddDefaultAutotextTriggerWithText(QStringLiteral("greet"));
        greet2->AddDefaultAutotextTriggerWithText(QStringLiteral("greet"));
        hello->AddDefaultAutotextTriggerWithText(QStringLiteral("hello"));
        folder->AddDefaultAutotextTriggerWithText(QStringLiteral("sig"));
        // Both lambdas below copy this vector, so it may go out of scope with the constructor. The
        // folder's three phrases are not in it, so neither hook finds them directly.
        const std::vector<TCustomQozData *> all = {greet1, greet2, hello, folder};
        // Keys are given out on first use.
        for (TCustomQozData *d : all)
            d->ID();
        // Nodes are appended and List is not cleared first. An empty text gives the root, any
        // other text the listed nodes whose first autotext equals it exactly: "greet" adds greet1,
        // then greet2.
        DataAutotextHook() = [all, this](std::vector<TCustomQozData *> &List, const QString &Text) {
            if (Text.isEmpty()) {
                List.push_back(t.main.get());
                return;
            }
            for (TCustomQozData *d : all)
                if (static_cast<TQozData *>(d)->FirstAutotext() == Text)
                    List.push_back(d);
        };
        // Both spellings of a node are accepted, its path and its key, because the frames under
        // test write one or the other. The second argument plays no part in the lookup.
        DataPathHook() = [all](const QString &Path, bool) -> TCustomQozData * {
            for (TCustomQozData *d : all)
                if (d->GetUniqueDataPath() == Path || d->IDStr() == Path)
                    return d;
            // Reached by texts such as "nowhere/at/all"; the cases about a missing node rest on
            // this null.
            return nullptr;
        };
    }
    ~TPhraseTree()
    {
        // The hooks are shared by the whole process and hold pointers into this tree, so they must
        // go with it. They are set to null, not to an earlier value: with two trees alive at once,
        // the first one destroyed would take the lookups from the other.
        DataAutotextHook() = nullptr;
        DataPathHook() = nullptr;
    }
};
} // namespace

// Each text is loaded into a fresh form, the controls are compared with the row, and the text is
// then written back from the controls. The last two parts check the embed row and an unknown path.
TEST(NodeFrames, InsertTargetAndSeveralItems)
{
    TPhraseTree tree;
    struct TCase {
        QString Text;
        bool ByAutotext, Multi, Random, Inherit;
        int Item; // 0: none
        // Empty means that the text comes back unchanged, so a row cannot ask for an empty result
        // from a text that is not empty.
        QString Back;
    };
    const QString folderPath = tree.folder->GetUniqueDataPath();
    // The first row shows that the writer has its own order: "-random -inherit" goes in and
    // "-inherit -random" comes out.
    const TCase cases[] = {
        {QStringLiteral("greet -random -inherit"), true, true, true, true, 0, QStringLiteral("greet -inherit -random")},
        // One phrase: the several-items controls are off and not written.
        {QStringLiteral("hello -random -inherit"), true, false, true, true, 0, QStringLiteral("hello")},
        {QStringLiteral("-id ") + folderPath + QStringLiteral(" -item 3"), false, true, false, false, 3, QString()},
        // The html option is read and dropped.
        {QStringLiteral("greet -html"), true, true, false, false, 0, QStringLiteral("greet")},
        {QString(), false, false, false, false, 0, QString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TInsertForm f;
        // 10 is the row of the plain insert, as the embed check further down shows; it is set
        // before the parameters are read.
        f.SetCurMacroIndex(10);
        f.SetParameters(c.Text);
        EXPECT_EQ(f.atextRadio->isChecked(), c.ByAutotext);
        EXPECT_EQ(f.idRadio->isChecked(), !c.ByAutotext);
        // Enabled and ticked are separate matters. For "hello" the option stays ticked while the
        // control is disabled, and the text written back has no "-random", so the tick alone does
        // not decide what is written.
        EXPECT_EQ(f.RandomRd->isEnabled(), c.Multi);
        EXPECT_EQ(f.RandomRd->isChecked(), c.Random);
        EXPECT_EQ(f.InheritCheck->isChecked(), c.Inherit);
        if (c.Item) {
            EXPECT_TRUE(f.ItemRd->isChecked());
            // The folder holds three phrases, so item 3 is its last one. The label shows the
            // folder's description, not the path that was read.
            EXPECT_EQ(f.ItemEdit->Position(), c.Item);
            EXPECT_EQ(f.idLbl->text(), QStringLiteral("Signatures"));
        }
        EXPECT_EQ(f.GetParameters(), c.Back.isEmpty() ? c.Text : c.Back);
    }
    // The embed box switches the row.
    TInsertForm e;
    e.SetCurMacroIndex(144);
    e.SetParameters(QStringLiteral("hello"));
    EXPECT_TRUE(e.EmbedCheck->isChecked());
    // The argument is the row selected so far and the result is the row that fits the box. Passing
    // 10 with the box ticked gives 144, and passing 144 with it cleared gives 10, so neither check
    // can pass by handing the argument back.
    EXPECT_EQ(e.GetCurMacroIndex(10), 144);
    e.EmbedCheck->setChecked(false);
    EXPECT_EQ(e.GetCurMacroIndex(144), 10);
    // A path of no item leaves OK off in path mode.
    TInsertForm p;
    // Starts as true, so the false expected below can come only from a report of the form. The
    // callback is set before SetParameters because the report is made while the text is read, and
    // it ignores which button is meant.
    bool ok = true;
    p.ButtonCallback = [&ok](TMacroButton, bool E) { ok = E; };
    p.SetParameters(QStringLiteral("-id nowhere/at/all"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(p.CurData(), nullptr);
}

// The form reads a phrase by its autotext but writes its key, so the first text does not come back
// as it went in. Without a phrase it holds a description, a content and a parent folder.
TEST(NodeFrames, SetPhraseIsWrittenWithKeys)
{
    TPhraseTree tree;
    TSetPhForm f;
    f.SetParameters(QStringLiteral("-autotext hello"));
    EXPECT_EQ(f.PhData(), tree.hello);
    EXPECT_EQ(f.GetParameters(), QStringLiteral("-id ") + tree.hello->IDStr());
    // The content runs up to " -folderid ", with the blank and the braces inside it kept. The
    // folder is given by its key, which the path hook accepts as well as a path.
    f.SetParameters(QStringLiteral("-description Greeting -content Hello {{name}} -folderid ") + tree.folder->IDStr());
    EXPECT_EQ(f.DescEdit->text(), QStringLiteral("Greeting"));
    EXPECT_EQ(f.MacroEditor->Text(), QStringLiteral("Hello {{name}}"));
    EXPECT_EQ(f.ParentData(), tree.folder);
    // The form is never shown, so isVisible would be false for its children in any state.
    // isVisibleTo tells whether the button would appear if the form did.
    EXPECT_TRUE(f.ClearParentBtn->isVisibleTo(&f));
    EXPECT_EQ(f.GetParameters(),
              QStringLiteral("-description Greeting -content Hello {{name}} -folderid ") + tree.folder->IDStr());
    f.ClearParentBtn->click();
    EXPECT_EQ(f.ParentData(), nullptr);
    // A phrase is no parent folder.
    f.SetParameters(QStringLiteral("-folderid ") + tree.hello->IDStr());
    // The hook does find "hello" by this key, so the null comes from the form turning down a node
    // that is not a folder, not from a failed lookup.
    EXPECT_EQ(f.ParentData(), nullptr);
    TSetPhForm inner;
    // The mode is set before the text is read. In it the content that was given is not written;
    // the placeholder for the outer value takes its place.
    inner.SetOuterEmbedMode(true);
    inner.SetParameters(QStringLiteral("-content ignored"));
    EXPECT_EQ(inner.GetParameters(), QStringLiteral("-content %[%value%]%"));
}

TEST(NodeFrames, SetCounterAlwaysWritesItsThreeOptions)
{
    struct TCase {
        const char *Text;
        int Value, Inc;
        // A null pointer means that the text comes back unchanged; unlike the empty string used
        // for this in the insert cases, it stays distinct from an expected empty text.
        const char *Back;
    };
    // A missing number and an unreadable one differ for the increment: no "-inc" gives 0, "-inc x"
    // gives 1, while the value is 0 both times. The two blanks after "-var" in the first row
    // surround an empty name. In the last row "-7" and "-1" are read as values although they start
    // like options.
    const TCase cases[] = {
        {"", 0, 0, "-var  -value 0 -inc 0"},
        {"-var count -value 5 -inc 2", 5, 2, nullptr},
        {"-var count -value x -inc x", 0, 1, "-var count -value 0 -inc 1"},
        {"-var c -value -7 -inc -1", -7, -1, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TSetVarForm f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.ValueEdit->Position(), c.Value);
        EXPECT_EQ(f.IncEdit->Position(), c.Inc);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
}

// The list of layouts is empty here, so the layout named in the text cannot be selected, and the
// form writes an empty text instead of keeping the one it was given.
TEST(NodeFrames, LayoutWithoutADisplayOffersNothing)
{
    TLayoutForm f;
    f.SetParameters(QStringLiteral("00000407"));
    EXPECT_EQ(f.LayCombo->count(), 0);
    EXPECT_EQ(f.GetParameters(), QString());
}

TEST(SourceFrames, SqlReadsTheConnectionAndRunsTheTest)
{
    // Declared before the forms and so destroyed after them: the directory with the database file
    // is removed last.
    QTemporaryDir tmp;
    // No such file exists yet. SQLite creates a database on opening it, and "select 1" needs no
    // table.
    const QString db = tmp.path() + QStringLiteral("/t.db");
    TMacroDlgSQL f;
    // An empty text stands for a new macro and brings the defaults. Of the row delimiter only the
    // start is compared, so the name that follows is left open.
    f.SetParameters(QString());
    EXPECT_EQ(f.FieldDelimEdit->Text(), QStringLiteral(", "));
    EXPECT_TRUE(f.RowDelimEdit->Text().startsWith(QStringLiteral("{#asc 13 -variablename ")));
    EXPECT_EQ(f.SourceCombo->currentText(), QStringLiteral("MS SQL"));

    const QString text = QStringLiteral("-connectionstring DriverID=SQLite;Database=%1 -query select 1").arg(db);
    f.SetParameters(text);
    EXPECT_EQ(f.SourceCombo->currentText(), QStringLiteral("SQLite"));
    EXPECT_EQ(f.DatabaseEdit->text(), db);
    // Once a text is given, absent separators stay empty. If the defaults were filled in here too,
    // the next check would fail, because options that were not in the text would be written.
    EXPECT_TRUE(f.FieldDelimEdit->Text().isEmpty());
    EXPECT_EQ(f.GetParameters(), text);
    // Clicking a disabled button does nothing, so the test stops here rather than report a wrong
    // result below.
    ASSERT_TRUE(f.TestQueryBtn->isEnabled());
    f.TestQueryBtn->click();
    EXPECT_EQ(f.TestResultLbl->text(), QStringLiteral("1"));

    // A wrong statement or a database that cannot be opened shows the
    // database's error in the frame.
    for (const QString &wrong :
         {QStringLiteral("-connectionstring DriverID=SQLite;Database=%1 -query selec nothing").arg(db),
          QStringLiteral("-connectionstring DriverID=SQLite;Database=%1/no/such/folder/t.db -query select 1")
              .arg(tmp.path())}) {
        SCOPED_TRACE(wrong.toStdString());
        f.SetParameters(wrong);
        // The form is the one that has just shown "1". The label must therefore have changed, and
        // not merely been emptied, for both checks to hold.
        f.TestQueryBtn->click();
        EXPECT_FALSE(f.TestResultLbl->text().isEmpty());
        EXPECT_NE(f.TestResultLbl->text(), QStringLiteral("1"));
    }

    struct TCase {
        const char *Text, *Engine, *Back;
    };
    // An unknown driver leaves "MS SQL" selected, whereas CSV leaves the engine's text empty. The
    // password check below takes the MySQL row by its index 2, so rows added above it would shift
    // that.
    const TCase cases[] = {
        // Unknown drivers keep the default engine; the keys stay as written.
        {"-connectionstring DriverID=Nope;Server=h -query q", "MS SQL", nullptr},
        {"-connectionstring DriverID=CSV;Database=x.csv -query q", "", nullptr},
        {"-connectionstring DriverID=MySQL;Server=db;Port=3306;User_Name=u;Password=p;CharacterSet=utf8 -query q",
         "MySQL", nullptr},
        {"-connectionstring DriverID=FB;Database=/d.fdb -query q -fieldseparator ; -rowseparator |", "Firebird SQL",
         nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TMacroDlgSQL g;
        g.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(g.SourceCombo->currentText(), QString::fromUtf8(c.Engine));
        EXPECT_EQ(g.GetParameters(), QString::fromUtf8(c.Back ? c.Back : c.Text));
    }
    // The password is kept in the text and masked in its field.
    TMacroDlgSQL m;
    m.SetParameters(QString::fromUtf8(cases[2].Text));
    // The loop has already shown that "Password=p" is written back; the echo mode changes how the
    // field looks and not its text.
    EXPECT_EQ(m.PasswordEdit->echoMode(), QLineEdit::Password);
}

TEST(SourceFrames, DirectoryFieldAndUser)
{
    struct TCase {
        const char *Text, *Field, *User;
        int UserIndex;
    };
    // A user who is not in the list is shown as typed, with index -1. "Current user" is entry 0
    // and stands for no "-user" option at all, so "mail" comes back without one.
    const TCase cases[] = {
        {"mail -user jdoe", "mail", "jdoe", -1},
        {"mail", "mail", "Current user", 0},
        {"", "", "Current user", 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        TLDAPForm f;
        f.SetParameters(QString::fromUtf8(c.Text));
        EXPECT_EQ(f.ParamCombo->currentText(), QString::fromUtf8(c.Field));
        EXPECT_EQ(f.UserCombo->currentText(), QString::fromUtf8(c.User));
        EXPECT_EQ(f.UserCombo->currentIndex(), c.UserIndex);
        EXPECT_EQ(f.GetParameters(), QString::fromUtf8(c.Text));
    }
    // The built-in accounts are never offered.
    const QStringList users = WithoutServiceAccounts(
        {QStringLiteral("jdoe"), QStringLiteral("defaultaccount"), QStringLiteral(" WDAGUtilityAccount"),
         QStringLiteral("___VMware_Conv_SA___"), QStringLiteral("asmith")});
    // The entry in lower case and the one with a leading blank are dropped too, so the comparison
    // is not by exact spelling. The remaining names keep their order.
    EXPECT_EQ(users, (QStringList{QStringLiteral("jdoe"), QStringLiteral("asmith")}));
    // The source is shared by the whole process, so it is put back at the end. EXPECT checks do
    // not leave the test when they fail, so that line is reached.
    auto saved = DomainUserSource();
    DomainUserSource() = [](QString *) { return QStringLiteral("jdoe,DefaultAccount,asmith"); };
    TLDAPForm f;
    f.SetParameters(QStringLiteral("mail"));
    // The names are fetched when the list drops down. The count of 3 below is "Current user" plus
    // the two names left of the three supplied.
    f.UserComboDropDown();
    EXPECT_EQ(f.UserCombo->count(), 3);
    EXPECT_EQ(f.UserCombo->itemText(1), QStringLiteral("jdoe"));
    DomainUserSource() = saved;
}

TEST(SourceFrames, PasswordPromptWarnsAndNeedsAPassword)
{
    // The starting values are the opposite of what the first run expects, so a field that the
    // runner never sets makes a check fail.
    struct TSeen {
        bool Red = false, MemVisible = true, ResetVisible = true, OkAtFirst = true, OkAfterTyping = false;
        bool OnTop = false;
    } seen;
    const auto drive = [&seen](bool Confirm) {
        SetModalRunner([&seen, Confirm](QDialog &D) {
            auto &dlg = dynamic_cast<TPassDlg &>(D);
            // Children of a window that is not shown count as invisible. Without this line the
            // checks for the two hidden boxes would hold whatever the dialog did.
            D.show();
            seen.Red = dlg.PassLbl->styleSheet().contains(QStringLiteral("red"));
            seen.MemVisible = dlg.MemCheck->isVisible();
            seen.ResetVisible = dlg.ResetPwdCheck->isVisible();
            seen.OnTop = D.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            auto *ok = D.findChild<QPushButton *>(QStringLiteral("OKBtn"));
            seen.OkAtFirst = ok->isEnabled();
            // Key events go through the field as typing does, so the dialog's own reaction to the
            // change is what enables OK.
            QTest::keyClicks(dlg.PassEdit, QStringLiteral("pw"));
            seen.OkAfterTyping = ok->isEnabled();
            if (Confirm)
                ok->click();
            else
                D.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
            return D.result();
        });
    };
    // The old text tells a replaced password from an untouched one. OK is still off when the
    // dialog opens, so the value passed in does not count as a password typed.
    QString pw = QStringLiteral("old");
    drive(true);
    EXPECT_TRUE(PromptPassword(QStringLiteral("Database"), QStringLiteral("Password of the database:"), pw, true));
    EXPECT_EQ(pw, QStringLiteral("pw"));
    EXPECT_TRUE(seen.Red);
    EXPECT_FALSE(seen.MemVisible);
    EXPECT_FALSE(seen.ResetVisible);
    EXPECT_FALSE(seen.OkAtFirst);
    EXPECT_TRUE(seen.OkAfterTyping);
    EXPECT_TRUE(seen.OnTop);
    drive(false);
    EXPECT_FALSE(PromptPassword(QStringLiteral("Database"), QStringLiteral("Prompt"), pw, false));
    // "pw" was held from the first run and typed again before Cancel; cancelling empties the
    // variable instead of leaving either value in it.
    EXPECT_EQ(pw, QString());
    EXPECT_FALSE(seen.Red);
    // The runner refers to the local "seen", so it must not outlive the test.
    SetModalRunner({});
}

// Builds an encrypted database, then runs a macro whose connection names the file but no password.
// The frames' prompt has to supply the key, or end the macro when it is cancelled.
TEST(SourceFrames, TheSqlMacroAsksADatabasesKeyInThePasswordPrompt)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("locked.db"));
    const QString key = QStringLiteral("key of the file");
    {
        // The block ends the maker's life, and with it its use of the file, before the macro opens
        // the same database.
        TSQL maker;
        ASSERT_TRUE(maker.Connect(
            QStringLiteral("DriverID=SQLite;Database=%1;Encrypt=Yes;Password=%2").arg(path, key)))
            << maker.LastError().toStdString();
        maker.Query.ExecSQL(QStringLiteral("CREATE TABLE t(a TEXT)"));
        maker.Query.ExecSQL(QStringLiteral("INSERT INTO t VALUES('Ann')"));
    }
    InstallDataMacros();
    InstallMacroDialogs();
    ASSERT_TRUE(DataMacroPorts().PromptPassword);
    // The confirmed run comes first. The second run must ask again, so a key typed once is not
    // reused for the next call.
    struct TCase {
        QString Typed; // empty: the user cancels
        bool Ok;
        QString Result;
    } cases[] = {{key, true, QStringLiteral("Ann")}, {QString(), false, QString()}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        // As in the test above, the values start opposite to what is expected.
        bool onTop = false, okAtFirst = true, asked = false;
        SetModalRunner([&](QDialog &D) {
            auto &dlg = dynamic_cast<TPassDlg &>(D);
            D.show();
            asked = true;
            onTop = D.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            auto *ok = D.findChild<QPushButton *>(QStringLiteral("OKBtn"));
            okAtFirst = ok->isEnabled();
            if (c.Typed.isEmpty()) {
                D.findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
            } else {
                QTest::keyClicks(dlg.PassEdit, c.Typed);
                ok->click();
            }
            return D.result();
        });
        // Without this the cancelled run would still see "Ann" from the run before it.
        MacroResult.clear();
        const bool ran = ExecuteMacro(
            QStringLiteral("sql -query SELECT a FROM t -connectionstring DriverID=SQLite;Database=") + path);
        // The runner captures this pass's variables by reference and is removed before they end.
        SetModalRunner({});
        EXPECT_TRUE(asked);
        EXPECT_TRUE(onTop);
        EXPECT_FALSE(okAtFirst);
        EXPECT_EQ(ran, c.Ok);
        EXPECT_EQ(MacroResult, c.Result);
    }
    // The port is shared by the process; clearing it keeps later tests from reaching the prompt.
    DataMacroPorts().PromptPassword = nullptr;
}

TEST(NodeFrames, MailAttachmentOfAStoredFilePhrase)
{
    TPhraseTree tree;
    // "hello" gets this view mode and "greet1" does not. That decides which radio button an insert
    // macro naming the phrase selects.
    tree.hello->SetViewMode(6);
    const QString stored = QStringLiteral("{#insert -id ") + tree.hello->GetUniqueDataPath() +
                           QStringLiteral(" -variablename Hello}");
    struct TCase {
        QString Attach;
        bool Stored;
    };
    const TCase cases[] = {
        {stored, true},
        // A phrase that holds no file, or no phrase at all, is an outside file.
        {QStringLiteral("{#insert -id ") + tree.greet1->GetUniqueDataPath() + u'}', false},
        {QStringLiteral("{#insert -id nowhere}"), false},
        {QStringLiteral("/a.txt|/b.txt"), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Attach.toStdString());
        TMailFormMAPI f;
        const QString text = QStringLiteral("-to x -attach ") + c.Attach;
        f.SetParameters(text);
        EXPECT_EQ(f.PhraseRadio->isChecked(), c.Stored);
        EXPECT_EQ(f.FileRadio->isChecked(), !c.Stored);
        // The attachment text goes into the field of the selected kind, whole and with its braces.
        // The "-variablename" inside the nested macro is no option of the mail macro.
        EXPECT_EQ((c.Stored ? f.InsertEdit : f.AttachEdit)->Text(), c.Attach);
        EXPECT_EQ(f.GetParameters(), text);
    }
}
