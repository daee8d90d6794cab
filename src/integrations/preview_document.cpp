#include "integrations/preview_document.h"

#include "integrations/document_builder.h"
#include "integrations/office_convert.h"
#include "phrasedata/services.h"
#include "ui/ole_container.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <climits>

namespace bvx
{

TPreviewDocDlg::TPlace &TPreviewDocDlg::RememberedPlace()
{
    static TPlace place;
    return place;
}

TPreviewDocDlg::TPreviewDocDlg(QWidget *Parent) : QDialog(Parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TPreviewDocDlg"));
    setWindowTitle(TranslateStrOr(2334, "Preview"));
    setModal(false);
    OleContainer = new TFixOleContainer;
    OleContainer->setObjectName(QStringLiteral("OleContainer"));
    OleContainer->SizeMode = TFixOleContainer::smScale;
    OleContainer->installEventFilter(this);
    WordScrollBox = new QScrollArea(this);
    WordScrollBox->setObjectName(QStringLiteral("WordScrollBox"));
    WordScrollBox->setWidget(OleContainer);
    WordScrollBox->setWidgetResizable(true);
    WordScrollBox->setBackgroundRole(QPalette::Dark);
    RichMemo = new QTextEdit(this);
    RichMemo->setObjectName(QStringLiteral("RichMemo"));
    RichMemo->setReadOnly(true);
    RichMemo->hide();
    DummyEdit = new QLineEdit(this);
    DummyEdit->setObjectName(QStringLiteral("DummyEdit"));
    DummyEdit->hide();
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->addWidget(WordScrollBox);
    all->addWidget(RichMemo);
    resize(560, 720);
}

void TPreviewDocDlg::SetWordAvailable(bool Available)
{
    fWordAvailable = Available;
    WordScrollBox->setVisible(Available);
    RichMemo->setVisible(!Available);
}

void TPreviewDocDlg::RichPreview(const QList<TCustomQozData *> &List)
{
    RichMemo->setReadOnly(false);
    RichMemo->clear();
    QTextDocument *doc = RichMemo->document();
    // Each item makes paragraphs of its own; macros are shown as written.
    for (TCustomQozData *item : List)
        AddNodeToDocument(*doc, item, true);
    RichMemo->moveCursor(QTextCursor::Start);
    RichMemo->setReadOnly(true);
}

bool TPreviewDocDlg::WordPreview(const QList<TCustomQozData *> &List, const QString &TemplateFile, QString &Error)
{
    if (!OfficeProgramFound()) {
        Error = TranslateStrOr(3479, "The document could not be shown in the preview.");
        return false;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        Error = TranslateStrOr(3479, "The document could not be shown in the preview.");
        return false;
    }
    const QString docx = work.filePath(QStringLiteral("preview.docx"));
    const QString keptPlaceholder = MacroPlaceholder();
    MacroPlaceholder() = TranslateStrOr(772, "[macro]");
    const bool built = BuildWordDocument(List, nullptr, TemplateFile, docx, Error);
    MacroPlaceholder() = keptPlaceholder;
    if (!built)
        return false;
    // The office program lays the document out as PDF; its first page is
    // painted by the PDF renderer.
    QByteArray pdf;
    if (!ConvertWithOffice(docx, QStringLiteral("pdf:writer_pdf_Export"), QStringLiteral("pdf"), pdf, Error))
        return false;
    const QString pdfFile = work.filePath(QStringLiteral("preview.pdf"));
    {
        QFile f(pdfFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) {
            Error = TranslateStrOr(3479, "The document could not be shown in the preview.");
            return false;
        }
    }
    QProcess render;
    render.setProcessChannelMode(QProcess::MergedChannels);
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                  QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-singlefile"),
                  pdfFile, work.filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(kOfficeConvertTimeoutMs)) {
        render.kill();
        render.waitForFinished();
    }
    QByteArray png;
    {
        QFile f(work.filePath(QStringLiteral("page.png")));
        if (render.exitStatus() == QProcess::NormalExit && render.exitCode() == 0 && f.open(QIODevice::ReadOnly))
            png = f.readAll();
    }
    QImage page;
    if (!page.loadFromData(png, "PNG") || page.isNull()) {
        Error = TranslateStrOr(3479, "The document could not be shown in the preview.");
        return false;
    }
    fPage = page.size();
    OleContainer->SetObject(page, page.size());
    SetWordAvailable(true);
    FitPage();
    return true;
}

bool TPreviewDocDlg::Scaled() const
{
    return WordScrollBox->widgetResizable();
}

void TPreviewDocDlg::ToggleScaled()
{
    WordScrollBox->setWidgetResizable(!WordScrollBox->widgetResizable());
    FitPage();
}

void TPreviewDocDlg::FitPage()
{
    if (Scaled() || fPage.isEmpty())
        return;
    // The natural size across the window's width.
    const int w = WordScrollBox->viewport()->width();
    OleContainer->resize(w, fPage.height() * w / qMax(1, fPage.width()));
}

void TPreviewDocDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (!fPlaced) {
        fPlaced = true;
        const TPlace &r = RememberedPlace();
        QSize size = this->size();
        if (r.Width != INT_MAX && r.Height != INT_MAX && r.Width > 0 && r.Height > 0)
            size = QSize(r.Width, r.Height);
        resize(size);
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect work = screen ? screen->availableGeometry() : QRect();
        const QRect full = screen ? screen->geometry() : QRect();
        const int left = r.Left != INT_MAX ? r.Left : work.left() + (full.width() - size.width()) / 2;
        const int top = r.Top != INT_MAX ? r.Top : work.top() + (full.height() - size.height()) / 2;
        move(left, top);
    }
    // The page takes the focus from nothing the user types into.
    DummyEdit->show();
    DummyEdit->setFocus();
    DummyEdit->hide();
}

void TPreviewDocDlg::Remember()
{
    if (isVisible())
        RememberedPlace() = {pos().x(), pos().y(), width(), height()};
}

void TPreviewDocDlg::closeEvent(QCloseEvent *Event)
{
    Remember();
    QDialog::closeEvent(Event);
}

void TPreviewDocDlg::moveEvent(QMoveEvent *Event)
{
    QDialog::moveEvent(Event);
    if (fPlaced)
        Remember();
}

void TPreviewDocDlg::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    if (fPlaced)
        Remember();
    FitPage();
}

bool TPreviewDocDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == OleContainer && Event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton && OleContainer->HasObject()) {
        ToggleScaled();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

} // namespace bvx
