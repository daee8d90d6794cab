// Menu entries of nodes, folder menus, folder flags of menus, floating
// toolbars and their desktop-configuration entries, tree-view operations.

#include "foundation/hotkey_codes.h"
#include "foundation/xml_config_file.h"
#include "phrasedata/menu_items_toolbars.h"
#include "test_doubles.h"
#include "foundation/web_texts.h"

#include <gtest/gtest.h>

namespace bvx {
namespace {

using test::TestFile;
using test::TreeFixture;

// Restores the menu column layout and the clipboard recording folder.
struct MenuState {
    MenuColumnLayout saved = MenuColumns();
    QString rec = ClipboardRecordingFolder();
    ~MenuState()
    {
        MenuColumns() = saved;
        ClipboardRecordingFolder() = rec;
    }
};

TExMenuItem *Entry(TExCustomMenuItem *i)
{
    return i && !i->IsSplitter() ? static_cast<TExMenuItem *>(i) : nullptr;
}

QStringList Captions(const TExMenuItem *item)
{
    QStringList r;
    for (int c = 0; c < TExMenuItem::ColumnCount; ++c)
        r << item->Caption(c);
    return r;
}

// Menu texts of an entry's dynamic entries ("-" for separators).
QStringList Texts(const TExMenuItem &item)
{
    QStringList r;
    for (int i = 0; i < item.ChildCount(); ++i) {
        TExCustomMenuItem *c = item.ChildMenu(i);
        r << (c->IsSplitter() ? QStringLiteral("-") : Entry(c)->MenuText());
    }
    return r;
}

// ---------------------------------------------------------------- entries

TEST(MenuEntry, CaptionColumns)
{
    const quint16 ctrlF5 = quint16(0x74 | 0x400);
    const QString hk = u'(' + HotkeyCodeToText(ctrlF5) + u')';
    struct Case {
        const char *name;
        int layout;
        bool showAds;
        QString autotext;
        quint16 hotkey;
        QStringList expected;
    } cases[] = {
        {"configured layout 6", 6, false, "abc", ctrlF5, {"P", "[abc]", hk, ""}},
        {"empty autotext is an empty column", 6, false, "", 0, {"P", "", "", ""}},
        {"description second", 2, false, "abc", ctrlF5, {"[abc]", "P", "", ""}},
        {"hotkey column 255 writes no hotkey", 5, false, "abc", ctrlF5, {"P", "[abc]", "", ""}},
        {"fixed layout", 9, true, "abc", ctrlF5, {"P", "[abc]", hk, ""}},
        {"fixed layout, autotext column hidden", 10, true, "abc", ctrlF5, {"P", "", hk, ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MenuState state;
        TreeFixture t;
        SetMenuColumnLayout(c.layout);
        TQozPhrase *p = t.Phrase(t.file, QStringLiteral("P"));
        p->SetTmpAutotext(c.autotext);
        p->SetTmpHotkey(c.hotkey);
        auto item = p->GenMenuItem(c.showAds);
        ASSERT_NE(Entry(item.get()), nullptr);
        p->UpdatePopupItem(item.get(), c.showAds);
        EXPECT_EQ(Captions(Entry(item.get())), c.expected);
        EXPECT_EQ(item->Data, p);
    }
}

TEST(MenuEntry, InactiveFolderGreysItsEntries)
{
    MenuState state;
    TreeFixture t;
    SetMenuColumnLayout(6);
    TQozFolder *f = t.Folder(t.file, QStringLiteral("F"));
    TQozPhrase *p = t.Phrase(f, QStringLiteral("P"));
    TQozFolder *sub = t.Folder(f, QStringLiteral("S"));
    f->SetActive(false);
    ASSERT_FALSE(f->Active());

    for (TCustomQozData *n : {static_cast<TCustomQozData *>(p), static_cast<TCustomQozData *>(f)}) {
        auto item = n->GenMenuItem(false);
        n->UpdatePopupItem(item.get(), false);
        TExMenuItem *e = Entry(item.get());
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->OwnTextColor) << n->StoredDescription().toStdString();
        for (int c = 0; c < TExMenuItem::ColumnCount; ++c)
            EXPECT_EQ(e->TextColor(c), clGrayTextColor);
    }
    // A subfolder that is active again keeps its own colour.
    sub->SetActive(true);
    auto subItem = sub->GenMenuItem(false);
    sub->UpdatePopupItem(subItem.get(), false);
    EXPECT_FALSE(Entry(subItem.get())->OwnTextColor);

    f->SetActive(true);
    auto item = p->GenMenuItem(false);
    p->UpdatePopupItem(item.get(), false);
    EXPECT_FALSE(Entry(item.get())->OwnTextColor);
}

TEST(MenuEntry, MenuColour)
{
    struct Case {
        const char *name;
        quint32 parent, own;
        TColor expected;
    } cases[] = {
        {"no colour", NoColor, NoColor, clMenuColor},
        {"the system menu colour follows the theme", NoColor, 0xF0F0F0, clMenuColor},
        {"red and blue exchanged", NoColor, 0x112233, 0x332211},
        {"parent colour when none", 0x0000FF, NoColor, 0xFF0000},
        {"parent colour instead of the menu colour", 0x00FF00, 0xF0F0F0, 0x00FF00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TreeFixture t;
        Services().settings.SystemMenuColor = [] { return qint64(0xF0F0F0); };
        TQozFolder *f = t.Folder(t.file, QStringLiteral("F"));
        f->SetColor(c.parent);
        TQozPhrase *p = t.Phrase(f, QStringLiteral("P"));
        p->SetColor(c.own);
        auto item = p->GenMenuItem(false);
        p->UpdatePopupItem(item.get(), false);
        EXPECT_EQ(item->MenuColor, c.expected);
    }
}

TEST(MenuEntry, LevelButtons)
{
    TreeFixture t;
    auto other = std::make_unique<TestFile>(t.main.get(), nullptr, nullptr, QStringLiteral("o"),
                                            QString());
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("P"));
    t.file->curLevel = 2;
    t.main->levels = {{t.file, 1, QStringLiteral("en"), QStringLiteral("English")},
                      {t.file, 2, QStringLiteral("de"), QStringLiteral("German")},
                      {t.file, 3, QString(), QStringLiteral("no abbreviation")},
                      {other.get(), 4, QStringLiteral("fr"), QStringLiteral("other file")},
                      {t.file, 5, QStringLiteral("es"), QStringLiteral("Spanish")}};
    auto item = p->GenMenuItem(false);
    std::vector<std::tuple<QString, QString, int>> got;
    for (const TExExtraButton &b : item->ExtraButtons)
        got.emplace_back(b.Text, b.Hint, b.Value);
    ASSERT_EQ(p->CurrentLevelID(), 2);
    EXPECT_EQ(got, (std::vector<std::tuple<QString, QString, int>>{
                       {"de", "German", 2}, {"en", "English", 1}, {"es", "Spanish", 5}}));
    // Without an abbreviation the current level gets no first button.
    t.file->curLevel = 3;
    item = p->GenMenuItem(false);
    ASSERT_EQ(item->ExtraButtons.size(), 3u);
    EXPECT_EQ(item->ExtraButtons[0].Value, 1);
}

TEST(MenuEntry, NoEntryForMissingLinkTarget)
{
    TreeFixture t;
    TQozPhrase *target = t.Phrase(t.file, QStringLiteral("target"));
    TQozPhrase *link = t.Phrase(t.file, QStringLiteral("link"));
    link->LinkTo(target);
    auto item = link->GenMenuItem(false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Entry(item.get())->MenuText(), QStringLiteral("target"));
    EXPECT_EQ(item->Data, link);
    t.file->DeleteChild(target);
    EXPECT_EQ(link->GenMenuItem(false), nullptr);
}

TEST(MenuEntry, SeparatorEntry)
{
    TreeFixture t;
    auto *s = t.file->InsertNew(t.file->LastChild(), dtSeparator, QString(), QString(), true);
    auto item = s->GenMenuItem(false);
    ASSERT_TRUE(item->IsSplitter());
    EXPECT_EQ(static_cast<TExSplitter *>(item.get())->Caption, QStringLiteral("-"));
    EXPECT_FALSE(item->OnClick);
    EXPECT_FALSE(item->OnMouse);
}

// ---------------------------------------------------------------- folder menus

// Brings the program visibility of every node up to date for one program.
void ShowFor(TreeFixture &t)
{
    t.main->UpdateAppVisibility(QStringLiteral("/usr/bin/editor"), QStringLiteral("doc"));
}

struct MenuTree {
    TreeFixture t;
    TQozFolder *root, *sub, *hidden;
    TQozPhrase *a, *b, *offApp;
    MenuTree()
    {
        root = t.Folder(t.file, QStringLiteral("Root"));
        a = t.Phrase(root, QStringLiteral("A"));
        sub = t.Folder(root, QStringLiteral("Sub"));
        b = t.Phrase(sub, QStringLiteral("B"));
        root->InsertNew(root->LastChild(), dtSeparator, QString(), QString(), true);
        hidden = t.Folder(root, QStringLiteral("Hidden"));
        t.Phrase(hidden, QStringLiteral("H"));
        hidden->SetShowInPopup(false);
        offApp = t.Phrase(root, QStringLiteral("OffApp"));
        ShowFor(t);
        offApp->SetAppVisibility(false);
    }
};

TEST(FolderMenu, EntriesInOrderWithStaticEntry)
{
    MenuState state;
    SetMenuColumnLayout(6);
    struct Case {
        const char *name;
        bool doCreateNew;
        bool hideInsert;
        int staticCount;
    } cases[] = {
        {"new-item entry", true, false, 1},
        {"not asked", false, false, 0},
        {"hidden insert menu", true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MenuTree m;
        m.root->SetHideInsertMenu(c.hideInsert);
        TExPopupMenu menu;
        ASSERT_TRUE(m.root->AppVisibility());
        ASSERT_FALSE(m.root->HideSubitems());
        m.root->NewFolderMenu(&menu.Items(), QString(), QString(), c.doCreateNew, false);
        TExMenuItem &items = menu.Items();
        EXPECT_EQ(items.Data, m.root);
        EXPECT_EQ(items.MenuText(), QStringLiteral("Root"));
        EXPECT_EQ(Texts(items), (QStringList{"A", "Sub", "-"}));
        TExMenuItem *sub = Entry(items.ChildMenu(1));
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->IsFolder());
        EXPECT_EQ(Texts(*sub), QStringList{"B"});
        ASSERT_EQ(items.StaticCount(), c.staticCount);
        if (c.staticCount) {
            TExMenuItem *s = Entry(items.StaticItem(0));
            EXPECT_EQ(s->MenuText(), QStringLiteral("text713"));
            EXPECT_EQ(s->ImageIndex, 18);
            EXPECT_EQ(s->MenuColor, clMenuColor);
            TCustomQozFolder *clicked = nullptr;
            m.t.main->MenuEvents.OnInsertMenuClick =
                [&](TExPopupMenu *p, TCustomQozFolder *f, TExCustomMenuItem *e) {
                    EXPECT_EQ(p, &menu);
                    EXPECT_EQ(e, s);
                    clicked = f;
                };
            s->OnClick(s);
            EXPECT_EQ(clicked, m.root);
        }
    }
}

TEST(FolderMenu, HideSubitemsGivesOwnEntryOnly)
{
    MenuTree m;
    m.sub->SetHideSubitems(true);
    TExPopupMenu menu;
    m.root->NewFolderMenu(&menu.Items(), QString(), QString(), true, false);
    ASSERT_EQ(Texts(menu.Items()), (QStringList{"A", "Sub", "-"}));
    TExMenuItem *sub = Entry(menu.Items().ChildMenu(1));
    EXPECT_EQ(sub->ChildCount(), 0);
    EXPECT_EQ(sub->StaticCount(), 0);
}

TEST(FolderMenu, LinkFolders)
{
    MenuTree m;
    // A link to its own ancestor is not expanded again; one elsewhere is.
    auto *loop = static_cast<TQozFolder *>(
        m.sub->InsertNew(m.sub->LastChild(), dtFolder, QStringLiteral("loop"), QString(), true));
    loop->LinkTo(m.root);
    TQozFolder *other = m.t.Folder(m.t.file, QStringLiteral("Other"));
    m.t.Phrase(other, QStringLiteral("O1"));
    auto *away = static_cast<TQozFolder *>(
        m.root->InsertNew(m.root->LastChild(), dtFolder, QStringLiteral("away"), QString(), true));
    away->LinkTo(other);
    ShowFor(m.t);
    m.offApp->SetAppVisibility(false);

    TExPopupMenu menu;
    m.root->NewFolderMenu(&menu.Items(), QString(), QString(), false, false);
    ASSERT_EQ(Texts(menu.Items()), (QStringList{"A", "Sub", "-", "Other"}));
    TExMenuItem *sub = Entry(menu.Items().ChildMenu(1));
    ASSERT_EQ(Texts(*sub), (QStringList{"B", "Root"}));
    TExMenuItem *loopEntry = Entry(sub->ChildMenu(1));
    EXPECT_EQ(loopEntry->Data, m.root);
    EXPECT_EQ(loopEntry->ChildCount(), 0);
    TExMenuItem *awayEntry = Entry(menu.Items().ChildMenu(3));
    EXPECT_EQ(Texts(*awayEntry), QStringList{"O1"});
}

TEST(FolderMenu, ShowPopupMenuPopsOnlyWithEntries)
{
    TreeFixture t;
    TQozFolder *empty = t.Folder(t.file, QStringLiteral("Empty"));
    ShowFor(t);
    TExPopupMenu menu;
    empty->ShowPopupMenu(10, 20, &menu, 1, QString(), QString(), false);
    EXPECT_FALSE(menu.IsVisible());
    t.Phrase(empty, QStringLiteral("P"));
    ShowFor(t);
    menu.Items().InsertLast(std::make_unique<TExSplitter>()); // cleared before building
    empty->ShowPopupMenu(10, 20, &menu, 1, QString(), QString(), false);
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_EQ(menu.Left(), 10);
    EXPECT_EQ(menu.Top(), 20);
    EXPECT_EQ(menu.AutotextMode, 1);
    EXPECT_EQ(Texts(menu.Items()), QStringList{"P"});
}

TEST(FolderMenu, ClipboardHistoryDelimiterEntries)
{
    MenuState state;
    TreeFixture t;
    test::RegisterSpecialFileKind(0);
    auto *special =
        static_cast<TCustomQozFolder *>(t.main->Add(dtExtendedFile, QStringLiteral("clips"), {}, false));
    auto *f = static_cast<TQozFolder *>(
        special->InsertNew(nullptr, dtFolder, QStringLiteral("Clips"), QString(), true));
    t.Phrase(f, QStringLiteral("c1"));
    f->SetID(5);
    ASSERT_EQ(f->IDStr(), QStringLiteral("5"));
    ShowFor(t);

    TExPopupMenu menu;
    f->NewFolderMenu(&menu.Items(), QString(), QString(), true, true);
    EXPECT_EQ(menu.Items().CustomButtonType(), tbtOn);
    ASSERT_EQ(menu.Items().StaticCount(), 1);
    TExMenuItem *sub = Entry(menu.Items().StaticItem(0));
    EXPECT_EQ(sub->MenuText(), QStringLiteral("text2476"));
    QStringList texts;
    QList<int> tags;
    for (int i = 0; i < sub->ChildCount(); ++i) {
        TExCustomMenuItem *c = sub->ChildMenu(i);
        texts << (c->IsSplitter() ? QStringLiteral("-") : Entry(c)->MenuText());
        tags << (c->IsSplitter() ? -1 : Entry(c)->Tag);
    }
    EXPECT_EQ(texts, (QStringList{"text2477", "text2478", "text2478", "text2478", "text2478", "-",
                                  "text2479"}));
    EXPECT_EQ(tags, (QList<int>{0, 1, 2, 3, 4, -1, 5}));
    int chosen = -1;
    t.main->MenuEvents.OnDelimPasteMenuClick = [&](TExPopupMenu *, TCustomQozFolder *folder,
                                                   TExCustomMenuItem *e) {
        EXPECT_EQ(folder, f);
        chosen = Entry(e)->Tag;
    };
    sub->ChildMenu(6)->OnClick(sub->ChildMenu(6));
    EXPECT_EQ(chosen, 5);

    // The recording folder toggles with Alt and a left click.
    TExMenuItem &root = menu.Items();
    ASSERT_TRUE(root.OnMouse(&root, mbLeft, mssAlt, 0, 0));
    EXPECT_EQ(ClipboardRecordingFolder(), f->IDStr());
    EXPECT_EQ(root.CustomButtonType(), tbtOff);
    TExPopupMenu again;
    f->NewFolderMenu(&again.Items(), QString(), QString(), true, true);
    EXPECT_EQ(again.Items().CustomButtonType(), tbtOff);
    ASSERT_TRUE(root.OnMouse(&root, mbLeft, mssAlt, 0, 0));
    EXPECT_TRUE(ClipboardRecordingFolder().isEmpty());
    EXPECT_EQ(root.CustomButtonType(), tbtOn);
    t.main->Remove(special);
    delete special;
}

TEST(FolderMenu, EntryHandlers)
{
    MenuTree m;
    SetMenuColumnLayout(6);
    TExPopupMenu menu;
    m.root->NewFolderMenu(&menu.Items(), QString(), QString(), false, false);
    TExCustomMenuItem *a = menu.Items().ChildMenu(0);
    TExMenuItem *sub = Entry(menu.Items().ChildMenu(1));

    std::vector<TCustomQozData *> clicked;
    m.t.main->MenuEvents.OnPopupItemClick = [&](TExPopupMenu *p, TCustomQozData *n,
                                                TExCustomMenuItem *) {
        EXPECT_EQ(p, &menu);
        clicked.push_back(n);
    };
    a->OnClick(a);
    sub->OnClick(sub);
    EXPECT_EQ(clicked, std::vector<TCustomQozData *>{m.a});

    // Shift and a left click toggle the folder and grey its entries.
    EXPECT_TRUE(sub->OnMouse(sub, mbLeft, mssShift, 0, 0));
    EXPECT_FALSE(m.sub->Active());
    EXPECT_TRUE(sub->OwnTextColor);
    EXPECT_TRUE(Entry(sub->ChildMenu(0))->OwnTextColor);
    EXPECT_EQ(m.t.main->updates, 0);
    EXPECT_TRUE(sub->OnMouse(sub, mbLeft, mssShift, 0, 0));
    EXPECT_TRUE(m.sub->Active());
    EXPECT_FALSE(Entry(sub->ChildMenu(0))->OwnTextColor);
    // A plain left click is left to the menu.
    EXPECT_FALSE(a->OnMouse(a, mbLeft, 0, 0, 0));

    TCustomQozData *right = nullptr;
    QPoint at;
    m.t.main->MenuEvents.OnPopupItemRightClick = [&](TExPopupMenu *, TExCustomMenuItem *e, int x,
                                                     int y, int shift, TCustomQozData *n) {
        EXPECT_EQ(e, a);
        EXPECT_EQ(shift, mssCtrl);
        at = {x, y};
        right = n;
    };
    EXPECT_TRUE(a->OnMouse(a, mbRight, mssCtrl, 7, 9));
    EXPECT_EQ(right, m.a);
    EXPECT_EQ(at, QPoint(7, 9));

    QString desc = QStringLiteral("d");
    m.t.main->MenuEvents.OnPopupItemDesc = [&](TCustomQozData *n, QString &text) {
        EXPECT_EQ(n, m.a);
        text += QStringLiteral("!");
    };
    a->OnItemDesc(a, desc);
    EXPECT_EQ(desc, QStringLiteral("d!"));
}

// ---------------------------------------------------------------- folder flags

TEST(FolderFlags, ShowInPopup)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("F"));
    TQozFolder *child = t.Folder(f, QStringLiteral("C"));
    EXPECT_TRUE(child->ShowInPopup());
    EXPECT_TRUE(child->CanTogglePopup());
    EXPECT_TRUE(t.main->ShowInPopup());
    EXPECT_FALSE(t.main->CanTogglePopup());

