// The permissions window on a folder of a new user's database (offscreen):
// the rows it shows for stored lists and the lists it gives back, the name
// suggestions, and "Users and groups..." refusing rights that would lock
// the user out of the folder.
#include "mainwindow/dialogs/security_dialog.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/window_home.h"

#include "foundation/system_users.h"
#include "phrasedata/nodes.h"
#include "phrasedata/permissions.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "ui/dialog_windows.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Runs the permissions window against a real main window on a freshly prepared home. Message boxes
// and the window's own ShowMessage both end in fMessages, so a test can count what the user was
// told whichever way it came.
class PermissionsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home has to be ready before a window starts on it; a failed ASSERT in SetUp also
        // keeps the test body from running.
        ASSERT_TRUE(fHome.Prepare());
        fWnd = fHome.StartWindow(true);
        fWnd->resize(1280, 800);
        fWnd->show();
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
        fUser = fWnd->PhraseFiles()->MainFile().GetUserName();
        // Boxes are answered with yes instead of being shown, since nobody is there to close one.
        SetMessageSink([this](QWidget *, const QString &Text, const QString &, int) {
            fMessages << Text;
            return IDYES;
        });
        fWnd->ShowMessage = [this](const QString &Text) { fMessages << Text; };
    }
    void TearDown() override
    {
        // These hooks are not part of the window and hold references to the fixture or to locals
        // of a test body, so they are cleared here and do not outlive them.
        SetModalRunner({});
        SetMessageSink({});
        fWnd.reset();
    }
    TCustomQozFolder *Folder(const char *Name)
    {
        // The item is saved at once, so the folder is already stored when a test changes its
        // rights or selects it.
        TCustomQozData *d = test::AddItem(fFile, dtFolder, Name);
        d->SaveAllSQL(true);
        return d->AsFolder();
    }
    static void SetLists(TCustomQozFolder *F, const QString &RU, const QString &WU, const QString &RG = {},
                         const QString &WG = {})
    {
        // Sets all six lists, the domains to nothing, so a folder used again keeps no entry of the
        // case before. This changes the object; storing it is left to the caller's SaveAllSQL.
        TQozPermissions *p = F->Permissions();
        p->SetReadUsers(RU);
        p->SetWriteUsers(WU);
        p->SetReadGroups(RG);
        p->SetWriteGroups(WG);
        p->SetReadDomains(QString());
        p->SetWriteDomains(QString());
    }
    // Each row as "type right name" (type 0 everyone, 1 the current user,
    // 2 a user, 3 a group; right 0 read, 1 write).
    static QStringList Rows(const TSecurityDialog &D)
    {
        QStringList rows;
        // A name counts if its box would show inside the row, which isVisibleTo also answers for a
        // dialog not shown yet. Where the box is hidden the name is empty and the text ends in a
        // space: everyone with write is "0 1 ".
        for (TPermSection *r : D.Sections())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(r->TypeCombo->currentIndex())
                        .arg(r->RWCombo->currentIndex())
                        .arg(r->ValsCombo->isVisibleTo(r) ? r->ValsCombo->currentText() : QString());
        return rows;
    }
    void Select(TCustomQozData *Item)
    {
        // The order matters: waiting changes are flushed into the tree model before the folder is
        // looked up in it, and the action states are worked out last, from the selection and the
        // tree marked as focused. "Users and groups..." is enabled or not by that last step.
        TPhraseViews *v = fWnd->PhraseViews();
        test::SettleEvents();
        v->DirModel().Flush();
        ASSERT_GE(v->SelectDataNode(Item, true, true, true), 0);
        test::SettleEvents();
        v->DirTree()->setFocus();
        v->LastFocusTree = TPhraseViews::ttDirTree;
        test::SettleEvents();
        fWnd->ActionStates().UpdateMenuStatesFocused();
    }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
    QString fUser;
    QStringList fMessages;
};

} // namespace

