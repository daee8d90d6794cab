// "Move up" and "Move down" in the real window over a phrase database: the
// selected phrases are picked in the phrase list and the command runs by its
// key or its action. The order is checked in the tree and in the rows as the
// next start reads them. On SQLite and the MariaDB and Firebird servers of
// the test run.
#include "mainwindow/items/item_moves.h"
#include "mainwindow/stored_items.h"
#include "mainwindow/window_home.h"

#include "database/row_helpers.h"
#include "phrasedata_sql/db_fixture.h"
#include "phrasefiles/file_queries.h"

#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"

#include <QAction>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

class ItemUpDown : public ::testing::TestWithParam<TDriverType>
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
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        fFile = static_cast<TQozFile *>(main.InsertNew(
            main.LastChild(), dtFile, QStringLiteral("Team phrases"), QString(), false));
        const QString prefix =
            GetParam() == dtSQLite ? QStringLiteral("12|") : QStringLiteral("0%1|").arg(GetParam());
        fFile->SetLocation(prefix + fServer.path, ftSQL, true, false);
        ASSERT_TRUE(fFile->SQLConnected()) << fFile->LastDBError().toStdString();
        fMoves = fWnd->ItemMoves();
        ASSERT_NE(fMoves, nullptr);
        fMoves->CtrlHeld = [this] { return fCtrl; };
        fMoves->AskOptional = [this](int Index) {
            fAsked << Index;
            return fAnswer;
        };
        fMoves->ShowError = [this](int, const QString &Text) { fErrors << Text; };
        fWnd->resize(1100, 700);
        fWnd->show();
        SettleEvents();
    }
    void TearDown() override { fWnd.reset(); }

    // A folder of phrases a to f, in the order made by hand or sorted by
    // description as a new folder is.
    TCustomQozFolder *Letters(bool Sorted)
    {
        TCustomQozFolder *f = AddStoredFolder(fFile, QStringLiteral("Letters %1").arg(++fFolders));
        f->SetSortingNoSort(Sorted ? 0 : -1, 0, false);
        for (const char *n : {"a", "b", "c", "d", "e", "f"})
            AddStoredPhrase(f, QLatin1String(n));
        return f;
    }
    TCustomQozData *Child(TCustomQozFolder *F, const QString &Name)
    {
        for (TCustomQozData *c = F->FirstChild(); c; c = c->NextData())
            if (c->Description() == Name)
                return c;
        return nullptr;
    }
    static QString Order(TCustomQozFolder *F)
    {
        QString s;
        for (TCustomQozData *c = F->FirstChild(); c; c = c->NextData())
            s += c->Description();
        return s;
    }
    // The descriptions of Folder's rows, ordered by their stored positions.
    QString StoredOrder(TCustomQozFolder *Folder)
    {
        TDBQuery *q = Bound(fFile, {{QStringLiteral("pid"), Folder->GetIDStrNoReg()}});
        q->Open(QStringLiteral("SELECT %1 FROM data WHERE pid = :pid ORDER BY pos")
                    .arg(GetParam() == dtMySQL ? QStringLiteral("`desc`")
                                               : QStringLiteral("\"desc\"")));
        QString s;
        for (; !q->Eof(); q->Next())
            s += q->Field(0).toString();
        q->Close();
        CommitIfActive(*q);
        return s;
    }
    int StoredSortField(TCustomQozFolder *Folder)
    {
        return OneOn(fFile, QStringLiteral("SELECT sortfield FROM folders WHERE id = :id"),
                     {{QStringLiteral("id"), Folder->GetIDStrNoReg()}})
            .toInt();
    }
    // The rows' order in the phrase list as the user sees it (without the
    // row up to the parent folder).
    QString ListOrder()
    {
        QString s;
        const QAbstractItemModel *m = fWnd->PhraseViews()->PhrasesTree()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (const QString d = m->index(r, 0).data().toString(); d != QLatin1String(".."))
                s += d;
        return s;
    }
    // Names picked in the phrase list as Ctrl clicks pick them; the first
    // has the focus (the commands are offered by the focused row).
    void Select(TCustomQozFolder *F, const QString &Names)
    {
        TPhraseViews *views = fWnd->PhraseViews();
        views->DirModel().Flush();
        views->ListModel().Flush();
        ASSERT_GE(views->SelectDataNode(Child(F, Names.left(1)), true, true, false), 0);
        SettleEvents();
        QTreeView *v = views->PhrasesTree();
        for (const QChar n : Names.mid(1)) {
            const QModelIndex idx = views->ListModel().IndexOfNode(Child(F, n));
            ASSERT_TRUE(idx.isValid());
            v->selectionModel()->select(idx,
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        v->setFocus();
        views->LastFocusTree = TPhraseViews::ttPhrasesTree;
        SettleEvents();
    }
    QString Selected()
    {
        QString s;
        for (TCustomQozData *d : fWnd->PhraseViews()->SelectedItems(TPhraseViews::ttPhrasesTree))
            s += d->Description();
        std::sort(s.begin(), s.end());
        return s;
    }

    TWindowHome fHome;
    TServer fServer;
    QString fError;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    TItemMoves *fMoves = nullptr;
    int fFolders = 0;
    bool fCtrl = false;
    int fAnswer = 0;
    QList<int> fAsked;
    QStringList fErrors;
};

} // namespace

