// Changes made in the detail frame while several items are selected: the
// frame changes its own item, and these handlers give the other selected
// phrases the same change after the multiple-edit confirmation.
#include "mainwindow/main_window.h"

#include "editors/phrase_frame.h"
#include "foundation/text_chars.h"
#include "macroforms/richtext/macro_runs.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/editor_frames.h"
#include "mainwindow/phrase_views.h"
#include "phrasedata/phrase.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QLabel>
#include <QTextCursor>

namespace bvx
{

namespace
{

constexpr int kMultipleEditFlag = 19;

} // namespace

void TqozMWnd4::CreateFrameChangeHandlers()
{
    TPhraseFrame *frame = fEditorFrames ? fEditorFrames->PhraseFrame() : nullptr;
    if (!frame)
        return;
    frame->OnAddTags = [this](TCustomQozData *Data, const QStringList &Tags) { FrameAddTags(Data, Tags); };
    frame->OnDeleteTag = [this](TCustomQozData *Data, const QString &Tag) { FrameDeleteTag(Data, Tag); };
    frame->OnTextChanged = [this](QObject *) { FrameTextChange(); };
}

void TqozMWnd4::FrameTextChange()
{
    TPhraseFrame *frame = fEditorFrames ? fEditorFrames->PhraseFrame() : nullptr;
    if (!TextCountPanel || !frame || !frame->RichMemo)
        return;
    QString text;
    {
        TFlagScope saving(frame->SavingPhraseData);
        text = GetRichViewText(frame->Doc());
    }
    // A line break counts as one character, as in the selection.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Line breaks part words as blanks do.
    const QString separators = QStringLiteral(" \t\r\n");
    QString chars = QString::number(text.size()),
            words = QString::number(CountWords(text, separators));
    const QTextCursor cursor = frame->RichMemo->textCursor();
    QString selectedChars, selectedWords;
    frame->Doc().Caret() = cursor;
    if (HasTextSelection(frame->Doc())) {
        const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
        selectedChars = QString::number(selected.size());
        selectedWords = QString::number(CountWords(selected, separators));
    }
    const QString counts =
        AppTextOr(2995, "Characters: %s")
            .replace(QLatin1String("%s"), selectedChars + u'/' + chars) +
        QStringLiteral("   ") +
        AppTextOr(2996, "Words: %s").replace(QLatin1String("%s"), selectedWords + u'/' + words);
    if (counts == TextCountPanel->text())
        return;
    TextCountPanel->setText(counts);
    DoLog(QStringLiteral("Text counts: ") + counts, 3);
}

QList<TQozPhrase *> TqozMWnd4::OtherSelectedPhrases(TCustomQozData *FrameItem) const
{
    QList<TQozPhrase *> list;
    if (!fPhraseViews)
        return list;
    // The first visible tree: the phrase list, else the folder tree.
    TPhraseViews::TTree tree = fPhraseViews->PhrasesTree()->isVisible() ? TPhraseViews::ttPhrasesTree
                                                                        : TPhraseViews::ttDirTree;
    const QList<TCustomQozData *> selected = fPhraseViews->SelectedItems(tree);
    if (selected.size() < 2)
        return list;
    for (TCustomQozData *d : selected) {
        TCustomQozData *shown = d->IsLink() && d->LinkData() ? d->LinkData() : d;
        auto *p = dynamic_cast<TQozPhrase *>(shown);
        if (p && shown != FrameItem && p->CheckCanChange(false, false))
            list << p;
    }
    return list;
}

bool TqozMWnd4::ConfirmMultipleEdit()
{
    if (!IsDlgEnabled(kMultipleEditFlag))
        return true;
    TCheckBoxDlgResult answer;
    ShowCheckBoxDlgEx(this, TranslateStrOr(840, "Question"), TranslateStrOr(995, "Apply the change to all selected items?"),
                      TranslateStrOr(830, "Don't ask again"), false, DlgButtons({dbOK, dbCancel}), dbCancel, 0, 0, answer);
    if (answer.ModalResult != mrOk)
        return false;
    if (answer.Checked)
        DlgFlags[kMultipleEditFlag] = false;
    return true;
}

void TqozMWnd4::FrameAddTags(TCustomQozData *Data, const QStringList &Tags)
{
    const QList<TQozPhrase *> others = OtherSelectedPhrases(Data);
    if (others.isEmpty() || !ConfirmMultipleEdit())
        return;
    for (TQozPhrase *p : others) {
        bool changed = false;
        for (const QString &t : Tags) {
            QString added;
            changed = p->AddTag(t, added) || changed;
        }
        if (changed)
            p->SaveAllSQL(true);
    }
    DoLog(QStringLiteral("Tags added to %1 more phrases").arg(others.size()), 0);
}

void TqozMWnd4::FrameDeleteTag(TCustomQozData *Data, const QString &Tag)
{
    const QList<TQozPhrase *> others = OtherSelectedPhrases(Data);
    if (others.isEmpty() || !ConfirmMultipleEdit())
        return;
    for (TQozPhrase *p : others)
        if (p->DeleteTag(Tag))
            p->SaveAllSQL(true);
    DoLog(QStringLiteral("Tag removed from %1 more phrases").arg(others.size()), 0);
}

} // namespace bvx
