#include "dialogs/settings_features.h"

#include "dialogs/settings_window.h"

namespace bvx
{

bool TFeaturesPages::Owns(int Page) const
{
    return Page == spFeatures || Page == spHotkeys || Page == spDialogs || Page == spSounds;
}

void TFeaturesPages::Build(TSettingsForm &Form)
{
    (void)Form;
}
void TFeaturesPages::Load(TSettingsForm &Form)
{
    (void)Form;
}
void TFeaturesPages::Save(TSettingsForm &Form)
{
    (void)Form;
}
void TFeaturesPages::Reset(TSettingsForm &Form, int Page)
{
    (void)Form;
    (void)Page;
}

std::unique_ptr<TSettingsPageGroup> MakeFeaturesPageGroup()
{
    return std::make_unique<TFeaturesPages>();
}

} // namespace bvx
