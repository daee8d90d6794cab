#include "mainwindow/items/folder_defaults.h"

#include "dialogs/small_dialogs.h"
#include "expansion/event_monitor.h"
#include "expansion/trigger_list_frame.h"
#include "expansion/trigger_registry_sink.h"
#include "phrasedata/nodes.h"
#include "ui/dialog_windows.h"
#include "ui/language.h"

#include <QCheckBox>

namespace bvx
{

TCustomQozFolder *FolderForAutotextDefaults(const TAutotextEvent *Trigger)
{
    auto *item = Trigger ? static_cast<TCustomQozData *>(Trigger->Data) : nullptr;
    if (!item)
        return nullptr;
    if (auto *folder = dynamic_cast<TCustomQozFolder *>(item))
        return folder;
    return dynamic_cast<TCustomQozFolder *>(item->ParentData());
}

bool SetFolderAutotextDefaults(TEventMonitor &Monitor, TTriggersFrame *List, const TAutotextEvent *Trigger,
                               QWidget *Parent)
{
    TCustomQozFolder *folder = FolderForAutotextDefaults(Trigger);
    if (!folder)
        return false;
    bool hasSubfolders = false;
    for (int i = 1; i <= folder->Count() && !hasSubfolders; ++i)
        if (TCustomQozData *c = folder->GetChild(i))
            hasSubfolders = c->IsFolder();
    TSetDefsDlg dlg(Parent);
    AppLanguage().Translate(&dlg);
    dlg.MultiCheck->setVisible(folder->Count() > 0);
    dlg.RecurseCheck->setVisible(hasSubfolders);
    if (RunModal(dlg) != mrOk)
        return false;
    const bool multi = !dlg.MultiCheck->isHidden() && dlg.MultiCheck->isChecked();
    const bool recurse = !dlg.RecurseCheck->isHidden() && dlg.RecurseCheck->isChecked();
    // The folder's own defaults trigger, made when it has none (or when the
    // ones found belong to a folder above it).
    TTriggerEvent *defs = Monitor.GetDefaultsForData(folder);
    if (!defs || defs->Data != folder) {
        std::unique_ptr<TTriggerEvent> made = Monitor.GetTriggerOfType(etAutotextDefs, folder);
        if (!made)
            return false;
        defs = made.get();
        Monitor.WaitForTrigger(made.release());
    }
    const int level = defs->Level;
    defs->Assign(Trigger);
    defs->Data = folder;
    defs->Level = level;
    folder->SetTriggersModified(true);
    folder->SaveMainSQL();
    folder->UpdateAutotextOptions(TTriggerRegistrySink::SettingsOf(defs), multi, recurse);
    if (List)
        List->SetAutotextDefaults(defs);
    return true;
}

} // namespace bvx
