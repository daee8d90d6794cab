// New items and captured content in the real main window (offscreen) over
// the phrase database a new user's first start makes: where the New actions
// put their item, and what copying adds to the clipboard history.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_sink.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/tray/target_watch.h"
#include "popupmenu/qt_popup_menu.h"
#include "mainwindow/window_home.h"

#include "expansion/keybd.h"
#include "foundation/clipboard.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/main_popups.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class NewItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.Prepare());
        fWnd = std::make_unique<TqozMWnd4>(fHome.Options());
        fWnd->AskUser = [](const QString &) { return false; };
        fWnd->ShowMessage = [](const QString &) {};
        fWnd->FormCreate();
        fWnd->WMWindowReady();
        fHome.TwoTrees(*fWnd);
        fWnd->show();
        ASSERT_TRUE(fWnd->PhraseFiles());
        fFile = fWnd->PhraseFiles()->MainFile().MainPhraseFile();
        ASSERT_TRUE(fFile);
    }
    void TearDown() override
    {
        fWnd.reset();
        Log.SetActive(false);
    }
    static void Settle() { test::SettleEvents(); }
    static TCustomQozData *Add(TCustomQozData *Parent, TQozDataType Kind, const char *Name)
    {
        return test::AddItem(Parent, Kind, Name);
    }
    // Makes Item the current item of its tree.
    void Focus(TCustomQozData *Item)
    {
        Settle();
        fWnd->PhraseViews()->DirModel().Flush();
        TPhraseViews *v = fWnd->PhraseViews();
        const int tree = v->SelectDataNode(Item, true, true, Item->IsFolder());
        ASSERT_GE(tree, 0);
        // The user is in the tree that shows it.
        (tree == TPhraseViews::ttDirTree ? v->DirTree() : v->PhrasesTree())->setFocus();
        v->LastFocusTree = TPhraseViews::TTree(tree);
        Settle();
    }
    void Run(const char *Action)
    {
        fWnd->NamedAction(QLatin1String(Action))->trigger();
        Settle();
    }
    // The item made by the last action: the one the trees show now.
    TCustomQozData *Made() const { return fWnd->PhraseViews()->GetCurrentData(); }

    test::TWindowHome fHome;
    std::unique_ptr<TqozMWnd4> fWnd;
    TQozFile *fFile = nullptr;
};

TEST_F(NewItems, TheNewItemGoesIntoTheFolderOrAfterTheItem)
{
    // File: A (p1, p2, B), C.
    TCustomQozData *a = Add(fFile, dtFolder, "A");
    TCustomQozData *p1 = Add(a, dtPhrase, "p1");
    TCustomQozData *p2 = Add(a, dtPhrase, "p2");
    TCustomQozData *b = Add(a, dtFolder, "B");
    Add(fFile, dtFolder, "C");
    struct Case {
        const char *name;
        TCustomQozData *current;
        const char *action;
        uint8_t keys;
        TCustomQozData *parent;   // of the new item
        TCustomQozData *previous; // its sibling before (null: the folder's default place)
        TQozDataType kind;
    };
    const Case cases[] = {
        {"phrase into a folder", a, "NewPhraseAct", 0, a, nullptr, dtPhrase},
        {"phrase after a phrase", p1, "NewPhraseAct", 0, a, p1, dtPhrase},
        {"folder after a phrase", p2, "NewFolderAct", 0, a, p2, dtFolder},
        {"folder into a folder", b, "NewFolderAct", 0, b, nullptr, dtFolder},
        {"folder beside a folder below the file", a, "NewFolderParentAct", 0, fFile, a, dtFolder},
        {"folder beside into a file", fFile, "NewFolderParentAct", 0, fFile, nullptr, dtFolder},
        {"template with Ctrl beside a folder", b, "NewTemplateFolderAct", kKeyFlagCtrl, a, nullptr, dtFolder},
        {"template with Ctrl and Caps Lock inside", b, "NewTemplateFolderAct", kKeyFlagCtrl | kKeyFlagCapsLock, b,
         nullptr, dtFolder},
        {"template with Ctrl and Shift inside", b, "NewTemplateFolderAct", kKeyFlagCtrl | kKeyFlagShift, b, nullptr,
         dtFolder},
        {"template with Ctrl below a file stays inside", a, "NewTemplateFolderAct", kKeyFlagCtrl, a, nullptr,
         dtFolder},
        {"separator after a phrase", p1, "NewSepAct", 0, a, p1, dtSeparator},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t keys = c.keys;
        fWnd->NewItems().KeyFlags = [&keys] { return keys; };
        Focus(c.current);
        ASSERT_EQ(Made(), c.current);
        const int before = c.parent->AsFolder()->Count();
        Run(c.action);
        ASSERT_EQ(c.parent->AsFolder()->Count(), before + 1);
        // Right after the item, or the one the trees show now.
        TCustomQozData *made = c.previous ? c.previous->NextData() : Made();
        ASSERT_TRUE(made);
        if (c.kind != dtSeparator) {
            EXPECT_EQ(made, Made());
        }
        EXPECT_EQ(made->ParentData(), c.parent);
        EXPECT_EQ(made->DataType(), c.kind);
        if (std::string(c.action) == "NewTemplateFolderAct") {
            EXPECT_TRUE(made->AsFolder()->Template());
        }
    }
    // The new phrase's name is open for editing in its row.
    Focus(a);
    Run("NewPhraseAct");
    EXPECT_EQ(Made()->Description(), TranslateStr(1001).isEmpty() ? QStringLiteral("New Phrase") : TranslateStr(1001));
    EXPECT_TRUE(fWnd->PhraseViews()->PhrasesTree()->Editing());
}

