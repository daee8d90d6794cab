#include "mainwindow/frame/optional_flags.h"

#include "settings/settings.h"
#include "settings/settings_catalog.h"
#include "ui/optional_messages.h"

namespace bvx
{

namespace
{

const QString &Section()
{
    static const QString s = QStringLiteral("Dialogs");
    return s;
}

// Whether the settings know a key of the section (the flags without a use have none).
bool Known(const QString &Name)
{
    return !Name.isEmpty() && FindSettingKey(Section(), Name) >= 0;
}

} // namespace

void LoadOptionalMessageFlags(const TSettings &Settings)
{
    for (int i = 0; i < DlgFlagCount; ++i) {
        const QString name = QLatin1String(DlgFlagNames[size_t(i)]);
        if (Known(name))
            DlgFlags[size_t(i)] = Settings.Bool(Section(), name);
    }
    if (Known(QStringLiteral("NoWarnings")))
        NoWarnings = Settings.Bool(Section(), QStringLiteral("NoWarnings"));
}

void StoreOptionalMessageFlags(TSettings &Settings)
{
    for (int i = 0; i < DlgFlagCount; ++i) {
        const QString name = QLatin1String(DlgFlagNames[size_t(i)]);
        if (Known(name))
            Settings.SetValue(Section(), name, DlgFlags[size_t(i)]);
    }
    if (Known(QStringLiteral("NoWarnings")))
        Settings.SetValue(Section(), QStringLiteral("NoWarnings"), NoWarnings);
}

} // namespace bvx
