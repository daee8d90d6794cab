// Other programs' files brought into a new user's window (offscreen, its
// default phrase database): hotkey scripts by command and by drop, the
// import of one file by its kind with its new folder and its frame, folders
// of files, and the exchange exports of a folder's phrases.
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
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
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
QT_END_NAMESPACE

using namespace bvx;

namespace
{

const char *const kScript = "; my hotstrings\r\n"
                            "::btw::by the way\r\n"
                            ":*:omw::on my way ; quick\r\n"
                            ":?:ign::ing\r\n"
                            "::sig::\r\n(\r\nKind regards,\r\nMax\r\n)\r\n"
                            "^j::Send, x\r\n"
                            "::x::X\r\n"
                            "::last::the end";

class FileImports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return int(IDOK);
        });
        Start();
    }
    void TearDown() override
    {
        fWnd.reset();
        SetMessageSink({});
    }
    // Args: the program's command line.
    void Start(const QStringList &Args = {})
    {
        fWnd.reset();
        auto options = fHome.Options();
        options.Args << Args;
        fWnd = std::make_unique<TqozMWnd4>(options);
        fWnd->AskUser = [](const QString &) { return true; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fWnd->ShowMessage = [this](const QString &Text) { fMessages << Text; };
        fWnd->AskUser = [this](const QString &Text) {
            fQuestions << Text;
            return true;
        };
        fWnd->DataTools().Hooks().AskFileName = [this](bool Save, const QString &, const QString &Proposed,
                                                       const QString &) {
            fProposed = Proposed;
            fSaved = Save;
            return fPick;
        };
        test::SettleEvents();
    }
    TQozFile *DefaultFile()
    {
        for (TCustomQozFile *f : fWnd->PhraseFiles()->MainFile().Files())
            if (f->DataType() == dtFile)
                return static_cast<TQozFile *>(f);
        return nullptr;
    }
    static TCustomQozData *Child(TCustomQozData *Folder, const QString &Name)
    {
        TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
        for (TCustomQozData *c = f ? f->FirstChild() : nullptr; c; c = c->NextData())
            if (c->Description() == Name)
                return c;
        return nullptr;
    }
    static QStringList Names(TCustomQozData *Folder)
    {
        QStringList n;
        TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
        for (TCustomQozData *c = f ? f->FirstChild() : nullptr; c; c = c->NextData())
            n << c->Description();
        return n;
    }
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
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = fHome.Home.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    }
    QString Shot(const QString &Name)
    {
        return QDir(qEnvironmentVariable("BVX_SHOT_DIR", fHome.Home.path())).filePath(Name);
    }
    // The hotkey script's folder as the import leaves it: the main folder
    // with btw, sig and last, the "*" folder with omw, the "?" folder with ign.
    void CheckScriptFolder(TCustomQozData *Made)
    {
        ASSERT_NE(Made, nullptr);
        EXPECT_EQ(Made->Description(), TranslateStrOr(1010, "Hotkey script"));
        auto *f = Made->AsFolder();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->ShowInPopup());
        EXPECT_TRUE(f->AutotextActive());
        const QString atOnce = TranslateStrOr(1011, "Hotkey script: at once");
        const QString inside = TranslateStrOr(1012, "Hotkey script: inside words");
        QStringList names = Names(Made);
        names.sort();
        QStringList wanted{QStringLiteral("by the way"), atOnce, inside, QStringLiteral("Kind regards,  Max"),
                           QStringLiteral("the end")};
        wanted.sort();
        EXPECT_EQ(names.join(u'|').toStdString(), wanted.join(u'|').toStdString());
        struct TWant {
            const char *Folder, *Desc, *Text, *Autotext;
        } want[] = {{nullptr, "by the way", "by the way", "btw"},
                    {nullptr, "Kind regards,  Max", "Kind regards,\r\nMax", "sig"},
                    {nullptr, "the end", "the end", "last"},
                    {"at once", "on my way", "on my way", "omw"},
                    {"inside", "ing", "ing", "ign"}};
        for (const TWant &w : want) {
            TCustomQozData *in = !w.Folder ? Made : Child(Made, w.Folder[0] == 'a' ? atOnce : inside);
            auto *p = dynamic_cast<TQozPhrase *>(Child(in, QLatin1String(w.Desc)));
            ASSERT_NE(p, nullptr) << w.Desc;
            EXPECT_EQ(p->GetPlainText(true), QLatin1String(w.Text)) << w.Desc;
            EXPECT_EQ(p->FirstAutotext(), QLatin1String(w.Autotext)) << w.Desc;
            // The autotext fires: the program's trigger lists know it.
            EXPECT_TRUE(fWnd->PhraseFiles()->NodesWithAutotext(QLatin1String(w.Autotext)).contains(p)) << w.Desc;
        }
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

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    QString fPick, fProposed;
    bool fSaved = false;
    QStringList fMessages, fQuestions;
};

