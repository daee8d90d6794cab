#pragma once
// The field controls of the fill-in form that carry more than a plain
// widget: edits that filter pasted text, the date field with its output
// format, the framed group of check boxes and the grid of cells.

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace bvx
{

// Joins the non-empty values: Sep between them, LastSep before the last.
QString JoinFormValues(const QStringList &Values, const QString &Sep, const QString &LastSep);

class TFormEditEx : public QLineEdit
{
    Q_OBJECT
public:
    explicit TFormEditEx(QWidget *Parent = nullptr);
    QString ReqType() const { return fReqType; }
    void SetReqType(const QString &Value) { fReqType = Value; }
    // Reduces text pasted at once to what the required type accepts.
    void DoChanged();
    QString HelpKeyword;

private:
    QString fReqType = QStringLiteral("utNone");
    int LastLength = 0;
    bool fInChange = false;
};

class TFormMemoEx : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TFormMemoEx(QWidget *Parent = nullptr);
    QString ReqType() const { return fReqType; }
    void SetReqType(const QString &Value) { fReqType = Value; }
    void DoChanged();
    QString HelpKeyword;

protected:
    // Tab moves on to the next field; Ctrl+Enter belongs to the window.
    void keyPressEvent(QKeyEvent *Event) override;

private:
    QString fReqType = QStringLiteral("utNone");
    int LastLength = 0;
    bool fInChange = false;
};

class TFormDateTimePickerEx : public QDateEdit
{
    Q_OBJECT
public:
    explicit TFormDateTimePickerEx(QWidget *Parent = nullptr);
    QString OutputFormat() const { return fOutFormat; }
    void SetOutputFormat(const QString &Value) { fOutFormat = Value; }

private:
    QString fOutFormat;
};

// A slider with its minimum and maximum written below it.
class TFormSlider : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSlider(QWidget *Parent = nullptr);
    QSlider *Bar;
    QLabel *MinLabel;
    QLabel *MaxLabel;
    void SetRange(int Min, int Max);

protected:
    void resizeEvent(QResizeEvent *Event) override;
};

class TCheckGroup : public QGroupBox
{
    Q_OBJECT
public:
    TCheckGroup(QWidget *AOwner, const QString &AItems, const QString &AVals, const QString &AUCVals,
                const QString &AEnum, const QString &ALastEnum, int ASortMode, int RightOffset,
                bool Horizontal);
    QString GetValue(bool ParseResult) const;
    QCheckBox *Items(int Index) const { return Ctrls.value(Index); }
    int ItemCount() const { return int(Ctrls.size()); }
    std::function<void()> OnChange;

private:
    int SortMode;
    QString Enum, LastEnum, Vals, UCVals;
    QList<QCheckBox *> Ctrls;
};

class TFormGrid : public QWidget
{
    Q_OBJECT
public:
    TFormGrid(QWidget *AOwner, int ControlType, const QString &AItems, const QString &ARows,
              const QString &AVals, const QString &AUCVals, const QString &ARowVals,
              const QString &ARowEmptyVals, const QString &AEnum, const QString &ALastEnum,
              const QString &ARowEnum);
    QString GetValue(bool ParseResult) const;
    // The control of a cell (nil for an empty cell).
    QWidget *Cell(int Row, int Column) const;
    std::function<void()> OnChange;

private:
    QString Enum, LastEnum, RowEnum, Vals, UCVals, RowVals, RowEmptyVals;
    QList<QList<QWidget *>> Ctrls;
};

} // namespace bvx