// Lists go into a folder, the dialog turns them into rows, and its getters turn the rows back into
// lists. What comes back is a simplified form, so several cases expect other lists than they
// stored.
TEST_F(PermissionsWindow, StoredListsBecomeRowsAndComeBack)
{
    const QString me = GetCurrentUserName();
    ASSERT_FALSE(me.isEmpty());
    // The current user's name in capitals, or in small letters if it is all capitals already:
    // "anna" gives "ANNA". A name without letters, such as "123", stays the same, and its case is
    // skipped in the loop.
    QString otherCase = me.toUpper() == me ? me.toLower() : me.toUpper();
    // RU to WG are stored, Rows is what the dialog shows in order, and the Out lists are what it
    // gives back. A "*" in either write list overrides the rest: readers "bob" with writers
    // "*,carol" become the row "0 1 " and the write list "*". A user in both lists gets one write
    // row and leaves the read list. A "*" among the reading groups comes back in the list of
    // reading users.
    const struct Case {
        const char *Name;
        QString RU, WU, RG, WG;
        QStringList Rows;
        QString RUOut, WUOut, RGOut, WGOut;
    } cases[] = {
        {"unrestricted", {}, QStringLiteral("*"), {}, {}, {QStringLiteral("0 1 ")}, {}, QStringLiteral("*"), {}, {}},
        {"read by everyone, written by one user",
         QStringLiteral("*"), QStringLiteral("bob"), {}, {},
         {QStringLiteral("0 0 "), QStringLiteral("2 1 bob")},
         QStringLiteral("*"), QStringLiteral("bob"), {}, {}},
        {"everyone in a write list", QStringLiteral("bob"), QStringLiteral("*,carol"), {}, {},
         {QStringLiteral("0 1 ")}, {}, QStringLiteral("*"), {}, {}},
        {"everyone in a group write list", {}, QStringLiteral("bob"), {}, QStringLiteral("staff,*"),
         {QStringLiteral("0 1 ")}, {}, QStringLiteral("*"), {}, {}},
        {"the same user reads and writes", QStringLiteral("bob"), QStringLiteral("bob"), {}, {},
         {QStringLiteral("2 1 bob")}, {}, QStringLiteral("bob"), {}, {}},
        {"the current user", {}, me, {}, {}, {QStringLiteral("1 1 ")}, {}, me, {}, {}},
        {"another letter case stays a user", {}, otherCase, {}, {}, {QStringLiteral("2 1 ") + otherCase}, {},
         otherCase, {}, {}},
        {"a group and everyone reading through the group list", {}, QStringLiteral("bob"), QStringLiteral("*"),
         QStringLiteral("staff"),
         {QStringLiteral("2 1 bob"), QStringLiteral("0 0 "), QStringLiteral("3 1 staff")},
         QStringLiteral("*"), QStringLiteral("bob"), {}, QStringLiteral("staff")},
    };
    // One folder serves all cases.
    TCustomQozFolder *folder = Folder("Letters");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        if (otherCase == me && QLatin1String(c.Name) == QLatin1String("another letter case stays a user"))
            continue;
        SetLists(folder, c.RU, c.WU, c.RG, c.WG);
        folder->SaveAllSQL(true);
        // A new dialog for each case, so no row is left over from the one before.
        TSecurityDialog dlg;
        dlg.SetData(folder, fUser);
        // Shown without being modal, so the test goes on. The button checks below need it: in a
        // window never shown, isVisible is false for any button and they would prove nothing.
        dlg.show();
        EXPECT_EQ(Rows(dlg), c.Rows);
        EXPECT_EQ(dlg.RU(), c.RUOut);
        EXPECT_EQ(dlg.WU(), c.WUOut);
        EXPECT_EQ(dlg.RG(), c.RGOut);
        EXPECT_EQ(dlg.WG(), c.WGOut);
        if (c.Rows.size() == 1 && c.Rows[0] == QLatin1String("0 1 ")) {
            // Everyone may change: nothing to add or delete.
            EXPECT_FALSE(dlg.Sections()[0]->AddBtn->isVisible());
            EXPECT_FALSE(dlg.Sections()[0]->DelBtn->isVisible());
        }
    }
}

