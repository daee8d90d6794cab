// Colours in the phrase editor: macro runs by their macro and the colour
// mode, variable labels by their variable.
#include "editors/phrase_frame.h"

#include "macroforms/richtext/macro_items.h"
#include "macroforms/richtext/macro_runs.h"
#include "macros/macro_state.h"
#include "macros/macro_table.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QTextBlock>

#include <vector>

namespace bvx
{

namespace
{
// The stretch a run item belongs to: every line inserted in one call shares
// the number after "[MACRO]1" and the last-line flag.
QString StretchOf(const QString &Tag)
{
    return Tag.mid(MacroTagPrefix().size() + 2);
}

struct TRecolor {
    int Position = 0, Length = 0;
    int StyleNo = 0;
    QString Tag;
};

// Walks one document data (the top level or a cell, each on its own
// colour stack) and notes the new style of every run item.
void CollectRecolors(RichDocument &Doc, const TRichItemList &Items, std::vector<TRecolor> &Out)
{
    std::vector<quint32> stack;
    QString stretch;
    bool haveColor = false;
    quint32 color = kRichNoColor;
    for (const TRichItem &item : Items) {
        if (item.Kind == TRichItemKind::Table) {
            ForEachRichCell({item}, [&](const QTextTableCell &Cell) {
                CollectRecolors(Doc, RichCellItems(Cell), Out);
            });
            continue;
        }
        if (item.Kind != TRichItemKind::Text || !IsMacroRunItem(item))
            continue;
        const QString s = StretchOf(item.Tag);
        if (s != stretch) {
            // The colour of a stretch is decided by its first item.
            stretch = s;
            if (item.Text.startsWith(QLatin1String("{#"))) {
                color = GetMacroHighlightColor(item.Text);
                stack.push_back(color);
                haveColor = true;
            } else {
                // The enclosing macro goes on after a nested one.
                if (!stack.empty())
                    stack.pop_back();
                haveColor = !stack.empty();
                if (haveColor)
                    color = stack.back();
            }
        }
        if (!haveColor)
            continue;
        Out.push_back({item.Position, item.Length, GetMacroTextStyleNo(Doc, color, item.StyleNo), item.Tag});
    }
}
} // namespace

void TPhraseFrame::RecolorMacros()
{
    if (!curData)
        return;
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        TFlagScope skip(SkipTextChange);
        TFlagScope skipStyle(SkipStyleChange);
        RichMemo->setUpdatesEnabled(false);
        // The styles are read from the items as they stand before any change.
        std::vector<TRecolor> changes;
        CollectRecolors(fDoc, RichItems(fDoc.Document()), changes);
        const bool modified = fDoc.Document()->isModified();
        QTextCursor c(fDoc.Document());
        c.beginEditBlock();
        for (const TRecolor &r : changes) {
            c.setPosition(r.Position);
            c.setPosition(r.Position + r.Length, QTextCursor::KeepAnchor);
            c.setCharFormat(fDoc.ItemFormat(r.StyleNo, r.Tag));
        }
        c.endEditBlock();
        // Colours are how the content is shown, not an edit of it.
        fDoc.Document()->setModified(modified);
        RichMemo->setUpdatesEnabled(true);
    }
    if (gui)
        QGuiApplication::restoreOverrideCursor();
}

void TPhraseFrame::RecolorTypedMacro()
{
    if (SkipTextChange || EditDisabled || !curData || ViewControl->currentIndex() != 1)
        return;
    const QTextCursor caret = RichMemo->textCursor();
    if (caret.hasSelection())
        return;
    // The run holding the character before the caret, when it starts a macro.
    const QTextBlock block = RichMemo->document()->findBlock(caret.position());
    const int pos = caret.position() - (caret.atBlockStart() ? 0 : 1);
    QTextFragment item;
    QTextBlock::iterator it = block.begin();
    for (; !it.atEnd(); ++it)
        if (it.fragment().contains(pos)) {
            item = it.fragment();
            break;
        }
    if (!item.isValid())
        return;
    const QTextCharFormat old = item.charFormat();
    const QString tag = old.stringProperty(richprop::Tag);
    if (!IsMacroRunTag(tag) || !item.text().startsWith(QLatin1String("{#")))
        return;
    const quint32 color = GetMacroHighlightColor(item.text());
    if (color == kRichNoColor || (old.hasProperty(QTextFormat::BackgroundBrush) &&
                                  old.background().color() == RichColor(color)))
        return;
    const int oldStyle = old.intProperty(richprop::TextStyle);
    const QTextCharFormat now = fDoc.ItemFormat(GetMacroTextStyleNo(fDoc, color, oldStyle), tag);
    // The run and the rest of its macro in the same style go along.
    int end = item.position() + item.length();
    for (++it; !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.intProperty(richprop::TextStyle) != oldStyle || f.stringProperty(richprop::Tag) != tag)
            break;
        end = it.fragment().position() + it.fragment().length();
    }
    TFlagScope skip(SkipTextChange);
    QTextCursor c(RichMemo->document());
    // One undo step with the key that changed the name.
    c.joinPreviousEditBlock();
    c.setPosition(item.position());
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.setCharFormat(now);
    c.endEditBlock();
}

void TPhraseFrame::RefreshVariableLabels()
{
    if (!curData)
        return;
    struct TLabel {
        int Position = 0;
        QString Tag;
        bool Exists = false;
    };
    std::vector<TLabel> labels;
    const TEditedContext context(curData);
    ForEachRichItem(fDoc.Document(), [&](const TRichItem &Item) {
        if (Item.Kind != TRichItemKind::Label || Item.StyleNo != rvsMacroLabel || Item.Tag.size() < 4)
            return;
        labels.push_back({Item.Position, Item.Tag, FindMacroVariable(Item.Tag.mid(2, Item.Tag.size() - 4))});
    });
    if (labels.empty())
        return;
    TFlagScope skip(SkipTextChange);
    RichMemo->setUpdatesEnabled(false);
    const bool modified = fDoc.Document()->isModified();
    QTextCursor c(fDoc.Document());
    c.beginEditBlock();
    // From the end, so that replaced labels move no position still to come.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        c.setPosition(it->Position);
        c.setPosition(it->Position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f = c.charFormat();
        if (it->Exists) {
            const QString name = it->Tag.mid(2, it->Tag.size() - 4);
            f.setBackground(RichColor(VariableMacroColor(name)));
            c.setCharFormat(f);
        } else {
            // Without its variable the label is only what it was written as,
            // in the text style around it.
            QTextCharFormat part = RichStylePart(f);
            part.clearBackground();
            c.insertText(it->Tag, fDoc.ItemFormat(fDoc.FindOrAddTextStyle(part), QString()));
        }
    }
    c.endEditBlock();
    fDoc.Document()->setModified(modified);
    RichMemo->setUpdatesEnabled(true);
}

void TPhraseFrame::RepaintTokens()
{
    if (!curData)
        return;
    {
        TFlagScope skip(SkipTextChange);
        const bool modified = fDoc.Document()->isModified();
        const TEditedContext context(curData);
        ConvertMacroItemsInEditor(fDoc);
        fDoc.Document()->setModified(modified);
    }
    RefreshVariableLabels();
}

} // namespace bvx
