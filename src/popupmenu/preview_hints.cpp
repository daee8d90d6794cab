// Preview windows of menu entry hints: formatted text, lent controls and
// file pictures.

#include "popupmenu/preview_hints.h"

#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

namespace bvx {

namespace {

// Builds and sizes the passive windows that preview an entry's hint and finds the picture that
// stands for a file. CreateRichHint fills a TRichHintWnd from RTF or plain text and fixes its size
// from the measured document, title and bottom line. CreateCtrlHint and CreateFileHint fill a
// TCtrlHintWnd, which holds a borrowed widget until its destructor hands it back, or starts a
// short timer on show that creates a THostPreviewHandler. That child gets its image from
// FilePreviewPicture. In a TCtrlHintWnd the title has to be set before the control or file name,
// since both size the window around the title strip.
constexpr Qt::WindowFlags kHintFlags =
    Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint;

// Preview windows never take the activation.
void MakePassive(QWidget *w)
{
    // The window flags speak to the window system only; these two settings tell Qt itself not to
    // activate the window on show and not to give it the focus by click or Tab.
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
}

bool IsLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// A text view that never fetches what a document refers to.
class TOfflineTextBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // An invalid QVariant answers each request made to the view, whatever its type or URL, so no
    // file is read here for an image or style sheet the text names.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

QIcon ThemeIcon(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

} // namespace

// The pieces joined in order give back the whole text, as line ends stay at the end of their
// piece. Text shorter than MaxHintPiece comes back as one piece, line ends included, and empty
// text gives none. Example: 40000 characters without a line end become 16383, 16383 and 7234
// characters, each marked with a page break, the last one too.
std::vector<THintTextPiece> SplitHintText(const QString &text)
{
    std::vector<THintTextPiece> pieces;
    if (text.size() < MaxHintPiece) {
        if (!text.isEmpty())
            pieces.push_back({text, false});
        return pieces;
    }
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = -1;
        const qsizetype limit = std::min(text.size(), pos + MaxHintPiece);
        for (qsizetype i = pos; i < limit; ++i)
            if (IsLineEnd(text.at(i))) {
                end = i;
                break;
            }
        if (end >= 0) {
            // A CR LF pair stays in one piece.
            if (text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n')
                ++end;
            // The end index is inclusive, hence the + 1 in the length. With pos 0 and a CR LF at
            // 100 and 101 the piece holds 102 characters. A pair that straddles the limit makes a
            // piece of MaxHintPiece + 1.
            pieces.push_back({text.mid(pos, end + 1 - pos), false});
            pos = end + 1;
        } else {
            // The last piece may be shorter, as mid() stops at the end of the text; pos then
            // passes text.size() and the loop ends.
            pieces.push_back({text.mid(pos, MaxHintPiece), true});
            pos += MaxHintPiece;
        }
    }
    return pieces;
}

// ---------------------------------------------------------------- rich hint

TRichHintWnd::TRichHintWnd() : QWidget(nullptr, kHintFlags)
{
    MakePassive(this);
    setAutoFillBackground(true);
    QPalette pal = QToolTip::palette();
    setPalette(pal);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    TitleLbl = new QLabel(this);
    QFont bold = TitleLbl->font();
    bold.setBold(true);
    TitleLbl->setFont(bold);
    TitleLbl->setContentsMargins(8, 4, 8, 4);
    TitleLbl->installEventFilter(this);
    CloseBtn = new QToolButton(this);
    CloseBtn->setAutoRaise(true);
    CloseBtn->setFocusPolicy(Qt::NoFocus);
    CloseBtn->setIcon(ThemeIcon("window-close", QStyle::SP_TitleBarCloseButton));
    TopBevel = new QFrame(this);
    TopBevel->setFrameShape(QFrame::HLine);
    TopBevel->setFrameShadow(QFrame::Plain);
    RichMemo = new TOfflineTextBrowser(this);
    RichMemo->setReadOnly(true);
    RichMemo->setOpenLinks(false);
    RichMemo->setOpenExternalLinks(false);
    RichMemo->setFrameShape(QFrame::NoFrame);
    RichMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichMemo->setFocusPolicy(Qt::NoFocus);
    RichMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    RichMemo->viewport()->setAutoFillBackground(false);
    RichMemo->document()->setDocumentMargin(8);
    // A scroll area gets its mouse events at the viewport, so that is the object to watch for the
    // text. The title label has the same filter, and eventFilter tells the two apart by the
    // watched pointer.
    RichMemo->viewport()->installEventFilter(this);
    RightBevel = new QWidget(this);
    auto *right = new QVBoxLayout(RightBevel);
    right->setContentsMargins(0, 0, 0, 0);
    EditBtn = new QToolButton(RightBevel);
    EditBtn->setAutoRaise(true);
    EditBtn->setFocusPolicy(Qt::NoFocus);
    EditBtn->setIcon(ThemeIcon("document-edit", QStyle::SP_FileDialogDetailedView));
    right->addWidget(EditBtn);
    right->addStretch();
    BottomBevel = new QFrame(this);
    BottomBevel->setFrameShape(QFrame::HLine);
    BottomBevel->setFrameShadow(QFrame::Plain);
    BottomLbl = new QLabel(this);
    // The format is fixed rather than detected: with detection, a bottom line without tags would
    // be taken as plain text and its entities shown as written.
    BottomLbl->setTextFormat(Qt::RichText);
    BottomLbl->setContentsMargins(8, 3, 8, 3);
    BottomLbl->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    BottomLbl->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(TitleLbl, 0, 0);
    grid->addWidget(CloseBtn, 0, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(TopBevel, 1, 0, 1, 2);
    grid->addWidget(RichMemo, 2, 0);
    grid->addWidget(RightBevel, 2, 1);
    grid->addWidget(BottomBevel, 3, 0, 1, 2);
    grid->addWidget(BottomLbl, 4, 0, 1, 2);
    // Clicks are reported after the event: a handler may free this window.
    QObject::connect(EditBtn, &QToolButton::clicked, this, [this] {
        // The zero timer lets the button finish its click first, and with this as its context the
        // call is dropped if the window is destroyed in between. The handler is copied to a local
        // before it is called, because freeing the window would destroy the member function object
        // while it runs.
        QTimer::singleShot(0, this, [this] {
            hide();
            if (auto edit = OnEditClick)
                edit(this, Data);
        });
    });
    QObject::connect(CloseBtn, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (auto close = OnCloseClick)
                close(this);
        });
    });
    QObject::connect(BottomLbl, &QLabel::linkActivated, this, [this](const QString &link) {
        QTimer::singleShot(0, this, [this, link] {
            if (auto click = OnLinkClick)
                click(this, link);
        });
    });
}

