/*
 * Works out what one row of a tree or list shows: its cell texts, picture, colours and hint.
 * Callers pass a node or a TPhraseRow, and nearly everything is computed from the node afresh on
 * each call; the one text kept is the application restriction, stored in the node itself. Pictures
 * take two steps: a number is chosen from the node's kind and state, then TreeImage turns that
 * number into an icon, so the numbering must agree on both sides. Colours build on each other,
 * from the node's own colour to the row background to a text colour that contrasts with it.
 */
#include "mainwindow/trees/tree_rows.h"

#include "foundation/hotkey_codes.h"
#include "foundation/system_processes.h"
#include "foundation/system_shell.h"
#include "foundation/text_chars.h"
#include "foundation/text_numbers.h"
#include "phrasedata/file_services.h"
#include "phrasedata/nodes.h"
#include "phrasedata/phrase.h"
#include "phrasedata/services.h"
#include "phrasefiles/extended_file.h"
#include "phrasefiles/phrase_file.h"
#include "phrasefiles/tree_icons.h"
#include "ui/text_format.h"

#include <QApplication>
#include <QLocale>
#include <QPixmap>
#include <QStyle>

namespace bvx
{

namespace
{
const QString PathDelimiter = QStringLiteral(" \u00BB ");

QString DateText(const QDateTime &D, TCustomQozData *Item)
{
    // A date at or before the epoch counts as not set, so its cell stays blank instead of showing
    // 1970.
    if (!D.isValid() || D.toMSecsSinceEpoch() <= 0)
        return QString();
    // Rows of an open database come in local time; the others are stored in UTC.
    const QDateTime local = Item && Item->IsSQL() ? D : D.toLocalTime();
    return QLocale().toString(local, QLocale::ShortFormat);
}

} // namespace

QString DirRowText(TCustomQozData *Shown)
{
    if (!Shown)
        return QString();
    if (Shown->DataType() == dtSeparator)
        return QStringLiteral(" ");
    // Only a write-blocked file that did not come from the cache shows a reason in place of its
    // name; a reason without a case here falls through to the ordinary description.
    if (auto *file = dynamic_cast<TQozFile *>(Shown);
        file && file->GetBlockWrite() && !file->LoadedFromCache()) {
        switch (file->BlockReason()) {
        case 4:
            return TranslateStr(369);
        case 16:
            return TranslateStr(1084);
        case 1:
        case 2:
        case 5:
        case 12:
        case 13:
        case 15:
        case 17:
            return TranslateStr(335);
        default:
            break;
        }
    }
    return Shown->NonEmptyDescription();
}

QString PhraseCellText(const TPhraseRow &Row, int Column)
{
    // The ".." row is settled before its nodes are looked at: it has text in column 0 and blanks
    // elsewhere.
    if (Row.Up)
        return Column == 0 ? QStringLiteral("..") : QString();
    // For a link row content is the target and item is the link. Name, autotext, hotkey and run
    // counts therefore come from the target, while dates, last editor, access and size belong to
    // the link.
    TCustomQozData *content = Row.Shown, *item = Row.RowItem();
    if (!content || !item)
        return QString();
    // Null for nodes that are not TQozData; the columns that need it then stay empty.
    auto *data = dynamic_cast<TQozData *>(content);
    switch (Column) {
    case 0:
        return content->DataType() == dtSeparator ? QString() : content->Description();
    case 1:
        return data ? data->TmpAutotext() : QString();
    case 2:
        return data && data->TmpHotkey() ? HotkeyCodeToText(TExShortcut(data->TmpHotkey())) : QString();
    case 3:
        return DateText(item->CreateDate(), item);
    case 4:
        return DateText(item->LastModDate(), item);
    case 5:
        // The date comes from content, so content is also passed as the node that decides between
        // local time and UTC.
        return data && data->fLastExec.isValid() && data->fLastExec.toMSecsSinceEpoch() > 0
                   ? DateText(data->fLastExec, content)
                   : QString();
    case 6:
        return data ? QString::number(data->GetExecCount()) : QString();
    case 7:
        return item->LastSQLEditor();
    case 8:
        return GetAppRestrictionText(item, QString(), false);
    case 9:
        return GetReadAccessText(item, QString(), true);
    case 10:
        return WritePermissionText(item, QString(), true);
    case 11:
        return FormatByteSize(item->Size());
    // Column 12 has no case and comes out empty through the default, as does a number above 15.
    case 13:
        return data ? QString::number(data->GetAllExecCount()) : QString();
    case 14:
        return content->IsFolder() ? QString::number(content->AsFolder()->TotalCount()) : QString();
    case 15:
        // The mode is added to a text number, so the mode texts must stay consecutive: mode 2
        // reads text 4395.
        return data && !data->TmpAutotext().isEmpty()
                   ? TranslateStr(4393 + data->TmpAutoMode())
                   : QString();
    default:
        return QString();
    }
}

namespace
{
// Pictures of ordinary files come in blocks of eight, one block per file type, with the state as
// the offset. The first state that applies wins, so the order of the tests is their priority: a
// write-blocked file of type 2 gives 16 + 7 = 23, even if it is also busy.
int FileImageIndex(TQozFile *File)
{
    // Extended files take 48 + ExType and have no state pictures. ThemedTreeImage gives them 48 to
    // 51; from 52 on the numbers mean folders.
    if (auto *ext = dynamic_cast<TExtendedFile *>(File))
        return 48 + ext->ExType();
    if (File->LoadingFromFile()) {
        if (File->FileType() == 1)
            return 123;
        if (File->FileType() == 4 && !File->IsSQLite())
            return 124;
        return 122;
    }
    // SQLite files use the first block whatever their file type says.
    const int base = File->IsSQLite() ? 0 : File->FileType() * 8;
    if (File->LoadedFromCache())
        return base + 1;
    if (File->GetBlockWrite())
        return base + 7;
    if (File->IsBusy() || File->FailedToLock())
        return base + 4;
    if (File->GetReadOnly(false))
        return base + 5;
    if (File->PassEnabled())
        return base + 6;
    // InactiveImage recognises this state by the remainder 3 after division by 8, so the offset
    // cannot change alone.
    if (!File->Active())
        return base + 3;
    if (File->AccessWritesEnabled() && File->Permissions() && !File->Permissions()->Empty())
        return base + 2;
    return base;
}

// Plain and template folders have four blocks of six states: closed from 52 and 58, open from 64
// and 70. An open template folder that is switched off gives 70 + 2 = 72, provided no earlier test
// applies. Trash and private folders leave before this scheme is used.
int FolderImageIndex(TCustomQozFolder *Folder, bool Expanded)
{
    if (Folder->IsTrashFolder())
        return Expanded ? 112 : 111;
    const bool mayChange = NodeMayChange(Folder);
    if (Folder->IsPrivateFolder())
        return (Expanded ? 127 : 126) + (mayChange ? 0 : 2);
    const int base = Folder->IsTemplate() ? (Expanded ? 70 : 58) : (Expanded ? 64 : 52);
    const bool writeRights =
        Folder->AccessWritesEnabled() && Folder->Permissions() && !Folder->Permissions()->Empty();
    // Being busy outranks the rights pictures, but a failed lock counts only where the user could
    // have changed the folder anyway.
    if (NodeFileBusy(Folder) || (Folder->FailedToLock() && mayChange))
        return base + 3;
    // With permissions set, a plain closed folder gives 53 when it may be changed and 57 when it
    // may not or lies in the trash.
    if (writeRights)
        return base + (mayChange && !Folder->IsInTrash() ? 1 : 5);
    if (!mayChange || Folder->IsInTrash())
        return base + 4;
    if (!Folder->Active())
        return base + 2;
    // Folders shown in the popup, and templates, keep the base picture; other folders in their
    // normal state get the separate pair 113 and 114.
    if (Folder->ShowInPopup() || Folder->IsTemplate())
        return base;
    return Expanded ? 114 : 113;
}

// Each item picture is followed by two variants: +1 for busy or not locked, +2 for not changeable
// or in the trash. Missing rights are tested first, so a busy item without them gets +2. A phrase
// with no icon of its own starts at 76 and gives 77 while its file is busy.
int ItemImageIndex(TCustomQozData *Item)
{
    int index;
    if (Item->DataType() == dtVariable)
        index = 91;
    else if (Item->ParentData() && Item->ParentData()->IsTemplate())
        index = 95;
    else
        index = Item->IconIndex() < 0 ? 76 : Item->IconIndex();
    if (!NodeMayChange(Item) || Item->IsInTrash())
        return index + 2;
    if (NodeFileBusy(Item) || Item->FailedToLock())
        return index + 1;
    return index;
}
} // namespace

// Chooses by kind only: locks, rights and the switched-off state play no part, so a node's picture
// here can differ from the one RowImageIndex gives.
int HistoryImageIndex(TCustomQozData *Item)
{
    if (!Item)
        return -1;
    if (auto *ext = dynamic_cast<TExtendedFile *>(Item))
        return 48 + ext->ExType();
    // Files are tested before IsFolder, so a file that also counts as a folder keeps its file
    // picture.
    if (auto *file = dynamic_cast<TQozFile *>(Item)) {
        if (file->FileType() == 0 && IsInCloudFolder(file->LocalLocation()))
            return 40;
        return file->IsSQLite() ? 0 : file->FileType() * 8;
    }
    if (Item->IsFolder())
        return 52;
    switch (Item->DataType()) {
    case dtSeparator:
        return 94;
    case dtPhrase:
    case dtTEData:
        return Item->IconIndex() < 0 ? 76 : Item->IconIndex();
    case dtVariable:
        return 91;
    default:
        return -1;
    }
}

int RowImageIndex(TCustomQozData *Shown, TCustomQozData *Link, bool Expanded)
{
    if (!Shown)
        return -1;
    // Links come first because their pictures replace the target's. A link whose target is neither
    // a folder nor a TQozPhrase falls through and is drawn like the target.
    if (Link) {
        if (Shown->IsFolder())
            return 106;
        if (auto *phrase = dynamic_cast<TQozPhrase *>(Shown))
            return phrase->GetLinkIcon();
    }
    if (Shown->DataType() == dtSeparator)
        return 94;
    if (auto *file = dynamic_cast<TQozFile *>(Shown))
        return FileImageIndex(file);
    if (Shown->DataType() == dtDynamicFolder)
        return Expanded ? 118 : 117;
    if (TCustomQozFolder *f = Shown->AsFolder(); f && Shown->IsFolder())
        return FolderImageIndex(f, Expanded);
    return ItemImageIndex(Shown);
}

namespace
{
// Maps a picture number to an icon name of the desktop theme. Most states share one name: 16 to 23
// all give "folder-remote", and only the switched-off ones are set apart later, by TreeImage.
// Separators (94) and negative numbers get an empty icon.
QIcon ThemedTreeImage(int Index)
{
    if (Index < 0 || Index == 94)
        return QIcon();
    // Without an icon theme the style's own pictures stand in.
    const auto standard = [](const char *Name) {
        QStyle *style = QApplication::style();
        const QByteArray n(Name);
        if (!style)
            return QIcon();
        // Must stay ahead of the "folder" test, which would match this prefix as well.
        if (n.startsWith("folder-open"))
            return style->standardIcon(QStyle::SP_DirOpenIcon);
        if (n.startsWith("folder") || n == "edit-paste" || n.startsWith("network") || n == "view-refresh")
            return style->standardIcon(QStyle::SP_DirIcon);
        if (n.startsWith("user-trash"))
            return style->standardIcon(QStyle::SP_TrashIcon);
        if (n == "emblem-symbolic-link")
            return style->standardIcon(QStyle::SP_DirLinkIcon);
        if (n == "x-office-document")
            return style->standardIcon(QStyle::SP_DriveHDIcon);
        return style->standardIcon(QStyle::SP_FileIcon);
    };
    const auto theme = [&standard](const char *Name, const char *Fallback) {
        // Tries the wanted name, then the fallback name, and only then the style's picture, which
        // is picked by the wanted name.
        QIcon icon = QIcon::fromTheme(QLatin1String(Name), QIcon::fromTheme(QLatin1String(Fallback)));
        return icon.isNull() ? standard(Name) : icon;
    };
    if (Index < 48)
        return theme(Index >= 32 ? "network-server-database" : Index >= 8 ? "folder-remote" : "x-office-document",
                     "text-x-generic");
    if (Index < 52)
        return theme("edit-paste", "folder");
    if (Index == 106)
        return theme("emblem-symbolic-link", "folder");
    if (Index == 111)
        return theme("user-trash", "folder");
    if (Index == 112)
        return theme("user-trash-full", "folder");
    if (Index >= 117 && Index <= 121)
        return theme("folder-saved-search", "folder");
    if (Index >= 122 && Index <= 125)
        return theme("view-refresh", "folder");
    // 52 to 63 are closed and 64 to 75 open folders, plain and template alike, so the state offset
    // does not affect the choice.
    if ((Index >= 52 && Index < 76) || (Index >= 113 && Index <= 114) || Index >= 126)
        return theme(((Index >= 64 && Index < 76) || Index == 114 || Index == 127) ? "folder-open" : "folder",
                     "folder");
    if (Index == 91 || Index == 92 || Index == 93)
        return theme("accessories-calculator", "text-x-generic");
    if (Index >= 95 && Index <= 97)
        return theme("text-x-generic-template", "text-x-generic");
    return theme("text-x-generic", "document-new");
}

// Switched off: a file (state 3) or a folder (state 2 of the plain and the
// template pictures) is drawn as the style draws a disabled picture.
bool InactiveImage(int Index)
{
    // The limit of 48 matters: 51 also leaves 3 when divided by 8, but it belongs to an extended
    // file.
    if (Index >= 0 && Index < 48)
        return Index % 8 == 3;
    // These are offset 2 in each of the four folder blocks starting at 52, 58, 64 and 70, and must
    // follow FolderImageIndex.
    return Index == 54 || Index == 60 || Index == 66 || Index == 72;
}

// Takes the disabled rendering at six sizes and stores it under all four modes, so the picture
// stays grey when the row is active or selected. If no size yields a pixmap, the icon is returned
// unchanged.
QIcon Greyed(const QIcon &Icon)
{
    QIcon grey;
    for (int size : {16, 20, 22, 24, 32, 48}) {
        const QPixmap p = Icon.pixmap(QSize(size, size), QIcon::Disabled);
        if (p.isNull())
            continue;
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled})
            grey.addPixmap(p, mode);
    }
    return grey.isNull() ? Icon : grey;
}
} // namespace

