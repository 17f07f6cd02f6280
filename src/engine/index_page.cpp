// Page access and the self-check of index pages read from disk.
#include "engine/index_page.h"

#include <cstring>

namespace vantrel::engine::index_page {

using namespace index_format;

// Zeroes the whole page, so the count, links and entries start empty, then writes the number,
// type, level and tag.
void init(uint8_t* p, uint32_t number, PageType pageType, uint8_t pageLevel, uint16_t pageTag) {
  std::memset(p, 0, kPageSize);
  store32(p + kPageNumber, number);
  p[kPageType] = static_cast<uint8_t>(pageType);
  p[kPageLevel] = pageLevel;
  store16(p + kPageTag, pageTag);
}

// Binary search over the sorted leaf comparing whole entries (key plus record number) byte by
// byte. Returns count when every entry is smaller. Example: for entries A, C, E and target C, mid
// 1 compares equal so hi becomes 1, and the result is 1.
size_t lowerBound(const uint8_t* leaf, uint32_t keyLength, const uint8_t* target) {
  const size_t size = leafEntrySize(keyLength);
  size_t lo = 0;
  size_t hi = count(leaf);
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (std::memcmp(leafEntry(leaf, keyLength, mid), target, size) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Binary search over separators 1..count. An equal separator moves the search right, because
// separator i is the smallest entry under child i. Example: with separators 10 and 20, target 20
// gives 2 and target 5 gives 0.
size_t childFor(const uint8_t* branch, uint32_t keyLength, const uint8_t* target) {
  const size_t size = leafEntrySize(keyLength);
  size_t lo = 0;
  size_t hi = count(branch);
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (std::memcmp(separator(branch, keyLength, mid + 1), target, size) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

namespace {

// Page 0 is the header and doubles as "no page", and a page may not point at itself.
bool inFile(uint32_t page, uint32_t number, uint32_t pageCount) {
  return page != 0 && page != number && page < pageCount;
}

// Checks n records spaced stride bytes apart, comparing their first compared bytes. Equal
// neighbours fail as well, and the position is reported 1-based.
std::string checkOrder(const uint8_t* first, size_t n, size_t stride, size_t compared) {
  for (size_t i = 1; i < n; ++i) {
    if (std::memcmp(first + (i - 1) * stride, first + i * stride, compared) >= 0) {
      return "entries out of order at entry " + std::to_string(i + 1);
    }
  }
  return {};
}

}  // namespace

std::string check(const uint8_t* p, uint32_t number, uint32_t pageCount,
                  std::span<const uint32_t> keyLengths) {
  // The page's own number comes first, catching a page stored at the wrong offset before its
  // contents are read.
  if (load32(p + kPageNumber) != number) {
    return "holds page " + std::to_string(load32(p + kPageNumber)) + " (written at the wrong place)";
  }
  const uint32_t n = count(p);
  const uint8_t pageType = p[kPageType];
  // Free-list pages have their own shape: the fixed kFreeListTag, level 0, and entries that are
  // page numbers.
  if (pageType == static_cast<uint8_t>(PageType::kFreeList)) {
    if (tag(p) != kFreeListTag || level(p) != 0) return "free-list page with a tag or level";
    if (n > kFreeListCapacity) return "free-list page with " + std::to_string(n) + " entries";
    // A next link of 0 ends the free-list chain.
    if (next(p) != 0 && !inFile(next(p), number, pageCount)) return "free-list link outside the file";
    for (size_t i = 0; i < n; ++i) {
      if (!inFile(freeEntry(p, i), number, pageCount)) return "free-list entry outside the file";
    }
    return {};
  }
  if (pageType != static_cast<uint8_t>(PageType::kLeaf) &&
      pageType != static_cast<uint8_t>(PageType::kBranch)) {
    return "unknown page type " + std::to_string(pageType);
  }
  // The tag must be checked before it is used as an index into keyLengths.
  if (tag(p) >= keyLengths.size())
    return "belongs to tag number " + std::to_string(tag(p)) + ", which is missing";
  const uint32_t keyLength = keyLengths[tag(p)];
  // A leaf or branch must hold at least one entry.
  if (n == 0) return "empty page";
  if (pageType == static_cast<uint8_t>(PageType::kLeaf)) {
    if (level(p) != 0) return "leaf above level 0";
    if (n > leafCapacity(keyLength)) return "leaf with " + std::to_string(n) + " entries";
    if (prev(p) != 0 && !inFile(prev(p), number, pageCount)) return "previous-leaf link outside the file";
    if (next(p) != 0 && !inFile(next(p), number, pageCount)) return "next-leaf link outside the file";
    return checkOrder(leafEntry(p, keyLength, 0), n, leafEntrySize(keyLength), leafEntrySize(keyLength));
  }
  // Level 0 belongs to leaves, so branches lie at levels 1 to kMaxHeight-1.
  if (level(p) == 0 || level(p) >= kMaxHeight) return "branch at level " + std::to_string(level(p));
  if (n > branchCapacity(keyLength)) return "branch with " + std::to_string(n) + " separators";
  // A branch with n separators has n+1 children, and every one of them is checked.
  for (size_t i = 0; i <= n; ++i) {
    if (!inFile(child(p, keyLength, i), number, pageCount)) return "child link outside the file";
  }
  // Separators start at index 1, branchEntrySize apart. Only the leafEntrySize key-plus-record
  // prefix is compared, which skips the child number stored after it.
  return checkOrder(separator(p, keyLength, 1), n, branchEntrySize(keyLength), leafEntrySize(keyLength));
}

}  // namespace vantrel::engine::index_page
