// The content a phrase takes from a file dropped on the trees or handed over
// by another process: chosen by the file's kind, then stored.
#include "mainwindow/items/new_items.h"
#include "mainwindow/frame/main_window.h"

#include "editors/item_dialogs.h"
#include "editors/office_convert.h"
#include "editors/reduced_picture.h"
#include "macros/macro_table.h"
#include "macros/macro_syntax.h"
#include "phrasedata/phrase.h"
#include "platform/desktop/launcher.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace bvx
{

namespace
{

// Files read into a phrase stay below this.
constexpr qint64 kMaxFileContent = 64LL * 1024 * 1024;

bool IsPictureExt(const QString &Ext)
{
    static const QStringList pictures = {
        QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("png")};
    return pictures.contains(Ext);
}

// The bytes of an open file, at most kMaxFileContent: read by its size, as a
// buffer of the limit for every small file costs more than reading it.
QByteArray ReadContent(QFile &F)
{
    const qint64 size = F.size();
    return size > 0 ? F.read(qMin(size, kMaxFileContent)) : F.readAll().left(kMaxFileContent);
}

bool OfficePresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

} // namespace

QString TNewItems::DecodeFileText(const QByteArray &Bytes)
{
    if (auto enc = QStringConverter::encodingForData(Bytes)) {
        QStringDecoder d(*enc);
        return d.decode(Bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(Bytes);
    return utf8.hasError() ? QString::fromLatin1(Bytes) : text;
}

QString TNewItems::GetURLFromShortcut(const QString &FileName)
{
    const QSettings shortcut(FileName, QSettings::IniFormat);
    return shortcut.value(QStringLiteral("InternetShortcut/URL")).toString().trimmed();
}

bool TNewItems::IsWordDocumentFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(8);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head == compound)
        return true;
    if (!head.startsWith("PK\x03\x04"))
        return false;
    // The part names of a package stand in its local headers and its directory.
    f.seek(0);
    const QByteArray all = ReadContent(f);
    return all.contains("[Content_Types].xml") && all.contains("word/");
}

bool TNewItems::SetPhraseDataFromFile(const QString &FileName, TQozPhrase *Phrase, bool Embed)
{
    return PhraseDataFromFile(FileName, Phrase, Embed) == TFileContent::Set;
}

TNewItems::TFileContent TNewItems::PhraseDataFromFile(const QString &FileName, TQozPhrase *Phrase,
                                                      bool Embed)
{
    if (!Phrase)
        return TFileContent::None;
    const QFileInfo info(FileName);
    const QString ext = info.suffix().toLower();
    TFileContent result = TFileContent::Set;
    auto setPlain = [Phrase](const QString &Text) {
        Phrase->SetData(Text, {}, false, false, {}, {}, nullptr, nullptr, {});
    };
    if (info.isDir()) {
        setPlain(GetOpenFileMacro(FileName));
    } else if (ext == u"url") {
        // The bare address, as text: a brace in it starts no macro.
        QString address = GetURLFromShortcut(FileName);
        EscapeMacroText(address);
        setPlain(address);
    } else if (Embed) {
        Phrase->SetViewMode(6);
        Phrase->SetEmbeddedFile(FileName);
    } else if (!IsPictureExt(ext)) {
        QFile f(FileName);
        if (!f.open(QIODevice::ReadOnly)) {
            W.DoLog(QStringLiteral("File not readable: ") + FileName, 1);
            return TFileContent::Unreadable;
        }
        if (ext == u"htm" || ext == u"html") {
            const QString html = DecodeFileText(ReadContent(f));
            Phrase->SetData(QTextDocumentFragment::fromHtml(html).toPlainText(), {}, false, false,
                            {}, {}, nullptr, nullptr, html);
            Phrase->SetViewMode(3);
        } else if (ext == u"rtf") {
            const QByteArray bytes = ReadContent(f);
            RichDocument doc;
            if (ReadRTF(doc, bytes).Ok) {
                Phrase->SetData(doc.Document()->toPlainText(), bytes, true, false, {}, {}, nullptr,
                                nullptr, {});
                Phrase->SetViewMode(1);
            } else {
                // Not formatted text after all: kept as the file itself.
                Phrase->SetViewMode(6);
                Phrase->SetEmbeddedFile(FileName);
            }
        } else if (ext.startsWith(u"doc")) {
            // A word-processor document becomes object data with its text,
            // which the office program reads; anything else under such a
            // name gets no content.
            result = TFileContent::None;
            if (IsWordDocumentFile(FileName)) {
                const QByteArray object = ReadContent(f);
                QString text;
                QByteArray out;
                QString error;
                if (OfficePresent() &&
                    ConvertWithOffice(FileName, QStringLiteral("txt:Text"), QStringLiteral("txt"),
                                      out, error)) {
                    text = DecodeFileText(out);
                    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                    while (text.endsWith(u'\n'))
                        text.chop(1);
                } else if (!error.isEmpty()) {
                    W.DoLog(QStringLiteral("Document text not read: %1 (%2)").arg(FileName, error), 1);
                }
                Phrase->SetData(text, {}, false, false, {}, {}, &object, nullptr, {});
                result = TFileContent::Set;
            } else {
                W.DoLog(QStringLiteral("Not a word-processor document: ") + FileName, 1);
            }
        } else if (ext == u"sqx") {
            QString name;
            Phrase->AddSQFile(FileName, name);
            if (!name.isEmpty())
                setPlain(BuildMacroText(133, name, QString()));
        } else {
            setPlain(DecodeFileText(ReadContent(f)));
        }
    } else {
        // A large picture asks once per operation; the answer serves its
        // other pictures.
        int choice = isFullSize;
        if (info.size() > kReducePictureAbove) {
            if (fDropPictureAnswer < 2)
                fDropPictureAnswer = ShowImageSizeDlg(FileName, info.size(), &W);
            choice = fDropPictureAnswer;
        }
        if (choice == isCancel)
            return TFileContent::Cancelled;
        if (choice == isOpenFile) {
            desktop::OpenWithDesktop(FileName);
            result = TFileContent::None;
        } else {
            if (!info.isReadable()) {
                W.DoLog(QStringLiteral("File not readable: ") + FileName, 1);
                return TFileContent::Unreadable;
            }
            const TLoadedPicture loaded =
                LoadReducedPicture(FileName, choice == isReduce ? info.size() : 0);
            if (loaded.Image.isNull()) {
                // Not the picture its name says: the file itself.
                Phrase->SetViewMode(6);
                Phrase->SetEmbeddedFile(FileName);
            } else {
                // The phrase keeps JPEG pictures as JPEG, all others as PNG.
                const QString pictureExt =
                    loaded.Format == u"jpeg" ? QStringLiteral(".jpeg") : QStringLiteral(".png");
                Phrase->SetData(QString(), {}, false, false, {}, pictureExt, nullptr, &loaded.Image,
                                {});
                Phrase->SetViewMode(2);
            }
        }
    }
    Phrase->SaveAllSQL(false);
    return result;
}

} // namespace bvx
