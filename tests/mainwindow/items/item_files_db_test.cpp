// Items of a phrase database travel as a phrase database of their own: Copy
// and Cut put one from the private temporary folder on the clipboard, Paste
// reads it into another file, a dragged-out item offers one, and a phrase
// database from elsewhere is read without being changed. On a SQLCipher file
// and the MariaDB and Firebird servers of the test run, with a second phrase
// database on disk as the other side.
#include "mainwindow/items/item_moves.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/stored_items.h"
#include "mainwindow/window_home.h"

#include "database/any_db_data.h"
#include "database/row_helpers.h"
#include "foundation/clipboard.h"
#include "phrasedata/phrase.h"
#include "phrasedata_sql/db_fixture.h"
#include "phrasefiles/file_queries.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

QByteArray FileHash(const QString &Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class ItemFiles : public ::testing::TestWithParam<TDriverType>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        auto s = ServerFor(GetParam(), fHome.Home.path());
        if (!s) {
            GTEST_SKIP() << "no test server";
        }
        fServer = *s;
        if (GetParam() != dtSQLite)
            ASSERT_TRUE(CreateClientDatabase(GetParam(), fServer, fError)) << fError.toStdString();
        fWnd = fHome.StartWindow();
        ASSERT_TRUE(fWnd->PhraseFiles());
        const QString prefix =
            GetParam() == dtSQLite ? QStringLiteral("12|") : QStringLiteral("0%1|").arg(GetParam());
        fFile = AddDatabase(QStringLiteral("Team phrases"), prefix + fServer.path);
        ASSERT_TRUE(fFile && fFile->SQLConnected()) << fFile->LastDBError().toStdString();
        fDesk =
            AddDatabase(QStringLiteral("Desk phrases"),
                        QStringLiteral("12|") + fHome.Home.filePath(QStringLiteral("desk.qozdb")));
        ASSERT_TRUE(fDesk && fDesk->SQLConnected());
        fMoves = fWnd->ItemMoves();
        ASSERT_NE(fMoves, nullptr);
        fMoves->ShowError = [this](int, const QString &Text) { fErrors << Text; };
        fWnd->resize(1100, 700);
        fWnd->show();
        SettleEvents();
    }
    void TearDown() override
    {
        SetModalRunner({});
        fWnd.reset();
    }
    TQozFile *AddDatabase(const QString &Name, const QString &Location)
    {
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        auto *file = static_cast<TQozFile *>(
            main.InsertNew(main.LastChild(), dtFile, Name, QString(), false));
        file->SetLocation(Location, ftSQL, true, false);
        return file;
    }
    TCustomQozFolder *Folder(TCustomQozFolder *Parent, const QString &Name)
    {
        return test::AddStoredFolder(Parent, Name);
    }
    TQozPhrase *Phrase(TCustomQozFolder *Parent, const QString &Name, const QString &Autotext = {})
    {
        return test::AddStoredPhrase(Parent, Name, Autotext);
    }
    // The descriptions below Folder as "name" and "folder(child, ...)", in
    // alphabetical order (the folders sort by description).
    static QStringList Outline(TCustomQozFolder *Folder)
    {
        QStringList out;
        for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
            if (c->IsFolder() && c->IsTrashFolder())
                continue;
            if (TCustomQozFolder *f = c->AsFolder())
                out << c->Description() + u'(' + Outline(f).join(QStringLiteral(", ")) + u')';
            else
                out << c->Description();
        }
        out.sort();
        return out;
    }
    static TCustomQozData *Child(TCustomQozFolder *Folder, const QString &Name)
    {
        for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData())
            if (c->Description() == Name)
                return c;
        return nullptr;
    }
    // The descriptions of Folder's children as File's database orders them.
    static QStringList StoredChildren(TQozFile *File, TCustomQozFolder *Folder)
    {
        TDBQuery *q = Bound(File, {{QStringLiteral("pid"), Folder->GetIDStrNoReg()}});
        q->Open(QStringLiteral("SELECT d.id FROM data d WHERE d.pid = :pid ORDER BY d.pos"));
        QStringList keys;
        for (; !q->Eof(); q->Next())
            keys << q->Field(0).toString();
        q->Close();
        CommitIfActive(*q);
        QStringList names;
        for (const QString &k : keys)
            if (TCustomQozData *d = File->GetDataByID(k))
                names << d->Description();
            else
                names << QStringLiteral("?") + k;
        names.sort();
        return names;
    }
    void SelectInList(const QList<TCustomQozData *> &Items)
    {
        TPhraseViews *views = fWnd->PhraseViews();
        views->SelectDataNode(Items.first(), true, true, false);
        SettleEvents();
        QTreeView *v = views->PhrasesTree();
        for (TCustomQozData *item : Items.mid(1)) {
            const QModelIndex idx = views->ListModel().IndexOfNode(item);
            ASSERT_TRUE(idx.isValid()) << item->Description().toStdString();
            v->selectionModel()->select(idx,
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        v->setFocus();
        SettleEvents();
    }
    void SelectFolder(TCustomQozData *Folder)
    {
        fWnd->PhraseViews()->SelectDataNode(Folder, true, true, true);
        fWnd->PhraseViews()->DirTree()->setFocus();
        SettleEvents();
    }
    // Runs a named command of the window, as its menu entry or key does.
    void Run(const char *Action)
    {
        fWnd->ActionStates().UpdateClipboardActions();
        QAction *a = fWnd->NamedAction(QLatin1String(Action));
        ASSERT_TRUE(a && a->isEnabled()) << Action;
        a->trigger();
        SettleEvents();
    }
    // The log's lines of the exports and imports and of database errors, for a failure's message.
    static std::string Logged()
    {
        QStringList lines;
        for (const QString &l : Log.LogStrings())
            if (l.contains(QLatin1String("xport")) || l.contains(QLatin1String("mport")) ||
                l.contains(QLatin1String("SQL Error")) || l.contains(QLatin1String("Failed")))
                lines << l;
        return lines.join(u'\n').toStdString();
    }
    QStringList ClipboardFiles() const
    {
        QStringList files;
        if (const QMimeData *m = QGuiApplication::clipboard()->mimeData())
            for (const QUrl &u : m->urls())
                files << u.toLocalFile();
        return files;
    }

    TWindowHome fHome;
    TServer fServer;
    QString fError;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr, *fDesk = nullptr;
    TItemMoves *fMoves = nullptr;
    QStringList fErrors;
};

} // namespace

