#pragma once
// The parts of a macro notification's parameters: "-text ", "-title " and
// "-onclick " options, each running to the end of what the later options
// left; an option keyword inside a macro of the text is no option.

#include <QString>

namespace bvx
{

struct TMacroNotification {
    QString Text, Title, OnClick;
};
TMacroNotification ParseMacroNotification(const QString &Params);

// The name of the Counter-th macro notification.
QString MacroNotificationName(int Counter);

} // namespace bvx
