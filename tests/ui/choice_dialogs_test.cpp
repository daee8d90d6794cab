/*
 * Drives the choice and prompt dialogs with mouse and key events and checks which controls are
 * enabled or selected, what each dialog reports and where its controls sit. Expected positions are
 * built from S, which scales a distance given for 96 dpi, and Bottom, which gives the first row
 * below a widget. Two tests replace a static hook, ServerCheck or ShowInFileManager, and set it
 * again at the end, because the hook outlives the dialog.
 */
#include "ui/dialog_windows.h"
#include "ui/spin_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

int S(int Pixels, const QWidget *W)
{
    return ScaleFor96(Pixels, W);
}

// QRect::bottom() is the last row inside the widget, so one is added: a widget at y 10 with height
// 20 gives 30.
int Bottom(const QWidget *W)
{
    return W->geometry().bottom() + 1;
}

} // namespace

TEST(ChoiceDialogs, DropActionNothingAndForAllExcludeEachOther)
{
    TDDActDlg d;
    d.show();
    // The first visible choice is selected on show.
    EXPECT_TRUE(d.ContentBtn->isChecked());
    EXPECT_EQ(d.DDActIndex, 7);
    QTest::mouseClick(d.NoneLbl, Qt::LeftButton);
    EXPECT_TRUE(d.NoneBtn->isChecked());
    // 999 is reported for the nothing choice. It cannot apply to further drops, so SameActCheck is
    // disabled with it.
    EXPECT_EQ(d.DDActIndex, 999);
    EXPECT_FALSE(d.SameActCheck->isEnabled());
    QTest::mouseClick(d.LearnBtn, Qt::LeftButton);
    EXPECT_EQ(d.DDActIndex, 4);
    EXPECT_TRUE(d.SameActCheck->isEnabled());
    // A check box reacts only on its indicator and text, and its middle may lie beyond both. The
    // click is therefore placed near the left edge.
    const QPoint box(S(6, &d), d.SameActCheck->height() / 2);
    QTest::mouseClick(d.SameActCheck, Qt::LeftButton, {}, box);
    EXPECT_TRUE(d.SameActCheck->isChecked());
    EXPECT_FALSE(d.ThisCheck->isChecked());
    EXPECT_FALSE(d.NoneBtn->isEnabled());
    EXPECT_FALSE(d.NoneLbl->isEnabled());
    // The two checks are alternatives: choosing ThisCheck makes the nothing choice available
    // again.
    QTest::mouseClick(d.ThisCheck, Qt::LeftButton, {}, box);
    EXPECT_TRUE(d.NoneBtn->isEnabled());
    // Choices stack 10 below the label before them, the label 2 below its radio.
    EXPECT_EQ(d.EmbedBtn->y(), Bottom(d.ContentLbl) + S(10, &d));
    EXPECT_EQ(d.EmbedLbl->y(), d.EmbedBtn->y() + S(2, &d));
    EXPECT_EQ(d.height(), Bottom(d.OKBtn) + S(8, &d));
}

TEST(ChoiceDialogs, OpenChoiceEnablesOk)
{
    struct Case {
        const char *name;
        QStringList files;
        int mode; // 0 load, 1 import, 2 replace
        int line;
        bool ok;
    };
    const QStringList two{QStringLiteral("a.qzp"), QStringLiteral("b.qzp")};
    // Load needs no file, while import and replace need a line other than 0, the prompt. An empty
    // list is the exception for replace, where OK is enabled, but not for import.
    const Case cases[] = {
        {"load", two, 0, 0, true},
        {"replace, empty list", {}, 2, 0, true},
        {"import, empty list", {}, 1, 0, false},
        {"import, prompt line", two, 1, 0, false},
        {"import, a file", two, 1, 2, true},
        {"replace, prompt line", two, 2, 0, false},
        {"replace, a file", two, 2, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TOpenDialogEx d;
        d.FileCombo1->addItems(c.files);
        d.FileCombo2->addItems(c.files);
        d.show();
        QRadioButton *radio = c.mode == 0 ? d.OpenRd : c.mode == 1 ? d.ImportRd : d.ReplaceRd;
        QLabel *label = c.mode == 0 ? d.OpenLbl : c.mode == 1 ? d.ImportLbl : d.ReplaceLbl;
        // The label is clicked instead of the radio button, so the test also covers the label
        // passing the choice on.
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_TRUE(radio->isChecked());
        (c.mode == 2 ? d.FileCombo2 : d.FileCombo1)->setCurrentIndex(c.line);
        EXPECT_EQ(d.OKBtn->isEnabled(), c.ok);
    }
}

TEST(ChoiceDialogs, ServerCheckKeepsOkDisabled)
{
    std::function<void(const QString &, int, bool)> pending;
    int started = 0, stopped = 0;
    QString asked;
    // The hook keeps the completion callback in pending instead of calling it, so the test decides
    // when the answer arrives and can look at the dialog while the check is running. The function
    // it returns is the one that stops the check.
    TServerSelectDlg::ServerCheck() = [&](const QString &a, int,
                                          std::function<void(const QString &, int, bool)> done) {
        ++started;
        asked = a;
        pending = std::move(done);
        return std::function<void()>([&] { ++stopped; });
    };
    TServerSelectDlg d;
    d.show();
    QTest::keyClicks(d.IPEdit, QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(d.ManualRadio->isChecked());
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(d.OKBtn->isEnabled());
    EXPECT_TRUE(d.CheckRunning());
    EXPECT_EQ(asked, QStringLiteral("10.0.0.5"));
    // A failed answer leaves the dialog open, marks the address red and enables OK for another
    // try, which starts a second check.
    pending(QString(), 0, false); // nobody answered
    EXPECT_TRUE(d.OKBtn->isEnabled());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.IPEdit->palette().color(QPalette::Text), QColor(Qt::red));
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    EXPECT_EQ(started, 2);
    // The server is built from the answer, not from the typed text: the address differs from the
    // one entered, and the port is joined on with a colon.
    pending(QStringLiteral("10.0.0.7"), 1099, true);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), mrOk);
    EXPECT_EQ(d.Server(), QStringLiteral("10.0.0.7:1099"));
    // A short address gives no server.
    d.IPEdit->setText(QStringLiteral("1.2.3"));
    EXPECT_EQ(d.Server(), QString());
    // The hook is static and its lambda refers to locals of this test, so it has to be cleared
    // before they go out of scope.
    TServerSelectDlg::ServerCheck() = nullptr;
}

