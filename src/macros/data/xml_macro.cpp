// extractxml: one value out of an XML file, an XML text or an XML document
// on the web.
#include "foundation/system_files.h"
#include "foundation/text_addresses.h"
#include "foundation/xml_config_file.h"
#include "macros/data/data_macros.h"
#include "macros/macro_dispatch.h"
#include "macros/macro_options.h"
#include "macros/macro_state.h"
#include "macros/web_download.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace bvx
{

namespace
{

// Why the XML is not read, empty when it is: a document type declaration can
// declare entities (internal ones that multiply, external ones that read
// files or addresses), so such documents are not read at all; damaged XML
// names its first fault.
QString XmlFault(const QString &Xml)
{
    QXmlStreamReader x(Xml);
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::DTD)
            return QStringLiteral("XML with a document type declaration is not read");
    }
    if (x.hasError())
        return QStringLiteral("The XML cannot be read (line %1, column %2): %3")
            .arg(x.lineNumber())
            .arg(x.columnNumber())
            .arg(x.errorString());
    return QString();
}

} // namespace

bool DoExtractXML(const QString &P)
{
    const TMacroOptions o = ScanMacroOptions(P, {u"-xpath"_qs, u"-file"_qs, u"-source"_qs});
    QString path = o.Value(u"-xpath"_qs).trimmed();
    QString source =
        (o.Has(u"-source"_qs) ? o.Value(u"-source"_qs) : o.Value(u"-file"_qs)).trimmed();
    MacroResult.clear();
    if (path.isEmpty()) {
        MacroError = kMacroErrInvalidValue;
        return false;
    }
    path = ExpandEnvVars(path);
    source = ExpandEnvVars(source);
    QString xml;
    const QString where = source;
    const bool fromFile = !o.Has(u"-source"_qs);
    if (fromFile && !IsWebAddress(source) && !QFileInfo(source).isFile()) {
        MacroError = kMacroErrFileNotFound;
        MacroErrorDetail = source;
        return false;
    }
    if (!source.isEmpty() && QFileInfo(source).isFile()) {
        QFile f(source);
        if (!f.open(QIODevice::ReadOnly)) {
            MacroError = kMacroErrFileNotFound;
            MacroErrorDetail = source;
            return false;
        }
        xml = QString::fromUtf8(f.readAll());
    } else if (IsWebAddress(source)) {
        QString error;
        xml = DownloadText(source, false, &error);
        if (MacroState().MacroTasksClosing)
            return false;
        if (xml.isEmpty() && !error.isEmpty()) {
            MacroErrorDetail = source + u": "_qs + error;
            return false;
        }
    } else {
        xml = source;
    }
    if (const QString fault = XmlFault(xml); !fault.isEmpty()) {
        MacroErrorDetail = QStringLiteral("%1: %2").arg(fault, where.left(200));
        return false;
    }
    TXMLConfigFile doc(xml);
    MacroResult = doc.SelectXPath(path);
    return true;
}

} // namespace bvx