TEST_P(ItemFiles, CopiedDatabaseItemsArePastedFromTheirOwnPhraseDatabaseAndCutOnesMove)
{
    TCustomQozFolder *letters = Folder(fFile, QStringLiteral("Letters"));
    TQozPhrase *dear = Phrase(letters, QStringLiteral("dear"), QStringLiteral("dr"));
    Phrase(letters, QStringLiteral("bye"));
    TCustomQozFolder *answers = Folder(letters, QStringLiteral("answers"));
    Phrase(answers, QStringLiteral("thanks"));
    Phrase(answers, QStringLiteral("sorry"));
    TCustomQozFolder *inbox = Folder(fDesk, QStringLiteral("Inbox"));
    Phrase(inbox, QStringLiteral("first"));
    const QStringList letterOutline = Outline(letters);

    // Copy: one phrase database file of the temporary folder, no archive.
    SelectInList({dear, answers});
    Run("CopyNodeAct");
    const QStringList files = ClipboardFiles();
    ASSERT_EQ(files.size(), 1) << Logged();
    EXPECT_EQ(files.first(), fMoves->ClipboardDBFile());
    EXPECT_FALSE(
        QGuiApplication::clipboard()->mimeData()->hasFormat(QLatin1String(kClipboardXmlFormat)));
    {
        // The file is a phrase database holding the copied items below its root.
        const QString copy = fHome.Home.filePath(QStringLiteral("look.qozdb"));
        ASSERT_TRUE(QFile::copy(files.first(), copy));
        TQozFile look(nullptr, nullptr, nullptr, QStringLiteral("Look"), QString());
        look.SetLocation(QStringLiteral("12|") + copy, ftSQL, true, false);
        ASSERT_TRUE(look.SQLConnected());
        look.LoadAllSQL();
        EXPECT_EQ(Outline(&look), (QStringList{"answers(sorry, thanks)", "dear"}));
    }
    // Its files row says that its root only holds the copied items.
    EXPECT_FALSE(fMoves->CheckDBFileSqlPathFlag(files.first()));

    // Paste onto the phrase of the other database: into its folder, new keys,
    // rows stored, the pasted items selected; the source is unchanged.
    TCustomQozData *first = inbox->FirstChild();
    SelectInList({first});
    // The program stays disabled through the whole paste, not only while
    // the file's items are read.
    int depth = 0, depthWhenImported = -1;
    const std::function<void(bool)> enable = fMoves->EnableProgram;
    const auto log = fMoves->Log;
    fMoves->EnableProgram = [&](bool On) {
        depth += On ? -1 : 1;
        if (enable)
            enable(On);
    };
    fMoves->Log = [&](const QString &Text, int Type) {
        if (Text.startsWith(QLatin1String("Imported ")))
            depthWhenImported = depth;
        if (log)
            log(Text, Type);
    };
    Run("PasteNodeAct");
    fMoves->EnableProgram = enable;
    fMoves->Log = log;
    ASSERT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    EXPECT_EQ(depthWhenImported, 1) << "still disabled when the file's items are in";
    EXPECT_EQ(depth, 0);
    inbox->LoadAllSQL();
    EXPECT_EQ(Outline(inbox), (QStringList{"answers(sorry, thanks)", "dear", "first"}));
    EXPECT_EQ(StoredChildren(fDesk, inbox), (QStringList{"answers", "dear", "first"}));
    auto *pastedDear = dynamic_cast<TQozPhrase *>(Child(inbox, QStringLiteral("dear")));
    ASSERT_NE(pastedDear, nullptr);
    EXPECT_NE(pastedDear->GetIDStrNoReg(), dear->GetIDStrNoReg());
    EXPECT_EQ(pastedDear->GetPlainText(false), QStringLiteral("Text of dear"));
    EXPECT_EQ(dear->FirstAutotext(), QStringLiteral("dr"));
    EXPECT_EQ(pastedDear->FirstAutotext(), QStringLiteral("dr"));
    QList<TCustomQozData *> selected;
    for (const QModelIndex &idx :
         fWnd->PhraseViews()->PhrasesTree()->selectionModel()->selectedRows())
        selected << fWnd->PhraseViews()->ListModel().RowItemAt(idx);
    EXPECT_EQ(selected.size(), 2);
    EXPECT_TRUE(selected.contains(pastedDear));
    EXPECT_EQ(Outline(letters), letterOutline);

    // Cut in the disk database, paste into a folder of the first one: the
    // items move (the copies first, then the cut items go).
    TCustomQozFolder *archive = Folder(fFile, QStringLiteral("Archive"));
    SelectInList({pastedDear, Child(inbox, QStringLiteral("answers"))});
    Run("CutNodeAct");
    ASSERT_EQ(fMoves->CutList.size(), 2);
    SelectFolder(archive);
    Run("PasteNodeAct");
    ASSERT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    archive->LoadAllSQL();
    EXPECT_EQ(Outline(archive), (QStringList{"answers(sorry, thanks)", "dear"}));
    EXPECT_EQ(StoredChildren(fFile, archive), (QStringList{"answers", "dear"}));
    EXPECT_EQ(Outline(inbox), QStringList{"first"});
    EXPECT_EQ(StoredChildren(fDesk, inbox), QStringList{"first"});
    EXPECT_TRUE(fMoves->CutList.isEmpty());

    // A phrase database from elsewhere is read in; the file itself stays as it was.
    const QString outside = fHome.Home.filePath(QStringLiteral("from a colleague.qozdb"));
    ASSERT_TRUE(QFile::copy(fMoves->ClipboardDBFile(), outside));
    const QByteArray before = FileHash(outside);
    {
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(outside)});
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    SelectFolder(inbox);
    Run("PasteNodeAct");
    ASSERT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    inbox->LoadAllSQL();
    EXPECT_EQ(Outline(inbox), (QStringList{"answers(sorry, thanks)", "dear", "first"}));
    EXPECT_EQ(FileHash(outside), before);

    // A phrase database of the temporary folder whose files row does not say
    // so is read in as a folder of its own, named after the file.
    const QString whole = QDir(fMoves->TempFolder()).filePath(QStringLiteral("whole.qozdb"));
    ASSERT_TRUE(QFile::copy(outside, whole));
    {
        TAnyDBData unmark;
        ASSERT_EQ(unmark.ExecOnDB(whole, QString(), false, dtSQLite,
                                  QStringLiteral("UPDATE files SET sqlpath = ''")),
                  1)
            << unmark.LastDBError.toStdString();
    }
    EXPECT_TRUE(fMoves->CheckDBFileSqlPathFlag(whole));
    EXPECT_TRUE(fMoves->CheckDBFileSqlPathFlag(fHome.Home.filePath(QStringLiteral("none.qozdb"))));
    {
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(whole)});
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    SelectFolder(archive);
    Run("PasteNodeAct");
    ASSERT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    archive->LoadAllSQL();
    auto *wholeFolder = dynamic_cast<TCustomQozFolder *>(Child(archive, QStringLiteral("whole")));
    ASSERT_NE(wholeFolder, nullptr) << Outline(archive).join(u',').toStdString();
    EXPECT_EQ(Outline(wholeFolder), (QStringList{"answers(sorry, thanks)", "dear"}));
    QFile::remove(whole);
}

