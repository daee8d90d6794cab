// Other programs' files brought into a new user's window (offscreen, its
// default phrase database): hotkey scripts by command and by drop, the
// import of one file by its kind with its new folder and its frame, folders
// of files, and the exchange exports of a folder's phrases.
#include "datatools/grid_import_dialog.h"
#include "datatools/main_data_tools.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/stored_items.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "foundation/codepage.h"
#include "integrations/spreadsheet_reader.h"
#include "integrations/spreadsheet_writer.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

// Texts in failure messages as they read.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &S, std::ostream *Os)
{
    *Os << '"' << S.toStdString() << '"';
}
// GoogleTest finds PrintTo by argument-dependent lookup, so the function has to sit in the
// namespace of QString itself. The two macros open and close that namespace when Qt is built with
// one, and expand to nothing otherwise.
QT_END_NAMESPACE

using namespace bvx;

namespace
{

// Each entry stands for one case: a comment line, a plain hotstring, one with the * option and a
// trailing remark, one with the ? option, a text in brackets over two lines, a hotkey, and a last
// line without a line break. CheckScriptFolder expects five phrases from it. The ^j line and the
// ::x::X line after it give none, and "; quick" is cut off, so omw becomes "on my way".
const char *const kScript = "; my hotstrings\r\n"
                            "::btw::by the way\r\n"
                            ":*:omw::on my way ; quick\r\n"
                            ":?:ign::ing\r\n"
                            "::sig::\r\n(\r\nKind regards,\r\nMax\r\n)\r\n"
                            "^j::Send, x\r\n"
                            "::x::X\r\n"
                            "::last::the end";

// Runs a real main window on a temporary home and replaces its dialogs by recorders. A test puts
// the path to choose into fPick, selects a folder, triggers a command, and then reads the item
// tree and the recorded messages and questions. Calling Start again stands for a restart on the
// same stored data.
class FileImports : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so a test can count on the home
    // being prepared. TearDown still runs after such a failure.
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        // The sink answers OK at once, so a message box cannot stop the offscreen run. It goes in
        // before Start so that it also covers the window's startup.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return int(IDOK);
        });
        Start();
    }
    void TearDown() override
    {
        // The window goes first, while the sink and the modal runner can still answer whatever it
        // shows on closing. Both hold a pointer to this fixture, so they have to be emptied before
        // the fixture itself is destroyed.
        fWnd.reset();
        SetMessageSink({});
        SetModalRunner({});
    }
    // The column preview is answered by Answer (its result); every other
    // modal window is cancelled. The previews shown are counted.
    void AnswerPreview(std::function<int(TGridImportDlg &)> Answer)
    {
        // Answer is captured by value because the runner is called long after this function has
        // returned. The runner stays until the next AnswerPreview or TearDown, so one call serves
        // several imports in a loop.
        SetModalRunner([this, Answer](QDialog &D) {
            auto *grid = qobject_cast<TGridImportDlg *>(&D);
            if (!grid)
                return int(QDialog::Rejected);
            ++fPreviews;
            return Answer(*grid);
        });
    }
    // Presses OK in the preview as it stands.
    static int PressOK(TGridImportDlg &D)
    {
        // The click goes through the dialog's own button handling, so the result is the one a user
        // would get, including a refusal by the dialog. The function is static so that its address
        // can be given to AnswerPreview.
        QTest::mouseClick(D.OKBtn, Qt::LeftButton);
        return D.result();
    }
    // Args: the program's command line.
    void Start(const QStringList &Args = {})
    {
        // The old window must be gone before the new one opens the same home. Item pointers and
        // hooks taken from the old window are dead after this line, so a test has to look up its
        // items and set its own hooks again.
        fWnd.reset();
        auto options = fHome.Options();
        options.Args << Args;
        fWnd = std::make_unique<TqozMWnd4>(options);
        // During startup, questions are answered with yes and messages are dropped. The recording
        // versions follow after WMWindowReady, so texts passed to these two during startup do not
        // upset the exact counts in the tests.
        fWnd->AskUser = [](const QString &) { return true; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fWnd->ShowMessage = [this](const QString &Text) { fMessages << Text; };
        fWnd->AskUser = [this](const QString &Text) {
            fQuestions << Text;
            return true;
        };
        // The same fPick answers questions for a file to open, a file to save and a directory. It
        // is read when the command asks, so a test must set it before it triggers the action. The
        // proposed name and the save flag are kept for the export test.
        fWnd->DataTools().Hooks().AskFileName = [this](bool Save, const QString &, const QString &Proposed,
                                                       const QString &) {
            fProposed = Proposed;
            fSaved = Save;
            return fPick;
        };
        test::SettleEvents();
    }
    // Takes the first entry of type dtFile in the main file; the type check is what allows the
    // static_cast. The result is null when there is none, and it must be fetched again after each
    // Start.
    TQozFile *DefaultFile()
    {
        for (TCustomQozFile *f : fWnd->PhraseFiles()->MainFile().Files())
            if (f->DataType() == dtFile)
                return static_cast<TQozFile *>(f);
        return nullptr;
    }
    // Looks at direct children and returns the first with exactly this description. A null item,
    // or one that is no folder, gives null, so calls can be nested: Child(Child(file, "Scripts"),
    // name) ends in null if "Scripts" is absent.
    static TCustomQozData *Child(TCustomQozData *Folder, const QString &Name)
    {
        TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
        for (TCustomQozData *c = f ? f->FirstChild() : nullptr; c; c = c->NextData())
            if (c->Description() == Name)
                return c;
        return nullptr;
    }
    // The descriptions come in sibling order; tests that do not care about the order sort the list
    // first. An empty list also comes back for null and for an item that is no folder, so whether
    // the folder exists needs a check of its own.
    static QStringList Names(TCustomQozData *Folder)
    {
        QStringList n;
        TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
        for (TCustomQozData *c = f ? f->FirstChild() : nullptr; c; c = c->NextData())
            n << c->Description();
        return n;
    }
    // The commands work on the selected item and are enabled according to it, so the order counts:
    // flush the folder tree's model, select the item, make the folder tree the focused one, let
    // events settle, and only then refresh the action states. Without the refresh a following
    // isEnabled check would see the states of the earlier selection.
    void Select(TCustomQozData *Item)
    {
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        v->SelectDataNode(Item, true, true, true);
        v->DirTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttDirTree;
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
    }
    // The bytes are written unchanged, without line break conversion, so \r\n and \n reach the
    // reader as given. An existing file of that name is replaced, and directories in the name must
    // exist already. The file is closed on return, so the import sees its full content. The check
    // is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = fHome.Home.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    }
    // Screenshots go to the directory in BVX_SHOT_DIR if that variable is set, otherwise into the
    // test's own home. The pictures are for looking at; no test compares them.
    QString Shot(const QString &Name)
    {
        return QDir(qEnvironmentVariable("BVX_SHOT_DIR", fHome.Home.path())).filePath(Name);
    }
    // The hotkey script's folder as the import leaves it: the main folder
    // with btw, sig and last, the "*" folder with omw, the "?" folder with ign.
    void CheckScriptFolder(TCustomQozData *Made)
    {
        // An ASSERT leaves this function but not the calling test, which goes on with its next
        // line.
        ASSERT_NE(Made, nullptr);
        EXPECT_EQ(Made->Description(), TranslateStrOr(1010, "Hotkey script"));
        auto *f = Made->AsFolder();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->ShowInPopup());
        EXPECT_TRUE(f->AutotextActive());
        // Descriptions and folder names come from the program's translated texts, with the English
        // text as fallback. The check asks for them the same way, so it does not depend on the
        // language in use.
        const QString atOnce = TranslateStrOr(1011, "Hotkey script: at once");
        const QString inside = TranslateStrOr(1012, "Hotkey script: inside words");
        // Both lists are sorted, so the check is on the set of children and not on their order. In
        // the description each character of the line break becomes a space: "Kind regards,\r\nMax"
        // is listed as "Kind regards,  Max" with two spaces, while the phrase text keeps the
        // break.
        QStringList names = Names(Made);
        names.sort();
        QStringList wanted{QStringLiteral("by the way"), atOnce, inside, QStringLiteral("Kind regards,  Max"),
                           QStringLiteral("the end")};
        wanted.sort();
        EXPECT_EQ(names.join(u'|').toStdString(), wanted.join(u'|').toStdString());
        // Folder is null for a phrase directly in the imported folder. Otherwise it is a short tag
        // of which the loop reads the first letter: 'a' picks the "at once" folder, any other
        // letter the "inside words" folder.
        struct TWant {
            const char *Folder, *Desc, *Text, *Autotext;
        } want[] = {{nullptr, "by the way", "by the way", "btw"},
                    {nullptr, "Kind regards,  Max", "Kind regards,\r\nMax", "sig"},
                    {nullptr, "the end", "the end", "last"},
                    {"at once", "on my way", "on my way", "omw"},
                    {"inside", "ing", "ing", "ign"}};
        for (const TWant &w : want) {
            TCustomQozData *in = !w.Folder ? Made : Child(Made, w.Folder[0] == 'a' ? atOnce : inside);
            // The cast gives null for a folder of the same name as well as for a missing child, so
            // the assertion covers both cases. It names the phrase, since the loop stops at the
            // first one that fails.
            auto *p = dynamic_cast<TQozPhrase *>(Child(in, QLatin1String(w.Desc)));
            ASSERT_NE(p, nullptr) << w.Desc;
            EXPECT_EQ(p->GetPlainText(true), QLatin1String(w.Text)) << w.Desc;
            EXPECT_EQ(p->FirstAutotext(), QLatin1String(w.Autotext)) << w.Desc;
            // The autotext fires: the program's trigger lists know it.
            EXPECT_TRUE(fWnd->PhraseFiles()->NodesWithAutotext(QLatin1String(w.Autotext)).contains(p)) << w.Desc;
        }
        // The script's options are looked for on the folders, not on the phrases. The folder for *
        // has left mode 2 and the one for ? left mode 3, while the right mode is 3 for both, so
        // the left mode is what tells them apart here.
        auto *star = Child(Made, atOnce) ? Child(Made, atOnce)->AsFolder() : nullptr;
        auto *question = Child(Made, inside) ? Child(Made, inside)->AsFolder() : nullptr;
        ASSERT_TRUE(star && question);
        EXPECT_TRUE(star->AutoPaste());
        EXPECT_TRUE(star->ReplaceAutotext());
        EXPECT_EQ(star->LeftAutoCharsMode(), 2);
        EXPECT_EQ(star->RightAutoCharsMode(), 3);
        EXPECT_EQ(question->LeftAutoCharsMode(), 3);
        EXPECT_EQ(question->RightAutoCharsMode(), 3);
    }

    // Declared before fWnd and therefore destroyed after it, so the home outlives the window that
    // works in it.
    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    // fPick is what the file question answers; fProposed is the name the program suggested in the
    // last one.
    QString fPick, fProposed;
    bool fSaved = false;
    int fPreviews = 0;
    // Both lists grow until a test clears them, and Start does not empty them. A test that counts
    // the messages of a second step has to clear fMessages before it.
    QStringList fMessages, fQuestions;
};

