// The content views beyond the editor: the conversion to plain text, the
// imports of linked pictures and text files, the picture page's commands and
// the page of an embedded file with its preview.
#include "editors/phrase_frame.h"

#include "platform/desktop/launcher.h"

#include "foundation/logger.h"
#include "foundation/text_filenames.h"
#include "macroforms/richtext/rich_conversions.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "ui/text_format.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
// These numbers must follow the order of the pages in ViewControl, because PlainActExecute
// compares them with its currentIndex().
enum { pgRTF = 1, pgImg = 2, pgHTML = 3, pgOle = 4, pgRTFD = 5, pgFile = 6 };

// Text files shown in the preview of an embedded file, by extension.
bool IsTextPreview(const QString &Suffix)
{
    // Built once on first use. The lookup is case-sensitive and without the dot, so the caller
    // passes a lower-cased suffix: "txt" matches, "TXT" or ".txt" does not.
    static const QStringList kText = {
        QStringLiteral("txt"),  QStringLiteral("csv"),  QStringLiteral("log"),
        QStringLiteral("md"),   QStringLiteral("ini"),  QStringLiteral("xml"),
        QStringLiteral("json"), QStringLiteral("html"), QStringLiteral("htm")};
    return kText.contains(Suffix);
}
} // namespace

// Meant to run once per frame: a second call would connect the signals twice and create a second
// format button.
void TPhraseFrame::CreateViews()
{
    // The picture page: a double click chooses another picture, the menu
    // turns the picture into a link to its file.
    Image->installEventFilter(this);
    // Without this policy Qt does not emit customContextMenuRequested, and the handler below would
    // not run.
    Image->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Image, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        TQozPhrase *phrase = Phrase();
        if (!phrase || FCompareMode || EditDisabled || phrase->GraphicStream().isEmpty())
            return;
        // As the editor's menu, it lives until the next one: its command asks
        // for a file while the events go on.
        if (auto *old = findChild<QMenu *>(QStringLiteral("ImgPopup"), Qt::FindDirectChildrenOnly))
            old->deleteLater();
        // popup() returns at once, so the menu cannot live on the stack. The frame owns it, and
        // the object name is how the next request finds it. The old menu goes by deleteLater()
        // because its command may still be running when the next request comes.
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("ImgPopup"));
        QAction *link = menu->addAction(TranslateStrOr(175, "Change to a bitmap file link"));
        link->setObjectName(QStringLiteral("Changetoabitmapfilelink1"));
        link->setEnabled(DoEnabled());
        connect(link, &QAction::triggered, this, &TPhraseFrame::ChangeToBitmapFileLink);
        menu->popup(Image->mapToGlobal(Pos));
    });
    connect(SelFileBtn, &QPushButton::clicked, this, &TPhraseFrame::SelFileBtnClick);
    CreateFormatButton();
    connect(FileNameLbl, &QLabel::linkActivated, this,
            [this](const QString &) { FileNameLblClick(); });
}

// The button starts hidden. ShowFormatButton places and shows it on mouse movement, ViewsEvent
// holds it while the pointer is on it, and the timer hides it again.
void TPhraseFrame::CreateFormatButton()
{
    // Beside the caption over the content: the conversions of the shown phrase.
    FormatFloatBtn = new QToolButton(DataPanel);
    FormatFloatBtn->setObjectName(QStringLiteral("FormatFloatBtn"));
    FormatFloatBtn->setArrowType(Qt::DownArrow);
    FormatFloatBtn->setAutoRaise(true);
    FormatFloatBtn->hide();
    // One shot of a second: each start() begins the countdown anew, so continued movement over the
    // caption keeps the button visible.
    FloatBtnTimer.setSingleShot(true);
    FloatBtnTimer.setInterval(1000);
    connect(&FloatBtnTimer, &QTimer::timeout, FormatFloatBtn, &QWidget::hide);
    // Without tracking, widgets get move events only while a mouse button is held, and hovering
    // would not bring up the button.
    ContentLbl->setMouseTracking(true);
    DataPanel->setMouseTracking(true);
    ContentLbl->installEventFilter(this);
    DataPanel->installEventFilter(this);
    FormatFloatBtn->installEventFilter(this);
    connect(FormatFloatBtn, &QToolButton::clicked, this, [this] {
        // The menu lives on the stack, so a FormatPopupShown callback may use the pointer only
        // during its call. exec() likewise returns only after the menu has closed, which means
        // PlainActExecute and its question run while SkipHideFloatBtn is still set.
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("FormatPopup"));
        QAction *plain = menu.addAction(TranslateStrOr(170, "Convert to Plain text"));
        plain->setObjectName(QStringLiteral("PlainAct"));
        plain->setEnabled(DoEnabled());
        connect(plain, &QAction::triggered, this, &TPhraseFrame::PlainActExecute);
        // The button stays while its menu is open.
        SkipHideFloatBtn = true;
        // The flag only keeps a Leave event from starting a countdown; one already running from
        // the last mouse move has to be stopped as well.
        FloatBtnTimer.stop();
        if (FormatPopupShown)
            FormatPopupShown(&menu);
        else
            menu.exec(QCursor::pos());
        // The Leave event may have come while the flag was set and been ignored, so the countdown
        // is started here; otherwise the button could stay for good.
        SkipHideFloatBtn = false;
        FloatBtnTimer.start();
    });
}

