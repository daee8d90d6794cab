#pragma once
// The AI pages of the settings window: the text engine (which engine writes
// text, its API key and a live connection check), the text presets, the
// custom instructions sent with every generation, the translation engine
// (engine, key and check), the words never translated and the glossaries.
//
// Engine choices, keys handed over by a connection check, deleted presets and
// glossaries and stored glossary pairs act at once, also when the window is
// cancelled. The connection checks run on the shared thread pool; their
// answers reach the controls through a queued call to a guard object, so a
// check that ends after the window is gone changes nothing.

#include "dialogs/settings_page_group.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace bvx
{

class TAIEngine;

class TAIPages : public QObject, public TSettingsPageGroup
{
    Q_OBJECT
public:
    TAIPages();
    ~TAIPages() override;

    bool Owns(int Page) const override;
    void Build(TSettingsForm &Form) override;
    void Load(TSettingsForm &Form) override;
    void Save(TSettingsForm &Form) override;
    void Reset(TSettingsForm &Form, int Page) override;
    void PageShown(TSettingsForm &Form, int Page) override;

    // One engine page: the text engine (Translation false) or the translation engine.
    struct TEnginePage {
        bool Translation = false;
        QComboBox *EngineCombo = nullptr;
        QLabel *KeyLbl = nullptr;
        QLineEdit *KeyEdit = nullptr;
        QPushButton *RefreshBtn = nullptr;
        QLabel *StateImg = nullptr;
        QLabel *StateLbl = nullptr;
        QPushButton *VisitBtn = nullptr;
        bool SkipTextChange = false;
        // A check runs; another was asked for meanwhile.
        bool Running = false;
        bool Pending = false;
        // Number of the check whose answer is shown when it arrives.
        int Generation = 0;
        // Checks started and answers arrived; an answer is shown only when
        // no later check was started.
        int ChecksStarted = 0;
        int ChecksEnded = 0;
        // The shown answer: 1 connected, 0 failed, -1 none yet.
        int LastResult = -1;
    };
    TEnginePage Text, Trans;

    QListWidget *PresetList = nullptr;
    QPushButton *AddPresetBtn = nullptr, *EditPresetBtn = nullptr, *DelPresetBtn = nullptr;
    int BuildinPresetsVis = 0;
    QPlainTextEdit *InfoInstMemo = nullptr;
    QPlainTextEdit *AnswInstMemo = nullptr;
    QPlainTextEdit *TransIgnoreMemo = nullptr;
    QComboBox *GlosCombo = nullptr;
    QPushButton *AddGlosBtn = nullptr, *EditGlosBtn = nullptr, *DelGlosBtn = nullptr;
    QPlainTextEdit *PairList = nullptr;
    bool GlosPairsChanged = false;
    QString LoadedGlossaryName;

    // Questions asked by the pages (tests answer them): the delete questions.
    std::function<int(const QString &Text, const QString &Caption, int Flags)> Ask;
    // Shows the preset and glossary dialogs modally (tests fill them in).
    std::function<int(QDialog &Dialog)> RunDialog;
    // Opens an engine's web page (unset: the desktop's browser).
    std::function<void(const QString &Url)> OpenUrl;

    void FillEngineCombos();
    void LoadEngineState(TEnginePage &P);
    void KeyChanged(TEnginePage &P);
    void CheckConnection(TEnginePage &P);
    void EngineChosen(TEnginePage &P);
    void VisitClick(TEnginePage &P);
    void FillPresetList();
    void PresetClick();
    void DeletePresetClick();
    void AddPresetClick();
    void EditPresetClick();
    void AddGlossaryClick();
    void EditGlossaryClick();
    void FillGlossaryCombo();
    void GlossarySelected();
    void StoreGlossaryPairs(const QString &Name);
    void DeleteGlossaryClick();

private:
    std::shared_ptr<TAIEngine> ConfiguredEngine(const TEnginePage &P) const;
    // A configured engine that is not registered: the state label says so.
    bool ShowMissingEngine(TEnginePage &P);
    void CheckEnded(TEnginePage &P, bool Ok, const QString &Usage, const QString &Models);
    TSettingsForm *fForm = nullptr;
    // Held by every running check; gone with the pages.
    std::shared_ptr<int> fAlive;
};

std::unique_ptr<TSettingsPageGroup> MakeAIPageGroup();

} // namespace bvx
