// The edit commands of the phrase editor's views and the document events of
// its HTML view (the hint over links and pictures, the picture command).

#include "editors/phrase_frame.h"

#include "foundation/logger.h"
#include "macroforms/richtext/html_view/web_browser_ex.h"
#include "phrasedata/services.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeDatabase>
#include <QPainter>
#include <QStackedWidget>
#include <QTextCursor>

namespace bvx
{

namespace
{
// Routes the edit commands to the view behind the current page and serves the mouse events of the
// HTML page. EditTargetOf makes the choice for each command; those that change the page also need
// design mode. Mouse-over events lead to ShowMacroHint, which keeps one hint window and one timer
// for the frame, while a double click on a picture leads to ImgBtnClick, which embeds the chosen
// file in the page. HTMLPopupPopup offers the same commands as menu entries.
enum { pgPlain = 0, pgRTF = 1, pgHTML = 3 };

constexpr int kHintWidth = 200;
constexpr int kHintMs = 6000;
constexpr int kHintBelowPointer = 20;
// A picture's address can be a whole picture (a data: address): the hint
// shows its beginning.
constexpr int kHintAddressChars = 160;

// Falls back to the English text when the translation is empty, so a caption is never blank as
// long as English is given.
QString HtmlText(int Id, const char *English)
{
    const QString s = TranslateStr(Id);
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}

// A small hint window whose text wraps anywhere, so that long addresses
// keep to its width.
class THTMLHintWnd : public QWidget
{
public:
    THTMLHintWnd()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("HintWnd"));
        // Showing the hint must not take the activation, and with it the keyboard, from the
        // editor.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setProperty("tag", -1);
    }
    void SetText(const QString &Text)
    {
        fText = Text;
        // The height of 100000 is only a generous limit: the text wraps at kHintWidth and the
        // rectangle returned is as tall as the lines need.
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, kHintWidth, 100000),
                                                   Qt::TextWrapAnywhere | Qt::AlignLeft, fText);
        // Room for the margins paintEvent leaves, 4 on the left and right, 3 above and below: a
        // text of 180 by 30 gives a window of 188 by 36.
        resize(r.width() + 8, r.height() + 6);
        // A new text of the same size causes no resize, so the repaint is asked for here.
        update();
    }
    QString Text() const { return fText; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().toolTipBase());
        p.setPen(palette().toolTipText().color());
        // One pixel less each way, since drawRect draws its right and bottom lines just outside
        // the given size.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // Flags and margins must match those in SetText, or the text wraps differently from how it
        // was measured and gets clipped.
        p.drawText(rect().adjusted(4, 3, -4, -3), Qt::TextWrapAnywhere | Qt::AlignLeft, fText);
    }

private:
    QString fText;
};
} // namespace

// Point is in screen coordinates, as the hint is a top-level window. Window and timer are set up
// on the first call and reused afterwards; an empty text leaves a showing hint as it is.
void TPhraseFrame::ShowMacroHint(const QPoint &Point, const QString &Text)
{
    if (Text.isEmpty())
        return;
    if (!fHintWnd) {
        fHintWnd = new THTMLHintWnd;
        // The window has no parent that would delete it, so its life is tied to the frame by this
        // connection.
        connect(this, &QObject::destroyed, fHintWnd, &QObject::deleteLater);
        HTMLTimer.setSingleShot(true);
        HTMLTimer.setInterval(kHintMs);
        connect(&HTMLTimer, &QTimer::timeout, fHintWnd, &QWidget::hide);
    }
    // The cast holds only while nothing but the THTMLHintWnd created above is stored in fHintWnd.
    auto *hint = static_cast<THTMLHintWnd *>(fHintWnd);
    hint->setProperty("tag", -1);
    hint->SetText(Text);
    hint->move(Point);
    hint->show();
    hint->raise();
    Log.Add(QStringLiteral("Hint shown at %1,%2: %3")
                .arg(Point.x())
                .arg(Point.y())
                .arg(Text.section(u'\n', 0, 0).left(80)),
            true, 3);
    // A hint already showing keeps its time.
    if (!HTMLTimer.isActive())
        HTMLTimer.start();
}