// Called for each mouse move over the caption, so it has to be cheap and repeatable: it places the
// button again, in case the caption changed, and restarts the countdown.
void TPhraseFrame::ShowFormatButton()
{
    // Plain phrases, pictures and embedded files have nothing to convert.
    if (!curData || fViewMode == 0 || fViewMode == 2 || fViewMode == 6 || FCompareMode)
        return;
    // The end of the caption's text, not of the label, which may be much wider. With the label at
    // x 10, a left margin of 2 and text 80 wide, this is 92 and the button goes to 96.
    const int textEnd = ContentLbl->x() + ContentLbl->contentsMargins().left() +
                        ContentLbl->fontMetrics().horizontalAdvance(ContentLbl->text());
    const int s = FormatFloatBtn->sizeHint().height();
    FormatFloatBtn->resize(s, s);
    // Centred on the caption, one pixel higher: for a label at y 40 with height 20 and a button of
    // 16, the top is 40 + 2 - 1 = 41.
    FormatFloatBtn->move(textEnd + 4, ContentLbl->y() + (ContentLbl->height() - s) / 2 - 1);
    FormatFloatBtn->raise();
    // Logged only when the button appears, not for each move while it is already there.
    if (!FormatFloatBtn->isVisible()) {
        FormatFloatBtn->show();
        const QPoint at = FormatFloatBtn->mapTo(window(), FormatFloatBtn->rect().center());
        Log.Add(QStringLiteral("Format button at %1,%2").arg(at.x()).arg(at.y()), true, 3);
    }
    FloatBtnTimer.start();
}

// Returns true only for the double click on the picture, which ends its handling; the other events
// are merely observed and go on to their widgets.
bool TPhraseFrame::ViewsEvent(QObject *Watched, QEvent *Event)
{
    // The unlock button is placed by hand, so it has to be placed again when the panel changes
    // size.
    if (Watched == DataPanel && Event->type() == QEvent::Resize && UnlockContentBtn->isVisible())
        PlaceUnlockButton();
    // The filter on Image is installed before CreateFormatButton runs, so the button is tested
    // before use.
    if (FormatFloatBtn) {
        if (Event->type() == QEvent::MouseMove && Watched == ContentLbl)
            ShowFormatButton();
        else if (Event->type() == QEvent::MouseMove && Watched == DataPanel) {
            // The panel reacts in a band five pixels above and below the caption, which makes the
            // button easier to reach. For a caption at y 40 with height 20, bottom() is 59 and the
            // band runs from 35 to 64.
            const int y = int(static_cast<QMouseEvent *>(Event)->position().y());
            if (y >= ContentLbl->y() - 5 && y <= ContentLbl->geometry().bottom() + 5)
                ShowFormatButton();
        } else if (Watched == FormatFloatBtn && Event->type() == QEvent::Enter) {
            // While the pointer rests on the button no countdown runs; leaving it starts a new
            // one.
            FloatBtnTimer.stop();
        } else if (Watched == FormatFloatBtn && Event->type() == QEvent::Leave &&
                   !SkipHideFloatBtn) {
            FloatBtnTimer.start();
        }
    }
    if (Watched == Image && Event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
        // BrowseBtnClick makes its own checks. The double click counts as handled even when it
        // declines to act.
        BrowseBtnClick();
        return true;
    }
    return false;
}

