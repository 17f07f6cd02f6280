// Page checksum of the compound index file: XXH64, chosen because it checks
// an 8 KB page in well under a microsecond and other tools can recompute it.
#include "engine/index_format.h"

namespace vantrel::engine::index_format {
namespace {

// Computes the 64-bit checksum over a byte range. Inputs of 32 bytes or more run through four
// accumulators, one 32-byte stripe at a time, and are then folded together. Every input then gets
// its length added and its tail consumed in 8-, 4- and 1-byte steps, before a final mix.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

inline uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

inline uint64_t xxRound(uint64_t acc, uint64_t input) {
  acc += input * kPrime2;
  return rotl(acc, 31) * kPrime1;
}

inline uint64_t mergeRound(uint64_t acc, uint64_t value) {
  acc ^= xxRound(0, value);
  return acc * kPrime1 + kPrime4;
}

}  // namespace

uint64_t xxh64(const void* data, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const uint8_t* end = p + length;
  uint64_t h;
  if (length >= 32) {
    uint64_t v1 = kPrime1 + kPrime2;
    uint64_t v2 = kPrime2;
    uint64_t v3 = 0;
    uint64_t v4 = 0 - kPrime1;
    // limit is the last start of a full stripe: for length 40 it is p+8, so one stripe runs and 8
    // bytes remain for the tail loops.
    const uint8_t* limit = end - 32;
    do {
      v1 = xxRound(v1, load64(p));
      v2 = xxRound(v2, load64(p + 8));
      v3 = xxRound(v3, load64(p + 16));
      v4 = xxRound(v4, load64(p + 24));
      p += 32;
    } while (p <= limit);
    h = rotl(v1, 1) + rotl(v2, 7) + rotl(v3, 12) + rotl(v4, 18);
    h = mergeRound(h, v1);
    h = mergeRound(h, v2);
    h = mergeRound(h, v3);
    h = mergeRound(h, v4);
  } else {
    h = kPrime5;
  }
  h += length;
  for (; p + 8 <= end; p += 8) {
    h ^= xxRound(0, load64(p));
    h = rotl(h, 27) * kPrime1 + kPrime4;
  }
  if (p + 4 <= end) {
    h ^= uint64_t{load32(p)} * kPrime1;
    h = rotl(h, 23) * kPrime2 + kPrime3;
    p += 4;
  }
  for (; p < end; ++p) {
    // The byte is promoted before multiplying, so values 0..255 enter without sign extension.
    h ^= *p * kPrime5;
    h = rotl(h, 11) * kPrime1;
  }
  // Runs on every path: length 0 mixes only kPrime5.
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

}  // namespace vantrel::engine::index_format
