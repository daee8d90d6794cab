#include "mainwindow/frame/optional_flags.h"

#include "settings/settings.h"
#include "settings/settings_catalog.h"
#include "ui/optional_messages.h"

#include <array>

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

// The flags as last read or written: only a flag changed since then is
// written, so a key the program also sets on its own ("FirstStart") keeps
// what it set there.
std::array<bool, DlgFlagCount> &Stored()
{
    static std::array<bool, DlgFlagCount> stored = DlgFlags;
    return stored;
}

bool StoredNoWarnings = false;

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
    Stored() = DlgFlags;
    StoredNoWarnings = NoWarnings;
}

void StoreOptionalMessageFlags(TSettings &Settings)
{
    for (int i = 0; i < DlgFlagCount; ++i) {
        const QString name = QLatin1String(DlgFlagNames[size_t(i)]);
        if (Known(name) && DlgFlags[size_t(i)] != Stored()[size_t(i)])
            Settings.SetValue(Section(), name, DlgFlags[size_t(i)]);
    }
    if (Known(QStringLiteral("NoWarnings")) && NoWarnings != StoredNoWarnings)
        Settings.SetValue(Section(), QStringLiteral("NoWarnings"), NoWarnings);
    Stored() = DlgFlags;
    StoredNoWarnings = NoWarnings;
}

} // namespace bvx
