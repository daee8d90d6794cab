// The captions over the trees and the levels menu (pure rules first, then
// what the window does with them).
#include "mainwindow/trees/tree_labels.h"

#include "foundation/hotkey_codes.h"
#include "foundation/text_shortening.h"
#include "mainwindow/frame/main_window.h"
#include "mainwindow/popups/popup_commands.h"
#include "mainwindow/ribbon/action_states.h"
#include "mainwindow/trees/tree_commands.h"
#include "mainwindow/files/phrase_files_wiring.h"
#include "mainwindow/trees/phrase_views.h"
#include "phrasedata/nodes.h"
#include "phrasefiles/levels.h"
#include "phrasefiles/main_file.h"
#include "phrasefiles/phrase_file.h"
#include "popupmenu/find_box.h"
#include "ui/language.h"
#include "ui/text_format.h"

#include <QAction>
#include <QActionGroup>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QTreeView>

namespace bvx
{

TTreeViewLayout TreeViewLayoutFor(bool ListView, bool TwoTrees, bool ListSubfolders)
{
    TTreeViewLayout l;
    l.ListSubfoldersEnabled = TwoTrees;
    l.ListTreeVisible = ListView;
    if (ListView) {
        l.DirTreeVisible = TwoTrees;
        l.PhrasesTreeVisible = false;
        l.PhrasesTag = 17;
        l.DirTag = TwoTrees ? 18 : 17;
    } else {
        l.DirTreeVisible = true;
        l.PhrasesTreeVisible = TwoTrees;
        l.PhrasesTag = ListSubfolders ? 3466 : 773;
        l.DirTag = TwoTrees ? 18 : 773;
    }
    return l;
}

QString LevelCaption(int LevelID, const QString &Description, const std::function<QString(int)> &Text)
{
    if (LevelID == 1 && Description.isEmpty())
        return Text(3226);
    return ShortenText(Description, 60, 8, 6, u" .;!?\u201E\u201C\t\r\n");
}

QString DirLabelCaption(const QString &Base, int LevelCount, bool HasLevel, int LevelID,
                        const QString &Description, const std::function<QString(int)> &Text)
{
    if (LevelCount <= 1 || !HasLevel)
        return Base;
    return Base + FillText(Text(3787), {LevelCaption(LevelID, Description, Text)});
}

std::vector<TLevelMenuEntry> LevelMenuEntries(const std::vector<TLevelInfo> &Levels,
                                              const std::function<QString(int)> &Text)
{
    std::vector<TLevelMenuEntry> out;
    const void *file = nullptr;
    int group = 0;
    for (size_t i = 0; i < Levels.size(); ++i) {
        const TLevelInfo &l = Levels[i];
        if (l.SpecialFile || l.FileLevelCount <= 1)
            continue;
        TLevelMenuEntry e;
        if (l.File != file) {
            e.SeparatorBefore = group > 0;
            file = l.File;
            group = std::min(group + 1, 255);
        }
        e.Index = int(i);
        e.Group = group;
        e.Caption = LevelCaption(l.LevelID, l.Description, Text);
        if (!l.HotkeyText.isEmpty())
            e.Caption += QStringLiteral("\t [%1]").arg(l.HotkeyText);
        e.Checked = l.Current;
        out.push_back(e);
    }
    return out;
}

namespace
{

QString LanguageText(int Id)
{
    return AppLanguage().TranslateStr(Id);
}

// The caption of a tag, or Fallback where the language data has none.
QString TagCaption(int Tag, const char *Fallback)
{
    const QString t = LanguageText(Tag);
    return t.isEmpty() ? QString::fromUtf8(Fallback) : t;
}

const char *FallbackOf(int Tag)
{
    switch (Tag) {
    case 17: return "Search results";
    case 18: return "Folders";
    case 3466: return "Phrases with subfolder items";
    default: return "Phrases";
    }
}

} // namespace

void TTreeCommands::UpdateTreeViewMode()
{
    if (!W.PhraseViews())
        return;
    const bool list = W.ActionStates().ListViewMode();
    const bool two = fSplitViewMode == 1;
    TTreeViewLayout l = TreeViewLayoutFor(list, two, W.PhraseViews()->ListSubfolders());
    // The result list takes both trees' place here: its caption names the results.
    if (list && W.PhraseViews()->DirTree()->isHidden())
        l.DirTag = 17;
    W.NamedAction(QStringLiteral("ListSubfoldersToggleAct"))->setEnabled(l.ListSubfoldersEnabled);
    QLabel *dir = W.PhraseViews()->DirLbl(), *phrases = W.PhraseViews()->PhrasesLbl();
    SetObjectTag(phrases, l.PhrasesTag);
    SetObjectTag(dir, l.DirTag);
    phrases->setText(TagCaption(l.PhrasesTag, FallbackOf(l.PhrasesTag)));
    UpdateDirLabel();
    W.PhraseViews()->PlaceTreeLabels();
    W.DoLog(QStringLiteral("Tree captions: %1 | %2").arg(dir->text(), l.PhrasesTreeVisible ? phrases->text() : QStringLiteral("-")), 0);
}

void TTreeCommands::UpdateDirLabel()
{
    if (!W.PhraseViews())
        return;
    QLabel *dir = W.PhraseViews()->DirLbl();
    const int tag = ObjectTag(dir) > 0 ? ObjectTag(dir) : 773;
    const QString base = TagCaption(tag, FallbackOf(tag));
    int count = 0, lid = 0;
    QString desc;
    bool has = false;
    if (fCurLevelFile && W.PhraseFiles()) {
        TMainFile &main = W.PhraseFiles()->MainFile();
        for (int i = 0; i < main.LevelsCount(); ++i)
            if (TQozLevel *lv = main.Level(i); lv && lv->ParentFile() == fCurLevelFile) {
                ++count;
                if (lv->LID() == fCurLevelFile->CurPhraseLevel()) {
                    has = true;
                    lid = lv->LID();
                    desc = lv->Description();
                }
            }
    }
    const QString caption = DirLabelCaption(base, count, has, lid, desc, [](int Id) {
        const QString t = LanguageText(Id);
        if (!t.isEmpty())
            return t;
        return QString::fromUtf8(Id == 3226 ? "Standard" : Id == 3787 ? " (level: %s)" : "");
    });
    if (caption == dir->text())
        return;
    dir->setText(caption);
    W.DoLog(QStringLiteral("Folder caption: ") + caption, 3);
}

void TTreeCommands::SetCurLevelFile(TCustomQozFile *File)
{
    if (File == fCurLevelFile)
        return;
    fCurLevelFile = File;
    UpdateDirLabel();
    PopulateLevels();
}

void TTreeCommands::PopulateLevels()
{
    QAction *manage = W.NamedAction(QStringLiteral("ManageLevelsAct"));
    if (!fLevelsGallery) {
        fLevelsGallery = new QMenu(&W);
        fLevelsGallery->setObjectName(QStringLiteral("LevelsGallery"));
    }
    fLevelsGallery->clear();
    if (!fCurLevelFile || !W.PhraseFiles()) {
        manage->setMenu(nullptr);
        manage->setCheckable(false);
        return;
    }
    try {
        TMainFile &main = W.PhraseFiles()->MainFile();
        QList<TQozLevel *> levels;
        for (int i = 0; i < main.LevelsCount(); ++i)
            if (TQozLevel *lv = main.Level(i); lv && lv->ParentFile() == fCurLevelFile)
                levels << lv;
        if (levels.size() < 2) {
            manage->setMenu(nullptr);
            manage->setCheckable(false);
        } else {
            manage->setCheckable(true);
            manage->setChecked(true);
            auto *group = new QActionGroup(fLevelsGallery);
            for (TQozLevel *lv : levels) {
                const QString description =
                    lv->LID() == 1 && lv->Description() == LanguageText(3226) ? QString()
                                                                              : lv->Description();
                QAction *a = fLevelsGallery->addAction(LevelCaption(lv->LID(), description, [](int Id) {
                    const QString t = LanguageText(Id);
                    return t.isEmpty() && Id == 3226 ? QStringLiteral("Standard") : t;
                }));
                a->setCheckable(true);
                a->setChecked(lv->LID() == fCurLevelFile->CurPhraseLevel());
                group->addAction(a);
                // The file and level id, not the level: the entry may outlive a rebuild.
                connect(a, &QAction::triggered, this, [this, file = fCurLevelFile, lid = lv->LID()] {
                    if (!W.PhraseFiles() || file != fCurLevelFile)
                        return;
                    TMainFile &m = W.PhraseFiles()->MainFile();
                    for (int i = 0; i < m.LevelsCount(); ++i)
                        if (TQozLevel *l = m.Level(i); l && l->ParentFile() == file && l->LID() == lid)
                            W.PopupCommands().SetCurrentLevel(l, false);
                });
            }
            manage->setMenu(fLevelsGallery);
            QStringList captions;
            for (QAction *a : fLevelsGallery->actions())
                captions << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
            W.DoLog(QStringLiteral("Levels gallery: ") + captions.join(QStringLiteral(" | ")), 3);
        }
    } catch (const std::exception &e) {
        W.DoLog(QStringLiteral("Error populating levels: ") + QString::fromUtf8(e.what()), 0);
    }
    UpdateLevelsMenu();
}

void TTreeCommands::UpdateLevelsMenu()
{
    QAction *item = W.NamedAction(QStringLiteral("LevelsMenu"));
    if (!item->menu()) {
        auto *menu = new QMenu(&W);
        menu->setObjectName(QStringLiteral("LevelsPopup"));
        item->setMenu(menu);
        connect(item, &QAction::triggered, this, [item] {
            // The button itself opens its entries.
            if (QMenu *m = item->menu())
                m->popup(QCursor::pos());
        });
    }
    QMenu *menu = item->menu();
    menu->clear();
    if (!W.PhraseFiles()) {
        item->setVisible(false);
        return;
    }
    TMainFile &main = W.PhraseFiles()->MainFile();
    item->setVisible(LevelsMenuShown(main.FilesCount(), main.LevelsCount()));
    QHash<const TCustomQozFile *, int> perFile;
    for (int i = 0; i < main.LevelsCount(); ++i)
        if (TQozLevel *lv = main.Level(i))
            ++perFile[lv->ParentFile()];
    std::vector<TLevelInfo> infos;
    for (int i = 0; i < main.LevelsCount(); ++i) {
        TQozLevel *lv = main.Level(i);
        TLevelInfo in;
        if (lv) {
            TCustomQozFile *f = lv->ParentFile();
            in.File = f;
            in.SpecialFile = !f || f->DataType() == dtExtendedFile;
            in.FileLevelCount = perFile.value(f);
            in.LevelID = lv->LID();
            in.Description = lv->LID() == 1 && lv->Description() == LanguageText(3226) ? QString() : lv->Description();
            in.HotkeyText = lv->Hotkey() ? HotkeyCodeToText(lv->Hotkey()) : QString();
            in.Current = f && f->CurPhraseLevel() == lv->LID();
        } else {
            in.SpecialFile = true;
        }
        infos.push_back(in);
    }
    QActionGroup *group = nullptr;
    int groupNo = 0;
    for (const TLevelMenuEntry &e : LevelMenuEntries(infos, [](int Id) {
             const QString t = LanguageText(Id);
             return t.isEmpty() && Id == 3226 ? QStringLiteral("Standard") : t;
         })) {
        if (e.SeparatorBefore)
            menu->addSeparator();
        if (e.Group != groupNo) {
            groupNo = e.Group;
            group = new QActionGroup(menu);
        }
        QAction *a = menu->addAction(e.Caption);
        a->setCheckable(true);
        a->setChecked(e.Checked);
        a->setData(e.Index);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, index = e.Index] {
            if (!W.PhraseFiles())
                return;
            if (TQozLevel *lv = W.PhraseFiles()->MainFile().Level(index))
                W.PopupCommands().SetCurrentLevel(lv, true);
        });
    }
}

void TTreeCommands::UpdatePhrasePopup(int Mode, TCustomQozData *AData)
{
    const bool text = Mode == 0 || Mode == 1;
    W.NamedAction(QStringLiteral("FontBiggerAct"))->setEnabled(text);
    W.NamedAction(QStringLiteral("FontSmallerAct"))->setEnabled(text);
    W.NamedAction(QStringLiteral("FontDefaultAct"))->setEnabled(text);
    const bool configAllowed = !W.PhraseFiles() || W.PhraseFiles()->MainFile().GetConfigAllowed(false);
    W.NamedAction(QStringLiteral("FullMacrosAct"))
        ->setVisible(text && AData && AData->DataType() == dtPhrase && configAllowed);
    QAction *paste2 = W.NamedAction(QStringLiteral("EditPaste2"));
    const int tag = Mode == 0 ? 3117 : 3111;
    SetObjectTag(paste2, tag);
    const QString t = LanguageText(tag);
    paste2->setText(!t.isEmpty() ? t : Mode == 0 ? QStringLiteral("Paste as plain text") : QStringLiteral("Paste without formatting"));
    W.ActionStates().UpdateRibbonBars(Mode);
}

} // namespace bvx
