// Writes the seed corpus of the fuzz targets with the program's own writers:
//   bvx_fuzz_seeds OUT_DIR
// (the output is what fuzz/corpus/ holds; run it again when a format changes).
#include "expansion/event_monitor.h"
#include "expansion/trigger_storage.h"
#include "foundation/ciphers.h"
#include "foundation/clipboard.h"
#include "foundation/value_codec.h"
#include "foundation/xml_config_file.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macroforms/richtext/rich_xml.h"
#include "macrodialogs/macro_vars_file.h"
#include "phrasedata/node_xml.h"
#include "phrasefiles/file_fixture.h"
#include "phrasefiles/qzp_archive.h"
#include "platform/archive/zip_archive.h"
#include "platform/ipc/instance_channel.h"
#include "platform/richtext/rtf_io.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>

using namespace bvx;

namespace
{

// Builds one folder per fuzz target under the output folder and fills it with small valid or
// deliberately odd inputs. Most seeds come from running the program's writers on sample data, some
// through a temporary file that is read back; the rest are spelled out as literals. Everything
// goes through Put, which relies on gOut, so main sets that before any seed function runs. Seeds
// have fixed names, so another run replaces them in place. The phrase document is made once and
// passed on to the archive seeds.
QDir gOut;

// Creates the target's folder if needed and overwrites a seed of the same name. A failed open or a
// short write ends the program with status 1, so a truncated seed is not passed over in silence.
void Put(const QString &Target, const QString &Name, const QByteArray &Bytes)
{
    gOut.mkpath(Target);
    QFile f(gOut.filePath(Target + QLatin1Char('/') + Name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Bytes) != Bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}
// For literals without zero bytes: the text ends at the first one. Seeds that contain zeros need
// the QByteArray overload with an explicit length.
void Put(const QString &Target, const QString &Name, const char *Text)
{
    Put(Target, Name, QByteArray(Text));
}
// Copies the UTF-16 units in the machine's byte order, with no byte order mark and no terminator;
// the size is two bytes per unit.
QByteArray Utf16(const QString &S)
{
    return QByteArray(reinterpret_cast<const char *>(S.utf16()), S.size() * 2);
}
// Lays out one command frame: three little-endian 32-bit fields, then the text. The length field
// counts the kind, the code and the text but not itself: "/open a.qzp" has 11 characters, so it
// holds 8 + 22 = 30 and the whole frame is 34 bytes.
QByteArray Frame(TFrameKind Kind, quint32 Code, const QString &Text)
{
    QByteArray out(12, '\0');
    qToLittleEndian<quint32>(quint32(8 + Text.size() * 2), out.data());
    qToLittleEndian<quint32>(quint32(Kind), out.data() + 4);
    qToLittleEndian<quint32>(Code, out.data() + 8);
    return out + Utf16(Text);
}

// Each text is used twice by TriggerSeeds: loaded into a monitor that then saves its stream form,
// and written as it stands on a line of the text seed. The leading numbers cover 1 to 11, with 7
// twice.
const char *const kTriggerTexts[] = {"7|-1|mfg|2|0|||-1|0|0|0|0",
                                     "7|0|sig|10|13|#9~pipe~#|.,|0|-1|-1|-1|1",
                                     "6|0|07:05",
                                     "10|-1|1604",
                                     "2|0|13",
                                     "3|0|done~pipe~",
                                     "4|0|*notepad*|*Un~pipe~titled*",
                                     "5|-1|[0-9]+",
                                     "1|-1|16465",
                                     "8|0|1|2|3",
                                     "9|0|x",
                                     "11|-1|a|b"};

// Writes one value through each typed writer of the config class, then uses the resulting file as
// a seed for two targets. The inner scope destroys the config object before the file is read back.
void ConfigSeeds()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.xml"));
    {
        TXMLConfigFile c(path, QStringLiteral("UTF-8"),
                         QStringLiteral("<xml>\r<qozconfig>\r</qozconfig>\r</xml>"));
        c.WriteString(QStringLiteral("Options"), QStringLiteral("Value"),
                      QStringLiteral("ä & <b>"));
        c.WriteInteger(QStringLiteral("Options"), QStringLiteral("Count"), -42);
        c.WriteBool(QStringLiteral("a"), QStringLiteral("b"), true);
        c.WriteDateTime(QStringLiteral("a"), QStringLiteral("When"), 45000.5);
        c.WriteFloat(QStringLiteral("a"), QStringLiteral("F"), 1.25);
        QBuffer bin;
        // The explicit length keeps the zero byte at the front; taken as plain text, this literal
        // would give an empty array.
        bin.setData(QByteArray("\x00\x01\xfe\xff", 4));
        bin.open(QIODevice::ReadOnly);
        c.WriteBinaryStream(QStringLiteral("a"), QStringLiteral("Bin"), bin);
        c.WriteXML(QStringLiteral("x"), QStringLiteral("Inner"),
                   QStringLiteral("<p q=\"1\">t</p>"));
        c.UpdateFile(false);
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray config = f.readAll();
    Put(QStringLiteral("xml_config_file"), QStringLiteral("config.xml"), config);
    Put(QStringLiteral("xml_event_reader"), QStringLiteral("config.xml"), config);
}

// Encodes one value under each of the global codec modes: mode 0 sets neither flag, mode 1
// escapes, mode 2 encrypts. The value mixes umlauts, markup characters, a line break and a macro.
void ValueSeeds()
{
    const QString value = QStringLiteral("Grüße <&> \r\n{#macro}");
    for (int mode = 0; mode < 3; ++mode) {
        EncryptedValueMode = mode == 2;
        EscapedValueMode = mode == 1;
        const QString e = WriteXMLElement(QStringLiteral("v"), value, true, true, true, true);
        Put(QStringLiteral("value_codec"), QStringLiteral("element%1").arg(mode), e.toUtf8());
        // Latin-1 here against UTF-8 above: an ü left unescaped in the element is the single byte
        // FC instead of C3 BC.
        Put(QStringLiteral("xml_event_reader"), QStringLiteral("element%1").arg(mode),
            e.toLatin1());
    }
    // The modes are globals, so they are cleared here; otherwise the seeds written later would be
    // made in the last mode of the loop.
    EncryptedValueMode = EscapedValueMode = false;
    Put(QStringLiteral("value_codec"), QStringLiteral("base64"),
        Base64EncodeAnsi(QByteArray(200, 'x')).toLatin1());
    // A little-endian byte order mark followed by <a> in UTF-16: 2 + 3 * 2 = 8 bytes.
    Put(QStringLiteral("value_codec"), QStringLiteral("bom16"), QByteArray("\xff\xfe<\0a\0>\0", 8));
    const QString key = QStringLiteral("0123456789abcdef");
    const QString iv = QStringLiteral("fedcba9876543210");
    Put(QStringLiteral("ciphers"), QStringLiteral("aes"),
        "\x02" + EncryptStr(value, key, iv).toLatin1());
    Put(QStringLiteral("ciphers"), QStringLiteral("scramble"),
        "\x01" + ScrambleStr(value, QStringLiteral("k")).toLatin1());
    Put(QStringLiteral("ciphers"), QStringLiteral("aes256"),
        "\x04" +
            EncryptStrAESBase64(value, QStringLiteral("0123456789abcdef0123456789abcdefXYZ"), iv)
                .toLatin1());
}

void TriggerSeeds()
{
    // Only the address matters: the loads and the save must be given the same one.
    static int node;
    TEventMonitor m;
    QByteArray lines;
    for (const char *t : kTriggerTexts) {
        m.LoadTriggersFromString(QString::fromLatin1(t), &node, true);
        lines += QByteArray(t) + '\n';
    }
    TTriggerStream s;
    m.SaveTriggersToStream(s, &node);
    Put(QStringLiteral("trigger_storage"), QStringLiteral("stream"), "\x01" + s.Bytes());
    // The leading zero is built as an array because a "\0" literal would be appended as an empty
    // string.
    Put(QStringLiteral("trigger_storage"), QStringLiteral("texts"), QByteArray(1, '\0') + lines);
}

// A phrase file as the program saves it: folders, phrases, formatted text.
QByteArray DocumentSeeds()
{
    test::FileFixture fx;
    TQozFile *f = fx.NewFile(QStringLiteral("Sample"));
    const QString path = fx.Path(QStringLiteral("sample.qzp"));
    f->SetLocationPath(path);
    auto *folder = static_cast<TCustomQozFolder *>(
        f->InsertNew(f->LastChild(), dtFolder, QStringLiteral("Letters"), QString(), false));
    test::FileFixture::AddPhrase(folder, QStringLiteral("Greeting"),
                                 QStringLiteral("Dear {#name}"));
    test::FileFixture::AddPhrase(f, QStringLiteral("ä"), QStringLiteral("text\r\nline {{v}}"));
    const QByteArray document = f->GenerateDocument();
    // The node_xml target picks its reader by the first byte: odd for the stream form, as here,
    // even for the text form below.
    Put(QStringLiteral("node_xml"), QStringLiteral("stream"), "\x01" + document);
    // A document with a UTF-16 mark is decoded after skipping its two bytes, so 102 bytes give 50
    // units; without the mark it is taken as UTF-8.
    const QString text =
        document.startsWith("\xFF\xFE")
            ? QString::fromUtf16(reinterpret_cast<const char16_t *>(document.constData() + 2),
                                 (document.size() - 2) / 2)
            : QString::fromUtf8(document);
    Put(QStringLiteral("node_xml"), QStringLiteral("document"),
        QByteArray(1, '\0') + text.toUtf8());
    Put(QStringLiteral("xml_event_reader"), QStringLiteral("document"), text.toUtf8());
    Put(QStringLiteral("mobile_file"), QStringLiteral("phrases.qzi"), f->GenerateMobileDocument(false));
    f->SetModified(true);
    if (!f->SaveFile()) {
        std::fprintf(stderr, "the sample phrase file was not saved\n");
        std::exit(1);
    }
    QFile saved(path);
    saved.open(QIODevice::ReadOnly);
    Put(QStringLiteral("qzp_archive"), QStringLiteral("phrases.qzp"), saved.readAll());
    return document;
}

// Packs the same document three ways: by the phrase archive writer under a user password, as an
// ordinary zip entry, and as a zip entry with a password.
void ArchiveSeeds(const QByteArray &Document)
{
    const QStringList comment = {QStringLiteral("16.0.103")};
    Put(QStringLiteral("qzp_archive"), QStringLiteral("user_password.qzp"),
        WriteQzpArchive(Document, comment, QzpUserPassword(QStringLiteral("secret"))));
    TZipWriter plain;
    plain.Add(QStringLiteral("a.txt"), QByteArray(300, 'a'), QByteArray());
    // The entry name contains one backslash, so the seed has a folder separated in the Windows
    // manner.
    plain.Add(QStringLiteral("dir\\b.xml"), Document, QByteArray());
    Put(QStringLiteral("zip_archive"), QStringLiteral("plain.zip"), plain.Save("comment"));
    TZipWriter locked;
    locked.Add(QStringLiteral("phrases.qzp"), Document, QByteArray("secret"));
    Put(QStringLiteral("zip_archive"), QStringLiteral("aes.zip"), locked.Save(QByteArray()));
}

void PictureSeeds()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(QColor(10, 200, 30, 128));
    for (const char *fmt : {"png", "bmp", "jpg", "ico"}) {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, fmt);
        // A format this Qt installation cannot write is skipped without a message, so the set of
        // picture seeds depends on the image plugins present.
        if (w.write(img))
            Put(QStringLiteral("pictures"), QStringLiteral("image.") + QLatin1String(fmt), bytes);
    }
    // Qt reads GIF but has no writer for it, so the bytes are spelled out.
    Put(QStringLiteral("pictures"), QStringLiteral("gif_header"),
        QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00"
                   "\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                   42));
}

void TextSeeds()
{
    const QString m = QStringLiteral("macro_syntax");
    Put(m, QStringLiteral("macros"), "Dear {{name}}, {#date format=dd.MM.yyyy} {#if {{x}}=1|a|b}");
    Put(m, QStringLiteral("escapes"), "\\\\\\{# not a macro \\\\\\} \\{{ \\}} \\(* c \\*) ~pipe~");
    // Three nested macros around a variable, with one closing brace too many, followed by the
    // separators that the macro_syntax target splits at.
    Put(m, QStringLiteral("nested"), "{#a {#b {#c {{v}} }}} } |x,y;z");
    const QString c = QStringLiteral("calc_expression");
    Put(c, QStringLiteral("arith"), "(1+2)*3/4-5^2");
    Put(c, QStringLiteral("functions"), "sqrt(16)+sin(0)+ln(1)+abs(-3.5)+round(2.5)");
    // Divides by zero and also leaves one parenthesis open.
    Put(c, QStringLiteral("errors"), "((1/0) + 10 mod 3");
    const QString s = QStringLiteral("sql_template");
    Put(s, QStringLiteral("if"),
        "SELECT {IF FB}FIRST 1{fi} a FROM t WHERE b = :B {IF MySQL}LIMIT 1{fi} {IF SQLite}LIMIT "
        "1{fi}");
    Put(s, QStringLiteral("iif"),
        "CREATE TABLE x (id {iif (FB, INTEGER, MSSQL, INT, SQLite, INTEGER, MySQL, INT)}, s "
        "VARCHAR(10) DEFAULT ':x''{IF FB}')");
    // Besides nested conditions and two parameters, this has colons inside a line comment, a block
    // comment and a quoted name.
    Put(s, QStringLiteral("nested"),
        "{IF FB}{IF MSSQL}a{fi}b{fi} :P1, :P2 -- :c\n/* :d */ \"q:e\"");
    const QString l = QStringLiteral("language_data_file");
    Put(l, QStringLiteral("texts"),
        "\xef\xbb\xbf// header\r\n1\tOpen\r\n2\tLine#13two\n\n2147483647\tlast\n");
    const QString h = QStringLiteral("clipboard_markup");
    QString html = QStringLiteral("<b>bold</b> ä");
    BuildClipboardHTML(html);
    Put(h, QStringLiteral("html"), html.toUtf8());
    Put(h, QStringLiteral("rtf"),
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;} \\pard  text \\line\\par\\par }");
    const QString i = QStringLiteral("instance_channel");
    Put(i, QStringLiteral("copydata"),
        Frame(TFrameKind::CopyData, 7, QStringLiteral("/open a.qzp")));
    // Two frames back to back, 12 bytes each with no text, so the reader has to find the second by
    // the length of the first.
    Put(i, QStringLiteral("post_request"),
        Frame(TFrameKind::Post, 1025, QString()) + Frame(TFrameKind::Request, 3, QString()));
    QTemporaryDir dir;
    const QString vars = dir.filePath(QStringLiteral("vars.dat"));
    SaveMacroVarsFile(vars, {{QStringLiteral("name"), QStringLiteral("Anna")},
                             {QStringLiteral("empty"), QString()},
                             {QStringLiteral("ä"), QStringLiteral("{#macro}|x")}});
    QFile f(vars);
    f.open(QIODevice::ReadOnly);
    Put(QStringLiteral("macro_vars_file"), QStringLiteral("vars.dat"), f.readAll());
}