TEST_F(NewItems, AfterNamingANewItemInPlaceTheKeysActOnItsRow)
{
    // A window shown here takes the focus: the new-phrase wizard's balloon
    // beside the new row would end its naming (on the display it does not:
    // NewItemsOnDisplay.CtrlNMakesAPhraseNamedInItsRowAndStoredInTheDatabase).
    struct TNoWizard {
        bool Was = std::exchange(DlgFlags[43], false);
        ~TNoWizard() { DlgFlags[43] = Was; }
    } noWizard;
    TCustomQozData *a = Add(fFile, dtFolder, "A");
    Add(a, dtPhrase, "p1");
    TPhraseViews *v = fWnd->PhraseViews();
    struct Case {
        const char *name;
        Qt::Key key; // with Ctrl, still held when the row opens for its name
        const char *typed;
        TPhraseViews::TTree tree;
    };
    const Case cases[] = {
        {"phrase in the list, Ctrl+N", Qt::Key_N, "moved", TPhraseViews::ttPhrasesTree},
        {"folder in the folder tree, Ctrl+O", Qt::Key_O, "Letters", TPhraseViews::ttDirTree},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fWnd->activateWindow();
        Focus(a);
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::ControlModifier);
        Settle();
        TPhraseTreeView *view = c.tree == TPhraseViews::ttDirTree ? v->DirTree() : v->PhrasesTree();
        ASSERT_TRUE(view->Editing());
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && view->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QLatin1String(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        // The frame loads after the selection's pause.
        QTest::qWait(300);
        TCustomQozData *made = Made();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->Description(), QLatin1String(c.typed));
        // The new row is the selection the commands (Delete first) act on,
        // and the keys go to its tree.
        EXPECT_EQ(v->SelectedItems(c.tree), QList<TCustomQozData *>{made});
        EXPECT_FALSE(view->Editing());
        QWidget *focus = QApplication::focusWidget();
        EXPECT_EQ(focus, view) << (focus ? focus->metaObject()->className() : "no focus");
        // Up moves off the new row, Down back onto it.
        QTest::keyClick(view, Qt::Key_Up);
        QTest::qWait(300);
        EXPECT_NE(Made(), made);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::qWait(300);
        EXPECT_EQ(Made(), made);
    }
}

