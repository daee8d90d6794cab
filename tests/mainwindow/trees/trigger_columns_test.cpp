// The Autotext, Autotext settings and Hotkey columns of the real main window
// offscreen, over a new user's database file: a column that comes into view
// shows the triggers the registry holds, even where an item's own copy was
// lost.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_models.h"
#include "mainwindow/window_home.h"

#include "expansion/event_monitor.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/main_popups.h"

#include <QDir>
#include <QTreeView>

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

TEST(TriggerColumns, ShownColumnsTakeTheRegisteredTriggers)
{
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    auto wnd = std::make_unique<TqozMWnd4>(home.Options());
    wnd->AskUser = [](const QString &) { return false; };
    wnd->ShowMessage = [](const QString &) {};
    wnd->FormCreate();
    wnd->WMWindowReady();
    home.TwoTrees(*wnd);
    wnd->show();
    ASSERT_TRUE(wnd->PhraseFiles());
    TQozFile *file = wnd->PhraseFiles()->MainFile().MainPhraseFile();
    ASSERT_TRUE(file);
    TCustomQozData *letters = test::AddItem(file, dtFolder, "Letters");
    auto *dear = static_cast<TQozPhrase *>(test::AddItem(letters, dtPhrase, "dear"));
    dear->SetData(QStringLiteral("Dear Sir"), {}, false, false, {}, {}, nullptr, nullptr, {});
    dear->SaveAllSQL(true);
    TEventMonitor &monitor = EventMonitor();
    // An autotext "dr" that ends at any character (right mode 12), and Ctrl+Shift+A.
    monitor.LoadTriggersFromString(QStringLiteral("7|-1|dr|2|12|||-1|0|0|0|0"),
                                   static_cast<TCustomQozData *>(dear), true);
    monitor.LoadTriggersFromString(QStringLiteral("10|-1|1601"),
                                   static_cast<TCustomQozData *>(dear), true);
    ASSERT_EQ(dear->TmpAutotext(), QStringLiteral("dr"));
    // The item forgets its copies; the registry keeps the triggers.
    dear->SetTmpAutotext(QString());
    dear->SetTmpAutoMode(0);
    dear->SetTmpHotkey(0);

    test::SettleEvents();
    TPhraseViews *v = wnd->PhraseViews();
    v->DirModel().Flush();
    ASSERT_EQ(v->SelectDataNode(dear, true, true, false), int(TPhraseViews::ttPhrasesTree));
    v->ListModel().Flush();
    test::SettleEvents();
    QTreeView *tree = v->PhrasesTree();
    for (int c : {1, 2, 15})
        tree->setColumnHidden(c, true);
    const QModelIndex row = v->ListModel().IndexOfNode(dear);
    ASSERT_TRUE(row.isValid());
    const auto cell = [&](int Column) {
        return v->ListModel()
            .index(row.row(), Column, row.parent())
            .data(Qt::DisplayRole)
            .toString();
    };
    ASSERT_TRUE(cell(1).isEmpty() && cell(2).isEmpty());
    TTreeMenus *menus = wnd->TreeMenus();
    ASSERT_TRUE(menus);
    ASSERT_TRUE(menus->ColVisItem4Click(15, true));
    EXPECT_FALSE(tree->isColumnHidden(15));
    EXPECT_EQ(dear->TmpAutotext(), QStringLiteral("dr"));
    EXPECT_EQ(dear->TmpAutoMode(), 6);
    EXPECT_EQ(dear->TmpHotkey(), 0) << "the hotkey column is still hidden";
    ASSERT_TRUE(menus->ColVisItem4Click(1, true));
    EXPECT_EQ(cell(1), QStringLiteral("dr"));
    ASSERT_TRUE(menus->ColVisItem4Click(2, true));
    EXPECT_EQ(dear->TmpHotkey(), 1601);
    EXPECT_FALSE(cell(2).isEmpty());
    wnd->resize(1280, 700);
    tree->setColumnWidth(0, 90);
    test::SettleEvents();
    tree->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QDir::tempPath()) +
                      QStringLiteral("/brevantix_trigger_columns.png"));
    wnd.reset();
    Log.SetActive(false);
}

} // namespace
