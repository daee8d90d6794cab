#include "foundation/xml_config_file.h"
#include "foundation/xml_event_reader.h"

#include "foundation/durable_save.h"
#include "foundation/errors.h"
#include "foundation/text_chars.h"
#include "foundation/text_numbers.h"

#include <QBuffer>
#include <QDomProcessingInstruction>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTextStream>

namespace bvx
{

namespace
{

constexpr qint64 kCopyBlock = 1 << 20;

QString NoBlanks(const QString &S)
{
    if (!S.contains(u' '))
        return S;
    QString r = S;
    r.remove(u' ');
    return r;
}

bool Parse(QDomDocument &Doc, const QByteArray &Bytes, QString *Error = nullptr)
{
    int line = 0;
    int column = 0;
    QString message;
    if (SetBoundedContent(Doc, Bytes, &message, &line, &column))
        return true;
    if (Error)
        *Error = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
    Doc = QDomDocument();
    return false;
}

bool Parse(QDomDocument &Doc, const QString &Text, QString *Error = nullptr)
{
    int line = 0;
    int column = 0;
    QString message;
    if (SetBoundedContent(Doc, Text, &message, &line, &column))
        return true;
    if (Error)
        *Error = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
    Doc = QDomDocument();
    return false;
}

QString PseudoAttribute(const QString &Data, const QString &Name)
{
    const QRegularExpression re(Name + QStringLiteral("\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = re.match(Data);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Replaces the XML declaration by one with the same version and standalone
// flag and the given encoding (version "1.0" when there was none).
void SetDeclaration(QDomDocument &Doc, const QString &Encoding)
{
    QString version = QStringLiteral("1.0");
    QString standalone;
    for (QDomNode n = Doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isProcessingInstruction() && n.toProcessingInstruction().target() == u"xml") {
            const QString data = n.toProcessingInstruction().data();
            if (const QString v = PseudoAttribute(data, QStringLiteral("version")); !v.isEmpty())
                version = v;
            standalone = PseudoAttribute(data, QStringLiteral("standalone"));
            Doc.removeChild(n);
            break;
        }
    }
    QString data = QStringLiteral("version=\"%1\" encoding=\"%2\"").arg(version, Encoding);
    if (!standalone.isEmpty())
        data += QStringLiteral(" standalone=\"%1\"").arg(standalone);
    Doc.insertBefore(Doc.createProcessingInstruction(QStringLiteral("xml"), data),
                     Doc.firstChild());
}

// The element's text when it holds nothing but one text node.
bool SingleText(const QDomElement &E, QString &Text)
{
    const QDomNode first = E.firstChild();
    if (first.isNull()) {
        Text.clear();
        return true;
    }
    if (!first.nextSibling().isNull() || !first.isText())
        return false;
    Text = first.toText().data();
    return true;
}

void SetText(QDomDocument &Doc, QDomElement &E, const QString &Value)
{
    while (!E.firstChild().isNull())
        E.removeChild(E.firstChild());
    if (!Value.isEmpty())
        E.appendChild(Doc.createTextNode(Value));
}

QDomElement ChildElement(const QDomElement &Parent, QStringView Name, int Index)
{
    int seen = 0;
    for (QDomElement c = Parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (Name == u"*" || c.tagName() == Name) {
            if (++seen == Index)
                return c;
        }
    }
    return {};
}

// One path step: a name or "*", optionally "[n]" with n >= 1.
bool ParseStep(QStringView Step, QStringView &Name, int &Index)
{
    Index = 1;
    Name = Step;
    const qsizetype open = Step.indexOf(u'[');
    if (open >= 0) {
        if (!Step.endsWith(u']'))
            return false;
        bool ok = false;
        Index = Step.mid(open + 1, Step.size() - open - 2).toInt(&ok);
        if (!ok || Index < 1)
            return false;
        for (QChar c : Step.mid(open + 1, Step.size() - open - 2))
            if (!c.isDigit())
                return false;
        Name = Step.left(open);
    }
    if (Name.isEmpty() || Name == u"." || Name == u"..")
        return false;
    if (Name == u"*")
        return true;
    for (QChar c : Name)
        if (c.isSpace() || QStringView(u"[]()@=:'\"|,$!<>*/").contains(c))
            return false;
    return true;
}

} // namespace

TXMLConfigFile::TXMLConfigFile(const QString &AFileName, const QString &Encoding,
                               const QString &Header)
    : fFileName(AFileName), fEncoding(Encoding)
{
    bool loaded = false;
    if (!AFileName.isEmpty() && QFileInfo::exists(AFileName)) {
        QFile f(AFileName);
        loaded = f.open(QIODevice::ReadOnly) && Parse(fDoc, f.readAll());
        fFailedToLoad = !loaded;
    }
    if (!loaded)
        Parse(fDoc, Header);
    SetDeclaration(fDoc, fEncoding);
}

TXMLConfigFile::TXMLConfigFile(const QString &AXMLData) : fEncoding(QStringLiteral("utf-8"))
{
    fFailedToLoad = !Parse(fDoc, AXMLData);
    if (!fDoc.documentElement().isNull())
        SetDeclaration(fDoc, fEncoding);
}

TXMLConfigFile::~TXMLConfigFile() = default;

QString TXMLConfigFile::Serialise(int Indent) const
{
    return fDoc.toString(Indent);
}

void TXMLConfigFile::UpdateFile(bool DeleteIfEmpty)
{
    if (fFileName.isEmpty())
        return;
    // Re-format: parse the serialised text again so that every node is laid
    // out with the same indentation.
    QDomDocument formatted;
    if (Parse(formatted, Serialise(-1)))
        fDoc = formatted;
    SetDeclaration(fDoc, fEncoding);

    const QDomElement docElement = fDoc.documentElement();
    if (DeleteIfEmpty && (docElement.isNull() || !docElement.hasChildNodes())) {
        if (QFileInfo::exists(fFileName) && !QFile::remove(fFileName))
            throw EQozFileError(QStringLiteral("Cannot delete file \"%1\"").arg(fFileName));
        return;
    }

    auto encoder = QStringEncoder(fEncoding.toLatin1().constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringEncoder::Utf8);
    const QByteArray bytes = encoder.encode(Serialise(2));

    const bool existed = QFileInfo::exists(fFileName);
    const QFileDevice::Permissions oldPermissions = QFile::permissions(fFileName);
    TDurableSaveFile f(fFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EQozFileError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fFileName, f.errorString()));
    // The file may hold scrambled credentials: new files are private.
    f.setPermissions(existed ? oldPermissions : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes) != bytes.size() || !f.Commit())
        throw EQozFileError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(fFileName, f.errorString()));
}

