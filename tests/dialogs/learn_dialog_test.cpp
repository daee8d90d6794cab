// The learning dialog offscreen: sentences from texts and from the sent mail
// of a mail program's profile, the filter, the sort and the drawn rows.

#include "dialogs/learn_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace bvx {
namespace {

QStringList Shown(const TLearnDlg &D)
{
    QStringList r;
    for (int i = 0; i < D.SentenceCount(); ++i)
        r << D.Sentence(i);
    return r;
}

QByteArray Mail(const QDateTime &Date, const QByteArray &Body)
{
    return "From - Mon Jan  1 00:00:00 2024\r\nFrom: Ann <ann@example.org>\r\nTo: bob@example.org\r\n"
           "Subject: note\r\nDate: " + Date.toString(Qt::RFC2822Date).toLatin1() +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + Body + "\r\n\r\n";
}

// A profile of the mail program whose account's Sent folder holds three mails.
void WriteProfile(const QString &Home)
{
    const QString account = Home + QStringLiteral("/.thunderbird/p.default/Mail/mail.example.org");
    QDir().mkpath(account);
    QFile ini(Home + QStringLiteral("/.thunderbird/profiles.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n");
    QFile sent(account + QStringLiteral("/Sent"));
    ASSERT_TRUE(sent.open(QIODevice::WriteOnly));
    const QDateTime now = QDateTime::currentDateTime();
    sent.write(Mail(now.addDays(-3), "Thank you for the quick reply. See you at the meeting.\r\n"
                                     "Von: Bob <bob@example.org>\r\nThis is the quoted old mail."));
    sent.write(Mail(now.addDays(-10), "Thank you for the quick reply. The report follows tomorrow."));
    sent.write(Mail(now.addDays(-90), "This mail is much older than the others."));
}

class LearnDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        d.Ask = [this](int, int, bool) {
            ++questions;
            return true;
        };
        d.Tell = [this](int, int TextId, const QString &, bool) { told << TextId; };
        d.AskMaxAge = [this] { return askedAge; };
    }
    TLearnDlg d;
    int questions = 0;
    QList<int> told;
    int askedAge = 30;
};

TEST_F(LearnDialog, SentMailOfTheProfile)
{
    QTemporaryDir home;
    WriteProfile(home.path());
    d.MailHome = home.path();
    // Not shown (not automatic): the list is filled and the answer is false.
    EXPECT_FALSE(d.DoLearnOutlook(false));
    EXPECT_EQ(questions, 1);
    // Mails older than 30 days are left out; a body ends at its "Von:" line.
    EXPECT_EQ(Shown(d), QStringList({QStringLiteral("See you at the meeting."),
                                     QStringLiteral("Thank you for the quick reply."),
                                     QStringLiteral("The report follows tomorrow.")}));
    EXPECT_EQ(d.SentenceUsage(1), 2);

    askedAge = 365;
    d.DoLearnOutlook(false);
    EXPECT_TRUE(Shown(d).contains(QStringLiteral("This mail is much older than the others.")));
    askedAge = -1; // the age dialog cancelled
    EXPECT_FALSE(d.DoLearnOutlook(false));

    // No profile: the notice that mail cannot be read.
    QTemporaryDir empty;
    d.MailHome = empty.path();
    EXPECT_FALSE(d.DoLearnOutlook(true, 0));
    EXPECT_TRUE(told.contains(775));
}

TEST_F(LearnDialog, FilterAndSort)
{
    const QString text = QStringLiteral(
        "Hello there my friend. hello there my friend. Short one two. 3 apples are red today. "
        "(Note) this starts oddly. Zebras run quite fast here. Zebras run quite fast here. ");
    d.DoLearnPhrases(text, false);
    // Lower case, digits and other first characters are filtered out by default.
    EXPECT_EQ(Shown(d), QStringList({QStringLiteral("Hello there my friend."),
                                     QStringLiteral("Zebras run quite fast here.")}));
    d.SentenceNumCheck->click();
    d.SentenceSpecCheck->click();
    EXPECT_EQ(d.SentenceCount(), 4);
    EXPECT_TRUE(Shown(d).contains(QStringLiteral("3 apples are red today.")));
    // "Short one two." is 14 characters: shown at a minimum of 14, not at 15.
    d.MinLenEdit->setValue(14);
    QTest::qWait(900);
    EXPECT_TRUE(Shown(d).contains(QStringLiteral("Short one two.")));
    d.MinLenEdit->setValue(15);
    QTest::qWait(900);
    EXPECT_FALSE(Shown(d).contains(QStringLiteral("Short one two.")));

    // Sorting by usage, then the other way.
    d.Header->sectionClicked(1);
    EXPECT_EQ(d.SentenceUsage(0), 1);
    d.Header->sectionClicked(1);
    EXPECT_EQ(d.SentenceUsage(0), 2);
    d.Header->sectionClicked(0);

    // Nothing found: the notice, and false.
    EXPECT_FALSE(d.DoLearnPhrases(QStringLiteral("no end mark in here at all"), false));
    EXPECT_TRUE(told.contains(2349));
}

TEST_F(LearnDialog, RowsDrawTheirUsageRightAligned)
{
    d.DoLearnPhrases(QStringLiteral("Hello there my friend. Hello there my friend. Hello there my friend. "
                                    "Zebras run quite fast. "),
                     false);
    d.MinCountEdit->setValue(1);
    d.ApplyFilter(true);
    d.show();
    QApplication::processEvents();
    ASSERT_EQ(d.SentenceCount(), 2);
    const QRect row = d.FilterList->visualItemRect(d.FilterList->item(0));
    const QImage img = d.FilterList->viewport()->grab().toImage();
    img.save(QDir::temp().filePath(QStringLiteral("brevantix_learn_dialog_rows.png")));
    const QColor base = img.pixelColor(row.center().x(), row.top() + 1);
    auto inked = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (img.pixelColor(x, y) != base)
                    return true;
        return false;
    };
    // The text at the left, the usage within the last 30 pixels of the row,
    // nothing between them.
    EXPECT_TRUE(inked(row.left(), row.left() + 40));
    EXPECT_TRUE(inked(row.right() - 30, row.right()));
    EXPECT_FALSE(inked(row.left() + row.width() / 2, row.right() - 40));
}

} // namespace
} // namespace bvx
