#include "macrodialogs/temp_value_frames.h"

#include "macrodialogs/macro_edit_frame.h"
#include "macrodialogs/option_scanner.h"
#include "macros/macro_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace bvx
{

namespace
{
QComboBox *NameBox(QWidget *Parent)
{
    auto *c = new QComboBox(Parent);
    c->setObjectName(QStringLiteral("NameEdit"));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void FillNames(QComboBox *C)
{
    const QString keep = C->currentText();
    const QSignalBlocker b(C);
    C->clear();
    for (auto it = MacroState().TempMacroValues.cbegin(); it != MacroState().TempMacroValues.cend(); ++it)
        C->addItem(it.key());
    C->setEditText(keep);
}
} // namespace

// ---- settemp and set ------------------------------------------------------------

TMacroDlgSetTemp::TMacroDlgSetTemp(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgSetTemp"));
    auto *lay = new QVBoxLayout(this);
    NameLbl = MakeLabel("NameLbl", 1734, QStringLiteral("Name:"));
    ValueLbl = MakeLabel("ValueLbl", 1735, QStringLiteral("Value:"));
    NameEdit = NameBox(this);
    MacroEditor = new TMacroEditFrame(this);
    MacroEditor->setObjectName(QStringLiteral("MacroEditor"));
    OutputCheck = new QCheckBox(MacroText(2046, QStringLiteral("Output immediately")), this);
    OutputCheck->setObjectName(QStringLiteral("OutputCheck"));
    lay->addWidget(NameLbl);
    lay->addWidget(NameEdit);
    lay->addWidget(ValueLbl);
    lay->addWidget(MacroEditor, 1);
    lay->addWidget(OutputCheck);
    connect(NameEdit, &QComboBox::editTextChanged, this, [this] { NameEditChange(); });
    // A name picked from the list shows its stored value.
    connect(NameEdit, &QComboBox::activated, this, [this](int Index) {
        const QString name = NameEdit->itemText(Index);
        if (MacroState().TempMacroValues.contains(name))
            MacroEditor->SetText(MacroState().TempMacroValues.value(name));
    });
    connect(OutputCheck, &QCheckBox::toggled, this, [this] { DoParamsChange(); });
    MacroEditor->OnChange = [this](TMacroEditFrame *) { DoParamsChange(); };
    resize(S(300), S(222));
}

void TMacroDlgSetTemp::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    NameEdit->setEditText(QString());
    FillNames(NameEdit);
    const TOptionScan s = ScanFrameOptions(
        Value, {QStringLiteral("-name"), QStringLiteral("-content"), QStringLiteral("-save"), QStringLiteral("-output")},
        osNoLeadingBlank | osCutOneBefore);
    if (s.Has(0))
        NameEdit->setEditText(s.Value(0));
    if (s.Has(1))
        MacroEditor->SetText(s.Value(1));
    OutputCheck->setChecked(s.Has(3));
    NameEditChange();
}

QString TMacroDlgSetTemp::GetParameters()
{
    const QString name = NameEdit->currentText();
    QString r = QStringLiteral("-name ") + name + QStringLiteral(" -content ") +
                (OuterEmbedMode() ? QStringLiteral("%[%value%]%") : MacroEditor->Text());
    if (OutputCheck->isChecked())
        r += QStringLiteral(" -output");
    // Later dialogs and previews know the value at once.
    if (!name.isEmpty())
        StoreTempValue(name, MacroEditor->Text());
    return r;
}

void TMacroDlgSetTemp::NameEditChange()
{
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, !NameEdit->currentText().isEmpty());
    DoParamsChange();
}

void TMacroDlgSetTemp::SetOuterEmbedMode(bool Value)
{
    TMacroBaseFrame::SetOuterEmbedMode(Value);
    if (!Value)
        return;
    ValueLbl->hide();
    MacroEditor->hide();
    resize(width(), NameLbl->sizeHint().height() + NameEdit->sizeHint().height() + OutputCheck->sizeHint().height() +
                        S(40));
}

TFormBorderStyle TMacroDlgSetTemp::GetMacroFormBorderStyle()
{
    return OuterEmbedMode() ? TFormBorderStyle::bsDialog : TMacroBaseFrame::GetMacroFormBorderStyle();
}

// ---- gettemp ----------------------------------------------------------------------

TMacroDlgGetTemp::TMacroDlgGetTemp(QWidget *Parent) : TMacroBaseFrame(Parent)
{
    setObjectName(QStringLiteral("MacroDlgGetTemp"));
    auto *lay = new QVBoxLayout(this);
    NameLbl = MakeLabel("NameLbl", 1734, QStringLiteral("Name:"));
    NameEdit = NameBox(this);
    lay->addWidget(NameLbl);
    lay->addWidget(NameEdit);
    lay->addStretch(1);
    connect(NameEdit, &QComboBox::editTextChanged, this, [this] { NameEditChange(); });
    resize(S(320), S(60));
}

void TMacroDlgGetTemp::SetParameters(const QString &Value)
{
    TMacroBaseFrame::SetParameters(Value);
    const TOptionScan s = ScanFrameOptions(Value, {QStringLiteral("-name")}, osNoLeadingBlank | osCutOneBefore);
    const QString name = s.Has(0) ? s.Value(0) : Value;
    NameEdit->setEditText(name);
    FillNames(NameEdit);
    if (NameEdit->currentText().isEmpty() && NameEdit->count() > 0)
        NameEdit->setEditText(NameEdit->itemText(0));
    NameEditChange();
}

QString TMacroDlgGetTemp::GetParameters()
{
    return NameEdit->currentText();
}

QString TMacroDlgGetTemp::GetAutoVarName()
{
    return NameEdit->currentText();
}

void TMacroDlgGetTemp::NameEditChange()
{
    if (ButtonCallback)
        ButtonCallback(TMacroButton::mcbOK, !NameEdit->currentText().isEmpty());
    DoParamsChange();
}

} // namespace bvx
