// The context menu of a pop-up entry: a right click on an entry of the caret
// or tray pop-up or of a folder toolbar opens it for the entry's item.
#include "mainwindow/frame/main_window.h"
#include "mainwindow/items/item_commands.h"
#include "mainwindow/items/learning_wiring.h"
#include "mainwindow/popups/popup_commands.h"

#include "expansion/main_expansion.h"
#include "foundation/clipboard.h"
#include "foundation/text_shortening.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/ribbon/unbuilt_commands.h"
#include "phrasedata/file_services.h"
#include "phrasedata/menu_items_toolbars.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/main_file.h"
#include "popupmenu/main_popups.h"
#include "popupmenu/qt_popup_menu.h"
#include "ui/language.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>

namespace bvx
{

void TPopupCommands::CreateDataPopup()
{
    if (fDataPopup)
        return;
    fDataPopup = std::make_unique<QMenu>();
    fDataPopup->setObjectName(QStringLiteral("DataPopup"));
    const auto add = [this](const char *Name, const QString &Caption, auto Click) {
        QAction *a = fDataPopup->addAction(Caption);
        a->setObjectName(QLatin1String(Name));
        connect(a, &QAction::triggered, this, Click);
        KeepUnbuiltHidden(a);
        return a;
    };
    CollapseExpandItem = add("CollapseExpandItem", AppTextOr(2866, "Collapse/Expand"),
                             &TPopupCommands::CollapseExpandItemClick);
    // A learned suggestion: blocked, or learning switched off.
    BlockItem = add("BlockItem", AppTextOr(2110, "Block this suggestion"), [this] {
        TCustomQozData *item = LastPopupPhrase;
        ForgetEntryItem();
        W.Learning().BlockItemClick(item);
    });
    NoLearnItem = add("NoLearnItem", AppTextOr(6500, "Turn off suggestions"), [this] {
        W.Learning().NoLearnItemClick();
    });
    EditDataMenu = add("EditDataMenu", TqozMWnd4::tr("Edit"), &TPopupCommands::EditDataMenuClick);
    fDataPopup->addSeparator();
    CopyDataMenu = add("CopyDataMenu", AppTextOr(2871, "Copy to clipboard"), &TPopupCommands::CopyDataMenuClick);
    CopyDataNoFormatMenu = add("CopyDataNoFormatMenu", AppTextOr(2872, "Copy to clipboard without formatting"),
                               &TPopupCommands::CopyDataNoFormatMenuClick);
    DataPasteMenu = add("DataPasteMenu", TqozMWnd4::tr("Paste"), &TPopupCommands::DataPasteMenuClick);
    PasteDataNoFormatMenu =
        add("PasteDataNoFormatMenu", AppTextOr(2873, "Paste without formatting"),
            &TPopupCommands::PasteDataNoFormatMenuClick);
    // The content levels of the item's file: the phrase goes out in the one chosen.
    PasteLevelsItem = fDataPopup->addMenu(TqozMWnd4::tr("Paste language"));
    PasteLevelsItem->setObjectName(QStringLiteral("PasteLevelsItem"));
    PasteLevelsItem->menuAction()->setObjectName(QStringLiteral("PasteLevelsItem"));
    connect(PasteLevelsItem, &QMenu::triggered, this, [this](QAction *Level) {
        LastPopupLID = Level->data().toInt();
        ExecPhraseExtraItemClick();
    });
    // The addresses in the phrase: one entry of a kind, or its sub-menu.
    const char *const linkNames[kLinkSlots] = {"OpenPhraseEmailMenu", "OpenPhraseDomainMenu",
                                               "OpenPhrasePathMenu", "OpenPhraseFolderMenu",
                                               "CopyPathMenu"};
    for (int slot : {kLinkWeb, kLinkMail, kLinkFile, kLinkFolder, kLinkCopy}) {
        fLinkItems[slot] = fDataPopup->addAction(QString());
        fLinkItems[slot]->setObjectName(QLatin1String(linkNames[slot]));
        connect(fLinkItems[slot], &QAction::triggered, this, [this, slot] {
            const int tag = fLinkItems[slot]->data().toInt();
            if (slot == kLinkCopy)
                CopyPathMenuClick(tag);
            else
                OpenLinkMenuClick(tag, slot);
        });
        fLinkMenus[slot] = fDataPopup->addMenu(QString());
        fLinkMenus[slot]->setObjectName(QLatin1String(linkNames[slot]));
        fLinkMenus[slot]->menuAction()->setObjectName(QLatin1String(linkNames[slot]));
        connect(fLinkMenus[slot], &QMenu::triggered, this, [this, slot](QAction *Sub) {
            if (slot == kLinkCopy)
                CopyPathMenuClick(Sub->data().toInt());
            else
                OpenLinkMenuClick(Sub->data().toInt(), slot);
        });
    }
    fDataPopup->addSeparator();
    // The phrase and the ones before it go out joined by a delimiter; the
    // entries' positions choose it (MenuDelimiter).
    DelimPasteItem = fDataPopup->addMenu(TqozMWnd4::tr("Output from this item with delimiter"));
    DelimPasteItem->setObjectName(QStringLiteral("DelimPasteItem"));
    DelimPasteItem->menuAction()->setObjectName(QStringLiteral("DelimPasteItem"));
    const auto delimiter = [this](const QString &Caption, int Position) {
        QAction *a = DelimPasteItem->addAction(Caption);
        a->setObjectName(QStringLiteral("DelimPaste%1").arg(Position));
        connect(a, &QAction::triggered, this, [this, Position] { Custom1Click(Position); });
    };
    delimiter(AppTextOr(2477, "Without delimiter"), 0);
    const struct {
        int Id;
        const char *Name;
    } kinds[] = {{140, "Enter"}, {141, "Tab"}, {142, "Space"}, {144, "Comma"}};
    for (int i = 0; i < 4; ++i)
        delimiter(AppTextOr(2478, "With %s")
                      .replace(QLatin1String("%s"), AppTextOr(kinds[i].Id, kinds[i].Name)),
                  i + 1);
    DelimPasteItem->addSeparator();
    delimiter(AppTextOr(2479, "Custom..."), 5);
    EditDataAppsMenu = add("EditDataAppsMenu", TqozMWnd4::tr("Edit in current application"),
                           [this] { W.ItemCommands().EditDataAppsMenuClick(); });
    EditDataAppsMenu->setCheckable(true);
    FloatDataMenu = add("FloatDataMenu", AppTextOr(2875, "Show as floating toolbar"),
                        &TPopupCommands::FloatDataMenuClick);
    FloatDataMenu->setCheckable(true);
    fDataPopup->addSeparator();
    ShowPreviewItem = add("ShowPreviewItem", TqozMWnd4::tr("Show preview"), &TPopupCommands::ShowPreviewItemClick);
    ShowPreviewItem->setCheckable(true);
    // The quick search of the pop-ups.
    fDataPopup->addSeparator();
    qsInlineItem2 = add("qsInlineItem2", TqozMWnd4::tr("Match the whole text"), &TPopupCommands::qsInlineItemClick);
    qsCaseItem2 = add("qsCaseItem2", TqozMWnd4::tr("Match case"), &TPopupCommands::qsCaseItemClick);
    qsRecurseItem2 =
        add("qsRecurseItem2", TqozMWnd4::tr("Include sub-folders"), &TPopupCommands::qsRecurseItemClick);
    qsQuickJumpItem2 = add("qsQuickJumpItem2", TqozMWnd4::tr("Quick Jump"), &TPopupCommands::qsQuickJumpItemClick);
    qsTextItem2 = add("qsTextItem2", TqozMWnd4::tr("Search in phrase contents"), &TPopupCommands::qsTextItemClick);
    for (QAction *a : {qsInlineItem2, qsCaseItem2, qsRecurseItem2, qsQuickJumpItem2, qsTextItem2})
        a->setCheckable(true);
    // Where the caret pop-up opens: the entries' tags are the position
    // modes from 3480 on ("Tray", 3484, is no choice here).
    fDataPopup->addSeparator();
    PosItem = fDataPopup->addMenu(TqozMWnd4::tr("Position"));
    PosItem->setObjectName(QStringLiteral("PosItem"));
    PosItem->menuAction()->setObjectName(QStringLiteral("PosItem"));
    auto *positions = new QActionGroup(PosItem);
    const struct {
        const char *Name, *Caption;
        int Tag;
    } modes[] = {{"Automatic1", "Automatic", 3480},
                 {"Below1", "Below", 3481},
                 {"Above1", "Above", 3482},
                 {"Cursor1", "Cursor", 3483},
                 {"Fixed1", "Fixed", 3485}};
    for (const auto &m : modes) {
        QAction *a = PosItem->addAction(TqozMWnd4::tr(m.Caption));
        a->setObjectName(QLatin1String(m.Name));
        a->setData(m.Tag);
        a->setCheckable(true);
        positions->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag = m.Tag] { Fixed1Click(tag); });
    }
    FilterTrayItem = add("FilterTrayItem", TqozMWnd4::tr("Filter tray menu from program-restricted phrases"),
                         &TPopupCommands::FilterTrayItemClick);
    FilterTrayItem->setCheckable(true);
    PopupSettingsItem = add("PopupSettingsItem", TqozMWnd4::tr("More..."), &TPopupCommands::PopupSettingsItemClick);
    Reverttodefault2 = add("Reverttodefault2", TqozMWnd4::tr("Revert to default size"),
                           &TPopupCommands::ResetPopupSize);
    fDataPopup->addSeparator();
    ClbCacheConfigItem = add("ClbCacheConfigItem", AppTextOr(2099, "Configure Clipboard Cache"),
                             [this] { W.ItemCommands().ClbCacheConfigItemClick(); });
    ClearClbItem = add("ClearClbItem", AppTextOr(428, "Clear clipboard cache"),
                       [this] { W.ItemCommands().ClearClbItemClick(); });
    ShowExtraBtnsItem2 =
        add("ShowExtraBtnsItem2", TqozMWnd4::tr("Always show buttons"), &TPopupCommands::ShowExtraBtnsItemClick);
    ShowExtraBtnsItem2->setCheckable(true);
}