// Nothing is cached here: each call looks the icon up again, and a switched-off picture is also
// rendered again in several sizes.
QIcon TreeImage(int Index)
{
    const QIcon icon = ThemedTreeImage(Index);
    return InactiveImage(Index) ? Greyed(icon) : icon;
}

quint32 ItemColor(TCustomQozData *Item, const TRowLook &Look)
{
    if (!Item)
        return NoColor;
    const quint32 c = Item->Color();
    // Zero and the menu's own colour count as no colour, so a node stored as pure black is treated
    // as uncoloured. MenuColor is compared only when it is set, and before the value is cut to 24
    // bits.
    if (c == NoColor || c == 0 || (Look.MenuColor != TColor(-1) && c == quint32(Look.MenuColor)))
        return NoColor;
    return c & 0xFFFFFF;
}

TColor RowBackground(TCustomQozData *Shown, const TRowLook &Look)
{
    if (!Shown)
        return TColor(-1);
    // The node's own colour wins, then that of its direct parent; ancestors further up are not
    // asked. A link row is coloured through its target and the target's parent.
    quint32 c = ItemColor(Shown, Look);
    if (c == NoColor)
        c = ItemColor(Shown->ParentData(), Look);
    if (c == NoColor)
        return TColor(-1);
    TColor display = SwapRedBlue(TColor(c));
    // Colours are toned down only when applications are dark and the look asks for it.
    // RowTextColor builds on this final value, so its contrast fits what is painted.
    if (!Look.AppsLight && Look.AutoDarkColors)
        display = MidToneColor(display);
    return display;
}

