// "Move up" and "Move down" as a user meets them on a new user's window
// (offscreen): a phrase is clicked in the phrase list, the ribbon's buttons
// are offered by where it stands in its folder, and a click on a button
// moves it there.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/ribbon/ribbon_layout.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "phrasedata/nodes.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class ItemUpDownButtons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::LetGoOfTheKeys());
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow(true);
        fWnd->resize(1280, 800);
        fWnd->show();
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        // The question whether a sorted folder takes the order made by
        // hand is answered Yes.
        SetModalRunner([this](QDialog &D) {
            fQuestions << D.metaObject()->className();
            return int(IDYES);
        });
    }
    void TearDown() override
    {
        SetModalRunner({});
        fWnd.reset();
    }

    TCustomQozFolder *Letters(const char *Name)
    {
        TCustomQozData *f = test::AddItem(fFile, dtFolder, Name);
        f->SaveAllSQL(true);
        for (const char *n : {"a", "b", "c"})
            test::AddItem(f, dtPhrase, n)->SaveAllSQL(true);
        return f->AsFolder();
    }
    static QString Order(TCustomQozFolder *F)
    {
        QString s;
        for (TCustomQozData *c = F->FirstChild(); c; c = c->NextData())
            s += c->Description();
        return s;
    }
    static TCustomQozData *Child(TCustomQozFolder *F, QChar Name)
    {
        for (TCustomQozData *c = F->FirstChild(); c; c = c->NextData())
            if (c->Description() == QString(Name))
                return c;
        return nullptr;
    }
    // The folder opened in the phrase list and the phrase's row clicked.
    void ClickPhrase(TCustomQozFolder *F, QChar Name)
    {
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        ASSERT_GE(v->SelectDataNode(F, true, true, true), 0);
        test::SettleEvents();
        v->ListModel().Flush();
        test::SettleEvents();
        const QModelIndex row = v->ListModel().IndexOfNode(Child(F, Name));
        ASSERT_TRUE(row.isValid());
        QTreeView *list = v->PhrasesTree();
        list->scrollTo(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        test::SettleEvents();
        QTest::qWait(400); // the commands follow the click after its pause
        test::SettleEvents();
        ASSERT_EQ(v->GetCurrentData(), Child(F, Name));
    }
    QAction *Act(const char *Name) { return fWnd->NamedAction(QLatin1String(Name)); }
    QToolButton *ButtonOf(const char *Name)
    {
        for (QToolBar *bar : fWnd->Ribbon()->findChildren<QToolBar *>())
            if (QWidget *w = bar->widgetForAction(Act(Name)))
                return qobject_cast<QToolButton *>(w);
        return nullptr;
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    int fFolders = 0;
    QStringList fQuestions;
};

} // namespace

// Each case starts from a new folder a, b, c.
TEST_F(ItemUpDownButtons, TheButtonsFollowThePlaceOfTheClickedPhraseAndMoveIt)
{
    const struct {
        const char *Name;
        char Clicked;
        bool UpOffered, DownOffered;
        const char *Button; // clicked when offered
        const char *Order;
        bool UpAfter, DownAfter; // offered at the new place
    } cases[] = {
        {"the first goes down, not up", 'a', false, true, "DownAct", "bac", true, true},
        {"the middle one goes up", 'b', true, true, "UpAct", "bac", false, true},
        {"the middle one goes down", 'b', true, true, "DownAct", "acb", true, false},
        {"the last goes up, not down", 'c', true, false, "UpAct", "acb", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomQozFolder *f = Letters(QByteArray("Letters ").append(QByteArray::number(++fFolders)).constData());
        ClickPhrase(f, QLatin1Char(c.Clicked));
        QToolButton *up = ButtonOf("UpAct"), *down = ButtonOf("DownAct");
        ASSERT_TRUE(up && down);
        EXPECT_TRUE(up->isVisible() && down->isVisible());
        EXPECT_EQ(up->isEnabled(), c.UpOffered);
        EXPECT_EQ(down->isEnabled(), c.DownOffered);
        QToolButton *b = ButtonOf(c.Button);
        if (!b->isEnabled())
            continue;
        fQuestions.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        test::SettleEvents();
        EXPECT_EQ(Order(f), QLatin1String(c.Order));
        // The new folder sorted itself: asked once, and the order made by
        // hand is its own now.
        EXPECT_EQ(fQuestions, QStringList{QStringLiteral("bvx::TCheckBoxDlg")});
        EXPECT_EQ(f->SortField(), -1);
        EXPECT_EQ(fWnd->PhraseViews()->GetCurrentData(), Child(f, QLatin1Char(c.Clicked)))
            << "the moved phrase stays the current one";
        EXPECT_EQ(up->isEnabled(), c.UpAfter) << "after the move";
        EXPECT_EQ(down->isEnabled(), c.DownAfter) << "after the move";
        fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                          QStringLiteral("/move_buttons_%1.png").arg(QLatin1Char(c.Clicked)));
    }
}

