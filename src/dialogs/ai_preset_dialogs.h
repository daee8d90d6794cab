#pragma once
// The small dialogs of the AI pages: the preset editor (a description and an
// instruction) and the glossary dialog (a name with its source and target
// language, from the translation engine's languages).

#include "ai/ai_presets.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace bvx
{

class TEditOAIPresetDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TEditOAIPresetDlg(QWidget *Parent = nullptr);

    // Written: the fields show it. Read: the stored settings of the preset
    // with the trimmed description and instruction.
    void SetPreset(const AITextPreset &Value);
    AITextPreset Preset() const;

    QLineEdit *DescEdit = nullptr;
    QPlainTextEdit *InstEdit = nullptr;
    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

private:
    void DescEditChange();
    AITextPreset fPreset;
};

class TNewGlosDlg : public QDialog
{
    Q_OBJECT
public:
    // The languages of the configured translation engine; none: empty lists.
    explicit TNewGlosDlg(QWidget *Parent = nullptr);

    // Codes of the selected languages; empty without a selection. Writing
    // a code the engine does not list (compared exactly) keeps the selection.
    QString SelectedLang() const;
    QString SelectedSourceLang() const;
    void SetSelectedLang(const QString &Code);
    void SetSelectedSourceLang(const QString &Code);
    int IndexOfLangID(const QString &Code) const;

    QLineEdit *DescEdit = nullptr;
    QComboBox *FromLangCombo = nullptr, *ToLangCombo = nullptr;
    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;
    QStringList LANG_IDS, LANG_NAMES;
};

} // namespace bvx
