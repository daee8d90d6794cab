// Owner window of modal dialogs.

#include "foundation/modal_form.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace bvx;

namespace {

TEST(ModalForm, OwnerIsTheActiveUsableWindowOnly)
{
    QWidget main;
    main.show();
    QApplication::setActiveWindow(&main);
    QApplication::processEvents();
    struct Case {
        const char *name;
        std::function<void()> prepare;
        bool owned;
    };
    const Case cases[] = {
        {"visible and enabled", [&] { main.setEnabled(true); }, true},
        {"disabled", [&] { main.setEnabled(false); }, false},
        {"hidden", [&] { main.setEnabled(true), main.hide(); }, false},
    };
    for (const Case &c : cases) {
        c.prepare();
        QApplication::processEvents();
        if (QApplication::activeWindow() != &main && c.owned)
            GTEST_SKIP() << "the platform has no active window";
        TModalForm f;
        EXPECT_EQ(f.parentWidget() == &main, c.owned) << c.name;
        EXPECT_TRUE(f.isModal());
    }
    QWidget other;
    TModalForm explicitParent(&other);
    EXPECT_EQ(explicitParent.parentWidget(), &other);
}

} // namespace
