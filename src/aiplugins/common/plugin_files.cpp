#include "aiplugins/common/plugin_files.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bvx::plug
{

std::string LibraryFolder(const void *Address)
{
    Dl_info info{};
    if (!::dladdr(Address, &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    // Loaded through an open descriptor: the file it names.
    if (path.rfind("/proc/self/fd/", 0) == 0) {
        char buf[4096];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0)
            return {};
        path.assign(buf, size_t(n));
    }
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool TrustedFile(const std::string &Path)
{
    struct stat st {
    };
    if (::lstat(Path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    if (st.st_uid != 0 && st.st_uid != ::getuid())
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

json ReadSettingsFile(const std::string &Folder, const std::string &Name, std::string &Error)
{
    const std::string path = Folder + Name;
    struct stat st {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return json::object();
    if (!TrustedFile(path)) {
        Error = "Settings file ignored (owner or rights): " + path;
        return json::object();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        json j = json::parse(ss.str());
        if (!j.is_object()) {
            Error = "Settings file is not an object: " + path;
            return json::object();
        }
        return j;
    } catch (const std::exception &e) {
        Error = "Settings file not read: " + path + ": " + e.what();
        return json::object();
    }
}

std::string SettingStr(const json &Settings, const char *Key, const std::string &Default)
{
    const auto it = Settings.find(Key);
    return it != Settings.end() && it->is_string() ? it->get<std::string>() : Default;
}

long SettingInt(const json &Settings, const char *Key, long Default)
{
    const auto it = Settings.find(Key);
    return it != Settings.end() && it->is_number_integer() ? it->get<long>() : Default;
}

namespace
{
void RemoveTree(const std::string &Path)
{
    if (DIR *d = ::opendir(Path.c_str())) {
        while (const dirent *e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                ::unlink((Path + "/" + n).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(Path.c_str());
}
} // namespace

TPrivateFolder::TPrivateFolder()
{
    std::string base;
    if (const char *r = std::getenv("XDG_RUNTIME_DIR"); r && *r && TrustedFile(r))
        base = r;
    else if (const char *t = std::getenv("TMPDIR"); t && *t)
        base = t;
    else
        base = "/tmp";
    std::string templ = base + "/bvx-plugin-XXXXXX";
    if (::mkdtemp(templ.data()))
        fPath = templ;
}

TPrivateFolder::~TPrivateFolder()
{
    if (!fPath.empty())
        RemoveTree(fPath);
}

bool TPrivateFolder::WriteFile(const std::string &Name, const std::string &Data, std::string &Error)
{
    if (fPath.empty()) {
        Error = "No private temporary folder";
        return false;
    }
    const std::string path = fPath + "/" + Name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Error = "Cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < Data.size()) {
        const ssize_t n = ::write(fd, Data.data() + done, Data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Error = "Cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    ::close(fd);
    return true;
}

bool FileExists(const std::string &Path)
{
    struct stat st {
    };
    return ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string UserDataHome()
{
    if (const char *x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        return x;
    const char *home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share";
}

} // namespace bvx::plug
