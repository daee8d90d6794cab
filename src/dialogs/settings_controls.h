#pragma once
// Controls the settings pages build the same way: a caption from the
// language data (with its English text where the data has none), the name
// outside requests reach the control by, and the text number kept on it for
// a later translation.
#include <QString>
#include <QVariant>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace bvx
{

class TSettingsForm;

namespace settingscontrols
{

// The catalogue's default of a settings key; invalid for an unknown key.
QVariant DefaultOf(const QString &Section, const QString &Name);

QCheckBox *Check(QWidget *Parent, const char *Name, int Text, const char *English);
QRadioButton *Radio(QWidget *Parent, const char *Name, int Text, const char *English);
// The same, added to the end of Layout when there is one.
QCheckBox *Check(QWidget *Parent, QBoxLayout *Layout, const char *Name, int Text,
                 const char *English);
QRadioButton *Radio(QWidget *Parent, QBoxLayout *Layout, const char *Name, int Text,
                    const char *English);
// A group box added to the end of the form's page.
QGroupBox *Group(TSettingsForm &Form, int Page, const char *Name, int Text, const char *English);

} // namespace settingscontrols
} // namespace bvx
