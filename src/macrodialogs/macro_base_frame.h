#pragma once
// The base of every macro parameter frame: a panel of controls that turns a
// macro's parameter text into controls and back, placed by the host dialog.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace bvx
{
class TStdSpinEdit;
}

namespace bvx
{

enum class TMacroButton { mcbOK, mcbCancel };
enum class TFormBorderStyle { bsSizeable, bsDialog };

class TMacroBaseFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TMacroBaseFrame(QWidget *Parent = nullptr);

    bool IsReadOnly() const { return fReadOnly; }
    void SetIsReadOnly(bool Value);
    bool OuterEmbedMode() const { return fOuterEmbedMode; }
    int PixelsPerInch() const;
    // Design pixels at 96 dots per inch, in this frame's pixels.
    int S(int Pixels) const;

    // Set by the host.
    std::function<void()> OnParamsChange;
    std::function<void(TMacroButton Button, bool Enabled)> ButtonCallback;
    std::function<void(int NewHeight)> SizeCallback;
    std::function<QString()> GetEmbedCallback;

    virtual void UpdateUI() {}
    // Resets every owned control: editor fields, edits, check boxes, and the
    // same inside panels and group boxes.
    virtual void Clear();
    virtual QString GetParameters() = 0;
    virtual void SetParameters(const QString &Value);
    virtual void SetOuterEmbedMode(bool Value) { fOuterEmbedMode = Value; }
    virtual void FocusFirstControl();
    virtual QString GetAutoVarName() { return {}; }
    virtual int GetCurMacroIndex(int DefIndex) { return DefIndex; }
    virtual void SetCurMacroIndex(int) {}
    virtual TFormBorderStyle GetMacroFormBorderStyle() { return TFormBorderStyle::bsSizeable; }
    // The frame takes the offered size; true when the host adopts the size
    // given back.
    virtual bool ResizeUI(int &NewWidth, int &NewHeight);
    virtual QWidget *GetAdditionalBottomLeftControl() { return nullptr; }
    virtual bool CanResizeVertically() { return true; }
    virtual bool CanResizeHorizontally() { return true; }
    virtual void ProcKeyDown(int, Qt::KeyboardModifiers) {}
    virtual void ProcMouseActivate(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint &) {}

protected:
    void DoParamsChange();
    // A label with its translated text, named Name.
    QLabel *MakeLabel(const char *Name, int TextId, const QString &Default,
                      QWidget *Parent = nullptr);

private:
    bool fReadOnly = false;
    bool fOuterEmbedMode = false;
};

// The macro menu of a plain edit field of a frame: a right click opens the
// macro menu (text functions, phrase references, interpreter and form-field
// macros, without a parameter dialog) at the pointer, and a chosen macro goes
// in at the caret, the caret behind it.
void InstallEditMacroMenu(QLineEdit *Edit);
// The menu at ScreenPos for Edit; false when nothing was chosen.
bool EditContextMacroPopup(QLineEdit *Edit, const QPoint &ScreenPos);

// The translated text Id, or Default when the language data lacks it.
QString MacroText(int Id, const QString &Default = QString());
// The themed icon NameFmt ("BUTTON_ICON_%s18") on a button at its screen's
// resolution; the button keeps its text glyph when the icon is missing.
void SetButtonGlyph(QAbstractButton *Button, const QString &NameFmt);
// The translated caption of a macro row, or its macro name with a capital
// first letter when the language data has none.
QString MacroCaption(int Row);
// A spin edit named Name from Min to Max, at Default, sized for a row of
// controls placed by hand.
TStdSpinEdit *RangeSpin(QWidget *Parent, const char *Name, int Min, int Max, int Default);

} // namespace bvx
