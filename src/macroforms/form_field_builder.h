#pragma once
// The field area of the fill-in form: one field per form macro, built from
// the macro's options, placed below the previous one, with what the value
// read-back and the behaviour need kept per position.

#include <QList>
#include <QMultiHash>
#include <QScrollArea>
#include <QStringList>

#include <functional>

class QGroupBox;

namespace bvx
{

class TCustomQozData;
class TCustomQozFolder;
class TFormular;

// Control types of the fields (-2 to 15).
using TControlType = qint8;
// Output order of check lists: 0 as listed, 1 unchecked first, 2 checked first.
using TOutputSortMode = quint8;

// The record of every item of a check-list field.
struct TCheckComboData {
    int Index = 0;
    bool Checked = false;
    QString CheckedValue;
    QString UnCheckedValue;
};
using PCheckComboData = TCheckComboData *;

// The control type kept on a field control.
int ControlTag(const QWidget *Control);
void SetControlTag(QWidget *Control, int Tag);

// The control type of a form macro name; 127 for another name.
int FormControlTypeOfName(const QString &Name);

// The options of one form macro as the builder reads them.
struct TFormFieldOptions {
    int ControlType = 0;
    QString Text;
    QString Def;
    QString Vals;
    QString Items;
    int Width = -1;
    int Height = -1;
    QString Required = QStringLiteral("utNone");
    bool Single = false;
    bool Hidden = false;
    bool ReadOnly = false;
    int MaxChars = 0;
    QString Hint;
    QString Link;
    QString DateFormat;
    QString SourceId;
    double Min = 0;
    double Max = 0;
    bool Horizontal = false;
    QString Separators;
    QString UncheckedVals;
    QString RowLabels;
    QString RowVals;
    QString RowEmptyVals;
    QString RowEnum;
    QString VisGroup;
    bool LastDef = false;
    int FontSize = 0;
    TOutputSortMode Sort = 0;
    bool Grid = false;
    bool HaveRows = false;
    QString Shift;
    bool HaveShift = false;
    bool Preview = false;
    QString PreviewValue;
};
// Opens the target of a link label: web and mail addresses in their
// programs, a local path shown in the file manager; false when refused.
bool OpenFormLink(const QString &Link);

class TExMenuItem;
// Adds the entries of a clipboard-history folder to a menu level: with a
// required type only phrases whose text holds a match, each match once
// (Offered keeps what was offered), captioned by the match; folders shown in
// pop-up menus with their entries below them.
void AddClipboardHistoryEntries(TExMenuItem &Level, TCustomQozFolder *Folder, const QString &ReqType,
                                bool SingleLine, QStringList &Offered);
// The text a chosen history entry gives to a field.
QString ClipboardEntryText(TCustomQozData *Node);

// Reads the options of Params for a field of ControlType ("-type" may change it).
TFormFieldOptions ParseFormFieldOptions(int ControlType, const QString &Params);

class TFormScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    TFormScrollBox(QWidget *Owner, bool IsGroup, TFormular *Form);
    ~TFormScrollBox() override;

    int AddControl(int ControlType, const QString &Params, const QString &EmbedParams);
    QString GetValueByPos(int APos, bool IgnoreEmbed);
    TCustomQozData *GetPhraseForPos(int APos);
    void Clear();
    void ResetFocus(QWidget *&ActiveControl);

    int ControlTypeAtPos(int APos) const;
    bool HasEmbedParamsAtPos(int APos) const;
    QString Title() const { return fTitle; }
    void SetTitle(const QString &Value);
    int FormControls() const { return ControlCount; }
    std::function<void()> OnChange;

    // Behaviour while the form is open.
    void FieldChanged(QWidget *Control);
    bool UpdateVisGroupsFrom(QWidget *Control, int APos, bool OnlyWhenVisible);
    bool UpdateVisibility(QWidget *Control, int APos);
    void RefreshVisGroups();
    int Relayout();
    void FitFieldWidths();
    bool CheckRequired();
    int IndexOfControl(const QWidget *Control) const;
    QWidget *GetOuterControl(int APos) const;
    // The widget the fields sit in: a group's frame or the scrolled content.
    QWidget *RootParent() const;
    // The content height below the last visible field.
    int ContentBottom() const { return Bottom; }
    // The field of a position (shared by its duplicates).
    QWidget *FieldAt(int APos) const { return APos >= 0 && APos < ControlCount ? Controls[APos] : nullptr; }

    TFormular *Form() const { return fForm; }
    // Multi-line fields of the whole form wrap their lines or not.
    void SetFormWordWrap(bool On);
    // Phrase lists drop the entries of a node that goes away.
    void NodeFreed(TCustomQozData *Node);
    // The clipboard-history button of the edit field at a position: a menu
    // of the history's entries (filtered by the field's required type), or
    // the clipboard's text without a history.
    void ClipboardButtonClick(QWidget *Button);
    // Puts Text from the clipboard or its history into the edit field at APos.
    void InsertClipboardText(int APos, QString Text);

protected:
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void AddClipButton(QWidget *Outer, QWidget *Field, int APos);
    static int ClipButtonSpace(const QWidget *Field);
    void PlaceClipButton(QWidget *Field);
    void BuildField(int n, TFormFieldOptions &o, const QString &Label, TFormScrollBox *Group);
    QWidget *AddFieldPanel();
    int PlaceLabel(QWidget *Container, const QString &Label, const QString &Hint, int Width);
    void PlaceField(int n, QWidget *Field, QWidget *Outer, bool InPanel, int Width, int Height,
                    int FieldType);
    TFormScrollBox *BuildGroup(QString &Params);
    void PostToForm(unsigned Msg, uintptr_t WParam);
    bool OuterVisible(int APos) const;
    QStringList GroupNamesOf(QWidget *Control, int Type, QList<bool> &States) const;
    void SetContentHeight(int Height);
    void ConnectField(QWidget *Field);
    QString CheckListValue(int APos, bool Expand);
    QString RawValue(int APos, QWidget *Control, bool ParseResult);

    TFormular *fForm;
    QWidget *fContent;
    QGroupBox *fRootCtrl = nullptr;
    QString fTitle;
    int Bottom = 0;
    int ControlCount = 0;
    QStringList ControlRequired;
    QStringList ControlParams;
    QStringList ControlParams2;
    QStringList ControlIDs;
    QList<QWidget *> Controls;
    QList<TOutputSortMode> ControlSort;
    QList<QWidget *> fConnectedControls;
    QList<bool> ControlSetsVis;
    QList<QStringList> ControlVisGroups;
    QList<bool> ControlDuplicate;
    QStringList ControlEmbedParams;
    QStringList ControlNames;
    QStringList ControlSaveKeys;
    QList<TCheckComboData *> fCheckData;
    // Positions with a control of their own, by label ignoring case.
    QMultiHash<QString, int> fByName;
};

} // namespace bvx