// The import is checked twice with the same function, first on the live items and then on what a
// new window reads from the database. That way a folder setting or an autotext that was set in
// memory but not stored would show up.
TEST_F(FileImports, TheHotkeyScriptCommandMakesAFolderOfItsHotstringsThatStaysAfterARestart)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file && file->SQLConnected());
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Scripts"));
    // A child that is there beforehand shows that the import adds its folder to the target and
    // leaves the existing content in place.
    test::AddStoredPhrase(target, QStringLiteral("Already here"));
    fPick = Write(QStringLiteral("mine.ahk"), kScript);
    Select(target);
    QAction *act = fWnd->NamedAction(QStringLiteral("ImportAHKAct"));
    ASSERT_TRUE(act);
    ASSERT_TRUE(act->isEnabled());
    act->trigger();
    test::SettleEvents();
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
    // Asked once whether the phrases shall fire now.
    EXPECT_EQ(fQuestions.size(), 1) << fQuestions.join(u'\n').toStdString();
    EXPECT_EQ(Names(target), (QStringList{QStringLiteral("Already here"), TranslateStrOr(1010, "Hotkey script")}));
    CheckScriptFolder(Child(target, TranslateStrOr(1010, "Hotkey script")));
    // The tree shows the new folder open.
    fWnd->resize(1100, 700);
    fWnd->show();
    fWnd->PhraseViews()->OpenFolderInTree(Child(target, TranslateStrOr(1010, "Hotkey script")));
    test::SettleEvents();
    fWnd->grab().save(Shot(QStringLiteral("hotkey_script_import_tree.png")));
    // Stored: a new start reads the same from the database.
    Start();
    // Start destroyed the window that file and target belonged to, so the path is walked again
    // from the new default file by the descriptions.
    file = DefaultFile();
    ASSERT_TRUE(file);
    CheckScriptFolder(Child(Child(file, QStringLiteral("Scripts")), TranslateStrOr(1010, "Hotkey script")));
}

