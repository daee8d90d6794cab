// What the phrase editor tells about the item under the mouse: the hand
// cursor over macros, labels and every other tagged item, and a hint naming
// the macro, its code and what it does (for a phrase reference: the phrase).
#include "editors/phrase_frame.h"

#include "foundation/text_shortening.h"
#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macros/macro_options.h"
#include "macros/macro_table.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/nodes.h"
#include "phrasedata/services.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolTip>

namespace bvx
{

namespace
{
// Answers two mouse events of the rich view: a move picks the cursor shape, a tool tip request
// builds the hint. Both turn the viewport point into a document position with ItemPositionAt,
// where -1 stands for nothing there and passes harmlessly through IsTaggedItemAt and ItemHint. The
// hint text is put together from translated HTML formats, so each value is escaped before Filled
// sets it in.
QString Filled(const QString &Format, const QString &Value)
{
    QString s = Format;
    return s.replace(QStringLiteral("%s"), Value);
}
} // namespace

int TPhraseFrame::ItemPositionAt(const QPoint &ViewportPos) const
{
    if (ViewControl->currentIndex() != kRichPage)
        return -1;
    // The hit test wants document coordinates: with the view scrolled down by 300, a mouse at y 10
    // asks for y 310. ExactHit gives -1 beside the text instead of the nearest character.
    const QPoint doc = ViewportPos + QPoint(RichMemo->horizontalScrollBar()->value(),
                                            RichMemo->verticalScrollBar()->value());
    return RichMemo->document()->documentLayout()->hitTest(doc, Qt::ExactHit);
}

bool TPhraseFrame::IsTaggedItemAt(int Position) const
{
    if (Position < 0)
        return false;
    QTextCursor c(RichMemo->document());
    c.setPosition(Position);
    // charFormat() describes the character before the cursor, so the cursor has to step over the
    // one at Position. At the end of the document it can't move, nothing gets selected and the
    // answer is false.
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    if (!c.hasSelection())
        return false;
    const QTextCharFormat f = c.charFormat();
    return !f.stringProperty(richprop::Tag).isEmpty() || f.objectType() == kRichLabelObject;
}

// Empty means no hint. The spans are tried first; a tagged item outside them still gets a hint if
// its tag is a {{...}} reference.
QString TPhraseFrame::ItemHint(int Position)
{
    if (!IsTaggedItemAt(Position))
        return {};
    QString title, macro, comment;
    int row = -1;
    bool found = false;
    for (const TMacroSpan &s : MacroSpans(fDoc)) {
        // Stopping here relies on the spans coming in ascending order of Start. End is exclusive:
        // a span from 5 to 12 covers positions 5 to 11.
        if (s.Start > Position)
            break;
        if (Position >= s.End)
            continue;
        found = true;
        macro = s.Text;
        if (s.IsLocalLabel)
            title = GetVariableNameOption(s.Text);
        break;
    }
    if (!found) {
        // A variable label: its reference.
        QTextCursor c(RichMemo->document());
        c.setPosition(Position + 1);
        const QString tag = c.charFormat().stringProperty(richprop::Tag);
        if (!tag.startsWith(QLatin1String("{{")) || !tag.endsWith(QLatin1String("}}")))
            return {};
        // Drops both pairs of braces: "{{Name}}" has 8 characters, so 4 are taken from index 2,
        // "Name".
        title = tag.mid(2, tag.size() - 4);
        macro = tag;
    } else {
        // Drops "{#" and "}": "{#run x}" has 8 characters, so 5 are taken from index 2, "run x".
        const QString body = macro.size() >= 3 ? macro.mid(2, macro.size() - 3) : QString();
        row = MacroIndexOf(MacroNameOf(body));
        if (title.isEmpty())
            title = MacroNameOf(body);
        // A phrase reference is told by the phrase's description.
        QString ref;
        bool isId = false;
        if ((row == 10 || row == 144) && MacroReference(macro, ref, isId)) {
            TCustomQozData *node = isId ? FindActiveDataByPath(ref) : FindFirstDataByAutotext(ref);
            if (node)
                comment = Filled(TranslateStrOr(3693, "Inserts the phrase \"%s\""),
                                 ShortenText(node->NonEmptyDescription(), 60, 8, 6, u"/\\"));
        }
        // Also reached by a reference whose phrase was not found: it falls back to the general
        // caption of its macro.
        if (comment.isEmpty() && row >= 0 && MacroCaptionIdOf(row) > 0)
            comment = TranslateStr(MacroCaptionIdOf(row));
    }
    QString hint;
    if (!title.isEmpty())
        hint += Filled(TranslateStrOr(2316, "<b>%s</b>"), title.toHtmlEscaped());
    if (!macro.trimmed().isEmpty()) {
        QString code = macro.trimmed();
        // Cut to 95 characters plus the ellipsis, 96 at most. This comes before the escaping,
        // which could otherwise be cut in the middle of an entity.
        if (code.size() > 96)
            code = code.left(95) + QChar(0x2026);
        code.replace(u'|', u' ');
        hint += Filled(TranslateStrOr(2317, "<br><tt>%s</tt>"), code.toHtmlEscaped());
    }
    if (!comment.isEmpty())
        hint += Filled(TranslateStrOr(2318, "<br>%s"), comment.toHtmlEscaped());
    return hint;
}

bool TPhraseFrame::ItemMouseEvent(QObject *Watched, QEvent *Event)
{
    if (Watched != RichMemo->viewport())
        return false;
    if (Event->type() == QEvent::MouseMove) {
        const auto *e = static_cast<QMouseEvent *>(Event);
        const bool hand = IsTaggedItemAt(ItemPositionAt(e->position().toPoint()));
        RichMemo->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::IBeamCursor);
        // The move goes on to the view, which still needs it, for selecting by dragging for
        // example.
        return false;
    }
    if (Event->type() == QEvent::ToolTip) {
        const auto *e = static_cast<QHelpEvent *>(Event);
        const QString hint = ItemHint(ItemPositionAt(e->pos()));
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(e->globalPos(), hint, RichMemo->viewport());
        // Handled even without a hint, so the view shows no tool tip of its own.
        return true;
    }
    return false;
}

} // namespace bvx
