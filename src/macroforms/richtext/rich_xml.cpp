/*
 * Converts a phrase's formatted data to XML for translation, and the translated XML back. RVFToXML
 * writes a numbered style list, then paragraphs of text runs, and cuts macro elements so that
 * their literal words stand in text elements of their own. XMLToRVF undoes this in a fixed order:
 * the literals are escaped while still marked, the pieces are joined into plain text runs, and the
 * result is read into a new document. When the data from before translation is given, its macros
 * must match the new ones apart from literal words, or the conversion fails.
 */
#include "macroforms/richtext/rich_xml.h"

#include "foundation/logger.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "macros/macro_syntax.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace bvx
{

namespace
{

// Packs the look of a style into one attribute, such as font=Arial;size=10;b, which
// FormatFromAttrs unpacks. Keys and separators must stay the same in both.
QString CharAttrs(const QTextCharFormat &f)
{
    QStringList a;
    const QStringList fam = f.fontFamilies().toStringList();
    if (!fam.isEmpty())
        a << QStringLiteral("font=") + fam.first();
    if (f.hasProperty(QTextFormat::FontPointSize))
        a << QStringLiteral("size=") + QString::number(f.fontPointSize());
    // Weight is kept as a mere flag from bold upwards: 900 comes back as 700.
    if (f.fontWeight() >= QFont::Bold) a << QStringLiteral("b");
    if (f.fontItalic()) a << QStringLiteral("i");
    if (f.fontUnderline()) a << QStringLiteral("u");
    if (f.fontStrikeOut()) a << QStringLiteral("s");
    if (f.boolProperty(richprop::Hidden)) a << QStringLiteral("hidden");
    // An empty brush paints nothing, so writing its colour would turn an absent colour into a real
    // one on the way back.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        a << QStringLiteral("color=") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        a << QStringLiteral("back=") + f.background().color().name();
    return a.join(u';');
}

QTextCharFormat FormatFromAttrs(const QString &s)
{
    QTextCharFormat f;
    for (const QString &part : s.split(u';', Qt::SkipEmptyParts)) {
        // Only the first equals sign separates: size=10 gives size and 10, while b gives b and an
        // empty value. Unknown keys are ignored.
        const QString k = part.section(u'=', 0, 0), v = part.section(u'=', 1);
        if (k == u"font") f.setFontFamilies({v});
        else if (k == u"size") f.setFontPointSize(v.toDouble());
        else if (k == u"b") f.setFontWeight(QFont::Bold);
        else if (k == u"i") f.setFontItalic(true);
        else if (k == u"u") f.setFontUnderline(true);
        else if (k == u"s") f.setFontStrikeOut(true);
        else if (k == u"hidden") f.setProperty(richprop::Hidden, true);
        else if (k == u"color") f.setForeground(QColor(v));
        else if (k == u"back") f.setBackground(QColor(v));
    }
    return f;
}

// The macros of a document with their literal text blanked: what a
// translation may not change.
QStringList MacroSkeleton(RichDocument &doc)
{
    QStringList out;
    // One entry per macro, so comparing two lists shows a macro added or lost but not reworded
    // literal text.
    for (const TMacroSpan &s : MacroSpans(doc))
        out << MapTextOutsideMacros(s.Text, [](const QString &, int, int) { return QString(); });
    return out;
}

} // namespace

bool RVFToXML(const QByteArray &RVF, const QString &ElementName, QByteArray &XML)
{
    XML.clear();
    RichDocument doc;
    // Set before loading, since empty data loads successfully and leaves the document as it is,
    // with this font.
    ApplyDefaultFont(doc);
    if (!LoadRichText(doc, RVF, true))
        return false;
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("richdoc"));
    // Written in index order without gaps: ReadRichXML numbers styles by their position and does
    // not read the no attribute.
    for (int i = 0; i < doc.TextStyleCount(); ++i) {
        w.writeStartElement(QStringLiteral("style"));
        w.writeAttribute(QStringLiteral("no"), QString::number(i));
        w.writeAttribute(QStringLiteral("format"), CharAttrs(doc.TextStyle(i)));
        w.writeEndElement();
    }
    bool inPara = false;
    for (const TRichItem &it : RichItems(doc.Document())) {
        if (!it.SamePara) {
            if (inPara)
                w.writeEndElement();
            w.writeStartElement(QStringLiteral("para"));
            inPara = true;
        }
        if (it.Kind == TRichItemKind::Text) {
            // The para element is already open here, so an empty paragraph survives as an empty
            // element.
            if (it.Text.isEmpty())
                continue;
            w.writeStartElement(QStringLiteral("utext"));
            w.writeAttribute(QStringLiteral("style"), QString::number(it.StyleNo));
            if (!it.Tag.isEmpty())
                w.writeAttribute(QStringLiteral("tag"), it.Tag);
            w.writeCharacters(it.Text);
            w.writeEndElement();
        } else if (it.Kind == TRichItemKind::Label &&
                   (it.StyleNo == rvsMacroLabel || it.StyleNo == rvsMacroLabelLocal)) {
            // A label gets no style attribute; ReadRichXML relies on that to recognise it as a
            // macro once the element has become a text run.
            w.writeStartElement(QStringLiteral("macro"));
            if (it.StyleNo != 0 && it.Format.intProperty(richprop::TextStyle) != 0)
                w.writeAttribute(QStringLiteral("textstyleno"), QString::number(it.Format.intProperty(richprop::TextStyle)));
            if (it.SamePara)
                w.writeAttribute(QStringLiteral("br"), QStringLiteral("0"));
            w.writeCharacters(it.Tag);
            w.writeEndElement();
        }
    }
    if (inPara)
        w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    QString xml = QString::fromUtf8(out);
    // Renaming comes first because splitting looks for its elements by ElementName.
    RenameMacroElements(xml, ElementName);
    SplitMacroElementLiterals(xml, ElementName);
    XML = xml.toUtf8();
    return true;
}