// The delete button of a single row does not leave the dialog empty: "2 1 bob" turns into "0 1 ",
// everyone may change. The second half puts a made-up source of names behind the same row.
TEST_F(PermissionsWindow, DeletingTheOnlyRowResetsItAndNamesAreOffered)
{
    TCustomQozFolder *folder = Folder("Letters");
    SetLists(folder, {}, QStringLiteral("bob"));
    TSecurityDialog dlg;
    dlg.SetData(folder, fUser);
    dlg.show();
    ASSERT_EQ(Rows(dlg), QStringList{QStringLiteral("2 1 bob")});
    // The pointer is used again after the deletion, which relies on the only row being reset in
    // place and not replaced.
    TPermSection *row = dlg.Sections()[0];
    ASSERT_TRUE(row->DelBtn->isVisible());
    QTest::mouseClick(row->DelBtn, Qt::LeftButton);
    // Lets work put off by the click finish before the rows are counted.
    test::SettleEvents();
    ASSERT_EQ(dlg.Sections().size(), 1u);
    EXPECT_EQ(Rows(dlg), QStringList{QStringLiteral("0 1 ")});

    // A user row offers the accounts of this computer, a group row its groups.
    int asked = -1;
    TPermSection::NameSource() = [&](int Type) {
        asked = Type;
        return Type == TPermSection::pkUser ? QStringList{QStringLiteral("alice"), QStringLiteral("bob")}
                                            : QStringList{QStringLiteral("staff")};
    };
    row->TypeCombo->setCurrentIndex(TPermSection::pkGroup);
    // Opening the list is the moment by which the names must be there. A count of 1 shows that
    // "staff" stands alone, without user names.
    row->ValsCombo->showPopup();
    row->ValsCombo->hidePopup();
    EXPECT_EQ(asked, int(TPermSection::pkGroup));
    EXPECT_EQ(row->ValsCombo->count(), 1);
    EXPECT_EQ(row->ValsCombo->itemText(0), QStringLiteral("staff"));
    // Takes out the function above, which refers to the local variable asked and must not be
    // called once this test has ended.
    TPermSection::NameSource() = [](int Type) {
        return Type == TPermSection::pkUser ? LocalUserNames() : Type == TPermSection::pkGroup ? LocalGroupNames()
                                                                                             : QStringList();
    };
    // The computer's groups hold at least the user's own group.
    EXPECT_FALSE(LocalGroupNames().isEmpty());
}

// The same action is run twice on one folder: first the user's row is turned into bob's, which is
// refused, then bob is added beside the user, which is accepted.
TEST_F(PermissionsWindow, RightsThatWouldLockTheUserOutAreRefusedAndNothingIsWritten)
{
    TCustomQozFolder *folder = Folder("Shared");
    // With somebody else as owner, the user's access rests on the write list set next, so losing
    // that entry means losing the folder.
    folder->Permissions()->SetOwner(QStringLiteral("somebody-else"));
    SetLists(folder, {}, fUser);
    folder->SaveAllSQL(true);
    Select(folder);
    QAction *more = fWnd->NamedAction(QStringLiteral("PrivateMoreAct"));
    ASSERT_TRUE(more && more->isEnabled());
    bool shown = false;
    // Stands in for running the dialog modally: it gets the dialog the action has filled, edits
    // its rows and returns OK. Any other dialog is cancelled.
    SetModalRunner([&](QDialog &D) {
        auto *dlg = qobject_cast<TSecurityDialog *>(&D);
        if (!dlg)
            return int(mrCancel);
        shown = true;
        EXPECT_EQ(Rows(*dlg), QStringList{QStringLiteral("1 1 ")});
            // The only row, the user himself, becomes another user.
        dlg->Sections()[0]->SetSectionData(TPermSection::pkUser, 1, QStringLiteral("bob"));
        return int(mrOk);
    });
    fMessages.clear();
    // The trigger returns after the runner has finished, so the messages and rights can be checked
    // straight away.
    more->trigger();
    // Without this, an action that opened no dialog would pass over the checks inside the runner
    // unnoticed.
    EXPECT_TRUE(shown);
    ASSERT_EQ(fMessages.size(), 1) << fMessages.join(u'|').toStdString();
    EXPECT_TRUE(fMessages[0].contains(QStringLiteral("could no longer change")));
    EXPECT_EQ(folder->Permissions()->WriteUsers(), fUser);

    // Adding bob beside the user is taken.
    SetModalRunner([&](QDialog &D) {
        auto *dlg = qobject_cast<TSecurityDialog *>(&D);
        if (!dlg)
            return int(mrCancel);
        // The first row still stands for the current user, so the lists now hold two writers.
        dlg->AddSection()->SetSectionData(TPermSection::pkUser, 1, QStringLiteral("bob"));
        return int(mrOk);
    });
    fMessages.clear();
    more->trigger();
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'|').toStdString();
    // The current user's row is written out by name and the rows keep their order: for a user
    // "anna" the list is "anna,bob".
    EXPECT_EQ(folder->Permissions()->WriteUsers(), fUser + QStringLiteral(",bob"));
}
