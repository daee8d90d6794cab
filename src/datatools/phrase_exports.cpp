#include "datatools/phrase_exports.h"

#include "macroforms/richtext/rich_conversions.h"
#include "foundation/text_scanning.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

namespace bvx
{

namespace
{

const QByteArray kCRLF = QByteArrayLiteral("\r\n");

void Line(QByteArray &Out, const QString &Text)
{
    Out += Text.toUtf8();
    Out += kCRLF;
}

QString Escaped(const QString &Text)
{
    return Text.toHtmlEscaped();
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
    Line(Out, QStringLiteral("<h2>%1</h2>").arg(Escaped(Folder->GetDataPath(QStringLiteral(" \\ "), false))));
    for (TCustomQozData *c = Folder->FirstChild(); c; c = c->NextData()) {
        if (c->IsFolder()) {
            TCustomQozFolder *sub = c->AsFolder();
            if (sub && sub->CanExport() && !c->IsFileNode()) {
                Line(Out, QStringLiteral("<hr size=\"6\">"));
                Section(Out, sub);
            }
            continue;
        }
        if (!IsPhraseLike(c))
            continue;
        auto *data = static_cast<TQozData *>(c);
        Line(Out, QStringLiteral("<h3>%1</h3>").arg(Escaped(c->Description())));
        QString autotext = data->FirstAutotext();
        if (autotext.isEmpty())
            autotext = data->Autotext();
        Line(Out, QStringLiteral("<h4>%1</h4>").arg(Escaped(autotext)));
        if (c->DataType() != dtVariable) {
            QString text = static_cast<TCustomQozPhrase *>(c)->AsText();
            if (!text.isEmpty()) {
                text.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(u'\n', u'\r');
                Line(Out, QStringLiteral("<p>%1</p>")
                              .arg(Escaped(text).replace(u'\r', QLatin1String("<br/>"))));
            }
        }
        Line(Out, QStringLiteral("<hr>"));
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
    Line(out, QStringLiteral("<html>"));
    Line(out, QStringLiteral("<head>"));
    Line(out, QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf8\" />"));
    Line(out, QStringLiteral("<title>%1</title>").arg(Escaped(Folder ? Folder->Description() : QString())));
    Line(out, QStringLiteral("</head>"));
    Line(out, QStringLiteral("<body>"));
    if (Folder && Folder->IsFolder())
        Section(out, Folder->AsFolder());
    Line(out, QStringLiteral("</body>"));
    Line(out, QStringLiteral("</html>"));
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
