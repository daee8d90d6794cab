#include "foundation/xml_event_reader.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/value_codec.h"

#include <QDomDocument>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QStringList>
#include <QtEndian>

#include <limits>

namespace bvx
{

thread_local bool StopXMLParsing = false;

namespace
{

constexpr qsizetype kChunkChars = 512;

// Where the characters come from.
class TXMLSource
{
public:
    virtual ~TXMLSource() = default;
    // Appends more input to Buf; false at the end of input. HintChars > 0
    // asks for that many characters at once.
    virtual bool ReadMore(QString &Buf, qsizetype HintChars) = 0;
    virtual bool IsLineSource() const { return false; }
    // Line number (line source) or stream position for messages.
    virtual qint64 Where() const = 0;
    virtual bool SupportsLengthHint() const { return false; }
};

class TUtf16Source final : public TXMLSource
{
public:
    TUtf16Source(QIODevice &S, const TXMLReadProgress &P) : fStream(S), fProgress(P) {}

    bool ReadMore(QString &Buf, qsizetype HintChars) override
    {
        qsizetype chars = HintChars > 0 ? HintChars : kChunkChars;
        // A length hint never reads beyond what the stream still holds.
        const qint64 left =
            fStream.isSequential() ? fStream.bytesAvailable() : fStream.size() - fStream.pos();
        if (HintChars > 0 && left >= 0)
            chars = qMax<qsizetype>(1, qMin<qint64>(chars, (left + 1) / 2));
        QByteArray bytes(chars * 2, Qt::Uninitialized);
        qsizetype have = 0;
        if (fCarry >= 0) {
            bytes[0] = char(fCarry);
            have = 1;
            fCarry = -1;
        }
        const qint64 n = fStream.read(bytes.data() + have, bytes.size() - have);
        if (n > 0)
            have += n;
        if (fProgress)
            fProgress();
        if (have % 2 == 1) {
            fCarry = static_cast<unsigned char>(bytes[have - 1]);
            --have;
        }
        if (have == 0)
            return false;
        const qsizetype old = Buf.size();
        Buf.resize(old + have / 2);
        qFromLittleEndian<char16_t>(bytes.constData(), have / 2,
                                    reinterpret_cast<char16_t *>(Buf.data()) + old);
        return true;
    }
    qint64 Where() const override { return fStream.pos(); }
    bool SupportsLengthHint() const override { return true; }

private:
    QIODevice &fStream;
    const TXMLReadProgress &fProgress;
    int fCarry = -1;
};

class TAnsiSource final : public TXMLSource
{
public:
    TAnsiSource(QIODevice &S, const TXMLReadProgress &P) : fStream(S), fProgress(P) {}

    bool ReadMore(QString &Buf, qsizetype) override
    {
        const QByteArray bytes = fStream.read(kChunkChars);
        if (fProgress)
            fProgress();
        if (bytes.isEmpty())
            return false;
        Buf += AnsiToString(bytes);
        return true;
    }
    qint64 Where() const override { return fStream.pos(); }

private:
    QIODevice &fStream;
    const TXMLReadProgress &fProgress;
};

class TLineSource final : public TXMLSource
{
public:
    explicit TLineSource(QStringList Lines) : fLines(std::move(Lines))
    {
        // An old file header carries attributes the reader must not see.
        if (fLines.size() > 1 && fLines[1].contains(QLatin1String("<phrases shortcut="))) {
            QString &l = fLines[1];
            const qsizetype from = l.indexOf(QLatin1String("<phrases")) + 8;
            const qsizetype gt = l.indexOf(u'>', from);
            if (gt >= 0)
                l.remove(from, gt - from);
        }
    }

    bool ReadMore(QString &Buf, qsizetype) override
    {
        if (fNext >= fLines.size())
            return false;
        if (fNext > 0)
            Buf += QLatin1String("\r\n");
        Buf += fLines[fNext++];
        return true;
    }
    bool IsLineSource() const override { return true; }
    qint64 Where() const override { return fNext; }

private:
    QStringList fLines;
    qsizetype fNext = 0;
};

class TXMLEventParser
{
public:
    explicit TXMLEventParser(TXMLSource &Source) : fSource(Source) {}