    f->SetShowInPopup(false);
    EXPECT_FALSE(f->ShowInPopup());
    EXPECT_FALSE(child->ShowInPopup());
    EXPECT_FALSE(child->CanTogglePopup());
    f->SetShowInPopup(true);
    EXPECT_TRUE(child->ShowInPopup());

    child->SetTemplate(true);
    EXPECT_FALSE(child->ShowInPopup());
    child->SetTemplate(false);

    // The trash does not hide its folders.
    TCustomQozFolder *trash = t.Trash();
    TQozFolder *inTrash = t.Folder(trash, QStringLiteral("T"));
    trash->SetShowInPopup(false);
    ASSERT_FALSE(trash->ShowInPopup());
    ASSERT_EQ(inTrash->ParentData(), trash);
    EXPECT_TRUE(trash->IsTrashFolder());
    EXPECT_FALSE(inTrash->IsTemplate());
    EXPECT_TRUE(inTrash->ShowInPopup());
}

TEST(FolderFlags, ShowInsertMenu)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("F"));
    TQozFolder *child = t.Folder(f, QStringLiteral("C"));
    TQozFolder *grandChild = t.Folder(child, QStringLiteral("G"));
    EXPECT_TRUE(f->ShowInsertMenu());
    f->SetHideInsertMenu(true);
    EXPECT_FALSE(f->ShowInsertMenu());
    EXPECT_TRUE(child->ShowInsertMenu());
    f->SetHideInsertMenu(false);

    f->SetShowInsertMenu(false);
    EXPECT_FALSE(child->ShowInsertMenu());
    EXPECT_FALSE(grandChild->ShowInsertMenu());
    t.file->readOnly = true;
    f->SetShowInsertMenu(true);
    EXPECT_TRUE(f->ShowInsertMenu());
    EXPECT_FALSE(child->ShowInsertMenu()) << "children that cannot change stay without";
}

