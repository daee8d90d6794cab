// Sentences found in texts and in sent mail of a mail program's profile.

#include "learning/mail_stores.h"
#include "learning/sentence_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace bvx {
namespace {

// The collector's order is kept and nothing is filtered by Visible or Usage, so comparing the
// result also checks the order.
QStringList Texts(const TSentenceCollector &C)
{
    QStringList r;
    for (const auto &s : C.Sentences())
        r << s.Text;
    return r;
}

TEST(LearnedSentences, ExtractionRules)
{
    // Expected lists are in alphabetical order, not text order: "one two three. four five six!"
    // yields "four five six!" first.
    struct Case {
        const char *Text;
        QStringList Expected;
    } cases[] = {
        // No end mark followed by whitespace, and none at the end: nothing.
        {"one two three four", {}},
        {"one two three.four five six", {}},
        {"one two three. four five six!", {"four five six!", "one two three."}},
        // Fewer than three words on a sentence: not one.
        {"two words. and three words here.", {"and three words here."}},
        // An empty line drops the sentence in progress.
        {"first part of a\r\n\r\nsentence goes on here.", {"sentence goes on here."}},
        {"a tab ends it\t and so does this one?", {"a tab ends it", "and so does this one?"}},
        {"Trailing marks are cut!!! And more here!!!", {"And more here!", "Trailing marks are cut!"}},
    };
    for (const Case &c : cases) {
        TSentenceCollector s;
        // Low enough that length decides none of these cases: "two words." has 10 characters, so
        // its word count keeps it out.
        s.MinLength = 5;
        s.ExtractSentences(QString::fromUtf8(c.Text));
        EXPECT_EQ(Texts(s), c.Expected) << c.Text;
    }
}

TEST(LearnedSentences, CaseAndLengthAndUsage)
{
    TSentenceCollector s;
    s.MinLength = 15;
    // Spellings that differ in case count as one sentence, which keeps the spelling met first.
    // With a single entry, its Usage of 3 is both the maximum and the total.
    s.ExtractSentences(QStringLiteral("See you all soon. SEE YOU ALL SOON. see you all soon. "));
    ASSERT_EQ(s.Sentences().size(), 1u);
    EXPECT_EQ(s.Sentences()[0].Text, QStringLiteral("See you all soon."));
    EXPECT_EQ(s.Sentences()[0].Usage, 3);
    EXPECT_FALSE(s.AllUnique());
    EXPECT_EQ(s.MaxUsage(), 3);
    EXPECT_EQ(s.TotalUsage(), 3);

    // Its Len counts one more than its characters: exactly MinLength long is shown.
    struct Len {
        const char *Text;
        bool Visible;
    } lens[] = {{"abc de fghijklm", true}, {"abc de fghijkl", false}};
    // The first text has 15 characters and a Len of 16, the second 14 and 15. With MinLength at
    // 15, Len must therefore be greater than MinLength, not equal. The short sentence stays in the
    // list with Visible unset.
    for (const Len &l : lens) {
        TSentenceCollector c;
        c.MinLength = 15;
        c.AddSentence(QString::fromUtf8(l.Text), 1);
        EXPECT_EQ(c.Sentences()[0].Visible, l.Visible) << l.Text;
    }
}

TEST(LearnedSentences, CancelStopsAtOnce)
{
    QString text;
    // The number keeps the 400 sentences different. Equal ones would merge into one entry, and the
    // check for fewer than 400 would pass even without a cancel.
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("This is sentence number %1. ").arg(i);
    TSentenceCollector s;
    int calls = 0;
    // Returning true cancels. Waiting for the second call lets some sentences be collected first,
    // and the checks below expect those to be kept.
    s.Progress = [&](int) { return ++calls == 2; };
    s.ExtractSentences(text);
    EXPECT_TRUE(s.Cancelled());
    EXPECT_LT(s.Sentences().size(), 400u);
    EXPECT_GT(s.Sentences().size(), 0u);
}

TEST(LearnedSentences, MailBodyEndsAtAQuotedMail)
{
    // "ok" and "Nospacesonthisline" contain no space and are dropped, as is the line marked by
    // initials, but reading goes on after them. "Von:" ends the body, so the ordinary sentence
    // below it is missing from the result.
    const QString body = QStringLiteral(
        "Hello Ann,\r\n"
        "thank you for the quick answer.\r\n"
        "ok\r\n"
        "AB> a reply marked by initials\r\n"
        "Nospacesonthisline\r\n"
        "See you on Monday then.\r\n"
        "Von: Bob <bob@example.org>\r\n"
        "This line belongs to the old mail.\r\n");
    EXPECT_EQ(CleanMailBody(body), QStringLiteral("\r\nHello Ann,\r\nthank you for the quick answer.\r\n"
                                                  "See you on Monday then.\r\n"));
    // A line that starts with a quote mark starts the quoted mail.
    EXPECT_EQ(CleanMailBody(QStringLiteral("My own line here.\r\n> their line here")),
              QStringLiteral("\r\nMy own line here.\r\n"));
    // "more text here" would be kept in a body of its own, so its absence shows that the dashes
    // end the body rather than drop one line.
    EXPECT_EQ(CleanMailBody(QStringLiteral("-----Original\r\nmore text here")), QStringLiteral("\r\n"));
}

// A profile of the mail program with one account whose Sent folder holds
// Messages (mbox).
QString WriteProfile(const QString &Home, const QByteArray &Messages)
{
    const QString profile = Home + QStringLiteral("/.thunderbird/p.default");
    // This also creates .thunderbird, and has to come before the writes because QFile creates no
    // directories.
    QDir().mkpath(profile + QStringLiteral("/Mail/mail.example.org"));
    QFile ini(Home + QStringLiteral("/.thunderbird/profiles.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n");
    QFile sent(profile + QStringLiteral("/Mail/mail.example.org/Sent"));
    if (sent.open(QIODevice::WriteOnly))
        sent.write(Messages);
    return sent.fileName();
}

QByteArray Mail(const QByteArray &Date, const QByteArray &Body, const QByteArray &Type = "text/plain")
{
    // The "From - " line opens a message in the mbox and the blank line at the end separates it
    // from the next. Body has to be quoted-printable already, as in "=C3=BC" for "ü".
    return "From - Mon Jan  1 00:00:00 2024\r\nFrom: Ann <ann@example.org>\r\nTo: bob@example.org\r\n"
           "Subject: hello\r\nDate: " + Date + "\r\nMIME-Version: 1.0\r\nContent-Type: " + Type +
           "; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + Body + "\r\n\r\n";
}

TEST(LearnedSentences, SentMailOfAProfile)
{
    QTemporaryDir home;
    const QByteArray recent = QDateTime::currentDateTimeUtc().addDays(-2).toString(Qt::RFC2822Date).toLatin1();
    const QByteArray old = QDateTime::currentDateTimeUtc().addDays(-400).toString(Qt::RFC2822Date).toLatin1();
    QByteArray mbox = Mail(recent, "The meeting moves to Friday afternoon. Gr=C3=BC=C3=9Fe from the office.\r\n"
                                   "Von: Bob\r\nThis quoted sentence is not mine at all.")
                      + Mail(recent, "<p>Please send the report by noon.</p><p>Thanks a lot for it.</p>", "text/html")
                      + Mail(old, "This very old mail is far too old.");
    // A broken message and one over the size limit skip only themselves.
    mbox += "From - broken\r\n\r\n";
    // The body alone is 10 bytes over kMaxMailSize, so the message is too big whatever its headers
    // add.
    mbox += "From - Mon Jan  1 00:00:00 2024\r\nSubject: big\r\n\r\n" + QByteArray(kMaxMailSize + 10, 'x') + "\r\n\r\n";
    mbox += Mail(recent, "The last mail is read as well.");
    const QString sent = WriteProfile(home.path(), mbox);

    const QList<TMailStore> stores = ListMailStores(home.path());
    ASSERT_EQ(stores.size(), 1);
    EXPECT_EQ(stores[0].DisplayName, QStringLiteral("default \u2013 mail.example.org"));
    EXPECT_EQ(stores[0].SentFolder, sent);
    EXPECT_TRUE(MailStoresAvailable(home.path()));
    QTemporaryDir empty;
    EXPECT_FALSE(MailStoresAvailable(empty.path()));

    QStringList bodies;
    QList<QDateTime> dates;
    const int count = ReadSentMails(sent, [&](const TSentMail &M) {
        bodies << M.Body;
        dates << M.Created;
        return true;
    });
    // The count includes skipped messages: three mails, the broken one, the big one and the last
    // make 6, while the callback sees 4. The mail 400 days old is among those, at index 2, so age
    // does not stop it here.
    EXPECT_EQ(count, 6);
    ASSERT_EQ(bodies.size(), 4) << bodies.join(u'|').left(400).toStdString();
    EXPECT_TRUE(bodies[0].contains(QStringLiteral("Grüße")));
    EXPECT_TRUE(bodies[1].contains(QStringLiteral("Please send the report by noon.")));
    EXPECT_FALSE(bodies[1].contains(QStringLiteral("<p>")));
    EXPECT_TRUE(dates[2] < QDateTime::currentDateTime().addDays(-365));
    EXPECT_EQ(CountSentMails(sent), 6);

    TSentenceCollector s;
    s.MinLength = 5;
    // "Von: Bob" cuts off the quoted sentence before extraction. "Grüße" comes second in the mail
    // but sorts before "The".
    s.ExtractSentences(CleanMailBody(bodies[0]));
    EXPECT_EQ(Texts(s), QStringList({QStringLiteral("Grüße from the office."),
                                    QStringLiteral("The meeting moves to Friday afternoon.")}));
}

} // namespace
} // namespace bvx
