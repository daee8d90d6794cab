/*
 * Runs the modal input dialogs without a user: a ScriptedModal steps in for the modal loop,
 * inspects or fills the window and supplies its result, and the test then checks what the Show
 * function returns and writes to its reference arguments. A dialog is created only if its class is
 * registered with the window factory, so most tests install the class first. The fixture resets
 * the factory, dialog flags, found servers and remembered actions around each test, because the
 * functions keep their state there. The calendar is different: it runs for real and is driven by a
 * timer. The last tests cover the path and list text helpers.
 */
#include "ui/input_dialogs.h"
#include "ui/spin_edit.h"

#include "ui/optional_messages.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace bvx;
using bvx::test::ScriptedModal;

namespace
{

// Tests that open a window or touch the shared dialog state belong in this fixture. A test written
// with plain TEST would inherit whatever the one before it left behind.
class InputDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WindowFactory().ResetToDefaults();
        DlgFlags.fill(true);
        FoundServers.clear();
        ClearExtActions();
    }
    // The same reset runs afterwards, so tests outside this fixture also start from the defaults.
    void TearDown() override { SetUp(); }
    // Registers a creator that builds the real dialog class. T needs a default constructor, and
    // the entry lasts until the next reset of the factory.
    template <class T> static void Install()
    {
        WindowFactory().Register<T>([] { return std::make_unique<T>(); });
    }
};

