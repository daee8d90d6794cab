// The Format commands of the trees' menu: the selected phrases become plain
// text (after a question, formatting is lost) or formatted text, or their
// fonts are replaced.
#include "mainwindow/items/item_commands.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/help_bubbles.h"
#include "mainwindow/frame/named_commands.h"

#include "dialogs/small_dialogs.h"
#include "foundation/system_shell.h"
#include "integrations/document_builder.h"
#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/detail/editor_frames.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "mainwindow/trees/tree_menus.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/main_file.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"
#include "ui/optional_messages.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

namespace bvx
{

namespace
{

// The characters of a phrase without its formatting: an HTML phrase's text
// without markup, else the plain text kept beside the formatted one.
QString UnformattedText(TQozPhrase &Phrase)
{
    if (Phrase.ViewMode() == 3) {
        const QString html = Phrase.HTMLText();
        QString text;
        if (!html.isEmpty() && HTMLToText(html, false, text))
            return text;
    }
    return Phrase.GetPlainText(false);
}

} // namespace

QList<TQozPhrase *> TItemCommands::SelectedPhrasesForFormat() const
{
    QList<TQozPhrase *> phrases;
    if (!W.PhraseViews())
        return phrases;
    for (TCustomQozData *d : W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree()))
        if (auto *p = dynamic_cast<TQozPhrase *>(d); p && d->DataType() == dtPhrase && !d->IsLink())
            phrases << p;
    return phrases;
}

int TItemCommands::ChangePhraseFormats(const QList<TQozPhrase *> &Phrases, int Mode)
{
    if (Phrases.isEmpty() || !W.PhraseFiles())
        return 0;
    // The phrase being edited goes first, and comes back in its new form.
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    TMainFile &main = W.PhraseFiles()->MainFile();
    main.BeginUpdate();
    int changed = 0;
    for (TQozPhrase *p : Phrases) {
        if (!p->CheckCanChange(false, false))
            continue;
        p->CheckSQLLoaded(true);
        const int mode = p->ViewMode();
        if (mode == Mode || (Mode == 0 && mode != 1 && mode != 3) ||
            (Mode == 1 && mode != 0 && mode != 3))
            continue;
        const QString text = UnformattedText(*p);
        QByteArray rtf;
        if (Mode == 1) {
            RichDocument doc;
            InsertPhraseText(doc, text, -1, false);
            rtf = WriteRTF(doc);
        }
        p->SetData(text, rtf, false, false, {}, {}, nullptr, nullptr, {});
        p->SetViewMode(Mode);
        p->SaveAllSQL(false);
        ++changed;
    }
    main.EndUpdate();
    W.DoLog(QStringLiteral("Phrases changed to view mode %1: %2").arg(Mode).arg(changed), 0);
    if (changed && W.FrameHost() && W.PhraseViews())
        if (TCustomQozData *current = W.PhraseViews()->GetCurrentData())
            W.FrameHost()->LoadFrame(current, int(W.PhraseViews()->ActiveTree()));
    return changed;
}

namespace
{

bool Unchangeable(TCustomQozData *Item)
{
    return !Item->CheckCanChange(false, false);
}

// An item below Folder that may not be changed.
bool HoldsUnchangeable(TCustomQozFolder *Folder, bool Deep)
{
    for (int i = 1; i <= Folder->Count(); ++i) {
        TCustomQozData *c = Folder->GetChild(i);
        if (!c)
            continue;
        if (Unchangeable(c))
            return true;
        if (Deep)
            if (TCustomQozFolder *f = c->AsFolder(); f && HoldsUnchangeable(f, true))
                return true;
    }
    return false;
}

struct TFontReplace {
    QString OrigFont, NewFont;
    int OrigSize = 0, NewSize = 0;
    bool WholeSubTree = false;
    TCustomQozData *Current = nullptr;
    int Changed = 0;
};

// One item of the command: a formatted phrase gets the new fonts; a folder is
// gone through when it is the current item or the whole subtree is asked for.
void ChangeItemFormat(TCustomQozData *Item, TFontReplace &R)
{
    if (TCustomQozFolder *f = Item->AsFolder()) {
        if (!R.WholeSubTree && Item != R.Current)
            return;
        for (int i = 1; i <= f->Count(); ++i)
            if (TCustomQozData *c = f->GetChild(i))
                ChangeItemFormat(c, R);
        return;
    }
    auto *p = dynamic_cast<TQozPhrase *>(Item);
    if (!p || Item->DataType() != dtPhrase || Item->IsLink() || !Item->CheckCanChange(false, false))
        return;
    p->CheckSQLLoaded(true);
    if (p->ViewMode() != 1)
        return;
    RichDocument doc;
    if (!LoadRichText(doc, p->RichText(), p->NewRichFormat()))
        return;
    if (!UpdateStyleReplace(doc, R.OrigFont, R.OrigSize, R.NewFont, R.NewSize))
        return;
    ++R.Changed;
    // A phone's phrase file reads RTF only.
    const bool own = !Item->IsMobile();
    const QByteArray rich = own ? GetRichViewRVF(doc) : GetRichViewRTF(doc);
    p->SetData(GetRichViewText(doc), rich, own, false, {}, {}, nullptr, nullptr, {});
    p->SetViewMode(1);
    p->SaveAllSQL(false);
}

} // namespace