namespace
{

// The address entries' captions without language data, by kind.
const char *const kLinkOneCaptions[] = {"Write to %s", "Open %s", "Open %s", "Open folder %s"};
const char *const kLinkListCaptions[] = {"Write to", "Open web address", "Open file",
                                         "Open folder"};

// The item is the clipboard history's file or lies in it; Direct: the file
// itself or one of its first-level items.
bool InClipboardCache(TCustomQozData *Item, TCustomQozData *Cache, bool Direct)
{
    if (!Item || !Cache)
        return false;
    if (Item == Cache || Item->ParentData() == Cache)
        return true;
    if (Direct)
        return false;
    for (TCustomQozData *p = Item->ParentData(); p; p = p->ParentData())
        if (p == Cache)
            return true;
    return false;
}

} // namespace

void TPopupCommands::PopupItemRightClick(TExPopupMenu *Sender, TExCustomMenuItem *Item, int X, int Y, int Shift,
                                    TCustomQozData *Data)
{
    Q_UNUSED(Shift);
    LastPopupPhrase = Data;
    if (Data)
        W.Expansion().SetIgnoredPhrase(Data->IsLink() && Data->LinkData() ? Data->LinkData() : Data);
    // The entry the menu's actions apply to: none for a toolbar, the tray
    // pop-up's root or the open level itself.
    auto *entry = Item && !Item->IsSplitter() ? static_cast<TExMenuItem *>(Item) : nullptr;
    const bool ownLevel = Sender && entry == Sender->CurrentMenu();
    LastContextItem = (Sender && Sender->ToolbarMode) || ownLevel ||
                              (Sender == fTrayPopup.get() && entry == &fTrayPopup->Items())
                          ? nullptr
                          : entry;
    LastToolPopup = Sender;
    CreateDataPopup();
    auto *phrase = dynamic_cast<TQozPhrase *>(Data);
    const bool content = Data && !Data->IsFolder();
    const bool suggestion = W.Learning().IsSuggestion(Data);
    BlockItem->setVisible(suggestion);
    NoLearnItem->setVisible(suggestion);
    EditDataMenu->setVisible(Data != nullptr && !Data->IsFileNode());
    CopyDataMenu->setVisible(content);
    DataPasteMenu->setVisible(content);
    // Formatted content, or an imported snippet with rich text, also goes without its formatting.
    auto *snippet = dynamic_cast<TTEData *>(Data);
    const bool formatted =
        (phrase && phrase->IsRichPhrase()) || (snippet && !snippet->SnippetRTF().isEmpty());
    CopyDataNoFormatMenu->setVisible(formatted);
    PasteDataNoFormatMenu->setVisible(formatted);
    PasteLevelsItem->clear();
    // The levels an entry's buttons offer (those with an abbreviation).
    if (TCustomQozFile *file = content && W.PhraseFiles() ? Data->ParentFile() : nullptr)
        for (const TMenuLevel &l : W.PhraseFiles()->MainFile().MenuLevels())
            if (l.File == file && !l.Abbr.isEmpty())
                PasteLevelsItem->addAction(l.Description)->setData(l.LID);
    PasteLevelsItem->menuAction()->setVisible(content && PasteLevelsItem->actions().size() >= 2);
    ShowPreviewItem->setVisible(Sender && !ownLevel);
    ShowPreviewItem->setChecked(Sender && Sender->ItemHints);
    FillLinkItems(Data);
    auto *node = Data ? Data->AsData() : nullptr;
    TCustomQozData *cache = W.PhraseFiles() ? W.PhraseFiles()->MainFile().ClipboardCache() : nullptr;
    DelimPasteItem->menuAction()->setVisible(
        phrase && phrase->PrevData() && (W.CommandLine().doHidden || InClipboardCache(Data, cache, false)));
    EditDataAppsMenu->setVisible(node != nullptr && !node->IsFileNode());
    EditDataAppsMenu->setChecked(node && node->AppsEnabled());
    // A toolbar folds from its own entry; a folder (a phrase's folder)
    // shows as a floating toolbar or closes it.
    CollapseExpandItem->setVisible(Sender && Sender->ToolbarMode && entry == &Sender->Items());
    TCustomQozData *floated = Data && Data->IsFolder() ? Data : Data ? Data->ParentData() : nullptr;
    TCustomQozFolder *floatFolder = floated ? floated->AsFolder() : nullptr;
    FloatDataMenu->setVisible(node != nullptr && floatFolder && !Data->IsTE() && !suggestion);
    FloatDataMenu->setText(Data && Data->IsFolder()
                               ? AppTextOr(2875, "Show as floating toolbar")
                               : AppTextOr(2868, "Show its folder as floating toolbar"));
    FloatDataMenu->setChecked(floatFolder && floatFolder->ToolbarVisible());
    // Menu-level entries and the quick-search options, offered where the
    // level has no title bar with a search button of its own.
    const bool tray = Sender == fTrayPopup.get();
    const bool config = W.PhraseFiles() && W.PhraseFiles()->MainFile().GetConfigAllowed(false);
    const auto *engine = dynamic_cast<const TQtPopupMenu *>(Sender);
    const int titles = engine ? engine->ShowTitleBar : 0;
    const bool quick = Sender && !Sender->ToolbarMode &&
                       (titles == 0 || (titles == 1 && entry != &Sender->Items()));
    // With the title option on, the menu-level entries belong to the level's
    // own menu (its title bar), not to its entries'.
    const bool level = ownLevel || !ShowPopupTitle();
    const QString general = QStringLiteral("General");
    const struct {
        QAction *Item;
        const char *Option;
    } options[] = {{qsInlineItem2, "PopupSearchInline"},
                   {qsCaseItem2, "PopupSearchCase"},
                   {qsRecurseItem2, "PopupSearchRecurse"},
                   {qsQuickJumpItem2, "PopupSearchQJ"},
                   {qsTextItem2, "PopupSearchExtended"}};
    for (const auto &o : options) {
        o.Item->setVisible(quick && o.Item != qsTextItem2);
        o.Item->setChecked(W.Settings().Bool(general, QLatin1String(o.Option)));
    }
    const int position = W.Settings().Int(general, QStringLiteral("PopupPositionMode"));
    PosItem->menuAction()->setVisible(Sender && !tray && !Sender->ToolbarMode && config && level &&
                                      Sender->PopupShowMode == 1);
    for (QAction *a : PosItem->actions()) {
        a->setChecked(a->data().toInt() - 3480 == position);
        if (a->data().toInt() == 3485)
            a->setVisible(W.CommandLine().doHidden);
    }
    FilterTrayItem->setVisible(tray && config && level);
    FilterTrayItem->setChecked(FilterTrayPopup());
    PopupSettingsItem->setVisible(Sender != nullptr && config && level);
    // A toolbar's own size, else the pop-ups' size from the settings.
    const bool toolbar = Sender && Sender->ToolbarMode;
    const int width = toolbar ? Sender->MaxPopupWidth()
                              : W.Settings().Int(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth"));
    const int items = toolbar ? Sender->MaxItems
                              : W.Settings().Int(QStringLiteral("General"), QStringLiteral("PopupMaxItems"));
    Reverttodefault2->setVisible(Sender && (width < MaxPopupWidthLimit() || items > 0));
    ClbCacheConfigItem->setVisible(level && InClipboardCache(Data, cache, false));
    ClearClbItem->setVisible(InClipboardCache(Data, cache, true));
    ShowExtraBtnsItem2->setVisible(W.PhraseFiles() && W.PhraseFiles()->MainFile().HasAnyLevels());
    ShowExtraBtnsItem2->setChecked(
        W.Settings().Bool(QStringLiteral("Popup"), QStringLiteral("ShowExtraButtons")));
    // An item that may not be changed offers none of its edits.
    if (Data && !Data->CheckCanChange(false, false))
        for (QAction *a : {EditDataMenu, EditDataAppsMenu, FloatDataMenu})
            a->setVisible(false);
    // Only an entry with something to do opens the menu.
    bool any = false;
    for (QAction *a : fDataPopup->actions())
        any = any || (a->isVisible() && !a->isSeparator());
    if (!any)
        return;
    if (Sender)
        Sender->CancelDelayedActions();
    W.DoLog(QStringLiteral("Entry menu: ") + (Data ? Data->Description() : QString()), 3);
    fDataPopup->popup(QPoint(X, Y));
    // Where it shows and what it offers, row by row on the screen.
    QStringList rows;
    for (QAction *a : fDataPopup->actions())
        if (a->isVisible() && !a->isSeparator()) {
            const QRect r = fDataPopup->actionGeometry(a).translated(fDataPopup->pos());
            rows << QStringLiteral("%1 %2,%3,%4,%5")
                        .arg(a->objectName())
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height());
        }
    W.DoLog(QStringLiteral("Entry menu shows: ") + rows.join(QStringLiteral("; ")), 3);
}

