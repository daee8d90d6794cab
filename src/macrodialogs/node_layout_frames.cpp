#include "macrodialogs/node_layout_frames.h"

#include "macrodialogs/frame_parts.h"
#include "macrodialogs/option_scanner.h"
#include "dialogs/data_select.h"
#include "expansion/keybd.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "platform/x11/keyboard_layouts.h"
#include "ui/spin_edit.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace bvx
{

using namespace frameparts;

// ---- setphrase ------------------------------------------------------------------------

TSetPhForm::TSetPhForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("SetPhForm"));
    auto *v = new QVBoxLayout(this);
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto *t = new QVBoxLayout(TopPanel);
    t->setContentsMargins(0, 0, 0, 0);
    DescEdit = Line(TopPanel, "DescEdit");
    t->addWidget(MakeLabel("TntLabel3", 1431, QStringLiteral("Description:"), TopPanel));
    t->addWidget(DescEdit);
    DefPanel = new QWidget(this);
    DefPanel->setObjectName(QStringLiteral("DefPanel"));
    auto *d = new QVBoxLayout(DefPanel);
    d->setContentsMargins(0, 0, 0, 0);
    MacroEditor = Editor(DefPanel, "MacroEditor", false);
    d->addWidget(MakeLabel("TntLabel4", 1432, QStringLiteral("Content:"), DefPanel));
    d->addWidget(MacroEditor, 1);
    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *b = new QGridLayout(BottomPanel);
    b->setContentsMargins(0, 0, 0, 0);
    PhLbl = new QLabel(BottomPanel);
    PhLbl->setObjectName(QStringLiteral("PhLbl"));
    ParentLbl = new QLabel(BottomPanel);
    ParentLbl->setObjectName(QStringLiteral("ParentLbl"));
    ClearPhBtn = new QToolButton(BottomPanel);
    ClearPhBtn->setObjectName(QStringLiteral("ClearPhBtn"));
    ClearParentBtn = new QToolButton(BottomPanel);
    ClearParentBtn->setObjectName(QStringLiteral("ClearParentBtn"));
    for (QToolButton *c : {ClearPhBtn, ClearParentBtn}) {
        c->setText(QStringLiteral("×"));
        SetButtonGlyph(c, QStringLiteral("BUTTON_ICON_%s19"));
    }
    for (QLabel *l : {PhLbl, ParentLbl}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setTextFormat(Qt::PlainText);
        l->installEventFilter(this);
    }
    b->addWidget(MakeLabel("TntLabel2", 1433, QStringLiteral("Phrase:"), BottomPanel), 0, 0);
    b->addWidget(PhLbl, 0, 1);
    b->addWidget(ClearPhBtn, 0, 2);
    b->addWidget(MakeLabel("TntLabel1", 1434, QStringLiteral("Parent folder:"), BottomPanel), 1, 0);
    b->addWidget(ParentLbl, 1, 1);
    b->addWidget(ClearParentBtn, 1, 2);
    b->setColumnStretch(1, 1);
    v->addWidget(TopPanel);
    v->addWidget(DefPanel, 1);
    v->addWidget(BottomPanel);
    connect(ClearPhBtn, &QToolButton::clicked, this, [this] { SetPhData(nullptr); });
    connect(ClearParentBtn, &QToolButton::clicked, this, [this] { SetParentData(nullptr); });
    connect(DescEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    SetPhData(nullptr);
    SetParentData(nullptr);
    resize(S(360), S(280));
}

void TSetPhForm::ShowRow(QLabel *Lbl, QToolButton *Clear, TCustomQozData *Data)
{
    Lbl->setText(Data ? Data->Description() : MacroText(3686, QStringLiteral("(none)")));
    Lbl->setToolTip(Data ? Data->GetDataPath(QStringLiteral(" » "), true) : QString());
    Clear->setVisible(Data != nullptr);
}

void TSetPhForm::SetPhData(TCustomQozData *Data)
{
    fPhData = Data;
    ShowRow(PhLbl, ClearPhBtn, Data);
    DoParamsChange();
}

void TSetPhForm::SetParentData(TCustomQozData *Data)
{
    fParentData = Data;
    ShowRow(ParentLbl, ClearParentBtn, Data);
    DoParamsChange();
}