bool TItemCommands::CheckSelectionTreeLocked(bool WholeSubTree) const
{
    if (!W.PhraseViews())
        return false;
    for (TCustomQozData *d : W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree())) {
        if (Unchangeable(d))
            return true;
        if (TCustomQozFolder *f = d->AsFolder(); f && HoldsUnchangeable(f, WholeSubTree))
            return true;
    }
    return false;
}

bool TItemCommands::SelectionLockedToldUser(bool WholeSubTree)
{
    if (!CheckSelectionTreeLocked(WholeSubTree))
        return false;
    W.ShowErrorMessage(TranslateStrOr(
        4493, "Some of these items are locked by other users or may not be changed by you: nothing was changed."));
    return true;
}

int TItemCommands::ChangeFormatActExecute()
{
    TCustomQozData *current = W.PhraseViews() ? W.PhraseViews()->GetCurrentData() : nullptr;
    if (!current || !W.PhraseFiles())
        return 0;
    const QList<TCustomQozData *> selected =
        W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree());
    bool subfolders = false;
    for (TCustomQozData *d : selected)
        if (TCustomQozFolder *f = d->AsFolder())
            for (int i = 1; i <= f->Count() && !subfolders; ++i)
                if (TCustomQozData *c = f->GetChild(i))
                    subfolders = c->IsFolder();
    TChangeFontDlg dlg(&W);
    AppLanguage().Translate(&dlg);
    dlg.RecurseCheck->setVisible(subfolders);
    dlg.RecurseCheck->setChecked(!subfolders);
    if (RunModal(dlg) != mrOk)
        return 0;
    TFontReplace r;
    r.WholeSubTree = dlg.RecurseCheck->isChecked();
    r.Current = current;
    if (SelectionLockedToldUser(r.WholeSubTree))
        return 0;
    dlg.GetReplaceFontData(r.OrigFont, r.NewFont, r.NewSize, r.OrigSize);
    // The phrase being edited goes first, and comes back in its new form.
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    TMainFile &main = W.PhraseFiles()->MainFile();
    main.BeginUpdate();
    for (TCustomQozData *d : selected)
        ChangeItemFormat(d, r);
    main.EndUpdate();
    W.DoLog(QStringLiteral("Formatting changed: %1 phrases").arg(r.Changed), 0);
    if (W.FrameHost())
        if (TCustomQozData *last = W.HelpBubbles().LastSelectedItem())
            W.FrameHost()->LoadFrame(last, int(W.PhraseViews()->ActiveTree()));
    W.ShowInfoMessage((r.Changed == 1 ? TranslateStrOr(4605, "%d phrase was changed.")
                                     : TranslateStrOr(3410, "%d phrases were changed."))
                        .replace(QStringLiteral("%d"), QString::number(r.Changed)));
    return r.Changed;
}

void TItemCommands::FormatPlainItemClick()
{
    const QList<TQozPhrase *> phrases = SelectedPhrasesForFormat();
    if (phrases.isEmpty())
        return;
    // Formatting is lost: only after a Yes.
    if (ShowPresetMsgDlg(2) != mrYes)
        return;
    ChangePhraseFormats(phrases, 0);
}

void TItemCommands::FormatRTFItemClick()
{
    ChangePhraseFormats(SelectedPhrasesForFormat(), 1);
}