void TPopupCommands::ForgetEntryItem()
{
    // The item is about to go: nothing keeps pointing at it.
    LastPopupPhrase = nullptr;
    W.Expansion().SetIgnoredPhrase(nullptr);
    if (W.TreeMenus()) {
        W.TreeMenus()->IgnoredPhrase = nullptr;
        W.TreeMenus()->URLList.clear();
        W.TreeMenus()->URLKinds.clear();
    }
}

void TPopupCommands::FillLinkItems(TCustomQozData *Data)
{
    // The item the address commands act on: a link's target.
    TCustomQozData *item = Data && Data->IsLink() && Data->LinkData() ? Data->LinkData() : Data;
    QStringList links;
    QList<int> kinds;
    auto *phrase = dynamic_cast<TQozPhrase *>(item);
    bool dynamic = false;
    for (TCustomQozData *p = item ? item->ParentData() : nullptr; p && !dynamic;
         p = p->ParentData())
        dynamic = p->DataType() == dtDynamicFolder;
    if (phrase && !dynamic && phrase->CheckSQLLoaded(true))
        phrase->FindURLs(links, kinds);
    if (W.TreeMenus()) {
        W.TreeMenus()->IgnoredPhrase = item;
        W.TreeMenus()->URLList = links;
        W.TreeMenus()->URLKinds = kinds;
    }
    // Per kind the addresses to offer, by their index: a web entry also
    // offers the site of each mail address, a folder entry the folder of
    // each file.
    struct TOffer {
        QString Text;
        int Index;
    };
    QList<TOffer> offers[kLinkSlots];
    const auto offer = [&](int Slot, const QString &Text, int Index) {
        for (const TOffer &o : offers[Slot])
            if (o.Text == Text)
                return;
        offers[Slot].append({Text, Index});
    };
    for (int i = 0; i < links.size(); ++i) {
        const int kind = kinds.value(i, 1);
        if (kind >= kLinkMail && kind <= kLinkFolder)
            offer(kind, links[i], i);
        if (kind == kLinkMail && links[i].contains(u'@'))
            offer(kLinkWeb,
                  QStringLiteral("http://www.") + links[i].mid(links[i].indexOf(u'@') + 1), i);
        if (kind == kLinkFile)
            offer(kLinkFolder, QFileInfo(links[i]).absolutePath(), i);
    }
    // Copying is offered unless the one address is the phrase's whole text.
    if (!links.isEmpty() && links.first() != phrase->GetPlainText(false).trimmed())
        for (int i = 0; i < links.size(); ++i)
            offer(kLinkCopy, links[i], i);
    const auto shown = [](const QString &Text) {
        return ShortenText(Text, 80, 5, 6, u"/\\. ").replace(u'&', QStringLiteral("&&"));
    };
    for (int slot = 0; slot < kLinkSlots; ++slot) {
        const QList<TOffer> &list = offers[slot];
        fLinkMenus[slot]->clear();
        fLinkItems[slot]->setVisible(list.size() == 1);
        fLinkMenus[slot]->menuAction()->setVisible(list.size() > 1);
        if (list.size() == 1) {
            const QString caption = slot == kLinkCopy
                                        ? AppTextOr(2646, "Copy %s to clipboard")
                                        : AppTextOr(2935 + slot, kLinkOneCaptions[slot]);
            fLinkItems[slot]->setText(
                QString(caption).replace(QLatin1String("%s"), shown(list.first().Text)));
            fLinkItems[slot]->setData(list.first().Index);
        } else if (list.size() > 1) {
            fLinkMenus[slot]->setTitle(slot == kLinkCopy
                                           ? AppTextOr(2647, "Copy path to clipboard")
                                           : AppTextOr(3415 + slot, kLinkListCaptions[slot]));
            for (const TOffer &o : list)
                fLinkMenus[slot]->addAction(shown(o.Text))->setData(o.Index);
        }
    }
}

