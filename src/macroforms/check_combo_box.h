#pragma once
// A one-line field for picking several values from a list: the text holds the
// checked values joined by ", "; the arrow button (or a click into the field)
// opens a drop-down check list. Text set from outside is read back into check
// marks with commas, semicolons, bars or backslashes between values.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QListWidget;
class QToolButton;

namespace bvx
{

// The word being typed at the end of Text: after the last blank or comma
// before the last character (Position is 1-based, 0 for the whole text).
void GetLastWord(const QString &Text, int &Position, QString &Word);
// The rest of the first item that starts with Word (ignoring case in the
// user's locale); empty when none does.
void FindCompletion(const QStringList &Items, const QString &Word, QString &Rest);
// Splits at any of Separators, a run counting as one, blank parts left out;
// the parts come out last part first.
void SplitValues(const QString &Text, QStringList &Parts, const QString &Separators);

// The borderless drop-down window with the check list (the search box's
// drop-down of the same name lives in bvx itself).
namespace checklist
{
class TDropDownForm : public QWidget
{
    Q_OBJECT
public:
    TDropDownForm();
    QListWidget *CheckList;
    std::function<void()> OnDeactivate;

protected:
    void hideEvent(QHideEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
} // namespace checklist
using checklist::TDropDownForm;

class TCheckComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit TCheckComboBox(QWidget *AOwner = nullptr);
    ~TCheckComboBox() override;

    void AddItem(const QString &Item, void *AObject);
    QStringList Items() const { return fItems; }
    bool GetChecked(int Index);
    QString Text() const;
    void SetText(const QString &Value);
    QString HintText() const { return fHintText; }
    void SetHintText(const QString &Value);
    bool IsReadOnly() const;
    void SetReadOnly(bool Value);
    int DropDownCount = 8;
    void *ItemObject(int Index) const { return fObjects.value(Index); }

    void UpdateChecksFromText();
    void UpdateTextFromChecks();
    void ToggleDropDown();
    void ShowDropDown();
    void DropDownDeactivate();

    QLineEdit *Edit;
    QToolButton *DownBtn;
    TDropDownForm *DropDownChecks;
    std::function<void()> OnDropDown;

signals:
    void Changed();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void EditChange();
    QStringList fItems;
    QList<void *> fObjects;
    QString fHintText;
    QElapsedTimer LastExit;
    bool ProcSuggest = false;
    bool fInChange = false;
};

} // namespace bvx
