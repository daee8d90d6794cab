#pragma once
// The window of a formatted phrase's run: its document in a formatted-text
// editor above OK, Cancel and Edit. Turned into the phrase preview of the
// main window (PrepareForExec) it stays open without modality and takes
// the phrase's output like any other application.

#include "platform/richtext/rich_document.h"

#include <QDialog>

#include <functional>

class QMenu;
class QPushButton;

namespace bvx
{

class RichTextEdit;

class TRichForm : public QDialog
{
public:
    explicit TRichForm(QWidget *Parent = nullptr);
    ~TRichForm() override;

    // Empties the document, makes it writable, hides Edit and Cancel, puts OK
    // where Cancel was, gives the editor its menu and shows the window in
    // front without modality.
    void PrepareForExec();
    bool ExecMode() const { return fExecMode; }
    // While output into the window is running: OK disabled, closing refused.
    void SetWaitForExecEnd(bool Value);
    bool WaitForExecEnd() const { return fWaitForExecEnd; }
    // The document as plain text and written to a file: plain text for
    // ".txt", else RTF. False when the file cannot be written.
    QString PlainText() const;
    bool SaveToFile(const QString &FileName) const;

    RichDocument Doc;
    RichTextEdit *RichMemo = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *EditBtn = nullptr;
    QMenu *PopupMenu = nullptr;
    // The phrase preview's handlers of OK and of closing (the main window's).
    std::function<void()> OnOK, OnClose;
    // Asks for the file "Save to file" writes (unset: a file dialog).
    std::function<QString()> ChooseSaveFile;

protected:
    void closeEvent(QCloseEvent *E) override;

private:
    void SaveToFileClick();

    bool fExecMode = false;
    bool fWaitForExecEnd = false;
};

} // namespace bvx