// The phrase reached by the arrow keys in the phrase list offers the
// buttons by its place as a clicked one does.
TEST_F(ItemUpDownButtons, TheArrowKeysOfThePhraseListMoveTheOfferWithThem)
{
    TCustomQozFolder *f = Letters("Letters");
    ClickPhrase(f, QLatin1Char('c'));
    QTreeView *list = fWnd->PhraseViews()->PhrasesTree();
    const struct {
        Qt::Key Key;
        char Current;
        bool UpOffered, DownOffered;
    } steps[] = {
        {Qt::Key_Up, 'b', true, true},
        {Qt::Key_Up, 'a', false, true},
        {Qt::Key_Down, 'b', true, true},
        {Qt::Key_Down, 'c', true, false},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.Current);
        QTest::keyClick(list, s.Key);
        test::SettleEvents();
        QTest::qWait(400);
        test::SettleEvents();
        ASSERT_EQ(fWnd->PhraseViews()->GetCurrentData(), Child(f, QLatin1Char(s.Current)));
        EXPECT_EQ(ButtonOf("UpAct")->isEnabled(), s.UpOffered);
        EXPECT_EQ(ButtonOf("DownAct")->isEnabled(), s.DownOffered);
    }
}

// With the phrases shown in the folder tree itself, a phrase clicked there
// offers and takes the moves as in the phrase list.
TEST_F(ItemUpDownButtons, InOneTreeThePhraseClickedInTheTreeMoves)
{
    TCustomQozFolder *f = Letters("Letters");
    Act("OneTreeAct")->trigger();
    test::SettleEvents();
    TPhraseViews &v = *fWnd->PhraseViews();
    ASSERT_FALSE(v.PhrasesTree()->isVisibleTo(&v));
    const QModelIndex row = v.DirModel().RevealNode(Child(f, QLatin1Char('a')));
    ASSERT_TRUE(row.isValid());
    for (QModelIndex p = row.parent(); p.isValid(); p = p.parent())
        v.DirTree()->expand(p);
    test::SettleEvents();
    v.DirTree()->scrollTo(row);
    QTest::mouseClick(v.DirTree()->viewport(), Qt::LeftButton, {}, v.DirTree()->visualRect(row).center());
    test::SettleEvents();
    QTest::qWait(400);
    test::SettleEvents();
    ASSERT_EQ(v.GetCurrentData(), Child(f, QLatin1Char('a')));
    EXPECT_FALSE(ButtonOf("UpAct")->isEnabled());
    ASSERT_TRUE(ButtonOf("DownAct")->isEnabled());
    QTest::mouseClick(ButtonOf("DownAct"), Qt::LeftButton);
    test::SettleEvents();
    EXPECT_EQ(Order(f), QLatin1String("bac"));
    EXPECT_TRUE(ButtonOf("UpAct")->isEnabled());
    EXPECT_TRUE(ButtonOf("DownAct")->isEnabled());
}

