// Typing aids of the phrase editor: a typed macro opening "{#" gets its
// closing brace, a gendered pronoun or article just typed is offered in a
// gender-neutral form, and copied text holds variables and local macros as
// the code they stand for.
#include "editors/phrase_frame.h"

#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/rich_conversions.h"
#include "foundation/text_chars.h"
#include "macros/macro_syntax.h"
#include "phrasedata/services.h"
#include "ui/language.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QMimeData>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace bvx
{

namespace
{
// Reacts to keys, copying and mouse clicks in the rich editor. After a printable key the code
// first tries to complete a macro opening, and only if that did nothing recolours macros and looks
// at the word before the caret. ShowGenderSuggestion stores the word's row, length and case; a
// click or the execute key then replaces that many characters, so the stored values hold only
// while the caret stays where it was, and GenderSuggestionKey hides the popup on other keys.
// TypingText gives the English text when no translation is found or Id is not positive.
QString TypingText(int Id, const char *English)
{
    const QString s = Id > 0 ? TranslateStr(Id) : QString();
    return s.isEmpty() ? QString::fromUtf8(English) : s;
}

// The program's execute key (a Windows key code) as a key of the editor.
int ExecQtKey(int Vk)
{
    // Any other code, including the 9 that callers pass when ExecKey is unset, gives Tab.
    switch (Vk) {
    case 13: return Qt::Key_Return;
    case 16: return Qt::Key_Shift;
    case 17: return Qt::Key_Control;
    case 18: return Qt::Key_Alt;
    case 32: return Qt::Key_Space;
    default: return Qt::Key_Tab;
    }
}
} // namespace

// The order of rows matters, because the search takes the first match: "ihr" stands in three rows
// and is taken as the feminine of "ihn", and "her" goes with "his", not "him".
const std::array<TPhraseFrame::TGenderWords, 18> &TPhraseFrame::GenderWords()
{
    // Masculine, feminine, neutral; an empty cell matches nothing.
    static const std::array<TGenderWords, 18> rows = {{
        {u"er", u"sie", u"es"},
        {u"ihn", u"ihr", u""},
        {u"ihm", u"ihr", u""},
        {u"sein", u"ihr", u""},
        {u"seine", u"ihre", u""},
        {u"seiner", u"ihrer", u""},
        {u"seines", u"ihres", u""},
        {u"seinem", u"ihrem", u""},
        {u"der", u"die", u"das"},
        {u"dessen", u"deren", u""},
        {u"welchem", u"welcher", u"welches"},
        {u"derjenige", u"diejenige", u"dasjenige"},
        {u"desjenigen", u"derjenigen", u""},
        {u"demjenigen", u"derjenigen", u""},
        {u"denjenigen", u"diejenigen", u""},
        {u"he", u"she", u"it"},
        {u"his", u"her", u"its"},
        {u"him", u"her", u"it"},
    }};
    return rows;
}

// Returns the row, or -1 with Neutral left as it was. Whole words are compared without regard to
// case, and Neutral tells whether the match was the third cell.
int TPhraseFrame::FindGenderRow(const QString &Word, bool &Neutral)
{
    const auto &rows = GenderWords();
    for (int r = 0; r < int(rows.size()); ++r) {
        const TGenderWords &w = rows[size_t(r)];
        for (QStringView cell : {w.Masculine, w.Feminine})
            if (!cell.isEmpty() && Word.compare(cell, Qt::CaseInsensitive) == 0) {
                Neutral = false;
                return r;
            }
        if (!w.Neutral.isEmpty() && Word.compare(w.Neutral, Qt::CaseInsensitive) == 0) {
            Neutral = true;
            return r;
        }
    }
    return -1;
}

// For the row of "he", without Upper, the result is {#mtgenderswitch she|he -variablename he/she};
// with Neutral it is {#mtgenderswitch she|he|it -variablename he/she/it}. A row outside the table
// gives an empty string.
QString TPhraseFrame::GenderSwitchMacro(int Row, bool Neutral, bool Upper)
{
    if (Row < 0 || Row >= int(GenderWords().size()))
        return {};
    const TGenderWords &w = GenderWords()[size_t(Row)];
    const auto join = [&](std::initializer_list<QStringView> Forms, QChar Sep) {
        QStringList parts;
        for (QStringView f : Forms)
            if (!f.isEmpty())
                parts << UpperFirstChar(f, Upper);
        return parts.join(Sep);
    };
    const QStringView neutral = Neutral ? w.Neutral : QStringView();
    return QStringLiteral("{#mtgenderswitch ") + join({w.Feminine, w.Masculine, neutral}, u'|') +
           QStringLiteral(" -variablename ") + join({w.Masculine, w.Feminine, neutral}, u'/') + u'}';
}

// The one-entry suggestion under the caret: it never takes the keyboard
// from the editor, which passes it the keys that concern it.
class TGenderSuggestionPopup : public QFrame
{
public:
    explicit TGenderSuggestionPopup(QWidget *Parent) : QFrame(Parent, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("SuggPopup"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameShape(QFrame::Box);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(6, 3, 6, 3);
        Entry = new QLabel(this);
        Entry->setObjectName(QStringLiteral("GenderSuggestionItem"));
        Hint = new QLabel(this);
        Hint->setEnabled(false);
        l->addWidget(Entry);
        l->addWidget(Hint);
    }
    QLabel *Entry, *Hint;
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent *E) override
    {
        E->accept();
        if (OnClick)
            OnClick();
    }
};

QMimeData *TPhraseRichEdit::createMimeDataFromSelection() const
{
    // A null result from OnCopy, as with no selection, falls through to the standard data.
    if (OnCopy)
        if (QMimeData *data = OnCopy())
            return data;
    return RichTextEdit::createMimeDataFromSelection();
}

void TPhraseFrame::CreateTypingAids()
{
    // The cursor and hint of the item under the mouse.
    RichMemo->viewport()->setMouseTracking(true);
    RichMemo->viewport()->installEventFilter(this);
    RichMemo->AfterKey = [this](QKeyEvent *E) {
        const bool deleted = E->key() == Qt::Key_Backspace || E->key() == Qt::Key_Delete;
        // Deleting yields no printable text and would leave at the test below, so its recolouring
        // has to happen here.
        if (deleted && !(E->modifiers() & Qt::ControlModifier))
            RecolorTypedMacro();
        if (E->text().isEmpty() || !E->text().at(0).isPrint())
            return;
        // After a completion the caret stands inside a new macro, where no word is to be looked
        // up.
        if (CompleteMacroOpening())
            return;
        RecolorTypedMacro();
        if (RichMemo->textCursor().hasSelection())
            return;
        // The word just typed, back to the last blank of its paragraph.
        const QTextCursor c = RichMemo->textCursor();
        ShowGenderSuggestion(c.block().text().left(c.positionInBlock()));
    };
    RichMemo->OnCopy = [this]() -> QMimeData * {
        const QTextCursor sel = RichMemo->textCursor();
        if (!sel.hasSelection())
            return nullptr;
        // The selection written as the phrase's text (labels as their code)
        // and as RTF.
        const QTextCursor saved = fDoc.Caret();
        // Both writers are given only fDoc, so its caret is lent the selection and must be put
        // back afterwards, or the document's caret would stay moved.
        fDoc.Caret() = sel;
        auto *data = new QMimeData;
        data->setText(GetRichViewTextOnly(fDoc));
        const QByteArray rtf = GetSelectionRTF(fDoc);
        fDoc.Caret() = saved;
        if (!rtf.isEmpty())
            data->setData(QStringLiteral("text/rtf"), rtf);
        return data;
    };
}

bool TPhraseFrame::CompleteMacroOpening()
{
    if (EditDisabled || SkipTextChange || ViewControl->currentIndex() != kRichPage)
        return false;
    QTextCursor c = RichMemo->textCursor();
    if (c.hasSelection() || c.charFormat().boolProperty(richprop::Hidden))
        return false;
    const QString text = RichMemo->document()->toPlainText();
    const int pos = c.position();
    if (pos < 2 || QStringView(text).mid(pos - 2, 2) != u"{#")
        return false;
    // "\\\{#" is a brace written as text.
    if (pos >= 5 && QStringView(text).mid(pos - 5, 3) == u"\\\\\\")
        return false;
    // Depth 1 stands for the brace just typed; if its close is already there, a second one would
    // unbalance the text.
    int depth = 1;
    if (FindMacroClose(text, pos - 1, depth) > 0)
        return false;
    // The typed "{#" is selected and replaced as a whole by "{#}". In "ab{#" the caret is at 4,
    // characters 2 to 4 are replaced, and the caret returns to 4, before the closing brace.
    c.setPosition(pos - 2);
    c.setPosition(pos, QTextCursor::KeepAnchor);
    RichMemo->setTextCursor(c);
    DoInsertMacroText(QStringLiteral("{#}"));
    // The caret between "{#" and "}": what is typed now is the macro.
    QTextCursor inside = RichMemo->textCursor();
    inside.setPosition(pos);
    RichMemo->setTextCursor(inside);
    return true;
}

bool TPhraseFrame::CleanupFromTemplate()
{
    bool removed = false;
    {
        // SkipTextChange is held for this block alone, so the single RichMemoChange after it runs
        // with the flag released. The edit block makes all removals one undo step.
        TFlagScope skip(SkipTextChange);
        QTextCursor edit(RichMemo->document());
        edit.beginEditBlock();
        // The macros of the text (runs and labels, tables included); after a
        // removal the walk goes on where the macro was.
        for (bool again = true; again;) {
            again = false;
            for (const TMacroSpan &m : MacroSpans(fDoc)) {
                // The name from the third character of the macro text on.
                if (QStringView(m.Text).mid(2, 7).compare(u"content", Qt::CaseInsensitive) != 0)
                    continue;
                QTextCursor c(RichMemo->document());
                c.setPosition(m.Start);
                c.setPosition(m.End, QTextCursor::KeepAnchor);
                c.removeSelectedText();
                // The spans were taken before the removal and their positions are now stale, so
                // the loop starts over with a fresh list.
                removed = again = true;
                break;
            }
        }
        edit.endEditBlock();
    }
    if (removed)
        RichMemoChange();
    return removed;
}

bool TPhraseFrame::ShowGenderSuggestion(const QString &TextBeforeCaret)
{
    // Hidden first, so that each early return below also takes away the popup of the previous
    // word.
    HideGenderSuggestion();
    if (!DoSalutaSense || !DoSalutaSense() || EditDisabled || IsInMacro())
        return false;
    // Without a blank this is -1 and the whole text is the word. "Dann er" gives 4 and the word
    // "er" of length 2.
    const qsizetype blank = TextBeforeCaret.lastIndexOf(u' ');
    const QString word = TextBeforeCaret.mid(blank + 1);
    fSuggestionGenderLength = int(word.size());
    if (word.isEmpty())
        return false;
    // True for "Er"; a first character without upper and lower forms gives false.
    fSuggestionGenderUpper = word.at(0) != word.at(0).toLower();
    fSuggestionRow = FindGenderRow(word, fLastSugNeutral);
    if (fSuggestionRow < 0)
        return false;
    if (!fSuggPopup) {
        fSuggPopup = new TGenderSuggestionPopup(RichMemo);
        fSuggPopup->OnClick = [this] { GenderSuggestionClick(); };
    }
    fSuggestionSelectionMove = false;
    fSuggPopup->Entry->setText(TypingText(3475, "Gender-neutral wording"));
    const int key = ExecQtKey(ExecKey ? ExecKey() : 9);
    fSuggPopup->Hint->setText(key == Qt::Key_Return ? QString()
                                                    : QKeySequence(key).toString(QKeySequence::NativeText));
    // Below the character before the caret.
    const QRect r = RichMemo->cursorRect();
    fSuggPopup->adjustSize();
    fSuggPopup->move(RichMemo->viewport()->mapToGlobal(QPoint(r.left(), r.bottom() + 2)));
    fSuggPopup->show();
    return true;
}

void TPhraseFrame::HideGenderSuggestion()
{
    if (fSuggPopup)
        fSuggPopup->hide();
    fSuggestionSelectionMove = false;
}

bool TPhraseFrame::GenderSuggestionVisible() const
{
    return fSuggPopup && fSuggPopup->isVisible();
}

void TPhraseFrame::GenderSuggestionClick()
{
    if (!GenderSuggestionVisible())
        return;
    // Hiding resets only the arrow-key flag; row, length and case stay for the lines below.
    HideGenderSuggestion();
    const QString macro = GenderSwitchMacro(fSuggestionRow, fLastSugNeutral, fSuggestionGenderUpper);
    if (macro.isEmpty())
        return;
    QTextCursor c = RichMemo->textCursor();
    // With the caret at 7 after "Dann er" and a length of 2, characters 5 to 7 are selected for
    // the macro to replace.
    c.setPosition(std::max(0, c.position() - fSuggestionGenderLength), QTextCursor::KeepAnchor);
    RichMemo->setTextCursor(c);
    DoInsertMacroText(macro);
}

bool TPhraseFrame::GenderSuggestionKey(QKeyEvent *E)
{
    if (!GenderSuggestionVisible())
        return false;
    const int exec = ExecQtKey(ExecKey ? ExecKey() : 9);
    // Return and Enter accept only after an arrow key, so that plain typing can still break a
    // line; an execute key of Return accepts at once.
    if (E->key() == exec || ((E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) && fSuggestionSelectionMove)) {
        GenderSuggestionClick();
        return true;
    }
    // With one entry there is nothing to move to; the arrow just arms Enter.
    if (E->key() == Qt::Key_Up || E->key() == Qt::Key_Down) {
        fSuggestionSelectionMove = true;
        if (exec != Qt::Key_Return)
            fSuggPopup->Hint->setText(TypingText(688, "Enter"));
        return true;
    }
    HideGenderSuggestion();
    return false;
}

} // namespace bvx
