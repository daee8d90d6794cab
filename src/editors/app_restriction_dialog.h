#pragma once
// The window that edits the application restriction of an item: the
// programs (and window titles) it is allowed in and those it is kept away
// from, one row each. A list is a text of entries separated by "|": a
// program name, optionally followed by title patterns in double quotes
// ("*x*" contains, "x*" starts with, "*x" ends with, else equal), or title
// patterns alone for any program. Programs and titles are offered from the
// windows running now; a title is stored as typed text, never run as a macro.

#include "foundation/text_splitting.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace bvx
{

// Builds an application list from rows one by one: a row for a whole
// program covers that program's title rows, whichever comes first; a title
// already there (in any letter case) is not added again. Names are indexed,
// so long lists merge in linear time.
class TAppListMerge
{
public:
    // Pattern: one title pattern; Whole: the row has none (every window).
    void Add(const QString &Name, const QString &Pattern, bool Whole);
    QString Text() const;

private:
    TBarList fList;
    QHash<QString, int> fIndex;
};

// A running window behind the program choice: lower-case executable path
// and window title.
using TAppWindow = std::pair<QString, QString>;

// One row: allows or declines one program, optionally only in windows whose
// title matches.
class TAppGridSection : public QWidget
{
    Q_OBJECT
public:
    // Title conditions.
    enum TTitleKind : int { tkNone = 0, tkEquals = 1, tkContains = 2, tkStartsWith = 3, tkEndsWith = 4 };
    // Values of the program choice.
    enum : int { avNone = 0, avAnyApp = 1, avTyped = 2, avProgram = 100 };

    TAppGridSection(const std::vector<TAppWindow> &Windows, QWidget *Parent = nullptr);

    void Clear();
    void SetAllowedApp(const QString &Name, const QString &Pattern);
    void SetDeclinedApp(const QString &Name, const QString &Pattern);
    // The row's entry for the list it belongs to (empty for the other list
    // and for a row that restricts nothing).
    QString AllowedApp() const;
    QString DeclinedApp() const;
    bool HasValidRestriction() const { return fValid; }
    bool IsDecline() const;
    bool IsLast() const { return fIsLast; }
    void SetIsLast(bool Value);
    bool OneAndOnly() const { return fOneAndOnly; }
    void SetOneAndOnly(bool Value);
    // The typed program name holds a character a file name may not have.
    bool TypedNameRefused() const;
    // The program name and title pattern the row stands for ("" pattern: none).
    void Entry(QString &Name, QString &Pattern, bool &Whole) const;

    QComboBox *CondCombo = nullptr, *AppCombo = nullptr, *TitleCombo = nullptr, *TitleEdit = nullptr;
    QLineEdit *NameEdit = nullptr;
    QToolButton *DelBtn = nullptr, *AddBtn = nullptr;

    static const QString &ForbiddenNameChars();
    // A typed program name: at least two characters and none of the
    // forbidden ones (a Windows-form "name.ext" passes the same way).
    static bool ValidTypedName(const QString &Name);

signals:
    void AddClicked(TAppGridSection *Row);
    void DelClicked(TAppGridSection *Row);
    void Changed(TAppGridSection *Row);

private:
    void Fill(bool Decline, const QString &Name, const QString &Pattern);
    void FillAppCombo(bool Decline);
    void FillTitles();
    void Validate();
    QString RowEntry() const;
    QString Placeholder() const;
    std::vector<TAppWindow> fAppList;
    bool fSkipIndexChange = false;
    bool fValid = false, fIsLast = true, fOneAndOnly = true;
};

class TAppGridDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TAppGridDlg(QWidget *Parent = nullptr);

    // The running windows offered (lower-case executable path, title); the
    // program's own windows are left out by the caller. Read at Clear.
    std::function<std::vector<TAppWindow>()> ListWindows;
    // Shows a refusal (caption, text); a message box when unset.
    std::function<void(const QString &, const QString &)> ShowMessage;

    void Clear();
    // Rows for the entries of a list: one per title pattern, one for an
    // entry without patterns. Allowed first, then declined.
    void SetAllowedApps(const QString &List);
    void SetDeclinedApps(const QString &List);
    // The lists the rows stand for. A row for a whole program covers that
    // program's patterned rows, whichever comes first.
    QString AllowedApps() const;
    QString DeclinedApps() const;

    QString TipDesc;
    // The next rows written whose program (and, when given, title) match
    // these are framed.
    bool HighlightAllowed = false;
    QString HighlightApp, HighlightTitle;

    const std::vector<TAppGridSection *> &Sections() const { return fSections; }
    TAppGridSection *AddSection();
    void DeleteSection(TAppGridSection *Row);
    // The frame around the highlighted row (null: none).
    QFrame *Highlight() const { return fHighlight; }
    TAppGridSection *HighlightedRow() const { return fHighlightRow; }
    // A list shows at least one row.
    void EnsureRow();

    QLabel *TipLbl = nullptr;
    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

    void accept() override;

protected:
    void showEvent(QShowEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    void SetApps(const QString &List, bool Decline);
    QString Apps(bool Decline) const;
    void UpdateRows();
    void PlaceHighlight();
    QScrollArea *fScroll = nullptr;
    QWidget *fAppPanel = nullptr;
    QVBoxLayout *fRows = nullptr;
    QFrame *fHighlight = nullptr;
    TAppGridSection *fHighlightRow = nullptr;
    bool fDoHighlight = false;
    std::vector<TAppGridSection *> fSections;
    std::vector<TAppWindow> fWindows;
};

} // namespace bvx
