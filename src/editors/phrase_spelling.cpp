// Spelling in the phrase editor: live marks while the editor has the focus
// and nothing is selected, the word at the caret, the user's word list and
// the spelling dialog (F7).
#include "editors/phrase_frame.h"

#include "editors/spell_checker.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

namespace bvx
{

void TPhraseFrame::CreateSpelling()
{
    fSpelling = std::make_unique<TSpellChecker>();
    // The live marks are given the checker, so the checker has to be created first.
    fLive = new TLiveSpelling(fDoc.Document(), *fSpelling);
    // Selecting text takes the marks away, and dropping the selection brings them back if the
    // editor has the focus.
    connect(RichMemo, &QTextEdit::selectionChanged, this, [this] {
        if (RichMemo->textCursor().hasSelection())
            DoStopLiveSpelling();
        else
            DoStartLiveSpelling(false);
    });
    CheckSpellingAct = new QAction(this);
    CheckSpellingAct->setObjectName(QStringLiteral("CheckSpellingAct"));
    CheckSpellingAct->setShortcut(QKeySequence(Qt::Key_F7));
    // F7 works while the focus is in the frame or one of its children; the action must also be
    // added to the frame for that.
    CheckSpellingAct->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(CheckSpellingAct);
    connect(CheckSpellingAct, &QAction::triggered, this, &TPhraseFrame::CheckSpellingActExecute);
}

// Force replaces only the focus test; a loaded word list is needed either way. The flag is set
// only on success, so a call that came too early can simply be repeated.
void TPhraseFrame::DoStartLiveSpelling(bool Force)
{
    if (fIsLiveSpelling)
        return;
    if ((Force || RichMemo->hasFocus()) && fSpelling->IsLoaded()) {
        fIsLiveSpelling = true;
        // Marks are layout only: the document stays unmodified.
        const TFlagScope skip(SkipTextChange);
        fLive->SetActive(true);
    }
}

// Does not test the flag first, so marks switched on directly, as the spelling dialog does, go off
// too.
void TPhraseFrame::DoStopLiveSpelling()
{
    fIsLiveSpelling = false;
    const TFlagScope skip(SkipTextChange);
    fLive->SetActive(false);
}

// Empty when no word list is loaded or the word at the caret is not misspelled.
QString TPhraseFrame::CurrentMisspelling() const
{
    if (!fSpelling->IsLoaded())
        return QString();
    return fLive->MisspellingAt(RichMemo->textCursor().position());
}

void TPhraseFrame::AddToDictionary(const QString &Word)
{
    if (Word.isEmpty())
        return;
    fSpelling->AddWord(Word);
    // The word may occur in several places, so the marks are redone for the text; the flag keeps
    // that from counting as a change to the phrase.
    const TFlagScope skip(SkipTextChange);
    fLive->Remark();
}

// Replaces the misspelled word at the caret and leaves the caret behind the new text. The word is
// looked up again here, so nothing happens if the caret has left it. SkipTextChange is not set, as
// this is a real edit.
void TPhraseFrame::ReplaceMisspelling(const QString &Suggestion)
{
    int start = -1;
    const QString word = fLive->MisspellingAt(RichMemo->textCursor().position(), &start);
    if (word.isEmpty() || Suggestion.isEmpty() || !DoEnabled() || RichMemo->isReadOnly())
        return;
    QTextCursor c = RichMemo->textCursor();
    // Selects the word from its start, not from the caret: a word of 3 letters at 10 selects 10 to
    // 13 even with the caret at 11.
    c.setPosition(start);
    c.setPosition(start + int(word.size()), QTextCursor::KeepAnchor);
    // The replacement takes the word's style.
    c.insertText(Suggestion);
    RichMemo->setTextCursor(c);
}

void TPhraseFrame::CheckSpellingActExecute()
{
    if (!isVisible() || !fSpelling->IsLoaded() || ViewControl->currentIndex() != 1)
        return;
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("SpellingDialog"));
    dlg.setWindowTitle(QStringLiteral("Spelling"));
    auto *grid = new QGridLayout(&dlg);
    auto *wordLbl = new QLabel(&dlg);
    wordLbl->setObjectName(QStringLiteral("WordLbl"));
    auto *change = new QLineEdit(&dlg);
    change->setObjectName(QStringLiteral("ChangeEdit"));
    auto *list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("SuggestionList"));
    auto *buttons = new QDialogButtonBox(Qt::Vertical, &dlg);
    QPushButton *changeBtn = buttons->addButton(QStringLiteral("&Change"), QDialogButtonBox::ActionRole);
    QPushButton *ignoreBtn = buttons->addButton(QStringLiteral("&Ignore All"), QDialogButtonBox::ActionRole);
    QPushButton *addBtn = buttons->addButton(QStringLiteral("&Add"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    changeBtn->setObjectName(QStringLiteral("ChangeBtn"));
    ignoreBtn->setObjectName(QStringLiteral("IgnoreAllBtn"));
    addBtn->setObjectName(QStringLiteral("AddBtn"));
    grid->addWidget(new QLabel(QStringLiteral("Not in the dictionary:"), &dlg), 0, 0);
    grid->addWidget(wordLbl, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Change to:"), &dlg), 2, 0);
    grid->addWidget(change, 3, 0);
    grid->addWidget(list, 4, 0);
    grid->addWidget(buttons, 0, 1, 5, 1);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // Picking a suggestion copies it to the edit field, and Change uses only what that field
    // holds.
    connect(list, &QListWidget::currentTextChanged, change, &QLineEdit::setText);

    // From the start of the document, one misspelled word after the other.
    int from = 0;
    QString word;
    int start = -1;
    // Finds the next misspelled word at or after from and puts it into word and start. It leaves
    // from alone on success, so each button must move it past the word, or the same word would
    // come up again.
    const auto next = [&]() {
        const QTextDocument *doc = fDoc.Document();
        for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
            const QString text = b.text();
            // Only the first block starts in its middle: with from at 25, a block at 20 begins at
            // 5, while the next one at 40 gives -15 and so begins at 0.
            for (int i = std::max(0, from - b.position()); i < text.size(); ++i) {
                // Only the first character of a run of letters and digits is looked up, so a
                // position in the middle of a word is passed over.
                if (!text[i].isLetterOrNumber() || (i > 0 && text[i - 1].isLetterOrNumber()))
                    continue;
                int s = -1;
                const QString w = fLive->MisspellingAt(b.position() + i, &s);
                // The word found must begin right here. If the checker takes "don't" as one word,
                // the "t" after the apostrophe yields a start further back and is refused.
                if (!w.isEmpty() && s == b.position() + i) {
                    word = w;
                    start = s;
                    return true;
                }
            }
            // The block's length includes its separator, so this is the start of the next block;
            // after the last one, a further search finds no block and ends.
            from = b.position() + b.length();
        }
        return false;
    };
    // Selects the next word in the editor and fills the dialog, or closes the dialog when there is
    // none left.
    const auto show = [&]() {
        if (!next()) {
            dlg.accept();
            return;
        }
        QTextCursor c = RichMemo->textCursor();
        c.setPosition(start);
        c.setPosition(start + int(word.size()), QTextCursor::KeepAnchor);
        RichMemo->setTextCursor(c);
        wordLbl->setText(word);
        list->clear();
        list->addItems(fSpelling->Suggest(word));
        // The field is set after the list is refilled, because clearing the list can send an empty
        // text to it. Without a suggestion the word itself is offered.
        change->setText(list->count() ? list->item(0)->text() : word);
    };
    connect(changeBtn, &QPushButton::clicked, &dlg, [&] {
        if (DoEnabled() && !RichMemo->isReadOnly() && !change->text().isEmpty()) {
            QTextCursor c = RichMemo->textCursor();
            c.setPosition(start);
            c.setPosition(start + int(word.size()), QTextCursor::KeepAnchor);
            c.insertText(change->text());
            // The search goes on behind the replacement, whose length may differ from the word's,
            // so the new text is not checked again.
            from = start + int(change->text().size());
        } else {
            from = start + int(word.size());
        }
        show();
    });
    connect(ignoreBtn, &QPushButton::clicked, &dlg, [&] {
        fSpelling->IgnoreWord(word);
        // The ignored word is entered and the marks redone before show() searches on, so the
        // search meets the new state.
        fLive->Remark();
        from = start + int(word.size());
        show();
    });
    connect(addBtn, &QPushButton::clicked, &dlg, [&] {
        AddToDictionary(word);
        from = start + int(word.size());
        show();
    });
    // Live marks are off while a selection is shown; the dialog needs them checked.
    const bool wasLive = fLive->Active();
    fLive->SetActive(true);
    show();
    // If the first show() found nothing, it has already accepted the dialog, and the result is no
    // longer 0: the dialog then does not open at all.
    if (!dlg.result() && !word.isEmpty())
        dlg.exec();
    // The marks return only if they were on before and live spelling was not stopped meanwhile, as
    // it is when a word gets selected in the editor.
    fLive->SetActive(wasLive && fIsLiveSpelling);
}

} // namespace bvx