// Replaces the content by its plain text and switches to view mode 0. Permission is checked before
// the question, so nobody confirms a conversion that is then refused.
void TPhraseFrame::PlainActExecute()
{
    TQozPhrase *phrase = Phrase();
    if (!phrase || !DoEnabled() || !phrase->CheckCanChange(false, false))
        return;
    if (!AskQuestion(TranslateStrOr(823, "Warning"),
                     TranslateStrOr(820, "Convert this phrase to plain text? Its formatting is lost.")))
        return;
    // Read before the view mode changes, as the page decides where the text comes from. The
    // formatted text page takes it from the open document, which includes typing not yet stored in
    // the phrase.
    const int page = ViewControl->currentIndex();
    QString plain = phrase->GetPlainText(false);
    if (page == pgRTF)
        plain = GetRichViewText(fDoc);
    // The HTML page's plain text is its body text, stored with it; the other
    // pages keep the plain text they have.
    if (page == pgRTF || page == pgHTML || page == pgImg)
        phrase->SetData(plain, {}, false, false, {}, {}, nullptr, nullptr, {});
    // The data is replaced first and the mode second; LoadMode then rebuilds the view from both.
    // For pages outside the condition above only the mode changes.
    phrase->SetViewMode(0);
    Log.Add(QStringLiteral("Phrase converted to plain text: ") + phrase->Description(), true, 0);
    LoadMode();
    RichMemo->setFocus(Qt::OtherFocusReason);
}

// Prefix includes the opening brace and the trailing space. The text has to begin with it and end
// with a brace, so a link with words before or after it is refused. Path may be filled even when
// the result is false, for instance when the file is missing, so callers must test the result.
bool TPhraseFrame::GetLinkedFile(const QString &PlainText, const QString &Prefix, QString &Path)
{
    Path.clear();
    const QString s = PlainText.trimmed();
    if (s.size() <= Prefix.size() || !s.startsWith(Prefix, Qt::CaseInsensitive) ||
        !s.endsWith(u'}'))
        return false;
    // For "{#imgfile C:/a.png}" the prefix has 10 characters and the text 19, so 19 - 10 - 1 = 8
    // are taken: "C:/a.png". With nothing between prefix and brace the length is 0 and the
    // function returns false.
    Path = s.mid(Prefix.size(), s.size() - Prefix.size() - 1).trimmed();
    return !Path.isEmpty() && QFileInfo(Path).isFile();
}

// Puts the linked file's own bytes into the phrase in place of the link; ChangeToBitmapFileLink
// goes the other way.
void TPhraseFrame::ImportImgItemClick()
{
    TQozPhrase *phrase = Phrase();
    QString path;
    if (!phrase || !DoEnabled() ||
        !GetLinkedFile(phrase->GetPlainText(false), QStringLiteral("{#imgfile "), path))
        return;
    // Nothing has been changed up to here, so a file that cannot be opened leaves the link as it
    // was.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // Lower case with the dot, so "Photo.PNG" gives ".png".
    const QString ext = u'.' + QFileInfo(path).suffix().toLower();
    phrase->SetDataStream(QString(), {}, false, false, path, ext, nullptr, &bytes, {});
    phrase->SetViewMode(2);
    Log.Add(QStringLiteral("Linked picture imported: ") + path, true, 0);
    LoadMode();
}

void TPhraseFrame::ImportTextItemClick()
{
    TQozPhrase *phrase = Phrase();
    QString path;
    if (!phrase || !DoEnabled() ||
        !GetLinkedFile(phrase->GetPlainText(false), QStringLiteral("{#textfile "), path))
        return;
    QString text = ReadTextFileAutoEnc(path);
    // Windows line ends become single ones: "a\r\nb" is stored as "a\nb". A lone carriage return
    // is left alone.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    phrase->SetData(text, {}, false, false, {}, {}, nullptr, nullptr, {});
    phrase->SetViewMode(0);
    Log.Add(QStringLiteral("Linked text imported: ") + path, true, 0);
    LoadMode();
}

void TPhraseFrame::BrowseBtnClick()
{
    TQozPhrase *phrase = Phrase();
    if (!phrase || !DoEnabled() || EditDisabled || fViewMode != 2)
        return;
    const QString file = AskFile(TranslateStrOr(0, "Choose a picture"), phrase->ImageFileName(), false);
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // The image is decoded only as a test: a file that is no picture leaves the phrase untouched,
    // and the phrase receives the file's original bytes.
    if (QImage::fromData(bytes).isNull())
        return;
    // Comes after the checks, so a cancelled or unreadable choice saves nothing.
    SaveData();
    phrase->SetDataStream(QString(), {}, false, false, file,
                          u'.' + QFileInfo(file).suffix().toLower(), nullptr, &bytes, {});
    phrase->SetViewMode(2);
    // View mode 2 was a condition for getting here, so the picture is redrawn without the full
    // LoadMode.
    ShowPicture();
}