TEST_F(NewItems, MergingJoinsTheSelectedTextsInTreeOrderOrFromTheBottomUp)
{
    TCustomQozData *folder = Add(fFile, dtFolder, "Parts");
    QList<TQozPhrase *> parts;
    for (const char *t : {"one", "two", "three"}) {
        auto *p = static_cast<TQozPhrase *>(Add(folder, dtPhrase, t));
        p->SetData(QLatin1String(t), {}, false, false, {}, {}, nullptr, nullptr, {});
        parts << p;
    }
    TTreeMenus *menus = fWnd->TreeMenus();
    ASSERT_TRUE(menus);
    struct Case {
        const char *name;
        bool up;
        int position;
        const char *text;
    };
    const Case cases[] = {{"comma, top down", false, 5, "one,two,three"},
                          {"comma, bottom up", true, 5, "three,two,one"},
                          {"line break", false, 2, "one\rtwo\rthree"},
                          {"without delimiter", false, 1, "onetwothree"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The three phrases selected in the phrase list.
        Focus(parts[0]);
        TPhraseViews *v = fWnd->PhraseViews();
        for (TQozPhrase *p : parts)
            v->PhrasesTree()->selectionModel()->select(
                v->ListModel().IndexOfNode(p), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ASSERT_EQ(v->SelectedItems(v->ActiveTree()).size(), 3);
        menus->MergeUpAct()->setChecked(c.up);
        const int before = folder->AsFolder()->Count();
        menus->Custom2Click(c.position);
        Settle();
        ASSERT_EQ(folder->AsFolder()->Count(), before + 1);
        // Right after the bottom-most selected phrase, and shown.
        auto *made = dynamic_cast<TQozPhrase *>(parts.last()->NextData());
        ASSERT_TRUE(made);
        EXPECT_EQ(made, Made());
        EXPECT_EQ(made->GetPlainText(true), QString::fromLatin1(c.text));
        made->Delete(false);
        Settle();
    }
    // One phrase alone is not merged.
    Focus(parts[1]);
    const int before = folder->AsFolder()->Count();
    menus->Custom2Click(5);
    EXPECT_EQ(folder->AsFolder()->Count(), before);
    menus->MergeUpAct()->setChecked(false);
}

TEST_F(NewItems, ListingSubfoldersTakesTheFolderTreeAndEnds)
{
    TCustomQozData *a = Add(fFile, dtFolder, "A");
    TCustomQozData *b = Add(a, dtFolder, "B");
    Add(b, dtPhrase, "deep");
    Focus(a);
    fWnd->PhraseViews()->SetListSubfolders(true);
    Settle();
    const int before = a->AsFolder()->Count();
    Run("NewPhraseAct");
    EXPECT_FALSE(fWnd->PhraseViews()->ListSubfolders());
    EXPECT_EQ(a->AsFolder()->Count(), before + 1);
}

TEST_F(NewItems, CapturedTextGoesToTheClipboardHistory)
{
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TExtendedFile *history = main.EnsureClipboardCache();
    ASSERT_TRUE(history);
    QClipboard *clip = QGuiApplication::clipboard();
    const auto copy = [&](QMimeData *Data) {
        clip->setMimeData(Data);
        Settle();
        fWnd->Target().ClipboardChanged();
    };
    const auto copyText = [&](const QString &Text) {
        auto *d = new QMimeData;
        d->setText(Text);
        copy(d);
    };
    const auto texts = [&] {
        QStringList out;
        for (TCustomQozData *n = history->FirstChild(); n; n = n->NextData())
            if (auto *p = dynamic_cast<TQozPhrase *>(n))
                out << p->GetPlainText(false);
        return out;
    };
    copyText(QStringLiteral("first"));
    copyText(QStringLiteral("second\tline"));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("second\tline"), QStringLiteral("first")}));
    EXPECT_EQ(history->FirstChild()->Description(), QStringLiteral("second line"));
    // The same text again: one item, moved to the top.
    copyText(QStringLiteral("first"));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("first"), QStringLiteral("second\tline")}));
    copyText(QStringLiteral("first"));
    EXPECT_EQ(texts().size(), 2);

    // What is never kept.
    auto *secret = new QMimeData;
    secret->setText(QStringLiteral("hunter2"));
    secret->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    copy(secret);
    auto *own = new QMimeData;
    own->setText(QStringLiteral("the program's own"));
    own->setData(QLatin1String(kClipboardIgnoreFormat), "1");
    copy(own);
    auto *picture = new QMimeData;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture->setImageData(image);
    copy(picture);
    copyText(QString(int(TNewItems::kMaxClipboardItemSize) + 1, u'x'));
    EXPECT_EQ(texts().size(), 2);
    EXPECT_FALSE(texts().contains(QStringLiteral("hunter2")));

    // Without duplicate filtering, equal texts pile up.
    fWnd->Settings().SetValue(QStringLiteral("ClipCache"), QStringLiteral("FilterDups"), false);
    copyText(QStringLiteral("first"));
    EXPECT_EQ(texts().size(), 3);

    // "Clear clipboard cache".
    fWnd->Sink().FlushClipboardCache();
    EXPECT_EQ(history->AsFolder()->Count(), 0);
}

