// Item commands of the real main window (offscreen) over the phrase database
// of a new user's first start: "Active" on the selected folders, the
// application restrictions of one or several items, the tray's blocked
// notice, "Repeat last output" and the clipboard history's commands.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/detail/detail_commands.h"
#include "mainwindow/tray/main_tray.h"
#include "mainwindow/tray/main_status_bar.h"
#include "mainwindow/window_home.h"

#include "editors/phrase_frame.h"
#include "macroforms/richtext/macro_items.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/tray/tray_state.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Starts a window on a fresh home for each test and answers its message boxes with fAnswer. Tests
// find items through the phrase data, select them in the list, trigger the named actions and look
// at the data afterwards.
class ItemCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        Open();
        // The sink is set after the first Open, so messages of the first start do not land in
        // fQuestions; those of a later Reopen do.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fQuestions << Text;
            return fAnswer;
        });
    }
    void TearDown() override
    {
        SetModalRunner({});
        // The sink holds this fixture's pointer and is not part of the window, so it has to be
        // taken away before the fixture is gone.
        SetMessageSink({});
        fWnd.reset();
        Log.SetActive(false);
    }
    // Sets fFile anew each time, because the pointer from an earlier window ends with that window.
    void Open()
    {
        fWnd = fHome.StartWindow(false);
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
    }
    // The window ends (storing its files) and starts again on the same home.
    void Reopen()
    {
        // The changes are accepted while the window still exists, and the old window is gone
        // before Open makes the next, so two never work on the same home. Every item pointer taken
        // before this call is dangling afterwards; look the items up again by name.
        ASSERT_TRUE(fWnd->PhraseFiles()->MainFile().AcceptChanges());
        fWnd.reset();
        Open();
    }
    static void Settle() { test::SettleEvents(); }
    // Stores the item at once, so it is in the database before a test selects it or starts the
    // window again.
    static TCustomQozData *Add(TCustomQozData *Parent, TQozDataType Kind, const char *Name)
    {
        TCustomQozData *d = test::AddItem(Parent, Kind, Name);
        d->SaveAllSQL(true);
        return d;
    }
    // Looks at direct children only and gives the first of that name, or null. A folder fresh from
    // the database needs its contents loaded before this call.
    TCustomQozData *Child(TCustomQozData *Folder, const QString &Name) const
    {
        for (TCustomQozData *c = Folder->AsFolder()->FirstChild(); c; c = c->NextData())
            if (c->Description() == Name)
                return c;
        return nullptr;
    }
    // Items of one folder selected in the phrase list, the first focused.
    void SelectInList(const QList<TCustomQozData *> &Items)
    {
        // Items must not be empty, since its first entry is used without a check, and all of them
        // must be shown in the same folder's list.
        Settle();
        TPhraseViews *v = fWnd->PhraseViews();
        v->DirModel().Flush();
        ASSERT_GE(v->SelectDataNode(Items.first(), true, true, false), 0);
        v->PhrasesTree()->setFocus();
        // The commands go by the active tree. It is set here by hand besides the keyboard focus,
        // and the last assertion of this helper checks that the phrase list won.
        v->LastFocusTree = TPhraseViews::ttPhrasesTree;
        Settle();
        // The further rows are added to the selection without clearing it, and the current row
        // stays on the first item. With a single item the loop has nothing to do.
        for (TCustomQozData *d : Items.mid(1))
            v->PhrasesTree()->selectionModel()->select(v->ListModel().IndexOfNode(d),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // An item that is not in the list has no row to select, so the count would come out too
        // small here and not as a puzzling failure later.
        ASSERT_EQ(v->SelectedItems(TPhraseViews::ttPhrasesTree).size(), Items.size());
        ASSERT_EQ(v->ActiveTree(), TPhraseViews::ttPhrasesTree);
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    QStringList fQuestions;
    int fAnswer = IDYES;
};

TEST_F(ItemCommands, ActiveSwitchesTheSelectedFoldersOnlyAndIsStored)
{
    TCustomQozData *box = Add(fFile, dtFolder, "Box");
    TCustomQozData *on = Add(box, dtFolder, "On");
    TCustomQozData *off = Add(box, dtFolder, "Off");
    auto *phrase = static_cast<TQozPhrase *>(Add(box, dtPhrase, "Phrase"));
    // The two folders start in opposite states, which tells switching each one over apart from
    // setting both to the same state.
    off->AsFolder()->SetActive(false);
    off->SaveAllSQL(true);
    const QString phraseBefore = phrase->Description();
    SelectInList({on, off, phrase});
    // One trigger turns "On" off and "Off" on. The phrase is selected with them and must come
    // through unchanged.
    fWnd->NamedAction(QStringLiteral("ActiveAct"))->trigger();
    EXPECT_FALSE(on->AsFolder()->Active());
    EXPECT_TRUE(off->AsFolder()->Active());
    EXPECT_EQ(phrase->Description(), phraseBefore);
    // Stored in the database: a new start shows the same.
    Reopen();
    TCustomQozData *box2 = Child(fFile, QStringLiteral("Box"));
    ASSERT_TRUE(box2);
    // After the restart the box comes from the database, so its contents are asked for before
    // Child walks through them.
    box2->CheckSQLLoaded(true);
    ASSERT_TRUE(Child(box2, QStringLiteral("On")));
    EXPECT_FALSE(Child(box2, QStringLiteral("On"))->AsFolder()->Active());
    EXPECT_TRUE(Child(box2, QStringLiteral("Off"))->AsFolder()->Active());
}

TEST_F(ItemCommands, RestrictionsOfOneItemAreEditedAndCleared)
{
    TCustomQozData *box = Add(fFile, dtFolder, "Apps");
    auto *phrase = static_cast<TQozData *>(Add(box, dtPhrase, "Only in the editor"));
    auto *other = static_cast<TQozData *>(Add(box, dtPhrase, "Untouched"));
    SelectInList({phrase});
    int shown = 0;
    // Takes the place of the dialog. Both lists come in with the item's present values and go out
    // with the edited ones; true stands for OK and false for Cancel.
    fWnd->ItemCommands().EditAppLists = [&](QString &Allowed, QString &Declined, const QString &, const QString &) {
        ++shown;
        EXPECT_TRUE(Allowed.isEmpty());
        Allowed = QStringLiteral("gedit");
        Declined.clear();
        return true;
    };
    fWnd->NamedAction(QStringLiteral("AppToggleAct"))->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(phrase->AllowedApps(), QStringLiteral("gedit"));
    EXPECT_TRUE(phrase->AppsEnabled());
    // An allowed list shuts out every program not on it: with "gedit" alone, gedit may be used and
    // xterm may not.
    EXPECT_TRUE(phrase->CanPasteToApp(QStringLiteral("gedit"), QString()));
    EXPECT_FALSE(phrase->CanPasteToApp(QStringLiteral("xterm"), QString()));
    // The neighbour in the same folder was not selected, so it keeps its empty list.
    EXPECT_TRUE(other->AllowedApps().isEmpty());
    // Cancel in the dialog: nothing changes.
    fWnd->ItemCommands().EditAppLists = [](QString &Allowed, QString &, const QString &, const QString &) {
        // The list is changed before Cancel is returned, so the test also shows that edits made in
        // the dialog are dropped and do not reach the phrase.
        Allowed = QStringLiteral("kate");
        return false;
    };
    fWnd->NamedAction(QStringLiteral("AppRestrictionsAct"))->trigger();
    EXPECT_EQ(phrase->AllowedApps(), QStringLiteral("gedit"));
    // "Disable" clears both lists, without a dialog.
    fWnd->NamedAction(QStringLiteral("AppNoneAct"))->trigger();
    // The hook from the cancelled step is still set. Had this command asked it, the answer would
    // have been Cancel and "gedit" would have stayed.
    EXPECT_TRUE(phrase->AllowedApps().isEmpty());
    EXPECT_TRUE(phrase->DeclinedApps().isEmpty());
    EXPECT_FALSE(phrase->AppsEnabled());
}

TEST_F(ItemCommands, SeveralItemsTakeTheListsByTheChosenWay)
{
    // Old is the allowed list of the phrase inside the selected folder, New is what the dialog
    // gives, and Child is what that inner phrase must have in the end.
    struct Case {
        const char *What;
        int Mode;
        bool SubItems;
        const char *Old, *New, *Child;
    } cases[] = {
        // Clone: the new lists replace each item's own.
        {"clone", 0, true, "xterm", "gedit", "gedit"},
        // Merge: each item keeps its entries and gains the new ones.
        {"merge", 1, true, "xterm", "gedit", "xterm|gedit"},
        // Without the folder's contents only the selected items change.
        {"merge without contents", 1, false, "xterm", "gedit", "xterm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case builds its own box, named after the case, so no lists are left over from the
        // round before.
        TCustomQozData *box = Add(fFile, dtFolder, c.What);
        TCustomQozData *folder = Add(box, dtFolder, "Folder");
        auto *inside = static_cast<TQozData *>(Add(folder, dtPhrase, "inside"));
        auto *phrase = static_cast<TQozData *>(Add(box, dtPhrase, "beside"));
        inside->SetAllowedApps(QLatin1String(c.Old));
        inside->SaveMainSQL();
        SelectInList({phrase, folder});
        // Both hooks refer to variables of this round, so they are set again in every round before
        // the action is triggered.
        fWnd->ItemCommands().EditAppLists = [&](QString &Allowed, QString &, const QString &, const QString &) {
            Allowed = QLatin1String(c.New);
            return true;
        };
        bool hadChildren = false;
        fWnd->ItemCommands().ChooseMultAppsEdit = [&](TItemCommands::TMultAppsChoice &Choice, bool HasChildren, bool) {
            hadChildren = HasChildren;
            // The choice arrives preset, and a user who only confirms it gets a merge. Replacing
            // the lists has to be chosen.
            EXPECT_EQ(Choice.Mode, 1); // merging is offered first
            Choice.Mode = c.Mode;
            Choice.SubItems = c.SubItems;
            return true;
        };
        fWnd->NamedAction(QStringLiteral("AppRestrictionsAct"))->trigger();
        // True because the selected folder holds a phrase. As the variable starts out false, this
        // also fails when the choice was never offered.
        EXPECT_TRUE(hadChildren);
        // The phrase and the folder start with empty lists, so cloning and merging both leave them
        // with just "gedit"; the two ways differ only for the phrase inside.
        EXPECT_EQ(phrase->AllowedApps(), QLatin1String(c.New));
        EXPECT_EQ(static_cast<TQozData *>(folder)->AllowedApps(), QLatin1String(c.New));
        // For the merge, "xterm" is kept and "gedit" is appended after a bar, giving
        // "xterm|gedit". With SubItems off the inner phrase stays at "xterm".
        EXPECT_EQ(inside->AllowedApps(), QLatin1String(c.Child));
    }
}

TEST_F(ItemCommands, ACancelledChoiceOrADeclinedSubfolderQuestionChangesNothing)
{
    TCustomQozData *box = Add(fFile, dtFolder, "Guarded");
    TCustomQozData *folder = Add(box, dtFolder, "Folder");
    // The folder holds a folder of its own, and "deep" lies in that one, so it is reached only
    // when subfolders are included.
    TCustomQozData *sub = Add(folder, dtFolder, "Sub");
    auto *deep = static_cast<TQozData *>(Add(sub, dtPhrase, "deep"));
    auto *phrase = static_cast<TQozData *>(Add(box, dtPhrase, "beside"));
    SelectInList({phrase, folder});
    // This dialog says OK with "gedit" throughout the test, so whatever keeps the list away from
    // the items must be the choice or the warning.
    fWnd->ItemCommands().EditAppLists = [](QString &Allowed, QString &, const QString &, const QString &) {
        Allowed = QStringLiteral("gedit");
        return true;
    };
    fWnd->ItemCommands().ChooseMultAppsEdit = [](TItemCommands::TMultAppsChoice &, bool, bool) { return false; };
    fWnd->NamedAction(QStringLiteral("AppNoneAct"))->trigger();
    fWnd->NamedAction(QStringLiteral("AppRestrictionsAct"))->trigger();
    EXPECT_TRUE(phrase->AllowedApps().isEmpty());
    // Subfolders chosen, then No to the warning: nothing either.
    fWnd->ItemCommands().ChooseMultAppsEdit = [](TItemCommands::TMultAppsChoice &Choice, bool, bool HasSubFolders) {
        EXPECT_TRUE(HasSubFolders);
        Choice.SubFolders = true;
        return true;
    };
    // The message sink reads fAnswer when it is called, so changing it here is enough to answer
    // the next warning with No.
    fAnswer = IDNO;
    fWnd->NamedAction(QStringLiteral("AppRestrictionsAct"))->trigger();
    EXPECT_TRUE(phrase->AllowedApps().isEmpty());
    // A No to the warning stops the whole command: the selected phrase gets nothing either,
    // although the question was only about subfolders.
    EXPECT_TRUE(deep->AllowedApps().isEmpty());
    ASSERT_FALSE(fQuestions.isEmpty());
    // Yes: the phrase two folders down takes the list too.
    fAnswer = IDYES;
    fWnd->NamedAction(QStringLiteral("AppRestrictionsAct"))->trigger();
    EXPECT_EQ(phrase->AllowedApps(), QStringLiteral("gedit"));
    // The hooks are the same as for the No above. Only the answer to the warning differs, and now
    // the list goes from "Folder" through "Sub" down to "deep".
    EXPECT_EQ(deep->AllowedApps(), QStringLiteral("gedit"));
}

TEST_F(ItemCommands, ABlockedPopupPhraseMarksTheTrayForFiveSecondsAlsoWithoutHints)
{
    auto *phrase = static_cast<TQozData *>(Add(fFile, dtPhrase, "Elsewhere only"));
    phrase->SetAllowedApps(QStringLiteral("some-other-program"));
    phrase->SetAppsEnabled(true);
    // The pop-up came up over a terminal.
    const uint64_t terminal = 0x4a00007;
    // The window that was in front and the input buffer below share one handle, which is how the
    // phrase's list is held against "xterm".
    fWnd->Expansion().Road().WndBeforePopup = terminal;
    fWnd->Expansion().AddInputBuffer(terminal).AppExe = QStringLiteral("xterm");
    for (bool hints : {true, false}) {
        SCOPED_TRACE(hints ? "hints on" : "hints off");
        fWnd->Settings().SetValue(QStringLiteral("Dialogs"), QStringLiteral("ShowTrayIconHint"), hints);
        // The phrase allows only "some-other-program" and the window belongs to xterm, so it
        // counts as blocked and the timer starts, whatever the hint setting says.
        fWnd->Expansion().SetIgnoredPhrase(phrase);
        // The notice starts half a second later.
        ASSERT_TRUE(fWnd->Tray().BlockedTimer.isActive());
        EXPECT_EQ(fWnd->Tray().BlockedTimer.interval(), 500);
        EXPECT_NE(TrayIconIndex(fWnd->Tray().CurrentTrayState()), tiPhraseBlocked);
        // The timer's handler is called directly, so the test need not wait. The first call shows
        // the blocked icon and sets the interval to five seconds; the second one ends the notice.
        fWnd->Tray().BlockedTimerTimer();
        EXPECT_EQ(TrayIconIndex(fWnd->Tray().CurrentTrayState()), tiPhraseBlocked);
        EXPECT_EQ(fWnd->Tray().BlockedTimer.interval(), 5000);
        // While the notice is showing, a further request for it is refused with false.
        EXPECT_FALSE(fWnd->Tray().ShowTempBlocked());
        // Five seconds on, the icon is the normal one again.
        fWnd->Tray().BlockedTimerTimer();
        // The timer must be idle again here, or the second round could not tell a newly started
        // notice from the old one.
        EXPECT_FALSE(fWnd->Tray().BlockedTimer.isActive());
        EXPECT_NE(TrayIconIndex(fWnd->Tray().CurrentTrayState()), tiPhraseBlocked);
    }
    // A phrase that may be used starts nothing.
    auto *free = static_cast<TQozData *>(Add(fFile, dtPhrase, "Anywhere"));
    // This phrase has no lists at all, so no program can block it.
    fWnd->Expansion().SetIgnoredPhrase(free);
    EXPECT_FALSE(fWnd->Tray().BlockedTimer.isActive());
}

TEST_F(ItemCommands, RepeatLastOutputRunsThePhraseWithoutRemovingAnAbbreviation)
{
    auto *phrase = static_cast<TQozData *>(Add(fFile, dtPhrase, "Signature"));
    QAction *repeat = fWnd->NamedAction(QStringLiteral("RepeatLastOutputAct"));
    // Nothing run yet: nothing to repeat.
    const size_t before = fWnd->Expansion().Road().Posted.size();
    // The action is triggered directly with nothing to repeat; it must neither fail nor queue
    // anything.
    repeat->trigger();
    EXPECT_EQ(fWnd->Expansion().Road().Posted.size(), before);
    fWnd->NewItems().DoAddLastUsed(phrase);
    // These three fields are set as if the phrase had last been run by typing "sig". They come
    // after DoAddLastUsed, which only makes the phrase the last one used.
    phrase->fLastExecAutotext = QStringLiteral("sig");
    phrase->fLastExecPrefix = QStringLiteral(" ");
    phrase->fLastExecPos = 3;
    repeat->trigger();
    // The action queues a run and does not carry it out. Events are not processed in between, so
    // the entry can still be looked at.
    ASSERT_EQ(fWnd->Expansion().Road().Posted.size(), before + 1);
    EXPECT_EQ(fWnd->Expansion().Road().Posted.back().Node, phrase);
    // No Backspace presses: the typed abbreviation is forgotten.
    EXPECT_TRUE(phrase->fLastExecAutotext.isEmpty());
    EXPECT_TRUE(phrase->fLastExecPrefix.isEmpty());
    // The value -1 stands for no position, while an empty text does the same for the other two
    // fields.
    EXPECT_EQ(phrase->fLastExecPos, -1);
    EXPECT_TRUE(fWnd->Expansion().Road().HotkeyPopup);
    // The queued entry points at the phrase, so it is dropped before the window closes, and the
    // flag set by the repeat is taken back with it.
    fWnd->Expansion().Road().Posted.clear();
    fWnd->Expansion().Road().HotkeyPopup = false;
}

TEST_F(ItemCommands, TheClipboardHistoryIsEmptiedShownAndSwitchedOff)
{
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    if (!main.ClipboardCacheActive())
        main.SetClipboardCacheActive(true);
    // Fetched only after the history has been switched on, since a new user's settings may have it
    // off.
    TExtendedFile *history = main.ClipboardCache();
    ASSERT_TRUE(history);
    Settle();
    history->InsertNew(nullptr, dtPhrase, QStringLiteral("copied"), QString(), true);
    ASSERT_GT(history->Count(), 0);
    // The visibility of the tray items is worked out in this call, so it has to come after the
    // change it should show. The same goes for the one at the end.
    fWnd->Tray().UpdateTrayMenu();
    EXPECT_TRUE(fWnd->NamedAction(QStringLiteral("ClearClbItem"))->isVisible());
    fWnd->NamedAction(QStringLiteral("ClearClbItem"))->trigger();
    EXPECT_EQ(history->Count(), 0);
    // "Configure" opens the window on the history.
    fWnd->hide();
    fWnd->PhraseViews()->DirModel().Flush();
    fWnd->NamedAction(QStringLiteral("ClbCacheConfigItem"))->trigger();
    Settle();
    // The window was hidden just before, so being visible now is the work of the command, which
    // also moves the folder tree to the history.
    EXPECT_TRUE(fWnd->isVisible());
    ASSERT_EQ(fWnd->PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree), history)
        << fWnd->PhraseViews()->GetCurrentData(TPhraseViews::ttDirTree)->NonEmptyDescription().toStdString();
    // "Active" of the focused special file switches the history off.
    fWnd->NamedAction(QStringLiteral("Active1"))->trigger();
    Settle();
    // The history pointer is not used from here on, as it was taken while the history was switched
    // on.
    EXPECT_FALSE(main.ClipboardCacheActive());
    fWnd->Tray().UpdateTrayMenu();
    EXPECT_FALSE(fWnd->NamedAction(QStringLiteral("ClearClbItem"))->isVisible());
}

} // namespace

