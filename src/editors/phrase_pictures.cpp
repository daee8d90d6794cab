// Pictures inserted into a phrase: from the picture command, dropped or
// pasted files. A file above the size limit asks first whether it goes in
// unchanged, reduced or not at all (then it is opened); a picture wider than
// the editor is shown fitted to its width.
#include "editors/phrase_frame.h"

#include "editors/item_dialogs.h"
#include "editors/reduced_picture.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QStackedWidget>
#include <QUrl>

#include <cmath>

namespace bvx
{

namespace
{
// The test looks at the last suffix alone, lower-cased, so "scan.v2.PNG" passes as "png"; the
// content is not read here. A file without a suffix fails.
bool IsPictureFile(const QString &Path)
{
    static const QStringList exts = {QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                     QStringLiteral("gif")};
    return exts.contains(QFileInfo(Path).suffix().toLower());
}

// An Id of 0 skips the lookup, and an empty translation also falls back to English, which is read
// as UTF-8.
QString PicText(int Id, const char *English)
{
    const QString s = Id > 0 ? TranslateStr(Id) : QString();
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}
} // namespace

QSize TPhraseFrame::ReducedPictureSize(const QSize &Size, qint64 FileSize)
{
    // The namespace has to be named: without it the call would find this method itself and
    // recurse.
    return bvx::ReducedPictureSize(Size, FileSize);
}

// Works in 96 dpi pixels. An empty size, or one that fits already, comes back unchanged. Otherwise
// the width becomes 10 less than the space and the height follows the proportions, rounded up:
// 1000 x 500 in a width of 600 gives 590 x 295.
QSize TPhraseFrame::FittedPictureSize(const QSize &Size, int Width96)
{
    if (Size.isEmpty() || Size.width() <= Width96)
        return Size;
    const int w = Width96 - 10;
    return QSize(w, int(std::ceil(w / (double(Size.width()) / Size.height()))));
}

// Returns true only when the picture stands in the text. Cancelling, opening the file instead, a
// failed load and a failed insertion all give false.
bool TPhraseFrame::InsertPictureFile(const QString &FileName)
{
    const TQozPhrase *phrase = Phrase();
    // Phone phrase files hold no pictures.
    if (!phrase || phrase->IsMobile() || !DoEnabled() || RichMemo->isReadOnly() || ViewControl->currentIndex() != 1)
        return false;
    const qint64 size = QFileInfo(FileName).size();
    int choice = 1;
    if (size > kPictureSizeLimit) {
        // An answer above 1 is taken over for the next large file, so a group of files asks once.
        // The callers set PictureSizeAnswer to 0 before and after, so that an answer does not
        // reach the next command.
        if (PictureSizeAnswer > 1) {
            choice = PictureSizeAnswer;
        } else {
            choice = AskPictureSize ? AskPictureSize(FileName, size) : ShowImageSizeDlg(FileName, size, this);
            PictureSizeAnswer = choice;
        }
    }
    if (choice == isCancel)
        return false;
    if (choice == isOpenFile) {
        DoOpenPath(FileName);
        return false;
    }
    // Unchanged when the user wants the full size: a size of 0 reduces nothing.
    const TLoadedPicture picture = LoadReducedPicture(FileName, choice == isFullSize ? 0 : size);
    if (picture.IsNull())
        return false;
    QByteArray data = picture.Data;
    QString type = picture.Format;
    // The displayed size starts from the loaded image, which may already be reduced; fitting it
    // below changes only the size on screen, not the stored data.
    QSize shown = picture.Image.size();
    // A picture of a kind the phrase files do not store (gif, tiff, bmp) is
    // stored again as PNG.
    if (type != u"png" && type != u"jpeg") {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        if (!picture.Image.save(&buf, "PNG"))
            return false;
        data = out;
        type = QStringLiteral("png");
    }
    // Converts the viewport to 96 dpi pixels, the unit of FittedPictureSize: 1200 pixels at 144
    // dpi are 800.
    const int width96 = RichMemo->viewport()->width() * 96 / std::max(1, logicalDpiX());
    shown = FittedPictureSize(shown, width96);
    {
        TFlagScope skip(SkipTextChange);
        // This is a reference to the document's own caret, so assigning the editor's cursor moves
        // the place of insertion.
        QTextCursor &caret = fDoc.Caret();
        caret = RichMemo->textCursor();
        // Removing the selection and inserting the picture form one undo step. The block is closed
        // before the result is tested, so a failure does not leave it open.
        caret.beginEditBlock();
        if (caret.hasSelection())
            caret.removeSelectedText();
        const bool ok = fDoc.InsertPicture(data, type, shown.width(), shown.height());
        caret.endEditBlock();
        RichMemo->setTextCursor(caret);
        if (!ok)
            return false;
    }
    AfterPaste();
    return true;
}

// Takes the data only if it consists entirely of local picture files; one other URL among them
// refuses the lot and inserts nothing. True means the data was taken, even if single files were
// then refused or cancelled.
bool TPhraseFrame::InsertPictureFiles(const QMimeData *Data)
{
    if (!Data || !Data->hasUrls())
        return false;
    QStringList pictures;
    bool others = false;
    for (const QUrl &u : Data->urls()) {
        if (u.isLocalFile() && IsPictureFile(u.toLocalFile()))
            pictures << u.toLocalFile();
        else
            others = true;
    }
    if (pictures.isEmpty() || others)
        return false;
    PictureSizeAnswer = 0;
    for (const QString &p : pictures)
        InsertPictureFile(p);
    PictureSizeAnswer = 0;
    return true;
}

void TPhraseFrame::InsertPictureActExecute()
{
    if (!DoEnabled() || RichMemo->isReadOnly())
        return;
    PictureSizeAnswer = 0;
    // A set ChoosePictureFile replaces the file dialog; an empty name from either means that
    // nothing was chosen.
    const QString file = ChoosePictureFile
                             ? ChoosePictureFile()
                             : QFileDialog::getOpenFileName(this, PicText(0, "Insert picture"), QString(),
                                                            PicText(0, "Pictures") +
                                                                QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp "
                                                                               "*.tif *.tiff)"));
    if (!file.isEmpty())
        InsertPictureFile(file);
    PictureSizeAnswer = 0;
}

} // namespace bvx
