// An autotext row's options made the default of its folder: the question,
// the folder's one defaults trigger, and the trigger list's next new rows.
#include "mainwindow/items/folder_defaults.h"

#include "dialogs/small_dialogs.h"
#include "expansion/event_monitor.h"
#include "expansion/trigger_autotext_row.h"
#include "expansion/trigger_list_frame.h"
#include "expansion/trigger_section_frame.h"
#include "phrasedata/test_doubles.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

struct TAnswer {
    int Result = mrCancel;
    bool Multi = false, Recurse = false;
    // What the dialog showed.
    int Shown = 0;
    bool MultiShown = false, RecurseShown = false;
};

struct RunnerGuard {
    explicit RunnerGuard(TAnswer &A)
    {
        SetModalRunner([&A](QDialog &D) {
            auto *dlg = qobject_cast<TSetDefsDlg *>(&D);
            if (!dlg)
                return int(mrCancel);
            ++A.Shown;
            A.MultiShown = !dlg->MultiCheck->isHidden();
            A.RecurseShown = !dlg->RecurseCheck->isHidden();
            dlg->MultiCheck->setChecked(A.Multi);
            dlg->RecurseCheck->setChecked(A.Recurse);
            return A.Result;
        });
    }
    ~RunnerGuard() { SetModalRunner(nullptr); }
};

std::unique_ptr<TAutotextEvent> Autotext(void *Item, int Left, int Right, bool CaseSensitive)
{
    auto t = std::make_unique<TAutotextEvent>();
    t->AType = etAutotext;
    t->Data = Item;
    t->AValue = QStringLiteral("sig");
    t->LeftAutoCharsMode = int16_t(Left);
    t->RightAutoCharsMode = int16_t(Right);
    t->CaseSensitive = CaseSensitive;
    return t;
}

} // namespace

TEST(FolderDefaults, ARowsOptionsBecomeItsFoldersDefaultsOnOk)
{
    TreeFixture t;
    TQozFolder *letters = t.Folder(t.file, QStringLiteral("Letters"));
    TQozPhrase *reply = t.Phrase(letters, QStringLiteral("Reply"));
    TQozFolder *inner = t.Folder(letters, QStringLiteral("Inner"));
    TQozFolder *empty = t.Folder(t.file, QStringLiteral("Empty"));
    TEventMonitor monitor;
    TAnswer answer;
    RunnerGuard guard(answer);

    // The folder of a phrase's row is its parent; a folder's row is its own.
    EXPECT_EQ(FolderForAutotextDefaults(Autotext(reply, 0, 0, false).get()), letters);
    EXPECT_EQ(FolderForAutotextDefaults(Autotext(inner, 0, 0, false).get()), inner);
    EXPECT_EQ(FolderForAutotextDefaults(Autotext(nullptr, 0, 0, false).get()), nullptr);

    // No: nothing is stored.
    const auto first = Autotext(reply, 3, 5, true);
    EXPECT_FALSE(SetFolderAutotextDefaults(monitor, nullptr, first.get(), nullptr));
    EXPECT_EQ(answer.Shown, 1);
    EXPECT_TRUE(answer.MultiShown);
    EXPECT_TRUE(answer.RecurseShown);
    EXPECT_EQ(monitor.GetDefaultsForData(letters), nullptr);

    // Yes: the folder's defaults trigger holds the options.
    answer.Result = mrOk;
    TTriggersFrame list(nullptr, &monitor);
    EXPECT_TRUE(SetFolderAutotextDefaults(monitor, &list, first.get(), nullptr));
    TTriggerEvent *defs = monitor.GetDefaultsForData(letters);
    ASSERT_NE(defs, nullptr);
    EXPECT_EQ(defs->AType, etAutotextDefs);
    EXPECT_EQ(defs->Data, letters);
    auto *a = dynamic_cast<TAutotextEvent *>(defs);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->LeftAutoCharsMode, 3);
    EXPECT_EQ(a->RightAutoCharsMode, 5);
    EXPECT_TRUE(a->CaseSensitive);
    EXPECT_TRUE(letters->TriggersModified());
    // A new autotext row of the list takes them.
    TTriggerSectionFrame *row = list.AddSection(etAutotext, -1, false, -1);
    ASSERT_NE(row, nullptr);
    auto *rowTrigger = dynamic_cast<TAutotextEvent *>(row->Trigger());
    ASSERT_NE(rowTrigger, nullptr);
    EXPECT_EQ(rowTrigger->RightAutoCharsMode, 5);

    // Asked again, the same trigger changes: a folder has one defaults trigger.
    const auto second = Autotext(reply, 2, 0, false);
    EXPECT_TRUE(SetFolderAutotextDefaults(monitor, nullptr, second.get(), nullptr));
    EXPECT_EQ(monitor.GetDefaultsForData(letters), defs);
    EXPECT_EQ(a->RightAutoCharsMode, 0);
    EXPECT_FALSE(a->CaseSensitive);

    // A folder without items offers neither check box.
    EXPECT_TRUE(SetFolderAutotextDefaults(monitor, nullptr, Autotext(empty, 0, 1, false).get(), nullptr));
    EXPECT_FALSE(answer.MultiShown);
    EXPECT_FALSE(answer.RecurseShown);
    ASSERT_NE(monitor.GetDefaultsForData(empty), nullptr);
    EXPECT_EQ(monitor.GetDefaultsForData(empty)->Data, empty);
}