// The picture is written to a file first, and only then does the phrase give up its bytes for a
// link. Cancelling or a failed write returns before that point and keeps the picture.
void TPhraseFrame::ChangeToBitmapFileLink()
{
    TQozPhrase *phrase = Phrase();
    if (!phrase || !DoEnabled() || EditDisabled || phrase->GraphicStream().isEmpty())
        return;
    QString file = phrase->ImageFileName();
    // If the file the phrase remembers still exists, it is used without asking and written again
    // with the phrase's bytes; otherwise a name is asked for.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        QString suggested = file;
        const QString ext = phrase->GraphicExt().mid(1);
        // A bare name gets the picture's extension: "photo" with ".png" is suggested as
        // "photo.png", while a name that has a suffix is kept.
        if (!suggested.isEmpty() && QFileInfo(suggested).suffix().isEmpty() && !ext.isEmpty())
            suggested += u'.' + ext;
        file = AskFile(TranslateStrOr(0, "Save the picture as"), suggested, true);
        if (file.isEmpty())
            return;
        // The same for the answer, since a name may have been typed without an extension.
        if (QFileInfo(file).suffix().isEmpty() && !ext.isEmpty())
            file += u'.' + ext;
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(phrase->GraphicStream()) < 0) {
        const QString caption = TranslateStrOr(825, "Error");
        const QString text =
            FillText(TranslateStrOr(0, "The picture could not be written to %s."), {file});
        if (ShowMessage)
            ShowMessage(caption, text);
        return;
    }
    // Closing writes out what QFile still buffers, before the phrase points at the file.
    f.close();
    // Exactly the form GetLinkedFile parses, so ImportImgItemClick can bring the picture back.
    phrase->SetData(QStringLiteral("{#imgfile ") + file + u'}', {}, false, false, {}, {}, nullptr,
                    nullptr, {});
    phrase->SetViewMode(0);
    Log.Add(QStringLiteral("Picture changed to a file link: ") + file, true, 0);
    LoadMode();
}

// The preview pages are 0 for none, 1 for a picture and 2 for text. Each way out of the method has
// to select one, or the page of the previous file would remain.
void TPhraseFrame::ShowEmbeddedFile()
{
    TQozPhrase *phrase = Phrase();
    const QString file = phrase ? phrase->EmbeddedFile() : QString();
    const QString name = QFileInfo(file).fileName();
    // QLabel reads this as rich text, so the name is escaped: "a&b.txt" becomes "a&amp;b.txt". The
    // address "open" is only a marker; the click handler ignores it and asks the phrase for the
    // path.
    FileNameLbl->setText(file.isEmpty()
                             ? QString()
                             : QStringLiteral("<a href=\"open\">%1</a>").arg(name.toHtmlEscaped()));
    FileNameLbl->setToolTip(file);
    FilePreviewImage->clear();
    FilePreviewText->clear();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        FilePreviewPages->setCurrentIndex(0);
        return;
    }
    // Pictures and text files are shown; anything else names the file only.
    const QString suffix = QFileInfo(file).suffix().toLower();
    // Pictures are tried before the extension is looked at. If the reader accepts the file but
    // decoding fails, the text test below still gets its turn.
    QImageReader reader(file);
    if (reader.canRead()) {
        // Must be set before read(), so that photos with a stored orientation appear upright.
        reader.setAutoTransform(true);
        const QImage img = reader.read();
        if (!img.isNull()) {
            // Each side is kept between 64 and 2048, so a page not yet laid out still gives a
            // usable size: 5000 x 30 becomes 2048 x 64.
            const QSize room =
                FilePreviewPages->size().boundedTo(QSize(2048, 2048)).expandedTo(QSize(64, 64));
            // Pictures are only shrunk, in proportion: 800 x 600 in a room of 400 x 400 shows as
            // 400 x 300, and a small icon keeps its size.
            FilePreviewImage->setPixmap(QPixmap::fromImage(
                img.size().width() > room.width() || img.size().height() > room.height()
                    ? img.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    : img));
            FilePreviewPages->setCurrentIndex(1);
            return;
        }
    }
    if (IsTextPreview(suffix)) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            // At most 262144 bytes are read, so a huge log does not hold up the page.
            FilePreviewText->setPlainText(QString::fromUtf8(f.read(256 * 1024)));
            FilePreviewPages->setCurrentIndex(2);
            return;
        }
    }
    FilePreviewPages->setCurrentIndex(0);
}

