#include "dialogs/settings_network.h"

#include "dialogs/settings_window.h"

namespace bvx
{

bool TNetworkPages::Owns(int Page) const
{
    return Page == spSync || Page == spNetwork;
}

void TNetworkPages::Build(TSettingsForm &Form)
{
    (void)Form;
}
void TNetworkPages::Load(TSettingsForm &Form)
{
    (void)Form;
}
void TNetworkPages::Save(TSettingsForm &Form)
{
    (void)Form;
}
void TNetworkPages::Reset(TSettingsForm &Form, int Page)
{
    (void)Form;
    (void)Page;
}

std::unique_ptr<TSettingsPageGroup> MakeNetworkPageGroup()
{
    return std::make_unique<TNetworkPages>();
}

} // namespace bvx