// Each case starts from the folder a..f in the order made by hand.
TEST_P(ItemUpDown, TheSelectedItemsMoveAndTheStoredOrderFollows)
{
    const struct {
        const char *Name;
        const char *Selected;
        bool Up, Ctrl;
        const char *Order;
    } cases[] = {
        {"one up", "d", true, false, "abdcef"},
        {"neighbours up keep their order", "cd", true, false, "acdbef"},
        {"apart, each one up", "bdf", true, false, "badcfe"},
        {"the first item does not move", "a", true, false, "abcdef"},
        {"the first stays and holds back the one behind it", "dab", true, false, "abdcef"},
        {"with Ctrl to the top, in reverse order of the walk", "bdf", true, true, "fdbace"},
        {"one down", "c", false, false, "abdcef"},
        {"neighbours down keep their order", "bc", false, false, "adbcef"},
        {"the last down goes to the first place", "cf", false, false, "fabdce"},
        {"with Ctrl to the bottom, the walk from the last puts them B, A", "bd", false, true,
         "acefdb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomQozFolder *f = Letters(false);
        ASSERT_EQ(Order(f), QLatin1String("abcdef"));
        Select(f, QLatin1String(c.Selected));
        fCtrl = c.Ctrl;
        fWnd->findChild<QAction *>(c.Up ? QStringLiteral("UpAct") : QStringLiteral("DownAct"))
            ->trigger();
        SettleEvents();
        EXPECT_EQ(Order(f), QLatin1String(c.Order)) << "the folder";
        EXPECT_EQ(ListOrder(), QLatin1String(c.Order)) << "the phrase list";
        EXPECT_EQ(StoredOrder(f), QLatin1String(c.Order)) << "the rows";
        QString sel = QLatin1String(c.Selected);
        std::sort(sel.begin(), sel.end());
        EXPECT_EQ(Selected(), sel) << "the moved items stay selected";
        EXPECT_TRUE(fAsked.isEmpty()) << "a folder in the order made by hand asks nothing";
        EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    }
}

TEST_P(ItemUpDown, CtrlUpAndCtrlDownAreTheKeysOfTheCommands)
{
    TCustomQozFolder *f = Letters(false);
    fMoves->CtrlHeld = nullptr; // the keyboard's own state
    Select(f, QStringLiteral("ce"));
    QTest::keyClick(fWnd->PhraseViews()->PhrasesTree(), Qt::Key_Up, Qt::ControlModifier);
    SettleEvents();
    EXPECT_EQ(Order(f), QLatin1String("ecabdf"));
    QTest::keyClick(fWnd->PhraseViews()->PhrasesTree(), Qt::Key_Down, Qt::ControlModifier);
    SettleEvents();
    EXPECT_EQ(Order(f), QLatin1String("abdfce"));
    EXPECT_EQ(StoredOrder(f), QLatin1String("abdfce"));
}

TEST_P(ItemUpDown, AFolderThatSortsItselfAsksOnceWhetherItKeepsTheOrderMadeByHand)
{
    const struct {
        const char *Name;
        int Answer;
        bool Remembered; // the answer given before, when the question is off
        int SortField;
    } cases[] = {
        {"Yes: the order made by hand from now on", 6, false, -1},
        {"No: the folder keeps sorting", 7, true, 0},
        {"switched off: the last Yes stands", 0, true, -1},
        {"switched off: the last No stands", 0, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        fWnd->Settings().SetValue(QStringLiteral("Edit"), QStringLiteral("AutoChangeSortField"),
                                  c.Remembered);
        TCustomQozFolder *f = Letters(true);
        fAsked.clear();
        fAnswer = c.Answer;
        Select(f, QStringLiteral("bdf"));
        fWnd->findChild<QAction *>(QStringLiteral("UpAct"))->trigger();
        SettleEvents();
        EXPECT_EQ(fAsked, QList<int>{39}) << "once for the folder, not once per item";
        EXPECT_EQ(Order(f), QLatin1String("badcfe"));
        EXPECT_EQ(f->SortField(), c.SortField);
        EXPECT_EQ(StoredSortField(f), c.SortField);
        if (c.SortField == -1) {
            EXPECT_EQ(StoredOrder(f), QLatin1String("badcfe")) << "the next start reads this order";
        }
        if (c.Answer != 0) {
            EXPECT_EQ(fWnd->Settings().Bool(QStringLiteral("Edit"),
                                            QStringLiteral("AutoChangeSortField")),
                      c.Answer == 6)
                << "the answer is remembered";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ItemUpDown, ::testing::Values(dtSQLite, dtMySQL, dtFirebird),
                         DriverName);