// Links show their address, pictures the address and what a double click does. Other tags, and a
// link without an address, leave the text empty and so take the hint away.
void TPhraseFrame::HTMLMouseOver(const QVariantMap &Event)
{
    if (!HTMLMemo)
        return;
    const QString tag = Event.value(QStringLiteral("tag")).toString();
    // Below the mouse pointer, as a tool tip stands: a hint under the pointer
    // would take the double click meant for the picture.
    const QPoint at = QPoint(0, kHintBelowPointer) +
                      HTMLMemo->mapToGlobal(QPoint(Event.value(QStringLiteral("x")).toInt(),
                                                   Event.value(QStringLiteral("y")).toInt()));
    QString text;
    if (tag == u"a") {
        text = Event.value(QStringLiteral("href")).toString();
    } else if (tag == u"img") {
        QString src = Event.value(QStringLiteral("src")).toString();
        if (src.size() > kHintAddressChars)
            src = src.left(kHintAddressChars) + QChar(0x2026);
        text = src + u'\n' + HtmlText(2932, "Double-click to change the picture");
    }
    if (text.isEmpty()) {
        if (fHintWnd)
            fHintWnd->hide();
        // ShowMacroHint does not restart a running timer. Left running after 4 of its 6 seconds,
        // it would hide the next hint after only 2.
        HTMLTimer.stop();
        return;
    }
    ShowMacroHint(at, text);
}

// The call waits for the event loop; with the frame as its context it is dropped if the frame is
// destroyed first.
void TPhraseFrame::HTMLDblClick(const QVariantMap &Event)
{
    // Out of the page's call: the dialog and the command need the page free.
    if (Event.value(QStringLiteral("tag")).toString() == u"img")
        QTimer::singleShot(0, this, &TPhraseFrame::ImgBtnClick);
}

// Needs a loaded document in design mode. The hint goes away before these checks, so it is gone
// even when no picture can be inserted.
void TPhraseFrame::ImgBtnClick()
{
    if (fHintWnd)
        fHintWnd->hide();
    HTMLTimer.stop();
    if (!HTMLMemo || !HTMLMemo->HasDocument() || !fHTMLDesign)
        return;
    // ChoosePictureFile, when set, takes the place of the file dialog. An empty name from either
    // one ends the command without a change.
    const QString file =
        ChoosePictureFile
            ? ChoosePictureFile()
            : QFileDialog::getOpenFileName(this, HtmlText(0, "Insert picture"), QString(),
                                           HtmlText(0, "Pictures") +
                                               QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Log.Add(QStringLiteral("Picture not read: %1 (%2)").arg(file, f.errorString()), true, 0);
        return;
    }
    // The page takes nothing from files: the picture goes into the document.
    const QString mime = QMimeDatabase().mimeTypeForFile(file).name();
    // The whole file is read into memory and grows by a third in base64: 3 MB become about 4 MB of
    // address. A PNG file starts with "data:image/png;base64,".
    const QString url =
        QStringLiteral("data:%1;base64,").arg(mime) + QString::fromLatin1(f.readAll().toBase64());
    if (!HTMLMemo->ExecCommand(QStringLiteral("InsertImage"), url))
        Log.Add(QStringLiteral("Picture not inserted: %1").arg(file), true, 0);
    else
        Log.Add(
            QStringLiteral("Picture inserted into the page: %1").arg(QFileInfo(file).fileName()),
            true, 3);
}

namespace
{
// The command goes to the rich view, the HTML view or nowhere.
enum class TEditTarget { None, Rich, HTML };
} // namespace

// The plain and the rich page are both served by RichMemo. The HTML page counts only with a
// document loaded, and HTML may be null; a page such as 2 gives None, so the command does nothing.
static TEditTarget EditTargetOf(int Page, TWebBrowserEx *HTML)
{
    if (Page == pgPlain || Page == pgRTF)
        return TEditTarget::Rich;
    if (Page == pgHTML && HTML && HTML->HasDocument())
        return TEditTarget::HTML;
    return TEditTarget::None;
}

// Works on the rich view only; on the HTML page the command does nothing.
void TPhraseFrame::EditUndoExecute()
{
    if (!EditDisabled && EditTargetOf(ViewControl->currentIndex(), HTMLMemo) == TEditTarget::Rich)
        RichMemo->undo();
}

