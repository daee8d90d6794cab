#include "test_doubles.h"

#include "foundation/builtin_secrets.h"
#include "foundation/ciphers.h"
#include "foundation/codepage.h"
#include "phrasedata/node_xml.h"
#include "support/test_paths.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace bvx;
using namespace bvx::test;

namespace {

QString FixtureText(const QString &name)
{
    QFile f(FixturePath(QStringLiteral("phrasedata/") + name));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Reads a document into a fresh file of a second fixture.
struct Reader {
    TreeFixture t;
    MemoryArchive archive;
    Reader() { t.file->archive = &archive; }
    void Read(const QString &xml)
    {
        t.file->loading = true;
        ParseFolderXML(xml, t.file);
        t.file->loading = false;
    }
};

TEST(NodeXml, EncodingTypeByDocumentVersion)
{
    const struct {
        qint64 version;
        int type;
    } cases[] = {{4000020, 0}, {4000021, 1}, {5001000, 2}, {6000055, 2}, {6000100, 4},
                 {6000200, 3}, {7000003, 4}, {7000006, 3}, {18000000, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(DocumentEncodingType(c.version), c.type) << c.version;
    EncryptedValueMode = true;
    EXPECT_EQ(DocumentEncodingType(18000000), 5);
    EncryptedValueMode = false;
}

TEST(NodeXml, ElementShapes)
{
    EXPECT_EQ(WriteXMLElement(QStringLiteral("id"), QStringLiteral("5"), true, true, false),
              QStringLiteral("<id>5</id>\r\n"));
    EXPECT_EQ(WriteXMLElement(QStringLiteral("x"), QString(), true, true, true),
              QStringLiteral("<x></x>\r\n"));
    EXPECT_EQ(WriteXMLElement(QStringLiteral("d"), QStringLiteral("a"), true, true, true),
              QStringLiteral("<d>YQ==</d>\r\n"));
    EscapedValueMode = true;
    EXPECT_EQ(WriteXMLElement(QStringLiteral("d"), QStringLiteral("a<b"), true, true, true, true),
              QStringLiteral("<d l=\"6\">a&lt;b</d>\r\n"));
    EscapedValueMode = false;
    const QString longValue = WriteXMLElement(QStringLiteral("d"), QString(60, u'a'), true, true, true);
    EXPECT_TRUE(longValue.contains(QStringLiteral("\r\n")) && longValue.indexOf(u'\n') < longValue.size() - 1);
}

TEST(NodeXml, VersionChangesDecodingOfLaterElements)
{
    Reader r;
    r.Read(QStringLiteral("<version>6.0.100</version><phrase><description>a&amp;b</description></phrase>"));
    ASSERT_NE(r.t.file->FirstChild(), nullptr);
    EXPECT_EQ(r.t.file->FileVersion(), 6000100);
    EXPECT_EQ(r.t.file->FirstChild()->Description(), QStringLiteral("a&b"));
}

TEST(NodeXml, NewerDocumentStopsAndBlocksWriting)
{
    Reader r;
    r.Read(QStringLiteral("<min_ver>99.0.1</min_ver><phrase><description>YQ==</description></phrase>"));
    EXPECT_TRUE(r.t.file->blockWrite);
    EXPECT_EQ(r.t.file->FirstChild(), nullptr);
    EXPECT_EQ(r.t.file->FileVersion(), 99000001);

    Reader imp;
    Flags().DataImporting = true;
    imp.Read(QStringLiteral("<min_ver>99.0.1</min_ver><phrase></phrase>"));
    Flags().DataImporting = false;
    EXPECT_FALSE(imp.t.file->blockWrite);
    EXPECT_EQ(imp.t.main->newerVersionShown, QStringLiteral("99.0.1"));
}

TEST(NodeXml, TextEqualToDescriptionIsOmittedAndRestored)
{
    Reader w;
    TQozPhrase *p = w.t.Phrase(w.t.file, QStringLiteral("same"), QStringLiteral("same"));
    const QString xml = p->GenXMLNode(true);
    EXPECT_FALSE(xml.contains(QStringLiteral("<text>")));
    Reader r;
    r.Read(xml);
    auto *q = static_cast<TQozPhrase *>(r.t.file->FirstChild());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetPlainText(false), QStringLiteral("same"));

    Reader e;
    e.Read(QStringLiteral("<phrase><description>eA==</description><text></text></phrase>"));
    EXPECT_TRUE(static_cast<TQozPhrase *>(e.t.file->FirstChild())->GetPlainText(false).isEmpty());
}

TEST(NodeXml, OldElementsOfAFixtureDocument)
{
    Reader r;
    r.t.file->version = 4000000; // entities only
    r.Read(FixtureText(QStringLiteral("old_folder.xml")));
    auto *f = dynamic_cast<TQozFolder *>(r.t.file->FirstChild());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->StoredDescription(), QStringLiteral("Old"));
    EXPECT_EQ(f->Autotext(), QStringLiteral("xyz"));
    EXPECT_EQ(f->LeftAutoCharsMode(), 1); // "pastepos" 1 comes after "amodeleft"
    EXPECT_EQ(f->RightAutoCharsMode(), 0);
    f->SetLeftAutoCharsMode(10);
    EXPECT_EQ(f->LeftChars(), QStringLiteral("\t\r"));
    EXPECT_EQ(f->RawID(), 3);
    ASSERT_EQ(f->Count(), 2);
    EXPECT_EQ(static_cast<TQozPhrase *>(f->FirstChild())->GetPlainText(false), QStringLiteral("Greeting"));
    EXPECT_EQ(f->LastChild()->DataType(), dtSeparator);
    EXPECT_EQ(r.t.monitor.Of(f, 7).size(), 1u);
    EXPECT_EQ(r.t.file->fNextID, 6);
}

TEST(NodeXml, SeparatorsCanBeSkippedOnImport)
{
    Reader r;
    Flags().ImportSkipSeparators = true;
    r.Read(QStringLiteral("<separator><id>1</id><phrase></phrase></separator><phrase></phrase>"));
    Flags().ImportSkipSeparators = false;
    EXPECT_EQ(r.t.file->Count(), 1);
    EXPECT_EQ(r.t.file->FirstChild()->DataType(), dtPhrase);
}

TEST(NodeXml, MismatchedClosingTagRaises)
{
    Reader r;
    EXPECT_THROW(r.Read(QStringLiteral("<folder><phrase></Phrase></folder>")), EQozXMLError);
    Reader open;
    EXPECT_THROW(open.Read(QStringLiteral("<folder><phrase>")), EQozXMLError);
    Reader decl;
    EXPECT_NO_THROW(decl.Read(QStringLiteral("<?xml version=\"1.0\"?>\r\n<phrase></phrase>")));
}

TEST(NodeXml, ColourAndDateFallbacks)
{
    Reader r;
    r.Read(QStringLiteral("<phrase><icolor>0</icolor><createdate>45000,5000000000</createdate>"
                          "<modified>not a date</modified></phrase>"));
    TCustomQozData *p = r.t.file->FirstChild();
    EXPECT_EQ(p->Color(), NoColor);
    EXPECT_EQ(p->ModDate(), p->CreateDate());
    EXPECT_EQ(p->CreateDate(), QDateTime(QDate(2023, 3, 15), QTime(12, 0), Qt::UTC));
}

TEST(NodeXml, DateValues)
{
    // Days since 1899-12-30 with a decimal comma (or point); anything else
    // leaves the date as it was.
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    const QDateTime unread(QDate(2001, 2, 3), QTime(4, 5), Qt::UTC);
    const struct {
        const char *text;
        QDateTime date;
    } cases[] = {
        {"45000,5000000000", QDateTime(QDate(2023, 3, 15), QTime(12, 0), Qt::UTC)},
        {"45000.25", QDateTime(QDate(2023, 3, 15), QTime(6, 0), Qt::UTC)},
        {" \t45000\r\n", QDateTime(QDate(2023, 3, 15), QTime(0, 0), Qt::UTC)},
        {"0", base},
        {"0,0000115741", base.addSecs(1)},
        {",5", base.addSecs(12 * 3600)},
        {"2,", base.addDays(2)},
        {"+2", base.addDays(2)},
        {"-1,5", base.addSecs(-36 * 3600)},
        {"-,25", base.addSecs(-6 * 3600)},
        {"4,5e1", base.addSecs(45 * 86400)},
        {"", unread},
        {"   ", unread},
        {",", unread},
        {"+", unread},
        {"-", unread},
        {"not a date", unread},
        {"45000,5 x", unread},
        {"1,2,3", unread},
        {"1 2", unread},
        {"1e", unread},
        {"+-1", unread},
        {"--1", unread},
        {"0x10", unread},
        {"inf", unread},
        {"-infinity", unread},
        {"nan", unread},
        {"1e400", unread},
        {"1e300", unread},
        {"\xd9\xa4\xd9\xa5", unread}, // digits of another script
    };
    for (const auto &c : cases) {
        QDateTime dt = unread;
        EXPECT_EQ(ParseXMLDate(QString::fromUtf8(c.text), dt), c.date != unread) << c.text;
        EXPECT_EQ(dt, c.date) << c.text;
    }
    // The written form reads back to the millisecond.
    for (const QDateTime &dt : {QDateTime(QDate(2026, 12, 19), QTime(17, 3, 59, 123), Qt::UTC),
                                QDateTime(QDate(1850, 1, 1), QTime(23, 59, 59, 999), Qt::UTC),
                                QDateTime(QDate(9999, 12, 31), QTime(0, 0, 0, 1), Qt::UTC)}) {
        QDateTime read;
        EXPECT_TRUE(ParseXMLDate(XMLDateText(dt), read)) << XMLDateText(dt).toStdString();
        EXPECT_EQ(read, dt) << XMLDateText(dt).toStdString();
    }
}

TEST(NodeXml, PhoneFormLeavesOutFileContent)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("p"));
    const QString root = ProgramTempFolder(true);
    QFile rec(root + QStringLiteral("rec.sqx"));
    rec.open(QIODevice::WriteOnly);
    rec.write("steps");
    rec.close();
    p->SetDataStream(QStringLiteral("{#sequorix rec}"), {}, false, false, {}, {}, nullptr, nullptr,
                     QStringLiteral("<b>x</b>"));
    p->SetViewMode(3);
    EncryptedValueMode = true;
    const QString xml = p->GenXMLNode(true);
    EncryptedValueMode = false;
    for (const char *absent : {"<html>", "<imgpath>", "<olepath>", "<htmlimages>", "<viewmode>", "<sqfiles>"})
        EXPECT_FALSE(xml.contains(QLatin1String(absent))) << absent;
    EXPECT_TRUE(xml.contains(QStringLiteral("<sqdata><sqfile><sqfilename>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<sqfiledata l=\"8\">c3RlcHM=</sqfiledata>")));

