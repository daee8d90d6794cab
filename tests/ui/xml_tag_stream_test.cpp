#include "ui/xml_tag_stream.h"

#include <QBuffer>
#include <QStringList>

#include <gtest/gtest.h>

using namespace bvx;

namespace
{

// The reports of one read: "<name" for an opened element, "name=text" for a
// closed one.
QList<QByteArray> Read(const QByteArray &Data)
{
    QBuffer buf;
    buf.setData(Data);
    buf.open(QIODevice::ReadOnly);
    QList<QByteArray> reports;
    ParseXMLTagStream(
        &buf, [&](const QByteArray &Name, const QByteArray &Text) { reports << Name + '=' + Text; },
        [&](PXMLTagA Tag) { reports << '<' + Tag->Name; });
    return reports;
}

} // namespace

TEST(XMLTagStream, ReportsEachElementWithTheTextBeforeItsClosingTag)
{
    struct TCase {
        const char *Name;
        QByteArray Data;
        QList<QByteArray> Reports;
    } cases[] = {
        {"nested", "<a>x<b>y</b>z</a>", {"<a", "<b", "b=y", "a=z"}},
        {"entity", "<t>a&lt;b</t>", {"<t", "t=a<b"}},
        {"attributes stay in the name", "<p id=\"1\">v</p>", {"<p id=\"1\"", "p id=\"1\"=v"}},
        {"closing name not compared", "<a>v</b>", {"<a", "a=v"}},
        {"ends inside an element", "<a>x<b>y</b>z", {"<a", "<b", "b=y"}},
        {"ends inside a tag", "<a>x</a", {"<a"}},
        {"text before an opening tag is dropped", "lead<a>v</a>", {"<a", "a=v"}},
        {"a closing tag at the top ends the read", "</x><a>v</a>", {"=", }},
        {"empty", "", {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Read(c.Data), c.Reports);
    }
}

TEST(XMLTagStream, DecodesTheEightEntitiesAndKeepsAnythingElse)
{
    struct TCase {
        QByteArray In, Out;
    } cases[] = {
        {"&amp;&lt;&gt;&apos;&quot;", "&<>'\""},
        {"a&#0;b&#10;c&#13;", QByteArray("a\0b\nc\r", 6)},
        {"a &x b", "a &x b"},
        {"a &x; b", "a &x; b"},
        {"&&amp;", "&&"},
        {"&averyverylong;&lt;", "&averyverylong;<"},
        {"tail &", "tail &"},
        {"&#10", "&#10"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.In.constData());
        EXPECT_EQ(DecodeXMLTagText(c.In), c.Out);
        EXPECT_EQ(Read("<t>" + c.In + "</t>"), (QList<QByteArray>{"<t", "t=" + c.Out}));
    }
}

TEST(XMLTagStream, TagsAndTextAcrossReadChunks)
{
    // Elements that straddle the 512-byte reads, read from a stream that has
    // been read before.
    QByteArray data;
    QList<QByteArray> expected;
    for (int i = 0; i < 300; ++i) {
        const QByteArray name = "e" + QByteArray::number(i);
        const QByteArray text = QByteArray(i % 37, 'x') + "&amp;";
        data += '<' + name + '>' + text + "</" + name + '>';
        expected << '<' + name << name + '=' + QByteArray(i % 37, 'x') + '&';
    }
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    buf.read(100);
    QList<QByteArray> reports;
    ParseXMLTagStream(
        &buf, [&](const QByteArray &Name, const QByteArray &Text) { reports << Name + '=' + Text; },
        [&](PXMLTagA Tag) { reports << '<' + Tag->Name; });
    EXPECT_EQ(reports, expected);
}

TEST(XMLTagStream, ATagEventChangesTheEventsOfTheElementAndItsChildren)
{
    QBuffer buf;
    buf.setData("<skip><a>1</a></skip><keep><b>2</b></keep>");
    buf.open(QIODevice::ReadOnly);
    QStringList seen;
    const TXMLDataEventA data = [&](const QByteArray &Name, const QByteArray &Text) {
        seen << QString::fromLatin1(Name + '=' + Text);
    };
    ParseXMLTagStream(&buf, data, [&](PXMLTagA Tag) {
        if (Tag->Name == "skip")
            Tag->DataEvent = nullptr;
        EXPECT_TRUE(Tag->Text.isEmpty());
    });
    EXPECT_EQ(seen, QStringList({QStringLiteral("b=2"), QStringLiteral("keep=")}));
    ParseXMLTagStream(nullptr, data, {});
    EXPECT_EQ(seen.size(), 2);
}

TEST(XMLTagStream, DeepNestingDoesNotExhaustTheStack)
{
    constexpr int depth = 100000;
    QByteArray data;
    data.reserve(depth * 8);
    for (int i = 0; i < depth; ++i)
        data += "<d>";
    data += "in";
    for (int i = 0; i < depth; ++i)
        data += "</d>";
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    int opened = 0, closed = 0;
    QByteArray innermost;
    ParseXMLTagStream(
        &buf,
        [&](const QByteArray &, const QByteArray &Text) {
            if (closed++ == 0)
                innermost = Text;
        },
        [&](PXMLTagA) { ++opened; });
    EXPECT_EQ(opened, depth);
    EXPECT_EQ(closed, depth);
    EXPECT_EQ(innermost, "in");
}