// Members are destroyed before the QWidget base deletes the children, so left to itself the view
// would outlive the document in fDoc. A deleted child leaves its parent's list, so the base does
// not delete it again.
TRichHintWnd::~TRichHintWnd()
{
    // The view goes before the document it shows.
    delete RichMemo;
    RichMemo = nullptr;
}

// Parses into a separate document and swaps it in only on success. A failed read leaves the view
// with the document it had, which CreateRichHint relies on when it inserts plain text afterwards.
bool TRichHintWnd::LoadRichContent(const QByteArray &rtf)
{
    if (!IsRTF(rtf))
        return false;
    auto doc = std::make_unique<RichDocument>();
    if (!ReadRTF(*doc, rtf).Ok)
        return false;
    doc->Document()->setDocumentMargin(8);
    // The new document carries its own settings, so the margin was set again above. The view
    // switches to it before fDoc lets go of a former one; the other order would destroy a document
    // still in use.
    RichMemo->setDocument(doc->Document());
    fDoc = std::move(doc);
    RichMemo->moveCursor(QTextCursor::Start);
    return true;
}

int TRichHintWnd::InsertPlainText(const QString &text)
{
    QTextCursor c(RichMemo->document());
    c.movePosition(QTextCursor::End);
    int inserted = 0;
    for (const THintTextPiece &p : SplitHintText(text)) {
        QString piece = p.Text;
        // CR LF pairs go first, since replacing lone CRs first would turn each pair into two line
        // breaks.
        piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        c.insertText(piece);
        ++inserted;
        if (p.PageBreak) {
            // The policy belongs to the block that ends the piece. The next block gets a fresh
            // format, as insertBlock() without one would copy the policy and add a break nobody
            // asked for.
            QTextBlockFormat f = c.blockFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
            c.setBlockFormat(f);
            c.insertBlock(QTextBlockFormat());
        }
    }
    RichMemo->moveCursor(QTextCursor::Start);
    return inserted;
}