QDomElement TXMLConfigFile::RootNode() const
{
    return fDoc.documentElement().firstChildElement();
}

QString TXMLConfigFile::XMLText() const
{
    return Serialise(2);
}

QDomElement TXMLConfigFile::FindSection(const QString &Section) const
{
    const QDomElement root = RootNode();
    return root.isNull() ? QDomElement() : root.firstChildElement(NoBlanks(Section));
}

QDomElement TXMLConfigFile::FindValue(const QString &Section, const QString &Name) const
{
    const QDomElement section = FindSection(Section);
    return section.isNull() ? QDomElement() : section.firstChildElement(NoBlanks(Name));
}

QDomElement TXMLConfigFile::ForceValue(const QString &Section, const QString &Name)
{
    QDomElement root = RootNode();
    if (root.isNull())
        return {};
    const QString sectionName = NoBlanks(Section);
    const QString valueName = NoBlanks(Name);
    QDomElement section = root.firstChildElement(sectionName);
    if (section.isNull())
        section = root.appendChild(fDoc.createElement(sectionName)).toElement();
    QDomElement value = section.firstChildElement(valueName);
    if (value.isNull())
        value = section.appendChild(fDoc.createElement(valueName)).toElement();
    return value;
}

QString TXMLConfigFile::ReadString(const QString &Section, const QString &Name,
                                   const QString &Default) const
{
    const QDomElement e = FindValue(Section, Name);
    QString text;
    if (e.isNull() || !SingleText(e, text))
        return Default;
    return text;
}

void TXMLConfigFile::WriteString(const QString &Section, const QString &Name, const QString &Value)
{
    QDomElement e = ForceValue(Section, Name);
    if (!e.isNull())
        SetText(fDoc, e, Value);
}