    Reader r;
    EncryptedValueMode = true;
    r.Read(xml);
    EncryptedValueMode = false;
    auto *q = static_cast<TQozPhrase *>(r.t.file->FirstChild());
    ASSERT_EQ(q->SQFiles(), QStringList{QStringLiteral("rec.sqx")});
    EXPECT_EQ(ReadFileBytes(q->FilesFolder() + QStringLiteral("rec.sqx")), QByteArray("steps"));
}

TEST(NodeXml, HostileFileNamesStayInsideTheFolder)
{
    Reader r;
    const QString name = EncryptStrAES(QStringLiteral("../../escape.sqx"), GetCodecKey(), GetCodecIV());
    EncryptedValueMode = true;
    r.Read(QStringLiteral("<phrase><sqdata><sqfile><sqfilename>%1</sqfilename>"
                          "<sqfiledata>eA==</sqfiledata></sqfile></sqdata></phrase>")
               .arg(name));
    EncryptedValueMode = false;
    auto *q = static_cast<TQozPhrase *>(r.t.file->FirstChild());
    EXPECT_EQ(q->SQFiles(), QStringList{QStringLiteral("escape.sqx")});
    EXPECT_TRUE(QFileInfo::exists(q->FilesFolder() + QStringLiteral("escape.sqx")));
}

