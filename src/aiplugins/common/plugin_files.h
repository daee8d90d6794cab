#pragma once
// Files of a plug-in library: the folder it was loaded from, its settings
// file beside it, and private folders for the files of one run.

#include <nlohmann/json.hpp>

#include <string>

namespace bvx::plug
{

using json = nlohmann::ordered_json;

// The folder of the library holding Address (a function of it), with a
// trailing "/"; read while the library is being loaded.
std::string LibraryFolder(const void *Address);

// The settings file Name in Folder: an empty object when there is none; a
// file that does not parse, or that others may write to, gives an empty
// object and the reason in Error.
json ReadSettingsFile(const std::string &Folder, const std::string &Name, std::string &Error);
std::string SettingStr(const json &Settings, const char *Key, const std::string &Default);
long SettingInt(const json &Settings, const char *Key, long Default);

// Owned by root or the user, not a symbolic link, writable by no one else.
bool TrustedFile(const std::string &Path);

// A folder only the user can enter (0700), under $XDG_RUNTIME_DIR or the
// temporary folder; removed with what is in it when the object goes.
class TPrivateFolder
{
public:
    TPrivateFolder();
    ~TPrivateFolder();
    TPrivateFolder(const TPrivateFolder &) = delete;
    TPrivateFolder &operator=(const TPrivateFolder &) = delete;
    bool Ok() const { return !fPath.empty(); }
    const std::string &Path() const { return fPath; }
    // Writes a new file Name (never an existing one or a link) with mode 0600.
    bool WriteFile(const std::string &Name, const std::string &Data, std::string &Error);

private:
    std::string fPath;
};

bool FileExists(const std::string &Path);
std::string UserDataHome();

} // namespace bvx::plug