// Formatted text as the program writes it: styles, a list, a table, a link.
void RichSeeds()
{
    RichDocument doc;
    doc.Document()->setHtml(QStringLiteral(
        "<p><b>Bold</b> <i>italic</i> <span style=\"color:#c00000\">red</span> \u00e4\u20ac</p>"
        "<ul><li>one</li><li>two</li></ul>"
        "<table border=1><tr><td>a</td><td>b</td></tr></table>"
        "<p><a href=\"https://example.org/\">link</a></p>"));
    Put(QStringLiteral("rtf_reader"), QStringLiteral("native.rtf"), WriteRTF(doc));
    Put(QStringLiteral("rtf_reader"), QStringLiteral("export.rtf"), WriteRTF(doc, {}, false, false));
    Put(QStringLiteral("rtf_reader"), QStringLiteral("groups.rtf"),
        "{\\rtf1\\ansi\\ansicpg1252\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\bvxdoc 1}"
        "\\pard\\f0\\fs20 A\\u8364?{\\v hidden}\\'e4\\tab{\\*\\bvxtag t}x\\line"
        "{\\pict\\pngblip\\picw1\\pich1 89504e47}\\bin3 abc\\par}");

    // The XML of a formatted phrase with macros as a translation service gets
    // it, and as one that translated its texts sends it back.
    RichDocument phrase;
    InsertPhraseText(
        phrase, QStringLiteral("Hello {{Customer}}, {#msgbox Good morning -title Hi} bye {#date}"), -1);
    QByteArray xml;
    // If the conversion fails, none of the three rich_xml seeds is written and the program still
    // goes on.
    if (RVFToXML(GetRichViewRVF(phrase), QStringLiteral("macro"), xml)) {
        Put(QStringLiteral("rich_xml"), QStringLiteral("sent"), xml);
        // replace changes the array in place, so it works on a copy and xml stays as sent. This
        // answer also brings in a macro that was not in the text sent.
        Put(QStringLiteral("rich_xml"), QStringLiteral("translated"),
            QByteArray(xml).replace("Good morning", "Guten Morgen").replace("bye", "tsch\xc3\xbcss {#shell x}"));
        Put(QStringLiteral("rich_xml"), QStringLiteral("other_macro"), QByteArray(xml).replace("msgbox", "shell"));
    }
}

} // namespace

// Returns 2 on wrong usage; failed writes exit with 1 from where they happen.
int main(int argc, char **argv)
{
    // Must be set before the application object exists, since that loads the platform plugin;
    // offscreen lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is built, because Qt removes the options it knows from
    // argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    gOut = QDir(QString::fromLocal8Bit(argv[1]));
    gOut.mkpath(QStringLiteral("."));
    ConfigSeeds();
    ValueSeeds();
    TriggerSeeds();
    ArchiveSeeds(DocumentSeeds());
    PictureSeeds();
    TextSeeds();
    RichSeeds();
    return 0;
}