// Ctrl+Up and Ctrl+Down on phrases picked by Ctrl clicks in the phrase list
// take them to the top or the bottom, each after the one moved before it.
TEST_F(ItemUpDownButtons, CtrlArrowsTakeThePickedPhrasesToTheTopOrTheBottom)
{
    const struct {
        const char *Picked; // clicked, then Ctrl clicked
        Qt::Key Key;
        const char *Order;
    } cases[] = {
        {"bc", Qt::Key_Up, "cba"},
        {"ab", Qt::Key_Down, "cba"},
        {"a", Qt::Key_Up, "abc"},
        {"c", Qt::Key_Down, "abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Picked);
        TCustomQozFolder *f = Letters(QByteArray("Letters ").append(QByteArray::number(++fFolders)).constData());
        ClickPhrase(f, QLatin1Char(c.Picked[0]));
        QTreeView *list = fWnd->PhraseViews()->PhrasesTree();
        for (const char *n = c.Picked + 1; *n; ++n) {
            const QModelIndex row = fWnd->PhraseViews()->ListModel().IndexOfNode(Child(f, QLatin1Char(*n)));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(row).center());
            test::SettleEvents();
        }
        QTest::qWait(400);
        test::SettleEvents();
        ASSERT_EQ(fWnd->PhraseViews()->SelectedItems(TPhraseViews::ttPhrasesTree).size(), qsizetype(strlen(c.Picked)));
        QTest::keyClick(list, c.Key, Qt::ControlModifier);
        test::SettleEvents();
        EXPECT_EQ(Order(f), QLatin1String(c.Order));
        ASSERT_TRUE(test::LetGoOfTheKeys());
    }
    // The next start reads each folder in the order the keys left.
    fWnd.reset();
    fWnd = fHome.StartWindow(true);
    fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(fFile);
    int n = 0;
    for (const auto &c : cases) {
        const QString name = QStringLiteral("Letters %1").arg(++n);
        TCustomQozFolder *f = nullptr;
        for (TCustomQozData *d = fFile->FirstChild(); d && !f; d = d->NextData())
            if (d->Description() == name)
                f = d->AsFolder();
        ASSERT_TRUE(f) << name.toStdString();
        f->CheckSQLLoaded(true);
        EXPECT_EQ(Order(f), QLatin1String(c.Order)) << name.toStdString();
    }
}

// A phrase renamed in a folder that sorts itself keeps its place until the
// folder is read again: the list shows the folder's order, and the buttons
// are offered by the place the user sees.
TEST_F(ItemUpDownButtons, ARenamedPhraseOffersTheMovesOfItsNewPlace)
{
    TCustomQozFolder *f = Letters("Letters");
    ClickPhrase(f, QLatin1Char('c'));
    TCustomQozData *c = Child(f, QLatin1Char('c'));
    Act("RenameAct")->trigger();
    test::SettleEvents();
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("0"));
    QTest::keyClick(editor, Qt::Key_Return);
    test::SettleEvents();
    QTest::qWait(400);
    test::SettleEvents();
    ASSERT_EQ(c->Description(), QLatin1String("0"));
    fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                      QStringLiteral("/move_buttons_renamed.png"));
    EXPECT_EQ(Order(f), QLatin1String("ab0"));
    QString shown;
    const QAbstractItemModel *m = fWnd->PhraseViews()->PhrasesTree()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (const QString d = m->index(r, 0).data().toString(); d != QLatin1String(".."))
            shown += d;
    EXPECT_EQ(shown, Order(f));
    ASSERT_EQ(fWnd->PhraseViews()->GetCurrentData(), c);
    EXPECT_TRUE(ButtonOf("UpAct")->isEnabled());
    EXPECT_FALSE(ButtonOf("DownAct")->isEnabled());
}

// Three phrases made by New phrase in a new folder: the first row clicked
// goes down, not up.
TEST_F(ItemUpDownButtons, PhrasesMadeByNewPhraseMoveFromTheirRows)
{
    TCustomQozData *f = test::AddItem(fFile, dtFolder, "Letters");
    f->SaveAllSQL(true);
    TPhraseViews *v = fWnd->PhraseViews();
    v->DirModel().Flush();
    ASSERT_GE(v->SelectDataNode(f, true, true, true), 0);
    test::SettleEvents();
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(ButtonOf("NewPhraseAct"), Qt::LeftButton);
        test::SettleEvents();
    }
    ASSERT_EQ(f->AsFolder()->Count(), 3);
    TCustomQozData *first = f->AsFolder()->FirstChild();
    v->ListModel().Flush();
    test::SettleEvents();
    const QModelIndex row = v->ListModel().IndexOfNode(first);
    ASSERT_TRUE(row.isValid());
    QTreeView *list = v->PhrasesTree();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    test::SettleEvents();
    QTest::qWait(400);
    test::SettleEvents();
    ASSERT_EQ(v->GetCurrentData(), first);
    fWnd->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                      QStringLiteral("/move_buttons_new_phrases.png"));
    EXPECT_FALSE(ButtonOf("UpAct")->isEnabled());
    ASSERT_TRUE(ButtonOf("DownAct")->isEnabled());
    QTest::mouseClick(ButtonOf("DownAct"), Qt::LeftButton);
    test::SettleEvents();
    EXPECT_EQ(first->PrevData(), f->AsFolder()->FirstChild());
}