// The same script as in the command test, but here the list of questions must stay empty, where
// the command asked one. The second file in the drop must not stop the first from being imported,
// and the single message may name just the file that could not be read.
TEST_F(FileImports, AHotkeyScriptDroppedOnAFolderIsImportedWithoutAQuestion)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Dropped"));
    const QString script = Write(QStringLiteral("dropped.ahk"), kScript);
    // Other programs' snippet files without a reader are still named.
    const QString other = Write(QStringLiteral("other.gtx"), "snippets");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(script), QUrl::fromLocalFile(other)});
    fWnd->ItemMoves()->DropFromOutside(data, target, nullptr);
    test::SettleEvents();
    CheckScriptFolder(Child(target, TranslateStrOr(1010, "Hotkey script")));
    EXPECT_TRUE(fQuestions.isEmpty()) << fQuestions.join(u'\n').toStdString();
    ASSERT_EQ(fMessages.size(), 1) << fMessages.join(u'\n').toStdString();
    EXPECT_TRUE(fMessages.first().contains(QStringLiteral("other.gtx")));
    EXPECT_FALSE(fMessages.first().contains(QStringLiteral("dropped.ahk")));
}

TEST_F(FileImports, OneFileGoesToTheReaderOfItsKindAndANewFolderOnlyStaysWithWhatItBrought)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TMainDataTools &tools = fWnd->DataTools();
    const QString script = Write(QStringLiteral("team.ahk"), "::tm::the team");
    // One row per outcome of DoImport. The flags are passed on as arguments and the remaining
    // fields are what must be found afterwards. Folder lists the target's direct children; an
    // empty list means that the folder made for the import was taken away again.
    struct TCase {
        const char *Name;
        QString File;
        bool IntoNewFolder, Silent, SkipOpenCheck;
        bool Imported;       // a folder received it and is the result
        int Messages;        // messages shown
        bool AlreadyOpen;
        QStringList Folder;  // the receiving folder's children afterwards
    };
    // The path of the phrase database that the window has open. Importing it would read the file
    // into itself, and the refusal is reported through the alreadyOpen result as well as by a
    // message.
    const QString own = file->GetCurrentFile(false);
    // With a new folder, team.ahk gives a child "team", named after the file without its
    // extension; without one, the script's own folder lies directly in the target. An unknown kind
    // and a missing file bring nothing and show no message, while the broken archive, which has
    // the ZIP signature followed by junk, is reported once.
    const std::vector<TCase> cases = {
        {"script into a new folder", script, true, false, false, true, 0, false,
         {QStringLiteral("team")}},
        {"script into the folder itself", script, false, true, false, true, 0, false,
         {TranslateStrOr(1010, "Hotkey script")}},
        {"unknown kind leaves no folder", Write(QStringLiteral("notes.xyz"), "x"), true, false, false, false, 0,
         false, {}},
        {"the open phrase database is refused", own, true, false, false, false, 1, true, {}},
        {"refused silently", own, true, true, false, false, 0, true, {}},
        {"a damaged archive is named and leaves no folder", Write(QStringLiteral("broken.qzp"), "PK\x03\x04junk"),
         true, false, false, false, 1, false, {}},
        {"missing file", fHome.Home.filePath(QStringLiteral("gone.ahk")), true, false, false, false, 0, false, {}},
    };
    for (const TCase &c : cases) {
        // A target of its own for each case, named after it, so that the children counted below
        // come from this import alone.
        TCustomQozFolder *target = test::AddStoredFolder(file, QString::fromLatin1(c.Name));
        fMessages.clear();
        // DoImport reports through this reference, so it starts as false in each round and cannot
        // carry over the value from the case before.
        bool alreadyOpen = false;
        TCustomQozData *made =
            tools.DoImport(c.File, target, nullptr, alreadyOpen, c.IntoNewFolder, c.Silent, false, c.SkipOpenCheck);
        test::SettleEvents();
        EXPECT_EQ(made != nullptr, c.Imported) << c.Name;
        EXPECT_EQ(int(fMessages.size()), c.Messages) << c.Name << ": " << fMessages.join(u'|').toStdString();
        for (const QString &m : fMessages)
            EXPECT_TRUE(m.contains(QFileInfo(c.File).fileName())) << c.Name << ": " << m.toStdString();
        EXPECT_EQ(alreadyOpen, c.AlreadyOpen) << c.Name;
        EXPECT_EQ(Names(target), c.Folder) << c.Name;
        // Both states have to be back to normal after a refusal or a failed read as well as after
        // a success; a state left on would reach into the next case.
        EXPECT_FALSE(tools.Importing()) << c.Name;
        EXPECT_FALSE(fWnd->PhraseFiles()->MainFile().Updating()) << c.Name;
    }
    // Into a new folder the script's own folder sits inside the one named
    // after the file.
    TCustomQozData *first = Child(file, QStringLiteral("script into a new folder"));
    EXPECT_EQ(Names(Child(first, QStringLiteral("team"))), QStringList{TranslateStrOr(1010, "Hotkey script")});
}

TEST_F(FileImports, AReaderThatThrowsLeavesTheProgramAsItWasAndNamesTheFile)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Target"));
    const QString src = Write(QStringLiteral("any.txt"), "text");
    std::vector<bool> enabled;
    // Records each switching of the program, so that the order can be compared below: off once,
    // then on once, even though the reader leaves by an exception.
    fWnd->DataTools().Hooks().EnableProgram = [&](bool On) { enabled.push_back(On); };
    bool wasImporting = false;
    bool alreadyOpen = false;
    // The last argument is a reader of the test's own, which is used in place of one chosen by the
    // file's kind. The new folder is asked for and silence is not, so the failure has both
    // something to remove and something to say.
    TCustomQozData *made = fWnd->DataTools().DoImport(
        src, target, nullptr, alreadyOpen, true, false, false, false,
        [&](const QString &, TCustomQozFolder *Into) {
            wasImporting = fWnd->DataTools().Importing();
            // A phrase is already stored when the reader fails. The count of 0 in the target below
            // therefore shows that the new folder is removed together with its partial content.
            test::AddStoredPhrase(Into, QStringLiteral("half"));
            throw std::runtime_error("reader failed");
        });
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(wasImporting);
    EXPECT_FALSE(fWnd->DataTools().Importing());
    EXPECT_FALSE(fWnd->PhraseFiles()->MainFile().Updating());
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(target->Count(), 0) << "the new folder went again";
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages.first().contains(QStringLiteral("any.txt")));
    EXPECT_EQ(fWnd->DataTools().LastImportOutcome(), TMainDataTools::ioFailed);
}

