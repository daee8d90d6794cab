// The Format commands of the trees' menu: the selected phrases become plain
// text (after a question, formatting is lost) or formatted text.
#include "mainwindow/main_window.h"
#include "mainwindow/named_commands.h"

#include "macroforms/richtext/phrase_text_insert.h"
#include "macroforms/richtext/rich_conversions.h"
#include "mainwindow/editor_frames.h"
#include "mainwindow/phrase_files_wiring.h"
#include "mainwindow/phrase_views.h"
#include "mainwindow/tree_menus.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/main_file.h"
#include "platform/richtext/rich_document.h"
#include "platform/richtext/rtf_io.h"
#include "ui/optional_messages.h"

#include <QAction>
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

QList<TQozPhrase *> TqozMWnd4::SelectedPhrasesForFormat() const
{
    QList<TQozPhrase *> phrases;
    if (!fPhraseViews)
        return phrases;
    for (TCustomQozData *d : fPhraseViews->SelectedItems(fPhraseViews->ActiveTree()))
        if (auto *p = dynamic_cast<TQozPhrase *>(d); p && d->DataType() == dtPhrase && !d->IsLink())
            phrases << p;
    return phrases;
}

int TqozMWnd4::ChangePhraseFormats(const QList<TQozPhrase *> &Phrases, int Mode)
{
    if (Phrases.isEmpty() || !fPhraseFiles)
        return 0;
    // The phrase being edited goes first, and comes back in its new form.
    if (fFrameHost)
        fFrameHost->SaveCurrentData(false, false);
    TMainFile &main = fPhraseFiles->MainFile();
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
    DoLog(QStringLiteral("Phrases changed to view mode %1: %2").arg(Mode).arg(changed), 0);
    if (changed && fFrameHost && fPhraseViews)
        if (TCustomQozData *current = fPhraseViews->GetCurrentData())
            fFrameHost->LoadFrame(current, int(fPhraseViews->ActiveTree()));
    return changed;
}

void TqozMWnd4::FormatPlainItemClick()
{
    const QList<TQozPhrase *> phrases = SelectedPhrasesForFormat();
    if (phrases.isEmpty())
        return;
    // Formatting is lost: only after a Yes.
    if (ShowPresetMsgDlg(2) != mrYes)
        return;
    ChangePhraseFormats(phrases, 0);
}

void TqozMWnd4::FormatRTFItemClick()
{
    ChangePhraseFormats(SelectedPhrasesForFormat(), 1);
}

void TqozMWnd4::CreateFormatCommands()
{
    QMenu *menu = fTreeMenus ? fTreeMenus->TreePopup()->addMenu(QStringLiteral("Format")) : nullptr;
    if (menu) {
        menu->setObjectName(QStringLiteral("FormatMenu"));
        // Offered while the selection holds a phrase (set before the menu opens).
        std::function<void()> before = fTreeMenus->BeforePopup;
        fTreeMenus->BeforePopup = [this, menu, before] {
            if (before)
                before();
            menu->menuAction()->setVisible(!SelectedPhrasesForFormat().isEmpty());
        };
    }
    const struct {
        const char *Name;
        const char *Caption;
        void (TqozMWnd4::*Run)();
    } defs[] = {
        {"FormatPlainItem", "Plain text", &TqozMWnd4::FormatPlainItemClick},
        {"FormatRTFItem", "Formatted text", &TqozMWnd4::FormatRTFItemClick},
    };
    for (const auto &d : defs) {
        QAction *a = ConnectNamedCommand(*this, d.Name, QString::fromUtf8(d.Caption), d.Run);
        if (menu)
            menu->addAction(a);
    }
}

} // namespace bvx
