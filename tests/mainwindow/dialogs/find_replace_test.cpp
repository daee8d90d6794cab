// The find-and-replace window of the real main window offscreen, over a new
// user's database file and a local phrase file: the rules of its boxes,
// stepping from match to match with each match marked in the detail frame,
// replacing one match and all of them, and what a new start reads back.
#include "editors/phrase_frame.h"
#include "expansion/event_monitor.h"
#include "expansion/trigger_events.h"
#include "expansion/trigger_list_frame.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/dialogs/find_replace_form.h"
#include "mainwindow/items/item_moves.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/dialogs/window_dialogs.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/find_box.h"
#include "popupmenu/phrase_search.h"
#include "ui/button_edit.h"
#include "ui/dialog_windows.h"
#include "ui/search_edit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

using namespace bvx;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &S, std::ostream *Os)
{
    *Os << '"' << S.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{

class FindReplace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        Start();
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return fAnswer;
        });
    }
    void TearDown() override
    {
        SetMessageSink({});
        fWnd.reset();
        Log.SetActive(false);
    }
    void Start()
    {
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fHome.TwoTrees(*fWnd);
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile && fFile->IsSQL());
    }
    static void Settle() { test::SettleEvents(); }
    TQozPhrase *AddPhrase(TCustomQozData *Parent, const char *Desc, const char *Text)
    {
        auto *p = static_cast<TQozPhrase *>(test::AddItem(Parent, dtPhrase, Desc));
        p->SetData(QString::fromUtf8(Text), {}, false, false, {}, {}, nullptr, nullptr, {});
        p->SaveAllSQL(true);
        return p;
    }
    TCustomQozData *Child(TCustomQozData *Parent, const QString &Desc) const
    {
        for (TCustomQozData *c = Parent ? Parent->AsFolder()->FirstChild() : nullptr; c;
             c = c->NextData())
            if (c->Description() == Desc)
                return c;
        return nullptr;
    }
    TFindRepForm &Open(TCustomQozData *Item)
    {
        Settle();
        fWnd->PhraseViews()->DirModel().Flush();
        fWnd->Dialogs().ShowFindReplace(Item);
        Settle();
        return *fWnd->Dialogs().FindRepForm();
    }
    TPhraseFrame &Frame() const { return *fWnd->EditorFrames()->PhraseFrame(); }
    QString Marked() const
    {
        TPhraseFrame &f = Frame();
        QObject *c = SearchState().MatchControl.data();
        if (c == f.DescEdit)
            return QStringLiteral("desc:") + f.DescEdit->selectedText();
        if (c == f.RichMemo)
            return QStringLiteral("text@%1:").arg(f.RichMemo->textCursor().selectionStart()) +
                   f.RichMemo->textCursor().selectedText();
        if (c == fWnd->EditorFrames()->TriggersFrame())
            return QStringLiteral("autotext");
        if (qobject_cast<QAbstractItemView *>(c))
            return QStringLiteral("row");
        return QStringLiteral("none");
    }
    // A click on a box's mark, as the user gives it.
    static void ClickBox(QCheckBox *Box)
    {
        QTest::mouseClick(Box, Qt::LeftButton, Qt::NoModifier, QPoint(8, Box->height() / 2));
    }
    static void Shot(QWidget *W, const char *Name)
    {
        W->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) + u'/' +
                       QLatin1String(Name));
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    QStringList fMessages;
    int fAnswer = IDYES;
};

