#pragma once
// The trees as the context menus see them (popupmenu/main_popups.h).

#include "popupmenu/main_popups.h"

#include <functional>

namespace bvx
{

class TPhraseViews;

class TPhraseViewsMenuAccess : public TTreeMenusViews
{
public:
    explicit TPhraseViewsMenuAccess(TPhraseViews &Views) : fViews(Views) {}
    std::function<void()> OnSaveSettings;
    std::function<void(bool On)> OnListSubfolders; // the setting follows

    QList<TCustomQozData *> SelectedItems() override;
    TCustomQozData *GetCurrentData() override;
    TCustomQozData *LastSelected() override;
    void SaveCurrentData() override;
    void UpdateCurrentData() override;
    void SelectAllNodes() override;
    void ResizeToFit() override;
    bool SelectDataNode(TCustomQozData *Item, bool UpdateFocus, bool Force, bool FolderMode) override;
    void ExpandItem(TCustomQozData *Item) override;
    void RefreshRows() override;
    bool ListSubfolders() const override;
    void SetListSubfolders(bool On) override;
    int ColumnCount() const override;
    QString ColumnCaption(int Column) const override;
    bool ColumnShown(int Column) const override;
    void SetColumnShown(int Column, bool Shown) override;
    void MoveColumnAfter(int Column, int After) override;
    void SaveSettings() override;

private:
    TPhraseViews &fViews;
};

} // namespace bvx