int TRichHintWnd::PageBreakCount() const
{
    int n = 0;
    for (QTextBlock b = RichMemo->document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
            ++n;
    return n;
}

// Wraps the document at MaxTextWidth and asks for the width its lines then use, rounded up so that
// 212.3 becomes 213 and the widest line still fits. This changes the document's text width despite
// the const, so CreateRichHint sets the final one afterwards.
int TRichHintWnd::DocumentWidth() const
{
    QTextDocument *doc = RichMemo->document();
    if (doc->isEmpty())
        return MaxTextWidth;
    doc->setTextWidth(MaxTextWidth);
    const int w = int(std::ceil(doc->idealWidth()));
    return w > 0 ? w : MaxTextWidth;
}

bool TRichHintWnd::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        fPressAt = static_cast<QMouseEvent *>(e)->position().toPoint();
        fPressed = true;
    } else if (e->type() == QEvent::MouseButtonRelease) {
        auto *m = static_cast<QMouseEvent *>(e);
        const QPoint at = m->position().toPoint();
        const Qt::MouseButton button = m->button();
        const Qt::KeyboardModifiers mods = m->modifiers();
        const QPoint screen = m->globalPosition().toPoint();
        // Releases on the title are reported inside the event, and the branch returns without
        // another look at the window's members.
        if (watched == TitleLbl) {
            MouseUpAt = screen;
            if (auto up = OnHintMouseUp)
                up(this, button, mods, at.x(), at.y(), true, Data);
            return false;
        }
        // A left release near its press is a click; a longer way is a selection of text. With a
        // drag distance of 10, a move by (6, 3) counts 9 and is a click, while (6, 4) counts 10
        // and is not.
        const bool click = fPressed && button == Qt::LeftButton &&
                           (at - fPressAt).manhattanLength() < QApplication::startDragDistance();
        fPressed = false;
        // The values are captured by copy, as the event object is gone when the timer runs.
        // MouseUpAt is set just before OnHintMouseUp so that the handler reads the point of this
        // release.
        QTimer::singleShot(0, this, [this, click, button, mods, at, screen] {
            if (click)
                if (auto text = OnTextClick)
                    text(this, Data);
            MouseUpAt = screen;
            if (auto up = OnHintMouseUp)
                up(this, button, mods, at.x(), at.y(), false, Data);
        });
    }
    return QWidget::eventFilter(watched, e);
}

void TRichHintWnd::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setPen(palette().color(QPalette::ToolTipText));
    // A one-pixel pen draws a rectangle one pixel larger than its size, so the right and bottom
    // edges are pulled in to keep the frame inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The window comes back hidden, without a parent and without handlers: the caller sets those,
