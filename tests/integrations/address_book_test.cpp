// The address-book picker over the mail program's books: read from copies
// while the mail program holds them locked, driven by clicks and keys.
#include "integrations/address_book.h"
#include "integrations/quick_mail.h"
#include "mail_profile.h"
#include "mainwindow/window_home.h"
#include "support/secret_service.h"
#include "ui/dialog_windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

class AddressBook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fHome.isValid());
        qputenv("HOME", QFile::encodeName(fHome.path()));
        const QString profile = test::WriteMailProfile(fHome.path());
        fBook = profile + "/abook.sqlite";
        test::WriteAddressBook(fBook, {{"c1", "DisplayName", "Zoe Zimmer"},
                          {"c1", "PrimaryEmail", "zoe@example.org"},
                          {"c2", "FirstName", "Bob"},
                          {"c2", "LastName", "Baker"},
                          {"c2", "PrimaryEmail", "bob@example.org"},
                          {"c3", "DisplayName", "No Address"},
                          {"c4", "_vCard",
                           "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Arbor\r\nEMAIL;PREF=1:ann@example.org\r\nEND:VCARD\r\n"},
                          {"c5", "DisplayName", "Robert'); DROP TABLE properties;--"},
                          {"c5", "PrimaryEmail", "bobby@example.org"}});
        test::WriteAddressBook(profile + "/abook-1.sqlite", {{"x1", "DisplayName", "Carl Collected"},
                                                {"x1", "PrimaryEmail", "carl@example.org"},
                                                {"x2", "DisplayName", "Zoe Zimmer"},
                                                {"x2", "PrimaryEmail", "zoe@example.org"}});
    }
    void TearDown() override { qputenv("HOME", fOldHome); }

    QByteArray fOldHome = qgetenv("HOME");
    QTemporaryDir fHome;
    QString fBook;
};

} // namespace

TEST_F(AddressBook, TheBooksAreReadFromCopiesEvenWhileLocked)
{
    // The mail program holds the book with an exclusive lock.
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(fBook).constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; INSERT INTO lists VALUES ('l', 'n', '', '');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const QByteArray before = [&] {
        QFile f(fBook);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const std::vector<TAddressBookContact> c = ReadAddressBook(fBook);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0], (TAddressBookContact{"Ann Arbor", "ann@example.org"})); // from the vCard
    EXPECT_EQ(c[1], (TAddressBookContact{"Bob Baker", "bob@example.org"}));
    EXPECT_EQ(c[2].Email, "bobby@example.org"); // a name is data, never SQL
    EXPECT_EQ(c[3], (TAddressBookContact{"Zoe Zimmer", "zoe@example.org"}));
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    QFile f(fBook);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before); // nothing written to the original

    EXPECT_TRUE(ReadAddressBook(fHome.filePath("missing.sqlite")).empty());
    QFile junk(fHome.filePath("junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, just some words");
    junk.close();
    EXPECT_TRUE(ReadAddressBook(junk.fileName()).empty());
    // Every book of the profile, each contact once.
    EXPECT_EQ(MailProfileContacts().size(), 5u);
}

TEST_F(AddressBook, ThePickerFillsTheListsByClass)
{
    // The window asks the session bus for a Secret Service: the tests' own
    // bus must be the process's before that first use.
    test::TestKeyring();
    test::TWindowHome home;
    ASSERT_TRUE(home.Prepare());
    qputenv("HOME", QFile::encodeName(fHome.path())); // the window home keeps HOME
    std::unique_ptr<TqozMWnd4> wnd = home.StartWindow(); // registers the program's windows
    const QString shot = QString::fromLocal8Bit(qgetenv("BVX_SCREENSHOT_DIR"));

    // The user picks: Bob to To, Ann and Carl to CC, types one BCC address.
    SetModalRunner([&](QDialog &D) {
        auto *dlg = dynamic_cast<TAddressBookDlg *>(&D);
        if (!dlg)
            return int(mrCancel);
        dlg->show();
        EXPECT_EQ(dlg->windowTitle(), "Choose recipients");
        EXPECT_EQ(dlg->ContactList()->count(), 5);
        EXPECT_TRUE(dlg->Field(3)->isVisibleTo(dlg));
        QTest::keyClicks(dlg->Filter(), "bob@");
        int shown = 0;
        for (int i = 0; i < dlg->ContactList()->count(); ++i)
            shown += dlg->ContactList()->item(i)->isHidden() ? 0 : 1;
        EXPECT_EQ(shown, 1);
        QListWidget *list = dlg->ContactList();
        auto pick = [list](const QString &Email) {
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toString() == Email) {
                    const QRect r = list->visualItemRect(list->item(i));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
                }
        };
        list->clearSelection();
        pick("bob@example.org");
        QTest::mouseClick(dlg->AddButton(1), Qt::LeftButton);
        dlg->Filter()->clear();
        list->clearSelection();
        pick("ann@example.org");
        pick("carl@example.org");
        QTest::mouseClick(dlg->AddButton(2), Qt::LeftButton);
        QTest::mouseClick(dlg->AddButton(2), Qt::LeftButton); // twice adds each once
        QTest::keyClicks(dlg->Field(3), "dora@example.org");
        EXPECT_EQ(dlg->Field(1)->text(), "bob@example.org");
        EXPECT_EQ(dlg->Field(2)->text(), "ann@example.org; carl@example.org");
        if (!shot.isEmpty())
            dlg->grab().save(shot + "/address_book_picker.png");
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        return dlg->result();
    });
    TAFQuickMail m;
    QStringList to = {"first@example.org"}, cc, bcc;
    ASSERT_TRUE(m.GetAddressBook(&to, &cc, "Choose recipients", 3, &bcc));
    EXPECT_EQ(to, QStringList({"first@example.org", "bob@example.org"}));
    EXPECT_EQ(cc, QStringList({"ann@example.org", "carl@example.org"}));
    EXPECT_EQ(bcc, QStringList({"dora@example.org"}));

    // A missing list is skipped; only the lines asked for are shown.
    SetModalRunner([](QDialog &D) {
        auto *dlg = dynamic_cast<TAddressBookDlg *>(&D);
        EXPECT_FALSE(dlg->Field(2)->isVisibleTo(dlg));
        dlg->ContactList()->item(0)->setSelected(true);
        QTest::mouseClick(dlg->AddButton(1), Qt::LeftButton);
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        return dlg->result();
    });
    QStringList only;
    ASSERT_TRUE(m.GetAddressBook(&only, nullptr, QString(), 1));
    EXPECT_EQ(only, QStringList({"ann@example.org"}));

    // Cancel: false, the lists as they were.
    SetModalRunner([](QDialog &D) {
        auto *dlg = dynamic_cast<TAddressBookDlg *>(&D);
        dlg->ContactList()->item(0)->setSelected(true);
        QTest::mouseClick(dlg->AddButton(1), Qt::LeftButton);
        QTest::mouseClick(dlg->CancelButton(), Qt::LeftButton);
        return dlg->result();
    });
    EXPECT_FALSE(m.GetAddressBook(&to, &cc, "x", 2, &bcc));
    EXPECT_EQ(to.size(), 2);
    EXPECT_EQ(cc.size(), 2);
    // No recipient line: the book is only browsed.
    SetModalRunner([](QDialog &) { return int(mrOk); });
    EXPECT_FALSE(m.GetAddressBook(&to, &cc, "x", 0, &bcc));
    EXPECT_EQ(to.size(), 2);
    SetModalRunner(nullptr);
    wnd.reset();
    Log.SetActive(false);
}