namespace
{

// These list functions are static and need no window, so plain tables cover them. Lists are
// entries separated by bars.
TEST(LearnedLists, AutotextListsMergeAndFindWholeEntriesOnly)
{
    struct Merge {
        const char *Old, *New, *Result;
        int Changes;
    } merges[] = {
        {"", "teh", "teh", 1},
        {"teh", "hte", "teh|hte", 1},
        {"teh|hte", "hte", "teh|hte", 1},        // there already: counted, not appended
        {"teh|hte", "te", "teh|hte|te", 1},      // inside an entry is no entry
        {"teh", "hte|teh|eth", "teh|hte|eth", 2}, // one there, two appended
    };
    for (const Merge &m : merges) {
        QString result;
        // The return value is not simply the number of appended entries: "teh|hte" with "hte"
        // gives 1 although the list stays as it was, while "teh" with "hte|teh|eth" gives 2 for
        // the two new ones.
        EXPECT_EQ(TNewItems::MergeAutotextList(QLatin1String(m.Old), QLatin1String(m.New), result), m.Changes)
            << m.Old << " + " << m.New;
        EXPECT_EQ(result, QLatin1String(m.Result)) << m.Old << " + " << m.New;
    }
    struct Find {
        const char *List, *Entry;
        int Pos;
    } finds[] = {
        {"teh|hte", "teh", 1}, {"teh|hte", "hte", 5}, {"teh|hte", "te", -1}, {"ateh|teh", "teh", 6},
        {"", "teh", -1},       {"teh", "", -1},       {"te", "teh", -1},     {"Teh", "teh", -1},
    };
    // Positions count from 1. In "ateh|teh" the match inside the first entry is passed over and
    // the second entry is found at 6. Upper and lower case differ, and an empty list or entry
    // gives -1.
    for (const Find &f : finds)
        EXPECT_EQ(TNewItems::FindPipeListEntry(QLatin1String(f.List), QLatin1String(f.Entry)), f.Pos)
            << f.List << " / " << f.Entry;
    // True only when neither word begins with the other. Unlike the search above, this ignores
    // case: "HEL" counts as the beginning of "hello".
    EXPECT_TRUE(TNewItems::IsNeitherPrefix(QStringLiteral("the"), QStringLiteral("teh")));
    EXPECT_FALSE(TNewItems::IsNeitherPrefix(QStringLiteral("hello"), QStringLiteral("hel")));
    EXPECT_FALSE(TNewItems::IsNeitherPrefix(QStringLiteral("HEL"), QStringLiteral("hello")));
}

// Adds the folder of learned texts to the fixture. It must be switched on before use, as it does
// not exist while the feature is off.
class LearnedTexts : public ItemCommands
{
protected:
    void SetUp() override
    {
        ItemCommands::SetUp();
        TMainFile &main = fWnd->PhraseFiles()->MainFile();
        if (!main.LastSentenceActive())
            main.SetLastSentenceActive(true);
        ASSERT_TRUE(main.LastSentenceFolder());
    }
    // Gives the subfolder with this tag, or null as long as nothing has been put there. The tests
    // use 0 for sentences, 1 for word sequences and 2 for corrections. Do not call it with the
    // feature switched off: LastSentenceFolder is null then.
    TCustomQozFolder *Folder(int Tag) const
    {
        return fWnd->PhraseFiles()->MainFile().LastSentenceFolder()->FindFolderByTag(Tag);
    }
    // Keeps only the triggers of type 7. A trigger can hold several texts joined by bars, and
    // these stay together as one string. Item must really be a TQozData, since the cast does not
    // check.
    static QStringList Autotexts(TCustomQozData *Item)
    {
        QStringList list;
        for (const TriggerEntry &e : static_cast<TQozData *>(Item)->GetTriggersForSearch())
            if (e.settings.AType == 7)
                list << e.settings.AValue;
        return list;
    }
};

TEST_F(LearnedTexts, ACorrectionBecomesAPhraseAndASecondTypedWordJoinsItsAutotexts)
{
    // The typed word comes with the space that ended it; the stored autotext below is "teh"
    // without it.
    fWnd->NewItems().DoAddAutoCorrect(QStringLiteral("the"), QStringLiteral("teh "));
    TCustomQozFolder *folder = Folder(2);
    ASSERT_TRUE(folder);
    ASSERT_EQ(folder->Count(), 1);
    auto *phrase = static_cast<TQozPhrase *>(folder->FirstChild());
    EXPECT_EQ(phrase->Description(), QStringLiteral("the"));
    EXPECT_EQ(phrase->GetPlainText(false), QStringLiteral("the"));
    EXPECT_EQ(Autotexts(phrase), QStringList{QStringLiteral("teh")});
    // Another typed word for the same correct one: the same phrase.
    fWnd->NewItems().DoAddAutoCorrect(QStringLiteral("the"), QStringLiteral("hte"));
    EXPECT_EQ(folder->Count(), 1);
    // The second word is merged into the existing trigger, so there is one string "teh|hte" and
    // not a second trigger beside the first.
    EXPECT_EQ(Autotexts(phrase), QStringList{QStringLiteral("teh|hte")});
    // A typed word that starts the correct one is no correction.
    fWnd->NewItems().DoAddAutoCorrect(QStringLiteral("hello"), QStringLiteral("hel"));
    // "hel" is the beginning of "hello", so it looks like an unfinished word and no second phrase
    // appears.
    EXPECT_EQ(folder->Count(), 1);
    // Switched off: nothing.
    fWnd->PhraseFiles()->MainFile().SetLastSentenceActive(false);
    fWnd->NewItems().DoAddAutoCorrect(QStringLiteral("their"), QStringLiteral("thier"));
    // With the feature off the whole folder is gone, so the folder and phrase pointers from above
    // must not be used any more.
    EXPECT_FALSE(fWnd->PhraseFiles()->MainFile().LastSentenceFolder());
}

TEST_F(LearnedTexts, FinishedSentencesAreLearnedOnceWhenTheSettingIsOn)
{
    const QString sentence = QStringLiteral("Thanks for the quick reply.");
    // Off for a new user.
    fWnd->NewItems().DoAddLastSentence(sentence);
    EXPECT_FALSE(Folder(0));
    // The setting takes effect with the next call, without a new start of the window.
    fWnd->Settings().SetValue(QStringLiteral("AutoLearn"), QStringLiteral("LastSentences"), true);
    // Each text breaks a single rule and keeps the others, so a failure names the rule at fault:
    // "Fine." has its full stop and no digit and is merely too short.
    struct Case {
        const char *What, *Text;
    } ignored[] = {
        {"no sentence end", "Thanks for the quick reply"},
        {"shorter than the minimum", "Fine."},
        {"a digit first (off for a new user)", "3 boxes came in today."},
    };
    for (const Case &c : ignored) {
        fWnd->NewItems().DoAddLastSentence(QLatin1String(c.Text));
        // Either outcome will do: the folder was never made, or it was made and stayed empty.
        EXPECT_TRUE(!Folder(0) || Folder(0)->Count() == 0) << c.What;
    }
    fWnd->NewItems().DoAddLastSentence(sentence);
    // The same sentence again must be recognised, which leaves the count at 1.
    fWnd->NewItems().DoAddLastSentence(sentence);
    TCustomQozFolder *folder = Folder(0);
    ASSERT_TRUE(folder);
    ASSERT_EQ(folder->Count(), 1);
    EXPECT_EQ(static_cast<TQozPhrase *>(folder->FirstChild())->GetPlainText(false), sentence);
    // The sentence serves as the phrase's text and also as its autotext.
    EXPECT_EQ(Autotexts(folder->FirstChild()), QStringList{sentence});
    // Word sequences go to their own folder, without separators at the ends.
    fWnd->Settings().SetValue(QStringLiteral("AutoLearn"), QStringLiteral("LastWords"), true);
    fWnd->NewItems().DoAddLastWords(QStringLiteral(", Best regards from Berlin, "));
    ASSERT_TRUE(Folder(1));
    ASSERT_EQ(Folder(1)->Count(), 1);
    // The comma and space in front and the comma and space behind are removed, while the spaces
    // between the words stay.
    EXPECT_EQ(Folder(1)->FirstChild()->Description(), QStringLiteral("Best regards from Berlin"));
}

} // namespace