// places it and frees it. The entry is only noted in Data.
TRichHintWnd *CreateRichHint(TExCustomMenuItem *entry, int extraButton,
                             const TRichHintContent &content, bool hasEditHandler)
{
    auto *w = new TRichHintWnd();
    w->Data = entry;
    w->ExtraButton = extraButton;
    const int closeW = w->CloseBtn->sizeHint().width();
    const bool title = !content.Title.isEmpty();
    w->TitleLbl->setVisible(title);
    w->TopBevel->setVisible(title);
    w->CloseBtn->setVisible(title);
    if (title) {
        w->TitleLbl->setText(content.Title);
        w->TitleLbl->setMaximumWidth(TRichHintWnd::MaxTextWidth - closeW - 2 * 8);
    }
    const bool bottom = !content.BottomText.isEmpty();
    w->BottomLbl->setVisible(bottom);
    w->BottomBevel->setVisible(bottom);
    if (bottom)
        w->BottomLbl->setText(content.BottomText);
    // This flag tells whether the memo has something to show. RTF is tried first, then the plain
    // text, and last the rich bytes read as UTF-8, each only when the sources before it failed.
    bool text = false;
    if (!content.Rich.isEmpty())
        text = w->LoadRichContent(content.Rich);
    if (!text && !content.Plain.isEmpty())
        text = w->InsertPlainText(content.Plain) > 0;
    if (!text && !content.Rich.isEmpty()) {
        // Not readable as formatted text: its characters as they stand.
        text = w->InsertPlainText(QString::fromUtf8(content.Rich)) > 0;
    }
    w->RichMemo->setVisible(text);
    const bool edit = text && content.EditAllowed && hasEditHandler;
    w->EditBtn->setVisible(edit);
    const bool rightCol = !title || edit;
    w->RightBevel->setVisible(rightCol);
    if (!text)
        w->TopBevel->hide();
    // The close button's hint width also stands for the width of the right column. That column is
    // always shown without a title, so the text gives up that much here.
    const int maxText = title ? TRichHintWnd::MaxTextWidth : TRichHintWnd::MaxTextWidth - closeW;
    int width = 0;
    if (title)
        width = std::max(width, QFontMetrics(w->TitleLbl->font()).horizontalAdvance(content.Title) +
                                    closeW + 16);
    if (bottom)
        width = std::max(width, w->BottomLbl->sizeHint().width() + 16);
    int docH = 0;
    if (text) {
        const int docW = std::min(maxText, w->DocumentWidth());
        width = std::max(width, docW + 16);
        QTextDocument *doc = w->RichMemo->document();
        // The height depends on the wrapping, so the text width is set before the size is read. A
        // document 600 high is shown 350 high.
        doc->setTextWidth(std::min(width, TRichHintWnd::MaxTextWidth));
        docH = std::min(TRichHintWnd::MaxTextHeight, int(std::ceil(doc->size().height())));
        w->RichMemo->setFixedHeight(docH);
    }
    if (rightCol)
        width += closeW;
    width = std::min(width, TRichHintWnd::MaxTextWidth);
    int height = docH + 8;
    if (title)
        height += std::max(w->TitleLbl->sizeHint().height(), w->CloseBtn->sizeHint().height()) + 1;
    if (bottom)
        height += w->BottomLbl->sizeHint().height() + 1;
    w->setFixedSize(width, height);
    return w;
}

// ---------------------------------------------------------------- control hint

TCtrlHintWnd::TCtrlHintWnd() : QWidget(nullptr, kHintFlags)
{
    MakePassive(this);
    setAutoFillBackground(true);
    TopPanel = new QWidget(this);
    TopPanel->setAutoFillBackground(true);
    TopPanel->setPalette(QToolTip::palette());
    TitleLbl = new QLabel(TopPanel);
    QFont bold = TitleLbl->font();
    bold.setBold(true);
    TitleLbl->setFont(bold);
    TitleLbl->setContentsMargins(4, 2, 4, 2);
    CtrlPanel = new QWidget(this);
    // A window hidden again within 100 ms reads no file, because hideEvent stops the timer before
    // it fires.
    DelayTimer.setSingleShot(true);
    DelayTimer.setInterval(100);
    QObject::connect(&DelayTimer, &QTimer::timeout, this, [this] { DelayTimerTimer(); });
    TopPanel->hide();
}

// A control its owner has already deleted reads as null through the QPointer and is left alone. A
// living one must leave CtrlPanel here, or the base class would delete it along with the panel.
TCtrlHintWnd::~TCtrlHintWnd()
{
    DelayTimer.stop();
    // The lent control goes back to its owner, shown or not.
    if (fCtrl) {
        fCtrl->hide();
        fCtrl->setParent(fOldParent);
    }
    FreePreview();
}