void TXMLConfigFile::AddString(const QString &Section, const QString &Name, const QString &Value)
{
    QDomElement root = RootNode();
    if (root.isNull())
        return;
    const QString sectionName = NoBlanks(Section);
    QDomElement section = root.firstChildElement(sectionName);
    if (section.isNull())
        section = root.appendChild(fDoc.createElement(sectionName)).toElement();
    QDomElement e = section.appendChild(fDoc.createElement(NoBlanks(Name))).toElement();
    SetText(fDoc, e, Value);
}

int TXMLConfigFile::ReadInteger(const QString &Section, const QString &Name, int Default) const
{
    bool ok = false;
    const int v = ReadString(Section, Name, QString()).toInt(&ok);
    return ok ? v : Default;
}

void TXMLConfigFile::WriteInteger(const QString &Section, const QString &Name, int Value)
{
    WriteString(Section, Name, QString::number(Value));
}

bool TXMLConfigFile::ReadBool(const QString &Section, const QString &Name, bool Default) const
{
    const QString s = ReadString(Section, Name, QString());
    if (s.isEmpty())
        return Default;
    return s != u"0";
}

void TXMLConfigFile::WriteBool(const QString &Section, const QString &Name, bool Value)
{
    WriteString(Section, Name, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

int TXMLConfigFile::ReadBinaryStream(const QString &Section, const QString &Name,
                                     QIODevice &Value) const
{
    const QString text = ReadString(Section, Name, QString());
    if (text.isEmpty())
        return 0;
    const qsizetype count = text.size() / 2;
    QByteArray bytes(count, '\0');
    // Decoding stops at the first pair that is not two hex digits; the rest stays zero.
    for (qsizetype i = 0; i < count; ++i) {
        const int hi = HexDigitValue(text[2 * i]);
        const int lo = HexDigitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes[i] = char(hi * 16 + lo);
    }
    if (auto *buffer = qobject_cast<QBuffer *>(&Value)) {
        const qint64 position = buffer->pos();
        buffer->buffer().append(bytes);
        return int(buffer->buffer().size() - position);
    }
    for (qsizetype done = 0; done < bytes.size(); done += kCopyBlock)
        Value.write(bytes.constData() + done, qMin<qint64>(kCopyBlock, bytes.size() - done));
    return int(count);
}

void TXMLConfigFile::WriteBinaryStream(const QString &Section, const QString &Name,
                                       QIODevice &Value)
{
    QByteArray bytes;
    if (auto *buffer = qobject_cast<QBuffer *>(&Value)) {
        bytes = buffer->data().mid(buffer->pos());
    } else {
        for (;;) {
            const QByteArray block = Value.read(kCopyBlock);
            if (block.isEmpty())
                break;
            bytes += block;
        }
    }
    WriteString(Section, Name, QString::fromLatin1(bytes.toHex().toUpper()));
}

TDateTime TXMLConfigFile::ReadDateTime(const QString &Section, const QString &Name,
                                       TDateTime Default) const
{
    return ReadFloat(Section, Name, Default);
}

void TXMLConfigFile::WriteDateTime(const QString &Section, const QString &Name, TDateTime Value)
{
    WriteFloat(Section, Name, Value);
}

double TXMLConfigFile::ReadFloat(const QString &Section, const QString &Name, double Default) const
{
    const QString s = ReadString(Section, Name, QString());
    if (s.isEmpty())
        return Default;
    return StrToFloatAnySep(s, Default);
}

void TXMLConfigFile::WriteFloat(const QString &Section, const QString &Name, double Value)
{
    WriteString(Section, Name, FloatToStrSep(u',', Value));
}

QString TXMLConfigFile::ReadXML(const QString &Section, const QString &Name,
                                const QString &Default) const
{
    const QDomElement e = FindValue(Section, Name);
    if (e.isNull())
        return Default;
    QString text;
    QTextStream stream(&text);
    e.save(stream, -1);
    stream.flush();
    return text;
}

void TXMLConfigFile::WriteXML(const QString &Section, const QString &Name, const QString &Value)
{
    QDomDocument temp;
    QString error;
    if (!Parse(temp, Value, &error))
        throw EQozXMLError(error);
    QDomElement e = ForceValue(Section, Name);
    if (e.isNull())
        return;
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    e.appendChild(fDoc.importNode(temp.documentElement(), true));
}

bool TXMLConfigFile::ValueExists(const QString &Section, const QString &Name) const
{
    return !FindValue(Section, Name).isNull();
}

bool TXMLConfigFile::SectionExists(const QString &Section) const
{
    return !FindSection(Section).isNull();
}

void TXMLConfigFile::DeleteValue(const QString &Section, const QString &Name)
{
    QDomElement e = FindValue(Section, Name);
    if (!e.isNull())
        e.parentNode().removeChild(e);
}

void TXMLConfigFile::DeleteSection(const QString &Section)
{
    QDomElement e = FindSection(Section);
    if (!e.isNull())
        e.parentNode().removeChild(e);
}

void TXMLConfigFile::IterateSection(const QString &Section, const QString &Data,
                                    const TXMLIterationProc &CallBack) const
{
    if (!CallBack)
        return;
    const QDomElement section = FindSection(Section);
    for (QDomElement c = section.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (CallBack(c, Data))
            break;
}

QDomElement TXMLConfigFile::FindNodeByPath(const QString &APath) const
{
    QDomElement node = fDoc.documentElement();
    if (node.isNull() || APath.isEmpty())
        return node;
    QStringView path(APath);
    const bool absolute = path.startsWith(u'/');
    if (absolute)
        path = path.mid(1);
    const QList<QStringView> steps = path.split(u'/');
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QStringView name;
        int index = 1;
        if (!ParseStep(steps[i], name, index))
            return {};
        if (absolute && i == 0) {
            if (index != 1 || (name != u"*" && name != node.tagName()))
                return {};
            continue;
        }
        node = ChildElement(node, name, index);
        if (node.isNull())
            return {};
    }
    return node;
}

bool TXMLConfigFile::PathExists(const QString &APath) const
{
    return !FindNode(APath).isNull();
}

void TXMLConfigFile::WriteValue(const QString &APath, const QString &Name, const QString &Value)
{
    QDomElement parent = FindNode(APath);
    if (parent.isNull())
        return;
    const QString name = NoBlanks(Name);
    QDomElement e = parent.firstChildElement(name);
    if (e.isNull())
        e = parent.appendChild(fDoc.createElement(name)).toElement();
    if (!Value.isEmpty())
        SetText(fDoc, e, Value);
}

QString TXMLConfigFile::SelectXPath(const QString &APath) const
{
    const QDomElement e = FindNode(APath);
    QString text;
    if (e.isNull() || !SingleText(e, text))
        return {};
    return text;
}

QDomElement TXMLConfigFile::FindNode(const QString &APath) const
{
    return FindNodeByPath(APath);
}

void TXMLConfigFile::DeleteNode(const QString &AParent, const QString &ANode)
{
    QDomElement parent = AParent.isEmpty() ? fDoc.documentElement() : FindNode(AParent);
    if (parent.isNull())
        return;
    QDomElement child = parent.firstChildElement(ANode);
    if (!child.isNull())
        parent.removeChild(child);
}

QDomElement TXMLConfigFile::ForceNodes(const QString &APath)
{
    if (APath.isEmpty())
        return {};
    QStringView path(APath);
    if (path.startsWith(u'/'))
        path = path.mid(1);
    QDomElement node = fDoc.documentElement();
    if (node.isNull())
        return {};
    QList<QStringView> parts = path.split(u'/');
    if (!parts.isEmpty() && parts.back().isEmpty())
        parts.removeLast();
    for (QStringView part : parts) {
        if (part.isEmpty())
            return {};
        const QString name = part.toString();
        QDomElement child = node.firstChildElement(name);
        if (child.isNull())
            child = node.appendChild(fDoc.createElement(name)).toElement();
        node = child;
    }
    return node;
}

QString MakeXMLName(const QString &Name)
{
    QString r;
    bool started = false;
    for (QChar c : Name) {
        const bool letter = IsAsciiLetter(c);
        const bool digit = IsAsciiDigit(c);
        if (!started && !letter)
            continue;
        started = true;
        if (letter || digit)
            r += c;
    }
    return r;
}

} // namespace bvx
