#include "foundation/errors.h"
#include "foundation/xml_config_file.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace bvx;

namespace
{

const QString kHeader = QStringLiteral("<xml>\r<qozconfig>\r</qozconfig>\r</xml>");
const QString kDesktopHeader = QStringLiteral("<xml>\r<desktop>\r</desktop>\r</xml>");

class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &L) : fOld(QLocale()) { QLocale::setDefault(L); }
    ~LocaleScope() { QLocale::setDefault(fOld); }

private:
    QLocale fOld;
};

QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

} // namespace

TEST(TXMLConfigFile, NewDocumentFromHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.xml"));
    TXMLConfigFile c(path, QStringLiteral("utf-8"), kHeader);
    EXPECT_FALSE(c.FailedToLoad());
    EXPECT_EQ(c.FileName(), path);
    EXPECT_EQ(c.RootNode().tagName(), QStringLiteral("qozconfig"));
    EXPECT_TRUE(c.PathExists(QStringLiteral("qozconfig")));
    EXPECT_FALSE(c.SectionExists(QStringLiteral("Main")));
    EXPECT_EQ(c.ReadString(QStringLiteral("Main"), QStringLiteral("X"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(c.ReadInteger(QStringLiteral("Main"), QStringLiteral("X"), 7), 7);
    EXPECT_FALSE(QFile::exists(path)); // nothing is written before UpdateFile
    c.UpdateFile(false);
    const QByteArray saved = ReadAll(path);
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n")) << saved.data();
    EXPECT_TRUE(saved.contains("<xml>\n  <qozconfig/>\n</xml>")) << saved.data();
    // New files hold scrambled credentials: owner only.
    struct stat st {
    };
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TXMLConfigFile, ValuesByTypeAndName)
{
    TXMLConfigFile c(QString(), QStringLiteral("utf-8"), kHeader);
    c.WriteString(QStringLiteral("Main Window"), QStringLiteral("Width"), QStringLiteral("800"));
    EXPECT_FALSE(c.FindNode(QStringLiteral("qozconfig/MainWindow/Width")).isNull());
    EXPECT_EQ(c.ReadInteger(QStringLiteral("MainWindow"), QStringLiteral("Width"), 0), 800);
    EXPECT_EQ(c.ReadInteger(QStringLiteral("Main Window"), QStringLiteral("Wid th"), 0), 800);

    c.WriteInteger(QStringLiteral("S"), QStringLiteral("I"), -42);
    EXPECT_EQ(c.ReadString(QStringLiteral("S"), QStringLiteral("I"), {}), QStringLiteral("-42"));
    c.WriteString(QStringLiteral("S"), QStringLiteral("Bad"), QStringLiteral("12x"));
    EXPECT_EQ(c.ReadInteger(QStringLiteral("S"), QStringLiteral("Bad"), 5), 5);

    struct BoolCase {
        const char *text;
        bool expected;
    };
    const BoolCase bools[] = {{"0", false}, {"1", true}, {"true", true}, {"false", true}};
    for (const BoolCase &b : bools) {
        c.WriteString(QStringLiteral("B"), QStringLiteral("V"), QString::fromLatin1(b.text));
        EXPECT_EQ(c.ReadBool(QStringLiteral("B"), QStringLiteral("V"), !b.expected), b.expected)
            << b.text;
    }
    c.WriteString(QStringLiteral("B"), QStringLiteral("V"), QString());
    EXPECT_TRUE(c.ReadBool(QStringLiteral("B"), QStringLiteral("V"), true));
    EXPECT_FALSE(c.ReadBool(QStringLiteral("B"), QStringLiteral("V"), false));
    c.WriteBool(QStringLiteral("B"), QStringLiteral("W"), false);
    EXPECT_EQ(c.ReadString(QStringLiteral("B"), QStringLiteral("W"), {}), QStringLiteral("0"));

    // Empty text reads as empty text, an XML value as the default.
    EXPECT_EQ(c.ReadString(QStringLiteral("B"), QStringLiteral("V"), QStringLiteral("d")),
              QString());
    c.WriteXML(QStringLiteral("X"), QStringLiteral("Tree"), QStringLiteral("<a><b>1</b></a>"));
    EXPECT_EQ(c.ReadString(QStringLiteral("X"), QStringLiteral("Tree"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(c.ReadXML(QStringLiteral("X"), QStringLiteral("Tree"), QStringLiteral("d")),
              QStringLiteral("<Tree><a><b>1</b></a></Tree>"));
    EXPECT_EQ(c.ReadXML(QStringLiteral("X"), QStringLiteral("None"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_THROW(c.WriteXML(QStringLiteral("X"), QStringLiteral("Tree"), QStringLiteral("<a>")),
                 EQozXMLError);
    EXPECT_EQ(c.ReadXML(QStringLiteral("X"), QStringLiteral("Tree"), {}),
              QStringLiteral("<Tree><a><b>1</b></a></Tree>"));
    c.WriteXML(QStringLiteral("X"), QStringLiteral("Tree"), QStringLiteral("<c/>"));
    EXPECT_EQ(c.ReadXML(QStringLiteral("X"), QStringLiteral("Tree"), {}),
              QStringLiteral("<Tree><c/></Tree>"));

    // Markup characters survive as text.
    c.WriteString(QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("<a & \"b\">"));
    EXPECT_EQ(c.ReadString(QStringLiteral("T"), QStringLiteral("M"), {}),
              QStringLiteral("<a & \"b\">"));
}

TEST(TXMLConfigFile, FloatsWithEitherSeparator)
{
    TXMLConfigFile c(QString(), QStringLiteral("utf-8"), kHeader);
    const LocaleScope dot(QLocale::c());
    c.WriteFloat(QStringLiteral("F"), QStringLiteral("Half"), 0.5);
    EXPECT_EQ(c.ReadString(QStringLiteral("F"), QStringLiteral("Half"), {}), QStringLiteral("0,5"));
    struct Case {
        const char *text;
        double expected;
    };
    const Case cases[] = {{"0,5", 0.5}, {"0.5", 0.5}, {"abc", -1.0}, {"", -1.0}, {"-2,25", -2.25}};
    for (const Case &k : cases) {
        c.WriteString(QStringLiteral("F"), QStringLiteral("V"), QString::fromLatin1(k.text));
        EXPECT_DOUBLE_EQ(c.ReadFloat(QStringLiteral("F"), QStringLiteral("V"), -1.0), k.expected)
            << k.text;
    }
    c.WriteDateTime(QStringLiteral("F"), QStringLiteral("D"), 45000.25);
    EXPECT_EQ(c.ReadString(QStringLiteral("F"), QStringLiteral("D"), {}),
              QStringLiteral("45000,25"));
    EXPECT_DOUBLE_EQ(c.ReadDateTime(QStringLiteral("F"), QStringLiteral("D"), 0), 45000.25);
    {
        const LocaleScope comma(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_DOUBLE_EQ(c.ReadFloat(QStringLiteral("F"), QStringLiteral("Half"), -1.0), 0.5);
    }
}

TEST(TXMLConfigFile, BinaryStreams)
{
    TXMLConfigFile c(QString(), QStringLiteral("utf-8"), kHeader);
    QBuffer src;
    src.setData(QByteArray("\x00\xAB\x10", 3));
    src.open(QIODevice::ReadOnly);
    c.WriteBinaryStream(QStringLiteral("Bin"), QStringLiteral("V"), src);
    EXPECT_EQ(c.ReadString(QStringLiteral("Bin"), QStringLiteral("V"), {}),
              QStringLiteral("00AB10"));
    EXPECT_EQ(src.pos(), 0); // a memory stream keeps its position

    QBuffer dst;
    EXPECT_EQ(c.ReadBinaryStream(QStringLiteral("Bin"), QStringLiteral("V"), dst), 3);
    EXPECT_EQ(dst.data(), QByteArray("\x00\xAB\x10", 3));
    EXPECT_EQ(dst.pos(), 0);

    // Appended at the end of a memory stream; the result counts from its position.
    QBuffer more;
    more.setData("xyz");
    more.open(QIODevice::ReadWrite);
    more.seek(1);
    EXPECT_EQ(c.ReadBinaryStream(QStringLiteral("Bin"), QStringLiteral("V"), more), 5);
    EXPECT_EQ(more.data(), QByteArray("xyz\x00\xAB\x10", 6));
    EXPECT_EQ(more.pos(), 1);

    // Positioned at its end: an empty value, read back as nothing.
    src.seek(3);
    c.WriteBinaryStream(QStringLiteral("Bin"), QStringLiteral("E"), src);
    EXPECT_TRUE(c.ValueExists(QStringLiteral("Bin"), QStringLiteral("E")));
    QBuffer none;
    EXPECT_EQ(c.ReadBinaryStream(QStringLiteral("Bin"), QStringLiteral("E"), none), 0);
    EXPECT_TRUE(none.data().isEmpty());

    // Lower case is read; decoding stops at a bad pair but the length stays; odd tail ignored.
    c.WriteString(QStringLiteral("Bin"), QStringLiteral("L"), QStringLiteral("abZZ01f"));
    QBuffer partial;
    EXPECT_EQ(c.ReadBinaryStream(QStringLiteral("Bin"), QStringLiteral("L"), partial), 3);
    EXPECT_EQ(partial.data(), QByteArray("\xAB\x00\x00", 3));

    // Other streams: read from their position, written at theirs.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("b.bin")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("\x01\x02\x03\x04", 4);
    file.seek(1);
    c.WriteBinaryStream(QStringLiteral("Bin"), QStringLiteral("F"), file);
    EXPECT_EQ(c.ReadString(QStringLiteral("Bin"), QStringLiteral("F"), {}),
              QStringLiteral("020304"));
    EXPECT_EQ(file.pos(), 4);
    EXPECT_EQ(c.ReadBinaryStream(QStringLiteral("Bin"), QStringLiteral("V"), file), 3);
    file.seek(0);
    EXPECT_EQ(file.readAll(), QByteArray("\x01\x02\x03\x04\x00\xAB\x10", 7));
}

TEST(TXMLConfigFile, SectionsAndRepeatedValues)
{
    TXMLConfigFile c(QString(), QStringLiteral("utf-8"), kHeader);
    c.AddString(QStringLiteral("List"), QStringLiteral("Item"), QStringLiteral("a"));
    c.AddString(QStringLiteral("List"), QStringLiteral("Item"), QStringLiteral("b"));
    c.WriteString(QStringLiteral("List"), QStringLiteral("Item"), QStringLiteral("c"));
    QStringList seen;
    c.IterateSection(QStringLiteral("List"), QStringLiteral("data"),
                     [&](const QDomElement &e, const QString &d) {
                         seen << e.text() + u'/' + d;
                         return false;
                     });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("c/data"), QStringLiteral("b/data")}));
    seen.clear();
    c.IterateSection(QStringLiteral("List"), {}, [&](const QDomElement &e, const QString &) {
        seen << e.text();
        return true;
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("c")});
    c.IterateSection(QStringLiteral("Missing"), {}, [&](const QDomElement &, const QString &) {
        ADD_FAILURE();
        return true;
    });
    c.IterateSection(QStringLiteral("List"), {}, {});

    c.DeleteValue(QStringLiteral("List"), QStringLiteral("Item"));
    EXPECT_EQ(c.ReadString(QStringLiteral("List"), QStringLiteral("Item"), {}),
              QStringLiteral("b"));
    c.DeleteValue(QStringLiteral("Nope"), QStringLiteral("Item"));
    EXPECT_TRUE(c.SectionExists(QStringLiteral("List")));
    c.DeleteSection(QStringLiteral("List"));
    EXPECT_FALSE(c.SectionExists(QStringLiteral("List")));
    EXPECT_FALSE(c.ValueExists(QStringLiteral("List"), QStringLiteral("Item")));
}

TEST(TXMLConfigFile, Paths)
{
    TXMLConfigFile c(QStringLiteral("<xml><qozconfig><PhraseFile><Data><phrases>"
                                    "<lastused>1</lastused><lastused>2</lastused>"
                                    "</phrases></Data></PhraseFile><Other><v>o</v></Other>"
                                    "</qozconfig></xml>"));
    ASSERT_FALSE(c.FailedToLoad());
    struct Case {
        const char *path;
        const char *text; // nullptr: nothing found
    };
    const Case cases[] = {
        {"qozconfig/PhraseFile/Data/phrases/lastused", "1"},
        {"qozconfig/PhraseFile/Data/phrases/lastused[2]", "2"},
        {"qozconfig/PhraseFile/Data/phrases/lastused[3]", nullptr},
        {"/xml/qozconfig/Other/v", "o"},
        {"/other/qozconfig/Other/v", nullptr},
        {"qozconfig/*[2]/v", "o"},
        {"*/Other/*", "o"},
        {"qozconfig/Missing", nullptr},
        {"qozconfig//Other", nullptr},
        {"qozconfig/Other/v/text()", nullptr},
        {"//v", nullptr},
        {"qozconfig/Other[0]", nullptr},
        {"qozconfig/Other[x]", nullptr},
        {"qozconfig/@a", nullptr},
        {"../qozconfig", nullptr},
    };
    for (const Case &k : cases) {
        const QString path = QString::fromLatin1(k.path);
        EXPECT_EQ(c.PathExists(path), k.text != nullptr) << k.path;
        EXPECT_EQ(c.SelectXPath(path), k.text ? QString::fromLatin1(k.text) : QString()) << k.path;
    }
    EXPECT_EQ(c.FindNode(QString()).tagName(), QStringLiteral("xml"));
    EXPECT_EQ(c.SelectXPath(QStringLiteral("qozconfig/Other")), QString()); // not a text node

    // WriteValue: only below an existing element; an empty value keeps the old text.
    c.WriteValue(QStringLiteral("qozconfig/Other"), QStringLiteral("v"), QStringLiteral("new"));
    EXPECT_EQ(c.SelectXPath(QStringLiteral("qozconfig/Other/v")), QStringLiteral("new"));
    c.WriteValue(QStringLiteral("qozconfig/Other"), QStringLiteral("v"), QString());
    EXPECT_EQ(c.SelectXPath(QStringLiteral("qozconfig/Other/v")), QStringLiteral("new"));
    c.WriteValue(QStringLiteral("qozconfig/Other"), QStringLiteral("n w"), QString());
    EXPECT_TRUE(c.PathExists(QStringLiteral("qozconfig/Other/nw")));
    c.WriteValue(QStringLiteral("qozconfig/Nowhere"), QStringLiteral("v"), QStringLiteral("x"));
    EXPECT_FALSE(c.PathExists(QStringLiteral("qozconfig/Nowhere")));

    // DeleteNode removes the first child of that name.
    c.DeleteNode(QStringLiteral("qozconfig/PhraseFile/Data/phrases"), QStringLiteral("lastused"));
    EXPECT_EQ(c.SelectXPath(QStringLiteral("qozconfig/PhraseFile/Data/phrases/lastused")),
              QStringLiteral("2"));
}

TEST(TXMLConfigFile, ForceNodes)
{
    TXMLConfigFile c(QString(), QStringLiteral("utf-8"), kHeader);
    const QDomElement a = c.ForceNodes(QStringLiteral("/qozconfig/Translation"));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.tagName(), QStringLiteral("Translation"));
    EXPECT_EQ(a.parentNode().toElement().tagName(), QStringLiteral("qozconfig"));
    EXPECT_EQ(c.ForceNodes(QStringLiteral("/qozconfig/Translation")), a);
    EXPECT_EQ(c.ForceNodes(QStringLiteral("qozconfig/Translation/")), a);
    const QDomElement deep = c.ForceNodes(QStringLiteral("qozconfig/A/B/C"));
    EXPECT_EQ(c.FindNode(QStringLiteral("qozconfig/A/B/C")), deep);
    EXPECT_TRUE(c.ForceNodes(QString()).isNull());
    EXPECT_TRUE(c.ForceNodes(QStringLiteral("qozconfig//X")).isNull());
}

TEST(TXMLConfigFile, LoadingSavingAndDeleting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.xml"));
    {
        TXMLConfigFile c(path, QStringLiteral("utf-8"), kHeader);
        c.WriteString(QStringLiteral("Main"), QStringLiteral("Name"), QStringLiteral("Jürgen"));
        c.UpdateFile(false);
    }
    {
        TXMLConfigFile c(path, QStringLiteral("utf-8"), kHeader);
        EXPECT_FALSE(c.FailedToLoad());
        EXPECT_EQ(c.ReadString(QStringLiteral("Main"), QStringLiteral("Name"), {}),
                  QStringLiteral("Jürgen"));
        EXPECT_TRUE(c.XMLText().contains(QStringLiteral("<Name>Jürgen</Name>")));
    }
    // A file from elsewhere keeps its permissions and standalone flag.
    WriteAll(path, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                   "<xml><qozconfig><A><v>1</v></A></qozconfig></xml>");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup);
    {
        TXMLConfigFile c(path, QStringLiteral("utf-8"), kHeader);
        EXPECT_FALSE(c.FailedToLoad());
        EXPECT_EQ(c.ReadInteger(QStringLiteral("A"), QStringLiteral("v"), 0), 1);
        c.UpdateFile(true);
        const QByteArray saved = ReadAll(path);
        EXPECT_TRUE(saved.startsWith(
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<xml>\n  <qozconfig>\n"
            "    <A>\n      <v>1</v>"))
            << saved.data();
        EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadGroup);
    }
    // Malformed: failed to load, header document, file untouched until saved.
    WriteAll(path, "<xml><qozconfig><A>1</qozconfig>");
    {
        TXMLConfigFile c(path, QStringLiteral("utf-8"), kHeader);
        EXPECT_TRUE(c.FailedToLoad());
        EXPECT_TRUE(c.PathExists(QStringLiteral("qozconfig")));
        EXPECT_FALSE(c.SectionExists(QStringLiteral("A")));
        EXPECT_EQ(ReadAll(path), QByteArray("<xml><qozconfig><A>1</qozconfig>"));
        c.WriteInteger(QStringLiteral("B"), QStringLiteral("v"), 2);
        c.UpdateFile(false);
    }
    EXPECT_EQ(TXMLConfigFile(path, QStringLiteral("utf-8"), kHeader)
                  .ReadInteger(QStringLiteral("B"), QStringLiteral("v"), 0),
              2);
    // A well-formed file without the settings root is not trusted by the loader.
    WriteAll(path, "<xml><other/></xml>");
    EXPECT_FALSE(TXMLConfigFile(path, QStringLiteral("utf-8"), kHeader)
                     .PathExists(QStringLiteral("qozconfig")));
}

TEST(TXMLConfigFile, DeleteIfEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qozdesktop.xml"));
    {
        TXMLConfigFile c(path, QStringLiteral("utf-8"), kDesktopHeader);
        c.UpdateFile(true); // still has the desktop element
        EXPECT_TRUE(QFile::exists(path));
    }
    {
        TXMLConfigFile c(path, QStringLiteral("utf-8"), kDesktopHeader);
        c.DeleteNode(QString(), QStringLiteral("desktop"));
        c.UpdateFile(true);
        EXPECT_FALSE(QFile::exists(path));
        c.UpdateFile(true); // nothing left to delete
    }
    // Without a file name nothing is written; a missing folder is an error.
    TXMLConfigFile text(QStringLiteral("<xml><a/></xml>"));
    EXPECT_NO_THROW(text.UpdateFile(false));
    TXMLConfigFile bad(dir.filePath(QStringLiteral("no/such/folder/c.xml")),
                       QStringLiteral("utf-8"), kHeader);
    EXPECT_THROW(bad.UpdateFile(false), EQozFileError);
}

TEST(TXMLConfigFile, TextDocumentsAndEntities)
{
    TXMLConfigFile bad(QStringLiteral("<a><b></a>"));
    EXPECT_TRUE(bad.FailedToLoad());
    EXPECT_FALSE(bad.PathExists(QString()));
    EXPECT_FALSE(bad.SectionExists(QStringLiteral("x")));
    EXPECT_EQ(bad.ReadString(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("d")),
              QStringLiteral("d"));
    bad.WriteString(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("v"));
    bad.AddString(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("v"));
    EXPECT_TRUE(bad.ForceNodes(QStringLiteral("a")).isNull());

    // External entities are never loaded.
    QTemporaryDir dir;
    const QString secretPath = dir.filePath(QStringLiteral("secret.txt"));
    WriteAll(secretPath, "TOPSECRET");
    const QString doc =
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"file://%1\">]><x>&e;</x>").arg(secretPath);
    TXMLConfigFile xxe(doc);
    EXPECT_FALSE(xxe.SelectXPath(QString()).contains(QStringLiteral("TOPSECRET")));
    EXPECT_FALSE(xxe.XMLText().contains(QStringLiteral("TOPSECRET")));
    TXMLConfigFile hostname(
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><x>&e;</x>"));
    const QByteArray host = ReadAll(QStringLiteral("/etc/hostname")).trimmed();
    if (!host.isEmpty()) {
        EXPECT_FALSE(hostname.XMLText().contains(QString::fromUtf8(host)));
    }
}

TEST(MakeXMLName, LettersAndDigitsFromTheFirstLetter)
{
    struct Case {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {"Open AI 4", "OpenAI4"}, {"Deepl", "Deepl"},  {"4you", "you"}, {"12 34", ""}, {"", ""},
        {"_a-b.c9", "abc9"},      {"Ärger x", "rgerx"}};
    for (const Case &c : cases)
        EXPECT_EQ(MakeXMLName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