namespace
{

TEST_F(ItemCommands, TheFontBarShowsTheCaretStyleAndStylesTheSelection)
{
    Settle();
    // The new phrase is made in the current folder, so an empty folder is selected first.
    SelectInList({Add(fFile, dtFolder, "Styled")});
    fWnd->NamedAction(QStringLiteral("NewRTFPhraseAct"))->trigger();
    Settle();
    // Creating the phrase also brings up its editor, so the events are worked off before the frame
    // is fetched.
    QApplication::processEvents();
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    ASSERT_TRUE(frame && frame->RichMemo);
    ASSERT_TRUE(fWnd->Detail().FontBarItem);
    frame->RichMemo->setFocus();
    Settle();
    QTest::keyClicks(frame->RichMemo, QStringLiteral("Hello world"));
    // Everything is selected, so each change from the bar applies to the existing text and can be
    // read back from the cursor's format.
    frame->RichMemo->selectAll();
    Settle();
    ASSERT_TRUE(fWnd->StatusBar().fInEditMode);
    QString family;
    // The family must differ from the one shown, because choosing the same font again changes
    // nothing and sends no signal. Private families are left out.
    for (const QString &f : QFontDatabase::families())
        if (f != fWnd->Detail().FontBarItem->currentFont().family() && !QFontDatabase::isPrivateFamily(f)) {
            family = f;
            break;
        }
    // Needs a second usable font family on the machine; without one the test stops here.
    ASSERT_FALSE(family.isEmpty());
    fWnd->Detail().FontBarItem->setCurrentFont(QFont(family));
    EXPECT_TRUE(frame->RichMemo->textCursor().charFormat().fontFamilies().toStringList().contains(family));
    // The size typed into its box, Return: the focus there keeps the editing on.
    fWnd->Detail().FontSizeBarItem->setFocus();
    Settle();
    // Leaving the text for the size box would otherwise end the edit mode, and the size would then
    // have nothing to act on.
    EXPECT_TRUE(fWnd->StatusBar().fInEditMode);
    fWnd->Detail().FontSizeBarItem->setEditText(QStringLiteral("18"));
    // Setting the text alone does not apply the size; Return in the box does.
    QTest::keyClick(fWnd->Detail().FontSizeBarItem->lineEdit(), Qt::Key_Return);
    // The point size is a floating-point number, so it is rounded before it is compared with 18.
    EXPECT_EQ(qRound(frame->RichMemo->textCursor().charFormat().fontPointSize()), 18);
    // Colours from the two buttons.
    fWnd->Detail().PickFontColor = [](const QColor &, bool Highlight) { return Highlight ? QColor(Qt::yellow) : QColor(Qt::red); };
    QTest::mouseClick(fWnd->Detail().FontColorItem, Qt::LeftButton);
    // Both buttons ask the same hook, and its second argument tells them apart: red for the text,
    // yellow for the background.
    QTest::mouseClick(fWnd->Detail().FontHighlightColorItem, Qt::LeftButton);
    const QTextCharFormat f = frame->RichMemo->textCursor().charFormat();
    EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(f.background().color(), QColor(Qt::yellow));
    // The caret's style comes back into the bar.
    QTextCursor c = frame->RichMemo->textCursor();
    // Moving the caret without keeping the anchor drops the selection, so the bar must now read
    // the style at a place inside "Hello".
    c.setPosition(3);
    // textCursor gives a copy, so the moved cursor has to be handed back to the editor to count.
    frame->RichMemo->setTextCursor(c);
    frame->NotifyTextStyleChanged();
    EXPECT_EQ(fWnd->Detail().FontBarItem->currentFont().family(), family);
    EXPECT_EQ(fWnd->Detail().FontSizeBarItem->currentText(), QStringLiteral("18"));
    // Outside the editor the bar changes nothing.
    fWnd->PhraseViews()->DirTree()->setFocus();
    Settle();
    EXPECT_FALSE(fWnd->StatusBar().fInEditMode);
    // The text is selected again, so a change of colour would have something to act on; the edit
    // mode being off is what keeps the text red.
    frame->RichMemo->selectAll();
    fWnd->Detail().FontColorItemColorChanged(QColor(Qt::blue));
    EXPECT_EQ(frame->RichMemo->textCursor().charFormat().foreground().color(), QColor(Qt::red));
}

} // namespace