bool TSetPhForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonRelease && !IsReadOnly()) {
        if (Watched == PhLbl)
            PhLblClick();
        else if (Watched == ParentLbl)
            ParentLblClick();
    }
    return TMacroBaseFrame::eventFilter(Watched, Event);
}

void TSetPhForm::PhLblClick()
{
    if (TCustomQozData *d = SelectData(MacroText(2798, QStringLiteral("Select an item")), FindFolderByAutotext(QString()),
                                       fPhData, atPhrases, false, false, false))
        SetPhData(d);
}

void TSetPhForm::ParentLblClick()
{
    if (TCustomQozData *d = SelectData(MacroText(3687, QStringLiteral("Select the parent folder")),
                                       FindFolderByAutotext(QString()), fParentData, atFolders, false, false, false))
        SetParentData(d);
}

void TSetPhForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    fPhData = fParentData = nullptr;
    const TOptionScan s = ScanFrameOptions(Value,
                                           {QStringLiteral(" -description"), QStringLiteral(" -content"),
                                            QStringLiteral(" -id"), QStringLiteral(" -folderid"),
                                            QStringLiteral(" -autotext"), QStringLiteral(" -folder")},
                                           osTrimValues);
    DescEdit->setText(s.Value(0));
    MacroEditor->SetText(s.Value(1));
    TCustomQozData *ph = nullptr, *parent = nullptr;
    if (s.Has(2))
        ph = FindActiveDataByPath(s.Value(2));
    if (s.Has(3))
        parent = FindFolderByPath(s.Value(3));
    if (s.Has(4) && !ph)
        ph = FindFirstDataByAutotext(s.Value(4));
    if (s.Has(5) && !parent)
        parent = FindFolderByAutotext(s.Value(5));
    if (parent && !parent->IsFolder())
        parent = nullptr;
    SetPhData(ph);
    SetParentData(parent);
}

QString TSetPhForm::GetParameters()
{
    QString out;
    AppendNonEmpty(out, QStringLiteral("description"), DescEdit->text());
    if (OuterEmbedMode())
        AppendOption(out, QStringLiteral("content"), QStringLiteral("%[%value%]%"));
    else
        AppendNonEmpty(out, QStringLiteral("content"), MacroEditor->Text());
    if (fPhData)
        AppendOption(out, QStringLiteral("id"), fPhData->IDStr());
    if (fParentData)
        AppendOption(out, QStringLiteral("folderid"), fParentData->IDStr());
    return out;
}

void TSetPhForm::SetOuterEmbedMode(bool Value)
{
    TMacroBaseFrame::SetOuterEmbedMode(Value);
    if (Value)
        DefPanel->hide();
}

TFormBorderStyle TSetPhForm::GetMacroFormBorderStyle()
{
    return OuterEmbedMode() ? TFormBorderStyle::bsDialog : TMacroBaseFrame::GetMacroFormBorderStyle();
}

// ---- setvar ----------------------------------------------------------------------------

TSetVarForm::TSetVarForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("SetVarForm"));
    auto *g = new QGridLayout(this);
    auto *tip = MakeLabel("TipLbl", 1521, QStringLiteral("Sets a counter variable to a new value."));
    tip->setWordWrap(true);
    ATextEdit = Line(this, "ATextEdit");
    BrowseStartBtn = BrowseButton(this, "BrowseStartBtn");
    ValueEdit = RangeSpin(this, "ValueEdit", INT_MIN, INT_MAX, 0);
    IncEdit = RangeSpin(this, "IncEdit", INT_MIN, INT_MAX, 0);
    g->addWidget(tip, 0, 0, 1, 2);
    g->addWidget(MakeLabel("ATextLbl", 1524, QStringLiteral("Autotext:")), 1, 0, 1, 2);
    g->addWidget(ATextEdit, 2, 0);
    g->addWidget(BrowseStartBtn, 2, 1);
    g->addWidget(MakeLabel("ValLbl", 1522, QStringLiteral("New value:")), 3, 0, 1, 2);
    g->addWidget(ValueEdit, 4, 0);
    g->addWidget(MakeLabel("IncLbl", 1523, QStringLiteral("New Increment:")), 5, 0, 1, 2);
    g->addWidget(IncEdit, 6, 0);
    g->setRowStretch(7, 1);
    connect(ATextEdit, &QLineEdit::textChanged, this, [this] { DoParamsChange(); });
    connect(BrowseStartBtn, &QToolButton::clicked, this, &TSetVarForm::BrowseStartBtnClick);
    resize(S(320), S(240));
}

void TSetVarForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    ValueEdit->SetPosition(0);
    IncEdit->SetPosition(0);
    const TOptionScan s = ScanFrameOptions(
        Value, {QStringLiteral(" -value"), QStringLiteral(" -inc"), QStringLiteral(" -var")},
        osTrimValues);
    if (s.Has(0))
        ValueEdit->SetPosition(IntOr(s.Value(0), 0));
    if (s.Has(1))
        IncEdit->SetPosition(IntOr(s.Value(1), 1));
    ATextEdit->setText(s.Value(2));
}

QString TSetVarForm::GetParameters()
{
    return QStringLiteral("-var ") + ATextEdit->text() + QStringLiteral(" -value ") +
           QString::number(ValueEdit->Position()) + QStringLiteral(" -inc ") + QString::number(IncEdit->Position());
}

void TSetVarForm::BrowseStartBtnClick()
{
    TCustomQozData *pre = ATextEdit->text().isEmpty() ? nullptr : FindFirstDataByAutotext(ATextEdit->text());
    auto *node = dynamic_cast<TQozData *>(SelectData(MacroText(2798, QStringLiteral("Select an item")),
                                                     FindFolderByAutotext(QString()), pre, atVariables, true,
                                                     true, false));
    if (!node)
        return;
    QString autotext = node->FirstAutotext();
    if (autotext.isEmpty()) {
        autotext = GenUniqueAutotext(node);
        node->AddDefaultAutotextTriggerWithText(autotext);
        node->SaveMainSQL();
    }
    ATextEdit->setText(autotext);
}

// ---- setlayout --------------------------------------------------------------------------

namespace
{
// The language of a layout's primary language identifier, as a locale code.
QString LocaleCodeOf(uint32_t LangId)
{
    struct TCode {
        uint32_t Primary;
        const char *Code;
    };
    static constexpr TCode kCodes[] = {
        {0x09, "en"}, {0x07, "de"}, {0x0C, "fr"}, {0x0A, "es"}, {0x10, "it"}, {0x13, "nl"}, {0x16, "pt"},
        {0x1D, "sv"}, {0x14, "nb"}, {0x06, "da"}, {0x0B, "fi"}, {0x15, "pl"}, {0x05, "cs"}, {0x1B, "sk"},
        {0x0E, "hu"}, {0x19, "ru"}, {0x22, "uk"}, {0x08, "el"}, {0x1F, "tr"}, {0x11, "ja"},
    };
    for (const TCode &c : kCodes)
        if ((LangId & 0x3FF) == c.Primary)
            return QLatin1String(c.Code);
    return QString();
}
} // namespace

QList<TKeyboardLayoutItem> ListKeyboardLayouts()
{
    QList<TKeyboardLayoutItem> out;
    for (const QString &name : x11::ServerKeyboardLayouts()) {
        const uint32_t id = XkbLayoutToLangId(name);
        const QString code = LocaleCodeOf(id);
        if (!id || code.isEmpty() || out.size() >= 64)
            continue;
        out.append({QLocale::languageToString(QLocale(code).language()), LayoutToKLID(id)});
    }
    return out;
}

TLayoutForm::TLayoutForm(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("LayoutForm"));
    auto *v = new QVBoxLayout(this);
    LayCombo = Combo(this, "LayCombo", false);
    v->addWidget(MakeLabel("TntLabel1", 1361, QStringLiteral("Available layouts:")));
    v->addWidget(LayCombo);
    v->addStretch(1);
    connect(LayCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { DoParamsChange(); });
    resize(S(280), S(80));
}

void TLayoutForm::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    LayCombo->clear();
    for (const TKeyboardLayoutItem &l : ListKeyboardLayouts())
        LayCombo->addItem(l.Name, l.KLID);
    if (LayCombo->count() > 0)
        LayCombo->setCurrentIndex(0);
    for (int i = 0; i < LayCombo->count(); ++i)
        if (LayCombo->itemData(i).toString() == Value) {
            LayCombo->setCurrentIndex(i);
            break;
        }
}

QString TLayoutForm::GetParameters()
{
    return LayCombo->currentIndex() >= 0 ? LayCombo->currentData().toString() : QString();
}

} // namespace bvx
