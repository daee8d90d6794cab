// "Paste with delimiter" of a clipboard-history folder's menu: every phrase
// of the folder goes out in order, joined by the chosen delimiter, as one
// macro text typed into the window that had the focus.
#include "mainwindow/main_window.h"

#include "expansion/output_ports.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/phrase.h"
#include "mainwindow/phrase_files_wiring.h"
#include "phrasefiles/main_file.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/services.h"
#include "ui/input_dialogs.h"

namespace bvx
{

QString TqozMWnd4::DelimitedFolderText(TCustomQozData *Folder, const QString &Delimiter)
{
    QString text;
    TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
    if (!f)
        return text;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData()) {
        auto *phrase = dynamic_cast<TQozPhrase *>(c);
        if (!phrase)
            continue;
        // A phrase the output names gets a hidden abbreviation of its own.
        if (Services().triggers && !Services().triggers->HasAutotextForData(phrase, -1)) {
            phrase->AddDefaultAutotextTriggerWithText(GenUniqueAutotext(phrase));
            phrase->SaveAllSQL(true);
        }
        if (!text.isEmpty())
            text += Delimiter;
        text += QStringLiteral("{#insert -id ") + phrase->GetUniqueDataPath() + u'}';
    }
    return text;
}

void TqozMWnd4::OutputFolderWithDelimiter(TExPopupMenu *Menu, TCustomQozFolder *Folder, TExCustomMenuItem *Item)
{
    Q_UNUSED(Menu);
    auto *entry = dynamic_cast<TExMenuItem *>(Item);
    if (!Folder || !entry)
        return;
    static const char *const kDelimiters[] = {"{#ENTER}", "{#TAB}", " ", ","};
    QString delimiter;
    const int index = entry->Tag;
    if (index >= 1 && index <= 4) {
        delimiter = QString::fromLatin1(kDelimiters[index - 1]);
    } else if (index >= 5) {
        delimiter = InputExBox(TranslateStrOr(2448, "Delimiter"), TranslateStrOr(2449, "Text between the phrases:"), QString());
        if (delimiter.isEmpty())
            return;
    }
    const uint64_t target = WndBeforePopup();
    const QString text = DelimitedFolderText(Folder, delimiter);
    ClosePopups();
    DoLog(QStringLiteral("Output with delimiter: ") + Folder->NonEmptyDescription(), 0);
    if (text.isEmpty())
        return;
    if (target && fExpansion->OutWindows)
        fExpansion->OutWindows->ForceForeground(TWnd(target));
    ExecText(text, false);
}

void TqozMWnd4::ConnectItemEditingEvents()
{
    if (!fPhraseFiles)
        return;
    fPhraseFiles->MainFile().MenuEvents.OnDelimPasteMenuClick = [this](TExPopupMenu *Menu, TCustomQozFolder *Folder,
                                                                       TExCustomMenuItem *Item) {
        OutputFolderWithDelimiter(Menu, Folder, Item);
    };
}

} // namespace bvx