// The directory tree is rebuilt as folders: a subdirectory becomes a folder of its name, and the
// script inside it is imported by its kind. Tool.xyz appears as "Tool", although DoImport on a
// single file of that unknown extension brings nothing.
TEST_F(FileImports, AFolderOfFilesBecomesAFolderTreeAndAnEmptyOneAnEmptyFolder)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Target"));
    QDir home(fHome.Home.path());
    // The directories come first because Write does not create them. Empty is left without files
    // to show that an empty subdirectory is kept.
    ASSERT_TRUE(home.mkpath(QStringLiteral("Shared/Empty")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("Shared/Scripts")));
    Write(QStringLiteral("Shared/Scripts/s.ahk"), "::hw::hello world");
    Write(QStringLiteral("Shared/Tool.xyz"), "tool");
    fPick = home.filePath(QStringLiteral("Shared"));
    Select(target);
    QAction *act = fWnd->NamedAction(QStringLiteral("ImportDirAct"));
    ASSERT_TRUE(act && act->isEnabled());
    act->trigger();
    test::SettleEvents();
    TCustomQozData *shared = Child(target, QStringLiteral("Shared"));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(Names(shared), (QStringList{QStringLiteral("Empty"), QStringLiteral("Scripts"), QStringLiteral("Tool")}));
    EXPECT_EQ(Names(Child(shared, QStringLiteral("Empty"))), QStringList{});
    TCustomQozData *script = Child(Child(shared, QStringLiteral("Scripts")), TranslateStrOr(1010, "Hotkey script"));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(Names(script), QStringList{QStringLiteral("hello world")});
    // An empty directory alone: one empty folder named after it.
    fPick = home.filePath(QStringLiteral("Shared/Empty"));
    act->trigger();
    test::SettleEvents();
    EXPECT_EQ(Names(Child(target, QStringLiteral("Empty"))), QStringList{});
}

TEST_F(FileImports, TheExchangeExportsWriteAFoldersPhrasesAndVariablesButNotItsSubfolders)
{
    // Offered only with the exchange switch on the command line.
    Select(DefaultFile());
    // The action exists without the switch as well but is hidden, so the check is on its
    // visibility. The window is then started again with the switch, and the test's items are made
    // after that, in the new window.
    EXPECT_FALSE(fWnd->NamedAction(QStringLiteral("CSVAct"))->isVisible());
    Start({QStringLiteral("-eexp")});
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *folder = test::AddStoredFolder(file, QStringLiteral("Letters"));
    TQozPhrase *quoted = test::AddStoredPhrase(folder, QStringLiteral("Say \"hi\""), QStringLiteral("shi"));
    // The text holds both the quote character and the delimiter, the two characters that would
    // break a line if they were written as they are. SaveAllSQL stores the change, since SetData
    // is followed by it wherever these tests change a phrase.
    quoted->SetData(QStringLiteral("He said \"hi\"; then left"), {}, false, false, {}, {}, nullptr, nullptr, {});
    quoted->SaveAllSQL(true);
    auto *counter = dynamic_cast<TQozVariable *>(
        folder->InsertNew(folder->LastChild(), dtVariable, QStringLiteral("Counter"), QString(), false));
    ASSERT_NE(counter, nullptr);
    counter->SetValue(42);
    counter->SaveAllSQL(true);
    // The subfolder and its phrase are there to be left out: neither "Sub" nor "Inside" appears in
    // the expected lines.
    TCustomQozFolder *sub = test::AddStoredFolder(folder, QStringLiteral("Sub"));
    test::AddStoredPhrase(sub, QStringLiteral("Inside"));
    TCustomQozFolder *onlyFolders = test::AddStoredFolder(file, QStringLiteral("Only folders"));
    test::AddStoredFolder(onlyFolders, QStringLiteral("A"));

    const QString header = TranslateStrOr(807, "Description;Autotext;Hotkey;Text");
    // A data line has each field in quotes, with inner quotes doubled, and a semicolon after each
    // field including the last: Say "hi" becomes "Say ""hi""";. The header line has neither quotes
    // nor a closing semicolon. A variable fills the description and puts its value, 42, into the
    // text column. A folder holding just folders still gives a file with the header.
    struct TCase {
        TCustomQozFolder *Folder;
        QStringList Lines;
    } cases[] = {
        {folder,
         {header, QStringLiteral("\"Say \"\"hi\"\"\";\"shi\";\"\";\"He said \"\"hi\"\"; then left\";"),
          QStringLiteral("\"Counter\";\"\";\"\";\"42\";")}},
        {onlyFolders, {header}},
    };
    for (const TCase &c : cases) {
        fPick = fHome.Home.filePath(c.Folder->Description() + QStringLiteral(".csv"));
        Select(c.Folder);
        QAction *act = fWnd->NamedAction(QStringLiteral("CSVAct"));
        ASSERT_TRUE(act && act->isEnabled()) << c.Folder->Description().toStdString();
        act->trigger();
        test::SettleEvents();
        EXPECT_TRUE(fSaved);
        EXPECT_TRUE(fProposed.endsWith(c.Folder->Description() + QStringLiteral(".csv"))) << fProposed.toStdString();
        QFile f(fPick);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << fPick.toStdString();
        // The text ends with a line break, so the split leaves one empty string at the end. Taking
        // it off checks that break and leaves the real lines for the comparison.
        QStringList lines = AnsiToString(f.readAll()).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString());
        EXPECT_EQ(lines, c.Lines);
    }
    // The spreadsheet holds the same in its cells, the header in row 1.
    fPick = fHome.Home.filePath(QStringLiteral("letters.xlsx"));
    Select(folder);
    QAction *xl = fWnd->NamedAction(QStringLiteral("ExcelExportAct"));
    ASSERT_TRUE(xl && xl->isEnabled());
    xl->trigger();
    test::SettleEvents();
    // The cell functions take no handle and work on the sheet that is open at the moment, so this
    // call must succeed before them and CloseExcel must follow. Rows and columns count from 1,
    // while header.section counts from 0: section 3, "Text", is column 4.
    ASSERT_TRUE(OpenExcelSheet(fPick, 1)) << LastSpreadsheetError().toStdString();
    EXPECT_EQ(GetExcelCellText(1, 1), header.section(u';', 0, 0));
    EXPECT_EQ(GetExcelCellText(1, 4), header.section(u';', 3, 3));
    EXPECT_EQ(GetExcelCellText(2, 1), QStringLiteral("Say \"hi\""));
    EXPECT_EQ(GetExcelCellText(2, 2), QStringLiteral("shi"));
    EXPECT_EQ(GetExcelCellText(2, 4), QStringLiteral("He said \"hi\"; then left"));
    EXPECT_EQ(GetExcelCellText(3, 4), QStringLiteral("42"));
    // Header, phrase and variable make three rows; a fourth would mean that the subfolder had been
    // written too.
    EXPECT_EQ(GetExcelLastRow(), 3);
    CloseExcel();
}

} // namespace

