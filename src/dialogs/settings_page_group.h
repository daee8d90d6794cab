#pragma once
// A group of pages of the settings window, built in its own file.
//
// The window creates one empty page per entry of its page table; every group
// fills the pages it owns in Build (adding its group boxes to
// Form.PageLayout(page)) and from then on copies values in and out. A page
// that no group owns stays an empty page. Groups are listed in
// settings_page_groups.cpp; the window calls them in that order.

#include <QString>

#include <memory>
#include <vector>

namespace bvx
{

class TSettingsForm;

class TSettingsPageGroup
{
public:
    virtual ~TSettingsPageGroup() = default;

    // True for the pages (TSettingsPageIndex) this group builds.
    virtual bool Owns(int Page) const = 0;
    // Creates the controls on the group's pages.
    virtual void Build(TSettingsForm &Form) = 0;
    // Copies the values from the settings into the controls, then runs the
    // group's dependent-control rules. Runs with Form.OptsLoading set.
    virtual void Load(TSettingsForm &Form) = 0;
    // Copies the controls back into the settings; asks nothing.
    virtual void Save(TSettingsForm &Form) = 0;
    // Sets one page of the group to its defaults (Form.OptsLoading set).
    virtual void Reset(TSettingsForm &Form, int Page) = 0;
    // Checks the entered values before OK saves anything. False keeps the
    // window open: the group has already told the user (a message naming the
    // problem) and may have selected the page with the problem.
    virtual bool CanClose(TSettingsForm &Form)
    {
        (void)Form;
        return true;
    }
    // After the window was translated (combo lists, hints, arrangement).
    virtual void Translate(TSettingsForm &Form) { (void)Form; }
    // One of the group's pages became the active page.
    virtual void PageShown(TSettingsForm &Form, int Page)
    {
        (void)Form;
        (void)Page;
    }
    // The window is being hidden (stop sounds, timers).
    virtual void Hidden(TSettingsForm &Form) { (void)Form; }
    // An update check ended (Error -1), or a check or download failed: 0 or
    // 1 the server was not reached, 2 the fetched setup was not genuine.
    virtual void UpdateCheckEnded(TSettingsForm &Form, int Error)
    {
        (void)Form;
        (void)Error;
    }
};

// The groups of the program, in load order (features, network, ...).
std::vector<std::unique_ptr<TSettingsPageGroup>> MakeSettingsPageGroups();

// Makers of the groups (one per file).
std::unique_ptr<TSettingsPageGroup> MakeFeaturesPageGroup();
std::unique_ptr<TSettingsPageGroup> MakeNetworkPageGroup();
std::unique_ptr<TSettingsPageGroup> MakePopupPageGroup();
std::unique_ptr<TSettingsPageGroup> MakeExpertPageGroup();
std::unique_ptr<TSettingsPageGroup> MakeAIPageGroup();

} // namespace bvx
