#pragma once
// Tag that the hook library and the program give every keyboard event they
// synthesize. The hook reports such events as injected and never translates,
// swallows or buffers them; the pass-through tag lets an event pass the hook
// unreported. The values are not secret.

#include <cstdint>

namespace bvx {

constexpr uint32_t OwnInputTag = 0x42565801;
constexpr uint32_t PassThroughTag = OwnInputTag + 1;

} // namespace bvx