// Each command gets a small file in its own format. The files are all imported into one target,
// where each must end up in a folder named after the file, so the five results can be told apart.
TEST_F(FileImports, TheSnippetCommandsEachMakeAFolderOfTheChosenFilesPhrasesThatStaysAfterARestart)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Snippets"));
    // Filler in front of the one record of the key file. The length 19 is given explicitly because
    // the record contains zero bytes, at which a plain string would end. In it, 3 is the length of
    // "sel" and 0x0a, which is 10, the length of "Select all".
    QByteArray spf(212, 'H');
    // One record: Ctrl+A, "sel", "Select all", a key command.
    spf += QByteArray("\x41\x40\0\0\x03sel\x0aSelect all", 19);
    const QByteArray content("{@KEY Ctrl+A}!", 15); // with its terminating zero
    // The content's length goes in front of it in four bytes, low byte first: 15 and three zeros,
    // for the 14 characters of the command text and the zero that ends it.
    spf += char(content.size());
    spf += QByteArray(3, '\0');
    spf += content;
    struct TCase {
        const char *Command, *File;
        QByteArray Bytes;
        const char *Description, *Text, *Autotext;
    };
    // Text is what the phrase must hold after conversion, so foreign commands appear in the
    // program's own form: %(cursor) becomes {#cursor}, and {@KEY Ctrl+A} becomes {#CTRL -chars a}.
    // In the glossary, the "{1}x" before the abbreviation is dropped, which leaves "sig".
    const std::vector<TCase> cases = {
        {"BreevyImportAct", "mail.bvy", "<s><f n=\"Mail\"><a d=\"Greeting\" a=\"hi\" e=\"Hello %(cursor)\"/></f></s>",
         "Greeting", "Hello {#cursor}", "hi"},
        {"TexterImpAct", "lines.texter", "first\nbw\nby the way\n", "by the way", "by the way", "bw"},
        {"ImportInstAct", "words.glo", "[G]\r\n{1}xsig\tRegards\r\n", "Regards", "Regards", "sig"},
        {"ImportShortHandAct", "keys.spf", spf, "Select all", "{#CTRL -chars a}!", "sel"},
        {"ImportShortKeysAct", "items.txt", "<ITEM NAME>addr\r\nMain Street 1", "Main Street 1", "Main Street 1",
         "addr"},
    };
    for (const TCase &c : cases) {
        fPick = Write(QString::fromLatin1(c.File), c.Bytes);
        Select(target);
        QAction *act = fWnd->NamedAction(QLatin1String(c.Command));
        ASSERT_TRUE(act) << c.Command;
        ASSERT_TRUE(act->isEnabled()) << c.Command;
        EXPECT_TRUE(act->isVisible()) << c.Command;
        act->trigger();
        test::SettleEvents();
        EXPECT_TRUE(fMessages.isEmpty()) << c.Command << ": " << fMessages.join(u'\n').toStdString();
    }
    // Run on the live folder and again after the restart. It takes the target as a parameter and
    // reads fWnd at the time of the call, so the second run asks the trigger lists of the new
    // window.
    const auto check = [&](TCustomQozData *Target) {
        QStringList names = Names(Target);
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("items"), QStringLiteral("keys"), QStringLiteral("lines"),
                                      QStringLiteral("mail"), QStringLiteral("words")}));
        // The line file's first line is an expansion without abbreviation.
        QStringList lines = Names(Child(Target, QStringLiteral("lines")));
        lines.sort();
        EXPECT_EQ(lines, (QStringList{QStringLiteral("by the way"), QStringLiteral("first")}));
        for (const TCase &c : cases) {
            // Each file's folder has the file's name without the extension. The mail file contains
            // a folder of its own, "Mail", so its phrase lies one level deeper than the others.
            TCustomQozData *in = Child(Target, QFileInfo(QLatin1String(c.File)).completeBaseName());
            if (QLatin1String(c.Command) == QLatin1String("BreevyImportAct"))
                in = Child(in, QStringLiteral("Mail"));
            auto *p = dynamic_cast<TQozPhrase *>(Child(in, QLatin1String(c.Description)));
            ASSERT_NE(p, nullptr) << c.Command;
            EXPECT_EQ(p->GetPlainText(true), QLatin1String(c.Text)) << c.Command;
            EXPECT_TRUE(fWnd->PhraseFiles()->NodesWithAutotext(QLatin1String(c.Autotext)).contains(p)) << c.Command;
        }
    };
    check(target);
    fWnd->resize(1100, 700);
    fWnd->show();
    fWnd->PhraseViews()->OpenFolderInTree(Child(target, QStringLiteral("keys")));
    test::SettleEvents();
    fWnd->grab().save(Shot(QStringLiteral("snippet_commands_tree.png")));
    Start();
    file = DefaultFile();
    ASSERT_TRUE(file);
    check(Child(file, QStringLiteral("Snippets")));
}

// Import by the general command and by a drop puts the phrases directly into the target, without
// the folder named after the file that the separate snippet commands make.
TEST_F(FileImports, ImportTakesAChosenFileByItsKindAndSnippetFilesDroppedOnAFolderAreImported)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Imported"));
    // A file that is no phrase archive goes the way of a dropped file.
    fPick = Write(QStringLiteral("chosen.texter"), "x\nbtw\nby the way\n");
    Select(target);
    QAction *act = fWnd->NamedAction(QStringLiteral("ImportAct"));
    ASSERT_TRUE(act && act->isEnabled() && act->isVisible());
    act->trigger();
    test::SettleEvents();
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
    // The first line "x" has no abbreviation and becomes a phrase by itself; the lines "btw" and
    // "by the way" together make the second. The same list is expected again after the damaged
    // archive, which must add nothing.
    EXPECT_EQ(Names(target), (QStringList{QStringLiteral("x"), QStringLiteral("by the way")}));
    // A damaged archive chosen there is named once and adds nothing.
    fPick = Write(QStringLiteral("broken.qzp"), "PK\x03\x04junk");
    act->trigger();
    test::SettleEvents();
    ASSERT_EQ(fMessages.size(), 1) << fMessages.join(u'\n').toStdString();
    EXPECT_TRUE(fMessages.first().contains(QStringLiteral("broken.qzp")));
    EXPECT_EQ(Names(target), (QStringList{QStringLiteral("x"), QStringLiteral("by the way")}));
    // Dropped from outside: a glossary goes into the folder itself, a
    // damaged phrase file is named and adds nothing.
    fMessages.clear();
    TCustomQozFolder *dropped = test::AddStoredFolder(file, QStringLiteral("Dropped"));
    const QString glossary = Write(QStringLiteral("dropped.glo"), "{1}xsig\tRegards\r\n");
    // Twenty bytes are shorter than the 212 that come before the first record in the valid key
    // file of the snippet test, so there is no record to read.
    const QString damaged = Write(QStringLiteral("cut.spf"), QByteArray(20, 'H'));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(glossary), QUrl::fromLocalFile(damaged)});
    fWnd->ItemMoves()->DropFromOutside(data, dropped, nullptr);
    test::SettleEvents();
    EXPECT_EQ(Names(dropped), QStringList{QStringLiteral("Regards")});
    ASSERT_EQ(fMessages.size(), 1) << fMessages.join(u'\n').toStdString();
    EXPECT_TRUE(fMessages.first().contains(QStringLiteral("cut.spf")));
}

