#pragma once
// The text field of the macro dialogs and other editors in which text may
// hold macros: typed or inserted macros are runs of their own format,
// variables labels; "{#" typed is closed with "}" at once, Ctrl shortcuts
// and the right-click menu insert macros, a double click edits the macro
// under the caret. Text is always plain text with every macro as its code.

#include "platform/richtext/rich_document.h"
#include "platform/richtext/rich_text_edit.h"

#include <QCursor>
#include <QFrame>

#include <functional>

class QMimeData;

namespace bvx
{

class TMacroEditFrame;

// The editor inside the field; it hands pastes, drops, keys and hints to it.
class TMacroRichMemo : public RichTextEdit
{
    Q_OBJECT
public:
    explicit TMacroRichMemo(TMacroEditFrame *Owner);

protected:
    void keyPressEvent(QKeyEvent *E) override;
    void mouseDoubleClickEvent(QMouseEvent *E) override;
    // The hand over labels and tagged items; a click on a label selects it whole.
    void mouseMoveEvent(QMouseEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;
    void contextMenuEvent(QContextMenuEvent *E) override;
    void focusInEvent(QFocusEvent *E) override;
    void focusOutEvent(QFocusEvent *E) override;
    void wheelEvent(QWheelEvent *E) override;
    bool canInsertFromMimeData(const QMimeData *Source) const override;
    void insertFromMimeData(const QMimeData *Source) override;
    void dropEvent(QDropEvent *E) override;
    bool event(QEvent *E) override;

private:
    friend class TMacroEditFrame;
    TMacroEditFrame *fOwner;
    bool fHandShown = false;
    QCursor fNormalCursor;
};

// What the macro field needs of the program window; unset, the step is left out.
struct TMacroEditEnvironment {
    // A phrase dragged from the tree: its unique path and description; false
    // when the drop holds none.
    std::function<bool(const QMimeData *Data, QString &UniquePath, QString &Description)> TreeDropNode;
};
TMacroEditEnvironment &MacroEditEnvironment();

// The zoom shared by every multi-line macro and phrase editor, and who keeps
// it when a field changes it (the program's settings).
int &EditorZoom();
std::function<void(int Zoom)> &EditorZoomChanged();

class TMacroEditFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TMacroEditFrame(QWidget *Parent = nullptr);
    ~TMacroEditFrame() override;

    QString Text() const;
    // Replaces the content; fires no change event.
    void SetText(const QString &Value);
    bool SingleLineMode() const { return fSingleLineMode; }
    void SetSingleLineMode(bool Value);
    bool RichMode() const { return fRichMode; }
    void SetRichMode(bool Value) { fRichMode = Value; }
    QString HintText() const { return fHintText; }
    void SetHintText(const QString &Value);
    bool HintMode() const { return fHintMode; }
    void SetHintMode(bool Value);
    int Zoom() const { return fZoom; }
    void SetZoom(int Value);
    void ZoomIn();
    void ZoomOut();
    int AllowedMacroTypes = 207;
    bool AcceptFilesDrop = false;

    // Inserts macro code at the caret: "{{name}}" as a variable label,
    // anything else as a macro run.
    void DoInsertMacroText(const QString &InsertStr);
    void DoPastePlain(const QMimeData *Data);
    // A paste that keeps formatting: RTF outside macros as formatted text,
    // text outside macros, comments and variables with its macro code as
    // runs; inside them only the characters; anything else the editor's own.
    void DoPasteRich(const QMimeData *Data);
    // The content in the program's own formatted form; setting it replaces
    // the content (a read-only field too) without a change event.
    QByteArray RVF();
    void SetRVF(const QByteArray &Value);
    // Deletes the first line.
    void DeleteTopLine();
    // The hint of the item at a document position, "" when it has none.
    QString ItemHintAt(int Position);
    // The item holding the character at a document position: whether it is
    // a variable or macro label, and whether it has a tag at all.
    bool LabelAt(int Position, int *Start = nullptr, int *End = nullptr);
    bool TaggedAt(int Position);

    TMacroRichMemo *Editor() const { return fMemo; }
    RichDocument &Document() { return fDoc; }
    void SetEditorReadOnly(bool On);
    bool EditorReadOnly() const;

    std::function<void(TMacroEditFrame *Sender)> OnChange;
    std::function<void(const QString &VarName, QString &Text)> OnGetVarText;
    std::function<void(const QStringList &Files)> OnFilesDrop;

Q_SIGNALS:
    void Changed();

private:
    friend class TMacroRichMemo;
    void MemoChanged();
    void RecolourMacroAtCaret();
    void CaretMoved();
    bool HandleKey(QKeyEvent *E);
    void InsertMacroByIndex(int Row);
    void EditAtCaret();
    void InsertPlain(const QString &Text);
    void SetPlainContent(const QString &S);
    void UpdateHint();
    void ReplaceDocument(const std::function<void()> &Fill);
    void HandleDrop(const QMimeData *Data, bool &Handled);
    void SyncCaret();
    void ShowCaret();

    RichDocument fDoc;
    TMacroRichMemo *fMemo;
    bool fSingleLineMode = false;
    bool fRichMode = false;
    bool fHintMode = false;
    QString fHintText;
    bool fInMacro = false, fInComment = false, fInVariable = false;
    int fSkipTextChange = 0;
    int fZoom = 0;
    bool fSkipZoom = false;
};

// Masks the secret values of a macro text ("-pass", "-apikey", "Password=" of
// "-connectionstring") for hints and logs; the macro itself stays as it is.
QString MaskMacroSecrets(const QString &MacroText);

} // namespace bvx
