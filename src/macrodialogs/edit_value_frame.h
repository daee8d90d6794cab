#pragma once
// A one-line value that may hold macros, with a button for the inner-macro
// menu; the menu's first entry edits the value on several lines.

#include <QDialog>
#include <QFrame>

#include <functional>

class QToolButton;

namespace bvx
{

class TMacroEditFrame;

class TEditValueFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TEditValueFrame(QWidget *Parent = nullptr);
    QString Value() const;
    void SetValue(const QString &Value);
    TMacroEditFrame *MacroEditor() const { return fEditor; }
    QToolButton *EditDefBtn() const { return fButton; }
    // Fired on every change of the text.
    std::function<void()> OnChange;
    // Opens the multi-line value dialog (the menu's first entry).
    void EditInDialog();

private:
    void EditDefBtnClick();
    TMacroEditFrame *fEditor;
    QToolButton *fButton;
    QString fValue;
};

// The dialog in which a value is written on several lines.
class TEditMacroValueDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TEditMacroValueDlg(QWidget *Parent = nullptr);
    TMacroEditFrame *MacroEditor = nullptr;
};

} // namespace bvx