// Covers the three results of a split: plain lines, where each line becomes a phrase; a table with
// field names in its first row; and an empty text, where the phrase has to survive. The first goes
// through the action, the other two call SplitPhrase directly.
TEST_F(FileImports, SplitMakesAFolderOfThePhrasesRowsAndKeepsAPhraseWithoutRows)
{
    // Offered with the program's hidden commands.
    Start({QStringLiteral("-hidden")});
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Lists"));
    TCustomQozData *list = test::AddStoredPhrase(target, QStringLiteral("Colours"));
    static_cast<TQozPhrase *>(list)->SetData(QStringLiteral("red\r\ngreen\r\nblue"), {}, false, false, {}, {},
                                             nullptr, nullptr, {});
    list->SaveAllSQL(true);
    TCustomQozData *table = test::AddStoredPhrase(target, QStringLiteral("Table"));
    static_cast<TQozPhrase *>(table)->SetData(
        QStringLiteral("Description;Autotext;Text\r\nGreeting;gr;Hello\r\nFarewell;fw;Good bye"), {}, false, false,
        {}, {}, nullptr, nullptr, {});
    table->SaveAllSQL(true);
    QAction *act = fWnd->NamedAction(QStringLiteral("SplitAct"));
    ASSERT_TRUE(act);
    Select(list);
    // Select has already chosen the phrase; this second selection differs in its last argument.
    // The action states are refreshed once more because they were worked out for the earlier call.
    fWnd->PhraseViews()->SelectDataNode(list, true, true, false);
    test::SettleEvents();
    fWnd->ActionStates().UpdateMenuStatesFocused();
    ASSERT_TRUE(act->isVisible());
    act->trigger();
    test::SettleEvents();
    // The new folder takes over the description of the phrase, so finding "Colours" proves nothing
    // yet. AsFolder tells the folder from the phrase that was there before.
    TCustomQozData *colours = Child(target, QStringLiteral("Colours"));
    ASSERT_NE(colours, nullptr);
    ASSERT_NE(colours->AsFolder(), nullptr) << "the phrase is replaced by its folder";
    EXPECT_EQ(Names(colours), (QStringList{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")}));
    // A table with its header names: the header row is no phrase, each
    // field comes from its column.
    fWnd->DataTools().SplitPhrase(table);
    test::SettleEvents();
    TCustomQozData *split = Child(target, QStringLiteral("Table"));
    ASSERT_NE(split, nullptr);
    ASSERT_NE(split->AsFolder(), nullptr);
    // The rows keep their order in the text, Greeting before Farewell, and are not sorted by
    // description. "Greeting;gr;Hello" is read by the header names into description, autotext and
    // text.
    EXPECT_EQ(Names(split), (QStringList{QStringLiteral("Greeting"), QStringLiteral("Farewell")}));
    auto *greeting = dynamic_cast<TQozPhrase *>(Child(split, QStringLiteral("Greeting")));
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->GetPlainText(true), QStringLiteral("Hello"));
    EXPECT_TRUE(fWnd->PhraseFiles()->NodesWithAutotext(QStringLiteral("gr")).contains(greeting));
    // An empty text gives no rows: the phrase stays, no folder is left.
    TQozPhrase *empty = test::AddStoredPhrase(target, QStringLiteral("Empty"));
    empty->SetData(QString(), {}, false, false, {}, {}, nullptr, nullptr, {});
    empty->SaveAllSQL(true);
    // Null is the answer for "nothing was made". The phrase itself must still be there and still
    // be no folder, since a split that removed it first would lose it here.
    EXPECT_EQ(fWnd->DataTools().SplitPhrase(empty), nullptr);
    TCustomQozData *kept = Child(target, QStringLiteral("Empty"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->AsFolder(), nullptr);
    // Stored: a new start reads the folders.
    Start({QStringLiteral("-hidden")});
    file = DefaultFile();
    ASSERT_TRUE(file);
    QStringList after = Names(Child(Child(file, QStringLiteral("Lists")), QStringLiteral("Colours")));
    after.sort();
    EXPECT_EQ(after, (QStringList{QStringLiteral("blue"), QStringLiteral("green"), QStringLiteral("red")}));
}

namespace
{

// The phrases of a folder as "description|text|autotext".
QStringList Rows(TCustomQozData *Folder)
{
    // Children that are no phrases, such as subfolders, are left out, and null gives an empty
    // list. A phrase without an autotext ends in a bar, as in "Hi|Hello|".
    QStringList rows;
    TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
    for (TCustomQozData *c = f ? f->FirstChild() : nullptr; c; c = c->NextData())
        if (auto *p = dynamic_cast<TQozPhrase *>(c))
            rows << p->Description() + u'|' + p->GetPlainText(true) + u'|' + p->FirstAutotext();
    return rows;
}

} // namespace

TEST_F(FileImports, TheSpreadsheetCommandPreviewsTheSheetAndImportsTheTickedRowsThatStayAfterARestart)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Sheets"));
    // The columns in another order than the fields, known by their headers.
    ASSERT_TRUE(NewExcelSheet());
    // The first row names the fields in German and in the order text, description, autotext. The
    // preview has to recognise them by these names, since going by position would swap text and
    // description.
    const char *cells[][3] = {{"Inhalt", "Beschreibung", "Autotext"},
                              {"Kind regards", "Regards", "kr"},
                              {"Thank you", "Thanks", "ty"},
                              {"Goodbye", "Bye", "gb"}};
    // The loop counts from 0 and the sheet from 1, hence the added 1 for row and column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(SetExcelCellText(r + 1, c + 1, QString::fromUtf8(cells[r][c])));
    fPick = fHome.Home.filePath(QStringLiteral("greetings.xlsx"));
    ASSERT_TRUE(SaveExcelSheetAs(fPick));
    QStringList shownTypes;
    AnswerPreview([&](TGridImportDlg &D) {
        // Collected here and compared after the import, because the dialog is gone by then.
        for (int c = 0; c < D.ColCount(); ++c)
            shownTypes << D.HeaderCombo(c)->currentText();
        // The header row is no phrase; "Thanks" is unticked by the keys.
        EXPECT_FALSE(D.RowChecked(0));
        D.show();
        D.PreviewGrid->setFocus();
        // The grid's row numbers are one higher than those of RowChecked, so table row 2,
        // "Thanks", is grid row 3. The space key then unticks the current row. Of the three data
        // rows two remain, and the header is not counted.
        D.PreviewGrid->setCurrentCell(2 + 1, 0);
        QTest::keyClick(D.PreviewGrid->viewport(), Qt::Key_Space);
        EXPECT_FALSE(D.RowChecked(2));
        EXPECT_EQ(D.ImportRowCount(), 2);
        D.resize(760, 420);
        test::SettleEvents();
        D.grab().save(Shot(QStringLiteral("spreadsheet_import_preview.png")));
        return PressOK(D);
    });
    Select(target);
    QAction *act = fWnd->NamedAction(QStringLiteral("ExcelImportAct"));
    ASSERT_TRUE(act && act->isEnabled() && act->isVisible());
    act->trigger();
    test::SettleEvents();
    EXPECT_EQ(fPreviews, 1);
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
    EXPECT_EQ(shownTypes, (QStringList{TGridImportDlg::HeaderNames()[TGridImportDlg::ctText],
                                       TGridImportDlg::HeaderNames()[TGridImportDlg::ctDescription],
                                       TGridImportDlg::HeaderNames()[TGridImportDlg::ctAutotext]}));
    // The folder keeps its description order.
    const QStringList want{QStringLiteral("Bye|Goodbye|gb"), QStringLiteral("Regards|Kind regards|kr")};
    EXPECT_EQ(Names(target), QStringList{QStringLiteral("greetings")});
    EXPECT_EQ(Rows(Child(target, QStringLiteral("greetings"))), want);
    EXPECT_TRUE(fWnd->PhraseFiles()->NodesWithAutotext(QStringLiteral("gb")).size() == 1);
    // Cancel in the preview leaves no folder.
    AnswerPreview([](TGridImportDlg &D) {
        // The second import gets as far as the preview and is cancelled there. The target must
        // still hold the one folder from the first import, with no empty one beside it.
        QTest::mouseClick(D.CancelBtn, Qt::LeftButton);
        return D.result();
    });
    act->trigger();
    test::SettleEvents();
    EXPECT_EQ(Names(target), QStringList{QStringLiteral("greetings")});
    Start();
    file = DefaultFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(Rows(Child(Child(file, QStringLiteral("Sheets")), QStringLiteral("greetings"))), want);
}

// The rule under test is all or nothing: a file that can be read as a table is imported with each
// of its rows, and one that cannot is refused before the preview, with one message that names the
// file and the reason.
TEST_F(FileImports, ATableFileIsImportedWholeOrRefusedWithItsReason)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    // 3 << 20 is 3,145,728 bytes, used as a single cell to show that a long text arrives without
    // being cut.
    const QByteArray big(3 << 20, 'x');
    struct TCase {
        const char *Name;
        QByteArray Bytes;
        QStringList Rows;   // the phrases of the new folder; empty: no folder
        const char *Said;   // a part of the one message shown; nullptr: none
        bool Previewed;
    };
    const std::vector<TCase> cases = {
        {"plain.csv", "Description;Text\r\nHi;Hello\r\nBye;Goodbye\r\n", {"Bye|Goodbye|", "Hi|Hello|"}, nullptr, true},
        {"bom.csv", "\xEF\xBB\xBF" "Description;Text\r\nHi;Hello\r\n", {"Hi|Hello|"}, nullptr, true},
        {"mixed.csv", "Description;Text\nHi;Hello\r\nBye;Goodbye\rEnd;The end", {"Bye|Goodbye|", "End|The end|", "Hi|Hello|"},
         nullptr, true},
        {"quoted.csv", "Description;Text\r\n\"Two\";\"line one\r\nline \"\"two\"\"; end\"\r\n",
         {"Two|line one\r\nline \"two\"; end|"}, nullptr, true},
        {"huge.txt", "Description;Text\r\nBig;" + big + "\r\n", {"Big|" + QString::fromLatin1(big) + u'|'}, nullptr,
         true},
        {"unclosed.csv", "Description;Text\r\nHi;\"Hello\r\nBye;Goodbye\r\n", {}, "line 2", false},
        {"wider.csv", "Description;Text\r\nHi;Hello;more;and more\r\nBye;Goodbye\r\n", {}, "Line 2", false},
        {"empty.csv", "", {}, "no table rows", false},
        {"bomonly.csv", "\xEF\xBB\xBF", {}, "no table rows", false},
        {"oneline.csv", "Hi;Hello", {}, "no table rows", false},
    };
    AnswerPreview(&PressOK);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomQozFolder *target = test::AddStoredFolder(file, QString::fromLatin1(c.Name));
        fPick = Write(QString::fromLatin1(c.Name), c.Bytes);
        fMessages.clear();
        // Both records are reset for each case, since the checks below are on exact numbers.
        fPreviews = 0;
        Select(target);
        // The spreadsheet command takes delimited text as such.
        fWnd->NamedAction(QStringLiteral("ExcelImportAct"))->trigger();
        test::SettleEvents();
        EXPECT_EQ(fPreviews, c.Previewed ? 1 : 0);
        const QString base = QFileInfo(QString::fromLatin1(c.Name)).completeBaseName();
        if (c.Rows.isEmpty()) {
            EXPECT_TRUE(Names(target).isEmpty()) << Names(target).join(u'|').toStdString();
        } else {
            EXPECT_EQ(Names(target), QStringList{base});
            EXPECT_EQ(Rows(Child(target, base)), c.Rows);
        }
        if (!c.Said) {
            EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(fMessages.size(), 1) << fMessages.join(u'\n').toStdString();
        EXPECT_TRUE(fMessages.first().contains(QLatin1String(c.Said), Qt::CaseInsensitive))
            << fMessages.first().toStdString();
        EXPECT_TRUE(fMessages.first().contains(QLatin1String(c.Name))) << fMessages.first().toStdString();
    }
    // A file too large to be held as a table is not read at all.
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("large"));
    fPick = fHome.Home.filePath(QStringLiteral("large.csv"));
    {
        // Resizing gives the file a size one byte above the limit without writing any content from
        // memory. The inner block closes it before the import looks at it.
        QFile f(fPick);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(TMainDataTools::kMaxTableFileSize + 1));
    }
    fMessages.clear();
    fPreviews = 0;
    Select(target);
    fWnd->NamedAction(QStringLiteral("ExcelImportAct"))->trigger();
    test::SettleEvents();
    EXPECT_EQ(fPreviews, 0);
    EXPECT_TRUE(Names(target).isEmpty());
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages.first().contains(QStringLiteral("large.csv")));
    EXPECT_TRUE(fMessages.first().contains(QStringLiteral("256 MB"))) << fMessages.first().toStdString();
    // Removed right away, as it takes up more than the size limit by its length.
    QFile::remove(fPick);
}