void TPhraseFrame::EditCutExecute()
{
    if (EditDisabled)
        return;
    switch (EditTargetOf(ViewControl->currentIndex(), HTMLMemo)) {
    case TEditTarget::Rich:
        RichMemo->cut();
        break;
    case TEditTarget::HTML:
        // Cutting changes the page, so outside design mode the command is dropped silently.
        if (fHTMLDesign)
            HTMLMemo->ExecCommand(QStringLiteral("Cut"));
        break;
    case TEditTarget::None:
        break;
    }
}

// Copying changes nothing, so neither EditDisabled nor design mode is asked.
void TPhraseFrame::EditCopyExecute()
{
    switch (EditTargetOf(ViewControl->currentIndex(), HTMLMemo)) {
    case TEditTarget::Rich:
        RichMemo->copy();
        break;
    case TEditTarget::HTML:
        HTMLMemo->ExecCommand(QStringLiteral("Copy"));
        break;
    case TEditTarget::None:
        break;
    }
}

void TPhraseFrame::EditPasteExecute()
{
    if (EditDisabled)
        return;
    switch (EditTargetOf(ViewControl->currentIndex(), HTMLMemo)) {
    case TEditTarget::Rich:
        // Goes through the frame's own paste instead of RichMemo->paste().
        DoDefPaste();
        break;
    case TEditTarget::HTML:
        if (fHTMLDesign)
            HTMLMemo->ExecCommand(QStringLiteral("Paste"));
        break;
    case TEditTarget::None:
        break;
    }
}

void TPhraseFrame::EditDeleteExecute()
{
    if (EditDisabled)
        return;
    switch (EditTargetOf(ViewControl->currentIndex(), HTMLMemo)) {
    case TEditTarget::Rich:
        // Read-only stops the user's input in the widget, not edits made through a cursor, hence
        // the check here. textCursor() returns a copy, yet removing through it changes the
        // document; without a selection nothing happens.
        if (!RichMemo->isReadOnly())
            RichMemo->textCursor().removeSelectedText();
        break;
    case TEditTarget::HTML:
        if (fHTMLDesign)
            HTMLMemo->ExecCommand(QStringLiteral("Delete"));
        break;
    case TEditTarget::None:
        break;
    }
}

void TPhraseFrame::EditSelectAllExecute()
{
    switch (EditTargetOf(ViewControl->currentIndex(), HTMLMemo)) {
    case TEditTarget::Rich:
        RichMemo->selectAll();
        break;
    case TEditTarget::HTML:
        HTMLMemo->ExecCommand(QStringLiteral("SelectAll"));
        break;
    case TEditTarget::None:
        break;
    }
}

// Null means there is no menu to show, so the caller has to check. The conditions come first so
// that no menu is built in vain.
QMenu *TPhraseFrame::HTMLPopupPopup()
{
    if (FCompareMode || !curData || !HTMLMemo || !HTMLMemo->HasDocument())
        return nullptr;
    QMenu *menu = NewPhrasePopup();
    // State is taken once, as the menu is built. Cut and Delete need an editable page and a
    // selection, Copy only the selection, Paste only the editable page.
    const bool editable = fHTMLDesign && !EditDisabled;
    const bool selected = HTMLMemo->HasSelection();
    const struct {
        int Id;
        const char *Caption, *Name;
        bool Enabled;
        void (TPhraseFrame::*Run)();
    } edits[] = {
        {161, "Cu&t", "Cut1", editable && selected, &TPhraseFrame::EditCutExecute},
        {162, "&Copy", "Copy1", selected, &TPhraseFrame::EditCopyExecute},
        {163, "&Paste", "Paste1", editable, &TPhraseFrame::EditPasteExecute},
        {274, "&Delete", "Delete1", editable && selected, &TPhraseFrame::EditDeleteExecute},
        {165, "Select &All", "SelectAll1", true, &TPhraseFrame::EditSelectAllExecute},
    };
    for (const auto &e : edits) {
        QAction *a = menu->addAction(HtmlText(e.Id, e.Caption));
        a->setObjectName(QLatin1String(e.Name));
        a->setEnabled(e.Enabled);
        // The handlers check the target and their own conditions again when triggered, so they do
        // not depend on the enabled state set here.
        connect(a, &QAction::triggered, this, e.Run);
        // Sets Select All apart from the commands that work on the selection or the clipboard.
        if (e.Id == 274)
            menu->addSeparator();
    }
    return menu;
}

} // namespace bvx
