// The question at the unload of a phrase file: its boxes and their spacing.
#include "mainwindow/files/unload_dialog.h"

#include "ui/dialog_windows.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

TEST(UnloadDialog, BackupsGoOnlyWithTheFileAndTheBoxesFollowTheMessage)
{
    TUnloadDlg dlg;
    dlg.MessageLbl->setText(QStringLiteral("Unload \"Letters\"?\nIts phrases stay in the file."));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_TRUE(dlg.NoBtn->isDefault()) << "keeping the file is the default";
    // The backups box is usable only while the file is deleted, whatever its state.
    EXPECT_FALSE(dlg.DelBackupCheck->isEnabled());
    QTest::mouseClick(dlg.DelFileCheck, Qt::LeftButton, {},
                      QPoint(6, dlg.DelFileCheck->height() / 2));
    ASSERT_TRUE(dlg.DelFileCheck->isChecked());
    EXPECT_TRUE(dlg.DelBackupCheck->isEnabled());
    QTest::mouseClick(dlg.DelBackupCheck, Qt::LeftButton, {},
                      QPoint(6, dlg.DelBackupCheck->height() / 2));
    ASSERT_TRUE(dlg.DelBackupCheck->isChecked());
    QTest::mouseClick(dlg.DelFileCheck, Qt::LeftButton, {},
                      QPoint(6, dlg.DelFileCheck->height() / 2));
    EXPECT_FALSE(dlg.DelBackupCheck->isEnabled());
    // 18 pixels under the message, 8 between the boxes, the buttons and 24
    // pixels below the last box.
    const int gap18 = ScaleFor96(18, &dlg), gap8 = ScaleFor96(8, &dlg),
              gap24 = ScaleFor96(24, &dlg);
    EXPECT_EQ(dlg.DelFileCheck->y() - (dlg.MessageLbl->geometry().bottom() + 1), gap18);
    EXPECT_EQ(dlg.DelBackupCheck->y() - (dlg.DelFileCheck->geometry().bottom() + 1), gap8);
    EXPECT_EQ(dlg.height(),
              dlg.DelBackupCheck->geometry().bottom() + 1 + dlg.YesBtn->height() + gap24);
    EXPECT_GT(dlg.YesBtn->y(), dlg.DelBackupCheck->geometry().bottom());
    EXPECT_GE(dlg.MessageLbl->height(), 2 * dlg.fontMetrics().height())
        << "both lines of the message show";
    dlg.grab().save(qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) +
                    QStringLiteral("/bvx_unload_dialog.png"));
    QTest::mouseClick(dlg.YesBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}
