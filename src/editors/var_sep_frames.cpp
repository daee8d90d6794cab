/*
 * Shows a variable's description, value and increment and writes the edits back to it. LoadData
 * fills the editors from the variable, and SaveData carries back what the user touched. Typed
 * descriptions go into the variable at once through the textEdited handler, while the two numbers
 * wait behind their edited flags until SaveData. SkipCheck is held while the code itself fills or
 * switches the editors, so that the handlers ignore those changes.
 */
#include "editors/var_sep_frames.h"

#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "ui/spin_edit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace bvx
{

TVarFrame::TVarFrame(QWidget *AOwner) : TBaseDataFrame(AOwner)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    DescLbl = new QLabel(this);
    DescLbl->setObjectName(QStringLiteral("DescLbl"));
    DescEdit = new QLineEdit(this);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    DescLbl->setBuddy(DescEdit);
    Label32 = new QLabel(this);
    Label32->setObjectName(QStringLiteral("Label32"));
    Label33 = new QLabel(this);
    Label33->setObjectName(QStringLiteral("Label33"));
    ValueEdit = new TStdSpinEdit(this);
    ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
    IncEdit = new TStdSpinEdit(this);
    IncEdit->setObjectName(QStringLiteral("IncEdit"));
    // The whole int range is open, so a variable may hold a negative value or count down with an
    // increment such as -1.
    for (TStdSpinEdit *e : {ValueEdit, IncEdit}) {
        e->SetMin(std::numeric_limits<int>::min());
        e->SetMax(std::numeric_limits<int>::max());
        e->setMinimumWidth(140);
    }
    Label32->setBuddy(ValueEdit->Edit);
    Label33->setBuddy(IncEdit->Edit);
    grid->addWidget(DescLbl, 0, 0, 1, 3);
    grid->addWidget(DescEdit, 1, 0, 1, 3);
    grid->addWidget(Label32, 2, 0);
    grid->addWidget(ValueEdit, 2, 1);
    grid->addWidget(Label33, 3, 0);
    grid->addWidget(IncEdit, 3, 1);
    grid->setColumnStretch(2, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // textEdited comes from typing only, not from setText, so filling the field in LoadData does
    // not come back here as an edit.
    connect(DescEdit, &QLineEdit::textEdited, this, [this](const QString &Text) {
        if (SkipCheck || !curData)
            return;
        curData->SetDescription(Text);
        if (OnDescriptionChanged)
            OnDescriptionChanged(curData);
    });
    // While SkipCheck is set, as during LoadData, a change of the number is not taken for the
    // user's edit and the flag stays false.
    connect(ValueEdit, &TStdSpinEdit::Changed, this, [this] {
        if (!SkipCheck)
            fValueEdited = true;
    });
    connect(IncEdit, &TStdSpinEdit::Changed, this, [this] {
        if (!SkipCheck)
            fIncEdited = true;
    });
    Translate();
}

void TVarFrame::Translate()
{
    DescLbl->setText(TranslateStrOr(40, "&Description"));
    DescEdit->setPlaceholderText(TranslateStrOr(50, "Description"));
    Label32->setText(TranslateStrOr(200, "&Value"));
    Label33->setText(TranslateStrOr(201, "&Increment"));
}

void TVarFrame::UpdateControls()
{
    // Without a variable, or with one that has no ParentData, the editors keep the enabled state
    // they had.
    auto *var = dynamic_cast<TQozVariable *>(curData);
    if (!var || !var->ParentData())
        return;
    const TFlagScope skip(SkipCheck);
    const bool can = var->CheckCanChange(false, false);
    for (QWidget *w : {static_cast<QWidget *>(DescEdit), static_cast<QWidget *>(ValueEdit),
                       static_cast<QWidget *>(IncEdit)})
        w->setEnabled(can);
}

void TVarFrame::LoadData(TCustomQozData *Data, TQozUpdateType LoadType, bool, bool, bool)
{
    auto *var = dynamic_cast<TQozVariable *>(Data);
    if (!var)
        return;
    const TFlagScope skip(SkipCheck);
    curData = var;
    DescEdit->setText(var->Description());
    // Load type 1 refreshes the description alone: numbers typed but not yet saved stay in their
    // editors, together with their edited flags.
    if (LoadType == 1)
        return;
    ValueEdit->SetPosition(var->Value());
    IncEdit->SetPosition(var->Increment());
    DescEdit->setModified(false);
    fValueEdited = fIncEdited = false;
    UpdateControls();
    show();
}

bool TVarFrame::SaveData()
{
    auto *var = dynamic_cast<TQozVariable *>(curData);
    if (!var)
        return false;
    const TFlagScope saving(fIsSaving);
    // The handler has usually stored the typed text already; the comparison then avoids setting
    // the same description twice.
    if (DescEdit->isModified() && var->Description() != DescEdit->text())
        var->SetDescription(DescEdit->text());
    // If 5 was loaded, a macro has since counted the variable to 8 and the user changed only the
    // increment, the 8 stays.
    if (fValueEdited)
        var->SetValue(ValueEdit->Position());
    if (fIncEdited)
        var->SetIncrement(IncEdit->Position());
    DescEdit->setModified(false);
    fValueEdited = fIncEdited = false;
    // Comes after the setters, so that an SQL variable is saved with the new values.
    if (var->IsSQL())
        var->SaveAllSQL(true);
    return false;
}

} // namespace bvx
