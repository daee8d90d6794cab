#pragma once
// The view of a formatted document: a QTextEdit that draws labels as boxes,
// takes pictures only from the document, and can be switched read-only.

#include "platform/richtext/rich_document.h"

#include <QTextEdit>

namespace bvx
{

class RichTextEdit : public QTextEdit
{
public:
    explicit RichTextEdit(QWidget *Parent = nullptr);
    // Shows Doc (not owned; it must outlive the view or be replaced first).
    void SetRichDocument(RichDocument *Doc);
    RichDocument *Rich() const { return fRich; }
    void SetReadOnlyView(bool On);

private:
    RichDocument *fRich = nullptr;
};

} // namespace bvx