namespace
{

TEST_F(ItemCommands, TheContextPhraseIsExcludedFromOrRestrictedToTheProgramInFront)
{
    auto *phrase = static_cast<TQozData *>(Add(fFile, dtPhrase, "Greeting"));
    // Reports xterm as the program in front, which is the one the menu commands below work with.
    fWnd->UpdateAppVis(QStringLiteral("xterm"), QStringLiteral("XTerm"), true, nullptr, QStringLiteral("shell"));
    // This also makes the phrase the one that the commands of the application menu refer to,
    // although it is not selected in any list.
    fWnd->Expansion().SetIgnoredPhrase(phrase);
    // Not in this program: it joins the declined list at once.
    int shown = 0;
    fWnd->ItemCommands().EditAppLists = [&](QString &, QString &Declined, const QString &Exe, const QString &) {
        ++shown;
        EXPECT_EQ(Exe, QStringLiteral("xterm"));
        // The program is already on the declined list when the dialog opens, so simply confirming
        // it is enough.
        EXPECT_TRUE(Declined.contains(QStringLiteral("xterm"))) << Declined.toStdString();
        return true;
    };
    fWnd->ItemCommands().PhraseInAppMenuClick(true);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(phrase->AppsEnabled());
    EXPECT_FALSE(phrase->CanPasteToApp(QStringLiteral("xterm"), QStringLiteral("shell")));
    // A declined list shuts out only the programs on it, so gedit stays possible, the reverse of
    // an allowed list.
    EXPECT_TRUE(phrase->CanPasteToApp(QStringLiteral("gedit"), QString()));
    // Back again, but cancelled: the program is not declined any more either.
    fWnd->ItemCommands().PhraseInAppMenuClick(true);
    fWnd->ItemCommands().EditAppLists = [](QString &, QString &, const QString &, const QString &) { return false; };
    fWnd->ItemCommands().PhraseInAppMenuClick(false);
    // Cancel drops only what was edited in the dialog; taking the program off the declined list
    // belongs to the click itself and stays.
    EXPECT_TRUE(phrase->CanPasteToApp(QStringLiteral("xterm"), QStringLiteral("shell")));
    // "Edit in current application": the dialog's lists, the program offered.
    fWnd->ItemCommands().EditAppLists = [](QString &Allowed, QString &Declined, const QString &Exe, const QString &) {
        Allowed = Exe;
        Declined.clear();
        return true;
    };
    fWnd->ItemCommands().EditDataAppsMenuClick();
    // The dialog hook copied the offered program into the allowed list, which turns the phrase
    // from barred in xterm to usable only there.
    EXPECT_EQ(phrase->AllowedApps(), QStringLiteral("xterm"));
    EXPECT_FALSE(phrase->CanPasteToApp(QStringLiteral("gedit"), QString()));
    // The blocked-phrase message takes the same road for a restricted phrase.
    fWnd->ItemCommands().EditAppLists = [](QString &Allowed, QString &, const QString &, const QString &) {
        Allowed.clear();
        return true;
    };
    // The message carries the bare pointer and is handled later, so the phrase has to exist until
    // Settle has delivered it.
    fWnd->PostToSelf(WM_USEBLOCKEDPHRASE, reinterpret_cast<uintptr_t>(phrase));
    Settle();
    // The declined list was emptied in the step before and the allowed one is emptied now. With
    // nothing left in either, the restrictions switch themselves off.
    EXPECT_FALSE(phrase->AppsEnabled());
}

} // namespace

