#pragma once
// Tags shown as chips: framed boxes with the tag text and an optional delete
// button. Normal mode: one row after an add button, tags that do not fit
// behind a more button that opens a pop-up. Select mode: wrapped rows, the
// control as high as they need, several chips selectable.

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPainter;
class QScrollArea;

namespace bvx
{

class TTagView;

// The pop-up of the tags that do not fit: a frameless window with a scroll
// area over a paint surface; the tag view paints it and takes its mouse.
class TMoreTagsForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMoreTagsForm(TTagView *Owner);
    QScrollArea *ScrollBox = nullptr;
    QWidget *PaintBox = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    TTagView *fOwner;
};

class TTagView : public QWidget
{
    Q_OBJECT
public:
    explicit TTagView(QWidget *Parent = nullptr);
    ~TTagView() override;

    QStringList Tags() const { return fTags; }
    void SetTags(const QStringList &Value);
    QString AddButtonCaption() const { return fAddButtonCaption; }
    void SetAddButtonCaption(const QString &Value);
    QString AddButtonHint = QStringLiteral("Add Tag");
    QString MoreButtonHint;
    bool SelectMode() const { return fSelectMode; }
    void SetSelectMode(bool Value);
    bool ShowDeleteButton() const { return fShowDeleteButton; }
    void SetShowDeleteButton(bool Value);
    QMenu *TagPopupMenu = nullptr;
    QString GetSelectedTag(int Index) const;
    int SelectedCount() const { return int(SelList.size()); }
    int VisibleTagsWidth() const { return fVisTagsWidth; }
    int NeededHeight();
    int MouseOnTag() const { return fMouseOnTag; }
    bool IsSelected(int Index) const;

    void Clear();
    void DeleteSelected();
    void RenameSelected(const QString &NewName);
    int AllTagsNeededWidth(int MaxWidth);

    std::function<void()> OnChange, OnAddButtonClick, OnMoreButtonClick;
    std::function<void(const QString &ATag, bool &CanDelete)> OnDeleteTag;

    // Layout state, refreshed by every layout run (as painting does).
    int LastVisibleTag = -1;
    QRect AddBtnRect, MoreBtnRect;
    std::vector<QRect> TagRects, TagDelRects;
    std::vector<bool> TagFullCaption;
    std::unique_ptr<TMoreTagsForm> MoreTagsFrm;
    qint64 MoreCloseTime = 0;
    bool MoreNeedScroll = false;
    bool FDarkTheme = false;
    QColor FTagBorderColor, FTagColor, FTagHotColor, FTagSelectedColor, FTxtColor;

    // Lays the chips out as painting does, without painting.
    void DoLayout();
    // Milliseconds of the clock MoreCloseTime is read on.
    static qint64 TickCount();

protected:
    void paintEvent(QPaintEvent *E) override;
    void resizeEvent(QResizeEvent *E) override;
    void changeEvent(QEvent *E) override;
    void mousePressEvent(QMouseEvent *E) override;
    void mouseMoveEvent(QMouseEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;
    void leaveEvent(QEvent *E) override;

private:
    friend class TMoreTagsForm;
    // What lies under a point: a chip, its delete button, a button, nothing.
    struct THit {
        int Item = -1; // tag index, -2 add, -3 more, -1 none
        bool Delete = false;
        bool operator==(const THit &o) const { return Item == o.Item && Delete == o.Delete; }
    };
    int S(int Pixels) const;
    int TextWidth(const QString &Text) const;
    // Chip width of tag Index; the text widths are measured once per change.
    int ChipWidth(int Index, int MaxWidth) const;
    int AddButtonWidth() const;
    int MoreButtonWidth() const;
    void LayoutNormal();
    int LayoutWrapped(int RowWidth, int FirstTag, bool Store);
    void LayoutPopup();
    void PaintChip(QPainter &P, int Index);
    void PaintPopup(QPainter &P);
    THit HitTest(const QPoint &Pt, bool Popup) const;
    void Press(const QPoint &Pt, Qt::MouseButton Button, bool Popup);
    void Move(const QPoint &Pt, bool Popup, QWidget *HintOwner);
    void Release(const QPoint &Pt, Qt::MouseButton Button, bool Popup);
    void SetHot(int Item);
    void SelectTag(int Index);
    void DeselectTag(int Index);
    void TagsChanged();
    void ShowMoreTags();
    void CloseMoreTags();
    void UpdateColors();
    void RepaintAll();

    QStringList fTags;
    mutable std::vector<int> fTextWidths;
    std::vector<int> SelList;
    int fHotTag = -1;
    int fMouseOnTag = -1;
    THit fPressHit;
    int fTagHeight = 21;
    int fVisTagsWidth = 0;
    QPoint LastMouseDownPos;
    bool IsMouseDown = false;
    bool IsDragging = false;
    QString fAddButtonCaption;
    bool fSelectMode = false;
    bool fShowDeleteButton = true;
    QIcon fAddIcon, fDelIcon;
};

} // namespace bvx
