#include "integrations/docx_text.h"

#include "integrations/office_convert.h"
#include "integrations/zip_member.h"

#include <QFileInfo>
#include <QXmlStreamReader>

namespace bvx
{

namespace
{

constexpr int kMaxDepth = 256;

} // namespace

namespace
{

// Documents of the kinds that are no zip of XML parts are read by the office
// program as UTF-8 text; their lines become paragraphs ended by CR.
bool OfficeDocumentText(const QString &FileName, QString &Text, QString &Error)
{
    QByteArray bytes;
    if (!ConvertWithOffice(FileName, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"), bytes, Error))
        return false;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    Text = QString::fromUtf8(bytes);
    Text.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(u'\n', u'\r');
    if (!Text.isEmpty() && !Text.endsWith(u'\r'))
        Text += u'\r';
    return true;
}

} // namespace

bool GetWordDocText(const QString &FileName, QString &Text, QString &Error)
{
    Text.clear();
    static const QStringList kOfficeKinds = {QStringLiteral("doc"), QStringLiteral("dot"), QStringLiteral("odt"),
                                             QStringLiteral("ott"), QStringLiteral("rtf")};
    if (kOfficeKinds.contains(QFileInfo(FileName).suffix().toLower()))
        return OfficeDocumentText(FileName, Text, Error);
    QByteArray xml;
    if (!ReadZipMember(FileName, "word/document.xml", xml, Error))
        return false;
    QXmlStreamReader x(xml);
    int depth = 0;
    // Tab stops of the paragraph properties ("tabs") are no tab characters.
    bool inText = false, inBody = false, inTabs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isDTD()) {
            Error = FileName + QStringLiteral(": document type declarations are not read");
            Text.clear();
            return false;
        }
        if (x.isStartElement()) {
            if (++depth > kMaxDepth) {
                Error = FileName + QStringLiteral(": the XML is nested too deep");
                Text.clear();
                return false;
            }
            const QStringView n = x.name();
            if (n == u"body")
                inBody = true;
            else if (inBody && n == u"t")
                inText = true;
            else if (inBody && (n == u"br" || n == u"cr"))
                Text += u'\r';
            else if (n == u"tabs")
                inTabs = true;
            else if (inBody && n == u"tab" && !inTabs)
                Text += u'\t';
        } else if (x.isEndElement()) {
            --depth;
            const QStringView n = x.name();
            if (n == u"t")
                inText = false;
            else if (n == u"tabs")
                inTabs = false;
            else if (inBody && n == u"p")
                Text += u'\r';
            else if (n == u"body")
                inBody = false;
        } else if (x.isCharacters() && inText) {
            Text += x.text();
        }
    }
    if (x.hasError()) {
        Error = FileName + QStringLiteral(": ") + x.errorString();
        Text.clear();
        return false;
    }
    return true;
}

} // namespace bvx
