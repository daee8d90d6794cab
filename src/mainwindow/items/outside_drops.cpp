// Items out to other programs and data in from them. A drag out of the
// trees offers a phrase archive file of the dragged items, written into the
// private temporary folder when a program asks for it; dropped or pasted
// phrase archives are read into the target folder, and dropped text,
// formatted text, web content and pictures become a new phrase.
#include "mainwindow/items/item_moves.h"

#include "foundation/text_chars.h"
#include "foundation/text_filenames.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QImage>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace bvx
{

namespace
{

// A phrase archive larger than this is no item data.
constexpr qint64 kMaxDroppedArchive = 256LL * 1024 * 1024;

// Writes Bytes into a new file that must not exist yet (no link is followed).
bool WriteNewFile(const QString &Path, const QByteArray &Bytes)
{
    const QByteArray local = QFile::encodeName(Path);
    const int fd =
        ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < Bytes.size()) {
        const ssize_t n = ::write(fd, Bytes.constData() + done, size_t(Bytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            ::unlink(local.constData());
            return false;
        }
        done += n;
    }
    return ::close(fd) == 0;
}

} // namespace

QString TItemMoves::DragFileName(TCustomQozData *Item) const
{
    const QString folder = TempFolder ? TempFolder() : QString();
    if (!Item || folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    QString name =
        CleanFileName(ReplaceControlChars(Item->NonEmptyDescription().left(32))).trimmed();
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("phrases"));
    // Database items go as a phrase database, the others as a phrase archive.
    return QDir(folder).filePath(
        name + (TravelAsDatabase({Item}) ? QStringLiteral(".qozdb") : QStringLiteral(".qzp")));
}

QString TItemMoves::RenderDragFile(const QList<TCustomQozData *> &Items)
{
    if (Items.isEmpty() || (Items.first()->IsFolder() && Items.first()->IsTrashFolder()))
        return {};
    const QString path = DragFileName(Items.first());
    if (path.isEmpty())
        return {};
    DoLog(QStringLiteral("[2] DndFileName: ") + path, 0);
    if (path.endsWith(QLatin1String(".qozdb"))) {
        if (!ExportDataToFile(Items, path, true)) {
            DoLog(QStringLiteral("DnD Export Error: ") + path, 8);
            return {};
        }
        return path;
    }
    QByteArray archive;
    try {
        archive = ItemsArchive(Items);
    } catch (const std::exception &e) {
        DoLog(QStringLiteral("DnD Export Error: ") + QString::fromUtf8(e.what()), 8);
        return {};
    }
    // A file of an earlier drag of that name goes first.
    QFile::remove(path);
    if (!WriteNewFile(path, archive)) {
        DoLog(QStringLiteral("DnD Export Error: ") + path, 8);
        return {};
    }
    return path;
}

namespace
{

// A phrase document that is no archive: its "phrases" element near the start,
// in UTF-16 (either byte order, the byte-order mark of the exports) or UTF-8.
bool IsPhraseDocument(const QByteArray &Bytes)
{
    const QByteArray head = Bytes.left(4096);
    QString text;
    if (head.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(head.constData() + 2), (head.size() - 2) / 2);
    else if (head.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(head.mid(2));
    else
        text = QString::fromUtf8(head);
    return text.contains(QLatin1String("<phrases>"));
}

} // namespace

QList<TCustomQozData *> TItemMoves::ImportArchiveFiles(const QStringList &Files,
                                                       TCustomQozFolder *Folder,
                                                       TCustomQozData *After, QStringList *Rest,
                                                       bool *Incomplete)
{
    QList<TCustomQozData *> placed;
    auto incomplete = [Incomplete] {
        if (Incomplete)
            *Incomplete = true;
    };
    TCustomQozData *after = After;
    for (const QString &name : Files) {
        const QFileInfo info(name);
        if (info.suffix().compare(QLatin1String("qozdb"), Qt::CaseInsensitive) == 0 &&
            info.isFile()) {
            // A phrase database: its items, read from a private copy. A copy
            // made here says itself whether its root is only a container.
            const QString temp = TempFolder ? TempFolder() : QString();
            const bool own = !temp.isEmpty() && !info.canonicalPath().isEmpty() &&
                             info.canonicalPath() == QFileInfo(temp).canonicalFilePath();
            bool partly = false;
            const QList<TCustomQozData *> items = ImportFileIntoFolder(
                after ? TPhraseViews::ttPhrasesTree : fViews.ActiveTree(), name,
                own && CheckDBFileSqlPathFlag(name), after, Folder, &partly);
            if (partly)
                incomplete();
            if (!items.isEmpty()) {
                placed += items;
                after = items.last();
            }
            continue;
        }
        // Phrase archives, and the phrase documents that are no archive: XML
        // exports and the phone files (their values enciphered).
        const QString suffix = info.suffix().toLower();
        static const QStringList kDocumentKinds = {QStringLiteral("qzp"), QStringLiteral("qz3"),
                                                   QStringLiteral("atx"), QStringLiteral("xml"),
                                                   QStringLiteral("qza"), QStringLiteral("qzi")};
        if (!kDocumentKinds.contains(suffix) || !info.isFile()) {
            if (Rest)
                *Rest << name;
            continue;
        }
        QFile f(name);
        if (info.size() > kMaxDroppedArchive || !f.open(QIODevice::ReadOnly)) {
            Error(2854, QStringLiteral("The file is not a valid phrase file."));
            incomplete();
            continue;
        }
        const QByteArray bytes = f.readAll();
        QString error;
        const bool archive = bytes.startsWith("PK");
        const bool phone = suffix == QLatin1String("qza") || suffix == QLatin1String("qzi");
        if (!archive && !IsPhraseDocument(bytes)) {
            // Another program's XML (a settings file, say) is for the others.
            if (suffix == QLatin1String("xml")) {
                if (Rest)
                    *Rest << name;
                continue;
            }
            Error(2854, QStringLiteral("The file is not a valid phrase file."));
            incomplete();
            continue;
        }
        const QList<TCustomQozData *> items = archive ? PasteArchive(bytes, Folder, after, &error)
                                                      : PasteDocument(bytes, Folder, after, &error, phone);
        if (!error.isEmpty()) {
            Error(2854, error);
            incomplete();
        }
        if (!items.isEmpty()) {
            placed += items;
            after = items.last();
        }
    }
    return placed;
}

TCustomQozData *TItemMoves::NewPhraseFromText(TCustomQozFolder *Folder, TCustomQozData *After,
                                              const QString &Text, const QByteArray &Rtf,
                                              const QString &Html, const QImage &Picture)
{
    if (!Folder)
        return nullptr;
    QString text = Text;
    if (text.isEmpty() && !Html.isEmpty())
        text = QTextDocumentFragment::fromHtml(Html).toPlainText();
    QString desc = ReplaceControlChars(text.left(maxDescLength)).trimmed();
    if (desc.isEmpty())
        desc = ItemText(1001, QStringLiteral("New phrase"));
    TMainFile *main = MainFile ? MainFile() : nullptr;
    auto *phrase = dynamic_cast<TQozPhrase *>(
        Folder->InsertNew(After, dtPhrase, desc, main ? main->GetUserName() : QString(), true));
    if (!phrase)
        return nullptr;
    phrase->SetData(text, Rtf, !Rtf.isEmpty(), false, {},
                    Picture.isNull() ? QString() : QStringLiteral("png"), nullptr,
                    Picture.isNull() ? nullptr : &Picture, Html);
    if (!Rtf.isEmpty())
        phrase->SetViewMode(1);
    else if (!Html.isEmpty())
        phrase->SetViewMode(3);
    else if (!Picture.isNull() && Text.isEmpty())
        phrase->SetViewMode(2);
    phrase->SaveAllSQL(false);
    fViews.ResetPhraseSortOrder();
    return phrase;
}

QList<TCustomQozData *> TItemMoves::DropFromOutside(const QMimeData &Data, TCustomQozFolder *Folder,
                                                    TCustomQozData *After)
{
    QList<TCustomQozData *> placed;
    if (!Folder)
        return placed;
    QStringList files;
    if (Data.hasUrls())
        for (const QUrl &u : Data.urls())
            if (u.isLocalFile())
                files << u.toLocalFile();
    TMainFile *main = MainFile ? MainFile() : nullptr;
    if (EnableProgram)
        EnableProgram(false);
    if (main)
        main->BeginUpdate();
    if (!files.isEmpty()) {
        QStringList rest;
        placed = ImportArchiveFiles(files, Folder, After, &rest);
        if (!rest.isEmpty() && DropOtherFiles)
            placed += DropOtherFiles(rest, Folder, placed.isEmpty() ? After : placed.last());
        else
            for (const QString &f : rest)
                DoLog(QStringLiteral("Dropped file not imported: ") + f, 1);
    } else {
        const QString text = Data.hasText() ? Data.text() : QString();
        const QByteArray rtf = Data.data(QStringLiteral("text/rtf"));
        const QString html = Data.hasHtml() ? Data.html() : QString();
        const QImage picture = Data.hasImage() ? qvariant_cast<QImage>(Data.imageData()) : QImage();
        if (!text.isEmpty() || !rtf.isEmpty() || !html.isEmpty() || !picture.isNull())
            if (TCustomQozData *phrase = NewPhraseFromText(Folder, After, text, rtf, html, picture))
                placed << phrase;
    }
    if (main)
        main->EndUpdate();
    if (EnableProgram)
        EnableProgram(true);
    DoLog(QStringLiteral("Dropped from outside: %1 items").arg(placed.size()), 0);
    return placed;
}

} // namespace bvx
