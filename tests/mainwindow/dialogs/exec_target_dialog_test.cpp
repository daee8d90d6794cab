// The output-target dialog as the user meets it (offscreen): a stored target
// chooses its program and window title, a typed program name keeps only the
// characters a file name may hold, and the file and mail targets show their
// parameter line alone.
#include "mainwindow/dialogs/exec_target_dialog.h"

#include "foundation/system_versions.h"
#include "ui/language.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// Two programs with windows on the desktop.
void Desktop(TExecTargetDlg &Dlg, int *Listings = nullptr)
{
    // Entries have the form program=title. Listings is captured as a pointer, so the counter must
    // live as long as the dialog may ask for windows; null means that nobody counts.
    Dlg.ListWindows = [Listings](QStringList &List) {
        if (Listings)
            ++*Listings;
        List = {QStringLiteral("/usr/bin/gedit=Notes - gedit"), QStringLiteral("/usr/bin/xterm=shell")};
    };
    Dlg.ListTitles = [](QStringList &List, const QString &Filter) {
        // One title is padded with spaces and one occurs twice on purpose: this list passes them
        // on as they are, so trimming and removing duplicates is left to the dialog.
        const QStringList all = {QStringLiteral("/usr/bin/gedit=Notes - gedit"),
                                 QStringLiteral("/usr/bin/gedit=  Todo - gedit  "),
                                 QStringLiteral("/usr/bin/xterm=shell"), QStringLiteral("/usr/bin/xterm=shell")};
        for (const QString &w : all)
            if (Filter.isEmpty() || w.section(u'=', 0, 0).contains(Filter))
                List << w.section(u'=', 1);
    };
}

// Separators are entries too and appear here as "-", so a comparison also fixes where they stand.
QStringList Items(const QComboBox *Combo)
{
    QStringList l;
    for (int i = 0; i < Combo->count(); ++i)
        l << Combo->itemText(i);
    return l;
}

// The expected labels come from the same kind of lookup as a translated interface uses, with the
// English text as fallback, and aren't fixed strings in the checks.
QString AnyWindow() { return AppTextOr(2890, "Any window"); }
QString CurrentApp() { return AppTextOr(2882, "Current application"); }
QString OtherApp() { return AppTextOr(2883, "Other application..."); }

QString Shot(const char *Name)
{
    // Name has to begin with a slash because it is simply appended: without the variable
    // "/bvx_exec_target_apps.png" becomes "/tmp/bvx_exec_target_apps.png".
    return qEnvironmentVariable("BVX_SCREENSHOT_DIR", QStringLiteral("/tmp")) + QLatin1String(Name);
}

} // namespace

