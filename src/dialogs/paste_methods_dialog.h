#pragma once
// The dialog that gives single applications their own output method: each
// row names a program (one of the running X clients, or a name typed by
// hand) and whether phrases go into it by clipboard paste or typed key by
// key in one of two typing variants. The dialog edits one text, the list of
// "name|method" entries joined by ":" (Expert/AppMethods).

#include <QComboBox>
#include <QDialog>
#include <QFrame>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace bvx
{

class THelpButton;

// Numbers behind the entries of a row's application field.
enum : int {
    apNone = 0,       // the prompt and the separators
    apTypeName = 2,   // "Other application…": the name is typed by hand
    apFirstApp = 100, // 100 + the line of the application list
};

// The application field: the application list is read again each time it
// drops down.
class TAppCombo : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;
    void showPopup() override;
};

// One row: the application, the method and its "-" and "+" buttons.
class TAppSection : public QFrame
{
    Q_OBJECT
public:
    // ListWindows: "lower-case executable path=title" lines of the windows
    // to offer (the desktop's top windows when unset).
    explicit TAppSection(QWidget *Parent, std::function<void(QStringList &)> ListWindows = {});

    bool HasValidRestriction() const { return fHasValidRestriction; }
    bool IsLast() const { return fIsLast; }
    void SetIsLast(bool Value);
    bool OneAndOnly() const { return fOneAndOnly; }
    void SetOneAndOnly(bool Value);
    // One entry of the list text: "name|method", empty while incomplete.
    QString AppMethod() const;
    // Shows an entry; a text without "|" after at least four characters
    // changes nothing.
    void SetAppMethod(const QString &Value);
    // The prompt and the first method selected.
    void Clear();
    // Reads the application list again and selects the same index.
    void FillAppList();
    // The application list behind the field ("path=title" lines).
    const QStringList &AppList() const { return fAppList; }

    std::function<void(TAppSection *)> OnAddBtnClick, OnDelBtnClick, OnChanged;

    TAppCombo *AppCombo = nullptr;
    QComboBox *MethodCombo = nullptr;
    QToolButton *AddBtn = nullptr, *DelBtn = nullptr;

private:
    void Changed();
    void UpdateAppStyle();
    void SetEditable(bool Value);
    // The number of the chosen application entry; apNone when none is chosen.
    int AppNumber() const;
    QString TypedName() const;

    std::function<void(QStringList &)> fListWindows;
    QStringList fAppList;
    bool fSkipIndexChange = false, fHasValidRestriction = false, fIsLast = true,
         fOneAndOnly = false;
};

class TPasteGridDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TPasteGridDlg(QWidget *Parent = nullptr,
                           std::function<void(QStringList &)> ListWindows = {});

    // The rows' entries joined by ":" in order.
    QString AppMethods() const;
    // One row for each ":"-separated part.
    void SetAppMethods(const QString &Value);
    // Removes every row, last first.
    void Clear();
    void Translate();

    const std::vector<TAppSection *> &Sections() const { return fSections; }
    TAppSection *AddSection();

    QWidget *TopPanel = nullptr;
    QLabel *TipLbl = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QWidget *AppPanel = nullptr;
    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;
    THelpButton *HelpBtn = nullptr;

protected:
    void showEvent(QShowEvent *E) override;
    void resizeEvent(QResizeEvent *E) override;

private:
    void RemoveSection(TAppSection *Section);
    void CheckOneAndOnly();
    void FitTip();

    std::function<void(QStringList &)> fListWindows;
    std::vector<TAppSection *> fSections;
    QVBoxLayout *fRows = nullptr;
};

} // namespace bvx
