#pragma once
// The document generator's window: phrases picked from the phrase files
// (source tree with check boxes, or its search results) are put in order
// in a list; OK gives macro text with one insert macro per picked phrase,
// inside an output macro naming the target file when the result goes into
// a file.
#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace bvx
{

class TCustomQozData;

class TDocMan : public QDialog
{
public:
    explicit TDocMan(QWidget *Parent = nullptr);
    ~TDocMan() override;

    // The roots offered: a folder's content stands at the top level.
    void SetDataList(const QList<TCustomQozData *> &AList);
    // The macro text of the picked phrases.
    QString GetTemplate() const;

    // Put between two insert macros (the generator's separator setting).
    QString Separator;
    QString TargetFile;
    QString TemplateFile;
    bool saveToFile = false;
    QString addOutParam;

    // The items in the list of picked phrases, in order.
    QList<TCustomQozData *> Picked() const;
    // Adds from the visible tree: every ticked phrase (the ticks are then
    // cleared), else the selected phrases.
    void AddSelected();
    // Removes the selected entries of the picked list.
    void RemoveSelected();
    // Filters the source by Text at once (the search box does this after a
    // pause in typing); empty: the whole tree again.
    void Filter(const QString &Text);
    bool Filtered() const { return fFiltered; }

    QLineEdit *FindEdit = nullptr;
    QTreeWidget *SourceTree = nullptr;
    QTreeWidget *FilterTree = nullptr;
    QListWidget *DestTree = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *DelBtn = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    QList<TCustomQozData *> fSourceList;
    QString fOldFilter;
    bool fFiltered = false;
    bool fSkipCheck = false;
    QTimer *fDelayTimer = nullptr;

    void BuildSourceTree();
    void AddChildren(QTreeWidgetItem *Parent, TCustomQozData *Folder);
    QTreeWidgetItem *NewNode(QTreeWidgetItem *Parent, TCustomQozData *Item, bool Checkable);
    void CopyMatches(QTreeWidgetItem *From, const QString &Text);
    void UpdateButtons();
    void Append(TCustomQozData *Item);
    QTreeWidget *VisibleTree() const;
};

// The phrase's text in insert macros: the item's unique path and its
// description as a variable name.
QString DocGenInsertMacro(TCustomQozData *Item);

} // namespace bvx