// With automatic collection, the set number of copies opens the history as
// a floating toolbar, which "Edit phrases" then opens.
TEST_F(NewItems, CopiesInARowOpenTheClipboardHistoryAsAToolbar)
{
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TExtendedFile *history = main.EnsureClipboardCache();
    ASSERT_TRUE(history);
    const QString section = QStringLiteral("ClipCache");
    fWnd->Settings().SetValue(section, QStringLiteral("AutoCollectCount"), 3);
    int n = 0;
    const auto copyText = [&] {
        auto *d = new QMimeData;
        d->setText(QStringLiteral("copy %1").arg(++n));
        QGuiApplication::clipboard()->setMimeData(d);
        Settle();
        fWnd->Target().ClipboardChanged();
    };
    // Off: copies are kept, the toolbar stays closed.
    for (int i = 0; i < 4; ++i)
        copyText();
    EXPECT_EQ(history->AsFolder()->Count(), 4);
    EXPECT_FALSE(history->ToolbarVisible());

    fWnd->Settings().SetValue(section, QStringLiteral("AutoCollect"), true);
    copyText();
    copyText();
    EXPECT_FALSE(history->ToolbarVisible());
    copyText();
    EXPECT_TRUE(history->ToolbarVisible());
    EXPECT_EQ(fWnd->NewItems().EditPhrasesItem(), history);
    if (auto *bar = dynamic_cast<TQtPopupMenu *>(history->Toolbar()); bar && bar->Window())
        bar->Window()->grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                                   QStringLiteral("/bvx_clipboard_collect_toolbar.png"));
    // While it shows, copies are not counted; closed, the count starts anew.
    copyText();
    copyText();
    history->CloseToolbar();
    copyText();
    copyText();
    EXPECT_FALSE(history->ToolbarVisible());
    copyText();
    EXPECT_TRUE(history->ToolbarVisible());
    history->CloseToolbar();
}

} // namespace

namespace
{

TEST_F(NewItems, RunPhrasesJoinTheTasksAndTheLastUsedItems)
{
    TMainFile &main = fWnd->PhraseFiles()->MainFile();
    TExtendedFile *last = main.LastItemsFolder();
    ASSERT_TRUE(last);
    std::vector<TQozData *> phrases;
    for (int i = 0; i < 12; ++i) {
        auto *p = static_cast<TQozData *>(Add(fFile, dtPhrase, "p"));
        p->SetDescription(QStringLiteral("p%1").arg(i));
        phrases.push_back(p);
    }
    const auto run = [&](int I) { fWnd->NewItems().DoAddLastUsed(phrases[size_t(I)]); };
    for (int i = 0; i < 12; ++i)
        run(i);
    // Again a phrase already in the list: no second task, no second link.
    run(5);
    run(11);
    const QList<TSettingsTask> &tasks = fWnd->Settings().Tasks;
    ASSERT_EQ(tasks.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tasks[i].Name, QStringLiteral("p%1").arg(i + 2));
        EXPECT_EQ(tasks[i].Args, QStringLiteral("-execid=") + phrases[size_t(i + 2)]->IDStr());
    }
    int links = 0;
    for (TCustomQozData *n = last->FirstChild(); n; n = n->NextData())
        links += n->IsLink() && n->LinkData() == phrases[5];
    EXPECT_EQ(links, 1);
    EXPECT_EQ(fWnd->NewItems().LastExecuted(), phrases[11]);
    EXPECT_EQ(fWnd->NewItems().EditPhrasesItem(), phrases[11]);
    auto *fresh = static_cast<TQozData *>(Add(fFile, dtPhrase, "fresh"));
    fWnd->NewItems().DoAddLastUsed(fresh);
    EXPECT_TRUE(TNewItems::FolderHasLinkTo(last, fresh));
    // A freed phrase is forgotten.
    fFile->DeleteChild(fresh);
    EXPECT_EQ(fWnd->NewItems().LastExecuted(), nullptr);
}