TEST_F(FindReplace, TheBoxesFollowTheFieldsTheTextsAndTheItem)
{
    TCustomQozData *letters = test::AddItem(fFile, dtFolder, "Letters");
    test::AddItem(letters, dtFolder, "Old");
    TQozPhrase *dear = AddPhrase(letters, "dear", "Hello");
    TFindRepForm &f = Open(letters);
    ASSERT_TRUE(f.isVisible());
    EXPECT_EQ(f.curData, letters);
    // A first show checks the text fields, and Include subfolders for a
    // folder that holds one.
    for (QCheckBox *c : {f.DescCheck, f.AutoCheck, f.TextCheck, f.RecurseCheck})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_FALSE(f.ShortCheck->isChecked());
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral(" Letters")));
    // Opening again while it shows keeps its item.
    fWnd->Dialogs().ShowFindReplace(dear);
    EXPECT_EQ(f.curData, letters);
    // Nothing to find yet; a replacement equal to the search replaces nothing.
    EXPECT_FALSE(f.FindBtn->isEnabled());
    f.FindEdit->SimpleEditor()->setText(QStringLiteral("Hello"));
    EXPECT_TRUE(f.FindBtn->isEnabled());
    EXPECT_TRUE(f.FindPrevBtn->isEnabled());
    EXPECT_TRUE(f.RepBtn->isEnabled());
    f.RepEdit->SimpleEditor()->setText(QStringLiteral("Hello"));
    EXPECT_FALSE(f.RepBtn->isEnabled());
    EXPECT_FALSE(f.RepAllBtn->isEnabled());
    Settle();
    Shot(&f, "brevantix_find_replace_single.png");

    // Shortcuts: the text fields go, the hotkey fields come, the matching
    // options are off until a text field is chosen again.
    ClickBox(f.ShortCheck);
    for (QCheckBox *c : {f.DescCheck, f.AutoCheck, f.TextCheck})
        EXPECT_FALSE(c->isChecked());
    EXPECT_TRUE(f.FindEdit->isHidden());
    EXPECT_TRUE(f.HotkeyFindEdit->isVisible());
    EXPECT_TRUE(f.FindEdit->Value().isEmpty());
    for (QCheckBox *c : {f.CaseCheck, f.WordCheck, f.ExactCheck, f.RegExCheck})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(f.FindBtn->isEnabled());
    f.HotkeyFindEdit->SetHotkey(0x0641);
    f.HotkeyFindEdit->OnHotkeyChange();
    EXPECT_TRUE(f.FindBtn->isEnabled());
    f.HotkeyRepEdit->SetHotkey(0x0641);
    f.HotkeyRepEdit->OnHotkeyChange();
    EXPECT_FALSE(f.RepBtn->isEnabled());

    // RegEx with phrase text alone: the multi-line layout, no whole words or
    // exact matches, and the field button offers the patterns.
    ClickBox(f.TextCheck);
    EXPECT_FALSE(f.ShortCheck->isChecked());
    EXPECT_EQ(f.UIMode(), TFindRepForm::uiMultiple);
    f.WordCheck->setChecked(true);
    ClickBox(f.RegExCheck);
    EXPECT_FALSE(f.WordCheck->isChecked());
    EXPECT_FALSE(f.WordCheck->isEnabled());
    EXPECT_FALSE(f.ExactCheck->isEnabled());
    QStringList offered;
    f.PickMenuEntry = [&offered](QMenu *M, QPoint) -> QAction * {
        for (QAction *a : M->actions())
            offered << a->text();
        return M->actions().value(2);
    };
    f.FindEditBtn->click();
    EXPECT_EQ(offered.size(), 3);
    EXPECT_EQ(f.FindEdit->Value(), QStringLiteral("[12][0-9]{3}"));
    EXPECT_GE(f.height(), 300);
    Settle();
    Shot(&f, "brevantix_find_replace_regex.png");
    // Unchecking RegEx gives whole words and exact matches back.
    ClickBox(f.RegExCheck);
    EXPECT_TRUE(f.WordCheck->isEnabled());
    f.close();

    // A phrase has no subfolders: Include subfolders is off.
    TFindRepForm &g = Open(dear);
    EXPECT_EQ(g.curData, dear);
    EXPECT_FALSE(g.RecurseCheck->isEnabled());
    g.close();
}