void TPopupCommands::OpenLinkMenuClick(int Tag, int Kind)
{
    W.ClosePopups();
    if (W.TreeMenus())
        W.TreeMenus()->OpenPhrasePathMenuClick(Tag, Kind);
}

void TPopupCommands::CopyPathMenuClick(int Tag)
{
    W.ClosePopups();
    if (!W.TreeMenus() || !W.TreeMenus()->IgnoredPhrase || Tag < 0 || Tag >= W.TreeMenus()->URLList.size())
        return;
    // The program's own copy: not a new clipboard-history entry.
    IgnoreNextClipboardChange = true;
    SetDataToClipboard(W.TreeMenus()->URLList[Tag], QString(), QString());
    W.DoLog(QStringLiteral("Address copied"), 3);
}

void TPopupCommands::EditDataMenuClick()
{
    TCustomQozData *item = LastPopupPhrase;
    W.ClosePopups();
    W.EditPopupData(item);
}

void TPopupCommands::CopyDataMenuClick()
{
    CopyDataToClipboard(LastPopupPhrase, true);
}

void TPopupCommands::CopyDataNoFormatMenuClick()
{
    CopyDataToClipboard(LastPopupPhrase, false);
}

void TPopupCommands::DataPasteMenuClick()
{
    // As a click on the entry: the pop-up closes for the choice and the
    // phrase goes to the window typed in before it.
    TCustomQozData *item = LastPopupPhrase;
    // A toolbar may have closed since: only the two pop-ups live on.
    TExPopupMenu *menu =
        LastToolPopup == fCursorPopup.get() || LastToolPopup == fTrayPopup.get() ? LastToolPopup : nullptr;
    if (!item)
        return;
    if (menu && menu->IsVisible())
        menu->HideMenu(hrClick);
    PopupItemClick(menu, item, nullptr);
}

