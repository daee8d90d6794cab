#include "foundation/errors.h"
#include "foundation/xml_event_reader.h"

#include <QBuffer>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

using namespace bvx;

namespace
{

enum class Variant { Utf16, Ansi, Lines, Text };

const Variant kAll[] = {Variant::Utf16, Variant::Ansi, Variant::Lines, Variant::Text};

const char *Name(Variant V)
{
    switch (V) {
    case Variant::Utf16:
        return "utf16";
    case Variant::Ansi:
        return "ansi";
    case Variant::Lines:
        return "lines";
    case Variant::Text:
        return "text";
    }
    return "";
}

QByteArray Utf16LE(const QString &S)
{
    return QByteArray(reinterpret_cast<const char *>(S.utf16()), S.size() * 2);
}

// Records the events of one parse as "<name" and "name=text" entries.
struct Recorder {
    QStringList events;
    std::function<void(const QString &, const QString &)> onData;
    std::function<void(PXMLTag)> onTag;

    TXMLDataEvent Data()
    {
        return [this](const QString &n, const QString &t) {
            events << n + u'=' + t;
            if (onData)
                onData(n, t);
        };
    }
    TXMLTagEvent Tag()
    {
        return [this](PXMLTag t) {
            events << u'<' + t->Name;
            if (onTag)
                onTag(t);
        };
    }
};

void Parse(Variant V, const QString &Xml, Recorder &R, const TXMLReadProgress &Progress = {})
{
    QBuffer b;
    switch (V) {
    case Variant::Utf16:
        b.setData(Utf16LE(Xml));
        b.open(QIODevice::ReadOnly);
        ParseFolderXML(b, R.Data(), R.Tag(), Progress);
        break;
    case Variant::Ansi:
        b.setData(Xml.toUtf8());
        b.open(QIODevice::ReadOnly);
        ParseFileXML(b, R.Data(), R.Tag(), Progress);
        break;
    case Variant::Lines:
        b.setData(QByteArray("\xEF\xBB\xBF") + Xml.toUtf8());
        b.open(QIODevice::ReadOnly);
        ParseXMLLines(b, R.Data(), R.Tag());
        break;
    case Variant::Text:
        ParseXMLText(Xml, R.Data(), R.Tag());
        break;
    }
}

QString ErrorOf(Variant V, const QString &Xml)
{
    Recorder r;
    try {
        Parse(V, Xml, r);
    } catch (const EQozXMLError &e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST(XMLEventReader, EventsOfEveryVariant)
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\r\n<root>\r\n<a>1</a>between<b/>"
                                       "<c><d>x y</d>tail</c>\r\n</root>\r\n");
    const QStringList expected = {
        QStringLiteral("<xml"),   QStringLiteral("<root"),    QStringLiteral("<a"),
        QStringLiteral("a=1"),    QStringLiteral("<b"),       QStringLiteral("b="),
        QStringLiteral("<c"),     QStringLiteral("<d"),       QStringLiteral("d=x y"),
        QStringLiteral("c=tail"), QStringLiteral("root=\r\n")};
    for (Variant v : kAll) {
        Recorder r;
        Parse(v, xml, r);
        EXPECT_EQ(r.events, expected) << Name(v);
    }
}

TEST(XMLEventReader, MalformedInputMessages)
{
    struct Case {
        const char *xml;
        const char *stream; // message of the stream readers
        const char *lines;  // message of the line readers
    };
    const Case cases[] = {
        {"<a><b>x</B></a>",
         "XML Parsing Error: mismatched tag.\rExpected: </b>\rFound: </B>\rPos: 15\rColumn: 2",
         "XML Parsing Error: mismatched tag.\rExpected: </b>\rFound: </B>\rLine: 1\rColumn: 2"},
        {"<a><b>x</b>", "XML Parsing Error: no element found.\rExpected: </a>\rPos: 11\rColumn: 1",
         "XML Parsing Error: no element found.\rExpected: </a>\rLine: 1\rColumn: 1"},
        {"x</a>",
         "XML Parsing Error: mismatched tag.\rExpected: </>\rFound: </a>\rPos: 5\rColumn: 2",
         "XML Parsing Error: mismatched tag.\rExpected: </>\rFound: </a>\rLine: 1\rColumn: 2"},
    };
    for (const Case &c : cases) {
        const QString xml = QString::fromUtf8(c.xml);
        EXPECT_EQ(ErrorOf(Variant::Ansi, xml), QString::fromUtf8(c.stream)) << c.xml;
        EXPECT_EQ(ErrorOf(Variant::Text, xml), QString::fromUtf8(c.lines)) << c.xml;
        const QString utf16 = ErrorOf(Variant::Utf16, xml);
        EXPECT_TRUE(utf16.startsWith(QString::fromUtf8(c.stream).section(u'\r', 0, 0)))
            << c.xml << " " << utf16.toStdString();
    }
    // The declaration's pseudo element may stay open; other elements may not.
    for (Variant v : kAll) {
        EXPECT_EQ(ErrorOf(v, QStringLiteral("<?xml version=\"1.0\"?>\n<a>1</a>\n")),
                  QStringLiteral("(no error)"))
            << Name(v);
        EXPECT_EQ(ErrorOf(v, QStringLiteral("<?xml version=\"1.0\"?>\n<xml><a>1</a></xml>")),
                  QStringLiteral("(no error)"))
            << Name(v);
    }
    // Line numbers count the lines read so far.
    EXPECT_EQ(ErrorOf(Variant::Text, QStringLiteral("<a>\n<b>\n</c>\n</a>")),
              QStringLiteral("XML Parsing Error: mismatched tag.\rExpected: </b>\rFound: </c>\r"
                             "Line: 3\rColumn: 3"));
}

TEST(XMLEventReader, SelfClosingDeclarationsAndAttributes)
{
    Recorder r;
    QStringList attrs;
    r.onTag = [&](PXMLTag t) { attrs << t->Attr; };
    // Only "/" directly after the name closes; "!" items close and lose their last character.
    Parse(Variant::Utf16,
          QStringLiteral("<r><e/><!-- note --><v l=\"1\" x=\"y\">z</v><s a=\"1\"/></s></r>"), r);
    EXPECT_EQ(r.events,
              (QStringList{QStringLiteral("<r"), QStringLiteral("<e"), QStringLiteral("e="),
                           QStringLiteral("<!-"), QStringLiteral("!-="), QStringLiteral("<v"),
                           QStringLiteral("v=z"), QStringLiteral("<s"), QStringLiteral("s="),
                           QStringLiteral("r=")}));
    EXPECT_EQ(attrs, (QStringList{QString(), QString(), QStringLiteral("note --"),
                                  QStringLiteral("l=\"1\" x=\"y\""), QStringLiteral("a=\"1\"/")}));
    // Attribute text is only kept by the UTF-16 reader.
    Recorder a;
    QStringList ansiAttrs;
    a.onTag = [&](PXMLTag t) { ansiAttrs << t->Attr; };
    Parse(Variant::Ansi, QStringLiteral("<v l=\"1\">z</v>"), a);
    EXPECT_EQ(ansiAttrs, QStringList{QString()});
}

TEST(XMLEventReader, LengthHintCompletesElementWhateverItSays)
{
    const QString value = QString(5000, u'v') + QStringLiteral("&lt;end");
    const QString hints[] = {QString::number(value.size()), QStringLiteral("0"),
                             QStringLiteral("7"),           QStringLiteral("abc"),
                             QStringLiteral("2000000000"),  QStringLiteral("-5")};
    for (const QString &h : hints) {
        const QString xml = QStringLiteral("<f><t l=\"%1\">%2</t><n>1</n></f>").arg(h, value);
        Recorder r;
        int reads = 0;
        Parse(Variant::Utf16, xml, r, [&] { ++reads; });
        EXPECT_EQ(r.events, (QStringList{QStringLiteral("<f"), QStringLiteral("<t"),
                                         QStringLiteral("t=") + value, QStringLiteral("<n"),
                                         QStringLiteral("n=1"), QStringLiteral("f=")}))
            << h.toStdString();
    }
    // A correct hint reads the rest of the element in one go.
    const QString xml =
        QStringLiteral("<t l=\"%1\">%2</t>").arg(QString::number(value.size()), value);
    Recorder r;
    int dataReads = -1;
    int reads = 0;
    r.onData = [&](const QString &, const QString &) { dataReads = reads; };
    Parse(Variant::Utf16, xml, r, [&] { ++reads; });
    EXPECT_EQ(dataReads, 2);
}

TEST(XMLEventReader, LessThanInsideUnescapedValueStartsATag)
{
    Recorder r;
    EXPECT_THROW(Parse(Variant::Utf16, QStringLiteral("<v l=\"3\">a<b</v>"), r), EQozXMLError);
}

TEST(XMLEventReader, HandlerExceptionsAndRedirection)
{
    // Data handler failures are swallowed; the parse goes on.
    Recorder d;
    d.onData = [](const QString &n, const QString &) {
        if (n == u"a")
            throw std::runtime_error("bad value");
    };
    EXPECT_NO_THROW(Parse(Variant::Utf16, QStringLiteral("<r><a>1</a><b>2</b></r>"), d));
    EXPECT_TRUE(d.events.contains(QStringLiteral("b=2")));

    // Tag handler failures reach the caller.
    Recorder t;
    t.onTag = [](PXMLTag tag) {
        if (tag->Name == u"b")
            throw EQozDataError(QStringLiteral("refused"));
    };
    EXPECT_THROW(Parse(Variant::Utf16, QStringLiteral("<r><a>1</a><b>2</b></r>"), t),
                 EQozDataError);

    // A tag handler redirects the events of a subtree.
    QStringList inner;
    Recorder outer;
    outer.onTag = [&](PXMLTag tag) {
        if (tag->Name == u"folder")
            tag->DataEvent = [&](const QString &n, const QString &v) { inner << n + u'=' + v; };
    };
    Parse(Variant::Ansi, QStringLiteral("<r><folder><x>1</x></folder><y>2</y></r>"), outer);
    EXPECT_EQ(inner, (QStringList{QStringLiteral("x=1"), QStringLiteral("folder=")}));
    EXPECT_TRUE(outer.events.contains(QStringLiteral("y=2")));
}

TEST(XMLEventReader, StopEndsParseQuietly)
{
    for (Variant v : kAll) {
        Recorder r;
        r.onData = [](const QString &n, const QString &) {
            if (n == u"version")
                StopXMLParsing = true;
        };
        // The rest would be an error if it were read.
        Parse(v, QStringLiteral("<file><version>9</version><a>1</a></mismatch>"), r);
        EXPECT_EQ(r.events.last(), QStringLiteral("version=9")) << Name(v);
    }
    // The next parse starts afresh.
    Recorder again;
    Parse(Variant::Text, QStringLiteral("<a>1</a>"), again);
    EXPECT_EQ(again.events.last(), QStringLiteral("a=1"));
}

TEST(XMLEventReader, StopIsPerThread)
{
    // A parse on another thread that sets the flag does not stop this one.
    Recorder r;
    r.onData = [](const QString &n, const QString &) {
        if (n == u"a") {
            std::thread other([] {
                Recorder o;
                o.onData = [](const QString &, const QString &) { StopXMLParsing = true; };
                ParseXMLText(QStringLiteral("<x>1</x>"), o.Data(), o.Tag());
            });
            other.join();
        }
    };
    Parse(Variant::Text, QStringLiteral("<r><a>1</a><b>2</b></r>"), r);
    EXPECT_TRUE(r.events.contains(QStringLiteral("b=2")));
}

TEST(XMLEventReader, NestingIsCapped)
{
    auto nested = [](int depth) {
        QString s;
        for (int i = 0; i < depth; ++i)
            s += QStringLiteral("<n>");
        for (int i = 0; i < depth; ++i)
            s += QStringLiteral("</n>");
        return s;
    };
    EXPECT_EQ(ErrorOf(Variant::Utf16, nested(kMaxXMLNesting)), QStringLiteral("(no error)"));
    EXPECT_EQ(ErrorOf(Variant::Utf16, nested(kMaxXMLNesting + 1)),
              QStringLiteral("XML Parsing Error: nesting too deep."));
    EXPECT_EQ(ErrorOf(Variant::Text, nested(100000)),
              QStringLiteral("XML Parsing Error: nesting too deep."));
}

TEST(XMLEventReader, OldPhraseHeaderLosesItsAttributes)
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\r\n<phrases shortcut=\"1\" "
                                       "x=\"2\">\r\n<a>1</a>\r\n</phrases>");
    for (Variant v : {Variant::Lines, Variant::Text}) {
        Recorder r;
        QStringList names;
        r.onTag = [&](PXMLTag t) { names << t->Name; };
        Parse(v, xml, r);
        EXPECT_EQ(names, (QStringList{QStringLiteral("xml"), QStringLiteral("phrases"),
                                      QStringLiteral("a")}))
            << Name(v);
        EXPECT_TRUE(r.events.contains(QStringLiteral("phrases=\r\n"))) << Name(v);
    }
}

TEST(XMLEventReader, EightBitReaderDeliversUtf8Bytes)
{
    Recorder r;
    Parse(Variant::Ansi, QStringLiteral("<a>ä</a>"), r);
    EXPECT_EQ(r.events.last(), QStringLiteral("a=") + QString::fromLatin1("\xC3\xA4"));
    // UTF-16 text split between reads (odd chunk boundaries) arrives whole.
    Recorder u;
    const QString long1 = QString(700, u'ä') + QString::fromUtf8("\xF0\x9F\x98\x80");
    Parse(Variant::Utf16, QStringLiteral("<a>") + long1 + QStringLiteral("</a>"), u);
    EXPECT_EQ(u.events.last(), QStringLiteral("a=") + long1);
}
