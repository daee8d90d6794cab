#pragma once
// Making a recording for the macros that replay one of the separate
// macro-recording tool: the dialog is never shown; it starts the tool with
// the export switches, receives the recorded file and turns it into the
// macro's parameters (the file id and " -variablename " with its name).

#include "macrodialogs/macro_insert_dialog.h"

#include <functional>
#include <memory>

class QComboBox;

namespace bvx
{

struct TLaunchedChild;

class TMacroDlgSQ : public TMacroInsertDialog
{
    Q_OBJECT
public:
    explicit TMacroDlgSQ(QWidget *Parent = nullptr);
    void SetRecordingParameters(const QString &Value);
    QString GetRecordingParameters() const;
    // Starts a recording; false when the tool is missing or too old (the
    // user was asked about its web page and the dialog closed with Cancel).
    bool RecBtnClick();
    // The recorded file the tool reports: only a regular file, opened
    // without following links, is copied into the temporary folder under
    // the file id; false (with a message) for anything else.
    bool ReceiveRecording(const QString &Path);
    // The tool has ended (or nothing was started).
    bool ToolFinished() const;

    // The tool's arguments for a recording into TempFolder, opening OpenFile
    // when not empty.
    static QStringList CommandLine(const QString &TempFolder, int Version, const QString &OpenFile);
    // Whether a tool of that version (VersionToInt width 3) can record.
    static bool AcceptsVersion(int Version);

    QComboBox *FileEdit;
    QString LocalName;
    // Result of the dialog without showing it: 0 open, mrOk, mrCancel.
    int Outcome = 0;
    // The temporary folder (0700); the runner's when empty.
    QString TempFolder;

private:
    std::shared_ptr<TLaunchedChild> fChild;
};

// Replaceable for tests: the recording tool's program ("" when none), its
// version, and the tool's web page (a setting; nothing is opened when empty).
std::function<QString()> &RecorderToolFinder();
std::function<int(const QString &Program)> &RecorderToolVersion();
std::function<QString()> &RecorderWebPage();

// The runner's recording hooks (rows 116 and 133) on a TMacroDlgSQ.
void InstallRecordingHooks();

} // namespace bvx