TEST(NodeXml, WholeTreeRoundTrips)
{
    Reader w;
    TQozFolder *f = w.t.Folder(w.t.file, QStringLiteral("Letters"));
    f->SetCanExport(false);
    f->SetInfo(QStringLiteral("info <x>"));
    f->Permissions()->SetOwner(QStringLiteral("carl"));
    ASSERT_EQ(f->SetPermissions(QStringLiteral("anna"), {}, {}, QStringLiteral("staff"), {}, {}, {},
                                QStringLiteral("anna"), QStringLiteral("anna"), false),
              ruOK);
    TQozPhrase *p = w.t.Phrase(f, QStringLiteral("Hello"), QStringLiteral("Dear {#name}"));
    p->SetAutotext(QStringLiteral("hh"));
    QString added;
    p->AddTag(QStringLiteral("two words"), added);
    p->AddTag(QStringLiteral("b"), added);
    p->SetDataStream(QStringLiteral("Dear {#name}"), QByteArray("{\\rtf1 Dear}"), false, false,
                     {}, {}, nullptr, nullptr, {});
    QByteArray graphic("GIF89a bytes");
    TQozPhrase *pic = w.t.Phrase(w.t.file, QStringLiteral("pic"));
    pic->SetDataStream(QString(), {}, false, false, QStringLiteral("me.gif"), QStringLiteral(".gif"),
                       nullptr, &graphic, {});
    auto *v = static_cast<TQozVariable *>(f->InsertNew(f->LastChild(), dtVariable, QStringLiteral("n"), QString(), true));
    v->SetValue(7);
    v->SetIncrement(2);
    f->InsertNew(f->LastChild(), dtSeparator, QString(), QString(), true);
    TQozPhrase *link = w.t.Phrase(w.t.file, QStringLiteral("link"));
    link->LinkTo(p);

    QString xml = w.t.file->ChildrenToXML();
    ASSERT_FALSE(w.archive.entries.empty());

    Reader r;
    r.archive.entries = w.archive.entries;
    r.t.file->fileGUID = w.t.file->fileGUID;
    r.Read(xml);
    auto *rf = dynamic_cast<TQozFolder *>(r.t.file->FirstChild());
    ASSERT_NE(rf, nullptr);
    EXPECT_EQ(rf->Description(), QStringLiteral("Letters"));
    EXPECT_FALSE(rf->CanExport());
    EXPECT_EQ(rf->Info(), QStringLiteral("info <x>"));
    EXPECT_EQ(rf->Permissions()->WriteUsers(), QStringLiteral("anna"));
    EXPECT_EQ(rf->Permissions()->ReadGroups(), QStringLiteral("staff"));
    EXPECT_EQ(rf->Permissions()->Owner(), QStringLiteral("carl"));
    ASSERT_EQ(rf->Count(), 3);
    auto *rp = static_cast<TQozPhrase *>(rf->FirstChild());
    EXPECT_EQ(rp->GetPlainText(false), QStringLiteral("Dear {#name}"));
    EXPECT_EQ(rp->StoredRichText(), QByteArray("{\\rtf1 Dear}"));
    EXPECT_EQ(rp->Tags(), (QStringList{QStringLiteral("b"), QStringLiteral("two words")}));
    EXPECT_EQ(rp->RawID(), p->RawID());
    EXPECT_EQ(r.t.monitor.Of(rp, 7).size(), 1u);
    EXPECT_EQ(r.t.monitor.Of(rp, 7)[0].s.AValue, QStringLiteral("hh"));
    auto *rv = static_cast<TQozVariable *>(rp->NextData());
    EXPECT_EQ(rv->Value(), 7);
    EXPECT_EQ(rv->Increment(), 2);
    EXPECT_EQ(rf->LastChild()->DataType(), dtSeparator);
    TCustomQozData *rl = rf->NextData();
    ASSERT_NE(rl, nullptr);
    auto *rpic = static_cast<TQozPhrase *>(rl);
    EXPECT_EQ(rpic->GraphicStream(), graphic);
    EXPECT_EQ(rpic->ViewMode(), 2);
    EXPECT_EQ(rpic->GetPlainText(false), QString()); // the archive supplies the content
    rl = rl->NextData();
    ASSERT_NE(rl, nullptr);
    EXPECT_TRUE(rl->IsLink());
    EXPECT_EQ(rl->LinkData(), rp);

    // Written again, the document is the same.
    const QString again = r.t.file->ChildrenToXML();
    EXPECT_EQ(again, xml);
    if (again != xml) {
        qsizetype i = 0;
        while (i < xml.size() && i < again.size() && xml.at(i) == again.at(i))
            ++i;
        ADD_FAILURE() << "first difference: " << xml.mid(i - 40, 120).toStdString() << "\n vs \n"
                      << again.mid(i - 40, 120).toStdString();
    }
}