// Called once before the window has its size, to fix the height of the strip, and again by
// SetControl and SetFileName to stretch it to the final width. An empty title hides the strip and
// gives it no height.
void TCtrlHintWnd::SetTitle(const QString &title)
{
    TitleLbl->setText(title);
    TopPanel->setVisible(!title.isEmpty());
    const int h = title.isEmpty() ? 0 : TitleLbl->sizeHint().height();
    TopPanel->setGeometry(2, 2, std::max(0, width() - 4), h);
    TitleLbl->setGeometry(0, 0, std::max(0, width() - 4), h);
}

void TCtrlHintWnd::SetControl(QWidget *ctrl)
{
    fCtrl = ctrl;
    fOldParent = ctrl ? ctrl->parentWidget() : nullptr;
    if (!ctrl)
        return;
    // isVisible() would be false for any strip while the window is not on screen; isHidden() tells
    // whether the strip itself was hidden.
    const bool strip = !TopPanel->isHidden();
    const int stripH = strip ? TopPanel->height() : 0;
    const int top = strip ? stripH : 1;
    // A control of 200 x 100 under a strip 20 high gives a window of 202 x 122 with the control at
    // y 20; without a strip it is 202 x 102 with the control at y 1.
    setFixedSize(ctrl->width() + 2, ctrl->height() + 2 + stripH);
    CtrlPanel->setGeometry(1, top, ctrl->width(), ctrl->height());
    ctrl->setParent(CtrlPanel);
    ctrl->move(0, 0);
    // Changing the parent hides a widget, so it has to be shown again.
    ctrl->show();
    SetTitle(TitleLbl->text());
}

void TCtrlHintWnd::SetFileName(const QString &name)
{
    fFileName = name;
    const bool strip = !TopPanel->isHidden();
    const int stripH = strip ? TopPanel->height() : 0;
    const int top = strip ? stripH : 1;
    setFixedSize(302, 302 + stripH);
    CtrlPanel->setGeometry(1, top, 300, 300);
    SetTitle(TitleLbl->text());
}

void TCtrlHintWnd::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The preview is built once the window shows.
    if (!fFileName.isEmpty())
        DelayTimer.start();
}

// The preview goes on every hide, so a window shown again waits for the timer and reads the file
// anew.
void TCtrlHintWnd::hideEvent(QHideEvent *e)
{
    DelayTimer.stop();
    FreePreview();
    QWidget::hideEvent(e);
}

void TCtrlHintWnd::DelayTimerTimer()
{
    DelayTimer.stop();
    FreePreview();
    auto *p = new THostPreviewHandler(CtrlPanel);
    // The geometry comes before the file name, because SetFileName reads the picture at the size
    // the widget has then. The cleared message leaves the panel blank when no picture is found.
    p->setGeometry(CtrlPanel->rect());
    p->NoPreviewMsg.clear();
    p->SetFileName(fFileName);
    p->show();
    p->update();
    fPreview = p;
}

// The QPointer turns null on delete, so a second call does nothing.
void TCtrlHintWnd::FreePreview()
{
    if (fPreview)
        delete fPreview.data();
}

void TCtrlHintWnd::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    QPen pen(palette().color(QPalette::Mid));
    pen.setWidth(2);
    p.setPen(pen);
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

TCtrlHintWnd *CreateCtrlHint(const QString &title, TExCustomMenuItem *entry, QWidget *ctrl)
{
    auto *w = new TCtrlHintWnd();
    w->SetTitle(title);
    w->Data = entry;
    w->SetControl(ctrl);
    return w;
}

TCtrlHintWnd *CreateFileHint(const QString &title, TExCustomMenuItem *entry,
                             const QString &fileName)
{
    auto *w = new TCtrlHintWnd();
    w->SetTitle(title);
    w->Data = entry;
    w->SetFileName(fileName);
    return w;
}

// ---------------------------------------------------------------- file previews

bool IsExcludedPreviewType(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("mp4") || ext == QLatin1String("avi") ||
           ext == QLatin1String("mkv") || ext == QLatin1String("mov");
}

