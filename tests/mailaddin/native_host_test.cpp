#include "host_run.h"

#include "mailaddin/native_host/host_input.h"
#include "mailaddin/native_host/host_registration.h"
#include "mailaddin/native_host/olmail_document.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace
{

// The document with the 17 values in element order.
QString Document(const QStringList &V)
{
    const char *tags[] = {"fromname", "frommail",  "replynames",  "onbehalf", "to",
                          "bcc",      "cc",        "subj",        "body",     "htmlbody",
                          "rtfbody",  "companies", "attachments", "msgclass", "contact",
                          "cdate",    "rdate"};
    QString d = QStringLiteral("<xml>\r\n <olmail>\r\n");
    for (int i = 0; i < 17; ++i)
        d += QStringLiteral("  <%1>%2</%1>\r\n").arg(QLatin1String(tags[i]), V.value(i));
    return d + QStringLiteral(" </olmail>\r\n</xml>");
}

QByteArray LogFrame(const QString &Text)
{
    return HostFrame(
        QJsonDocument(QJsonObject{{"type", "log"}, {"text", Text}}).toJson(QJsonDocument::Compact));
}

class NativeHost : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fProgram.Listen()); }
    QStringList Run(const QByteArray &Input, quint32 Code = 10)
    {
        int rc = -1;
        EXPECT_TRUE(RunHostProgram(Input, &rc));
        EXPECT_EQ(rc, 0);
        return fProgram.Texts(Code);
    }
    TProgramStandIn fProgram;
};

} // namespace

TEST_F(NativeHost, MailDocumentsByKind)
{
    const QString card = QStringLiteral(
        "<firstname>Ann</firstname>\u051e<lastname>Example</lastname>\u051e"
        "<company>Example &amp; Co</company>\u051e<nickname>Annie</nickname>\u051e"
        "<job>Buyer</job>\u051e<address>Road 1\nTown</address>\r\n<gender>1</gender>");
    const QStringList docs =
        Run(HostFrame(MailFixture("note_mail.json")) + HostFrame(MailFixture("signed_mail.json")) +
            HostFrame(MailFixture("other_item.json")));
    ASSERT_EQ(docs.size(), 3);
    EXPECT_EQ(docs[0],
              Document({"Ann Example", "ann@example.org", "Office", "", "Bob; Carl", "",
                        "dora@example.org", "Prices &lt; 5 &amp; more", "Hello Bob,\r\nsee below.",
                        "&lt;p&gt;Hello Bob,&lt;/p&gt;", "", "", "2", "IPM.Note", card,
                        "03/02/2025 10:15", "03/02/2025 10:16"}));
    // Signed: no bodies, no attachment count; no contact card for the sender.
    EXPECT_EQ(docs[1], Document({"Eve Signer", "eve@example.org", "", "", "Bob", "", "", "Signed",
                                 "", "", "", "", "", "IPM.Note.SMIME.MultipartSigned", "",
                                 "03/02/2025 11:00", "03/02/2025 11:01"}));
    // Anything but a mail or a meeting request: all 17 values empty.
    EXPECT_EQ(docs[2], Document({}));
    EXPECT_TRUE(fProgram.Texts(11).isEmpty());
}

TEST(OlMailDocument, MeetingRequestAndCase)
{
    TMailItemValues m;
    m.Kind = TMailItemKind::MeetingRequest;
    m.FromName = "Org";
    m.To = "skipped";
    m.Subject = "Plan";
    m.Body = "Agenda";
    m.HtmlBody = "<b>skipped</b>";
    m.Attachments = 1;
    m.MessageClass = "IPM.Schedule.Meeting.Request";
    m.HasContact = true;
    EXPECT_EQ(BuildMailDocument(m),
              Document({"Org", "", "", "", "", "", "", "Plan", "Agenda", "", "", "", "1",
                        "IPM.Schedule.Meeting.Request", "", "", ""}));
    // The plain-note test ignores case.
    m.Kind = TMailItemKind::Mail;
    m.MessageClass = "ipm.note";
    EXPECT_TRUE(BuildMailDocument(m).contains("<htmlbody>&lt;b&gt;skipped&lt;/b&gt;</htmlbody>"));
    EXPECT_EQ(XmlEscape("\"'<>&"), "&quot;&apos;&lt;&gt;&amp;");
}

