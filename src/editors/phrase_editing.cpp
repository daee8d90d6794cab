// Editing commands of the phrase editor: character styles through the
// document's style sheet and the non-breaking space.
#include "editors/phrase_frame.h"

namespace bvx
{

void TPhraseFrame::ApplyStyleChange(const std::function<void(QTextCharFormat &)> &Change)
{
    if (!DoEnabled() || RichMemo->isReadOnly())
        return;
    QTextCursor c = RichMemo->textCursor();
    const auto styleOf = [](const QTextCharFormat &F) { return RichStylePart(F); };
    if (!c.hasSelection()) {
        // What is typed next takes the changed style.
        QTextCharFormat f = styleOf(RichMemo->currentCharFormat());
        Change(f);
        RichMemo->setCurrentCharFormat(fDoc.ItemFormat(fDoc.FindOrAddTextStyle(f), QString()));
        CheckRichFormat();
        return;
    }
    const int start = c.selectionStart(), end = c.selectionEnd();
    c.beginEditBlock();
    // Each run of the selection keeps its own other attributes.
    for (int pos = start; pos < end;) {
        QTextCursor probe(fDoc.Document());
        probe.setPosition(pos + 1);
        const QTextBlock block = probe.block();
        int runEnd = end;
        QTextCharFormat f;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() <= pos && pos < frag.position() + frag.length()) {
                f = frag.charFormat();
                runEnd = std::min(end, frag.position() + frag.length());
                break;
            }
        }
        if (runEnd <= pos) // a paragraph end
            runEnd = pos + 1;
        if (f.objectType() == 0) {
            QTextCharFormat s = styleOf(f);
            Change(s);
            QTextCharFormat item = fDoc.ItemFormat(fDoc.FindOrAddTextStyle(s),
                                                   f.stringProperty(richprop::Tag),
                                                   f.boolProperty(richprop::Hidden));
            QTextCursor run(fDoc.Document());
            run.setPosition(pos);
            run.setPosition(runEnd, QTextCursor::KeepAnchor);
            run.setCharFormat(item);
        }
        pos = runEnd;
    }
    c.endEditBlock();
    CheckRichFormat();
}

namespace
{
// Every text run of the selection has the attribute (or the caret's style has it).
bool SelectionHas(QTextEdit *Edit, const std::function<bool(const QTextCharFormat &)> &Has)
{
    const QTextCursor c = Edit->textCursor();
    if (!c.hasSelection())
        return Has(Edit->currentCharFormat());
    for (int p = c.selectionStart() + 1; p <= c.selectionEnd(); ++p) {
        QTextCursor probe(Edit->document());
        probe.setPosition(p);
        if (probe.charFormat().objectType() == 0 && !probe.atBlockStart() && !Has(probe.charFormat()))
            return false;
    }
    return true;
}
} // namespace

void TPhraseFrame::ToggleBold()
{
    const auto has = [](const QTextCharFormat &F) { return F.fontWeight() >= QFont::Bold; };
    const bool on = !SelectionHas(RichMemo, has);
    ApplyStyleChange([on](QTextCharFormat &F) { F.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

void TPhraseFrame::ToggleItalic()
{
    const bool on = !SelectionHas(RichMemo, [](const QTextCharFormat &F) { return F.fontItalic(); });
    ApplyStyleChange([on](QTextCharFormat &F) { F.setFontItalic(on); });
}

void TPhraseFrame::ToggleUnderline()
{
    const bool on = !SelectionHas(RichMemo, [](const QTextCharFormat &F) { return F.fontUnderline(); });
    ApplyStyleChange([on](QTextCharFormat &F) { F.setFontUnderline(on); });
}

void TPhraseFrame::ToggleStrikeout()
{
    const bool on = !SelectionHas(RichMemo, [](const QTextCharFormat &F) { return F.fontStrikeOut(); });
    ApplyStyleChange([on](QTextCharFormat &F) { F.setFontStrikeOut(on); });
}

// Subscript and superscript exclude each other: turning one on turns the other off.
void TPhraseFrame::ToggleSubscript()
{
    const bool on = !SelectionHas(RichMemo, [](const QTextCharFormat &F) {
        return F.verticalAlignment() == QTextCharFormat::AlignSubScript;
    });
    ApplyStyleChange([on](QTextCharFormat &F) {
        F.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    });
}

void TPhraseFrame::ToggleSuperscript()
{
    const bool on = !SelectionHas(RichMemo, [](const QTextCharFormat &F) {
        return F.verticalAlignment() == QTextCharFormat::AlignSuperScript;
    });
    ApplyStyleChange([on](QTextCharFormat &F) {
        F.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    });
}

void TPhraseFrame::InsertNBSP()
{
    if (!DoEnabled() || RichMemo->isReadOnly() || fViewMode > 1)
        return;
    RichMemo->textCursor().insertText(QString(QChar(0x00A0)));
}

} // namespace bvx