TEST(NodeXml, StreamFormIsUtf16WithoutMark)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("ä"));
    QByteArray stream;
    p->SaveToStream(stream, true);
    const QString text = p->GenXMLNode(true);
    EXPECT_EQ(stream.size(), text.size() * 2);
    EXPECT_EQ(stream.left(2), QByteArray("<\0", 2));
    Reader r;
    ParseFolderXMLStream(stream, r.t.file);
    EXPECT_EQ(r.t.file->FirstChild()->Description(), QStringLiteral("ä"));
}

TEST(NodeXml, CancelStopsReading)
{
    Reader r;
    Flags().UserCancelled = true;
    r.Read(QStringLiteral("<phrase><id>1</id></phrase><phrase></phrase>"));
    Flags().UserCancelled = false;
    EXPECT_EQ(r.t.file->Count(), 1);
}

TEST(SnippetList, FlattensFoldersAndKeepsPhrases)
{
    TreeFixture t;
    for (int i = 0; i < 2; ++i) {
        TQozFolder *f = t.Folder(t.file, QStringLiteral("f%1").arg(i));
        t.Phrase(f, QStringLiteral("a%1").arg(i), QStringLiteral("text"));
        TQozPhrase *h = t.Phrase(f, QStringLiteral("b%1").arg(i));
        h->SetDataStream(QStringLiteral("t"), {}, false, false, {}, {}, nullptr, nullptr,
                         QStringLiteral("<b>t</b>"));
    }
    TQozPhrase *html = static_cast<TQozPhrase *>(
        static_cast<TCustomQozFolder *>(t.file->FirstChild())->LastChild());
    html->SetRegEx(QStringLiteral("keep"));
    ASSERT_EQ(html->ViewMode(), 3);
    EscapedValueMode = true;
    QByteArray out;
    t.file->RecursePhrasesToXML(t.file, out);
    EscapedValueMode = false;
    const QString s = QString::fromUtf8(out);
    EXPECT_EQ(s.count(QStringLiteral("<dict>\r\n")), 4);
    EXPECT_FALSE(s.contains(QStringLiteral("extraInfo")));
    EXPECT_TRUE(s.contains(QStringLiteral("<key>snippetType</key>\r\n<integer>0</integer>")));
    EXPECT_TRUE(s.contains(QStringLiteral("<string>") + html->GetUUID() + QStringLiteral("</string>")));
    EXPECT_EQ(html->ViewMode(), 3);
    EXPECT_EQ(html->RegEx(), QStringLiteral("keep"));
}

} // namespace