TEST_F(FindReplace, StepsMarkEachMatchAndReplacingChangesTheDatabase)
{
    TCustomQozData *letters = test::AddItem(fFile, dtFolder, "Letters");
    TQozPhrase *dear = AddPhrase(letters, "dear friend", "Hello friend, my friend");
    AddPhrase(letters, "Bye", "bye, friend");
    AddPhrase(letters, "Other", "nothing here");
    TFindRepForm &f = Open(letters);
    f.FindEdit->SimpleEditor()->setText(QStringLiteral("friend"));
    f.RepEdit->SimpleEditor()->setText(QStringLiteral("pal"));
    // Each Find Next selects the item and marks its match: description
    // first, then the text's occurrences in turn, then the next phrase.
    QStringList steps;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(f.FindBtn, Qt::LeftButton);
        Settle();
        steps << fWnd->PhraseViews()->LastSelected->Description() + u' ' + Marked();
    }
    EXPECT_EQ(steps, (QStringList{"dear friend desc:friend", "dear friend text@6:friend",
                                  "dear friend text@17:friend", "Bye text@5:friend"}));
    Shot(fWnd.get(), "brevantix_find_replace_match.png");
    // Find Previous goes back to the phrase before.
    QTest::mouseClick(f.FindPrevBtn, Qt::LeftButton);
    Settle();
    EXPECT_EQ(fWnd->PhraseViews()->LastSelected, dear);
    EXPECT_EQ(Marked(), QStringLiteral("text@17:friend"));
    // Replace: the marked match changes and is stored; the next match is marked.
    QTest::mouseClick(f.RepBtn, Qt::LeftButton);
    Settle();
    EXPECT_EQ(dear->GetPlainText(false), QStringLiteral("Hello friend, my pal"));
    EXPECT_EQ(fWnd->PhraseViews()->LastSelected->Description(), QStringLiteral("Bye"));
    EXPECT_EQ(Marked(), QStringLiteral("text@5:friend"));

    // Replace All asks with the count first; No changes nothing.
    fAnswer = IDNO;
    fMessages.clear();
    QTest::mouseClick(f.RepAllBtn, Qt::LeftButton);
    Settle();
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages[0].contains(QStringLiteral("3")) &&
                fMessages[0].contains(QStringLiteral("friend")))
        << fMessages[0].toStdString();
    EXPECT_EQ(dear->Description(), QStringLiteral("dear friend"));
    // Yes: every match goes, and the result is reported.
    fAnswer = IDYES;
    fMessages.clear();
    QTest::mouseClick(f.RepAllBtn, Qt::LeftButton);
    Settle();
    ASSERT_EQ(fMessages.size(), 2);
    EXPECT_TRUE(fMessages[1].contains(QStringLiteral("3"))) << fMessages[1].toStdString();
    EXPECT_EQ(dear->Description(), QStringLiteral("dear pal"));
    EXPECT_EQ(dear->GetPlainText(false), QStringLiteral("Hello pal, my pal"));
    // Nothing left: Replace All says nothing more.
    fMessages.clear();
    QTest::mouseClick(f.RepAllBtn, Qt::LeftButton);
    EXPECT_TRUE(fMessages.isEmpty());
    f.close();

    // A new start reads the changes from the database.
    fWnd.reset();
    Start();
    TCustomQozData *again = Child(fFile, QStringLiteral("Letters"));
    ASSERT_TRUE(again);
    auto *d = dynamic_cast<TQozPhrase *>(Child(again, QStringLiteral("dear pal")));
    auto *bye = dynamic_cast<TQozPhrase *>(Child(again, QStringLiteral("Bye")));
    ASSERT_TRUE(d && bye);
    EXPECT_EQ(d->GetPlainText(false), QStringLiteral("Hello pal, my pal"));
    EXPECT_EQ(bye->GetPlainText(false), QStringLiteral("bye, pal"));
}