// ---------------------------------------------------------------- toolbars

struct ToolbarTree {
    TreeFixture t;
    QString configPath;
    std::unique_ptr<TXMLConfigFile> config;
    TQozFolder *f;
    ToolbarTree()
    {
        configPath = t.temp.path() + QStringLiteral("/qozdesktop.xml");
        config = std::make_unique<TXMLConfigFile>(
            configPath, QStringLiteral("UTF-8"),
            QStringLiteral("<xml>\r<desktop>\r</desktop>\r</xml>"));
        t.main->desktop = config.get();
        f = t.Folder(t.file, QStringLiteral("Bar"));
        t.Phrase(f, QStringLiteral("one"));
        ShowFor(t);
    }
    ~ToolbarTree() { t.main->desktop = nullptr; }
    QString Node() const
    {
        return QStringLiteral("desktop/file_%1/folder_%2")
            .arg(MD5HexUtf8(t.file->location))
            .arg(f->ID());
    }
};

TEST(Toolbar, CreatePlacesAndStores)
{
    const TDesktopRect desk = DesktopRect();
    ASSERT_GT(desk.w, 100) << "the offscreen platform has a screen";
    struct Case {
        const char *name;
        int x, y, w;
        int ex, ey, ew;
    } cases[] = {
        {"inside the desktop", desk.x + 30, desk.y + 40, 250, desk.x + 30, desk.y + 40, 250},
        {"outside every monitor", desk.x - 5000, desk.y - 5000, 0, 0, 0, 400},
        {"right of the desktop", desk.x + desk.w + 10, desk.y + 5, 0, 0, 0, 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToolbarTree b;
        b.f->CreateToolbar(c.x, c.y, c.w);
        EXPECT_EQ(b.f->toolX, c.ex);
        EXPECT_EQ(b.f->toolY, c.ey);
        EXPECT_EQ(b.f->toolW, c.ew);
        ASSERT_NE(b.f->Toolbar(), nullptr);
        EXPECT_TRUE(b.f->ToolbarVisible());
        EXPECT_TRUE(b.f->Toolbar()->ToolbarMode);
        EXPECT_TRUE(b.f->Toolbar()->IsVisible());
        EXPECT_EQ(b.f->Toolbar()->Left(), c.ex);
        EXPECT_EQ(b.f->Toolbar()->ToolCaption, QStringLiteral("Bar"));
        EXPECT_EQ(b.f->Toolbar()->MaxPopupWidth(), c.ew);
        EXPECT_FALSE(b.f->Toolbar()->HideOnClick);
        EXPECT_EQ(Texts(b.f->Toolbar()->Items()), QStringList{"one"});
        EXPECT_EQ(b.t.main->toolbars, std::vector<TCustomQozFolder *>{b.f});

        const QString node = b.Node();
        EXPECT_EQ(b.config->SelectXPath(node + QStringLiteral("/x")), QString::number(c.ex));
        EXPECT_EQ(b.config->SelectXPath(node + QStringLiteral("/y")), QString::number(c.ey));
        EXPECT_EQ(b.config->SelectXPath(node + QStringLiteral("/w")), QString::number(c.ew));
        EXPECT_EQ(b.config->SelectXPath(node + QStringLiteral("/h")),
                  QString::number(Services().settings.MaxPopupItems));
        EXPECT_EQ(b.config->SelectXPath(node + QStringLiteral("/visible")), QStringLiteral("-1"));
        EXPECT_GT(b.t.main->desktopOptimized, 0);
        // Written to the desktop file.
        TXMLConfigFile reread(b.configPath, QStringLiteral("UTF-8"), QStringLiteral("<xml/>"));
        EXPECT_TRUE(reread.PathExists(node));
    }
}

TEST(Toolbar, CloseRemovesTheNode)
{
    struct Case {
        const char *name;
        bool byUser;
    } cases[] = {{"CloseToolbar", false}, {"closed by the user", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToolbarTree b;
        b.f->CreateToolbar(0, 0, 0);
        ASSERT_TRUE(b.config->PathExists(b.Node()));
        if (c.byUser)
            b.f->Toolbar()->HideMenu(hrUserClose);
        else
            b.f->CloseToolbar();
        EXPECT_EQ(b.f->Toolbar(), nullptr);
        EXPECT_FALSE(b.f->ToolbarVisible());
        EXPECT_FALSE(b.config->PathExists(b.Node()));
        EXPECT_TRUE(b.t.main->toolbars.empty());
        // Not shown again from the stored state.
        EXPECT_FALSE(b.f->LoadToolbarSettings());
    }
}

TEST(Toolbar, SettingsReadBack)
{
    ToolbarTree b;
    b.f->CreateToolbar(15, 25, 300);
    b.f->toolX = b.f->toolY = b.f->toolW = b.f->toolH = -7;
    EXPECT_TRUE(b.f->LoadToolbarSettings());
    EXPECT_EQ((std::vector<int>{b.f->toolX, b.f->toolY, b.f->toolW, b.f->toolH}),
              (std::vector<int>{15, 25, 300, Services().settings.MaxPopupItems}));
    // Another folder has no node: the defaults.
    TQozFolder *g = b.t.Folder(b.t.file, QStringLiteral("G"));
    EXPECT_FALSE(g->LoadToolbarSettings());
    EXPECT_EQ((std::vector<int>{g->toolX, g->toolY, g->toolW, g->toolH}),
              (std::vector<int>{0, 0, 400, Services().settings.MaxPopupItems}));
}

TEST(Toolbar, MovedAndHiddenTakePosition)
{
    ToolbarTree b;
    b.f->CreateToolbar(0, 0, 0);
    TExPopupMenu *bar = b.f->Toolbar();
    bar->MoveTo(50, 60);
    bar->MaxItems = 9;
    bar->OnToolbarMoved();
    EXPECT_EQ(b.f->toolX, 50);
    EXPECT_EQ(b.f->toolH, 9);
    EXPECT_EQ(b.config->SelectXPath(b.Node() + QStringLiteral("/x")), QStringLiteral("50"));
    bar->MoveTo(70, 80);
    bar->HideMenu(hrProgram);
    EXPECT_EQ(b.f->toolX, 70);
    EXPECT_EQ(b.f->Toolbar(), bar) << "only the user's close frees it";
    EXPECT_TRUE(b.f->ToolbarVisible());
}

TEST(Toolbar, RefreshDeferredWhileUpdating)
{
    ToolbarTree b;
    b.f->CreateToolbar(0, 0, 0);
    TQozPhrase *p = static_cast<TQozPhrase *>(b.f->FirstChild());
    b.t.main->BeginUpdate();
    p->SetDescription(QStringLiteral("renamed"));
    EXPECT_TRUE(b.f->needUpdate);
    EXPECT_EQ(Texts(b.f->Toolbar()->Items()), QStringList{"one"});
    b.t.main->EndUpdate();
    // The main file rebuilds pending toolbars after its update block.
    b.f->RefreshToolbar();
    EXPECT_EQ(Texts(b.f->Toolbar()->Items()), QStringList{"renamed"});
    // New entries show once the program visibility is brought up to date.
    b.f->needUpdate = false;
    b.t.Phrase(b.f, QStringLiteral("two"));
    ShowFor(b.t);
    EXPECT_FALSE(b.f->needUpdate);
    EXPECT_EQ(Texts(b.f->Toolbar()->Items()), (QStringList{"renamed", "two"}));
}

TEST(Toolbar, DeletedFoldersTakeTheirToolbarsAlong)
{
    ToolbarTree b;
    TQozFolder *sub = b.t.Folder(b.f, QStringLiteral("Sub"));
    b.t.Phrase(sub, QStringLiteral("s"));
    ShowFor(b.t);
    b.f->CreateToolbar(0, 0, 0);
    sub->CreateToolbar(5, 5, 0);
    ASSERT_EQ(b.t.main->toolbars.size(), 2u);
    b.f->DeleteChild(sub);
    EXPECT_EQ(b.t.main->toolbars, std::vector<TCustomQozFolder *>{b.f});
    EXPECT_EQ(Texts(b.f->Toolbar()->Items()), QStringList{"one"});
    b.t.file->DeleteChild(b.f);
    EXPECT_TRUE(b.t.main->toolbars.empty());
}

TEST(Toolbar, HiddenToolbarsWaitForFirstShow)
{
    ToolbarTree b;
    b.t.main->toolbarsVisible = false;
    b.f->CreateToolbar(0, 0, 0);
    EXPECT_FALSE(b.f->Toolbar()->IsVisible());
    EXPECT_TRUE(b.f->toolFirstShow);
}

TEST(Toolbar, FolderInTrashGetsNone)
{
    ToolbarTree b;
    TCustomQozFolder *trash = b.t.Trash();
    ASSERT_TRUE(b.f->MoveToTrash(true));
    ASSERT_TRUE(b.f->IsChildOf(trash));
    b.f->CreateToolbar(0, 0, 0);
    EXPECT_EQ(b.f->Toolbar(), nullptr);
}

TEST(Toolbar, SubMenuCaptionInToolbar)
{
    ToolbarTree b;
    TQozFolder *sub = b.t.Folder(b.f, QStringLiteral("Sub"));
    b.t.Phrase(sub, QStringLiteral("s"));
    ShowFor(b.t);
    b.f->CreateToolbar(0, 0, 0);
    TExPopupMenu *bar = b.f->Toolbar();
    TExMenuItem *subEntry = Entry(bar->Items().ChildMenu(1));
    ASSERT_NE(subEntry, nullptr);
    ASSERT_EQ(subEntry->StaticCount(), 1);
    EXPECT_EQ(Entry(subEntry->StaticItem(0))->MenuText(), QStringLiteral("text713"));
    bar->OnSubMenuPopup(subEntry);
    EXPECT_EQ(Entry(subEntry->StaticItem(0))->MenuText(), QStringLiteral("text712"));
}

TEST(Toolbar, DragEndMakesToolbarOfDroppedFolder)
{
    ToolbarTree b;
    TQozFolder *sub = b.t.Folder(b.f, QStringLiteral("Sub"));
    ShowFor(b.t);
    b.f->CreateToolbar(0, 0, 0);
    TExPopupMenu *bar = b.f->Toolbar();
    TExCustomMenuItem *subEntry = bar->Items().ChildMenu(1);
    ASSERT_EQ(subEntry->Data, sub);
    EXPECT_FALSE(bar->OnDragStart(subEntry));
    bar->OnDragEnd(subEntry, 1, 5, 6);
    ASSERT_NE(sub->Toolbar(), nullptr);
    EXPECT_EQ(sub->toolX, 5);
    EXPECT_EQ(bar->OnQuickSearchText(bar->Items().ChildMenu(0)), QString());
}

TEST(Toolbar, ReadFromXmlTakesDesktopState)
{
    ToolbarTree b;
    b.f->CreateToolbar(12, 13, 0);
    const QString xml = b.f->GenXMLNode(false);
    b.t.main->toolbars.clear();
    // The same folder read again from its element.
    b.f->showToolbar = false;
    b.f->OnDataTag(QStringLiteral("folder"), QString());
    EXPECT_TRUE(b.f->showToolbar);
    EXPECT_TRUE(b.f->needUpdate);
    EXPECT_EQ(b.t.main->toolbars, std::vector<TCustomQozFolder *>{b.f});
    EXPECT_FALSE(xml.isEmpty());
}

// ---------------------------------------------------------------- tree views

TEST(TreeViews, NodeForTreeAndParentNode)
{
    for (bool single : {true, false}) {
        SCOPED_TRACE(single ? "single tree" : "two trees");
        TreeFixture t(single);
        TQozFolder *f = t.Folder(t.file, QStringLiteral("F"));
        TQozPhrase *p = t.Phrase(f, QStringLiteral("P"));
        f->UpdateNodeVisibility(false);
        EXPECT_EQ(p->ParentTree(), t.main->ParentPhraseTree());
        EXPECT_EQ(f->NodeForTree(t.main->ParentPhraseTree()), f->TreeNode());
        test::MemoryTree other;
        EXPECT_EQ(f->NodeForTree(&other), nullptr);
        if (single) {
            EXPECT_EQ(f->NodeForTree(t.main->ParentDirTree()), f->TreeNode());
            EXPECT_EQ(p->ParentNode(), f->TreeNode());
        } else {
            EXPECT_EQ(f->NodeForTree(t.main->ParentDirTree()), f->DirTreeNode());
            EXPECT_EQ(p->NodeForTree(t.main->ParentDirTree()), nullptr);
            EXPECT_EQ(p->ParentNode(), nullptr);
        }
        EXPECT_EQ(t.main->ParentNode(), nullptr);
    }
}

TEST(TreeViews, ShowNodeAndResetChildNodes)
{
    TreeFixture t;
    TQozFolder *f = t.Folder(t.file, QStringLiteral("F"));
    TQozPhrase *p = t.Phrase(f, QStringLiteral("P"));
    ASSERT_NE(p->TreeNode(), nullptr);
    p->ShowNode(false);
    EXPECT_EQ(p->TreeNode(), nullptr);
    p->ShowNode(true);
    EXPECT_NE(p->TreeNode(), nullptr);
    p->ReCreateVisuals();
    EXPECT_NE(p->TreeNode(), nullptr);
    f->ResetChildNodes(true);
    EXPECT_EQ(p->TreeNode(), nullptr);
    EXPECT_TRUE(p->Visible());
}

} // namespace
} // namespace bvx