TEST_F(FileImports, AFolderCellPutsARowIntoItsSubfolderAndTheDelimitersCanBeChangedInThePreview)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Tables"));
    // Split by tabs; the file's "," is part of the texts.
    fPick = Write(QStringLiteral("paths.txt"), "Description\tText\tWhere\r\n"
                                               "One\tfirst, a\tA\r\n"
                                               "Two\tsecond\tA\\B\r\n"
                                               "Three\tthird\tA\r\n");
    AnswerPreview([](TGridImportDlg &D) {
        // Without "," or ";" each line is one cell.
        EXPECT_EQ(D.OrigColCount(), 1);
        EXPECT_FALSE(D.DelimCheck->isChecked());
        QTest::mouseClick(D.DelimCheck, Qt::LeftButton);
        EXPECT_TRUE(D.DelimEdit->isEnabled());
        // The tab is pasted from the clipboard, because pressing the Tab key in a line edit moves
        // the focus instead of entering the character. After the change the preview splits the
        // file again, and the one column becomes three.
        QGuiApplication::clipboard()->setText(QStringLiteral("\t"));
        D.DelimEdit->setFocus();
        QTest::keyClick(D.DelimEdit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(D.ColumnDelim(), QStringLiteral("\t"));
        EXPECT_EQ(D.OrigColCount(), 3);
        // The type of the third column is set by hand here; columns count from 0.
        D.SetColumnType(2, TGridImportDlg::ctFolder);
        return PressOK(D);
    });
    Select(target);
    fWnd->NamedAction(QStringLiteral("ExcelImportAct"))->trigger();
    test::SettleEvents();
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
    TCustomQozData *made = Child(target, QStringLiteral("paths"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Names(made), QStringList{QStringLiteral("A")});
    TCustomQozData *a = Child(made, QStringLiteral("A"));
    // One folder A for the first and the third row (in the folder's
    // description order), B inside it.
    EXPECT_EQ(Names(a), (QStringList{QStringLiteral("B"), QStringLiteral("One"), QStringLiteral("Three")}));
    // Rows passes over the subfolder B, so the two phrases directly in A remain. Their last field
    // is empty because the file has no autotext column.
    EXPECT_EQ(Rows(a), (QStringList{QStringLiteral("One|first, a|"), QStringLiteral("Three|third|")}));
    EXPECT_EQ(Rows(Child(a, QStringLiteral("B"))), QStringList{QStringLiteral("Two|second|")});
}

// Several files are chosen in one question, and each goes to the reader for its kind. Their
// results lie side by side in the target: the script's own folder and the glossary's phrase, with
// no folder named after either file.
TEST_F(FileImports, ImportPhraseFilesTakesEachChosenFileOnceByItsKind)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Several"));
    const QString script = Write(QStringLiteral("one.ahk"), "::btw::by the way");
    const QString glossary = Write(QStringLiteral("two.glo"), "{1}xsig\tRegards\r\n");
    QString folder;
    // This question is a hook of its own, apart from AskFileName, so fPick plays no part in this
    // test. The hook notes the folder in which the choice starts, which is checked against the
    // user data folder afterwards.
    fWnd->DataTools().Hooks().AskFileNames = [&](const QString &, const QString &Folder, const QString &) {
        folder = Folder;
        return QStringList{script, glossary};
    };
    Select(target);
    QAction *act = fWnd->NamedAction(QStringLiteral("ImportFileAct"));
    ASSERT_TRUE(act && act->isEnabled() && act->isVisible());
    act->trigger();
    test::SettleEvents();
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
    EXPECT_EQ(folder, fWnd->Paths().UserDataFolder);
    EXPECT_EQ(Names(target), (QStringList{TranslateStrOr(1010, "Hotkey script"), QStringLiteral("Regards")}));
    EXPECT_EQ(Rows(Child(target, TranslateStrOr(1010, "Hotkey script"))), QStringList{QStringLiteral("by the way|by the way|btw")});
}

