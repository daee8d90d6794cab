#pragma once
// The output adjustment of a macro: further macros that post-process its
// result in order, each holding "%[%value%]%" where the value so far goes.
// The host keeps them as one embed text (each section led by the marker);
// the frame shows one row per section with buttons to add, edit and delete.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;

namespace bvx
{

extern const QString kEmbedParamsMarker; // "%[%QOZ_EMBED_PARAMS%]%"

class TMacroSection : public QWidget
{
    Q_OBJECT
public:
    explicit TMacroSection(QWidget *Parent);
    ~TMacroSection() override;
    void Clear();
    bool Empty() const { return fValue.isEmpty(); }
    QString SectionData() const { return fValue; }
    void SetSectionData(const QString &Value);
    int SectionIndex() const { return fSectionIndex; }
    void SetSectionIndex(int Value);
    bool IsLast() const { return fIsLast; }
    void SetIsLast(bool Value) { fIsLast = Value; }
    bool OneAndOnly() const { return fOneAndOnly; }
    void SetOneAndOnly(bool Value);
    int MacroRowIndex() const { return mIndex; }

    QLabel *DescLbl;
    QToolButton *EditBtn, *AddBtn, *DelBtn;
    std::function<void(QWidget *Sender, Qt::KeyboardModifiers)> OnAddBtnClick;
    std::function<void(QWidget *Sender)> OnEditBtnClick, OnDelBtnClick;
    std::function<void()> OnChange;

protected:
    void resizeEvent(QResizeEvent *E) override;
    bool eventFilter(QObject *Watched, QEvent *E) override;

private:
    void UpdateCaption();
    void ChangeStep(bool Fire);
    QString fValue;
    int mIndex = -1;
    bool ShowEdit = false;
    bool fHasValidText = false;
    bool fIsLast = false;
    bool fOneAndOnly = false;
    bool fLinkMode = false;
    int fSectionIndex = 0;
};

class TEmbedFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TEmbedFrame(QWidget *Parent = nullptr);
    void SetParameters(const QString &Value);
    QString GetParameters() const;
    void Clear();
    const std::vector<TMacroSection *> &Sections() const { return fSections; }

    // Sender: a row's add button or caption link, or the frame itself; the
    // menu's choice is asked of ChooseEmbed (unset: the macro engine's embed menu).
    void AddEmbedSection(QWidget *Sender, Qt::KeyboardModifiers Modifiers, const QString &Preset = QString());
    void DeleteEmbedSection(QWidget *Sender);
    void EditEmbedSection(QWidget *Sender);
    std::function<QString(const QPoint &ScreenPos, bool OutputOnly)> ChooseEmbed;

protected:
    void customEvent(QEvent *E) override;

private:
    int RowOf(QWidget *Control) const;
    void RemoveEmbedSection(int Index);
    void Relayout();
    TMacroSection *NewRow(int Index);
    QScrollArea *ScrollBox;
    QWidget *AppPanel;
    std::vector<TMacroSection *> fSections;
};

class TEmbedDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TEmbedDlg(QWidget *Parent = nullptr);
    TEmbedFrame *Frame;
};

} // namespace bvx
