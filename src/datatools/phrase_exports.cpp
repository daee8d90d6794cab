#include "datatools/phrase_exports.h"

#include "macroforms/richtext/rich_conversions.h"
#include "foundation/text_scanning.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/file_hooks.h"
#include "foundation/value_codec.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace bvx
{

namespace
{

const QByteArray kCRLF = QByteArrayLiteral("\r\n");

void Line(QByteArray &Out, QByteArrayView Text)
{
    Out += Text;
    Out += kCRLF;
}

// Appends Text as UTF-8 with the HTML marks escaped, straight into the page's
// bytes (one pass, no string made per piece). With Breaks, each line end (CR,
// LF or CR LF) becomes "<br/>". A lone surrogate becomes U+FFFD.
void AppendEscaped(QByteArray &Out, QStringView Text, bool Breaks = false)
{
    // A UTF-16 unit takes at most six bytes here ("&quot;"; a character
    // takes at most three per unit), so room for that is made once.
    const qsizetype at = Out.size();
    const qsizetype need = at + 6 * Text.size();
    if (Out.capacity() < need)
        Out.reserve(std::max(need, 2 * Out.capacity()));
    Out.resize(need);
    char *d = Out.data() + at;
    const auto put = [&d](const char *Bytes, int N) {
        std::memcpy(d, Bytes, size_t(N));
        d += N;
    };
    const char16_t *p = Text.utf16();
    const char16_t *const end = p + Text.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            switch (c) {
            case u'&': put("&amp;", 5); break;
            case u'<': put("&lt;", 4); break;
            case u'>': put("&gt;", 4); break;
            case u'"': put("&quot;", 6); break;
            case u'\r':
            case u'\n':
                if (!Breaks) {
                    *d++ = char(c);
                    break;
                }
                if (c == u'\r' && p < end && *p == u'\n')
                    ++p;
                put("<br/>", 5);
                break;
            default: *d++ = char(c);
            }
            continue;
        }
        char32_t u = c;
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
            u = QChar::surrogateToUcs4(c, *p++);
        else if (QChar::isSurrogate(c))
            u = 0xFFFD;
        if (u < 0x800) {
            *d++ = char(0xC0 | (u >> 6));
        } else {
            if (u < 0x10000) {
                *d++ = char(0xE0 | (u >> 12));
            } else {
                *d++ = char(0xF0 | (u >> 18));
                *d++ = char(0x80 | ((u >> 12) & 0x3F));
            }
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
        }
        *d++ = char(0x80 | (u & 0x3F));
    }
    Out.truncate(d - Out.constData());
}

// <Tag>escaped text</Tag> and the line end.
void Element(QByteArray &Out, const char *Tag, QStringView Text, bool Breaks = false)
{
    Out += '<';
    Out += Tag;
    Out += '>';
    AppendEscaped(Out, Text, Breaks);
    Out += "</";
    Out += Tag;
    Out += '>';
    Out += kCRLF;
}

bool IsPhraseLike(const TCustomQozData *D)
{
    const TQozDataType t = D->DataType();
    return t == dtPhrase || t == dtVariable || t == dtTEData;
}

// A folder's section: written only for an exportable folder with children.
void Section(QByteArray &Out, TCustomQozFolder *Folder)
{
    if (!Folder || !Folder->CanExport() || !Folder->FirstChild())
        return;
    Element(Out, "h2", Folder->GetDataPath(QStringLiteral(" \\ "), false));
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
        if (c->IsFolder()) {
            TCustomQozFolder *sub = c->AsFolder();
            if (sub && sub->CanExport() && !c->IsFileNode()) {
                Line(Out, "<hr size=\"6\">");
                Section(Out, sub);
            }
            continue;
        }
        if (!IsPhraseLike(c))
            continue;
        auto *data = static_cast<TQozData *>(c);
        Element(Out, "h3", c->Description());
        QString autotext = data->FirstAutotext();
        if (autotext.isEmpty())
            autotext = data->Autotext();
        Element(Out, "h4", autotext);
        if (c->DataType() != dtVariable) {
            const QString text = static_cast<TCustomQozPhrase *>(c)->AsText();
            if (!text.isEmpty())
                Element(Out, "p", text, true);
        }
        Line(Out, "<hr>");
    }
}

