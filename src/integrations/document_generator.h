#pragma once
// The document generator's window: phrases picked from the phrase files
// (source tree with check boxes, or its search results) are put in order
// in a list; OK gives macro text with one insert macro per picked phrase,
// inside an output macro naming the target file when the result goes into
// a file. A picked list can be kept as a phrase of insert macros (a saved
// selection) and used again; the preview shows the picked phrases as a
// document.
#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace bvx
{

class TCustomQozData;
class TCustomQozFolder;
class TPreviewDocDlg;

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
    // Offer word-processor templates for the file (with saveToFile).
    bool doTemplates = false;
    // Where selections are saved as phrases (may be null), and the saved
    // selection offered first (may be null).
    TCustomQozFolder *TemplateTarget = nullptr;
    TCustomQozData *DefTemplate = nullptr;
    // The folder a new output file is proposed in.
    QString ExportFolder;
    // The folder whose word-processor templates DotCombo lists.
    QString TemplateDir;

    // The saved selections offered (TemplateCombo), and applying one: the
    // picked list becomes its insert macros' phrases, found by id, else by
    // autotext; phrases not found are left out.
    void FillTemplates();
    void ApplyTemplate(TCustomQozData *Template);
    // Asks for a name and keeps the picked list as a new phrase in
    // TemplateTarget; an empty name keeps nothing. The new phrase, or null.
    TCustomQozData *SaveTemplate();
    // Asks, then deletes the saved selection at Index of TemplateCombo.
    bool DeleteTemplate(int Index);
    // The word-processor templates offered for the file.
    void FillDotTemplates();
    // OK for a file: asks for the file when TargetFile names none; false
    // when the user gave none.
    bool AskTargetFile();
    // The preview of the selected entries (all of them when none is
    // selected or All).
    void ShowPreview(bool All);
    TPreviewDocDlg *PreviewWindow() const { return fPreview; }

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
    QToolButton *CancelSearchBtn = nullptr;
    QPushButton *PreviewBtn = nullptr;
    QLabel *TplLbl = nullptr;
    QComboBox *TemplateCombo = nullptr;
    QPushButton *SaveBtn = nullptr;
    QComboBox *DotCombo = nullptr;
    QPushButton *DotBtn = nullptr;
    QPushButton *SaveFileBtn = nullptr;
    QMenu *TreePopup = nullptr;
    QAction *PreviewAct = nullptr;
    QAction *AddAct = nullptr;
    QAction *DelAct = nullptr;
    QAction *SelAllAct = nullptr;
    QAction *SearchAct = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool fFirstShow = true;
    bool fTemplatesInTree = false;
    TPreviewDocDlg *fPreview = nullptr;
    void Accept(bool ToFile);
    void UpdateOutput();
    void TemplateChosen(int Index);
    void ChooseDotFile();
    void ShowTreeMenu(QWidget *Tree, const QPoint &At);
    void SelectAll();
    void DropOnDest(const QList<TCustomQozData *> &Items, int Row);
    int DropRow(const QPoint &At) const;
    QList<TCustomQozData *> Dragged() const;
    bool HandleTreeKey(QWidget *Tree, QKeyEvent *Key);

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
    void Append(TCustomQozData *Item, int Row = -1);
    QTreeWidget *VisibleTree() const;
};

// The phrase's text in insert macros: the item's unique path and its
// description as a variable name.
QString DocGenInsertMacro(TCustomQozData *Item);

} // namespace bvx