TEST(ChoiceDialogs, FailedSaveOpensTheFolderOfAMissingFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("phrases.qzp"));
    // The temporary QFile closes at the end of this statement and leaves an empty file; only its
    // existence matters.
    QFile(existing).open(QIODevice::WriteOnly);
    QStringList shown;
    auto saved = TFailedSaveDlg::ShowInFileManager();
    TFailedSaveDlg::ShowInFileManager() = [&](const QString &p, bool select) {
        shown << (select ? QStringLiteral("select:") : QStringLiteral("open:")) + p;
    };
    for (const QString &file : {existing, dir.filePath(QStringLiteral("gone.qzp"))}) {
        TFailedSaveDlg d;
        d.FileName = file;
        d.show();
        QTest::mouseClick(d.BrowseLbl, Qt::LeftButton);
        EXPECT_EQ(d.Lbl1->y(), Bottom(d.MsgLbl) + S(18, &d));
        EXPECT_EQ(d.Rad2->y(), Bottom(d.RetryRadio) + S(6, &d));
        EXPECT_EQ(d.OKBtn->y(), Bottom(d.Rad2) + S(24, &d));
        QTest::mouseClick(d.Rad2, Qt::LeftButton);
        EXPECT_EQ(d.GetActionIndex(), 1);
    }
    TFailedSaveDlg::ShowInFileManager() = saved;
    // An existing file is handed on to be selected in its folder. For a missing one the folder
    // itself is opened, with nothing selected.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("select:") + existing,
                                  QStringLiteral("open:") + QDir(dir.path()).absolutePath()}));
}

TEST(ChoiceDialogs, MultipleItemsLayout)
{
    for (bool withChecks : {false, true}) {
        TMultAppsEditDlg d;
        // Visibility is set before the dialog is shown, and the OK button must then follow the
        // lowest control that is visible.
        d.SubItemsCheck->setHidden(!withChecks);
        d.SubFoldersCheck->setHidden(!withChecks);
        d.show();
        const QWidget *lowest = withChecks ? static_cast<QWidget *>(d.SubFoldersCheck)
                                           : static_cast<QWidget *>(d.ChangesRadio);
        EXPECT_EQ(d.OKBtn->y(), Bottom(lowest) + S(12, &d)) << withChecks;
        EXPECT_EQ(d.GetCheckedOption(), 1);
    }
}

TEST(ChoiceDialogs, InputPromptWrapsAndRewraps)
{
    TInputExDlg d;
    d.PromtLbl->setText(QString(QStringLiteral("a prompt that goes on ")).repeated(12));
    d.show();
    const int narrowHeight = d.height();
    // Equal limits fix the height, so only the width can be changed by hand and the height follows
    // from the wrapped prompt.
    EXPECT_EQ(d.minimumHeight(), d.maximumHeight());
    EXPECT_EQ(d.Edit->y(), Bottom(d.PromtLbl) + S(8, &d));
    EXPECT_EQ(d.OKBtn->y(), Bottom(d.Edit) + S(18, &d));
    // At twice the width the prompt needs fewer lines, so the dialog has to shrink although this
    // call asks for the old height.
    d.resize(d.width() * 2, d.height());
    EXPECT_LT(d.height(), narrowHeight);
    EXPECT_EQ(d.height(), Bottom(d.OKBtn) + S(8, &d));
}

TEST(ChoiceDialogs, PrefixCharactersToggles)
{
    TCharsSelectDlg d;
    // Tab and carriage return become toggles and only the visible characters go into the edit.
    // GetChars puts the two in front again, tab first.
    d.SetChars(QStringLiteral("\t\r#"));
    EXPECT_TRUE(d.TabOn());
    EXPECT_TRUE(d.EnterOn());
    EXPECT_EQ(d.CharsEdit->text(), QStringLiteral("#"));
    EXPECT_EQ(d.GetChars(), QStringLiteral("\t\r#"));
    d.show();
    d.CharsEdit->setFocus();
    // In this edit Return and Tab flip their toggles, here from on to off, instead of closing the
    // dialog or moving the focus. Return with Ctrl accepts the dialog.
    QTest::keyClick(d.CharsEdit, Qt::Key_Return);
    QTest::keyClick(d.CharsEdit, Qt::Key_Tab);
    // Moving the cursor to the end without selecting makes the typed character append to the #
    // rather than replace it.
    d.CharsEdit->end(false);
    QTest::keyClicks(d.CharsEdit, QStringLiteral("!"));
    EXPECT_FALSE(d.EnterOn());
    EXPECT_FALSE(d.TabOn());
    EXPECT_EQ(d.focusWidget(), d.CharsEdit);
    EXPECT_EQ(d.GetChars(), QStringLiteral("#!"));
    QTest::keyClick(d.CharsEdit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(d.result(), mrOk);
}