void TPopupCommands::PasteDataNoFormatMenuClick()
{
    // As Paste, with the next output as plain text.
    if (!LastPopupPhrase || !LastPopupPhrase->AsData())
        return;
    W.Expansion().PlainOutput = true;
    DataPasteMenuClick();
}

void TPopupCommands::ShowPreviewItemClick()
{
    const QString popup = QStringLiteral("Popup");
    const bool on = !W.Settings().Bool(popup, QStringLiteral("PopupShowHint"));
    W.Settings().SetValue(popup, QStringLiteral("PopupShowHint"), on);
    if (on)
        W.Settings().SetValue(popup, QStringLiteral("PopupHintLength"), 256);
}

void TPopupCommands::ResetPopupSize()
{
    // The toolbar the menu came from keeps its own size.
    TExPopupMenu *tool = LastToolPopup && LastToolPopup->ToolbarMode ? LastToolPopup : nullptr;
    if (tool) {
        tool->BeginUpdate();
        tool->MaxItems = 0;
        tool->SetMaxPopupWidth(kDefaultMaxPopupWidth);
        tool->EndUpdate(true);
        if (TCustomQozData *d = tool->Items().Data; d && d->IsFolder())
            d->AsFolder()->UpdateToolSettings();
    }
    if (W.RoadViews())
        W.RoadViews()->HidePopupMenus();
    W.Settings().SetValue(QStringLiteral("General"), QStringLiteral("PopupMaxItems"), 0);
    W.Settings().SetValue(QStringLiteral("Popup"), QStringLiteral("MaxPopupWidth"), kDefaultMaxPopupWidth);
    W.SaveSettings();
    W.DoLog(QStringLiteral("Pop-up size reset"), 0);
}

} // namespace bvx