TEST_F(FileImports, ALongTableShowsItsProgressAndCancelKeepsTheRowsMadeBefore)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    QByteArray csv = "Description;Text\r\n";
    // 1200 data rows and the header make 1201, the maximum that StartProgress must be given below.
    for (int i = 1; i <= 1200; ++i)
        csv += "Row " + QByteArray::number(i) + ";Text " + QByteArray::number(i) + "\r\n";
    fPick = Write(QStringLiteral("long.csv"), csv);
    AnswerPreview(&PressOK);
    // Progress is shown at each multiple of 500, so the full run reports 500 and 1000. In the
    // second case the step at 500 answers Cancel, which ends the import without removing what was
    // made up to there.
    struct TCase {
        const char *Name;
        int CancelAt;          // the position whose step answers Cancel; 0: never
        QList<int> Steps;      // the positions shown
        int Phrases;
    } cases[] = {
        {"to the end", 0, {500, 1000}, 1200},
        // Rows 1 to 499 (row 0 is the header) are made before the cancel.
        {"cancelled", 500, {500}, 499},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomQozFolder *target = test::AddStoredFolder(file, QString::fromLatin1(c.Name));
        QList<int> steps;
        int started = 0, stopped = 0;
        // The hooks refer to the variables of this round, so they are set anew in each round
        // before the command runs.
        TMainDataTools::THooks &h = fWnd->DataTools().Hooks();
        h.StartProgress = [&](const QString &, int Max) {
            ++started;
            EXPECT_EQ(Max, 1201);
        };
        h.StepProgress = [&](int Position) {
            steps << Position;
            // False means Cancel. Positions start at 500, so a CancelAt of 0 matches none of them
            // and the import runs to its end.
            return Position != c.CancelAt;
        };
        h.StopProgress = [&] { ++stopped; };
        Select(target);
        fWnd->NamedAction(QStringLiteral("ExcelImportAct"))->trigger();
        test::SettleEvents();
        EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
        EXPECT_EQ(started, 1);
        // Stopped once in both cases, so a cancel closes the progress display too.
        EXPECT_EQ(stopped, 1);
        EXPECT_EQ(steps, c.Steps);
        TCustomQozData *made = Child(target, QStringLiteral("long"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Rows(made).size(), c.Phrases);
        // Row 499 is the last one made before the step at 500, so it exists in both cases. Row 500
        // comes after that step and exists just when nothing was cancelled.
        EXPECT_TRUE(Rows(made).contains(QStringLiteral("Row 499|Text 499|")));
        EXPECT_EQ(Rows(made).contains(QStringLiteral("Row 500|Text 500|")), c.CancelAt == 0);
    }
}
