#pragma once
// "Detect typing in current application": the program in front moves between
// the allowed and the declined lists of the global application restriction.

#include <QString>

namespace bvx
{

// The entry of a program for List: its file name alone, or followed by its
// window title in double quotes (inner quotes doubled) when List already
// names the program, so that only this window is meant.
QString AppSwitchEntry(const QString &Exe, const QString &Title, const QString &List);

// Checked (typing is detected and goes off): the program leaves Allowed and
// its entry joins Declined; unchecked the other way round.
void SwitchAppDetection(bool Checked, const QString &Exe, const QString &Title, QString &Allowed,
                        QString &Declined);

} // namespace bvx
