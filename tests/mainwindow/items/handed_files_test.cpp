// Files handed to the program become phrases in the real main window
// (offscreen) over a new user's phrase database: a second start's
// "-addrun=", "-addfolder=" and "-embfile=" ask first, naming the file; the
// macros made of paths never start a macro of the file's name.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/window_home.h"

#include "macros/macro_syntax.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/optional_messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The macros of Text from its first character: their starts (1-based).
QList<int> MacroStarts(const QString &Text)
{
    // The search resumes one character after each start, so a macro nested inside another one is
    // listed too. Any result below 1 ends the loop, so a text without macros gives an empty list.
    QList<int> starts;
    bool variable = false;
    for (int p = FindNextMacroStart(Text, 1, variable); p > 0;
         p = FindNextMacroStart(Text, p + 1, variable))
        starts << p;
    return starts;
}

// Each test gets its own home, its own temporary folder for the handed files and a started window.
// The window's questions and messages go into lists instead of dialogs, and fYes is the answer to
// every question.
class HandedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        ASSERT_TRUE(fFiles.isValid());
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        // Both hooks are set before FormCreate, so anything the window asks or reports while
        // starting is recorded as well and cannot wait for a user.
        fWnd->AskUser = [this](const QString &Q) {
            fQuestions << Q;
            return fYes;
        };
        fWnd->ShowMessage = [this](const QString &T) { fMessages << T; };
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        fLetters = test::AddItem(fFile, dtFolder, "Letters");
        fInside = test::AddItem(fLetters, dtPhrase, "Inside");
        // The description dialog of a new phrase is switched off.
        fDescDialog = DlgFlags[0];
        // DlgFlags outlives the fixture, so the old value is kept first and TearDown puts it back
        // for the tests that follow.
        DlgFlags[0] = false;
    }
    void TearDown() override
    {
        DlgFlags[0] = fDescDialog;
        // The window goes here and not with the members: its hooks write to fQuestions and
        // fMessages, which are declared after fWnd and would be destroyed before it.
        fWnd.reset();
        Log.SetActive(false);
    }
    // The file is closed when f goes out of scope, so the content is on disk by the time the
    // caller gets the path.
    QString Write(const QString &Name)
    {
        const QString path = fFiles.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("content\n");
        return path;
    }
    // Makes Item the current one, which decides the folder a handed file goes to. A failed
    // assertion leaves only this helper, and the test body goes on.
    void Focus(TCustomQozData *Item)
    {
        test::SettleEvents();
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        ASSERT_GE(v->SelectDataNode(Item, true, true, Item->IsFolder()), 0);
        test::SettleEvents();
    }
    // Lists the descriptions of all direct children in sibling order, folders included, so
    // comparing two lists shows an added, removed or moved item.
    QStringList Phrases(TCustomQozData *Folder) const
    {
        QStringList names;
        for (TCustomQozData *c = Folder->AsFolder()->FirstChild(); c; c = c->NextData())
            names << c->Description();
        return names;
    }
    // Gives the first direct child of that name, or null when there is none or when that child is
    // not a TQozPhrase.
    TQozPhrase *Named(TCustomQozData *Folder, const QString &Name) const
    {
        for (TCustomQozData *c = Folder->AsFolder()->FirstChild(); c; c = c->NextData())
            if (c->Description() == Name)
                return dynamic_cast<TQozPhrase *>(c);
        return nullptr;
    }

    test::TWindowHome fHome;
    QTemporaryDir fFiles;
    std::unique_ptr<TqozMWnd4> fWnd;
    // These three point into the phrase data of the running window and are of no use once fWnd is
    // reset.
    TQozFile *fFile = nullptr;
    TCustomQozData *fLetters = nullptr;
    TCustomQozData *fInside = nullptr;
    QStringList fQuestions, fMessages;
    bool fYes = true;
    // TearDown also runs after a failed assertion in SetUp; if the flag was not read by then, this
    // true is what it writes back.
    bool fDescDialog = true;
};

} // namespace