// The text must match in full, including the & that marks the shortcut letter, so OK is found as
// "&OK". Returns null when no button has that text; with several matches the first one found wins.
QPushButton *ButtonNamed(QDialog &d, const QString &text)
{
    for (QPushButton *b : d.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST_F(InputDialogs, PasswordInputBox)
{
    struct Case {
        const char *typed;
        const char *button;
        QString expected;
    };
    // OK on an empty field and Cancel must be told apart: the first gives kCanceledPassword, the
    // second an empty string. In the Cancel row a typed "secret" is discarded.
    const Case cases[] = {
        {"", "&OK", kCanceledPassword},
        {"secret", "&OK", QStringLiteral("secret")},
        {"secret", "&Cancel", QString()},
    };
    for (const Case &c : cases) {
        QLineEdit *edit = nullptr;
        bool active = false;
        ScriptedModal modal([&](QDialog &d) {
            // DialogActive is copied while the box is open, since it must be true just for that
            // time. After the call it is checked to be false again.
            active = DialogActive;
            edit = d.findChild<QLineEdit *>();
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            edit->setText(QString::fromUtf8(c.typed));
            QPushButton *b = ButtonNamed(d, QString::fromUtf8(c.button));
            EXPECT_NE(b, nullptr);
            b->click();
            // The click has already closed the dialog with its own code. Passing that on tests the
            // wiring of the buttons, which a fixed mrOk would bypass.
            return d.result();
        });
        EXPECT_EQ(PasswordInputBox(QStringLiteral("File"), QStringLiteral("Password:")), c.expected)
            << c.typed << c.button;
        EXPECT_EQ(modal.Titles, QStringList{QStringLiteral("File")});
        EXPECT_TRUE(active);
        EXPECT_FALSE(DialogActive);
    }
}

TEST_F(InputDialogs, WindowsWithoutFactoryEntryAnswerCancel)
{
    // Would answer OK if a window opened. The cancel results below therefore show that no window
    // was run, and the empty title list at the end confirms it.
    ScriptedModal modal([](QDialog &) { return int(mrOk); });
    // The reference arguments start with values other than the expected ones, so the checks notice
    // a function that leaves them untouched.
    bool remember = true, disable = true, forAll = true;
    QString password = QStringLiteral("old");
    int target = 5;
    EXPECT_EQ(InputExBox(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("d")), QString());
    EXPECT_EQ(ShowPasswordDlg(QString(), QStringLiteral("f"), false, remember, disable, password,
                              false, true, true),
              mrCancel);
    EXPECT_FALSE(remember);
    EXPECT_TRUE(password.isEmpty());
    EXPECT_EQ(ShowServerSelectDlg(QStringLiteral("host"), false), QString());
    EXPECT_EQ(ShowDropActionDlg(QStringLiteral("a.txt"), 2, true, true, true, true, true, false,
                                false, false, forAll),
              -1);
    EXPECT_EQ(ShowOpenChoiceDlg({QStringLiteral("x")}, true, true, target), -1);
    EXPECT_EQ(target, -1);
    EXPECT_EQ(ShowFailedSaveDlg(QStringLiteral("f")), -1);
    EXPECT_EQ(ShowLearnSourceDlg(), -1);
    EXPECT_EQ(ShowLearnFromOutlookDlg(), -1);
    // Here the answer without a window is the given set of characters, not an empty string, so the
    // caller's selection survives.
    EXPECT_EQ(ShowCharsSelectDlg(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("ab")),
              QStringLiteral("ab"));
    EXPECT_TRUE(modal.Titles.isEmpty());
}

TEST_F(InputDialogs, ServerChoice)
{
    Install<TServerSelectDlg>();
    struct Case {
        QString server;
        QStringList found;
        bool forceAuto;
        QString address;
        int port;
        bool autoSearch;
        QString result;
    };
    // The columns address, port and autoSearch describe the window as it opens; result is what OK
    // returns. A port that is no number ("abc") or is 0 becomes 1026. forceAuto selects the
    // automatic choice but still fills in server.lan and 4000. With no server given, a found
    // server is taken over, and without one the search is automatic.
    const Case cases[] = {
        {QStringLiteral("host:abc"), {}, false, QStringLiteral("host"), 1026, false, QString()},
        {QStringLiteral("10.0.0.12"),
         {},
         false,
         QStringLiteral("10.0.0.12"),
         1026,
         false,
         QStringLiteral("10.0.0.12:1026")},
        {QStringLiteral("server.lan:0"),
         {},
         false,
         QStringLiteral("server.lan"),
         1026,
         false,
         QStringLiteral("server.lan:1026")},
        {QStringLiteral("server.lan:4000"),
         {},
         true,
         QStringLiteral("server.lan"),
         4000,
         true,
         QStringLiteral("auto")},
        {QString(), {}, false, QString(), 1026, true, QStringLiteral("auto")},
        {QString(),
         {QStringLiteral("192.168.1.5:2000")},
         false,
         QStringLiteral("192.168.1.5"),
         2000,
         false,
         QStringLiteral("192.168.1.5:2000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        // A global input of the dialog. The call must leave it empty, or the servers found in one
        // search would show up in the next.
        FoundServers = c.found;
        ScriptedModal modal([&](QDialog &d) {
            auto &dlg = dynamic_cast<TServerSelectDlg &>(d);
            EXPECT_EQ(dlg.IPEdit->text(), c.address);
            EXPECT_EQ(dlg.PortEdit->Position(), c.port);
            EXPECT_EQ(dlg.AutoRadio->isChecked(), c.autoSearch);
            // OK without touching a field, so the result comes purely from how the window was
            // filled.
            return int(mrOk);
        });
        EXPECT_EQ(ShowServerSelectDlg(c.server, c.forceAuto), c.result);
        EXPECT_TRUE(FoundServers.isEmpty());
    }
}

TEST_F(InputDialogs, RememberedExtensionActions)
{
    // -1 means that no action is remembered. It cannot be mixed up with action 0.
    EXPECT_EQ(GetExtAction(QStringLiteral(".txt")), -1);
    RememberExtAction(2, QStringLiteral(".TXT"));
    // The first action stays: ".TXT" already holds 2, and the same extension in lower case does
    // not overwrite it with 5.
    RememberExtAction(5, QStringLiteral(".txt"));
    // An empty extension is not stored, so files without one do not come to share an action.
    RememberExtAction(7, QString());
    EXPECT_EQ(GetExtAction(QStringLiteral(".txt")), 2);
    EXPECT_EQ(GetExtAction(QStringLiteral(".Txt")), 2);
    EXPECT_EQ(GetExtAction(QString()), -1);
    ClearExtActions();
    EXPECT_EQ(GetExtAction(QStringLiteral(".txt")), -1);
}

TEST_F(InputDialogs, DropActionChoice)
{
    Install<TDDActDlg>();
    ScriptedModal modal([](QDialog &d) {
        auto &dlg = dynamic_cast<TDDActDlg &>(d);
        EXPECT_EQ(dlg.TipLbl->text(), QStringLiteral("report.txt"));
        EXPECT_FALSE(dlg.NoneBtn->isHidden());
        EXPECT_TRUE(dlg.LearnBtn->isHidden());
        EXPECT_TRUE(dlg.SamePanel->isVisibleTo(&dlg));
        // The check box shows the number of files passed in, 3, and the one below it the extension
        // taken from the file name.
        EXPECT_EQ(dlg.SameActCheck->text(), QStringLiteral("3"));
        EXPECT_EQ(dlg.SameExtActCheck->text(), QStringLiteral(".txt"));
        // Stands for the user's click on an action. This index is what the function returns after
        // OK.
        dlg.DDActIndex = 4;
        dlg.SameActCheck->setChecked(true);
        // Independent of the box above: this one stores action 4 for .txt, while SameActCheck sets
        // forAll.
        dlg.SameExtActCheck->setChecked(true);
        return int(mrOk);
    });
    bool forAll = false;
    EXPECT_EQ(ShowDropActionDlg(QStringLiteral("/home/u/report.txt"), 3, true, true, false, true,
                                true, true, false, false, forAll),
              4);
    EXPECT_TRUE(forAll);
    EXPECT_EQ(GetExtAction(QStringLiteral(".TXT")), 4);

    // One file: no "same for all" choices.
    modal.Act = [](QDialog &d) {
        auto &dlg = dynamic_cast<TDDActDlg &>(d);
        EXPECT_FALSE(dlg.SamePanel->isVisibleTo(&dlg));
        EXPECT_TRUE(dlg.NoneBtn->isHidden());
        // Ticked although its panel is not shown. forAll must still come back false, and since it
        // is true from the first call, the function has to write it.
        dlg.SameActCheck->setChecked(true);
        dlg.DDActIndex = 1;
        return int(mrOk);
    };
    EXPECT_EQ(ShowDropActionDlg(QStringLiteral("a.doc"), 1, true, true, true, true, true, false,
                                false, false, forAll),
              1);
    EXPECT_FALSE(forAll);
    // Cancel gives -1, which no action index uses.
    modal.Act = [](QDialog &) { return int(mrCancel); };
    EXPECT_EQ(ShowDropActionDlg(QStringLiteral("a.doc"), 1, true, true, true, true, true, false,
                                false, false, forAll),
              -1);
}

TEST_F(InputDialogs, OpenChoiceAndItsFlag)
{
    Install<TOpenDialogEx>();
    const QStringList files = {QStringLiteral("a.qzp"), QStringLiteral("b.qzp")};
    ScriptedModal modal([](QDialog &d) {
        auto &dlg = dynamic_cast<TOpenDialogEx &>(d);
        EXPECT_TRUE(dlg.OpenRd->isChecked());
        // Two files give three entries: entry 0 is no particular file, and the files follow from
        // entry 1.
        EXPECT_EQ(dlg.FileCombo1->count(), 3);
        EXPECT_EQ(dlg.FileCombo2->currentIndex(), 0);
        dlg.ReplaceRd->setChecked(true);
        // Entry 2 is the second file. The extra entry at the top is subtracted, so target becomes
        // 1, an index into the files list.
        dlg.FileCombo2->setCurrentIndex(2);
        dlg.NotAgainCheck->setChecked(true);
        return int(mrOk);
    });
    int target = 0;
    EXPECT_EQ(ShowOpenChoiceDlg(files, true, true, target), 2);
    EXPECT_EQ(target, 1);
    // Flag 25 controls whether this question is asked again; ticking the box clears it.
    EXPECT_FALSE(DlgFlags[25]);
    EXPECT_EQ(LastOpenDlgRes, 2);

    modal.Act = [](QDialog &d) {
        auto &dlg = dynamic_cast<TOpenDialogEx &>(d);
        EXPECT_TRUE(dlg.FileCombo1->isHidden());
        EXPECT_TRUE(dlg.ImportRd->isHidden());
        // With a single file the list already stands on that file, entry 1.
        EXPECT_EQ(dlg.FileCombo2->currentIndex(), 1);
        return int(mrOk);
    };
    EXPECT_EQ(ShowOpenChoiceDlg({QStringLiteral("only.qzp")}, false, false, target), 0);
    // The answer is 0, open, so the preselected entry of FileCombo2 does not count and target is
    // -1, replacing the 1 from the first call.
    EXPECT_EQ(target, -1);
    // The flag is written on each of these calls: with the box left unticked it returns to true.
    EXPECT_TRUE(DlgFlags[25]);
}

TEST_F(InputDialogs, PasswordDialogOfAFile)
{
    Install<TPassDlg>();
    // 11 + 80 + 12 = 103 characters, well over what the label may show.
    const QString longName = QStringLiteral("/home/user/") + QString(80, QLatin1Char('x')) +
                             QStringLiteral("/phrases.qzp");
    QString label, tip;
    ScriptedModal modal([&](QDialog &d) {
        auto &dlg = dynamic_cast<TPassDlg &>(d);
        label = dlg.PassLbl->text();
        tip = dlg.PassLbl->toolTip();
        EXPECT_TRUE(dlg.ResetPwdCheck->isHidden());
        EXPECT_FALSE(dlg.MemCheck->isHidden());
        // Ticked because remember is true on entry: the argument carries the initial state in and
        // the user's answer out.
        EXPECT_TRUE(dlg.MemCheck->isChecked());
        dlg.PassEdit->setText(QStringLiteral("pw"));
        // Sets a box that is hidden in this call. Its state must not reach the disable argument.
        dlg.ResetPwdCheck->setChecked(true);
        return int(mrOk);
    });
    bool remember = true, disable = true;
    QString password;
    EXPECT_EQ(ShowPasswordDlg(QStringLiteral("Password for %s:"), longName, true, remember, disable,
                              password, false, true, false),
              mrOk);
    EXPECT_EQ(password, QStringLiteral("pw"));
    EXPECT_FALSE(disable); // its box was not offered
    EXPECT_TRUE(remember);
    EXPECT_EQ(tip, longName);
    EXPECT_TRUE(label.startsWith(QStringLiteral("Password for /home/")));
    // The fixed text has 14 characters and the name may take at most 64, so the label stays within
    // 78. The full path remains readable in the tool tip.
    EXPECT_LE(label.size(), QStringLiteral("Password for :").size() + 64);

    modal.Act = [&](QDialog &d) {
        auto &dlg = dynamic_cast<TPassDlg &>(d);
        label = dlg.PassLbl->text();
        // Without language data the window shows its own texts.
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Password"));
        EXPECT_FALSE(dlg.MemCheck->text().isEmpty());
        EXPECT_FALSE(dlg.NoPwdBtn->text().isEmpty());
        dlg.PassEdit->setText(QStringLiteral("typed"));
        return int(mrCancel);
    };
    EXPECT_EQ(ShowPasswordDlg(QString(), QStringLiteral("f.qzp"), false, remember, disable,
                              password, true, true, true),
              mrCancel);
    // The typed text is dropped on Cancel, and the "pw" left from the first call is cleared as
    // well.
    EXPECT_TRUE(password.isEmpty());
    EXPECT_FALSE(remember);
    EXPECT_FALSE(disable);
    EXPECT_EQ(label, QStringLiteral("Password of f.qzp:")) << "the design prompt names the file";
}

TEST_F(InputDialogs, SmallChoices)
{
    Install<TCharsSelectDlg>();
    Install<TMultAppsEditDlg>();
    Install<TOLDlg>();
    // One answer serves all three windows, so each result below is what the window gives when it
    // is confirmed unchanged.
    ScriptedModal modal([](QDialog &) { return int(mrOk); });
    EXPECT_EQ(
        ShowCharsSelectDlg(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("a\rb\t")),
        QStringLiteral("\t\rab"));
    EXPECT_EQ(ShowLearnFromOutlookDlg(), 365);

    // Both start as the opposite of the values passed in, so the checks prove they were written.
    bool items = false, folders = true;
    EXPECT_EQ(ShowMultAppsEditDlg(true, false, items, folders), 1);
    EXPECT_TRUE(items);
    EXPECT_FALSE(folders);
}

TEST_F(InputDialogs, CalendarReturnsTheShownDateOrNothing)
{
    const QDate date(2026, 3, 14);
    struct Case {
        const char *name;
        std::function<void(TCalendarDlg &)> act;
        QDate expected;
    };
    // Leaving the window and double-clicking both count as a choice and give the date shown. Only
    // Escape gives an invalid QDate, meaning nothing was chosen.
    const Case cases[] = {
        {"focus lost",
         [](TCalendarDlg &d) {
             QEvent e(QEvent::WindowDeactivate);
             QApplication::sendEvent(&d, &e);
         },
         date},
        {"escape", [](TCalendarDlg &d) { QTest::keyRelease(d.Calendar, Qt::Key_Escape); }, QDate()},
        {"double click",
         [](TCalendarDlg &d) { Q_EMIT d.Calendar->activated(d.Calendar->selectedDate()); }, date},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before the call below, which does not return until the picker closes. The timer
        // fires inside the picker's own event loop, and the window is looked up there because the
        // test gets no pointer to it.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *cal = qobject_cast<TCalendarDlg *>(w); cal && cal->isVisible())
                    c.act(*cal);
        });
        // Safety net so a broken picker cannot hang the test run.
        QTimer guard;
        // The guard is a local of the loop body, so it is destroyed with each case and cannot fire
        // into a later one.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TCalendarDlg *>(w))
                    w->hide();
        });
        guard.start(10000);
        EXPECT_EQ(ShowCalendarDlg(10, 10, date), c.expected);
    }
}

