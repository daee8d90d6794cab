// The program's questions open as real windows once the main window is up,
// and answer Cancel again when it is gone.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/window_home.h"

#include "dialogs/data_select.h"
#include "macros/macro_dispatch.h"
#include "ui/input_dialogs.h"
#include "ui/input_windows.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Shows each modal window as the user meets it and lets Act play the user.
struct ShownModal {
    QStringList Kinds;
    std::function<int(QDialog &)> Act;
    explicit ShownModal(std::function<int(QDialog &)> act) : Act(std::move(act))
    {
        SetModalRunner([this](QDialog &d) {
            Kinds << d.objectName();
            d.show();
            QTest::qWaitForWindowExposed(&d);
            const int r = Act(d);
            d.hide();
            return r;
        });
    }
    ~ShownModal() { SetModalRunner({}); }
};

} // namespace

TEST(DialogRegistry, QuestionsOpenAsWindowsWhileTheProgramRuns)
{
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    bool forAll = true;
    {
        ShownModal none([](QDialog &) { return int(mrOk); });
        EXPECT_EQ(ShowFailedSaveDlg(QStringLiteral("/tmp/x.qzp")), -1);
        EXPECT_TRUE(none.Kinds.isEmpty());
    }
    auto wnd = std::make_unique<TqozMWnd4>(home.Options());
    wnd->AskUser = [](const QString &) { return false; };
    wnd->ShowMessage = [](const QString &) {};
    wnd->FormCreate();
    wnd->WMWindowReady();

    QString shot = QDir(home.Home.path()).filePath(QStringLiteral("failed_save.png"));
    ShownModal modal([&](QDialog &d) {
        if (auto *f = qobject_cast<TFailedSaveDlg *>(&d)) {
            f->grab().save(shot);
            EXPECT_TRUE(f->MsgLbl->text().contains(QStringLiteral("x.qzp")));
            QTest::mouseClick(f->Rad2, Qt::LeftButton);
            QTest::mouseClick(f->OKBtn, Qt::LeftButton);
            return d.result();
        }
        if (auto *a = qobject_cast<TDDActDlg *>(&d)) {
            EXPECT_TRUE(a->ContentBtn->isChecked());
            QTest::mouseClick(a->ImportLbl, Qt::LeftButton);
            QTest::mouseClick(a->OKBtn, Qt::LeftButton);
            return d.result();
        }
        return int(mrCancel);
    });
    EXPECT_EQ(ShowFailedSaveDlg(QStringLiteral("/tmp/x.qzp")), 1);
    EXPECT_EQ(ShowDropActionDlg(QStringLiteral("/tmp/notes.txt"), 1, true, true, true, true, true,
                                false, false, false, forAll),
              3);
    EXPECT_FALSE(forAll);
    EXPECT_EQ(modal.Kinds, (QStringList{QStringLiteral("FailedSaveDlg"), QStringLiteral("DDActDlg")}));
    // An input window tests its kind through the macro engine.
    std::unique_ptr<TInputForm> input = WindowFactory().Create<TInputForm>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(InputFormHooks().TestInput(QStringLiteral("12"), QStringLiteral("numbers"), true),
              QStringLiteral("12"));
    input.reset();
    // Macro windows are placed by the window placement, the picker draws
    // the trees' pictures.
    EXPECT_TRUE(MacroDispatchHooks().CaretRect && MacroDispatchHooks().TrayRect);
    EXPECT_TRUE(DataSelectImages());
    wnd.reset();
    EXPECT_EQ(WindowFactory().Create<TFailedSaveDlg>(), nullptr);
    EXPECT_FALSE(MacroDispatchHooks().CaretRect || DataSelectImages());
    Log.SetActive(false);
}
