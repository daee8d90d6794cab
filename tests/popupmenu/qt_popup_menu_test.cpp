// Pop-up menus and floating toolbars of folders in real Qt windows.

#include "foundation/xml_config_file.h"
#include "phrasedata/test_doubles.h"
#include "popupmenu/qt_popup_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace bvx {
namespace {

using test::TreeFixture;

// A tree with a folder of two phrases and a subfolder, shown for one program,
// and the Qt windows installed.
struct QtMenus {
    TreeFixture t;
    TQozFolder *root, *sub;
    TQozPhrase *a, *b;
    QString configPath;
    std::unique_ptr<TXMLConfigFile> config;
    QtMenus()
    {
        InstallQtPopupMenus();
        SetMenuColumnLayout(6);
        root = t.Folder(t.file, QStringLiteral("Root"));
        a = t.Phrase(root, QStringLiteral("Alpha"));
        a->SetTmpAutotext(QStringLiteral("al"));
        sub = t.Folder(root, QStringLiteral("Sub"));
        b = t.Phrase(sub, QStringLiteral("Beta"));
        t.main->UpdateAppVisibility(QStringLiteral("/usr/bin/editor"), QStringLiteral("doc"));
        configPath = t.temp.path() + QStringLiteral("/qozdesktop.xml");
        config = std::make_unique<TXMLConfigFile>(configPath, QStringLiteral("UTF-8"),
                                                  QStringLiteral("<xml>\r<desktop>\r</desktop>\r</xml>"));
        t.main->desktop = config.get();
    }
    ~QtMenus()
    {
        t.main->desktop = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString Node(TCustomQozFolder *f) const
    {
        return QStringLiteral("desktop/file_%1/folder_%2").arg(MD5Hex(t.file->location)).arg(f->ID());
    }
};

// The root folder's menu shown in a QMenu, with the reason it hid.
struct ShownPopup {
    TQtPopupMenu popup;
    int hidden = -1;
    QMenu *menu = nullptr;
    explicit ShownPopup(QtMenus &m)
    {
        popup.OnHide = [this](int reason) { hidden = reason; };
        m.root->ShowPopupMenu(40, 50, &popup, 0, QString(), QString(), false);
        menu = qobject_cast<QMenu *>(popup.Window());
    }
};

QStringList ActionTexts(const QMenu *m)
{
    QStringList r;
    for (QAction *a : m->actions())
        r << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return r;
}

TEST(QtPopup, FolderMenuInAQMenu)
{
    QtMenus m;
    TQtPopupMenu popup;
    m.root->ShowPopupMenu(40, 50, &popup, 0, QString(), QString(), true);
    auto *menu = qobject_cast<QMenu *>(popup.Window());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(ActionTexts(menu), (QStringList{"Alpha\t[al]", "Sub", "text713"}));
    QAction *subAction = menu->actions().at(1);
    ASSERT_NE(subAction->menu(), nullptr);
    EXPECT_EQ(ActionTexts(subAction->menu()), (QStringList{"Beta", "text713"}));
}

TEST(QtPopup, ClicksReachTheMainFile)
{
    struct Case {
        const char *name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        bool click, rightClick, stillOpen;
    } cases[] = {
        {"left click runs the entry", Qt::LeftButton, Qt::NoModifier, true, false, false},
        {"right click asks the main file", Qt::RightButton, Qt::NoModifier, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QtMenus m;
        std::vector<TCustomQozData *> clicks, rights;
        m.t.main->MenuEvents.OnPopupItemClick = [&](TExPopupMenu *, TCustomQozData *n,
                                                    TExCustomMenuItem *) { clicks.push_back(n); };
        m.t.main->MenuEvents.OnPopupItemRightClick =
            [&](TExPopupMenu *, TExCustomMenuItem *, int, int, int, TCustomQozData *n) {
                rights.push_back(n);
            };
        ShownPopup shown(m);
        QMenu *menu = shown.menu;
        ASSERT_NE(menu, nullptr);
        QAction *alpha = menu->actions().at(0);
        QTest::mouseClick(menu, c.button, c.mods, menu->actionGeometry(alpha).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, c.click ? std::vector<TCustomQozData *>{m.a}
                                  : std::vector<TCustomQozData *>{});
        EXPECT_EQ(rights, c.rightClick ? std::vector<TCustomQozData *>{m.a}
                                       : std::vector<TCustomQozData *>{});
        EXPECT_EQ(menu->isVisible(), c.stillOpen);
        if (!c.stillOpen) {
            EXPECT_GE(shown.hidden, 0);
        }
    }
}

TEST(QtPopup, ShiftClickTogglesFolder)
{
    QtMenus m;
    TQtPopupMenu popup;
    m.root->ShowPopupMenu(40, 50, &popup, 0, QString(), QString(), false);
    auto *menu = qobject_cast<QMenu *>(popup.Window());
    ASSERT_NE(menu, nullptr);
    QAction *subAction = menu->actions().at(1);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::ShiftModifier, menu->actionGeometry(subAction).center());
    EXPECT_FALSE(m.sub->Active());
    EXPECT_TRUE(static_cast<TExMenuItem *>(popup.Items().ChildMenu(1))->OwnTextColor);
}

// Keys passed to the open menu (as the caret pop-up forwards them) and keys
// typed into its window move the same selection, open and close sub-menu
// windows and run entries.
TEST(QtPopup, KeysDriveTheOpenMenuWindows)
{
    for (bool typedIntoWindow : {false, true}) {
        SCOPED_TRACE(typedIntoWindow ? "typed into the window" : "passed with DoKey");
        QtMenus m;
        std::vector<TCustomQozData *> clicks;
        m.t.main->MenuEvents.OnPopupItemClick = [&](TExPopupMenu *, TCustomQozData *n,
                                                    TExCustomMenuItem *) { clicks.push_back(n); };
        ShownPopup shown(m);
        TQtPopupMenu &popup = shown.popup;
        QMenu *menu = shown.menu;
        ASSERT_NE(menu, nullptr);
        auto key = [&](Qt::Key qt, uint16_t vk) {
            QWidget *target = QApplication::activePopupWidget();
            if (typedIntoWindow && target)
                QTest::keyClick(target, qt);
            else {
                popup.DoKey(vk, 0, true);
                popup.DoKey(vk, 0, false);
            }
            QCoreApplication::processEvents();
        };
        key(Qt::Key_Down, 40);
        key(Qt::Key_Down, 40);
        QAction *subAction = menu->actions().at(1);
        EXPECT_EQ(menu->activeAction(), subAction);
        EXPECT_EQ(popup.SelectedItem(), popup.Items().ChildMenu(1));
        key(Qt::Key_Right, 39);
        QMenu *subMenu = subAction->menu();
        ASSERT_NE(subMenu, nullptr);
        EXPECT_TRUE(subMenu->isVisible());
        ASSERT_EQ(popup.CurrentMenu(), popup.Items().ChildMenu(1));
        EXPECT_EQ(subMenu->activeAction(), subMenu->actions().at(0)); // Beta preselected
        key(Qt::Key_Left, 37);
        EXPECT_FALSE(subMenu->isVisible());
        EXPECT_EQ(popup.CurrentMenu(), &popup.Items());
        EXPECT_TRUE(menu->isVisible());
        key(Qt::Key_Right, 39);
        key(Qt::Key_Return, 13);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, std::vector<TCustomQozData *>{m.b});
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(shown.hidden, hrClick);
    }
}

TEST(QtPopup, EscapeClosesTheWholeMenu)
{
    QtMenus m;
    ShownPopup shown(m);
    QMenu *menu = shown.menu;
    ASSERT_NE(menu, nullptr);
    for (uint16_t vk : {40, 40, 39, 27}) {
        shown.popup.DoKey(vk, 0, true);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(menu->actions().at(1)->menu()->isVisible());
    EXPECT_EQ(shown.hidden, hrUserClose);
    EXPECT_EQ(shown.popup.CurrentMenu(), nullptr);
}

TEST(QtToolbar, CreateShowsAToolWindow)
{
    QtMenus m;
    m.root->CreateToolbar(30, 40, 220);
    auto *bar = static_cast<TQtPopupMenu *>(m.root->Toolbar());
    ASSERT_NE(bar, nullptr);
    QWidget *w = bar->Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Root"));
    EXPECT_EQ(w->pos(), QPoint(30, 40));
    EXPECT_EQ(w->maximumWidth(), 220);
    QStringList texts;
    for (QToolButton *b : w->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{"Alpha\t[al]", "Sub", "text713"}));
    EXPECT_EQ(m.t.main->toolbars, std::vector<TCustomQozFolder *>{m.root});

    // A renamed phrase shows in the toolbar.
    m.a->SetDescription(QStringLiteral("Alpha 2"));
    texts.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QToolButton *b : bar->Window()->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        texts << b->text();
    EXPECT_EQ(texts.value(0), QStringLiteral("Alpha 2\t[al]"));
}

TEST(QtToolbar, UserCloseRemovesDesktopNode)
{
    struct Case {
        const char *name;
        bool allowed;
    } cases[] = {{"closed", true}, {"the main file refuses", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QtMenus m;
        m.t.main->MenuEvents.OnToolbarCanClose = [&](TCustomQozFolder *f) {
            EXPECT_EQ(f, m.root);
            return c.allowed;
        };
        m.root->CreateToolbar(10, 10, 0);
        const QString node = m.Node(m.root);
        ASSERT_TRUE(m.config->PathExists(node));
        QWidget *w = static_cast<TQtPopupMenu *>(m.root->Toolbar())->Window();
        ASSERT_NE(w, nullptr);
        w->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m.root->Toolbar() != nullptr, !c.allowed);
        EXPECT_EQ(m.root->ToolbarVisible(), !c.allowed);
        EXPECT_EQ(m.config->PathExists(node), !c.allowed);
        TXMLConfigFile reread(m.configPath, QStringLiteral("UTF-8"), QStringLiteral("<xml/>"));
        EXPECT_EQ(reread.PathExists(node), !c.allowed);
    }
}

TEST(QtToolbar, DeletedFolderClosesItsWindow)
{
    QtMenus m;
    m.sub->CreateToolbar(10, 10, 0);
    QPointer<QWidget> w = static_cast<TQtPopupMenu *>(m.sub->Toolbar())->Window();
    ASSERT_TRUE(w);
    m.root->DeleteChild(m.sub);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_TRUE(m.t.main->toolbars.empty());
}

TEST(QtToolbar, MovedByTheUserIsStored)
{
    QtMenus m;
    m.root->CreateToolbar(10, 10, 0);
    QWidget *w = static_cast<TQtPopupMenu *>(m.root->Toolbar())->Window();
    ASSERT_NE(w, nullptr);
    w->move(120, 130);
    QCoreApplication::processEvents();
    EXPECT_EQ(m.root->toolX, 120);
    EXPECT_EQ(m.root->toolY, 130);
    EXPECT_EQ(m.config->SelectXPath(m.Node(m.root) + QStringLiteral("/x")), QStringLiteral("120"));
    EXPECT_EQ(w->pos(), QPoint(120, 130));
}

TEST(QtToolbar, SubMenuPopupRenamesLastStaticEntry)
{
    QtMenus m;
    m.root->CreateToolbar(10, 10, 0);
    QWidget *w = static_cast<TQtPopupMenu *>(m.root->Toolbar())->Window();
    ASSERT_NE(w, nullptr);
    QToolButton *subButton = nullptr;
    for (QToolButton *b : w->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (b->text() == QStringLiteral("Sub"))
            subButton = b;
    ASSERT_NE(subButton, nullptr);
    ASSERT_NE(subButton->menu(), nullptr);
    emit subButton->menu()->aboutToShow();
    auto *subEntry = static_cast<TExMenuItem *>(m.root->Toolbar()->Items().ChildMenu(1));
    EXPECT_EQ(static_cast<TExMenuItem *>(subEntry->StaticItem(0))->MenuText(), QStringLiteral("text712"));
}

TEST(QtColours, MenuColourValues)
{
    const QPalette menu = QApplication::palette("QMenu");
    EXPECT_EQ(MenuQColor(clMenuColor), menu.color(QPalette::Window));
    EXPECT_EQ(MenuQColor(clGrayTextColor), menu.color(QPalette::Disabled, QPalette::Text));
    EXPECT_EQ(MenuQColor(0x332211), QColor(0x11, 0x22, 0x33));
}

} // namespace
} // namespace bvx