TEST_F(FileImports, TheHotkeyScriptCommandMakesAFolderOfItsHotstringsThatStaysAfterARestart)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file && file->SQLConnected());
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Scripts"));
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
    file = DefaultFile();
    ASSERT_TRUE(file);
    CheckScriptFolder(Child(Child(file, QStringLiteral("Scripts")), TranslateStrOr(1010, "Hotkey script")));
}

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
    struct TCase {
        const char *Name;
        QString File;
        bool IntoNewFolder, Silent, SkipOpenCheck;
        bool Imported;       // a folder received it and is the result
        int Messages;        // messages shown
        bool AlreadyOpen;
        QStringList Folder;  // the receiving folder's children afterwards
    };
    const QString own = file->GetCurrentFile(false);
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
        TCustomQozFolder *target = test::AddStoredFolder(file, QString::fromLatin1(c.Name));
        fMessages.clear();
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
    fWnd->DataTools().Hooks().EnableProgram = [&](bool On) { enabled.push_back(On); };
    bool wasImporting = false;
    bool alreadyOpen = false;
    TCustomQozData *made = fWnd->DataTools().DoImport(
        src, target, nullptr, alreadyOpen, true, false, false, false,
        [&](const QString &, TCustomQozFolder *Into) {
            wasImporting = fWnd->DataTools().Importing();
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

TEST_F(FileImports, AFolderOfFilesBecomesAFolderTreeAndAnEmptyOneAnEmptyFolder)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Target"));
    QDir home(fHome.Home.path());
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
    EXPECT_FALSE(fWnd->NamedAction(QStringLiteral("CSVAct"))->isVisible());
    Start({QStringLiteral("-eexp")});
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *folder = test::AddStoredFolder(file, QStringLiteral("Letters"));
    TQozPhrase *quoted = test::AddStoredPhrase(folder, QStringLiteral("Say \"hi\""), QStringLiteral("shi"));
    quoted->SetData(QStringLiteral("He said \"hi\"; then left"), {}, false, false, {}, {}, nullptr, nullptr, {});
    quoted->SaveAllSQL(true);
    auto *counter = dynamic_cast<TQozVariable *>(
        folder->InsertNew(folder->LastChild(), dtVariable, QStringLiteral("Counter"), QString(), false));
    ASSERT_NE(counter, nullptr);
    counter->SetValue(42);
    counter->SaveAllSQL(true);
    TCustomQozFolder *sub = test::AddStoredFolder(folder, QStringLiteral("Sub"));
    test::AddStoredPhrase(sub, QStringLiteral("Inside"));
    TCustomQozFolder *onlyFolders = test::AddStoredFolder(file, QStringLiteral("Only folders"));
    test::AddStoredFolder(onlyFolders, QStringLiteral("A"));

    const QString header = TranslateStrOr(807, "Description;Autotext;Hotkey;Text");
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
    ASSERT_TRUE(OpenExcelSheet(fPick, 1)) << LastSpreadsheetError().toStdString();
    EXPECT_EQ(GetExcelCellText(1, 1), header.section(u';', 0, 0));
    EXPECT_EQ(GetExcelCellText(1, 4), header.section(u';', 3, 3));
    EXPECT_EQ(GetExcelCellText(2, 1), QStringLiteral("Say \"hi\""));
    EXPECT_EQ(GetExcelCellText(2, 2), QStringLiteral("shi"));
    EXPECT_EQ(GetExcelCellText(2, 4), QStringLiteral("He said \"hi\"; then left"));
    EXPECT_EQ(GetExcelCellText(3, 4), QStringLiteral("42"));
    EXPECT_EQ(GetExcelLastRow(), 3);
    CloseExcel();
}

} // namespace

TEST_F(FileImports, TheSnippetCommandsEachMakeAFolderOfTheChosenFilesPhrasesThatStaysAfterARestart)
{
    TQozFile *file = DefaultFile();
    ASSERT_TRUE(file);
    TCustomQozFolder *target = test::AddStoredFolder(file, QStringLiteral("Snippets"));
    QByteArray spf(212, 'H');
    // One record: Ctrl+A, "sel", "Select all", a key command.
    spf += QByteArray("\x41\x40\0\0\x03sel\x0aSelect all", 19);
    const QByteArray content("{@KEY Ctrl+A}!", 15); // with its terminating zero
    spf += char(content.size());
    spf += QByteArray(3, '\0');
    spf += content;
    struct TCase {
        const char *Command, *File;
        QByteArray Bytes;
        const char *Description, *Text, *Autotext;
    };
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
    const QString damaged = Write(QStringLiteral("cut.spf"), QByteArray(20, 'H'));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(glossary), QUrl::fromLocalFile(damaged)});
    fWnd->ItemMoves()->DropFromOutside(data, dropped, nullptr);
    test::SettleEvents();
    EXPECT_EQ(Names(dropped), QStringList{QStringLiteral("Regards")});
    ASSERT_EQ(fMessages.size(), 1) << fMessages.join(u'\n').toStdString();
    EXPECT_TRUE(fMessages.first().contains(QStringLiteral("cut.spf")));
}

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
    fWnd->PhraseViews()->SelectDataNode(list, true, true, false);
    test::SettleEvents();
    fWnd->ActionStates().UpdateMenuStatesFocused();
    ASSERT_TRUE(act->isVisible());
    act->trigger();
    test::SettleEvents();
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
    EXPECT_EQ(Names(split), (QStringList{QStringLiteral("Greeting"), QStringLiteral("Farewell")}));
    auto *greeting = dynamic_cast<TQozPhrase *>(Child(split, QStringLiteral("Greeting")));
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->GetPlainText(true), QStringLiteral("Hello"));
    EXPECT_TRUE(fWnd->PhraseFiles()->NodesWithAutotext(QStringLiteral("gr")).contains(greeting));
    // An empty text gives no rows: the phrase stays, no folder is left.
    TQozPhrase *empty = test::AddStoredPhrase(target, QStringLiteral("Empty"));
    empty->SetData(QString(), {}, false, false, {}, {}, nullptr, nullptr, {});
    empty->SaveAllSQL(true);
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
