#include "dialogs/settings_controls.h"

#include "dialogs/settings_window.h"
#include "settings/settings_catalog.h"
#include "ui/language.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace bvx
{
namespace settingscontrols
{

QVariant DefaultOf(const QString &Section, const QString &Name)
{
    const int i = FindSettingKey(Section, Name);
    return i < 0 ? QVariant() : SettingsCatalog()[size_t(i)].Default;
}

QCheckBox *Check(QWidget *Parent, const char *Name, int Text, const char *English)
{
    auto *c = new QCheckBox(AppTextOr(Text, English), Parent);
    c->setObjectName(QLatin1String(Name));
    SetObjectTag(c, Text);
    return c;
}

QRadioButton *Radio(QWidget *Parent, const char *Name, int Text, const char *English)
{
    auto *c = new QRadioButton(AppTextOr(Text, English), Parent);
    c->setObjectName(QLatin1String(Name));
    SetObjectTag(c, Text);
    return c;
}

QCheckBox *Check(QWidget *Parent, QBoxLayout *Layout, const char *Name, int Text,
                 const char *English)
{
    QCheckBox *c = Check(Parent, Name, Text, English);
    if (Layout)
        Layout->addWidget(c);
    return c;
}

QRadioButton *Radio(QWidget *Parent, QBoxLayout *Layout, const char *Name, int Text,
                    const char *English)
{
    QRadioButton *r = Radio(Parent, Name, Text, English);
    if (Layout)
        Layout->addWidget(r);
    return r;
}

QGroupBox *Group(TSettingsForm &Form, int Page, const char *Name, int Text, const char *English)
{
    auto *g = new QGroupBox(AppTextOr(Text, English), Form.Page(Page));
    g->setObjectName(QLatin1String(Name));
    SetObjectTag(g, Text);
    Form.PageLayout(Page)->addWidget(g);
    return g;
}

} // namespace settingscontrols
} // namespace bvx