TEST(PathTexts, ShortenPathText)
{
    const std::tuple<const char *, int, const char *> cases[] = {
        {"C:\\AAA\\BBB\\CCC\\DDD\\f.txt", 15, "C:\\AAA\\...f.txt"},
        {"C:\\AAA\\f.txt", 15, "C:\\AAA\\f.txt"},
        {"..\\..\\AAA\\f.txt", 40, "...\\AAA\\f.txt"},
        {"", 10, ""},
    };
    for (const auto &[path, max, expected] : cases)
        EXPECT_EQ(ShortenPathText(QString::fromUtf8(path), max), QString::fromUtf8(expected))
            << path;
    // A limit of 12 cannot always be met, for instance with a long file name that has no folders.
    // The rule checked is weaker: shortening must not make the text longer.
    for (const char *path :
         {"C:\\AAA\\BBB\\CCC\\DDD\\a-very-long-file-name.txt", "\\\\srv\\share\\x\\y\\z.txt",
          "nofolders-at-all-in-this-long-name.txt"}) {
        const QString s = ShortenPathText(QString::fromUtf8(path), 12);
        EXPECT_LE(s.size(), QString::fromUtf8(path).size()) << path;
    }
}

TEST(PathTexts, JoiningLists)
{
    // The list comes out in reverse order and empty items are dropped, so ",," gives an empty text
    // and not stray separators.
    const std::pair<const char *, const char *> cases[] = {
        {"a,b,c", "c, b and a"}, {"a,,b", "b and a"}, {"single", "single"}, {"", ""}, {",,", ""}};
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(JoinCommaList(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
    // Unlike JoinCommaList this keeps the given order. The last separator goes between the final
    // two items only, and a single item gets none.
    EXPECT_EQ(JoinStrings({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
                          QStringLiteral("; "), QStringLiteral(" or ")),
              QStringLiteral("x; y or z"));
    EXPECT_EQ(JoinStrings({QStringLiteral("x")}, QStringLiteral("; "), QStringLiteral(" or ")),
              QStringLiteral("x"));
    // The word before the last item is a global that a language can replace. It is set back below
    // because other tests expect " and ".
    LastItemSeparator = QStringLiteral(" und ");
    EXPECT_EQ(JoinCommaList(QStringLiteral("a,b")), QStringLiteral("b und a"));
    LastItemSeparator = QStringLiteral(" and ");
}
