#pragma once
// The item picker: a search box over a tree of the loaded phrase files,
// restricted to the kinds of item the caller accepts.

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace bvx
{

class TCustomQozData;
class TSearchEdit;

// Kinds of item a picker offers.
enum TAllowedType : int {
    atAny = 0,
    atFolders = 1,
    atPhrases = 2,
    atVariables = 3,
    atEmbeddedFiles = 4,
};

// A search text read as the picker reads it: quotes for a start match or
// whole words, an upper-case letter for case.
struct TPickerSearch {
    QString Text;
    bool MustStart = false;
    bool WholeWord = false;
    bool CaseSensitive = false;
};
TPickerSearch ParsePickerSearch(const QString &Raw);
// Whether a description matches a search.
bool MatchPickerText(const QString &Description, const TPickerSearch &Search);

// The pictures of the picker's rows by picture index (the main window's
// tree pictures, installed at start-up); rows have none without it.
std::function<QIcon(int Index)> &DataSelectImages();

// Where the picker's search boxes keep their history for the run of the program.
QStringList &PickerSearchHistory();

class TDataSelectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TDataSelectDlg(QWidget *Parent = nullptr);
    ~TDataSelectDlg() override;

    void SetRootData(TCustomQozData *ARootData, TCustomQozData *ASelData, TAllowedType AllowedType,
                     bool ASkipExtFiles, bool ASkipReadOnly, bool ASkipTemplates,
                     bool AllowMultiSelect);
    // The item of the focused node of the visible tree.
    TCustomQozData *SelectedData() const;
    int SelectedCount() const;
    TCustomQozData *SelectedDataAtIndex(int Index) const;

    // Builds the tree now, if not yet built (done at the first showing).
    void EnsureTree();
    // Runs the delayed search at once.
    void DelayTimerTimer();
    bool Filtered() const { return fFiltered; }
    // Whether an item may be chosen for the allowed type.
    bool IsAcceptable(TCustomQozData *Data) const;

    TSearchEdit *FindEdit = nullptr;
    QTreeView *SourceTree = nullptr;
    QTreeView *FilterTree = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QCheckBox *ExtraCheck = nullptr;
    QTimer DelayTimer;

    // Rows the last full filter walked, and the number of top-level results.
    int ResultCount() const;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void AddNode(TCustomQozData *Data, QStandardItem *Parent);
    bool LeftOut(TCustomQozData *Data) const;
    void RemoveEmptyFolders(QStandardItem *Parent);
    void FindEditChange();
    void ApplyFilter(const QString &Text);
    void RemoveFilter();
    void UpdateOK();
    void FocusResults();
    void ShowInSourceTree(TCustomQozData *Data);
    QTreeView *VisibleTree() const;

    TCustomQozData *RootData = nullptr;
    TCustomQozData *SelData = nullptr;
    TAllowedType fAllowedType = atAny;
    bool SkipExtFiles = false, SkipReadOnly = false, SkipTemplates = false;
    bool fFiltered = false, FirstActivate = true;
    TPickerSearch fSearch;
    QString OldFilter;
    QStandardItemModel *fSourceModel = nullptr;
    QStandardItemModel *fFilterModel = nullptr;
    QStandardItem *fSelItem = nullptr;
    // Nodes of the source tree in tree order: the filter walks this list.
    std::vector<std::pair<TCustomQozData *, TCustomQozData *>> fSourceOrder;
};

// Shows the picker; the chosen item or none after Cancel.
TCustomQozData *SelectData(const QString &Caption, TCustomQozData *ARootData,
                           TCustomQozData *ASelData, TAllowedType AllowedType, bool ASkipExtFiles,
                           bool ASkipReadOnly, bool ASkipTemplates);
// As SelectData with the "Copy instead of move" box; Copy is its state after OK.
TCustomQozData *SelectTargetData(const QString &Caption, const QString &ExtraCaption, bool &Copy,
                                 TCustomQozData *ARootData, TCustomQozData *ASelData,
                                 TAllowedType AllowedType, bool ASkipExtFiles, bool ASkipReadOnly,
                                 bool ASkipTemplates);

} // namespace bvx
