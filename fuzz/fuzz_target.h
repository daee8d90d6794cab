#pragma once
// What every fuzz target shares. A target is one function that hands the
// bytes to a reader of the program; it is linked either with libFuzzer (the
// long runs of scripts/fuzz) or with replay_main.cpp, which replays the
// target's corpus and a fixed number of seeded mutations of it (the test run).
//
// A reader may refuse damaged input with the program's own errors
// (bvx::Error and its subclasses); anything else that escapes, every
// sanitizer report, a hang and unbounded memory growth are faults.

#include "foundation/errors.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace bvx::fuzz
{

// The input as bytes (no copy) and as text of various readings.
inline QByteArray Bytes(const uint8_t *Data, size_t Size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(Data), qsizetype(Size));
}
inline QString Utf8(const uint8_t *Data, size_t Size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
}
inline QString Latin1(const uint8_t *Data, size_t Size)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(Data), qsizetype(Size));
}

// Runs F and swallows the program's own errors.
template <typename F> void Refusable(F &&Fn)
{
    try {
        Fn();
    } catch (const bvx::Error &) {
    }
}

// Creates the application object once (some readers need one); called by
// the targets that do, from LLVMFuzzerInitialize or their first input.
void EnsureApplication();

} // namespace bvx::fuzz

#define BVX_FUZZ_TARGET extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
