/*
 * Turns plug-in libraries into registered engines and takes them out again. RegisterAIPlugin first
 * opens a library through OpenCheckedLibrary as a probe, which yields the engine type number and
 * the file's hash, then closes it and hands the path to the engine object that EngineOfType picks
 * for that number. Each refusal along the way writes its reason through AIPluginLog, and an engine
 * reaches the registry only after its provider name has been compared with those already there.
 * UnregisterAIPlugins undoes this by picking the plug-in engines out of the same registry.
 */
#include "ai/register_plugin.h"

#include "ai/external_ai_engine.h"

#include <QCryptographicHash>
#include <QFile>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace bvx
{

std::function<void(const QString &)> &AIPluginLog()
{
    // Built on the first call and returned by reference, so the program installs its handler by
    // assigning to the result.
    static std::function<void(const QString &)> log;
    return log;
}

namespace
{

void Log(const QString &Line)
{
    if (AIPluginLog())
        AIPluginLog()(Line);
}

QString Errno()
{
    // Reads errno, so it must run straight after the failed call, before another call can
    // overwrite it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Owned by root or the user and writable by no one else.
bool Trusted(const struct stat &St)
{
    return (St.st_uid == 0 || St.st_uid == ::getuid()) && !(St.st_mode & (S_IWGRP | S_IWOTH));
}

// Closes the descriptor on every way out of OpenCheckedLibrary; -1 means nothing was opened.
struct TFd {
    int Fd = -1;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

std::shared_ptr<TExternalAIEngine> EngineOfType(int Type)
{
    // The number comes from the library itself, so an unlisted one such as 3 gives null and the
    // caller refuses the plug-in.
    switch (Type) {
    case 0:
        return std::make_shared<TExternalAIGenTextEngine>();
    case 1:
        return std::make_shared<TExternalAITranslateEngine>();
    case 2:
        return std::make_shared<TExternalAITextEngine>();
    case 6:
        return std::make_shared<TExternalAIGenTextImageEngine>();
    case 8:
        return std::make_shared<TExternalAIGenTextFromTextImageEngine>();
    case 10:
        return std::make_shared<TExternalAICUAEngine>();
    default:
        return nullptr;
    }
}

// A 64-bit x86 shared object whose loaded parts all lie inside the file: the
// loader would map a cut file's missing parts and fault on them.
bool WholeSharedObject(int Fd, off_t Size, QString &Why)
{
    Elf64_Ehdr eh{};
    // pread leaves the file position at 0, which the later hash needs in order to cover the whole
    // file. The e_phentsize test lets the loop below step through the table by sizeof(Elf64_Phdr).
    if (::pread(Fd, &eh, sizeof eh, 0) != ssize_t(sizeof eh) ||
        std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_type != ET_DYN || eh.e_machine != EM_X86_64 || eh.e_phentsize != sizeof(Elf64_Phdr)) {
        Why = QStringLiteral("not a 64-bit x86 shared library");
        return false;
    }
    // The whole program header table must lie in the file: with e_phoff 64 and 9 headers of 56
    // bytes, at least 568 bytes are needed.
    if (eh.e_phoff == 0 || off_t(eh.e_phoff + off_t(eh.e_phnum) * sizeof(Elf64_Phdr)) > Size) {
        Why = QStringLiteral("library file cut short");
        return false;
    }
    // Only PT_LOAD segments are measured, and by p_filesz: one at offset 4096 with 8192 bytes
    // needs a file of 12288. A larger size in memory is normal, as the loader fills the rest with
    // zeros.
    for (int i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph{};
        if (::pread(Fd, &ph, sizeof ph, off_t(eh.e_phoff + i * sizeof ph)) != ssize_t(sizeof ph) ||
            (ph.p_type == PT_LOAD && off_t(ph.p_offset + ph.p_filesz) > Size)) {
            Why = QStringLiteral("library file cut short");
            return false;
        }
    }
    return true;
}

} // namespace

void *OpenCheckedLibrary(const QString &Path, QString &Why, QString *Sha256)
{
    const QByteArray path = QFile::encodeName(Path);
    // The folder is checked as the scan checks it: a folder others may write
    // to could swap the file between the check and the load.
    const QByteArray folder = path.left(path.lastIndexOf('/') > 0 ? path.lastIndexOf('/') : 1);
    struct stat st {
    };
    // lstat reports a link as a link, so a folder that is itself a symbolic link is refused here
    // rather than followed.
    if (::lstat(folder.constData(), &st) != 0 || S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) ||
        !Trusted(st)) {
        Why = QStringLiteral("folder not owned by root or the user, or writable by others");
        return nullptr;
    }
    TFd fd;
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and Why
    // then carries the system's own text.
    fd.Fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd.Fd < 0) {
        Why = Errno();
        return nullptr;
    }
    // The open file itself is checked, so the file loaded is the file checked.
    if (::fstat(fd.Fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Why = QStringLiteral("not a regular file");
        return nullptr;
    }
    if (!Trusted(st)) {
        Why = QStringLiteral("file not owned by root or the user, or writable by others");
        return nullptr;
    }
    if (!WholeSharedObject(fd.Fd, st.st_size, Why))
        return nullptr;
    if (Sha256) {
        QFile f;
        // QFile closes the handle it is given, so it gets a duplicate and fd stays open for the
        // load below. If QFile cannot open it, the duplicate is closed by hand and Sha256 is left
        // as it was.
        const int copy = ::dup(fd.Fd);
        if (copy >= 0 && f.open(copy, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&f);
            *Sha256 = QString::fromLatin1(hash.result().toHex());
        } else if (copy >= 0) {
            ::close(copy);
        }
    }
    // Loading by descriptor rather than by Path keeps to the file already checked, even if the
    // name now leads to another one. The descriptor may close afterwards, since the mapping does
    // not depend on it.
    const QByteArray byFd = "/proc/self/fd/" + QByteArray::number(fd.Fd);
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call, and RTLD_LOCAL
    // keeps the same-named exports of several plug-ins apart.
    void *h = ::dlopen(byFd.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char *e = ::dlerror();
        Why = e ? QString::fromLocal8Bit(e) : QStringLiteral("cannot be loaded");
    }
    return h;
}

bool RegisterAIPlugin(const QString &LibraryPath)
{
    // 1. The probe: load, ask the type, unload.
    QString why, sha;
    void *probe = OpenCheckedLibrary(LibraryPath, why, &sha);
    if (!probe) {
        Log(QStringLiteral("Plugin refused: ") + LibraryPath + QStringLiteral(" (") + why + u')');
        return false;
    }
    const auto getType = reinterpret_cast<plugin::FnInt>(::dlsym(probe, "GetEngineType"));
    // Must be called before dlclose; afterwards getType is only compared with null, never called.
    const int type = getType ? getType() : -1;
    ::dlclose(probe);
    if (!getType) {
        Log(QStringLiteral("Plugin refused: ") + LibraryPath +
            QStringLiteral(" (no GetEngineType)"));
        return false;
    }
    std::shared_ptr<TExternalAIEngine> engine = EngineOfType(type);
    if (!engine) {
        Log(QStringLiteral("Plugin refused: ") + LibraryPath +
            QStringLiteral(" (engine type %1)").arg(type));
        return false;
    }
    // 2. The load for good.
    engine->SetLibraryPath(LibraryPath);
    const QString name = engine->EngineProviderName();
    if (name.isEmpty()) {
        Log(QStringLiteral("Plugin refused: ") + LibraryPath +
            QStringLiteral(" (no provider name)"));
        return false;
    }
    // A plug-in calling itself "openai" is refused while the built-in "OpenAI" engine is
    // registered.
    for (const auto &e : RegisteredAIEngines()) {
        if (e->EngineProviderName().compare(name, Qt::CaseInsensitive) == 0) {
            Log(QStringLiteral("Plugin refused: ") + LibraryPath +
                QStringLiteral(" (provider name \"") + name +
                QStringLiteral("\" already registered)"));
            return false;
        }
    }
    Log(QStringLiteral("Plugin loaded: ") + LibraryPath + QStringLiteral(" SHA-256 ") + sha);
    return RegisterAIEngine(std::move(engine));
}

void UnregisterAIPlugins()
{
    // Works in two passes: plug-in engines, told from built-in ones by the cast, first move to a
    // local list, and only then is DeInit called on them.
    auto &engines = RegisteredAIEngines();
    std::vector<std::shared_ptr<TAIEngine>> plugins;
    for (auto it = engines.begin(); it != engines.end();) {
        if (std::dynamic_pointer_cast<TExternalAIEngine>(*it)) {
            plugins.push_back(std::move(*it));
            // erase already returns the next element, so the iterator is advanced by hand only for
            // engines that stay.
            it = engines.erase(it);
        } else {
            ++it;
        }
    }
    // Each engine calls its library's DeInit and unloads it while no other
    // part of the program can reach it any more.
    for (auto &e : plugins)
        if (auto x = std::dynamic_pointer_cast<TExternalAIEngine>(e))
            x->DeInit();
}

} // namespace bvx
