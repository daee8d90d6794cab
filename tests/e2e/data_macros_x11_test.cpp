// The data macros in phrases typed into another application with the real
// program running on a new user's settings: a cell of a CSV file, a row of a
// SQLite database, the gender word and the sender's name of the mail the
// add-in's host handed over arrive in the target; an RTF file keeps its bold
// word in a formatted field; the file clicked in the open dialog is named; a
// missing file is told to the user and nothing of the phrase is pasted.
#include "e2e_program_suite.h"
#include "e2e_rich.h"
#include "e2e_typing.h"
#include "e2e_xdotool.h"
#include "mailaddin/host_run.h"
#include "support/screen_grab.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// One program run and one set of data files serve the whole suite. Between tests only the target
// is focused and emptied, so a test must not rely on the log being empty when it begins.
class DataMacrosOnDisplay : public TProgramSuite<DataMacrosOnDisplay>
{
protected:
    static void SetUpTestSuite()
    {
        // The suite holds the folder, not this function: a QTemporaryDir removes its files when it
        // is destroyed, and the phrases name files in it for as long as the tests run.
        fData = std::make_unique<QTemporaryDir>();
        const QString csv = fData->filePath(QStringLiteral("prices.csv"));
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Item;Price\nPen;2.50\nInk;7\n");
        // Closing writes the buffered bytes out, so the file is complete before the program
        // starts.
        f.close();
        const QString db = fData->filePath(QStringLiteral("people.db"));
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &h), SQLITE_OK);
        // Column k only serves the WHERE of the phrase's query; a and b are the two fields it
        // fetches.
        ASSERT_EQ(
            sqlite3_exec(
                h, "CREATE TABLE t(k TEXT, a TEXT, b TEXT); INSERT INTO t VALUES('x','Ann','Lee');",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(h);
        // This file is named but never created, which is what the insertfile phrase needs.
        fMissing = fData->filePath(QStringLiteral("missing.txt"));
        const QString rtf = fData->filePath(QStringLiteral("memo.rtf"));
        QFile memo(rtf);
        ASSERT_TRUE(memo.open(QIODevice::WriteOnly));
        // The inner braces end the bold after "Ann", so "Dear" and the full stop stay plain and
        // the test can tell the two apart.
        memo.write("{\\rtf1\\ansi Dear {\\b Ann}.\\par}");
        memo.close();
        // A folder of its own keeps the other data files out of the list that the open dialog
        // shows.
        ASSERT_TRUE(QDir(fData->path()).mkdir(QStringLiteral("pick")));
        fPicked = fData->filePath(QStringLiteral("pick/choice.txt"));
        QFile choice(fPicked);
        ASSERT_TRUE(choice.open(QIODevice::WriteOnly));
        choice.write("x");
        choice.close();
        // Each pair is an abbreviation and its text. Column A, row 2 of the CSV file is "Pen", as
        // the heading line counts as row 1. The signs and words behind the macros show in the
        // target whether the rest of the phrase followed.
        const QString list = WritePhraseFile(
            fData->filePath(QStringLiteral("data.qzp")),
            {{QStringLiteral("dcsv"), QStringLiteral("{#csv -file %1 -col A -row 2}!").arg(csv)},
             {QStringLiteral("dsql"),
              QStringLiteral("{#sql -query SELECT a, b FROM t WHERE k='x' -connectionstring "
                             "DriverID=SQLite;Database=%1 "
                             "-fieldseparator /}.")
                  .arg(db)},
             {QStringLiteral("dgsw"), QStringLiteral("{#mtgenderswitch Madam|Sir|Hello}.")},
             {QStringLiteral("dmis"), QStringLiteral("{#insertfile %1}after").arg(fMissing)},
             {QStringLiteral("drtf"), QStringLiteral("{#rtffile %1}").arg(rtf)},
             {QStringLiteral("dopen"),
              QStringLiteral("Picked {#opendlg -title Choose -initdir %1}.")
                  .arg(fData->filePath(QStringLiteral("pick")))},
             {QStringLiteral("dmail"),
              QStringLiteral("Dear {#olmaildata fromfirstname} {#olmaildata fromlastname}.")}},
            fData->path() + u'/');
        ASSERT_FALSE(list.isEmpty());
        StartProgram(list, QString(), {QStringLiteral("Main window ready")});
    }
    void SetUp() override
    {
        // A fatal failure inside FocusTarget only leaves that function; the macro around it ends
        // the setup as well.
        ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
        ASSERT_TRUE(fTarget->Clear());
    }
    static QString Failure() { return fSession->LogText().right(3000); }
    static inline QString fMissing;
    static inline QString fPicked;
};

} // namespace