QString PreviewHandlerFor(const QString &)
{
    return QString();
}

namespace {

QImage ReadPictureAt(const QString &path, const QSize &size)
{
    QImageReader reader(path);
    // Decoding stops above 64 MiB, whatever the file claims.
    reader.setAllocationLimit(64);
    reader.setAutoTransform(true);
    // The size is asked for before decoding. A file whose reader cannot tell it gives a null
    // image, and FilePreviewPicture goes on to the thumbnail.
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return QImage();
    // Larger pictures are scaled as they are read and smaller ones are not enlarged: 4000 x 3000
    // for a size of 300 x 300 becomes 300 x 225.
    if (full.width() > size.width() || full.height() > size.height())
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
    return reader.read();
}

// The desktop's stored thumbnail of a file, when it is still current.
QImage CachedThumbnail(const QString &path, const QSize &size)
{
    const QFileInfo info(path);
    // Stored thumbnails are named by the MD5 of the file's encoded URI, so a URI written in
    // another form would miss them.
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
        QStringLiteral(".png");
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    // The largest folder comes first, so that a picture is scaled down where possible rather than
    // shown small.
    for (const char *dir : {"x-large", "large", "normal"}) {
        const QString file = cache + QStringLiteral("/thumbnails/") + QLatin1String(dir) + u'/' + name;
        if (!QFileInfo::exists(file))
            continue;
        QImageReader reader(file);
        reader.setAllocationLimit(64);
        QImage img = reader.read();
        if (img.isNull())
            continue;
        // A thumbnail of an older state of the file is stale.
        const QString mtime = img.text(QStringLiteral("Thumb::MTime"));
        // The entry holds seconds since the epoch. A thumbnail without it is accepted as current.
        if (!mtime.isEmpty() && mtime.toLongLong() != info.lastModified().toSecsSinceEpoch())
            continue;
        if (img.width() > size.width() || img.height() > size.height())
            img = img.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return img;
    }
    return QImage();
}

} // namespace

// The source is reset first, so a null image goes together with None. An empty size is read as 256
// x 256.
QImage FilePreviewPicture(const QString &path, const QSize &size, TPreviewSource &source)
{
    source = TPreviewSource::None;
    const QSize want = size.isEmpty() ? QSize(256, 256) : size;
    if (path.isEmpty())
        return QImage();
    if (!IsExcludedPreviewType(path)) {
        QImage img = ReadPictureAt(path, want);
        if (!img.isNull()) {
            source = TPreviewSource::Picture;
            return img;
        }
    }
    QImage thumb = CachedThumbnail(path, want);
    if (!thumb.isNull()) {
        source = TPreviewSource::Thumbnail;
        return thumb;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (!icon.isNull()) {
        // Icons are square and at most 256 wide: a size of 300 x 200 gives a side of 200.
        const int side = std::min({want.width(), want.height(), 256});
        const QImage img = icon.pixmap(side, side).toImage();
        if (!img.isNull()) {
            source = TPreviewSource::Icon;
            return img;
        }
    }
    return QImage();
}

THostPreviewHandler::THostPreviewHandler(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// Reads the file at once and at the widget's present size; a later resize does not read it again,
// paintEvent only shrinks the image to fit.
void THostPreviewHandler::SetFileName(const QString &name)
{
    fFileName = name;
    // No previewer runs inside this window on the desktop: the picture serves.
    fImage = FilePreviewPicture(name, size(), fSource);
    update();
}

void THostPreviewHandler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!fImage.isNull()) {
        QSize s = fImage.size();
        if (s.width() > width() || s.height() > height())
            s = s.scaled(size(), Qt::KeepAspectRatio);
        // Centres the picture at its own or its shrunken size: 200 x 100 in a widget of 300 x 300
        // starts at (50, 100).
        const QRect r(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        p.drawImage(r, fImage);
        return;
    }
    if (!NoPreviewMsg.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, NoPreviewMsg);
    }
}

} // namespace bvx
