#pragma once
// Phrase files of the list that did not open when the program started. Each
// is remembered in the settings; when it fails again at the next start the
// user is asked, once, whether it stays in the list or leaves it (the file
// itself stays where it is). One kept on that answer is asked about no more
// while it keeps failing; one that opens again is forgotten.

#include <QString>

#include <functional>

namespace bvx
{

class TMainFile;
class TQozFile;
class TSettings;

// A local file (or local database) whose last open failed.
bool FailedToOpen(const TQozFile &File);

// Goes over the files of Main after they were opened at start; AskKeep gets
// the question and answers true to keep. True when a file left the list.
bool ReviewFilesFailedAtStart(TMainFile &Main, TSettings &Settings,
                              const std::function<bool(const QString &Question)> &AskKeep,
                              const std::function<void(const QString &Line)> &Log);

} // namespace bvx
