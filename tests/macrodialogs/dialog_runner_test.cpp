// The dialogs as the program reaches them: the runner creates the row's
// frame from its slot, the installed host shows it, and the confirmed
// macro comes back as text.
#include "macrodialogs/datetime_frame.h"
#include "macrodialogs/frame_registration.h"
#include "macrodialogs/macro_insert_dialog.h"
#include "macros/macro_dialog_runner.h"
#include "macros/macro_table.h"
#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{
// Runs each modal host through Drive, which acts as the user.
struct TDriven {
    explicit TDriven(std::function<void(TMacroInsertDialog &)> Drive)
    {
        InstallMacroDialogs();
        SetModalRunner([Drive](QDialog &D) {
            D.show();
            auto *host = qobject_cast<TMacroInsertDialog *>(&D);
            if (host)
                Drive(*host);
            return D.result();
        });
    }
    ~TDriven() { SetModalRunner({}); }
};
} // namespace

TEST(MacroDialogRunner, DateMacroThroughItsDialog)
{
    TDriven driven([](TMacroInsertDialog &D) {
        auto *f = qobject_cast<TDateTimeForm *>(D.Frame());
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(D.dlgTopPanel->isVisible());
        f->FormatList->setCurrentRow(1);
        emit f->FormatList->itemClicked(f->FormatList->currentItem());
        D.dlgVarNameCombo->setText(QStringLiteral("Today"));
        D.OKBtn->click();
    });
    QString result;
    ASSERT_TRUE(ShowMacroDialog(11, true, false, result, 0, false, QString(), QString(), QString()));
    EXPECT_EQ(result, QStringLiteral("{#datetime -f dd.mm.yyyy -variablename Today}"));
}

TEST(MacroDialogRunner, EditingAnExistingMacroAndCancelling)
{
    QString seenFormat;
    TDriven driven([&](TMacroInsertDialog &D) {
        auto *f = qobject_cast<TDateTimeForm *>(D.Frame());
        ASSERT_NE(f, nullptr);
        seenFormat = f->GetParameters();
        D.CancelBtn->click();
    });
    QString result;
    EXPECT_FALSE(ShowMacroDialog(11, false, false, result, 0, false, QString(), QString(),
                                 QStringLiteral("-f yyyy -s 1D")));
    EXPECT_EQ(seenFormat, QStringLiteral("-f yyyy -s 1D"));
    EXPECT_TRUE(result.isEmpty());
}

TEST(MacroDialogRunner, SlotsHoldTheFramesBuiltHere)
{
    InstallMacroDialogs();
    std::unique_ptr<QWidget> f(CreateMacroFrame(11));
    EXPECT_NE(qobject_cast<TDateTimeForm *>(f.get()), nullptr);
    // A row whose frame is not built here gets none.
    EXPECT_EQ(CreateMacroFrame(134), nullptr);
}