// Works on the XML as text: from each macro tag attribute it goes back to the opening bracket and
// replaces the element name there, then in the next closing tag of the old name. Attributes stay
// untouched.
void RenameMacroElements(QString &XML, const QString &ElementName)
{
    const QString needle = QStringLiteral("tag=\"[MACRO]");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = XML.indexOf(needle, from);
        if (at < 0)
            return;
        const qsizetype open = XML.lastIndexOf(u'<', at);
        qsizetype nameEnd = XML.indexOf(u' ', open);
        if (open < 0 || nameEnd < 0 || nameEnd > at) {
            from = at + needle.size();
            continue;
        }
        const QString old = XML.mid(open + 1, nameEnd - open - 1);
        XML.replace(open + 1, old.size(), ElementName);
        const QString close = QStringLiteral("</") + old + u'>';
        const qsizetype c = XML.indexOf(close, open);
        if (c < 0)
            return;
        XML.replace(c + 2, old.size(), ElementName);
        // Steps over the whole closing tag: for the name macro, 3 + 5 = 8 characters.
        from = c + 3 + ElementName.size();
    }
}

void SplitMacroElementLiterals(QString &XML, const QString &ElementName)
{
    const QString open = u'<' + ElementName, close = QStringLiteral("</") + ElementName + u'>';
    qsizetype from = 0;
    for (;;) {
        qsizetype at = XML.indexOf(open, from);
        // Passes over longer names that merely begin with ElementName: in a search for macro, an
        // element called macros is not taken.
        while (at >= 0 && at + open.size() < XML.size() && XML[at + open.size()] != u'>' &&
               XML[at + open.size()] != u' ')
            at = XML.indexOf(open, at + 1);
        if (at < 0)
            return;
        const qsizetype contentStart = XML.indexOf(u'>', at) + 1;
        const qsizetype end = XML.indexOf(close, contentStart);
        if (contentStart <= 0 || end < 0)
            return;
        const QString content = XML.mid(contentStart, end - contentStart);
        // With A and B as macro code, the content A Hello B becomes A in one macro element, Hello
        // in a text element and B in a second macro element. The inserted macro tags carry no
        // attributes, which NormalizeMacroXML counts on.
        const QString mapped = MapTextOutsideMacros(content, [](const QString &Text, int Start, int Count) {
            Q_UNUSED(Start);
            Q_UNUSED(Count);
            return QStringLiteral("</macro><text>%1</text><macro>").arg(Text);
        });
        XML.replace(contentStart, content.size(), mapped);
        // Goes on behind the closing tag, so the macro elements just inserted are not found and
        // split again.
        from = contentStart + mapped.size() + close.size();
    }
}

// Joins the pieces made by SplitMacroElementLiterals in one pass: macro A, text Hello, macro B
// become a single utext element holding A, Hello and B. While inside is set, a further macro tag
// belongs to the open run; pending means a macro has closed but the closing utext tag is not yet
// written.
QString NormalizeMacroXML(const QString &XML)
{
    QString out;
    out.reserve(XML.size());
    bool inside = false, pending = false;
    qsizetype i = 0;
    const qsizetype n = XML.size();
    auto at = [&](const char *tok) { return XML.mid(i, qsizetype(strlen(tok))) == QLatin1String(tok); };
    while (i < n) {
        if (at("<macro")) {
            if (!inside) {
                out += QLatin1String("<utext");
                inside = true;
                // Six characters cover just the bracket and the name, so the attributes that
                // follow are copied to the utext element.
                i += 6;
            } else {
                // Seven characters include the closing bracket, so an inner macro tag vanishes
                // whole.
                i += 7;
            }
            continue;
        }
        if (at("</macro>")) {
            // The closing tag is held back because a text element directly after it continues the
            // same run.
            pending = true;
            inside = false;
            i += 8;
            continue;
        }
        if (at("<text>")) {
            inside = true;
            pending = false;
            i += 6;
            continue;
        }
        if (at("</text>")) {
            i += 7;
            continue;
        }
        if (pending) {
            out += QLatin1String("</utext>");
            pending = false;
        }
        out += XML[i];
        ++i;
    }
    // Closes the run when the input ends right after a macro element.
    if (pending)
        out += QLatin1String("</utext>");
    return out;
}