// A value with characters XML cannot carry (a NUL or other control
// character, half of a surrogate pair) must not make the whole document
// unreadable for the program: they are left out, the rest stays.
TEST(OlMailDocument, CharactersXmlCannotCarryAreLeftOut)
{
    const QChar high(0xD83D), low(0xDE00);
    const struct {
        QString In, Out;
    } cases[] = {
        {QStringLiteral("Anna <b") + QChar(0) + QStringLiteral("x"), QStringLiteral("Anna &lt;bx")},
        {QStringLiteral("a\x01\x08\x0b\x1f b\t\r\n"), QStringLiteral("a b\t\r\n")},
        {QStringLiteral("x") + high + QStringLiteral("y") + low, QStringLiteral("xy")},
        {QStringLiteral("smile ") + high + low, QStringLiteral("smile ") + high + low},
        {QStringLiteral("end") + QChar(0xFFFE) + QChar(0xFFFF), QStringLiteral("end")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(XmlEscape(c.In), c.Out) << c.In.toStdString();
        TMailItemValues m;
        m.Kind = TMailItemKind::Mail;
        m.FromName = m.Subject = m.Body = c.In;
        m.HasContact = true;
        m.Contact.FirstName = c.In;
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(BuildMailDocument(m))) << c.In.toStdString();
    }
}

TEST_F(NativeHost, LogLinesKeepTheirLengthAndInputFaultsAreReported)
{
    QByteArray oversize(4, '\0');
    const quint32 tooLong = kMaxHostFrameBytes + 1;
    qToLittleEndian<quint32>(tooLong, oversize.data());
    oversize += QByteArray(qsizetype(tooLong), 'x');
    const QStringList logs =
        Run(LogFrame("0123456789") + HostFrame("{\"type\": \"item\", ") + HostFrame("[1]") +
                HostFrame("") + HostFrame("{\"type\": \"other\"}") + oversize +
                LogFrame("still here") + QByteArray("\x09\0\0\0{\"ty", 8),
            11);
    ASSERT_EQ(logs.size(), 7) << logs.join('\n').toStdString();
    EXPECT_EQ(logs[0], "0123456789");
    EXPECT_TRUE(logs[1].startsWith("Malformed message: ")) << logs[1].toStdString();
    EXPECT_EQ(logs[2], "Malformed message: not an object");
    EXPECT_TRUE(logs[3].startsWith("Malformed message: "));
    EXPECT_EQ(logs[4], "Malformed message: unknown type \"other\"");
    EXPECT_TRUE(logs[5].startsWith(QStringLiteral("Message of %1 bytes refused").arg(tooLong)));
    EXPECT_EQ(logs[6], "still here"); // the cut-off last frame ends the input quietly
    EXPECT_TRUE(fProgram.Texts(10).isEmpty());
}

TEST_F(NativeHost, TheFrameCarriesNoTerminatingZero)
{
    // A raw listener in the program's place: the frame as it arrives.
    fProgram.Server.Close();
    QLocalServer raw;
    ASSERT_TRUE(raw.listen(InstanceSocketPath()));
    QByteArray frame;
    QObject::connect(&raw, &QLocalServer::newConnection, [&] {
        QLocalSocket *s = raw.nextPendingConnection();
        QObject::connect(s, &QLocalSocket::readyRead, [&frame, s] {
            frame += s->readAll();
            if (frame.size() >= 4 &&
                frame.size() >= 4 + qFromLittleEndian<quint32>(frame.constData())) {
                QByteArray answer(12, '\0');
                qToLittleEndian<quint32>(8, answer.data());
                qToLittleEndian<quint32>(quint32(TFrameKind::Answer), answer.data() + 4);
                s->write(answer);
            }
        });
    });
    Run(LogFrame("0123456789"));
    ASSERT_EQ(frame.size(), 32);
    EXPECT_EQ(qFromLittleEndian<quint32>(frame.constData()), 8u + 20u);
    EXPECT_EQ(qFromLittleEndian<quint32>(frame.constData() + 8), 11u);
}