TEST_P(ItemFiles, ACutThatIsNotStoredInFullStaysPendingWithEveryCutItemInPlace)
{
    TCustomQozFolder *letters = Folder(fFile, QStringLiteral("Letters"));
    TQozPhrase *dear = Phrase(letters, QStringLiteral("dear"));
    TQozPhrase *bye = Phrase(letters, QStringLiteral("bye"));
    TCustomQozFolder *inbox = Folder(fDesk, QStringLiteral("Inbox"));
    SelectInList({dear, bye});
    Run("CutNodeAct");
    ASSERT_EQ(fMoves->CutList.size(), 2);
    const QString cut = fMoves->CutMarker();
    const QStringList files = ClipboardFiles();
    ASSERT_EQ(files.size(), 1) << Logged();
    // The target database takes one new row in the folder, then refuses
    // more, as a full one does.
    {
        TDBQuery *q = Bound(fDesk, {});
        q->ExecSQL(
            QStringLiteral("CREATE TRIGGER full_folder BEFORE INSERT ON data WHEN NEW.pid = '") +
            inbox->GetIDStrNoReg() +
            QStringLiteral("' AND (SELECT COUNT(*) FROM data WHERE pid = NEW.pid) >= 1 "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
        CommitIfActive(*q);
    }
    SelectFolder(inbox);
    Run("PasteNodeAct");
    // What arrived stays; the error is told; every cut item is still in place
    // and the cut is still pending.
    EXPECT_EQ(fErrors.size(), 1) << fErrors.join(u'\n').toStdString();
    EXPECT_EQ(StoredChildren(fDesk, inbox).size(), 1) << Logged();
    EXPECT_EQ(Outline(letters), (QStringList{"bye", "dear"}));
    EXPECT_EQ(StoredChildren(fFile, letters), (QStringList{"bye", "dear"}));
    EXPECT_TRUE(fMoves->IsCutting);
    EXPECT_EQ(fMoves->CutMarker(), cut);
    EXPECT_EQ(fMoves->CutList, (QList<TCustomQozData *>{dear, bye}));
    EXPECT_TRUE(Log.LogStrings().join(u'\n').contains(
        QLatin1String("The cut items stay where they are: the paste was incomplete")));
}

TEST_P(ItemFiles, AnItemWhoseTextCannotBeReadIsNeitherCopiedNorCutNorDraggedWithoutIt)
{
    TCustomQozFolder *letters = Folder(fFile, QStringLiteral("Letters"));
    TQozPhrase *dear = Phrase(letters, QStringLiteral("dear"));
    TQozPhrase *bye = Phrase(letters, QStringLiteral("bye"));
    TCustomQozFolder *inbox = Folder(fDesk, QStringLiteral("Inbox"));
    // The content row of "dear" is damaged (a view mode no version writes)
    // and its text is read again on the next access.
    const auto setViewMode = [&](int Mode) {
        TDBQuery *q = Bound(
            fFile, {{QStringLiteral("id"), dear->GetIDStrNoReg()}, {QStringLiteral("vm"), Mode}});
        q->ExecSQL(QStringLiteral("UPDATE phrases SET viewmode = :vm WHERE id = :id"));
        CommitIfActive(*q);
        dear->SetExtraDataLoaded(false);
    };
    setViewMode(9);
    QGuiApplication::clipboard()->clear();
    struct Step {
        const char *name;
        int errors; // a drag out fails without a message box
        std::function<void()> run;
    };
    const Step steps[] = {
        {"copy", 1, [&] { Run("CopyNodeAct"); }},
        {"cut", 1, [&] { Run("CutNodeAct"); }},
        {"drag out", 0,
         [&] {
             EXPECT_TRUE(fMoves->RenderDragFile({dear, bye}).isEmpty());
         }},
    };
    for (const Step &step : steps) {
        SelectInList({dear, bye});
        fErrors.clear();
        step.run();
        EXPECT_EQ(fErrors.size(), step.errors) << step.name << fErrors.join(u'\n').toStdString();
        EXPECT_TRUE(ClipboardFiles().isEmpty()) << step.name << Logged();
        EXPECT_TRUE(fMoves->CutList.isEmpty()) << step.name;
        EXPECT_FALSE(fMoves->IsCutting) << step.name;
    }
    // Nothing left its place, nothing arrived; once the row is whole again
    // the text is there.
    EXPECT_EQ(Outline(letters), (QStringList{"bye", "dear"}));
    EXPECT_EQ(StoredChildren(fFile, letters), (QStringList{"bye", "dear"}));
    EXPECT_TRUE(StoredChildren(fDesk, inbox).isEmpty());
    EXPECT_TRUE(dear->ContentLoadFailed());
    setViewMode(0);
    EXPECT_EQ(dear->GetPlainText(true), QStringLiteral("Text of dear"));
    EXPECT_FALSE(dear->ContentLoadFailed());
    SelectInList({dear, bye});
    Run("CutNodeAct");
    EXPECT_EQ(fMoves->CutList.size(), 2);
    SelectFolder(inbox);
    Run("PasteNodeAct");
    inbox->LoadAllSQL();
    EXPECT_EQ(Outline(inbox), (QStringList{"bye", "dear"})) << Logged();
    EXPECT_TRUE(Outline(letters).isEmpty());
}

TEST_P(ItemFiles, ADragOutOfDatabaseItemsOffersAPhraseDatabaseAndATargetThatCannotBeReplacedFails)
{
    TCustomQozFolder *letters = Folder(fFile, QStringLiteral("Letters"));
    TQozPhrase *dear = Phrase(letters, QStringLiteral("dear"));
    const QString path = fMoves->RenderDragFile({dear});
    ASSERT_FALSE(path.isEmpty()) << Logged();
    EXPECT_TRUE(path.endsWith(QLatin1String("/dear.qozdb"))) << path.toStdString();
    // Dropped back onto the other database, the file gives its item.
    TCustomQozFolder *inbox = Folder(fDesk, QStringLiteral("Inbox"));
    const QList<TCustomQozData *> placed =
        fMoves->ImportFileIntoFolder(TPhraseViews::ttDirTree, path, true, nullptr, inbox);
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed.first()->Description(), QStringLiteral("dear"))
        << "the new folder has the file's name";
    EXPECT_EQ(Outline(inbox), QStringList{"dear(dear)"});

    // A target that cannot be deleted (a folder with a file in it) is reported.
    const QString blocked = fHome.Home.filePath(QStringLiteral("blocked.qozdb"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    fErrors.clear();
    EXPECT_FALSE(fMoves->ExportDataToFile({dear}, blocked, false));
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors.first().contains(QLatin1String("blocked.qozdb")))
        << fErrors.first().toStdString();
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inside")).isDir());

    // A file that is no phrase database imports nothing and says so, without
    // asking for a password it could never have.
    int asked = 0;
    SetModalRunner([&asked](QDialog &) {
        ++asked;
        return int(mrCancel);
    });
    const QString junk = fHome.Home.filePath(QStringLiteral("junk.qozdb"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    fErrors.clear();
    EXPECT_TRUE(fMoves->ImportFileIntoFolder(TPhraseViews::ttDirTree, junk, true, nullptr, inbox)
                    .isEmpty());
    ASSERT_EQ(fErrors.size(), 1);
    EXPECT_TRUE(fErrors.first().contains(QLatin1String("junk.qozdb")))
        << fErrors.first().toStdString();
    SetModalRunner({});
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Outline(inbox), QStringList{"dear(dear)"}) << "no folder is left behind";
}

INSTANTIATE_TEST_SUITE_P(Drivers, ItemFiles, ::testing::Values(dtSQLite, dtMySQL, dtFirebird),
                         DriverName);