namespace
{

// Marks the literal parts inside macro elements, so they are escaped as text.
QString EscapeTextElements(const QString &xml)
{
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype a = xml.indexOf(QLatin1String("<text>"), from);
        if (a < 0)
            break;
        // Without a closing tag the rest is copied unchanged.
        const qsizetype b = xml.indexOf(QLatin1String("</text>"), a);
        if (b < 0)
            break;
        QString literal = xml.mid(a + 6, b - a - 6);
        EscapeMacroText(literal);
        out += xml.mid(from, a + 6 - from) + literal;
        // Stays on the closing tag, which the next copy then takes along.
        from = b;
    }
    return out + xml.mid(from);
}

bool ReadRichXML(const QString &xml, RichDocument &doc, QString &error)
{
    QXmlStreamReader r(xml);
    std::vector<QTextCharFormat> styles;
    bool firstPara = true;
    while (!r.atEnd()) {
        r.readNext();
        // Predefined entities such as the one for an ampersand arrive as ordinary characters and
        // do not end up here.
        if (r.tokenType() == QXmlStreamReader::DTD || r.tokenType() == QXmlStreamReader::EntityReference) {
            error = QStringLiteral("document type declarations are not accepted");
            return false;
        }
        if (!r.isStartElement())
            continue;
        const QStringView name = r.name();
        if (name == u"style") {
            styles.push_back(FormatFromAttrs(r.attributes().value(QLatin1String("format")).toString()));
        } else if (name == u"para") {
            // A new document already has one paragraph, so three para elements need two breaks.
            if (!firstPara)
                doc.InsertParagraphBreak();
            firstPara = false;
        } else if (name == u"utext") {
            // Attributes are read before readElementText moves the reader on. A missing or
            // non-numeric style counts as 0; a number outside the list falls back to the
            // document's own style 0.
            const int s = r.attributes().value(QLatin1String("style")).toInt();
            const QString tag = r.attributes().value(QLatin1String("tag")).toString();
            const QTextCharFormat f = s >= 0 && s < int(styles.size()) ? styles[size_t(s)] : doc.TextStyle(0);
            // Labels come back as text elements without a style of their own.
            const bool label = !r.attributes().hasAttribute(QLatin1String("style"));
            // Elements nested inside a run lend their text instead of raising an error.
            QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
            const bool macro = IsMacroTag(tag) || label;
            // Text a service gives back outside macros never becomes macro code.
            if (!macro)
                EscapeMacroText(text);
            // The style must be current before the insertion below.
            doc.SetCurTextStyleNo(doc.FindOrAddTextStyle(f));
            if (macro)
                InsertPhraseText(doc, text, -1, true);
            else
                doc.InsertText(text);
        }
    }
    // The document may already hold part of the content at this point, so the caller has to
    // discard it on false.
    if (r.hasError()) {
        error = r.errorString();
        return false;
    }
    return true;
}

} // namespace

bool XMLToRVF(const QByteArray &XML, const QByteArray &BaseRVF, QByteArray &RVF)
{
    RVF.clear();
    // Escaping has to come first, because normalizing drops the text tags that mark the literals.
    const QString xml = NormalizeMacroXML(EscapeTextElements(QString::fromUtf8(XML)));
    RichDocument doc;
    ApplyDefaultFont(doc);
    QString error;
    if (!ReadRichXML(xml, doc, error)) {
        Log.Add(QStringLiteral("XMLtoRVF Error [2]: ") + error, true, -1);
        return false;
    }
    // Without earlier data there is nothing to compare, and the macros are taken as they come.
    if (!BaseRVF.isEmpty()) {
        RichDocument base;
        if (!LoadRichText(base, BaseRVF, true)) {
            Log.Add(QStringLiteral("XMLtoRVF Error [2]: the phrase before translation cannot be read"), true, -1);
            return false;
        }
        // If the phrase had two macros and the translation has one, the lists differ and RVF stays
        // empty.
        if (MacroSkeleton(base) != MacroSkeleton(doc)) {
            Log.Add(QStringLiteral("XMLtoRVF Error [2]: macro structure changed"), true, -1);
            return false;
        }
    }
    RVF = GetRichViewRVF(doc);
    return true;
}

} // namespace bvx
