#pragma once
// The view of a formatted document: a QTextEdit that draws labels as boxes,
// takes pictures only from the document, shows embedded controls as live
// widgets where they stand in the text, and can be switched read-only.

#include "platform/richtext/rich_document.h"

#include <QHash>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <vector>

namespace bvx
{

// The stored properties of an embedded control: "Name=Value" lines; a value's
// line breaks and backslashes are written as "\n" and "\\".
using TRichControlProps = QHash<QString, QString>;
TRichControlProps ParseRichControlProps(const QString &Text);
QString RichControlPropsText(const TRichControlProps &Props);

// The widget classes control items are shown with, by the class name the item
// stores. A class nobody registered shows as an empty frame.
using TRichControlFactory =
    std::function<QWidget *(const TRichControlProps &Props, QWidget *Parent)>;
void RegisterRichControlClass(const QString &ClassName, TRichControlFactory Factory);
bool RichControlClassRegistered(const QString &ClassName);

class RichTextEdit : public QTextEdit
{
public:
    explicit RichTextEdit(QWidget *Parent = nullptr);
    ~RichTextEdit() override;
    // Shows Doc (not owned; it must outlive the view or be replaced first).
    void SetRichDocument(RichDocument *Doc);
    RichDocument *Rich() const { return fRich; }
    void SetReadOnlyView(bool On);

    // The live controls of the shown document's control items, in document
    // order (table cells included).
    QList<QWidget *> Controls();
    // The live control of the control item at Pos; nil when none.
    QWidget *ControlAt(int Pos);
    // The document position of a live control's item; -1 when it has none.
    int ControlPosition(const QWidget *Control);
    // Brings the live controls in line with the document at once (they
    // follow by themselves after the next event-loop turn).
    void SyncControls();

protected:
    void resizeEvent(QResizeEvent *E) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    friend class RichControlHandler;
    struct TLiveControl {
        QTextCursor At; // moves with edits before the item
        QString Class;
        QString Props;
        QPointer<QWidget> Widget;
    };
    void QueueSync();
    void QueuePlace();
    void PlaceControls();
    QSizeF ControlSize(int Pos, const QTextCharFormat &Format);

    RichDocument *fRich = nullptr;
    std::vector<TLiveControl> fControls;
    QList<QMetaObject::Connection> fDocConnections;
    bool fSyncQueued = false;
    bool fPlaceQueued = false;
};

} // namespace bvx