void TItemCommands::FormatWordItemClick()
{
    const QList<TQozPhrase *> phrases = SelectedPhrasesForFormat();
    if (phrases.isEmpty() || !W.PhraseFiles())
        return;
    if (ShowExMsgDlg(TranslateStrOr(823, "Question"),
                     TranslateStrOr(2489, "The selected phrases become word-processor documents. Continue?"),
                     DlgButtons({dbYes, dbNo})) != mrYes)
        return;
    // The phrase being edited goes first, and comes back in its new form.
    if (W.FrameHost())
        W.FrameHost()->SaveCurrentData(false, false);
    TMainFile &main = W.PhraseFiles()->MainFile();
    main.BeginUpdate();
    int changed = 0;
    QString failure;
    for (TQozPhrase *p : phrases) {
        if (!p->CheckCanChange(false, false))
            continue;
        p->CheckSQLLoaded(true);
        if (p->ViewMode() == 4)
            continue;
        QString error;
        if (!ConvertPhraseToWordDoc(p, error)) {
            W.DoLog(QStringLiteral("Word document conversion failed for \"%1\": %2").arg(p->Description(), error), 0);
            failure = error;
            break;
        }
        p->SaveAllSQL(false);
        ++changed;
    }
    main.EndUpdate();
    W.DoLog(QStringLiteral("Phrases changed to view mode 4: %1").arg(changed), 0);
    if (changed && W.FrameHost() && W.PhraseViews())
        if (TCustomQozData *current = W.PhraseViews()->GetCurrentData())
            W.FrameHost()->LoadFrame(current, int(W.PhraseViews()->ActiveTree()));
    if (!failure.isEmpty())
        ShowMessageBox(&W, failure, TranslateStrOr(825, "Error"), MB_OK | MB_ICONERROR);
}

void TItemCommands::CreateFormatCommands()
{
    QMenu *menu = W.TreeMenus() ? W.TreeMenus()->TreePopup()->addMenu(QStringLiteral("Format")) : nullptr;
    if (menu) {
        menu->setObjectName(QStringLiteral("FormatMenu"));
        // Offered while the selection holds a phrase or a folder (set before the menu opens).
        std::function<void()> before = W.TreeMenus()->BeforePopup;
        W.TreeMenus()->BeforePopup = [this, menu, before] {
            if (before)
                before();
            // Plain and formatted text for phrases; new fonts also into folders.
            const bool phrases = !SelectedPhrasesForFormat().isEmpty();
            bool folders = false;
            if (W.PhraseViews())
                for (TCustomQozData *d : W.PhraseViews()->SelectedItems(W.PhraseViews()->ActiveTree()))
                    folders = folders || d->IsFolder();
            for (const char *n : {"FormatPlainItem", "FormatRTFItem"})
                W.NamedAction(QLatin1String(n))->setVisible(phrases);
            // Documents are written by the office program: offered where it is found.
            W.NamedAction(QStringLiteral("FormatWordItem"))->setVisible(phrases && OfficeProgramFound());
            for (const char *n : {"ConvertToRTFAct", "RemFormatAct"})
                W.NamedAction(QLatin1String(n))->setVisible(phrases || folders);
            menu->menuAction()->setVisible(phrases || folders);
        };
    }
    const struct {
        const char *Name;
        const char *Caption;
        void (TItemCommands::*Run)();
    } defs[] = {
        {"FormatPlainItem", "Plain text", &TItemCommands::FormatPlainItemClick},
        {"FormatRTFItem", "Formatted text", &TItemCommands::FormatRTFItemClick},
        {"FormatWordItem", "Word-processor document", &TItemCommands::FormatWordItemClick},
    };
    for (const auto &d : defs) {
        QAction *a = ConnectNamedCommand(W, d.Name, QString::fromUtf8(d.Caption),
                                         [this, Run = d.Run] { (this->*Run)(); });
        if (menu)
            menu->addAction(a);
    }
    QAction *change =
        ConnectNamedCommand(W, "ChangeFormatAct", QStringLiteral("Change formatting"),
                            [this] { ChangeFormatActExecute(); });
    if (menu) {
        menu->addSeparator();
        menu->addAction(change);
    }
    CreateBulkConversionCommands(menu);
}

} // namespace bvx