TEST_F(HandedFiles, AMacroMadeOfAPathIsOneMacroWhateverTheFileIsCalled)
{
    // The first brace of the name would close the macro early and the rest would read as a second
    // macro, "{#run x}", if the path went in unescaped.
    QDir(fFiles.path()).mkdir(QStringLiteral("a}{#run x}"));
    const QString folder = fFiles.filePath(QStringLiteral("a}{#run x}"));
    const QString file = Write(QStringLiteral("b}{#run y} | z.txt"));
    QFile url(fFiles.filePath(QStringLiteral("site.url")));
    ASSERT_TRUE(url.open(QIODevice::WriteOnly));
    url.write("[InternetShortcut]\nURL=https://example.org/{#run z}\n");
    // Closing writes out the buffered text; the address is expected from the content of this file,
    // not from its path.
    url.close();
    const struct {
        const char *Name;
        QString Macro;
        const char *Starts;
    } cases[] = {
        {"a folder opens", TNewItems::GetOpenFileMacro(folder), "{#openfolder "},
        {"a file opens", TNewItems::GetOpenFileMacro(file), "{#open "},
        {"a file is embedded", TNewItems::GetInsertFileMacro(file), "{#embedfile "},
        {"a folder handed for embedding opens", TNewItems::GetInsertFileMacro(folder),
         "{#openfolder "},
        {"a web shortcut gives its address", TNewItems::GetOpenFileMacro(url.fileName()),
         "{#url https://example.org/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(c.Macro.startsWith(QLatin1String(c.Starts))) << c.Macro.toStdString();
        // One start at position 1 and no other: an unescaped "{#run x}" in the path would add a
        // second number to the list.
        EXPECT_EQ(MacroStarts(c.Macro), QList<int>{1}) << c.Macro.toStdString();
        EXPECT_TRUE(c.Macro.endsWith(u'}'));
        EXPECT_FALSE(c.Macro.contains(u'|')) << "a bar would split the macro's values";
    }
    // The escapes come off again: the path is the one handed over.
    QString param = TNewItems::GetOpenFileMacro(folder).mid(13);
    // The 13 characters cut off above are "{#openfolder " with its space, and this drops the
    // closing brace, which leaves the escaped path alone.
    param.chop(1);
    UnescapeMacroText(param, false);
    EXPECT_EQ(param, folder);
}

TEST_F(HandedFiles, ASecondStartsFileBecomesAPhraseOfTheCurrentFolderAfterAYesThatNamesIt)
{
    const QString doc = Write(QStringLiteral("report.txt"));
    const struct {
        const char *Name;
        const char *Switch;
        bool Yes;
        QString Content;
    } cases[] = {
        {"-addrun= opens it", "-addrun=", true, TNewItems::GetOpenFileMacro(doc)},
        {"-embfile= embeds it", "-embfile=", true, TNewItems::GetInsertFileMacro(doc)},
        {"-addfolder= opens the folder", "-addfolder=", true,
         TNewItems::GetOpenFileMacro(fFiles.path())},
        {"No adds nothing", "-addrun=", false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The focus is on a phrase inside "Letters", so the current folder is the one that holds
        // the phrase. It is set anew for each case.
        Focus(fInside);
        // Only the questions are cleared. fMessages keeps growing, so the check for no messages
        // covers the earlier cases too.
        fQuestions.clear();
        fYes = c.Yes;
        const QStringList before = Phrases(fLetters);
        const QString handed =
            QLatin1String(c.Switch) == QLatin1String("-addfolder=") ? fFiles.path() : doc;
        // Switch and path go in as one string, for example "-addrun=" followed directly by the
        // full path of report.txt.
        fWnd->ProcInstanceCommand(QLatin1String(c.Switch) + handed);
        test::SettleEvents();
        ASSERT_EQ(fQuestions.size(), 1);
        EXPECT_TRUE(fQuestions.first().contains(QDir::toNativeSeparators(handed)))
            << fQuestions.first().toStdString();
        EXPECT_TRUE(fQuestions.first().contains(QLatin1String("Letters")));
        const QStringList after = Phrases(fLetters);
        if (!c.Yes) {
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_EQ(after.size(), before.size() + 1);
        // The new phrase is named after the last part of the path: "report.txt" for the file, the
        // temporary folder's own name for "-addfolder=".
        const QString name = QFileInfo(handed).fileName();
        TQozPhrase *made = Named(fLetters, name);
        ASSERT_NE(made, nullptr) << after.join(u',').toStdString();
        EXPECT_EQ(made->GetPlainTextEx(false, false), c.Content);
        EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
        // The first two cases both make a "report.txt". Left in place, the first one would be
        // found by Named in the second case and compared with the wrong macro.
        made->Delete(false);
    }
}

TEST_F(HandedFiles, AFileThatCannotBeReadIsNamedOnScreenAndNothingIsAsked)
{
    Focus(fInside);
    const QStringList before = Phrases(fLetters);
    // The path lies in an existing folder but no file is ever written there, so the file itself is
    // the only thing lacking.
    const QString missing = fFiles.filePath(QStringLiteral("gone.txt"));
    fWnd->ProcInstanceCommand(QStringLiteral("-addrun=") + missing);
    test::SettleEvents();
    // fYes is still true here, so a question would have been answered with Yes; the empty list
    // shows that the file is checked before anybody is asked.
    EXPECT_TRUE(fQuestions.isEmpty());
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages.first().contains(missing)) << fMessages.first().toStdString();
    EXPECT_EQ(Phrases(fLetters), before);
}
