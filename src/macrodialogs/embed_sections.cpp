#include "macrodialogs/embed_sections.h"

#include "macrodialogs/macro_base_frame.h"
#include "macros/macro_menu.h"
#include "macros/macro_table.h"
#include "ui/dialog_windows.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace bvx
{

const QString kEmbedParamsMarker = QStringLiteral("%[%QOZ_EMBED_PARAMS%]%");

namespace
{
// The deferred removal of a row, after the click on its button has finished.
constexpr int kRemoveSectionMsg = 0x0400 + 300;
class TRemoveSectionEvent : public QEvent
{
public:
    explicit TRemoveSectionEvent(int Index) : QEvent(Type()), Index(Index) {}
    static QEvent::Type Type()
    {
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    int Msg = kRemoveSectionMsg;
    int Index;
};

QToolButton *SectionButton(QWidget *Parent, const char *Name, const QString &Glyph)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setAutoRaise(true);
    b->setText(Glyph);
    b->setFixedSize(ScaleFor96(25, Parent), ScaleFor96(25, Parent));
    return b;
}
} // namespace

// ---- one row -------------------------------------------------------------

TMacroSection::TMacroSection(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("MacroSection"));
    resize(ScaleFor96(392, this), ScaleFor96(31, this));
    setFixedHeight(ScaleFor96(31, this));
    DescLbl = new QLabel(this);
    DescLbl->setObjectName(QStringLiteral("DescLbl"));
    DescLbl->installEventFilter(this);
    EditBtn = SectionButton(this, "EditBtn", QStringLiteral("…"));
    DelBtn = SectionButton(this, "DelBtn", QStringLiteral("−"));
    AddBtn = SectionButton(this, "AddBtn", QStringLiteral("+"));
    SetButtonGlyph(EditBtn, QStringLiteral("BUTTON_ICON_%s20"));
    SetButtonGlyph(DelBtn, QStringLiteral("BUTTON_ICON_%s19"));
    SetButtonGlyph(AddBtn, QStringLiteral("BUTTON_ICON_%s18"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(ScaleFor96(3, this));
    lay->addWidget(DescLbl, 1);
    lay->addWidget(EditBtn);
    lay->addWidget(DelBtn);
    lay->addWidget(AddBtn);
    connect(EditBtn, &QToolButton::clicked, this, [this] {
        if (OnEditBtnClick)
            OnEditBtnClick(EditBtn);
    });
    connect(DelBtn, &QToolButton::clicked, this, [this] {
        if (OnDelBtnClick)
            OnDelBtnClick(DelBtn);
    });
    connect(AddBtn, &QToolButton::clicked, this, [this] {
        if (OnAddBtnClick)
            OnAddBtnClick(AddBtn, QApplication::keyboardModifiers());
    });
    Clear();
}

TMacroSection::~TMacroSection() = default;

void TMacroSection::Clear()
{
    mIndex = -1;
    fValue.clear();
    DescLbl->clear();
    ShowEdit = false;
    ChangeStep(true);
}

void TMacroSection::SetSectionData(const QString &Value)
{
    fValue = Value;
    const QString body = Value.size() >= 3 ? Value.mid(2, Value.size() - 3) : QString();
    mIndex = Value.isEmpty() ? -1 : MacroIndexOf(MacroNameOf(body));
    UpdateCaption();
    ShowEdit = mIndex >= 0 && mIndex < kMacroCount && MacroRow(mIndex).DefParam != u"-";
    ChangeStep(true);
}

void TMacroSection::SetSectionIndex(int Value)
{
    fSectionIndex = Value;
    UpdateCaption();
}

void TMacroSection::SetOneAndOnly(bool Value)
{
    fOneAndOnly = Value;
    ChangeStep(false);
}

void TMacroSection::UpdateCaption()
{
    if (fValue.isEmpty())
        return;
    const int row = mIndex >= 0 ? mIndex : MacroIndexOf(MacroNameOf(fValue.mid(2, fValue.size() - 3)));
    DescLbl->setText(QStringLiteral("%1. %2").arg(fSectionIndex + 1).arg(GetMacroDisplayText(row, fValue)));
}

void TMacroSection::ChangeStep(bool Fire)
{
    fHasValidText = !fValue.isEmpty();
    fLinkMode = fOneAndOnly && fValue.isEmpty();
    if (fLinkMode) {
        AddBtn->hide();
        DelBtn->hide();
        DescLbl->setText(MacroText(3673, QStringLiteral("Add an output adjustment")));
        DescLbl->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
        DescLbl->setCursor(Qt::PointingHandCursor);
    } else {
        AddBtn->setVisible(mIndex >= 0 && IsInlineTextMacro(mIndex));
        DelBtn->show();
        DescLbl->setStyleSheet(QString());
        DescLbl->unsetCursor();
        if (fValue.isEmpty())
            DescLbl->clear();
    }
    EditBtn->setVisible(fHasValidText && ShowEdit);
    if (Fire && OnChange)
        OnChange();
}

bool TMacroSection::eventFilter(QObject *Watched, QEvent *E)
{
    if (Watched == DescLbl && fLinkMode && E->type() == QEvent::MouseButtonRelease) {
        if (OnAddBtnClick)
            OnAddBtnClick(DescLbl, static_cast<QMouseEvent *>(E)->modifiers());
        return true;
    }
    return QWidget::eventFilter(Watched, E);
}

void TMacroSection::resizeEvent(QResizeEvent *E)
{
    QWidget::resizeEvent(E);
}

// ---- the list -------------------------------------------------------------

TEmbedFrame::TEmbedFrame(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("EmbedFrame"));
    resize(ScaleFor96(392, this), ScaleFor96(114, this));
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(true);
    AppPanel = new QWidget;
    AppPanel->setObjectName(QStringLiteral("AppPanel"));
    auto *col = new QVBoxLayout(AppPanel);
    col->setContentsMargins(ScaleFor96(8, this), 0, ScaleFor96(8, this), 0);
    col->setSpacing(0);
    col->addStretch(1);
    ScrollBox->setWidget(AppPanel);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(ScrollBox);
    NewRow(0);
    fSections.front()->SetOneAndOnly(true);
    fSections.front()->SetIsLast(true);
}

TMacroSection *TEmbedFrame::NewRow(int Index)
{
    auto *row = new TMacroSection(AppPanel);
    row->OnAddBtnClick = [this](QWidget *Sender, Qt::KeyboardModifiers M) { AddEmbedSection(Sender, M); };
    row->OnDelBtnClick = [this](QWidget *Sender) { DeleteEmbedSection(Sender); };
    row->OnEditBtnClick = [this](QWidget *Sender) { EditEmbedSection(Sender); };
    fSections.insert(fSections.begin() + Index, row);
    static_cast<QVBoxLayout *>(AppPanel->layout())->insertWidget(Index, row);
    return row;
}

void TEmbedFrame::Relayout()
{
    const int n = int(fSections.size());
    for (int i = 0; i < n; ++i) {
        fSections[i]->SetSectionIndex(i);
        fSections[i]->SetIsLast(i == n - 1);
        fSections[i]->SetOneAndOnly(n == 1);
    }
}

void TEmbedFrame::Clear()
{
    while (fSections.size() > 1)
        RemoveEmbedSection(int(fSections.size()) - 1);
    fSections.front()->Clear();
    Relayout();
}

void TEmbedFrame::SetParameters(const QString &Value)
{
    Clear();
    int offset = 0;
    for (;;) {
        qsizetype pos = Value.indexOf(kEmbedParamsMarker, offset);
        if (pos < 0)
            pos = Value.size();
        AddEmbedSection(this, Qt::NoModifier, Value.mid(offset, pos - offset));
        offset = int(pos + kEmbedParamsMarker.size());
        if (pos >= Value.size())
            break;
    }
}

QString TEmbedFrame::GetParameters() const
{
    QString out;
    for (const TMacroSection *s : fSections)
        if (!s->Empty())
            out += kEmbedParamsMarker + s->SectionData();
    return out;
}

int TEmbedFrame::RowOf(QWidget *Control) const
{
    for (int i = int(fSections.size()) - 1; i >= 0; --i)
        if (fSections[i] == Control || fSections[i]->isAncestorOf(Control))
            return i;
    return -1;
}

void TEmbedFrame::AddEmbedSection(QWidget *Sender, Qt::KeyboardModifiers Modifiers, const QString &Preset)
{
    const int count = int(fSections.size());
    int index = count;
    QString chosen = Preset;
    if (Sender != this) {
        index = RowOf(Sender);
        if (index < 0)
            index = count - 1;
        if (!(Modifiers & Qt::ControlModifier))
            ++index;
        const bool outputOnly = index >= 1 && index < count;
        const QPoint at = Sender->mapToGlobal(QPoint(0, Sender->height()));
        if (ChooseEmbed) {
            chosen = ChooseEmbed(at, outputOnly);
        } else {
            TMacroPopup popup;
            popup.GetEmbedString(at, outputOnly, chosen);
        }
        if (chosen.isEmpty())
            return;
    }
    if (count == 1 && fSections.front()->Empty()) {
        fSections.front()->SetSectionData(chosen);
        return;
    }
    if (Sender == this && chosen.isEmpty())
        return;
    TMacroSection *row = NewRow(index);
    Relayout();
    row->SetSectionData(chosen);
}

void TEmbedFrame::DeleteEmbedSection(QWidget *Sender)
{
    if (fSections.size() == 1) {
        fSections.front()->Clear();
        Relayout();
        return;
    }
    const int index = RowOf(Sender);
    if (index >= 0)
        QCoreApplication::postEvent(this, new TRemoveSectionEvent(index));
}

void TEmbedFrame::customEvent(QEvent *E)
{
    if (E->type() == TRemoveSectionEvent::Type()) {
        RemoveEmbedSection(static_cast<TRemoveSectionEvent *>(E)->Index);
        return;
    }
    QWidget::customEvent(E);
}

void TEmbedFrame::RemoveEmbedSection(int Index)
{
    if (Index < 0 || Index >= int(fSections.size()) || fSections.size() == 1)
        return;
    TMacroSection *row = fSections[Index];
    fSections.erase(fSections.begin() + Index);
    delete row;
    Relayout();
}

void TEmbedFrame::EditEmbedSection(QWidget *Sender)
{
    const int index = RowOf(Sender);
    if (index < 0)
        return;
    TMacroPopup popup;
    const QString result = popup.GetEmbedStringMacro(fSections[index]->SectionData());
    if (!result.isEmpty())
        fSections[index]->SetSectionData(result);
}

TEmbedDlg::TEmbedDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("EmbedDlg"));
    setWindowTitle(MacroText(3603, QStringLiteral("Output adjustment")));
    Frame = new TEmbedFrame(this);
    Frame->setObjectName(QStringLiteral("Frame"));
    auto *ok = new QPushButton(MacroText(813, QStringLiteral("&OK")), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(MacroText(814, QStringLiteral("&Cancel")), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Frame, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
    resize(ScaleFor96(392, this), ScaleFor96(299, this));
}

} // namespace bvx
