#pragma once
// The dialog in which the user sets up the translation of phrases: source
// level and language, target language, glossary, model and which parts of
// the phrases. It opens at once; the translation engine is asked for its
// status, languages and models on a pool thread, and the answer fills the
// dialog when it arrives (dropped when the dialog is gone or shown again).
// The caller fills the level list, sets the target level, shows the dialog
// and after OK reads the choices; result 4 asks for the translation settings.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace bvx
{

class TQozLevel;

// What the user chose, read after the dialog closed with OK.
struct TTranslateChoice {
    int LevelID = -1;
    QString Lang;
    QString SourceLang;
    QString Glossary;
    QString Model;
    bool Description = true;
    bool Content = true;
    bool NonEmpty = false;
    bool Multi = false;
    bool Recurse = false;
};

class TTranslateDlg : public QDialog
{
    Q_OBJECT
public:
    // Result of the settings button: the caller opens the translation page.
    static constexpr int SettingsResult = 4;
    // Rows the model list drops down; with more names it becomes editable.
    static constexpr int ModelRows = 12;

    explicit TTranslateDlg(QWidget *Parent = nullptr);
    ~TTranslateDlg() override;

    // Item 0 "no source level", then each level with its description cut to
    // 60 characters; the items carry their levels (not owned).
    void FillLevels(const QList<TQozLevel *> &Levels);
    void SetTargetLevel(TQozLevel *Level);
    TQozLevel *TargetLevel() const { return fTargetLevel; }

    // -1 for "no source level" or no selection, else the level's id.
    int SelectedLevelID() const;
    // Engine codes of the chosen languages; the source is empty for
    // automatic detection.
    QString SelectedLang() const;
    QString SelectedSourceLang() const;
    // The shown glossary while its row is shown, else empty.
    QString SelectedGlossary() const;
    // The id of the chosen model; empty when the row is hidden or none is
    // chosen.
    QString SelectedModel();
    bool TranslateNonEmpty() const;
    TTranslateChoice Choice();

    // First index of the engine's codes equal to Code in any case; -1 none.
    int IndexOfLangID(const QString &Code) const;
    // A model id to select at the next fill of the model list.
    void SetSelModel(const QString &Id) { SelModel = Id; }

    // Whether the bulk check boxes are offered (kept by the main window).
    bool ShowMultiCheck = false;
    bool ShowRecurseCheck = false;

    QLabel *TipLbl = nullptr, *StatusLbl = nullptr;
    QLabel *ModelLbl = nullptr, *GlosLbl = nullptr;
    QComboBox *LevelCombo = nullptr, *ToLangCombo = nullptr, *FromLangCombo = nullptr;
    QComboBox *GlosCombo = nullptr, *ModelCombo = nullptr;
    QCheckBox *DescCheck = nullptr, *ContentCheck = nullptr, *EmptyCheck = nullptr;
    QCheckBox *MultiCheck = nullptr, *RecurseCheck = nullptr;
    QPushButton *OptsBtn = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;

    bool APIOK = false;
    QStringList LANG_IDS, LANG_NAMES, MODEL_IDS, MODEL_NAMES;
    QString SelModel;
    QString ModelFilter;

signals:
    // The engine's answer (or its absence) has been shown.
    void EngineReady();

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FormShow();
    void EngineAnswered(bool HasEngine, bool Answering, const QString &Usage, const QString &LangIds,
                        const QString &LangNames, const QString &ModelIds, const QString &ModelNames, int KeepTo);
    void ApplyTargetLevel();
    void LevelComboChange();
    void LangComboChange();
    void UpdateOKButton();
    void UpdateModelVisibility();
    void FillModelCombo();
    void FilterModelCombo();
    void ModelComboTextChange(const QString &Text);

    TQozLevel *fTargetLevel = nullptr;
    // Per item of the model combo: its index in MODEL_NAMES.
    QList<int> fFilterIndex;
    int fPopupRows = 0;
    int fGeneration = 0;
    bool fFilling = false;
    std::shared_ptr<int> fAlive;
};

} // namespace bvx
