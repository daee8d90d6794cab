#pragma once
// The options of generating one text field of items from another: the
// first or last characters of the source field, placed before, after or
// instead of the target's content, with a preview on a sample text.

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace bvx
{

class TGenAtextDlg : public QDialog
{
    Q_OBJECT
public:
    // The fields by number: 0 description, 1 phrase text, 2 autotext.
    enum { gfDescription = 0, gfPhraseText = 1, gfAutotext = 2 };
    // Whether a source field may be offered (Context, Field, SkipCol).
    using TFieldVisible = std::function<bool(void *Context, int Field, int SkipCol)>;

    explicit TGenAtextDlg(QWidget *Parent = nullptr);
    // Prepares the dialog for generating field AMode: the caption, the
    // sources (the fields 0 and 1 other than AMode that Visible allows; the
    // choice shows for autotexts only) and the placement group (hidden for
    // autotexts, else "Replace existing content").
    void SetMode(int AMode, int SkipCol = -1, const TFieldVisible &Visible = {}, void *Context = nullptr);
    static QString FieldName(int Field);
    // The count when "first" ("last") is chosen, else 0.
    int FirstChars() const;
    int LastChars() const;
    // The chosen source field; -1: none.
    int Source() const;
    // 0 each word, 1 the whole text.
    int WordMode() const;
    // 0 before the existing content, 1 appended, 2 replacing it.
    int Placement() const;
    // The generated text of the sample, as the preview shows it.
    QString PreviewText() const;

    // Set by the caller: the description of the item the command runs on.
    QString CurrentDescription;

    QLabel *GenLbl = nullptr, *StrLbl1 = nullptr, *SampleLbl = nullptr, *PhraseLbl = nullptr,
           *GenATextLbl = nullptr, *AtextLbl = nullptr;
    QComboBox *PosCombo = nullptr, *ModeCombo = nullptr, *SourceCombo = nullptr;
    QSpinBox *CountEdit = nullptr;
    QGroupBox *ModeGroup = nullptr, *PreviewGroup = nullptr;
    QButtonGroup *ModeButtons = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void UpdatePreview();
    void UpdateLabels();
    int fMode = gfAutotext;
};

} // namespace bvx
