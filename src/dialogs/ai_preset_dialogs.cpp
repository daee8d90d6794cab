#include "dialogs/ai_preset_dialogs.h"

#include "ai/ai_translation.h"
#include "ui/language.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bvx
{

namespace
{

void AddButtons(QDialog *D, QVBoxLayout *Lay, QPushButton *&Ok, QPushButton *&Cancel)
{
    auto *box = new QDialogButtonBox(D);
    Ok = box->addButton(AppTextOr(700, "&OK"), QDialogButtonBox::AcceptRole);
    Ok->setObjectName(QStringLiteral("OkBtn"));
    Ok->setDefault(true);
    Cancel = box->addButton(AppTextOr(701, "&Cancel"), QDialogButtonBox::RejectRole);
    Cancel->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(box, &QDialogButtonBox::accepted, D, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, D, &QDialog::reject);
    Lay->addWidget(box);
}

} // namespace

TEditOAIPresetDlg::TEditOAIPresetDlg(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(AppTextOr(4206, "AI Preset"));
    setMinimumSize(500, 300);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(AppTextOr(4207, "Description:"), this));
    DescEdit = new QLineEdit(this);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    lay->addWidget(DescEdit);
    lay->addWidget(new QLabel(AppTextOr(4151, "Instruction:"), this));
    InstEdit = new QPlainTextEdit(this);
    InstEdit->setObjectName(QStringLiteral("InstEdit"));
    lay->addWidget(InstEdit, 1);
    AddButtons(this, lay, OkBtn, CancelBtn);
    connect(DescEdit, &QLineEdit::textChanged, this, &TEditOAIPresetDlg::DescEditChange);
    connect(InstEdit, &QPlainTextEdit::textChanged, this, &TEditOAIPresetDlg::DescEditChange);
    DescEditChange();
}

void TEditOAIPresetDlg::DescEditChange()
{
    OkBtn->setEnabled(!DescEdit->text().trimmed().isEmpty() && !InstEdit->toPlainText().trimmed().isEmpty());
}

void TEditOAIPresetDlg::SetPreset(const AITextPreset &Value)
{
    fPreset = Value;
    InstEdit->setPlainText(Value.Instruction);
    DescEdit->setText(Value.Description);
}

AITextPreset TEditOAIPresetDlg::Preset() const
{
    AITextPreset p = fPreset;
    p.Instruction = InstEdit->toPlainText().trimmed();
    p.Description = DescEdit->text().trimmed();
    return p;
}

TNewGlosDlg::TNewGlosDlg(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(AppTextOr(3812, "New Glossary"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(AppTextOr(3813, "Name:"), this));
    DescEdit = new QLineEdit(this);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    lay->addWidget(DescEdit);
    lay->addWidget(new QLabel(AppTextOr(3801, "Source language:"), this));
    FromLangCombo = new QComboBox(this);
    FromLangCombo->setObjectName(QStringLiteral("FromLangCombo"));
    lay->addWidget(FromLangCombo);
    lay->addWidget(new QLabel(AppTextOr(3795, "Target language:"), this));
    ToLangCombo = new QComboBox(this);
    ToLangCombo->setObjectName(QStringLiteral("ToLangCombo"));
    lay->addWidget(ToLangCombo);
    AddButtons(this, lay, OkBtn, CancelBtn);
    if (auto engine = GetTranslateEngine(TranslationSettings().DefTranslationEngine)) {
        LANG_IDS = engine->SupportedLanguageIDs().split(u',', Qt::SkipEmptyParts);
        LANG_NAMES = engine->SupportedLanguageNames().split(u',', Qt::SkipEmptyParts);
        for (const QString &n : LANG_NAMES) {
            FromLangCombo->addItem(n);
            ToLangCombo->addItem(n);
        }
    }
    // A glossary needs a name.
    auto nameRule = [this] { OkBtn->setEnabled(!DescEdit->text().trimmed().isEmpty()); };
    connect(DescEdit, &QLineEdit::textChanged, this, nameRule);
    nameRule();
}

int TNewGlosDlg::IndexOfLangID(const QString &Code) const { return LANG_IDS.indexOf(Code); }

QString TNewGlosDlg::SelectedLang() const { return LANG_IDS.value(ToLangCombo->currentIndex()); }

QString TNewGlosDlg::SelectedSourceLang() const { return LANG_IDS.value(FromLangCombo->currentIndex()); }

void TNewGlosDlg::SetSelectedLang(const QString &Code)
{
    const int i = IndexOfLangID(Code);
    if (i >= 0 && i < ToLangCombo->count())
        ToLangCombo->setCurrentIndex(i);
}

void TNewGlosDlg::SetSelectedSourceLang(const QString &Code)
{
    const int i = IndexOfLangID(Code);
    if (i >= 0 && i < FromLangCombo->count())
        FromLangCombo->setCurrentIndex(i);
}

} // namespace bvx
