#include "ui/button_edit.h"

#include "foundation/errors.h"
#include "ui/dpi_icons.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>

#include <cmath>

namespace bvx
{

namespace
{
TButtonEditMacroEditor PlainStandIn(QWidget *Parent)
{
    auto *edit = new QPlainTextEdit(Parent);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->document()->setDocumentMargin(0);
    TButtonEditMacroEditor m;
    m.Widget = edit;
    m.Text = [edit] { return edit->toPlainText(); };
    m.SetText = [edit](const QString &S) { edit->setPlainText(S); };
    m.SetHint = [edit](const QString &S) { edit->setPlaceholderText(S); };
    return m;
}

} // namespace

TButtonEditMacroEditorFactory &MacroEditorFactory()
{
    static TButtonEditMacroEditorFactory factory;
    return factory;
}

TButtonEdit::TButtonEdit(QWidget *Parent) : QWidget(Parent), fSimpleEditor(new QLineEdit(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    resize(width(), 21);
    const TButtonEditMacroEditorFactory &factory = MacroEditorFactory();
    fMacro = factory ? factory(this) : PlainStandIn(this);
    if (!fMacro.Widget)
        fMacro = PlainStandIn(this);
    fSimpleEditor->setFrame(false);
    fSimpleEditor->hide();
    setFocusProxy(fMacro.Widget);
    UpdateUI();
}

TButtonEdit::~TButtonEdit() = default;

int TButtonEdit::BorderWidth() const
{
    const double scale = logicalDpiX() / 96.0;
    return scale >= 2 ? 2 : 1;
}

int TButtonEdit::GlyphDensity(double LogicalDpi, double DevicePixelRatio, bool Smaller)
{
    int dpi = qRound(LogicalDpi * (DevicePixelRatio > 0 ? DevicePixelRatio : 1.0));
    if (dpi <= 0)
        dpi = 96;
    return Smaller ? PrevDPIStep(dpi) : dpi;
}

int TButtonEdit::DensityOf(bool Smaller) const
{
    return GlyphDensity(logicalDpiX(), devicePixelRatioF(), Smaller);
}

void TButtonEdit::AddButton(QToolButton *AButton)
{
    if (!AButton)
        return;
    AButton->setParent(this);
    AButton->setAutoRaise(true);
    AButton->move(AButton->x(), 0);
    AButton->show();
    fButtons.push_back(AButton);
    fOwned.push_back(false);
    RelayButtons();
}

QToolButton *TButtonEdit::AddButton(const QString &ImgId, bool Smaller, std::function<void()> BtnOnClick)
{
    auto *b = new QToolButton(this);
    b->resize(20, 20);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (BtnOnClick)
        connect(b, &QToolButton::clicked, this, [f = std::move(BtnOnClick)] { f(); });
    if (!ImgId.isEmpty()) {
        QImage img;
        if (DrawResIconToBitmap(img, ImgId, DensityOf(Smaller), 32, false) && !img.isNull())
            b->setIcon(QIcon(QPixmap::fromImage(img)));
    }
    b->show();
    fButtons.push_back(b);
    fOwned.push_back(true);
    RelayButtons();
    return b;
}

void TButtonEdit::Clear()
{
    for (size_t i = 0; i < fButtons.size(); ++i) {
        if (fOwned[i])
            delete fButtons[i];
        else
            fButtons[i]->setParent(nullptr);
    }
    fButtons.clear();
    fOwned.clear();
    RelayButtons();
}

QToolButton *TButtonEdit::Buttons(int Index) const
{
    if (Index < 0 || Index >= int(fButtons.size()))
        throw ERangeError(QStringLiteral("Button index %1 out of range").arg(Index));
    return fButtons[size_t(Index)];
}

bool TButtonEdit::ButtonVisible(int Index) const
{
    return !Buttons(Index)->isHidden();
}

void TButtonEdit::SetButtonVisible(int Index, bool Value)
{
    Buttons(Index)->setVisible(Value);
    RelayButtons();
}

void TButtonEdit::SetSimpleEditorMode(bool Value)
{
    if (Value == fSimpleEditorMode)
        return;
    if (Value)
        fSimpleEditor->setText(fMacro.Text());
    else
        fMacro.SetText(fSimpleEditor->text());
    fSimpleEditorMode = Value;
    fSimpleEditor->setVisible(Value);
    fMacro.Widget->setVisible(!Value);
    setFocusProxy(Value ? static_cast<QWidget *>(fSimpleEditor) : fMacro.Widget);
    UpdateUI();
}

QString TButtonEdit::Value() const
{
    return fSimpleEditorMode ? fSimpleEditor->text() : fMacro.Text();
}

void TButtonEdit::SetValue(const QString &Value)
{
    if (fSimpleEditorMode)
        fSimpleEditor->setText(Value);
    else
        fMacro.SetText(Value);
}

void TButtonEdit::SetHintText(const QString &Hint)
{
    fSimpleEditor->setPlaceholderText(Hint);
    if (fMacro.SetHint)
        fMacro.SetHint(Hint);
}

void TButtonEdit::FocusEditor()
{
    QWidget *w = fSimpleEditorMode ? static_cast<QWidget *>(fSimpleEditor) : fMacro.Widget;
    if (w->isVisible() && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

void TButtonEdit::UpdateUI()
{
    RelayButtons();
    update();
}

void TButtonEdit::RelayButtons()
{
    const int w = BorderWidth();
    const int s = std::max(1, logicalDpiX() / 96);
    const int cw = width(), ch = height();
    int x = cw - w;
    for (auto it = fButtons.rbegin(); it != fButtons.rend(); ++it) {
        QToolButton *b = *it;
        if (b->isHidden())
            continue;
        const int h = fMacro.SingleLineMode || fSimpleEditorMode ? ch - 2 * w : std::min(ch - 2 * w, b->width());
        b->setGeometry(x - b->width(), w, b->width(), h);
        x = b->x() - 2;
    }
    // The editors reach from the border to the leftmost visible button.
    const int m = 1 * s + w;
    fMacro.Widget->setGeometry(m, m, std::max(0, x - s - m), std::max(0, ch - 2 * m));
    // The plain text sits at the bottom of a taller field.
    const double scale = logicalDpiX() / 96.0;
    const int top = std::max(int(std::ceil(ch - 18 * scale)), 2 * w) - w;
    fSimpleEditor->setGeometry(w, top, std::max(0, x - w), std::max(0, ch - top - w));
}

void TButtonEdit::resizeEvent(QResizeEvent *)
{
    UpdateUI();
}

void TButtonEdit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = BorderWidth();
    p.fillRect(rect(), palette().color(QPalette::Base));
    QPen pen(palette().color(QPalette::Mid));
    pen.setWidth(w);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal half = w / 2.0;
    p.drawRect(QRectF(half, half, width() - w, height() - w));
}

} // namespace bvx
