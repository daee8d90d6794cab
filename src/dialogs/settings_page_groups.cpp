#include "dialogs/settings_page_group.h"

namespace bvx
{

// The page groups of the settings window, in load order. A group added in its
// own file adds one line here.
std::vector<std::unique_ptr<TSettingsPageGroup>> MakeSettingsPageGroups()
{
    std::vector<std::unique_ptr<TSettingsPageGroup>> groups;
    groups.push_back(MakeFeaturesPageGroup());
    groups.push_back(MakeNetworkPageGroup());
    groups.push_back(MakePopupPageGroup());
    groups.push_back(MakeExpertPageGroup());
    groups.push_back(MakeAIPageGroup());
    return groups;
}

} // namespace bvx