    void Run(TXMLDataEvent DataEvent, TXMLTagEvent TagEvent)
    {
        TXMLTag root;
        root.TagEvent = std::move(TagEvent);
        root.DataEvent = std::move(DataEvent);
        StopXMLParsing = false;
        ParseElement(root, 0);
    }

private:
    // Parses the content of Tag up to its closing tag; false when the input
    // (or the parse) ends first.
    bool ParseElement(TXMLTag &Tag, int Depth)
    {
        for (;;) {
            qsizetype lt = 0;
            qsizetype gt = 0;
            while (!StopXMLParsing && FindTag(lt, gt)) {
                QStringView tagText = QStringView(fBuf).mid(lt + 1, gt - lt - 1);
                const qsizetype space = tagText.indexOf(u' ');
                QStringView name = space >= 0 ? tagText.left(space) : tagText;
                if (name.startsWith(u'/')) {
                    name = name.mid(1);
                    if (name != Tag.Name)
                        Fail(QStringLiteral("XML Parsing Error: mismatched tag.\rExpected: </%1>\r"
                                            "Found: </%2>\r%3\rColumn: %4")
                                 .arg(Tag.Name, name.toString(), WhereText(),
                                      QString::number(lt - fStart + 1)));
                    Tag.Text = fBuf.mid(fStart, lt - fStart);
                    CallData(Tag.DataEvent, Tag.Name, Tag.Text);
                    Consume(gt + 1);
                    return true;
                }
                TXMLTag child;
                bool selfClosing = false;
                if (fFirstChunk && tagText.contains(QLatin1String("?xml"))) {
                    child.Name = QStringLiteral("xml");
                } else {
                    child.Name = name.toString();
                    if (child.Name.endsWith(u'/') || child.Name.startsWith(u'!')) {
                        child.Name.chop(1);
                        selfClosing = true;
                    }
                }
                if (space >= 0 && fSource.SupportsLengthHint())
                    child.Attr = tagText.mid(space + 1).toString();
                const qsizetype column = lt - fStart + 1;
                Consume(gt + 1);
                if (Depth + 1 > kMaxXMLNesting)
                    Fail(QStringLiteral("XML Parsing Error: nesting too deep."));
                child.TagEvent = Tag.TagEvent;
                child.DataEvent = Tag.DataEvent;
                if (Tag.TagEvent)
                    Tag.TagEvent(&child);
                if (selfClosing) {
                    if (!StopXMLParsing)
                        CallData(child.DataEvent, child.Name, QString());
                } else if (!ParseElement(child, Depth + 1)) {
                    if (!StopXMLParsing && child.Name != QLatin1String("xml"))
                        Fail(QStringLiteral("XML Parsing Error: no element found.\rExpected: "
                                            "</%1>\r%2\rColumn: %3")
                                 .arg(child.Name, WhereText(), QString::number(column)));
                    return false;
                }
            }
            if (StopXMLParsing || !ReadMore(Tag))
                return false;
        }
    }

    // Next "<" and the next ">" after it, searching only new input again.
    bool FindTag(qsizetype &Lt, qsizetype &Gt)
    {
        if (fLt < 0) {
            fLt = fBuf.indexOf(u'<', fScanLt);
            if (fLt < 0) {
                fScanLt = fBuf.size();
                return false;
            }
            fScanGt = fLt + 1;
        }
        const qsizetype gt = fBuf.indexOf(u'>', fScanGt);
        if (gt < 0) {
            fScanGt = fBuf.size();
            return false;
        }
        Lt = fLt;
        Gt = gt;
        return true;
    }

    void Consume(qsizetype Upto)
    {
        fStart = Upto;
        fLt = -1;
        fScanLt = fStart;
    }

    bool ReadMore(TXMLTag &Tag)
    {
        // Drop consumed text now and then so the buffer stays small.
        if (fStart > 4096 && fStart * 2 > fBuf.size()) {
            fBuf.remove(0, fStart);
            fScanLt -= fStart;
            if (fLt >= 0) {
                fLt -= fStart;
                fScanGt -= fStart;
            }
            fStart = 0;
        }
        qsizetype hint = 0;
        if (fSource.SupportsLengthHint() && Tag.Attr.startsWith(QLatin1String("l="))) {
            QString number = Tag.Attr.mid(2);
            number.remove(u'"');
            bool ok = false;
            const qint64 n = number.toLongLong(&ok);
            const qint64 want = (ok ? n : 0) - (fBuf.size() - fStart) + Tag.Name.size() + 3;
            if (want > 0)
                hint = qsizetype(qMin<qint64>(want, std::numeric_limits<int>::max()));
            Tag.Attr.clear();
        }
        if (fReads++ > 0)
            fFirstChunk = false;
        return fSource.ReadMore(fBuf, hint);
    }

