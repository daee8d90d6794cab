#include "platform/richtext/rich_text_edit.h"

namespace bvx
{

RichTextEdit::RichTextEdit(QWidget *Parent) : QTextEdit(Parent)
{
    setAcceptRichText(false);
}

void RichTextEdit::SetRichDocument(RichDocument *Doc)
{
    fRich = Doc;
    if (!Doc)
        return;
    RegisterRichObjectHandlers(Doc->Document());
    setDocument(Doc->Document());
}

void RichTextEdit::SetReadOnlyView(bool On)
{
    setReadOnly(On);
    setTextInteractionFlags(On ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                               : Qt::TextEditorInteraction);
}

} // namespace bvx
