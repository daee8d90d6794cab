// Menu windows on the X display: a typing-mode pop-up over a target
// application leaves it the keyboard focus while keys reach the menu
// through DoKey and DoChar; a sub-level and a quick search as the user sees them.

#include "expansion/keybd.h"
#include "popupmenu/menu_window.h"
#include "popupmenu/qt_popup_menu.h"
#include "tools/text_target_client.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace bvx::test {
namespace {

TExMenuItem *Add(TExMenuItem *parent, const QString &text, std::vector<QString> *clicked)
{
    auto item = std::make_unique<TExMenuItem>();
    item->SetMenuText(text);
    item->OnClick = [clicked](TExCustomMenuItem *i) {
        clicked->push_back(static_cast<TExMenuItem *>(i)->MenuText());
    };
    return static_cast<TExMenuItem *>(parent->InsertLast(std::move(item)));
}

void Screenshot(const QString &name)
{
    const char *dir = getenv("BVX_SCREENSHOT_DIR");
    if (!dir)
        return;
    // The whole screen, as the user sees it.
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) + u'/' + name);
}

TEST(PopupOnDisplay, TypingModeLeavesTheTargetItsFocus)
{
    TTextTarget target{QStringLiteral(BVX_TEXT_TARGET)};
    ASSERT_NE(target.Window(), 0u) << "target did not start";
    ASSERT_TRUE(ForceForegroundWindow(target.Window(), true));
    ASSERT_TRUE(target.Focus(false));
    const TWnd focusBefore = GetFocusWindowOf(target.Window());
    ASSERT_TRUE(target.Wait([&] { return FindActiveTopWindow(0) == target.Window(); }));

    std::vector<QString> clicked;
    TQtPopupMenu popup;
    popup.QuickSearchCount = 0;
    popup.QuickSearchMustStart = false;
    TExMenuItem &root = popup.Items();
    Add(&root, QStringLiteral("alpha"), &clicked);
    TExMenuItem *folder = Add(&root, QStringLiteral("beta folder"), &clicked);
    Add(folder, QStringLiteral("inner one"), &clicked);
    Add(folder, QStringLiteral("inner two"), &clicked);
    Add(&root, QStringLiteral("gamma"), &clicked);
    Add(&root, QStringLiteral("delta"), &clicked);
    popup.Popup(200, 150, 1, 0);
    TExForm *form = popup.FormOf(&root);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_TRUE(form->windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowDoesNotAcceptFocus);

    // Keys from the hook: Down twice, Right opens the folder's window.
    for (uint16_t vk : {40, 40, 39}) {
        popup.DoKey(vk, 0, true);
        popup.DoKey(vk, 0, false);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(popup.CurrentMenu(), folder);
    TExForm *subForm = popup.FormOf(folder);
    ASSERT_NE(subForm, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(subForm));
    QTest::qWait(100);
    Screenshot(QStringLiteral("popup_sub_level.png"));
    EXPECT_EQ(GetFocusWindowOf(target.Window()), focusBefore);
    EXPECT_EQ(FindActiveTopWindow(0), target.Window());

    // Back to the root, typed characters search it.
    popup.DoKey(37, 0, true);
    QCoreApplication::processEvents();
    for (QChar c : QStringLiteral("mm"))
        popup.CurrentMenu()->DoChar(c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.QuickEditMatchText() == QStringLiteral("mm"); }));
    QTest::qWait(100);
    Screenshot(QStringLiteral("popup_quick_search.png"));
    QStringList shown;
    for (const TMenuRow &r : popup.LayoutOf(&root)->Rows)
        shown << static_cast<TExMenuItem *>(r.Item)->MenuText();
    EXPECT_EQ(shown, QStringList{"gamma"});
    popup.DoKey(13, 0, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, std::vector<QString>{"gamma"});
    EXPECT_FALSE(popup.IsVisible());

    // The target kept the focus and received none of these keys.
    ASSERT_TRUE(target.Get());
    EXPECT_EQ(target.Line(), QString());
    EXPECT_EQ(GetFocusWindowOf(target.Window()), focusBefore);
}

} // namespace
} // namespace bvx::test
