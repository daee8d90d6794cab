#pragma once
// The features, hotkeys, dialogs and sounds pages of the settings window.

#include "dialogs/settings_page_group.h"

namespace bvx
{

class TFeaturesPages : public TSettingsPageGroup
{
public:
    bool Owns(int Page) const override;
    void Build(TSettingsForm &Form) override;
    void Load(TSettingsForm &Form) override;
    void Save(TSettingsForm &Form) override;
    void Reset(TSettingsForm &Form, int Page) override;
};

} // namespace bvx