TEST_F(FindReplace, ReplaceAfterTheUserMovedToAnotherItemShowsTheMatchAgainAndChangesNothing)
{
    TCustomQozData *letters = test::AddItem(fFile, dtFolder, "Letters");
    TQozPhrase *a = AddPhrase(letters, "cat A", "a cat, cat");
    TQozPhrase *b = AddPhrase(letters, "cat B", "b cat");
    a->AddAutotextTrigger(QStringLiteral("cata"), 0);
    b->AddAutotextTrigger(QStringLiteral("catb"), 0);
    for (TQozPhrase *p : {a, b})
        p->SaveAllSQL(true);
    auto autotext = [](TQozData *N) {
        QList<TTriggerEvent *> events;
        EventMonitor().EventsForData(N, N->CurrentTriggerLevel(), events);
        for (TTriggerEvent *e : events)
            if (auto *t = dynamic_cast<TAutotextEvent *>(e))
                return t->AValue;
        return QString();
    };
    auto fields = [&autotext](TQozPhrase *P) {
        return (P->Description() + u'|' + autotext(P) + u'|' + P->GetPlainText(false))
            .toStdString();
    };
    TFindRepForm &f = Open(letters);
    f.FindEdit->SimpleEditor()->setText(QStringLiteral("cat"));
    f.RepEdit->SimpleEditor()->setText(QStringLiteral("dog"));
    auto shown = [this] {
        return (fWnd->PhraseViews()->LastSelected->Description() + u' ' + Marked()).toStdString();
    };
    QTest::mouseClick(f.FindBtn, Qt::LeftButton);
    Settle();
    ASSERT_EQ(shown(), "cat A desc:cat");
    TPhraseViews *views = fWnd->PhraseViews();
    QTreeView *tree = views->PhrasesTree();
    // The user goes to B (by mouse or key) and marks its "cat" where the
    // match of A was marked; Replace then shows A's match again and changes
    // neither item, and only the next Replace changes A.
    struct TRow {
        const char *Field;
        // Find Next first, past a match left as it is.
        bool Skip;
        bool ByKey;
        std::function<void()> MarkInB;
        const char *Shown, *AAfter;
    };
    TPhraseFrame &frame = Frame();
    const TRow rows[] = {
        {"description", false, false, [&frame] { frame.DescEdit->setSelection(0, 3); },
         "cat A desc:cat", "dog A|cata|a cat, cat"},
        {"autotext", false, true, [] {}, "dog A autotext", "dog A|doga|a cat, cat"},
        // The second "cat" of A's text is marked again, not the first one.
        {"phrase text", true, false,
         [&frame] {
             QTextCursor c = frame.RichMemo->textCursor();
             c.setPosition(2);
             c.setPosition(5, QTextCursor::KeepAnchor);
             frame.RichMemo->setTextCursor(c);
         },
         "dog A text@7:cat", "dog A|doga|a cat, dog"},
    };
    for (const TRow &r : rows) {
        SCOPED_TRACE(r.Field);
        if (r.Skip) {
            QTest::mouseClick(f.FindBtn, Qt::LeftButton);
            Settle();
        }
        if (r.ByKey) {
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Down);
            // The item follows the arrow key after a pause.
            for (int i = 0; i < 50 && views->SelDelayTimer.isActive(); ++i)
                QTest::qWait(20);
        } else {
            const QModelIndex idx = views->ListModel().IndexOfNode(b);
            ASSERT_TRUE(idx.isValid());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(idx).center());
        }
        Settle();
        ASSERT_EQ(views->LastSelected, b);
        r.MarkInB();
        QTest::mouseClick(f.RepBtn, Qt::LeftButton);
        Settle();
        EXPECT_EQ(fields(b), "cat B|catb|b cat");
        EXPECT_EQ(shown(), r.Shown);
        EXPECT_TRUE(f.RepBtn->isEnabled());
        QTest::mouseClick(f.RepBtn, Qt::LeftButton);
        Settle();
        EXPECT_EQ(fields(a), r.AAfter);
    }
    // The steps go on to B, which the next Replace changes.
    EXPECT_EQ(shown(), "cat B desc:cat");
    QTest::mouseClick(f.RepBtn, Qt::LeftButton);
    Settle();
    EXPECT_EQ(fields(b), "dog B|catb|b cat");
    f.close();
}

