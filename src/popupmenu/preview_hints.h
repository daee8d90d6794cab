#pragma once
// Windows that preview a menu entry's hint when a plain text is not enough:
// a formatted (or long plain) text with a title and a line of links, a
// control lent by the menu's owner, or a picture of a file. They never take
// the keyboard from the application typed in and report clicks after the
// input event that caused them, so a handler may free them.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QTextBrowser;
class QToolButton;

namespace bvx {

class RichDocument;
class TExCustomMenuItem;

// A long plain hint goes into the preview in pieces: up to and including the
// next carriage return when one lies within MaxPiece characters, otherwise
// MaxPiece characters followed by a page break.
struct THintTextPiece {
    QString Text;
    bool PageBreak = false;
};
constexpr int MaxHintPiece = 16383;
std::vector<THintTextPiece> SplitHintText(const QString &text);

// Title, formatted or plain text, and a bottom line of links.
class TRichHintWnd : public QWidget {
public:
    static constexpr int MaxTextWidth = 400;
    static constexpr int MaxTextHeight = 350;
    TRichHintWnd();
    ~TRichHintWnd() override;

    TExCustomMenuItem *Data = nullptr;
    int ExtraButton = 0;

    QLabel *TitleLbl = nullptr;
    QFrame *TopBevel = nullptr;
    QTextBrowser *RichMemo = nullptr;
    QLabel *BottomLbl = nullptr;
    QFrame *BottomBevel = nullptr;
    QWidget *RightBevel = nullptr;
    QToolButton *CloseBtn = nullptr;
    QToolButton *EditBtn = nullptr;

    // Text area click; edit button (the window hides first); mouse-up on the
    // text area (OnTitle false) or the title (OnTitle true, at once).
    std::function<void(TRichHintWnd *, TExCustomMenuItem *)> OnTextClick, OnEditClick;
    std::function<void(TRichHintWnd *, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y,
                       bool onTitle, TExCustomMenuItem *)>
        OnHintMouseUp;
    // The screen point of the mouse-up OnHintMouseUp reports.
    QPoint MouseUpAt;
    std::function<void(TRichHintWnd *, const QString &link)> OnLinkClick;
    std::function<void(TRichHintWnd *)> OnCloseClick;

    // Formatted content (RTF); false when it is not readable as such.
    bool LoadRichContent(const QByteArray &rtf);
    // Plain text in pieces (SplitHintText); the pieces inserted so far.
    int InsertPlainText(const QString &text);
    // Widest line of the document (MaxTextWidth when it has none).
    int DocumentWidth() const;
    // Blocks of the text area that end with a page break.
    int PageBreakCount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    std::unique_ptr<RichDocument> fDoc;
    QPoint fPressAt;
    bool fPressed = false;
};

// A lent control or a file's picture under a title strip.
class THostPreviewHandler;
class TCtrlHintWnd : public QWidget {
public:
    TCtrlHintWnd();
    ~TCtrlHintWnd() override;

    TExCustomMenuItem *Data = nullptr;
    QLabel *TitleLbl = nullptr;
    QWidget *TopPanel = nullptr;
    QWidget *CtrlPanel = nullptr;
    QTimer DelayTimer;

    void SetTitle(const QString &title);
    // Lends a control to the window; it goes back to its parent when the
    // window is destroyed.
    void SetControl(QWidget *ctrl);
    QString FileName() const { return fFileName; }
    void SetFileName(const QString &name);
    // The file preview while the window shows (nil otherwise).
    THostPreviewHandler *Preview() const { return fPreview; }

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void DelayTimerTimer();
    void FreePreview();
    QPointer<QWidget> fCtrl;
    QPointer<QWidget> fOldParent;
    QPointer<THostPreviewHandler> fPreview;
    QString fFileName;
};

// How a file was previewed.
enum class TPreviewSource { None, Picture, Thumbnail, Icon };

// A file's picture: read at the preview size (pictures up to 64 MiB
// decoded), else the desktop's thumbnail of it, else the icon of its type.
// Nothing is ever started for the file.
class THostPreviewHandler : public QWidget {
public:
    explicit THostPreviewHandler(QWidget *parent);
    QString FileName() const { return fFileName; }
    void SetFileName(const QString &name);
    QString NoPreviewMsg = QStringLiteral("No preview available");
    TPreviewSource Source() const { return fSource; }
    const QImage &Picture() const { return fImage; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString fFileName;
    QImage fImage;
    TPreviewSource fSource = TPreviewSource::None;
};

// Extensions no previewer is asked about (a thumbnail or icon is shown).
bool IsExcludedPreviewType(const QString &path);
// The previewer registered for a file's type: the desktop offers none that
// runs inside another program's window, so the answer is always empty.
QString PreviewHandlerFor(const QString &path);
// The picture of a file at most Size large, and where it came from.
QImage FilePreviewPicture(const QString &path, const QSize &size, TPreviewSource &source);

// A rich preview for an entry, sized for its content.
struct TRichHintContent {
    QString Title;
    QString BottomText; // HTML
    QByteArray Rich;    // formatted content (RTF), or
    QString Plain;      // plain text
    bool EditAllowed = false;
};
TRichHintWnd *CreateRichHint(TExCustomMenuItem *entry, int extraButton,
                             const TRichHintContent &content, bool hasEditHandler);
TCtrlHintWnd *CreateCtrlHint(const QString &title, TExCustomMenuItem *entry, QWidget *ctrl);
TCtrlHintWnd *CreateFileHint(const QString &title, TExCustomMenuItem *entry,
                             const QString &fileName);

} // namespace bvx
