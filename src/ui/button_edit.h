#pragma once
// A one-line value field with small icon buttons inside its right end. The
// value is edited in a plain line edit or, out of simple mode, in the macro
// editor that the macro-dialog code supplies through MacroEditorFactory(); one
// border is painted round both.

#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QToolButton;

namespace bvx
{

// The macro editor of a button edit: a widget plus access to its text.
struct TButtonEditMacroEditor {
    QWidget *Widget = nullptr;
    std::function<QString()> Text;
    std::function<void(const QString &)> SetText;
    // The grey text the editor shows in place of an empty value (it reads as empty).
    std::function<void(const QString &)> SetHint;
    // A single-line editor gives its buttons the full height.
    bool SingleLineMode = true;
};
using TButtonEditMacroEditorFactory = std::function<TButtonEditMacroEditor(QWidget *Parent)>;
// Installed by the macro dialogs; unset, a single-line plain-text editor stands in.
TButtonEditMacroEditorFactory &MacroEditorFactory();

class TButtonEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TButtonEdit(QWidget *Parent = nullptr);
    ~TButtonEdit() override;

    // Appends a button made elsewhere; the edit becomes its parent.
    void AddButton(QToolButton *AButton);
    // A new 20 x 20 button with the resource icon ImgId (drawn for the next
    // lower density when Smaller) and the click handler.
    QToolButton *AddButton(const QString &ImgId, bool Smaller, std::function<void()> BtnOnClick);
    // Detaches every button; those the edit made are freed.
    void Clear();
    int ButtonCount() const { return int(fButtons.size()); }
    // Throws ERangeError for an index outside the buttons.
    QToolButton *Buttons(int Index) const;
    bool ButtonVisible(int Index) const;
    void SetButtonVisible(int Index, bool Value);

    bool SimpleEditorMode() const { return fSimpleEditorMode; }
    void SetSimpleEditorMode(bool Value);
    QString Value() const;
    void SetValue(const QString &Value);
    // The grey hint shown in the field the user sees while its value is empty.
    void SetHintText(const QString &Hint);
    void FocusEditor();
    QLineEdit *SimpleEditor() const { return fSimpleEditor; }
    QWidget *MacroEditor() const { return fMacro.Widget; }
    // The pixels per inch a button's glyph is drawn for: the screen's real
    // density (Qt keeps the logical DPI at 96 on a scaled screen, so the
    // device pixel ratio counts too), the next lower standard step when Smaller.
    static int GlyphDensity(double LogicalDpi, double DevicePixelRatio, bool Smaller);
    // Border width: 2 on a scaled screen of two or more, else 1.
    int BorderWidth() const;
    void UpdateUI();

protected:
    void paintEvent(QPaintEvent *E) override;
    void resizeEvent(QResizeEvent *E) override;

private:
    int DensityOf(bool Smaller) const;
    void RelayButtons();

    TButtonEditMacroEditor fMacro;
    QLineEdit *fSimpleEditor;
    std::vector<QToolButton *> fButtons;
    std::vector<bool> fOwned;
    bool fSimpleEditorMode = false;
};

} // namespace bvx
