// Access to one page of the compound index file held in memory: leaf
// entries, branch separators and children, free-list entries, and the check
// every page read from disk passes before anything trusts its bytes.
// Layout constants live in index_format.h.
// Thread safety: functions over caller-owned buffers; no shared state.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/index_format.h"

namespace vantrel::engine::index_page {

using index_format::PageType;

inline PageType type(const uint8_t* p) { return static_cast<PageType>(p[index_format::kPageType]); }
inline uint8_t level(const uint8_t* p) { return p[index_format::kPageLevel]; }
inline uint16_t tag(const uint8_t* p) { return index_format::load16(p + index_format::kPageTag); }
inline uint32_t count(const uint8_t* p) { return index_format::load16(p + index_format::kPageCount); }
inline uint32_t prev(const uint8_t* p) { return index_format::load32(p + index_format::kPagePrev); }
inline uint32_t next(const uint8_t* p) { return index_format::load32(p + index_format::kPageNext); }

inline void setCount(uint8_t* p, uint32_t n) {
  index_format::store16(p + index_format::kPageCount, static_cast<uint16_t>(n));
}
inline void setPrev(uint8_t* p, uint32_t v) { index_format::store32(p + index_format::kPagePrev, v); }
inline void setNext(uint8_t* p, uint32_t v) { index_format::store32(p + index_format::kPageNext, v); }

// Clears the page and writes its header fields.
void init(uint8_t* p, uint32_t number, PageType type, uint8_t level, uint16_t tag);

// Leaf entry i (0-based): key then big-endian record number.
inline uint8_t* leafEntry(uint8_t* p, uint32_t keyLength, size_t i) {
  return p + index_format::kPageEntries + i * index_format::leafEntrySize(keyLength);
}
inline const uint8_t* leafEntry(const uint8_t* p, uint32_t keyLength, size_t i) {
  return p + index_format::kPageEntries + i * index_format::leafEntrySize(keyLength);
}

// Branch: children 0..count, separators 1..count; separator i is the
// smallest entry that may appear under child i.
inline uint8_t* branchEntry(uint8_t* p, uint32_t keyLength, size_t i) {
  return p + index_format::kPageEntries + (i - 1) * index_format::branchEntrySize(keyLength);
}
inline const uint8_t* separator(const uint8_t* p, uint32_t keyLength, size_t i) {
  return p + index_format::kPageEntries + (i - 1) * index_format::branchEntrySize(keyLength);
}
inline uint32_t child(const uint8_t* p, uint32_t keyLength, size_t i) {
  if (i == 0) return index_format::load32(p + index_format::kPageChild0);
  return index_format::load32(separator(p, keyLength, i) + keyLength + 4);
}
inline void setChild(uint8_t* p, uint32_t keyLength, size_t i, uint32_t page) {
  if (i == 0) {
    index_format::store32(p + index_format::kPageChild0, page);
  } else {
    index_format::store32(branchEntry(p, keyLength, i) + keyLength + 4, page);
  }
}

inline uint32_t freeEntry(const uint8_t* p, size_t i) {
  return index_format::load32(p + index_format::kPageEntries + 4 * i);
}
inline void setFreeEntry(uint8_t* p, size_t i, uint32_t page) {
  index_format::store32(p + index_format::kPageEntries + 4 * i, page);
}

// First leaf slot whose entry is >= target (target is keyLength + 4 bytes).
size_t lowerBound(const uint8_t* leaf, uint32_t keyLength, const uint8_t* target);
// Number of separators <= target: the child to descend into.
size_t childFor(const uint8_t* branch, uint32_t keyLength, const uint8_t* target);

// Checks what a page says about itself: number, type, counts within the
// page, entries in strictly increasing order, page references inside the
// file. keyLengths[t] is the key length of tag t. Returns "" when the page
// is sound, else what is wrong. The checksum is checked separately.
std::string check(const uint8_t* p, uint32_t number, uint32_t pageCount,
                  std::span<const uint32_t> keyLengths);

}  // namespace vantrel::engine::index_page