TEST_F(DataMacrosOnDisplay, ATableCellAndADatabaseRowArriveInTheTarget)
{
    // The blank typed after the abbreviation stands behind the phrase in the end, so the expected
    // line is "Pen! " with its blank.
    ASSERT_TRUE(TypeSeen(QStringLiteral("dcsv ")));
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Pen! "))) << fTarget->Line().toStdString() << "\n"
                                                            << Failure().toStdString();
    SaveScreenToShots("data_macros_csv.png");
    // The line is compared as a whole, so the first phrase has to go before the second is typed.
    ASSERT_TRUE(fTarget->Clear());
    ASSERT_TRUE(TypeSeen(QStringLiteral("dsql ")));
    // The query's two fields are joined by the separator the phrase gives, "/", and the full stop
    // is the phrase's own text.
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Ann/Lee. ")))
        << fTarget->Line().toStdString() << "\n"
        << Failure().toStdString();
    SaveScreenToShots("data_macros_sql.png");
}

TEST_F(DataMacrosOnDisplay, TheGenderSwitchGivesItsNeutralWordWithoutAChoice)
{
    ASSERT_TRUE(TypeSeen(QStringLiteral("dgsw ")));
    // Of the macro's three words the last is expected, since nothing here chose between the first
    // two.
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Hello. ")))
        << fTarget->Line().toStdString() << "\n"
        << Failure().toStdString();
}

TEST_F(DataMacrosOnDisplay, AMissingFileIsToldAndNothingIsPasted)
{
    ASSERT_TRUE(TypeSeen(QStringLiteral("dmis ")));
    // The error names the file (the error's own text comes from the language
    // data, which the build folder does not hold: its number stands then).
    ASSERT_TRUE(fSession->WaitLog(QStringLiteral("Macro insertfile failed: "), 30000))
        << fTarget->Line().toStdString() << "\n"
        << Failure().toStdString();
    EXPECT_TRUE(fSession->LogText().contains(fMissing)) << Failure().toStdString();
    // With --all a window must meet every condition: visible, owned by this process and titled
    // exactly "Brevantix". A longer title does not match, and a hidden window does not count, so
    // the same search can later tell that the box has gone.
    const QStringList search = {QStringLiteral("search"),
                                QStringLiteral("--all"),
                                QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"),
                                QString::number(fSession->Process().processId()),
                                QStringLiteral("--name"),
                                QStringLiteral("^Brevantix$")};
    QString box;
    // The search prints nothing while no window matches, so an empty answer means wait on. The
    // last answer stays in box for the step below.
    ASSERT_TRUE(WaitFor([&] { return !(box = Xdotool(search)).isEmpty(); }, 20000))
        << Failure().toStdString();
    SaveScreenToShots("data_macros_missing_file.png");
    // The answer holds one window id per line, and the first is taken. The box needs the focus
    // before Return is sent, or the key would go to another window.
    fKeys.FocusWindow(box.section(u'\n', 0, 0).toULong());
    QThread::msleep(300);
    fKeys.TypeKeysym(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return Xdotool(search).isEmpty(); }, 20000)) << "the message stayed";
    // A check that something did not arrive would pass at once, so a late paste gets time to show
    // up first.
    QThread::msleep(500);
    // The word "after" follows the macro in the phrase, so it would appear if the rest were pasted
    // in spite of the error.
    EXPECT_FALSE(fTarget->Line().contains(QStringLiteral("after")))
        << fTarget->Line().toStdString();
}

TEST_F(DataMacrosOnDisplay, TheSenderOfTheHandedOverMailIsGreetedByName)
{
    // The add-in's host as the mail client starts it, in the program's runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fSession->Folder("XDG_RUNTIME_DIR")));
    // The sender's name is given as "Mueller, Hans (IT)". The greeting expected below is "Dear
    // Hans Mueller.", so the name has to be turned round at the comma and the part in brackets
    // dropped.
    const QByteArray mail =
        "{\"type\": \"item\", \"kind\": \"mail\", \"item\": {"
        "\"fromname\": \"Mueller, Hans (IT)\", \"frommail\": \"hans.mueller@x.de\", "
        "\"replynames\": \"\", "
        "\"onbehalf\": \"\", \"to\": \"Ann\", \"bcc\": \"\", \"cc\": \"\", \"subj\": \"Order\", "
        "\"body\": \"Hello,\\r\\nthe order.\", \"htmlbody\": \"\", \"rtfbody\": \"\", "
        "\"companies\": \"\", "
        "\"attachments\": 0, \"msgclass\": \"IPM.Note\", \"cdate\": \"03/02/2025 10:15\", "
        "\"rdate\": \"03/02/2025 10:16\"}}";
    // Starting at -1 means that a 0 can only have been set by the run.
    int rc = -1;
    ASSERT_TRUE(
        RunHostProgram(HostFrame(mail), &rc, {"/path/of/manifest.json", "qozmsol@brevantix"}));
    EXPECT_EQ(rc, 0);
    ASSERT_NO_FATAL_FAILURE(FocusTarget(true));
    ASSERT_TRUE(fTarget->Clear());
    bool typed = false;
    // The host's item reaches the program a moment after the host ended.
    for (int i = 0; i < 10 && !typed; ++i) {
        // Each try types the whole phrase again. A greeting written before the item arrived is
        // cleared first, so that it does not mix with the next try.
        ASSERT_TRUE(TypeSeen(QStringLiteral("dmail ")));
        typed = fTarget->WaitLine(QStringLiteral("Dear Hans Mueller. "));
        if (!typed) {
            QThread::msleep(500);
            ASSERT_TRUE(fTarget->Clear());
        }
    }
    EXPECT_TRUE(typed) << fTarget->Line().toStdString() << "\n" << Failure().toStdString();
    SaveScreenToShots("data_macros_mail_sender.png");
}

