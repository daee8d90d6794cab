// "Paste with delimiter" of a clipboard-history folder's menu: every phrase
// of the folder goes out in order, joined by the chosen delimiter, as one
// macro text typed into the window that had the focus.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/frame/window_sink.h"
#include "mainwindow/items/new_items.h"
#include "mainwindow/popups/popup_commands.h"

#include "expansion/output_ports.h"
#include "phrasedata/data_utils.h"
#include "phrasedata/phrase.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "phrasefiles/main_file.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/services.h"
#include "ui/input_dialogs.h"

namespace bvx
{

namespace
{

// The delimiters of a menu's output, in the order of its entries 1 to 4.
const char *const kDelimiters[] = {"{#ENTER}", "{#TAB}", " ", ","};

} // namespace

QString TPopupCommands::DelimitedFolderText(TCustomQozData *Folder, const QString &Delimiter)
{
    TCustomQozFolder *f = Folder ? Folder->AsFolder() : nullptr;
    if (!f)
        return QString();
    QList<TCustomQozData *> items;
    for (TCustomQozData *c = f->FirstChild(); c; c = c->NextData())
        items << c;
    return DelimitedItemsText(items, Delimiter);
}

QString TPopupCommands::DelimitedItemsText(const QList<TCustomQozData *> &Items,
                                      const QString &Delimiter)
{
    QString text;
    for (TCustomQozData *c : Items) {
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

void TPopupCommands::OutputFolderWithDelimiter(TExPopupMenu *Menu, TCustomQozFolder *Folder, TExCustomMenuItem *Item)
{
    Q_UNUSED(Menu);
    auto *entry = dynamic_cast<TExMenuItem *>(Item);
    if (!Folder || !entry)
        return;
    QString delimiter;
    if (!MenuDelimiter(entry->Tag, delimiter))
        return;
    const uint64_t target = W.WndBeforePopup();
    const QString text = DelimitedFolderText(Folder, delimiter);
    W.ClosePopups();
    W.DoLog(QStringLiteral("Output with delimiter: ") + Folder->NonEmptyDescription(), 0);
    OutputDelimitedText(target, text);
}

bool TPopupCommands::MenuDelimiter(int Position, QString &Delimiter)
{
    Delimiter.clear();
    if (Position >= 1 && Position <= 4) {
        Delimiter = QString::fromLatin1(kDelimiters[Position - 1]);
    } else if (Position >= 5) {
        Delimiter = InputExBox(TranslateStrOr(2448, "Delimiter"),
                               TranslateStrOr(2449, "Text between the phrases:"), QString());
        return !Delimiter.isEmpty();
    }
    return true;
}

void TPopupCommands::OutputDelimitedText(uint64_t Target, const QString &Text)
{
    if (Text.isEmpty())
        return;
    W.Expansion().Road().HotkeyPopup = W.Expansion().Road().AutotextExec = false;
    if (Target && W.Expansion().OutWindows)
        W.Expansion().OutWindows->ForceForeground(TWnd(Target));
    W.Sink().ExecText(Text, false);
}

void TPopupCommands::Custom1Click(int Position)
{
    TCustomQozData *item = LastPopupPhrase;
    if (!item)
        return;
    QString delimiter;
    if (!MenuDelimiter(Position, delimiter))
        return;
    // The clicked item and every item before it, the clicked one first.
    QList<TCustomQozData *> items;
    for (TCustomQozData *d = item; d; d = d->PrevData())
        items << d;
    const uint64_t target = W.WndBeforePopup();
    const QString text = DelimitedItemsText(items, delimiter);
    W.ClosePopups();
    W.DoLog(QStringLiteral("Output from item with delimiter: ") + item->NonEmptyDescription(), 0);
    OutputDelimitedText(target, text);
}

void TPopupCommands::ConnectItemEditingEvents()
{
    if (!W.PhraseFiles())
        return;
    W.PhraseFiles()->MainFile().MenuEvents.OnDelimPasteMenuClick = [this](TExPopupMenu *Menu, TCustomQozFolder *Folder,
                                                                       TExCustomMenuItem *Item) {
        OutputFolderWithDelimiter(Menu, Folder, Item);
    };
    // A folder's new-phrase entry in a pop-up makes the phrase there.
    W.PhraseFiles()->MainFile().MenuEvents.OnInsertMenuClick =
        [this](TExPopupMenu *, TCustomQozFolder *Folder, TExCustomMenuItem *) {
            W.NewItems().NewPhraseFromSelection(nullptr, Folder);
        };
}

} // namespace bvx