namespace {

// Stored forms of other installations, built from their byte layouts.
QString ScrambledText(const QString &latin1)
{
    const QByteArray k = StringToAnsi(GetBuiltinKey());
    QByteArray b;
    for (qsizetype j = 0; j < latin1.size(); ++j)
        b += char(latin1.at(j).unicode() ^ uchar(k[j % k.size()]));
    const QByteArray digits = QByteArray::number(latin1.size());
    b += digits;
    b += char(digits.size());
    return AnsiToString(b);
}

QString Type1(const QString &latin1)
{
    return QString::fromLatin1(ScrambledText(latin1).toUtf8().toBase64());
}

QString Type2(const QString &text)
{
    const QByteArray k = StringToAnsi(GetBuiltinKey());
    QByteArray b = text.toUtf8();
    for (qsizetype i = 0; i < b.size(); ++i)
        b[i] = char(b[i] ^ k[(i + 1) % k.size()]);
    return QString::fromLatin1(b.toBase64());
}

QString Base64Utf8(const QString &text)
{
    return Base64Text(text.toUtf8(), true);
}

// The zlib stream of the UTF-16LE text.
QByteArray Deflated(const QString &text)
{
    const QByteArray raw(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return qCompress(raw).mid(4);
}

} // namespace

TEST(NodeXml, ReadsEveryValueEncoding)
{
    const QString desc = QStringLiteral("Grüße & <co>");
    const QString text = QStringLiteral("Zeile 1\r\nZeile ¾");
    const QString html = QStringLiteral("<b>fett</b>");
    const QString apps = QStringLiteral("notepad.exe");
    const QByteArray rtf("{\\rtf1 caf\xe9}");
    const QString ext = QStringLiteral(".png");
    auto enc5 = [](const QString &s) { return EncryptStrAES(s, GetCodecKey(), GetCodecIV()); };
    const struct {
        const char *version;
        bool phone;
        QString desc, text, html, apps, rtf, ext;
    } cases[] = {
        {"4.0.20", false, XMLEscape(desc), XMLEscape(text), XMLEscape(html), XMLEscape(apps),
         XMLEscape(AnsiToString(rtf)), XMLEscape(ext)},
        {"4.0.21", false, Type1(desc), Type1(text), XMLEscape(html), apps,
         Type1(QString::fromLatin1(rtf)), ext},
        {"5.1.0", false, Type2(desc), Type2(text), Type2(html), apps, Type2(AnsiToString(rtf)), ext},
        {"18.0.0", false, Base64Utf8(desc), Base64Utf8(text), Base64Utf8(html), Base64Utf8(apps),
         Base64Text(rtf, true), Base64Utf8(ext)},
        {"6.0.100", false, XMLEscape(AnsiToString(desc.toUtf8())), Base64Utf8(text), Base64Utf8(html), XMLEscape(apps),
         Base64Utf8(AnsiToString(rtf)), Base64Utf8(ext)},
        {"18.0.0", true, enc5(desc), enc5(text), enc5(html), enc5(apps), enc5(AnsiToString(rtf)),
         Base64Utf8(ext)},
    };
    for (const auto &c : cases) {
        Reader r;
        EncryptedValueMode = c.phone;
        r.Read(QStringLiteral("<version>%1</version><phrase><description>%2</description>"
                              "<allowedapps>%3</allowedapps><text>%4</text><rtf>%5</rtf>"
                              "<html>%6</html><imgformat>%7</imgformat></phrase>")
                   .arg(QLatin1String(c.version), c.desc, c.apps, c.text, c.rtf, c.html, c.ext));
        EncryptedValueMode = false;
        auto *p = static_cast<TQozPhrase *>(r.t.file->FirstChild());
        ASSERT_NE(p, nullptr) << c.version;
        const std::string at = std::string(c.version) + (c.phone ? " phone" : "");
        EXPECT_EQ(p->Description(), desc) << at;
        EXPECT_EQ(p->AllowedApps(), apps) << at;
        EXPECT_EQ(p->GetPlainText(false), text) << at;
        EXPECT_EQ(p->StoredRichText(), rtf) << at;
        EXPECT_EQ(p->StoredHTML(), html) << at;
        EXPECT_EQ(p->GraphicExt(), ext) << at;
    }
}

TEST(NodeXml, ReadsCompressedContent)
{
    const QString text = QStringLiteral("gepackt ü");
    const struct {
        const char *version;
        QString stored;
    } cases[] = {
        {"4.0.20", Base64Utf8(AnsiToString(Deflated(text)))},
        {"4.0.21", Type1(QString::fromLatin1(Deflated(text)))},
        {"5.1.0", Type1(QString::fromLatin1(Deflated(text)))},
    };
    for (const auto &c : cases) {
        Reader r;
        r.Read(QStringLiteral("<version>%1</version><phrase><description>d</description>"
                              "<compressed>True</compressed><text>%2</text></phrase>")
                   .arg(QLatin1String(c.version), c.stored));
        auto *p = static_cast<TQozPhrase *>(r.t.file->FirstChild());
        ASSERT_NE(p, nullptr) << c.version;
        EXPECT_EQ(p->GetPlainText(false), text) << c.version;
    }
}

TEST(NodeXml, PhoneFormIsEncipheredAndReadsBack)
{
    TreeFixture t;
    TQozPhrase *p = t.Phrase(t.file, QStringLiteral("secret desc"), QStringLiteral("secret text"));
    EncryptedValueMode = true;
    const QString xml = p->GenXMLNode(true);
    EncryptedValueMode = false;
    EXPECT_FALSE(xml.contains(Base64Utf8(QStringLiteral("secret desc"))));
    EXPECT_TRUE(xml.contains(EncryptStrAES(QStringLiteral("secret desc"), GetCodecKey(), GetCodecIV())));
    Reader r;
    EncryptedValueMode = true;
    r.Read(xml);
    EncryptedValueMode = false;
    auto *q = static_cast<TQozPhrase *>(r.t.file->FirstChild());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Description(), QStringLiteral("secret desc"));
    EXPECT_EQ(q->GetPlainText(false), QStringLiteral("secret text"));
}