void TPhraseFrame::SelFileBtnClick()
{
    TQozPhrase *phrase = Phrase();
    if (!phrase || !DoEnabled() || EditDisabled)
        return;
    const QString file = AskFile(TranslateStrOr(4260, "Select file"), phrase->EmbeddedFile(), false);
    if (file.isEmpty())
        return;
    FilesChanged = true;
    phrase->SetEmbeddedFile(file);
    Log.Add(QStringLiteral("Embedded file chosen: ") + file, true, 0);
    ShowEmbeddedFile();
}

void TPhraseFrame::FileNameLblClick()
{
    TQozPhrase *phrase = Phrase();
    const QString file = phrase ? phrase->EmbeddedFile() : QString();
    // Tested again at the click, because the file may have gone since the label was drawn.
    if (!file.isEmpty() && QFileInfo(file).isFile())
        DoOpenPath(file);
}

// Decides what may be done with a path or address. Clean receives the text to act on, so callers
// use it instead of Path; after opNothing it is not meant to be opened.
TPhraseFrame::TOpenPathKind TPhraseFrame::OpenPathKind(const QString &Path, QString &Clean)
{
    // "explorer /select,"C:\a b.txt"": the path between the first two quotes.
    Clean = Path;
    if (const qsizetype q = Clean.indexOf(u'"'); q >= 0) {
        // If the closing quote is missing, everything after the first one is kept.
        Clean = Clean.mid(q + 1);
        if (const qsizetype e = Clean.indexOf(u'"'); e >= 0)
            Clean.truncate(e);
    }
    // The unquoted form: "explorer /select,C:\a.txt" loses all up to and including the 8
    // characters of "/select,", leaving "C:\a.txt".
    if (const qsizetype s = Clean.indexOf(QLatin1String("/select,"), 0, Qt::CaseInsensitive);
        s >= 0)
        Clean = Clean.mid(s + 8);
    Clean = Clean.trimmed();
    if (Clean.isEmpty())
        return opNothing;
    const QUrl url(Clean);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto"))
        return url.isValid() ? opLink : opNothing;
    QString local = Clean;
    // A one-letter scheme is a drive letter as QUrl sees it: "C:\a.txt" passes as a local path,
    // while "ftp:" is refused.
    if (scheme == QLatin1String("file"))
        local = url.toLocalFile();
    else if (!scheme.isEmpty() && scheme.size() > 1)
        return opNothing; // other addresses could start programs
    const QFileInfo info(local);
    // A relative path would depend on the process's current folder, so it is refused, as is one
    // that does not exist.
    if (local.isEmpty() || !info.isAbsolute() || !info.exists())
        return opNothing;
    // From here Clean is the very path that was tested, no longer a file address.
    Clean = info.absoluteFilePath();
    if (info.isDir())
        return opShowFolder;
    // Runnable files are shown in their folder instead of being started.
    return desktop::IsRunnableTarget(Clean) ? opShowFile : opDocument;
}

// The result tells whether the target was opened or shown; a refused path gives false. The
// OpenPath and ShowInFileManager callbacks, when set, take the place of the desktop calls.
bool TPhraseFrame::DoOpenPath(const QString &Path)
{
    QString clean;
    const TOpenPathKind kind = OpenPathKind(Path, clean);
    Log.Add(QStringLiteral("Open path (%1): %2").arg(int(kind)).arg(clean), true, 3);
    switch (kind) {
    case opDocument:
    case opLink:
        return OpenPath ? OpenPath(clean) : desktop::OpenWithDesktop(clean).Started();
    case opShowFile:
    case opShowFolder:
        // The second argument tells a file from a folder: true for opShowFile, false for
        // opShowFolder.
        return ShowInFileManager ? ShowInFileManager(clean, kind == opShowFile)
                                 : desktop::ShowInFileManager(clean, kind == opShowFile);
    case opNothing:
        break;
    }
    return false;
}

} // namespace bvx