    QString WhereText() const
    {
        return fSource.IsLineSource() ? QStringLiteral("Line: %1").arg(fSource.Where())
                                      : QStringLiteral("Pos: %1").arg(fSource.Where());
    }

    [[noreturn]] static void Fail(const QString &Message) { throw EQozXMLError(Message); }

    static void CallData(const TXMLDataEvent &Event, const QString &Name, const QString &Text)
    {
        if (!Event)
            return;
        try {
            Event(Name, Text);
        } catch (...) {
            // Value handlers must not end the reading of a file.
        }
    }

    TXMLSource &fSource;
    QString fBuf;
    qsizetype fStart = 0;
    qsizetype fLt = -1;
    qsizetype fScanLt = 0;
    qsizetype fScanGt = 0;
    int fReads = 0;
    bool fFirstChunk = true;
};

QString DecodeWithBom(const QByteArray &Bytes)
{
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Bytes.mid(3));
    if (Bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(Bytes.mid(2));
    if (Bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(Bytes.mid(2));
    return AnsiToString(Bytes);
}

} // namespace

QStringList SplitLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(Text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(Text.mid(start));
    return lines;
}

void ParseFolderXML(QIODevice &Stream, TXMLDataEvent DataEvent, TXMLTagEvent TagEvent,
                    const TXMLReadProgress &Progress)
{
    Stream.seek(0);
    TUtf16Source source(Stream, Progress);
    TXMLEventParser(source).Run(std::move(DataEvent), std::move(TagEvent));
}

void ParseFileXML(QIODevice &Stream, TXMLDataEvent DataEvent, TXMLTagEvent TagEvent,
                  const TXMLReadProgress &Progress)
{
    Stream.seek(0);
    TAnsiSource source(Stream, Progress);
    TXMLEventParser(source).Run(std::move(DataEvent), std::move(TagEvent));
}

void ParseXMLLines(QIODevice &Stream, TXMLDataEvent DataEvent, TXMLTagEvent TagEvent)
{
    TLineSource source(SplitLines(DecodeWithBom(Stream.readAll())));
    TXMLEventParser(source).Run(std::move(DataEvent), std::move(TagEvent));
}

void ParseXMLText(const QString &Text, TXMLDataEvent DataEvent, TXMLTagEvent TagEvent)
{
    TLineSource source(SplitLines(Text));
    TXMLEventParser(source).Run(std::move(DataEvent), std::move(TagEvent));
}

namespace
{

// False (with where and why) when an element lies deeper than the limit.
// Other errors are left to the document's own reader.
bool NestingWithinLimit(QXmlStreamReader &R, QString *Error, int *Line, int *Column)
{
    int depth = 0;
    while (!R.atEnd()) {
        const QXmlStreamReader::TokenType t = R.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (++depth > kMaxXMLNesting) {
                if (Error)
                    *Error = QStringLiteral("elements nested deeper than %1 levels").arg(kMaxXMLNesting);
                if (Line)
                    *Line = int(R.lineNumber());
                if (Column)
                    *Column = int(R.columnNumber());
                return false;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        } else if (t == QXmlStreamReader::Invalid) {
            break;
        }
    }
    return true;
}

template <class T>
bool SetBounded(QDomDocument &Doc, const T &Data, QString *Error, int *Line, int *Column)
{
    QXmlStreamReader check(Data);
    if (!NestingWithinLimit(check, Error, Line, Column)) {
        Doc = QDomDocument();
        return false;
    }
    return Doc.setContent(Data, Error, Line, Column);
}

} // namespace

bool SetBoundedContent(QDomDocument &Doc, const QByteArray &Data, QString *Error, int *Line, int *Column)
{
    return SetBounded(Doc, Data, Error, Line, Column);
}

bool SetBoundedContent(QDomDocument &Doc, const QString &Text, QString *Error, int *Line, int *Column)
{
    return SetBounded(Doc, Text, Error, Line, Column);
}

} // namespace bvx