// A phrase the expansion ran is remembered at once; its task and link are
// written only when no output runs, and a phrase freed meanwhile is dropped.
TEST_F(NewItems, RunPhrasesAreWrittenOnlyOutsideAnOutput)
{
    TExtendedFile *last = fWnd->PhraseFiles()->MainFile().LastItemsFolder();
    ASSERT_TRUE(last);
    auto *kept = static_cast<TQozData *>(Add(fFile, dtPhrase, "kept"));
    auto *freed = static_cast<TQozData *>(Add(fFile, dtPhrase, "freed"));
    const qsizetype tasks = fWnd->Settings().Tasks.size();
    fWnd->NewItems().QueueLastUsed(kept);
    fWnd->NewItems().QueueLastUsed(freed);
    EXPECT_EQ(fWnd->NewItems().LastExecuted(), freed);
    fFile->DeleteChild(freed);
    TTypedRoad &road = fWnd->Expansion().Road();
    road.PasteCount = 1;
    fWnd->NewItems().FlushLastUsed(false);
    EXPECT_FALSE(TNewItems::FolderHasLinkTo(last, kept)) << "written during an output";
    EXPECT_EQ(fWnd->Settings().Tasks.size(), tasks);
    road.PasteCount = 0;
    fWnd->NewItems().FlushLastUsed(false);
    EXPECT_TRUE(TNewItems::FolderHasLinkTo(last, kept));
    ASSERT_EQ(fWnd->Settings().Tasks.size(), tasks + 1);
    EXPECT_EQ(fWnd->Settings().Tasks.back().Args, QStringLiteral("-execid=") + kept->IDStr());
}

} // namespace

TEST(FileMacros, ADroppedFileOpensOrIsInsertedByItsKind)
{
    QTemporaryDir dir;
    const auto make = [&](const char *Name, const QByteArray &Content = {}, bool Executable = false) {
        const QString path = dir.filePath(QLatin1String(Name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Content);
        f.close();
        if (Executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    };
    const QString folder = dir.filePath(QStringLiteral("letters"));
    QDir().mkpath(folder);
    const struct {
        QString Path;
        QString Drop, Open, Insert;
    } cases[] = {
        {folder, "{#openfolder %1}", "{#openfolder %1}", "{#openfolder %1}"},
        {make("words.pal"), "{#dictionary %1}", "{#dictionary %1}", "{#embedfile %1}"},
        {make("setup.exe"), "{#run %1}", "{#run %1}", "{#embedfile %1}"},
        {make("tool", "#!/bin/sh\n", true), "{#run %1}", "{#run %1}", "{#embedfile %1}"},
        {make("site.url", "[InternetShortcut]\nURL=https://example.org/a?b=1\n"),
         "{#url https://example.org/a?b=1}", "{#url https://example.org/a?b=1}", "{#embedfile %1}"},
        {make("desk.lnk"), "{#open %1}", "{#open %1}", "{#embedfile %1}"},
        {make("notes.txt", "hi"), "{#embedfile %1}", "{#open %1}", "{#embedfile %1}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(TNewItems::GetDropFileMacro(c.Path), QString(c.Drop).arg(c.Path));
        EXPECT_EQ(TNewItems::GetOpenFileMacro(c.Path), QString(c.Open).arg(c.Path));
        EXPECT_EQ(TNewItems::GetInsertFileMacro(c.Path), QString(c.Insert).arg(c.Path));
    }
}