TEST_F(FindReplace, AFolderMatchIsMarkedByItsRowOrItsTriggersAndReplacedOneAtATime)
{
    TCustomQozData *letters = test::AddItem(fFile, dtFolder, "Letters");
    auto *notes = static_cast<TQozData *>(test::AddItem(letters, dtFolder, "cat notes"));
    notes->AddAutotextTrigger(QStringLiteral("catn"), 0);
    notes->SaveAllSQL(true);
    TQozPhrase *a = AddPhrase(notes, "A", "a cat");
    auto autotext = [](TQozData *N) {
        QList<TTriggerEvent *> events;
        EventMonitor().EventsForData(N, N->CurrentTriggerLevel(), events);
        for (TTriggerEvent *e : events)
            if (auto *t = dynamic_cast<TAutotextEvent *>(e))
                return t->AValue;
        return QString();
    };
    TFindRepForm &f = Open(letters);
    f.FindEdit->SimpleEditor()->setText(QStringLiteral("cat"));
    f.RepEdit->SimpleEditor()->setText(QStringLiteral("dog"));
    if (!f.RecurseCheck->isChecked())
        ClickBox(f.RecurseCheck);
    auto shown = [this] {
        return (fWnd->PhraseViews()->LastSelected->Description() + u' ' + Marked()).toStdString();
    };
    // The folder's description has no edit: its row marks the match. Each
    // Replace changes the match marked and goes on to the next: the
    // folder's autotext in its trigger list, then the phrase's text.
    QTest::mouseClick(f.FindBtn, Qt::LeftButton);
    Settle();
    EXPECT_EQ(shown(), "cat notes row");
    QTest::mouseClick(f.RepBtn, Qt::LeftButton);
    Settle();
    EXPECT_EQ(notes->Description(), QStringLiteral("dog notes"));
    EXPECT_EQ(autotext(notes), QStringLiteral("catn"));
    EXPECT_EQ(shown(), "dog notes autotext");
    Shot(fWnd.get(), "brevantix_find_replace_folder.png");
    QTest::mouseClick(f.RepBtn, Qt::LeftButton);
    Settle();
    EXPECT_EQ(autotext(notes), QStringLiteral("dogn"));
    EXPECT_EQ(shown(), "A text@2:cat");
    EXPECT_EQ(a->GetPlainText(false), QStringLiteral("a cat"));
    f.close();

    // The changes were stored.
    fWnd.reset();
    Start();
    TCustomQozData *again = Child(fFile, QStringLiteral("Letters"));
    ASSERT_TRUE(again);
    auto *stored = dynamic_cast<TQozData *>(Child(again, QStringLiteral("dog notes")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(autotext(stored), QStringLiteral("dogn"));

    // A description renamed meanwhile keeps its new name.
    TFindRepForm &g = Open(again);
    g.FindEdit->SimpleEditor()->setText(QStringLiteral("dog"));
    g.RepEdit->SimpleEditor()->setText(QStringLiteral("cat"));
    if (!g.RecurseCheck->isChecked())
        ClickBox(g.RecurseCheck);
    QTest::mouseClick(g.FindBtn, Qt::LeftButton);
    Settle();
    ASSERT_EQ(shown(), "dog notes row");
    stored->SetDescription(QStringLiteral("my notes"));
    QTest::mouseClick(g.RepBtn, Qt::LeftButton);
    Settle();
    EXPECT_EQ(stored->Description(), QStringLiteral("my notes"));
    g.close();
}

TEST_F(FindReplace, ReplaceAllStoppedByClosingTheWindowReportsWhatItReplaced)
{
    TCustomQozData *many = test::AddItem(fFile, dtFolder, "Many");
    QList<TQozPhrase *> phrases;
    for (int i = 0; i < 120; ++i)
        phrases << AddPhrase(many, QStringLiteral("cat %1").arg(i).toUtf8().constData(), "-");
    TFindRepForm &f = Open(many);
    f.FindEdit->SimpleEditor()->setText(QStringLiteral("cat"));
    f.RepEdit->SimpleEditor()->setText(QStringLiteral("dog"));
    // Yes to the question, and the window is closed while the replacing runs.
    SetMessageSink([this, &f](QWidget *, const QString &Text, const QString &, int) {
        if (fMessages.isEmpty())
            QTimer::singleShot(0, &f, [&f] { f.close(); });
        fMessages << Text;
        return IDYES;
    });
    QTest::mouseClick(f.RepAllBtn, Qt::LeftButton);
    Settle();
    ASSERT_EQ(fMessages.size(), 2);
    EXPECT_TRUE(fMessages[0].contains(QStringLiteral("120"))) << fMessages[0].toStdString();
    int changed = 0;
    for (TQozPhrase *p : phrases)
        changed += p->Description().startsWith(QStringLiteral("dog")) ? 1 : 0;
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, 120);
    const QRegularExpressionMatch number =
        QRegularExpression(QStringLiteral("\\d+")).match(fMessages[1]);
    ASSERT_TRUE(number.hasMatch()) << fMessages[1].toStdString();
    EXPECT_EQ(number.captured().toInt(), changed) << fMessages[1].toStdString();
}

TEST_F(FindReplace, ItemsThatGoWhileItIsOpenAreNeitherFoundNorChanged)
{
    TQozPhrase *outside = AddPhrase(fFile, "cat outside", "-");
    TQozFile *other = fHome.AddFile(*fWnd, QStringLiteral("Other"), QStringLiteral("other.qzp"));
    ASSERT_TRUE(other);
    TQozPhrase *elsewhere = AddPhrase(other, "cat elsewhere", "-");
    TCustomQozData *letters = test::AddItem(fFile, dtFolder, "Letters");
    TQozPhrase *a = AddPhrase(letters, "cat A", "-");
    TQozPhrase *b = AddPhrase(letters, "cat B", "-");
    AddPhrase(letters, "cat C", "-");
    TQozPhrase *d = AddPhrase(letters, "cat D", "-");
    // A subfolder: the search takes subfolders in.
    test::AddItem(letters, dtFolder, "Sub");
    TFindRepForm &f = Open(letters);
    f.FindEdit->SimpleEditor()->setText(QStringLiteral("cat"));
    f.RepEdit->SimpleEditor()->setText(QStringLiteral("dog"));
    ASSERT_TRUE(f.RecurseCheck->isChecked());
    auto click = [this](QPushButton *B) {
        QTest::mouseClick(B, Qt::LeftButton);
        Settle();
        if (!SearchState().CurrentData)
            return QStringLiteral("nothing");
        return fWnd->PhraseViews()->LastSelected->Description() + u' ' + Marked();
    };
    // The marked item leaves as the user deletes it, into the trash or for good.
    auto remove = [this](TCustomQozData *Item, bool ForGood) {
        const bool folder = Item->IsFolder();
        fWnd->PhraseViews()->SelectDataNode(Item, true, true, folder);
        Settle();
        fWnd->ItemMoves()->ForceDelete = ForGood;
        fWnd->AskUser = [](const QString &) { return true; };
        fWnd->ItemMoves()->DeleteSelectedItems(
            folder ? TPhraseViews::ttDirTree : TPhraseViews::ttPhrasesTree, false);
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ItemMoves()->ForceDelete = false;
        Settle();
    };
    EXPECT_EQ(click(f.FindBtn), QStringLiteral("cat A desc:cat"));
    EXPECT_EQ(click(f.FindBtn), QStringLiteral("cat B desc:cat"));
    // Into the trash: the steps start again inside the folder and end with
    // it, never in the trash or beyond the folder.
    remove(b, false);
    ASSERT_TRUE(b->IsInTrash());
    QStringList steps;
    for (int i = 0; i < 4; ++i)
        steps << click(f.FindBtn);
    EXPECT_EQ(steps, (QStringList{"cat A desc:cat", "cat C desc:cat", "cat D desc:cat", "nothing"}))
        << steps.join(u'|').toStdString();
    EXPECT_EQ(click(f.FindBtn), QStringLiteral("cat A desc:cat"));
    EXPECT_EQ(click(f.FindBtn), QStringLiteral("cat C desc:cat"));
    // For good: Replace changes nothing that went and marks the first match left.
    remove(Child(letters, QStringLiteral("cat C")), true);
    ASSERT_FALSE(Child(letters, QStringLiteral("cat C")));
    EXPECT_EQ(click(f.RepBtn), QStringLiteral("cat A desc:cat"));
    EXPECT_EQ(a->Description(), QStringLiteral("cat A"));
    EXPECT_EQ(click(f.RepBtn), QStringLiteral("cat D desc:cat"));
    EXPECT_EQ(click(f.RepBtn), QStringLiteral("nothing"));
    EXPECT_EQ(a->Description(), QStringLiteral("dog A"));
    EXPECT_EQ(d->Description(), QStringLiteral("dog D"));
    EXPECT_EQ(b->Description(), QStringLiteral("cat B"));
    EXPECT_EQ(outside->Description(), QStringLiteral("cat outside"));
    EXPECT_EQ(elsewhere->Description(), QStringLiteral("cat elsewhere"));

    // The window's own item freed: the window closes, and its buttons find
    // and change nothing.
    AddPhrase(letters, "cat E", "-");
    Settle();
    fWnd->PhraseViews()->DirModel().Flush();
    EXPECT_EQ(click(f.FindBtn), QStringLiteral("cat E desc:cat"));
    remove(letters, true);
    ASSERT_FALSE(Child(fFile, QStringLiteral("Letters")));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.curData, nullptr);
    fMessages.clear();
    f.FindBtnClick();
    f.FindPrevBtnClick();
    f.RepBtnClick();
    f.RepAllBtnClick();
    Settle();
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'|').toStdString();
    EXPECT_EQ(SearchState().CurrentData, nullptr);
    EXPECT_EQ(outside->Description(), QStringLiteral("cat outside"));
    // It opens again for another item.
    TFindRepForm &g = Open(fFile);
    EXPECT_EQ(g.curData, fFile);
    g.close();
}