TEST_F(NativeHost, LargeBodiesAreCutToOneMessage)
{
    // "&" becomes five characters: the cut must not split an entity.
    const QString body = QString("a&").repeated(300000);
    QJsonObject item{
        {"fromname", "Big"}, {"msgclass", "IPM.Note"}, {"body", body}, {"htmlbody", body}};
    const QStringList docs =
        Run(HostFrame(QJsonDocument(QJsonObject{{"type", "item"}, {"kind", "mail"}, {"item", item}})
                          .toJson(QJsonDocument::Compact)));
    ASSERT_EQ(docs.size(), 1);
    EXPECT_LE(docs[0].size() * 2, qsizetype(kMaxCopyDataBytes));
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(docs[0]));
    const QDomElement m = dom.documentElement().firstChildElement("olmail");
    const QString gotBody = m.firstChildElement("body").text();
    EXPECT_GT(gotBody.size(), 100000);
    EXPECT_TRUE(body.startsWith(gotBody));
    // The HTML body gets what room is left: at most an entity's worth.
    EXPECT_LT(m.firstChildElement("htmlbody").text().size(), 5);
    EXPECT_EQ(m.firstChildElement("fromname").text(), "Big");
    const QStringList logs = fProgram.Texts(11);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].startsWith("Mail body cut by ")) << logs[0].toStdString();
}

TEST(NativeHostAlone, WithoutTheProgramEverythingIsDropped)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    int rc = -1;
    ASSERT_TRUE(RunHostProgram(LogFrame("nobody") + HostFrame(MailFixture("note_mail.json")), &rc));
    EXPECT_EQ(rc, 0);
}

TEST(NativeHostRegistration, PerUserManifestWrittenAndRemoved)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString program = home.filePath("bin/qozmsol");
    ASSERT_TRUE(QDir().mkpath(home.filePath("bin")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BVX_QOZMSOL), program));
    QFile ini(home.filePath("bin/qozmsol.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[other]\nPRIVILEGES=MACHINE\n[config]\nprivileges = user\n");
    ini.close();
    EXPECT_TRUE(PerUserRegistration(program));
    const QString manifest = home.filePath(".mozilla/native-messaging-hosts/qozmsol.json");
    int rc = -1;
    ASSERT_TRUE(RunHostProgram({}, &rc, {"--register"}, program));
    EXPECT_EQ(rc, 0);
    QFile m(manifest);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(m.readAll()).object();
    EXPECT_EQ(o["name"].toString(), "qozmsol");
    EXPECT_EQ(o["type"].toString(), "stdio");
    EXPECT_EQ(o["path"].toString(), program);
    EXPECT_EQ(o["allowed_extensions"].toArray(), QJsonArray{"qozmsol@brevantix"});
    ASSERT_TRUE(RunHostProgram({}, &rc, {"--unregister"}, program));
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(QFile::exists(manifest));
    // Any other value, or no ini at all, is the machine-wide registration.
    ini.open(QIODevice::WriteOnly);
    ini.write("[CONFIG]\nPRIVILEGES=ADMIN\n");
    ini.close();
    EXPECT_FALSE(PerUserRegistration(program));
    EXPECT_FALSE(PerUserRegistration(QStringLiteral(BVX_QOZMSOL)));
    qputenv("HOME", oldHome);
}
