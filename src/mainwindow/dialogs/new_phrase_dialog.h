#pragma once
// The dialog in which the user describes a phrase about to be made from
// captured content: its description, triggers, the folder it goes to (one of
// the recent targets or any folder picked from the tree), the format the
// content is stored in, an optional template and the applications it may be
// used in. The dialog creates nothing; the main window fills it and builds
// the phrase from the user's choices.

#include <QDialog>
#include <QList>

#include <functional>
#include <vector>

#include "phrasedata/data_text.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace bvx
{

class TCustomQozData;
class TQozPhrase;
class TTriggersFrame;

// Format codes of the "Save as" list.
enum TNewPhraseFormat : int {
    npfPlain = 0,
    npfRich = 1,
    npfPicture = 2,
    npfHTML = 3,
    npfObject = 4,
    npfLink = 5,
    npfTemplate = 6,
};

// Which control had the focus: 0 the description, 1 any other.
using TNewPhraseFocusControl = int;

class TNewPhraseDesc : public QDialog
{
    Q_OBJECT
public:
    explicit TNewPhraseDesc(QWidget *Parent = nullptr);
    ~TNewPhraseDesc() override;

    // Refills "Save as" in the order link, plain, formatted, document; the
    // row shows only when more than one format is offered.
    void FormatsAvailable(bool HasLink, bool HasPlain, bool HasRTF, bool HasHTML, bool HasMeta, bool HasWord);
    // The code of the selected format (0 when none); setting a code not
    // offered selects the last entry.
    int SelectedFormat() const;
    void SetSelectedFormat(int Value);
    bool SelectionAvailable() const;

    // The recent target folders, in the order the combo lists them.
    void SetTargetList(const QList<TCustomQozData *> &List);
    const QList<TCustomQozData *> &TargetList() const { return fTargetList; }
    // The chosen folder; setting one moves (or adds) it to the top.
    TCustomQozData *TargetData() const;
    void SetTargetData(TCustomQozData *Folder);

    // Template phrases usable now; a template chosen, or none.
    void SetTemplateList(const QList<TQozPhrase *> &List);
    TQozPhrase *Template() const;
    void SetTemplate(TQozPhrase *Phrase);
    void UpdateTemplateCombo();

    // Application restriction texts; a changed text is parsed again.
    QString AllowedApps() const { return fAllowedApps; }
    QString DeclinedApps() const { return fDeclinedApps; }
    void SetAllowedApps(const QString &Value);
    void SetDeclinedApps(const QString &Value);
    bool AppsEnabled() const { return !fAllowedApps.isEmpty() || !fDeclinedApps.isEmpty(); }
    bool HasOnlyTitleAppRestrictions() const;
    const std::vector<datatext::BarListItem> &AllowedAppList() const { return fAllowedList; }

    TNewPhraseFocusControl DlgFocusControl() const { return fDlgFocus; }
    void SetDlgFocusControl(TNewPhraseFocusControl Value) { fDlgFocus = Value; }

    // After every change of the target: hint, triggers and restriction of
    // the folder (unless the user changed the restriction already).
    void UpdateForTarget();
    void UpdateAppsLabel();
    // Delete in the target combo: the entry leaves the recent targets.
    void DeleteSelectedTarget();
    void AllowAppsCheckClick();
    void AllowAppsMoreClick();
    void BrowseBtnClick();
    void Translate();
    // Off: the triggers, the application restriction and the template row
    // stay hidden (the window's simple mode).
    bool DetailsVisible() const { return fDetailsVisible; }
    void SetDetailsVisible(bool Value);

    // Edits the two restriction texts (the application dialog); false:
    // cancelled. Empty: the link does nothing.
    std::function<bool(QString &Allowed, QString &Declined)> EditApps;
    // Picks a folder for the target (the item picker); null: none chosen.
    std::function<TCustomQozData *(TCustomQozData *Current)> PickFolder;

    QLabel *DescLbl = nullptr;
    QLineEdit *DescEdit = nullptr;
    QWidget *OptPanel = nullptr;
    TTriggersFrame *TriggersEdit = nullptr;
    QCheckBox *AllowAppsCheck = nullptr;
    QLabel *AllowAppsLbl = nullptr, *AllowAppsMoreLbl = nullptr;
    QLabel *SaveTargetLbl = nullptr;
    QComboBox *TargetCombo = nullptr;
    QToolButton *BrowseBtn = nullptr;
    QLabel *SaveRichCheck = nullptr;
    QComboBox *SaveCombo = nullptr;
    QLabel *TemplateLbl = nullptr;
    QComboBox *TemplateCombo = nullptr;
    QCheckBox *NoInsertDlgCheck = nullptr;
    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

    bool AutotextActive = true;
    bool Touched = false;

protected:
    void showEvent(QShowEvent *E) override;
    void hideEvent(QHideEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;
    void keyReleaseEvent(QKeyEvent *E) override;
    // Escape and the window's close button: Cancel.
    void reject() override { done(2); }

private:
    void UpdateTargetCombo();
    void SaveComboChange();
    void UpdateLayout();
    void TargetChosen(int Index);

    QList<TCustomQozData *> fTargetList;
    QList<TQozPhrase *> fTemplateList;
    TCustomQozData *fTargetData = nullptr;
    TNewPhraseFocusControl fDlgFocus = 0;
    QString fAllowedApps, fDeclinedApps;
    std::vector<datatext::BarListItem> fAllowedList, fDeclinedList;
    QWidget *fAppsRow = nullptr, *fTargetRow = nullptr, *fSaveRow = nullptr, *fTemplateRow = nullptr;
    bool CanUpdateFocus = false, TemplatesUpdated = false, fDetailsVisible = true;
    int SkipCheckCount = 0;
};

} // namespace bvx
