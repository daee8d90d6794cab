// Test driver of a fuzz target without libFuzzer: every file of the corpus
// folders given on the command line, then -runs=N inputs made from them by
// seeded mutations (the same inputs on every run of the same seed). The
// input that crashes, aborts or hangs is written to -artifact_prefix so it
// can join the corpus once its fault is fixed.
//
//   fuzz_<name> [-runs=N] [-seed=S] [-max_len=L] [-timeout=S]
//               [-artifact_prefix=DIR/] CORPUS_DIR_OR_FILE...

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// The sanitizer runtime, which defines the death callback, is linked only
// when the compiler instruments the code; gcc's header is there either way.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define BVX_HAVE_SANITIZER_CALLBACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define BVX_HAVE_SANITIZER_CALLBACK 1
#endif
#endif
#ifdef BVX_HAVE_SANITIZER_CALLBACK
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace
{

// The input being run, kept where a dying process can still write it out.
// (never destroyed: the sanitizers report leaks after static destructors ran).
std::vector<uint8_t> &gCurrent = *new std::vector<uint8_t>;
bool gInRun = false;
char gArtifactPath[4096];
unsigned gTimeout = 25;

void WriteCurrentInput()
{
    if (!gInRun)
        return;
    const int fd = ::open(gArtifactPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < gCurrent.size()) {
        const ssize_t n = ::write(fd, gCurrent.data() + done, gCurrent.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    static const char note[] = "\n== the input is saved as ";
    (void)!::write(2, note, sizeof note - 1);
    (void)!::write(2, gArtifactPath, std::strlen(gArtifactPath));
    (void)!::write(2, "\n", 1);
}

void OnAlarm(int)
{
    static const char msg[] = "\n== one input ran longer than the time limit\n";
    (void)!::write(2, msg, sizeof msg - 1);
    WriteCurrentInput();
    ::_exit(70);
}

#ifndef BVX_HAVE_SANITIZER_CALLBACK
// Without a sanitizer a fault ends the process by a signal: the input is
// written first, then the signal's own action (a core, the exit status) runs.
void OnFatalSignal(int Signal)
{
    WriteCurrentInput();
    std::signal(Signal, SIG_DFL);
    ::raise(Signal);
}
#endif

void OnTerminate()
{
    static const char msg[] = "\n== an exception escaped the reader\n";
    (void)!::write(2, msg, sizeof msg - 1);
    WriteCurrentInput();
    std::abort();
}

void Run(const std::vector<uint8_t> &Input)
{
    gCurrent = Input;
    gInRun = true;
    ::alarm(gTimeout);
    // A copy of exactly the input's size, so a read past its end is seen.
    std::vector<uint8_t> copy(Input);
    LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
    ::alarm(0);
    gInRun = false;
}

// Bytes that mean something to the readers: markup, separators, lengths.
const uint8_t kInteresting[] = {0x00, 0x01, 0x7f, 0x80, 0xff, '<', '>',  '/',  '&', ';', '{',
                                '}',  '\\', '|',  '~',  '"',  '=', '\r', '\n', '0', '9', '-'};
const uint32_t kInterestingWords[] = {0u,          1u,          2u,          7u,         8u,
                                      0x7fu,       0x80u,       0xffu,       0x7fffu,    0xffffu,
                                      0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu};

std::vector<uint8_t> Mutate(std::vector<uint8_t> In, const std::vector<std::vector<uint8_t>> &All,
                            std::mt19937_64 &Rng, size_t MaxLen)
{
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(Rng() % n); };
    const int steps = 1 + int(Rng() % 6);
    for (int s = 0; s < steps; ++s) {
        switch (Rng() % 9) {
        case 0: // flip a bit
            if (!In.empty())
                In[pick(In.size())] ^= uint8_t(1u << (Rng() % 8));
            break;
        case 1: // an interesting byte
            if (!In.empty())
                In[pick(In.size())] = kInteresting[pick(sizeof kInteresting)];
            break;
        case 2: { // an interesting little-endian word
            if (In.size() >= 4) {
                const uint32_t w = kInterestingWords[pick(std::size(kInterestingWords))];
                const size_t at = pick(In.size() - 3);
                std::memcpy(In.data() + at, &w, 4);
            }
            break;
        }
        case 3: // insert bytes
            In.insert(In.begin() + pick(In.size() + 1), 1 + pick(8),
                      kInteresting[pick(sizeof kInteresting)]);
            break;
        case 4: { // erase a range
            if (!In.empty()) {
                const size_t at = pick(In.size());
                const size_t n = 1 + pick(std::min<size_t>(In.size() - at, 64));
                In.erase(In.begin() + at, In.begin() + at + n);
            }
            break;
        }
        case 5: { // repeat a range (deep nesting, long runs)
            if (!In.empty()) {
                const size_t at = pick(In.size());
                const size_t n = 1 + pick(std::min<size_t>(In.size() - at, 32));
                std::vector<uint8_t> chunk(In.begin() + at, In.begin() + at + n);
                const size_t times = 1 + pick(64);
                for (size_t t = 0; t < times && In.size() + chunk.size() <= MaxLen; ++t)
                    In.insert(In.begin() + at, chunk.begin(), chunk.end());
            }
            break;
        }
        case 6: // cut the end off
            if (!In.empty())
                In.resize(pick(In.size()));
            break;
        case 7: { // splice in a piece of another input
            const std::vector<uint8_t> &other = All[pick(All.size())];
            if (!other.empty()) {
                const size_t at = pick(other.size());
                const size_t n = 1 + pick(other.size() - at);
                In.insert(In.begin() + pick(In.size() + 1), other.begin() + at,
                          other.begin() + at + n);
            }
            break;
        }
        default: // a random byte
            if (!In.empty())
                In[pick(In.size())] = uint8_t(Rng());
            break;
        }
    }
    if (In.size() > MaxLen)
        In.resize(MaxLen);
    return In;
}

bool Flag(const char *Arg, const char *Name, unsigned long long &Value)
{
    const size_t n = std::strlen(Name);
    if (std::strncmp(Arg, Name, n) != 0 || Arg[n] != '=')
        return false;
    Value = std::strtoull(Arg + n + 1, nullptr, 10);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    unsigned long long runs = 2000, seed = 1, maxLen = 65536, timeout = 25;
    std::string artifacts = "./";
    std::vector<std::string> dirs;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (Flag(a, "-runs", runs) || Flag(a, "-seed", seed) || Flag(a, "-max_len", maxLen) ||
            Flag(a, "-timeout", timeout))
            continue;
        if (std::strncmp(a, "-artifact_prefix=", 17) == 0) {
            artifacts = a + 17;
            continue;
        }
        if (a[0] == '-') {
            std::fprintf(stderr, "unknown option %s\n", a);
            return 2;
        }
        dirs.emplace_back(a);
    }
    gTimeout = unsigned(timeout);
    const std::string name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
    std::snprintf(gArtifactPath, sizeof gArtifactPath, "%scrash-%s", artifacts.c_str(),
                  name.c_str());
    std::set_terminate(OnTerminate);
    std::signal(SIGALRM, OnAlarm);
#ifdef BVX_HAVE_SANITIZER_CALLBACK
    __sanitizer_set_death_callback(WriteCurrentInput);
#else
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(s, OnFatalSignal);
#endif

    std::vector<std::vector<uint8_t>> corpus;
    for (const std::string &d : dirs) {
        const QString arg = QString::fromStdString(d);
        QStringList files;
        if (QFileInfo(arg).isFile()) {
            files << arg;
        } else if (QDir dir(arg); dir.exists()) {
            for (const QString &f : dir.entryList(QDir::Files, QDir::Name))
                files << dir.filePath(f);
        } else {
            std::fprintf(stderr, "no corpus folder or file %s\n", d.c_str());
            return 2;
        }
        for (const QString &f : files) {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 2;
            }
            const QByteArray b = file.readAll();
            corpus.emplace_back(b.begin(), b.end());
        }
    }
    corpus.emplace_back(); // the empty input
    for (const auto &in : corpus)
        Run(in);

    std::mt19937_64 rng(seed);
    for (unsigned long long i = 0; i < runs; ++i)
        Run(Mutate(corpus[size_t(rng() % corpus.size())], corpus, rng, size_t(maxLen)));
    std::printf("%s: %zu corpus inputs and %llu mutations (seed %llu) ran clean\n", name.c_str(),
                corpus.size(), runs, seed);
    return 0;
}