TEST_F(FindReplace, CtrlOnTheFindBoxButtonOpensItForALocalFileAndOnlyItsDescriptionsChange)
{
    TQozFile *local = fHome.AddFile(*fWnd, QStringLiteral("Local"), QStringLiteral("local.qzp"));
    ASSERT_TRUE(local && !local->IsSQL());
    TQozPhrase *one = AddPhrase(local, "cat one", "a cat");
    TQozPhrase *two = AddPhrase(local, "cat two", "no");
    TQozPhrase *outside = AddPhrase(fFile, "cat outside", "cat");
    Settle();
    fWnd->PhraseViews()->DirModel().Flush();
    fWnd->PhraseViews()->SelectDataNode(local, true, true, true);
    Settle();
    // Ctrl and a click on the find box's search button.
    TSearchEdit *box = fWnd->MainPopups()->FindEdit;
    QTest::mouseClick(box, Qt::LeftButton, Qt::ControlModifier, box->SearchButtonRect().center());
    Settle();
    TFindRepForm *f = fWnd->Dialogs().FindRepForm();
    ASSERT_TRUE(f && f->isVisible());
    EXPECT_EQ(f->curData, local);
    // Descriptions only.
    ClickBox(f->TextCheck);
    ClickBox(f->AutoCheck);
    ASSERT_EQ(f->SearchTypes(), SearchTypeBit(1));
    f->FindEdit->SimpleEditor()->setText(QStringLiteral("cat"));
    f->RepEdit->SimpleEditor()->setText(QStringLiteral("dog"));
    QTest::mouseClick(f->RepAllBtn, Qt::LeftButton);
    Settle();
    EXPECT_EQ(one->Description(), QStringLiteral("dog one"));
    EXPECT_EQ(two->Description(), QStringLiteral("dog two"));
    EXPECT_EQ(outside->Description(), QStringLiteral("cat outside"));
    EXPECT_EQ(one->GetPlainText(false), QStringLiteral("a cat"));
    f->close();
}

} // namespace
