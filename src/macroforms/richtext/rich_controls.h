#pragma once
// The input controls a formatted phrase can hold where they stand in its
// text (an input field, a multi-line field, a drop-down, a calendar and a
// check box), shown live by the phrase views; each reports a press on its
// frame. And the small routines that find embedded controls in a document.

#include "platform/richtext/rich_text_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <functional>

namespace bvx
{

using TNCClickEvent = std::function<void(QWidget *Sender)>;

// A left press on W's frame (OnFrame) goes to Event and is not handled
// further; true when it was such a press.
bool TakeNonClientPress(QWidget *W, QMouseEvent *E, bool OnFrame, const TNCClickEvent &Event);

// A TBase control that reports presses on its frame, outside its client
// area, through OnNCClick.
template <class TBase> class TFrameClickControl : public TBase
{
public:
    using TBase::TBase;
    TNCClickEvent OnNCClick;
    // Whether P (widget coordinates) lies on the frame, outside the client area.
    virtual bool IsNonClientPoint(const QPoint &P) const = 0;

protected:
    void mousePressEvent(QMouseEvent *E) override
    {
        if (!TakeNonClientPress(this, E, IsNonClientPoint(E->position().toPoint()), OnNCClick))
            TBase::mousePressEvent(E);
    }
};

class TEditEx : public TFrameClickControl<QLineEdit>
{
public:
    using TFrameClickControl::TFrameClickControl;
    // Outside the text area.
    bool IsNonClientPoint(const QPoint &P) const override;
};

class TMemoEx : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;
    TNCClickEvent OnNCClick;

protected:
    // Presses on the text reach the viewport; those on the control itself
    // are on its frame.
    bool event(QEvent *E) override;
};

class TComboBoxEx : public TFrameClickControl<QComboBox>
{
public:
    using TFrameClickControl::TFrameClickControl;
    bool IsNonClientPoint(const QPoint &P) const override;
};

class TDateTimePickerEx : public TFrameClickControl<QDateEdit>
{
public:
    explicit TDateTimePickerEx(QWidget *Parent = nullptr);
    bool IsNonClientPoint(const QPoint &P) const override;
};

// Makes the control classes known to the phrase views (once; later calls do
// nothing). Runs before the first phrase is shown.
void RegisterRichTextClasses();

// The tag of the control item that holds Control, searched in item order with
// tables included; empty when none.
void GetControlTag(RichTextEdit *Edit, QWidget *Control, QString &Tag);
// Sets that item's tag; true when found.
bool SetControlTag(RichTextEdit *Edit, QWidget *Control, const QString &Tag);
// Whether the document (tables included) holds an embedded control.
bool HasControlItems(const QTextDocument *Doc);
// Calls Callback for every item that is not a table, in order, descending into
// tables, with the item's number in its own item list; stops as soon as the
// callback sets Continue to false.
using TRichItemVisit = std::function<void(const TRichItem &Item, int ItemNo, bool &Continue)>;
void ForEachItem(const QTextDocument *Doc, bool &Continue, const TRichItemVisit &Callback);
// Gives the focus to the first control (top level only) that takes the focus.
void FocusFirstControl(RichTextEdit *Edit);

} // namespace bvx
