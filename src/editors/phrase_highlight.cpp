// The matches of the main window's search in the phrase editor: marked with
// a light yellow background as extra selections of the view, so neither the
// stored document nor its styles change, and marking twice marks nothing more.
#include "editors/phrase_frame.h"

#include <QStackedWidget>
#include <QTimer>

namespace bvx
{

void TPhraseFrame::SetSearchHighlightText(const QString &Text)
{
    if (Text == fHighlightText)
        return;
    fHighlightText = Text;
    UpdateHighligting();
}

void TPhraseFrame::UpdateHighligting()
{
    RemoveHighligting();
    if (fHighlightText.isEmpty() || !curData || ViewControl->currentIndex() != 1)
        return;
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat mark;
    // $80EEFF of the stored colours, with the text in its contrasting colour.
    mark.setBackground(QColor(0xFF, 0xEE, 0x80));
    mark.setForeground(Qt::black);
    QTextDocument *doc = RichMemo->document();
    for (QTextCursor c = doc->find(fHighlightText, 0); !c.isNull() && c.hasSelection();
         c = doc->find(fHighlightText, c))
        marks.append({c, mark});
    RichMemo->setExtraSelections(marks);
}

void TPhraseFrame::RemoveHighligting()
{
    if (!RichMemo->extraSelections().isEmpty())
        RichMemo->setExtraSelections({});
}

int TPhraseFrame::SearchHighlightCount() const
{
    return int(RichMemo->extraSelections().size());
}

} // namespace bvx