// The first rule that applies decides: cut or in the trash, then an empty level, then contrast
// with the background. TColor(-1) means that no text colour is prescribed.
TColor RowTextColor(const TPhraseRow &Row, const TRowLook &Look, bool Selected, bool Cut)
{
    TCustomQozData *content = Row.Shown;
    if (!content || Row.Up)
        return TColor(-1);
    if (Cut || content->IsInTrash()) {
        if (Look.AppsLight)
            return Selected ? TColor(0x606060) : TColor(0x707070);
        return Selected ? TColor(0xA8A8A8) : TColor(0x858585);
    }
    if (Look.ShowEmptyLevels && !content->HasLevelData() && !content->IsTrashFolder())
        return TColor(0x0000FF);
    const TColor back = RowBackground(content, Look);
    if (back != TColor(-1))
        return ContrastTextColor(back);
    return TColor(-1);
}

QString RowHint(const TPhraseRow &Row, int Column)
{
    if (Row.Up)
        return TranslateStr(2792);
    TCustomQozData *content = Row.Shown, *item = Row.RowItem();
    if (!content || !item)
        return QString();
    // The other columns repeat their cell text as the hint; the long hint belongs to column 0.
    if (Column > 0)
        return PhraseCellText(Row, Column);
    QStringList lines;
    QString path = item->GetDataPath(PathDelimiter, false);
    // Only an item directly below a file gets this text ahead of its path; deeper items and files
    // themselves do not.
    if (item->ParentData() && item->ParentData()->IsFileNode() && !item->IsFileNode())
        path = TranslateStr(1054) + path;
    lines << path;
    if (item->IsInTrash()) {
        const QString restore = item->GetRestoreDataPath(PathDelimiter);
        const QString date = QLocale().toString(item->LastModDate().toLocalTime(), QLocale::ShortFormat);
        // The values are passed in the order in which the text uses them. Text 3432 also takes the
        // last editor, which is supplied only for database items.
        lines << (item->IsSQL() ? FillText(TranslateStr(3432), {date, item->LastSQLEditor(), restore})
                                : FillText(TranslateStr(3431), {date, restore}));
    }
    if (content->AsFolder() && !content->IsTrashFolder()) {
        const QString counts = GetFolderCountsHint(content);
        // The counts arrive with CR LF between lines, while this hint is joined with plain line
        // feeds.
        if (!counts.isEmpty())
            lines << QString(counts).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    // A phrase file tells when and where it was last written.
    if (auto *file = dynamic_cast<TQozFile *>(content);
        file && file->LastFileDate().isValid() && file->LastFileDate().toMSecsSinceEpoch() > 0) {
        QString line = FillText(TranslateStrOr(68, "Modified: %s"),
                                {QLocale().toString(file->LastFileDate().toLocalTime(), QLocale::ShortFormat)});
        if (!file->LastEditDeviceName().isEmpty())
            line += FillText(TranslateStrOr(3390, " on %s"), {file->LastEditDeviceName()});
        lines << line;
    }
    // The path at the top is the link's own; this line adds where the target lies.
    if (Row.Link)
        lines << FillText(TranslateStr(1083), {content->GetDataPath(PathDelimiter, false)});
    return PadForAmpersands(lines.join(u'\n'));
}

// Returns one line per kind that occurs, joined with CR LF, or an empty string when there is
// nothing to count.
QString GetFolderCountsHint(TCustomQozData *Folder)
{
    TCustomQozFolder *folder = Folder ? Folder->AsFolder() : nullptr;
    if (!folder)
        return QString();
    QStringList lines;
    // "1 phrase", "2 phrases": the singular has a text of its own.
    const auto count = [&](int N, int One, const char *OneText, int Many, const char *ManyText) {
        if (N > 0)
            lines << FillText(N == 1 ? TranslateStrOr(One, OneText) : TranslateStrOr(Many, ManyText),
                              {QString::number(N)});
    };
    // The total includes the folders, so they are subtracted: a total of 7 with 2 folders gives "5
    // phrases" and "2 folders".
    count(folder->TotalCount() - folder->FolderCount(), 4602, "%d phrase", 1014, "%d phrases");
    count(folder->FolderCount(), 4603, "%d folder", 1015, "%d folders");
    if (auto *file = dynamic_cast<TQozFile *>(Folder))
        count(file->VariableCount(), 4604, "%d variable", 1082, "%d variables");
    return lines.join(QStringLiteral("\r\n"));
}

QString GetFileStatsText(TCustomQozFile *File)
{
    return GetFolderCountsHint(File);
}

QString GetAppRestrictionText(TCustomQozData *Item, const QString &Prefix, bool WithNone)
{
    const QString none = WithNone ? TranslateStr(1569) : QString();
    auto *data = dynamic_cast<TQozData *>(Item);
    // The text for no restriction is returned without Prefix.
    if (!data || !data->AppsEnabled())
        return none;
    // The text is built once and kept in the node; while it is not empty, later changes to the
    // lists or the language do not show. Prefix is added outside, so callers with different
    // prefixes can share it.
    if (data->fAppStr.isEmpty()) {
        const auto names = [](const QString &List) {
            QStringList out;
            // Entries are separated by "|" and only the part before the first "*" is kept: "a*x|b"
            // gives a and b.
            for (const QString &s : List.split(u'|', Qt::SkipEmptyParts))
                out << s.section(u'*', 0, 0);
            return JoinAppNames(out);
        };
        const QString allowed = data->AllowedApps(), declined = data->DeclinedApps();
        // Restrictions by title alone are told first, because the allowed and declined lists are
        // not named in that case. When both lists are filled, a general text stands in for the
        // names.
        if (data->HasOnlyTitleAppRestrictions())
            data->fAppStr = TranslateStr(740);
        else if (!allowed.isEmpty() && declined.isEmpty())
            data->fAppStr = FillText(TranslateStr(720), {names(allowed)});
        else if (allowed.isEmpty())
            data->fAppStr = FillText(TranslateStr(721), {names(declined)});
        else
            data->fAppStr = TranslateStr(723);
    }
    return Prefix + data->fAppStr;
}

namespace
{
// Null for an item that is no folder unless UseParent is set; AccessText then returns an empty
// string, without the prefix.
TCustomQozFolder *PermissionFolder(TCustomQozData *Item, bool UseParent)
{
    if (!Item)
        return nullptr;
    if (Item->IsFolder())
        return Item->AsFolder();
    return UseParent ? Item->ParentData() : nullptr;
}

QString JoinPermissionLists(const QStringList &Parts)
{
    const QString joiner = TranslateStr(82);
    return Parts.join(QStringLiteral(" ") + (joiner.isEmpty() ? QStringLiteral("and") : joiner) +
                      QStringLiteral(" "));
}

// Empty lists are left out along with their captions. If all three are empty the result is empty
// too, which AccessText relies on.
QString PermissionLists(const QString &Users, const QString &Groups, const QString &Domains)
{
    QStringList parts;
    if (!Users.isEmpty())
        parts << TranslateStr(1023) + QStringLiteral(": ") + Users;
    if (!Groups.isEmpty())
        parts << TranslateStr(1022) + QStringLiteral(": ") + Groups;
    if (!Domains.isEmpty())
        parts << TranslateStr(1021) + QStringLiteral(": ") + Domains;
    return JoinPermissionLists(parts);
}
} // namespace

namespace
{
// Who may read (or write) a folder: everyone, or the lists of users, groups
// and domains; an item that is no folder speaks for its parent with UseParent.
QString AccessText(TCustomQozData *Item, const QString &Prefix, bool UseParent, bool Write)
{
    TCustomQozFolder *f = PermissionFolder(Item, UseParent);
    if (!f)
        return QString();
    const TQozPermissions *p = f->Permissions();
    QString result;
    // Without permissions, or with them switched off for the folder, the lists are not read and
    // text 101 is used.
    if (!p || p->Empty() || !f->AccessWritesEnabled())
        result = TranslateStr(101);
    else {
        const QString users = Write ? p->WriteUsers() : p->ReadUsers();
        const QString groups = Write ? p->WriteGroups() : p->ReadGroups();
        const QString domains = Write ? p->WriteDomains() : p->ReadDomains();
        // One list that is exactly "*" is enough for text 101, whatever the other two hold; a "*"
        // among other names does not count.
        result = domains == u"*" || groups == u"*" || users == u"*" ? TranslateStr(101)
                                                                  : PermissionLists(users, groups, domains);
    }
    // Reached when permissions exist but not for the side asked about, for example write lists
    // only when reading is asked.
    if (result.isEmpty())
        result = TranslateStr(1569);
    return Prefix + result;
}
} // namespace

QString GetReadAccessText(TCustomQozData *Item, const QString &Prefix, bool UseParent)
{
    return AccessText(Item, Prefix, UseParent, false);
}

QString WritePermissionText(TCustomQozData *Item, const QString &Prefix, bool UseParent)
{
    return AccessText(Item, Prefix, UseParent, true);
}

} // namespace bvx