QStringList TextLines(QString Text)
{
    Text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return Text.split(u'\n');
}

} // namespace

QByteArray HTMLExportPage(TCustomQozData *Folder)
{
    QByteArray out;
    out.reserve(64 * 1024);
    Line(out, "<html>");
    Line(out, "<head>");
    Line(out, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf8\" />");
    Element(out, "title", Folder ? Folder->Description() : QString());
    Line(out, "</head>");
    Line(out, "<body>");
    if (Folder && Folder->IsFolder())
        Section(out, Folder->AsFolder());
    Line(out, "</body>");
    Line(out, "</html>");
    return out;
}

QByteArray XMLExportDocument(TCustomQozFolder *Folder, bool Phone, const QString &Guid)
{
    QByteArray out("\xFF\xFE", 2);
    if (!Folder)
        return out;
    QScopedValueRollback exporting(Flags().DataExporting, true);
    QScopedValueRollback running(FileServices().ExportRunning, true);
    // The XML document carries its values as escaped text, the phone file
    // enciphers them.
    QScopedValueRollback escaped(EscapedValueMode, !Phone);
    QScopedValueRollback phone(EncryptedValueMode, Phone);
    QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    head += WriteXMLElement(QStringLiteral("phrases"), QString(), true, false, false);
    head += WriteXMLElement(QStringLiteral("min_ver"), Phone ? QStringLiteral("16.0.103") : QStringLiteral("0"),
                            true, true, false);
    if (Phone)
        head += WriteXMLElement(QStringLiteral("guid"), Guid, true, true, true);
    head += Folder->FolderXML();
    AppendUtf16(out, head);
    // Every child the user sees, folders they may not change included: the
    // check on the stream writers is for saves, not for copies.
    Folder->ChildrenToStream(out, false);
    AppendUtf16(out, WriteXMLElement(QStringLiteral("phrases"), QString(), false, true, false));
    return out;
}

QString WithoutMacros(const QString &Text)
{
    QString plain;
    ReplaceMacrosInText(Text, QString(), plain);
    return RemoveEnclosedText(plain, u"{{", u"}}");
}

QByteArray WindowsTextFileBytes(const QString &Text)
{
    const QString joined = TextLines(Text).join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    QStringEncoder cp1252("windows-1252");
    if (cp1252.isValid()) {
        QByteArray bytes = cp1252.encode(joined);
        if (!cp1252.hasError())
            return bytes;
    } else {
        // Without the code page tables Latin-1 is the part of it that is
        // known for sure; anything else keeps its characters as UTF-8.
        bool latin = true;
        for (QChar c : joined)
            if (c.unicode() > 0xFF || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
                latin = false;
        if (latin)
            return joined.toLatin1();
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + joined.toUtf8();
}

bool ItemExportBytes(TCustomQozData *Item, const QString &Suffix, QByteArray &Bytes)
{
    Bytes.clear();
    if (!Item)
        return false;
    const bool rtf = Suffix.compare(QLatin1String(".rtf"), Qt::CaseInsensitive) == 0;
    auto *phrase = Item->DataType() == dtPhrase ? static_cast<TQozPhrase *>(Item) : nullptr;
    if (rtf) {
        QByteArray out;
        if (phrase && phrase->ViewMode() == 1 && !phrase->RichText().isEmpty()) {
            if (!ReplaceMacrosInRichText(phrase->RichText(), QString(), phrase->NewRichFormat(), out, false))
                return false;
        } else {
            const QString text = phrase ? WithoutMacros(phrase->GetPlainText(true)) : Item->Description();
            if (!TextToRTF(text, out))
                return false;
        }
        Bytes = out;
        return true;
    }
    QString text;
    if (IsPhraseLike(Item) && Item->DataType() != dtVariable)
        text = WithoutMacros(static_cast<TCustomQozPhrase *>(Item)->AsText());
    else
        text = Item->Description();
    Bytes = WindowsTextFileBytes(text);
    return true;
}

bool SaveExportFile(const QString &FileName, const QByteArray &Bytes, QString &Error)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Error = file.errorString();
        return false;
    }
    if (file.write(Bytes) != Bytes.size()) {
        Error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        Error = file.errorString();
        return false;
    }
    return true;
}

} // namespace bvx