TEST_F(DataMacrosOnDisplay, APastedRtfFileKeepsItsBoldWordInAFormattedField)
{
    // This test brings its own target with a formatted field, so the suite's helpers for the
    // shared target's line do not apply, and the letters are typed and checked here one by one.
    TTextTarget rich(QStringLiteral(BVX_TEXT_TARGET), false, QStringLiteral("Formatted target"), true);
    ASSERT_NE(rich.Window(), 0u);
    // Created before the window gets the focus, so that the activation cannot slip by before
    // anyone watches for it.
    TActivationSeen active(*fSession, rich.Window());
    fKeys.FocusWindow(rich.Window());
    ASSERT_TRUE(rich.FocusRich());
    fKeys.SetActiveWindow(rich.Window());
    ASSERT_TRUE(active.Wait()) << Failure().toStdString();
    QString shown;
    for (QChar c : QStringLiteral("drtf")) {
        fKeys.Type(char(c.unicode()));
        shown += c;
        ASSERT_TRUE(rich.Wait([&] { return PlainOf(rich.RichHtml()) == shown; }))
            << PlainOf(rich.RichHtml()).toStdString();
    }
    // The blank sets the phrase off, so it is not waited for as the letters were; the next thing
    // to look for is the pasted text.
    fKeys.Type(' ');
    EXPECT_TRUE(rich.Wait([&] { return PlainOf(rich.RichHtml()).contains(QStringLiteral("Dear Ann.")); },
                          20000))
        << PlainOf(rich.RichHtml()).toStdString() << "\n"
        << Failure().toStdString();
    EXPECT_FALSE(PlainOf(rich.RichHtml()).contains(QStringLiteral("drtf")));
    // Both checks are needed: text that came entirely bold would pass the first and fail the
    // second.
    EXPECT_TRUE(StartsBold(rich.RichHtml(), QStringLiteral("Ann"))) << rich.RichHtml().toStdString();
    EXPECT_FALSE(StartsBold(rich.RichHtml(), QStringLiteral("Dear"))) << rich.RichHtml().toStdString();
    SaveScreenToShots("data_macros_rtf_pasted.png");
}

TEST_F(DataMacrosOnDisplay, TheFileClickedInTheOpenDialogIsNamed)
{
    const QString head = QStringLiteral("OpenDialog entries: ");
    // The log is shared with the whole suite, so the lines already there are counted first. With
    // none before, the wait below ends at the first new one and never uses an older dialog's
    // positions.
    const qsizetype before = fSession->LogText().count(head);
    ASSERT_TRUE(TypeSeen(QStringLiteral("dopen ")));
    // Where the dialog shows the file, as its detail log tells.
    QPoint at;
    ASSERT_TRUE(WaitFor(
        [&] {
            const QString log = fSession->LogText();
            if (log.count(head) <= before)
                return false;
            const QString line = log.mid(log.lastIndexOf(head) + head.size()).section(u'\n', 0, 0);
            for (const QString &entry : line.split(QStringLiteral("; "))) {
                // An entry reads as a name, a blank and "x,y". Splitting at the last blank keeps
                // names with blanks whole; "choice.txt 420,310" gives the point 420,310.
                const qsizetype blank = entry.lastIndexOf(u' ');
                if (blank > 0 && entry.left(blank) == QStringLiteral("choice.txt")) {
                    const QStringList xy = entry.mid(blank + 1).trimmed().split(u',');
                    // For a missing part value() gives an empty string, which toInt turns into 0,
                    // so a short entry does not read past the list.
                    at = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
                    return !at.isNull();
                }
            }
            return false;
        },
        30000))
        << Failure().toStdString();
    SaveScreenToShots("data_macros_open_dialog.png");
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(200);
    // Two clicks 80 ms apart make the double click that picks the file and closes the dialog; the
    // last "1" is the left button.
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    // The macro is expected to give the full path, not just the file's name.
    EXPECT_TRUE(fTarget->WaitLine(QStringLiteral("Picked %1. ").arg(fPicked)))
        << fTarget->Line().toStdString() << "\n"
        << Failure().toStdString();
    SaveScreenToShots("data_macros_open_dialog_picked.png");
}