namespace
{

TEST_F(ItemCommands, FullMacrosShowsTheMacroCodeAndTwiceGivesTheFirstViewBack)
{
    auto *phrase = static_cast<TQozPhrase *>(Add(fFile, dtPhrase, "Dated"));
    // The text goes in as macro code, so both ways of showing it start from the same stored
    // string.
    phrase->SetData(QStringLiteral("Today is {#date -format yyyy}."), {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->SaveAllSQL(true);
    SelectInList({phrase});
    TPhraseFrame *frame = fWnd->EditorFrames()->PhraseFrame();
    ASSERT_TRUE(frame && frame->RichMemo);
    // The editor must already show this phrase, as the checks below read the editor's document.
    ASSERT_EQ(frame->curData, phrase);
    QAction *full = fWnd->NamedAction(QStringLiteral("FullMacrosAct"));
    // A new user: macros as the editor's own items.
    EXPECT_FALSE(full->isChecked());
    // The whole document is kept as HTML, so the comparison at the end covers formatting and macro
    // items, not just the words.
    const QString first = frame->RichMemo->toHtml();
    full->trigger();
    EXPECT_TRUE(full->isChecked());
    EXPECT_TRUE(fWnd->Settings().Bool(QStringLiteral("Edit"), QStringLiteral("ShowFullMacros")));
    // Changing the view rebuilds the document but must stay on the same phrase.
    EXPECT_EQ(frame->curData, phrase);
    // This state is reached without the window and so is shared; the second trigger sets it back
    // for whatever runs next.
    EXPECT_TRUE(RichMacroSettings().OldPlainView);
    EXPECT_TRUE(frame->RichMemo->toPlainText().contains(QStringLiteral("{#date -format yyyy}")))
        << frame->RichMemo->toPlainText().toStdString();
    full->trigger();
    EXPECT_FALSE(full->isChecked());
    EXPECT_FALSE(RichMacroSettings().OldPlainView);
    EXPECT_EQ(frame->RichMemo->toHtml(), first);
    // The phrase itself keeps its text.
    EXPECT_EQ(phrase->GetPlainText(false), QStringLiteral("Today is {#date -format yyyy}."));
}

} // namespace
