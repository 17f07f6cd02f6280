// On-disk constants of the compound index file (<TABLE>.CDX): page size,
// header and page layouts, byte-range lock offsets and the page checksum.
// docs/index_format.md describes the format in prose; keep the two in step.
// Every integer is little-endian except the record number inside an entry,
// which is big-endian so that a whole entry compares with one memcmp.
// Thread safety: constants and pure functions, safe everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantrel::engine::index_format {

constexpr uint32_t kPageSize = 8192;
constexpr char kSignature[8] = {'V', 'T', 'L', 'I', 'N', 'D', 'E', 'X'};
constexpr uint32_t kVersion = 1;

constexpr uint32_t kMinKeyLength = 1;
constexpr uint32_t kMaxKeyLength = 240;
constexpr size_t kMaxTagNameLength = 10;
// A branch page has at least two children, so 32 levels hold any 32-bit count.
constexpr uint32_t kMaxHeight = 32;

// --- header (page 0) ---
// Only the first `used` bytes (field kHeaderUsed) mean anything; the rest of
// the page is spare room for the tag directory and may hold old bytes.
constexpr size_t kHeaderSignature = 0;      // 8 bytes
constexpr size_t kHeaderChecksum = 8;       // u64: XXH64 of bytes 16 .. used-1
constexpr size_t kHeaderVersion = 16;       // u32
constexpr size_t kHeaderPageSize = 20;      // u32
constexpr size_t kHeaderCounter = 24;       // u64, changes with every write
constexpr size_t kHeaderFlags = 32;         // u32, kFlag*
constexpr size_t kHeaderUsed = 36;          // u32, bytes in use (64 .. page size)
constexpr size_t kHeaderPageCount = 40;     // u32, pages in use including the header
constexpr size_t kHeaderFreeHead = 44;      // u32, first free-list page (0 = none)
constexpr size_t kHeaderFreeCount = 48;     // u32, free pages, free-list pages included
constexpr size_t kHeaderTableRecords = 52;  // u32, table record count at the last write
constexpr size_t kHeaderTagCount = 56;      // u16
constexpr size_t kHeaderDirectory = 64;     // tag entries, then the text area

constexpr uint32_t kFlagWriting = 1;  // a write is in progress (or its writer died)
constexpr uint32_t kFlagStale = 2;    // a writer died or gave up: rebuild before trusting
constexpr uint32_t kKnownFlags = kFlagWriting | kFlagStale;

// One tag directory entry.
constexpr size_t kTagEntrySize = 40;
constexpr size_t kTagName = 0;               // 12 bytes, NUL padded
constexpr size_t kTagFlags = 12;             // u8, kTag*
constexpr size_t kTagHeight = 13;            // u8, 0 when the tag is empty
constexpr size_t kTagKeyLength = 14;         // u16
constexpr size_t kTagRoot = 16;              // u32, 0 when the tag is empty
constexpr size_t kTagEntryCount = 20;        // u32
constexpr size_t kTagExpressionOffset = 24;  // u16, offset in page 0
constexpr size_t kTagExpressionLength = 26;  // u16
constexpr size_t kTagConditionOffset = 28;   // u16
constexpr size_t kTagConditionLength = 30;   // u16

constexpr uint8_t kTagCaseInsensitive = 1;
constexpr uint8_t kTagDescending = 2;
constexpr uint8_t kTagUnique = 4;
constexpr uint8_t kKnownTagFlags = kTagCaseInsensitive | kTagDescending | kTagUnique;

// --- tree and free-list pages (1 .. pageCount-1) ---
constexpr size_t kPageChecksum = 0;  // u64: XXH64 of bytes 8 .. page end
constexpr size_t kPageNumber = 8;    // u32, the page's own number
constexpr size_t kPageType = 12;     // u8, PageType
constexpr size_t kPageLevel = 13;    // u8, 0 for leaves
constexpr size_t kPageTag = 14;      // u16, owning tag; kFreeListTag for free-list pages
constexpr size_t kPageCount = 16;    // u16, entries (branch: separators)
constexpr size_t kPagePrev = 20;     // u32, leaf: previous leaf
constexpr size_t kPageNext = 24;     // u32, leaf: next leaf; free list: next free-list page
constexpr size_t kPageChild0 = 28;   // u32, branch: leftmost child
constexpr size_t kPageEntries = 32;
constexpr size_t kPageUsable = kPageSize - kPageEntries;

enum class PageType : uint8_t { kLeaf = 1, kBranch = 2, kFreeList = 3 };
constexpr uint16_t kFreeListTag = 0xFFFF;

// Leaf entry: key, record number (big-endian). Branch entry: the same
// separator followed by the child holding entries >= it (u32 little-endian).
// Free-list entry: a free page number (u32).
constexpr size_t leafEntrySize(uint32_t keyLength) { return keyLength + 4; }
constexpr size_t branchEntrySize(uint32_t keyLength) { return keyLength + 8; }
constexpr size_t leafCapacity(uint32_t keyLength) { return kPageUsable / leafEntrySize(keyLength); }
constexpr size_t branchCapacity(uint32_t keyLength) { return kPageUsable / branchEntrySize(keyLength); }
constexpr size_t kFreeListCapacity = kPageUsable / 4;

// --- byte-range locks (beyond any data; the file never grows that far) ---
// Writers hold kWriteLock exclusively from beginWrite to commit. Readers hold
// kReadLock shared for each read; writers take it exclusively only while
// they write pages and the header.
constexpr uint64_t kLockBase = uint64_t{1} << 62;
constexpr uint64_t kWriteLock = kLockBase;
constexpr uint64_t kReadLock = kLockBase + 1;

inline uint16_t load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t load32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint64_t load64(const uint8_t* p) { return uint64_t{load32(p)} | (uint64_t{load32(p + 4)} << 32); }
inline void store16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void store32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void store64(uint8_t* p, uint64_t v) {
  store32(p, static_cast<uint32_t>(v));
  store32(p + 4, static_cast<uint32_t>(v >> 32));
}
inline uint32_t loadBig32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
inline void storeBig32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// XXH64 with seed 0.
uint64_t xxh64(const void* data, size_t length);
inline uint64_t pageChecksum(const uint8_t* page) { return xxh64(page + 8, kPageSize - 8); }
inline uint64_t headerChecksum(const uint8_t* header, size_t used) { return xxh64(header + 16, used - 16); }
inline void sealPage(uint8_t* page) { store64(page + kPageChecksum, pageChecksum(page)); }
inline void sealHeader(uint8_t* header, size_t used) {
  store64(header + kHeaderChecksum, headerChecksum(header, used));
}

}  // namespace vantrel::engine::index_format
