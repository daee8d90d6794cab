/*
 * Reads replacement entries out of zipped office files and hands them one by one to a callback.
 * Both readers take one XML member from the archive, walk it with Next and report names and values
 * to OnEntry, which ends the reading by returning true; that counts as success. Entries reported
 * before an error stay reported although the result is false. AutoCorrectListFile only finds the
 * list file for a language.
 */
#include "integrations/word_entries.h"
#include "integrations/zip_member.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>


namespace bvx
{

namespace
{

constexpr int kMaxDepth = 256;

// Reads the next token; false at the end, on an error, on a document type
// declaration or past the nesting limit (Error then set).
bool Next(QXmlStreamReader &X, int &Depth, QString &Error)
{
    // Depth counts the open elements and must start at 0; level 256 is still read, level 257 stops
    // the reading. The result does not tell a normal end from an error, so callers look at Error
    // after their loop.
    if (X.atEnd())
        return false;
    X.readNext();
    if (X.isDTD()) {
        Error = QStringLiteral("document type declarations are not read");
        return false;
    }
    if (X.isStartElement() && ++Depth > kMaxDepth) {
        Error = QStringLiteral("the XML is nested too deep");
        return false;
    }
    if (X.isEndElement())
        --Depth;
    if (X.hasError()) {
        Error = X.errorString();
        return false;
    }
    // The end-of-document token is still passed on as true; the next call then finds atEnd and
    // stops.
    return !X.atEnd() || X.isEndDocument();
}

} // namespace

QString AutoCorrectListFile(const QString &FileName, const QString &Language)
{
    // A given name that is no file does not fail but falls back to the search by language, which
    // finds nothing when the language is empty.
    if (!FileName.isEmpty() && QFileInfo(FileName).isFile())
        return FileName;
    QStringList langs;
    if (!Language.isEmpty()) {
        langs << Language;
        const QString base = Language.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
        if (base != Language)
            langs << base;
    }
    QStringList folders;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString &v : {QStringLiteral("4"), QStringLiteral("3")})
        folders << config + QStringLiteral("/libreoffice/") + v + QStringLiteral("/user/autocorr");
    folders << QStringLiteral("/usr/lib/libreoffice/share/autocorr")
            << QStringLiteral("/usr/share/libreoffice/share/autocorr");
    // The folder counts before the language. For "de-AT" both "de-AT" and "de" are tried in one
    // folder before the next, so a user's "de" list wins over an installed "de-AT" one.
    for (const QString &folder : folders)
        for (const QString &lang : langs) {
            const QString file = folder + QStringLiteral("/acor_") + lang + QStringLiteral(".dat");
            if (QFileInfo(file).isFile())
                return file;
        }
    return {};
}

bool ReadAutoCorrectEntries(const QString &FileName, const TWordEntryProc &OnEntry, QString &Error)
{
    QByteArray xml;
    if (!ReadZipMember(FileName, "DocumentList.xml", xml, Error))
        return false;
    QXmlStreamReader x(xml);
    int depth = 0;
    while (Next(x, depth, Error)) {
        if (!x.isStartElement() || x.name() != u"block")
            continue;
        // A block with abbreviated-name "teh" and name "the" is reported as ("teh", "the").
        // Attributes are compared by local name, so their namespace prefix does not matter.
        const QXmlStreamAttributes a = x.attributes();
        QString name, value, textOnly;
        for (const QXmlStreamAttribute &at : a) {
            if (at.name() == u"abbreviated-name")
                name = at.value().toString();
            else if (at.name() == u"name")
                value = at.value().toString();
            else if (at.name() == u"is-text-only")
                textOnly = at.value().toString();
        }
        // Only an explicit false replaces the value by "*"; without the attribute it stays as
        // read.
        if (textOnly.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("*");
        if (!name.isEmpty() && OnEntry && OnEntry(name, value))
            return true;
    }
    if (!Error.isEmpty()) {
        Error = FileName + QStringLiteral(": ") + Error;
        return false;
    }
    return true;
}

bool ReadAutoTextEntries(const QString &TemplateFile, const TWordEntryProc &OnEntry, QString &Error)
{
    QByteArray xml;
    if (!ReadZipMember(TemplateFile, "word/glossary/document.xml", xml, Error))
        return false;
    QXmlStreamReader x(xml);
    int depth = 0;
    QString name, body;
    // The flags tell where the reader is: text is taken only from t elements inside a body, so
    // blanks between elements stay out. The start of a docPart resets name and body, and its end
    // reports the entry.
    bool inPart = false, inBody = false, inText = false;
    int paraCount = 0;
    while (Next(x, depth, Error)) {
        const QStringView n = x.name();
        if (x.isStartElement()) {
            if (n == u"docPart") {
                inPart = true;
                name.clear();
                body.clear();
                paraCount = 0;
            } else if (inPart && n == u"name" && !inBody) {
                name = x.attributes().value(QLatin1String("w:val")).toString();
                // Falls back to an attribute with the local name val, for documents that bind
                // another prefix than w.
                if (name.isEmpty())
                    for (const QXmlStreamAttribute &at : x.attributes())
                        if (at.name() == u"val")
                            name = at.value().toString();
            } else if (inPart && n == u"docPartBody") {
                inBody = true;
            } else if (inBody && n == u"p") {
                // Paragraphs after the first start on a new line.
                if (paraCount++ > 0)
                    body += u'\r';
            } else if (inBody && n == u"t") {
                inText = true;
            } else if (inBody && (n == u"br" || n == u"cr")) {
                body += u'\r';
            } else if (inBody && n == u"tab") {
                body += u'\t';
            }
        } else if (x.isCharacters() && inText) {
            body += x.text();
        } else if (x.isEndElement()) {
            if (n == u"t") {
                inText = false;
            } else if (n == u"docPartBody") {
                inBody = false;
            } else if (n == u"docPart") {
                inPart = false;
                // Placeholders of formatted entries and very short ones stay out.
                const bool skip = name.isEmpty() || body == u"*" || body.size() < 5;
                // The length includes line breaks: "Best" with 4 characters is dropped, while the
                // paragraphs "Dear" and "Sir" give 4 + 1 + 3 = 8 characters and are reported.
                if (!skip && OnEntry && OnEntry(name, body))
                    return true;
            }
        }
    }
    if (!Error.isEmpty()) {
        Error = TemplateFile + QStringLiteral(": ") + Error;
        return false;
    }
    return true;
}

} // namespace bvx