// The parameters of target 2 read program|title. A star as title means any window, and an empty
// program means the current application. Each case puts such a string in, checks what both lists
// show and reads it back; "GEDIT" finds the listed program regardless of case and returns as
// "gedit".
TEST(ExecTargetDialog, AStoredTargetChoosesItsProgramAndWindow)
{
    struct Case {
        const char *name;
        int target;
        QString params;
        QString app;        // the application entry shown
        QString title;      // the title shown
        QString readBack;
        QStringList apps;   // every entry of the application list
    };
    const QString any = AnyWindow(), current = CurrentApp(), gedit = GetAppDisplayName(QStringLiteral("/usr/bin/gedit"));
    // The other tests rely on these positions: 0 current application, 1 separator, 2 gedit, 3
    // xterm, 4 separator, 5 other application. A program that isn't running, such as kate, goes in
    // at 4 and pushes the last two down.
    const QStringList listed = {current, QStringLiteral("-"), gedit,
                                GetAppDisplayName(QStringLiteral("/usr/bin/xterm")), QStringLiteral("-"), OtherApp()};
    const std::vector<Case> cases{
        {"a running program, any window", 2, QStringLiteral("gedit|*"), gedit, any,
         QStringLiteral("gedit|*"), listed},
        {"a program not running is added before the last separator", 2, QStringLiteral("kate|*"),
         GetAppDisplayName(QStringLiteral("kate")), any, QStringLiteral("kate|*"),
         {current, QStringLiteral("-"), gedit, GetAppDisplayName(QStringLiteral("/usr/bin/xterm")),
          GetAppDisplayName(QStringLiteral("kate")), QStringLiteral("-"), OtherApp()}},
        {"no program: the current application with the title", 2, QStringLiteral("|Report.txt"),
         current, QStringLiteral("Report.txt"), QStringLiteral("|Report.txt"), listed},
        {"a program and one of its titles", 2, QStringLiteral("GEDIT|Todo - gedit"), gedit,
         QStringLiteral("Todo - gedit"), QStringLiteral("gedit|Todo - gedit"), listed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so an entry added for kate can't turn up in the next case's
        // list.
        TExecTargetDlg dlg;
        Desktop(dlg);
        // The target is set before its parameters, because it decides which controls they belong
        // to: for 2 the two lists, for 4 the single line.
        dlg.SetExecTarget(c.target);
        dlg.SetExecTargetParams(c.params);
        dlg.show();
        // isVisible is false for every child of a window that isn't shown, so the checks below
        // need the dialog on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_TRUE(dlg.AppCombo->isVisible());
        EXPECT_TRUE(dlg.TitleEdit->isVisible());
        EXPECT_FALSE(dlg.ParamEdit->isVisible());
        EXPECT_EQ(dlg.AppCombo->currentText(), c.app);
        EXPECT_EQ(dlg.TitleEdit->currentText(), c.title);
        EXPECT_EQ(Items(dlg.AppCombo), c.apps);
        EXPECT_EQ(dlg.ExecTargetParams(), c.readBack);
        EXPECT_EQ(dlg.ExecTarget(), 2);
    }
}

TEST(ExecTargetDialog, TheTitlesAreThoseOfTheChosenProgramAndTheListFollowsTheDesktop)
{
    TExecTargetDlg dlg;
    int listings = 0;
    Desktop(dlg, &listings);
    dlg.SetExecTarget(2);
    dlg.SetExecTargetParams(QStringLiteral("xterm|*"));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Trimmed, once each, after the any-window entry.
    EXPECT_EQ(Items(dlg.TitleEdit), (QStringList{AnyWindow(), QStringLiteral("shell")}));
    // Choosing the other program by keys lists its windows.
    dlg.AppCombo->setFocus();
    // One step up from xterm at position 3 reaches gedit at position 2.
    QTest::keyClick(dlg.AppCombo, Qt::Key_Up);
    EXPECT_EQ(dlg.AppCombo->currentText(), GetAppDisplayName(QStringLiteral("/usr/bin/gedit")));
    EXPECT_EQ(Items(dlg.TitleEdit),
              (QStringList{AnyWindow(), QStringLiteral("Notes - gedit"), QStringLiteral("Todo - gedit")}));
    // The list is read again before it drops down and keeps the choice.
    const int before = listings;
    dlg.AppCombo->showPopup();
    EXPECT_EQ(listings, before + 1);
    EXPECT_EQ(dlg.AppCombo->currentText(), GetAppDisplayName(QStringLiteral("/usr/bin/gedit")));
    // The drop-down is a window of its own and has to be on screen before its picture is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.AppCombo->view()->window()));
    dlg.AppCombo->view()->window()->grab().save(Shot("/bvx_exec_target_apps.png"));
    dlg.AppCombo->hidePopup();
    // The separators cannot be chosen.
    QTest::keyClick(dlg.AppCombo, Qt::Key_Up);
    // From gedit at position 2 the key passes over the separator at 1 and lands on position 0.
    EXPECT_EQ(dlg.AppCombo->currentText(), CurrentApp());
    dlg.grab().save(Shot("/bvx_exec_target_dialog.png"));
}

TEST(ExecTargetDialog, ATypedProgramNameLosesTheCharactersAFileNameCannotHold)
{
    TExecTargetDlg dlg;
    Desktop(dlg);
    dlg.SetExecTarget(2);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The last entry is the one for another application. Choosing it turns the list into an input
    // field that starts empty.
    dlg.AppCombo->setCurrentIndex(dlg.AppCombo->count() - 1);
    // Fatal, because lineEdit() returns null for a combo box that isn't editable and the typing
    // below needs it.
    ASSERT_TRUE(dlg.AppCombo->isEditable()) << "the other-application entry takes a typed name";
    EXPECT_TRUE(dlg.AppCombo->currentText().isEmpty());
    QTest::keyClicks(dlg.AppCombo->lineEdit(), QStringLiteral("my:app?"));
    // The colon and the question mark are dropped, and since no title has been chosen the star
    // stands for any window.
    EXPECT_EQ(dlg.ExecTargetParams(), QStringLiteral("myapp|*"));
    // A window title typed as well.
    dlg.TitleEdit->lineEdit()->selectAll();
    QTest::keyClicks(dlg.TitleEdit->lineEdit(), QStringLiteral("Draft"));
    EXPECT_EQ(dlg.ExecTargetParams(), QStringLiteral("myapp|Draft"));
    // Back to a listed program: a fixed list again.
    dlg.AppCombo->setCurrentIndex(2);
    EXPECT_FALSE(dlg.AppCombo->isEditable());
    // Changing the program also drops the typed title "Draft", so the title is any window again.
    EXPECT_EQ(dlg.ExecTargetParams(), QStringLiteral("gedit|*"));
}

TEST(ExecTargetDialog, FileAndMailTargetsShowOnlyTheirParameterLine)
{
    struct Case {
        const char *name;
        // shown is both the position in the target list and the target read back; for values the
        // list doesn't know it is 0.
        int target, shown;
        bool params, app;
    };
    const Case cases[] = {
        {"inherit", 0, 0, false, false},
        {"current application", 1, 1, false, false},
        {"program", 2, 2, true, true},
        {"clipboard", 3, 3, false, false},
        {"file", 4, 4, true, false},
        {"mail", 5, 5, true, false},
        {"a target the list does not know: the first entry", 6, 0, false, false},
        {"the highest unknown target", 0x7F, 0, false, false},
    };
    TExecTargetDlg dlg;
    Desktop(dlg);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.ExecTarget(), 1) << "a new dialog pastes into the current application";
    // One dialog goes through all cases in turn, so each also shows that the controls of the one
    // before are hidden again, such as the two lists on the step from program to clipboard.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // For example 4 | 0x80 is 0x84 and must act as 4, while 0x7F | 0x80 is 0xFF, which leaves
        // the unknown 0x7F and so selects the first entry.
        dlg.SetExecTarget(c.target | 0x80); // only the low seven bits count
        EXPECT_EQ(dlg.TrgCombo->currentIndex(), c.shown);
        EXPECT_EQ(dlg.ExecTarget(), c.shown);
        EXPECT_EQ(dlg.ParamLbl->isVisible(), c.params);
        // Target 2 has parameters too but edits them in the two lists, so its label shows without
        // the single line.
        EXPECT_EQ(dlg.ParamEdit->isVisible(), c.params && !c.app);
        EXPECT_EQ(dlg.AppCombo->isVisible(), c.app);
        EXPECT_EQ(dlg.TitleEdit->isVisible(), c.app);
    }
    // A file path goes in and comes out as it is.
    dlg.SetExecTarget(4);
    // The bar would divide program and title for target 2. Here it belongs to the path, and the
    // braces come back unexpanded as well.
    const QString path = QStringLiteral("/home/me/out|{#date}.txt");
    dlg.SetExecTargetParams(path);
    EXPECT_EQ(dlg.ParamEdit->text(), path);
    EXPECT_EQ(dlg.ExecTargetParams(), path);
    // Targets without parameters read back empty.
    dlg.SetExecTarget(3);
    // Empty even though a path was entered just before for the file target.
    EXPECT_TRUE(dlg.ExecTargetParams().isEmpty());
    // Chosen by keys in the target list.
    dlg.TrgCombo->setFocus();
    // One step down from position 3 reaches the file target, and choosing it by key must bring up
    // the parameter line just as SetExecTarget does.
    QTest::keyClick(dlg.TrgCombo, Qt::Key_Down);
    EXPECT_EQ(dlg.ExecTarget(), 4);
    EXPECT_TRUE(dlg.ParamEdit->isVisible());
    dlg.grab().save(Shot("/bvx_exec_target_file.png"));
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}
