// The page cache of IndexFileImpl: pages read and checked once, kept by
// last use, dirty pages held until the commit. Thread safety: as IndexFile.
#include <algorithm>
#include <cstring>

#include "engine/error.h"
#include "engine/index_file_impl.h"
#include "engine/index_format.h"
#include "engine/index_page.h"

namespace vantrel::engine {

using namespace index_format;
namespace page = index_page;

// A smaller capacity takes effect at once. Dirty pages are never evicted, so the cache can stay
// above capacity.
void IndexFileImpl::setCacheCapacity(size_t pages) {
  m_cacheCapacity = pages;
  trimCache();
}

// Sets m_corruptSeen before throwing kCorrupt with the file path and page number; it never
// returns.
void IndexFileImpl::corrupt(uint32_t number, const std::string& what) {
  m_corruptSeen = true;
  throw Error(ErrorCode::kCorrupt, m_file->path() + ": index page " + std::to_string(number) + " " + what);
}

// A hit only refreshes lastUse. A miss reads the page, compares its checksum, runs page::check and
// caches it, so a page is verified once for as long as it stays cached.
uint8_t* IndexFileImpl::loadPage(uint32_t number) {
  auto it = m_cache.find(number);
  if (it != m_cache.end()) {
    it->second.lastUse = ++m_tick;
    return it->second.data.get();
  }
  // In cached-only mode a miss throws CacheMiss instead of reading the disk.
  if (m_cachedOnly) throw CacheMiss{};
  // Page 0 is the header and is never served as a tree page.
  if (number == 0 || number >= m_header.pageCount) {
    corrupt(number, "is outside the file of " + std::to_string(m_header.pageCount) + " pages");
  }
  std::unique_ptr<uint8_t[]> data(new uint8_t[kPageSize]);
  // A short read means the page lies past the end of the file.
  if (m_file->readAt(uint64_t{number} * kPageSize, data.get(), kPageSize) != kPageSize) {
    corrupt(number, "lies beyond the end of the file");
  }
  if (load64(data.get() + kPageChecksum) != pageChecksum(data.get())) {
    corrupt(number, "is damaged (checksum mismatch)");
  }
  // The structural check runs only on bytes whose checksum matched.
  std::string problem = page::check(data.get(), number, m_header.pageCount, m_keyLengths);
  if (!problem.empty()) corrupt(number, "is damaged: " + problem);
  CachedPage& cached = m_cache[number];
  cached.data = std::move(data);
  cached.lastUse = ++m_tick;
  return cached.data.get();
}

// Adds to loadPage's checks that the page has the type, level and tag the caller's path expects.
// Example: a child of a level-2 branch must be a level-1 branch of the same tag.
uint8_t* IndexFileImpl::fetch(uint32_t number, PageType type, uint32_t level, uint16_t tag) {
  uint8_t* p = loadPage(number);
  if (page::type(p) != type || page::level(p) != level || page::tag(p) != tag) {
    auto describe = [](PageType t) {
      return t == PageType::kLeaf ? "leaf" : t == PageType::kBranch ? "branch" : "free-list page";
    };
    corrupt(number, std::string("is a ") + describe(page::type(p)) + " of tag number " +
                        std::to_string(page::tag(p)) + " at level " + std::to_string(page::level(p)) +
                        " where a " + describe(type) + " of tag number " + std::to_string(tag) +
                        " at level " + std::to_string(level) + " belongs");
  }
  return p;
}

uint8_t* IndexFileImpl::fetchForWrite(uint32_t number, PageType type, uint32_t level, uint16_t tag) {
  uint8_t* p = fetch(number, type, level, tag);
  markDirty(number);
  return p;
}

// The page must already be cached, since at() throws otherwise. m_dirty lists each page once, in
// the order it was first dirtied.
void IndexFileImpl::markDirty(uint32_t number) {
  CachedPage& cached = m_cache.at(number);
  if (!cached.dirty) {
    cached.dirty = true;
    m_dirty.push_back(number);
  }
}

// Clears every cached page, dirty ones included.
void IndexFileImpl::dropCache() { m_cache.clear(); }

// Evicts the least recently used clean pages down to three quarters of capacity, so the next few
// loads do not trim again straight away. Example: capacity 100 with 130 cached, 20 of them clean:
// target 75, excess 55, and 20 pages are evicted.
void IndexFileImpl::trimCache() {
  if (m_cache.size() <= m_cacheCapacity) return;
  std::vector<std::pair<uint64_t, uint32_t>> clean;
  for (const auto& [number, cached] : m_cache) {
    if (!cached.dirty) clean.emplace_back(cached.lastUse, number);
  }
  const size_t target = m_cacheCapacity - m_cacheCapacity / 4;
  const size_t excess = m_cache.size() - std::min(m_cache.size(), target);
  const size_t evict = std::min(excess, clean.size());
  // Moves the evict oldest entries by lastUse to the front without sorting the whole list.
  std::nth_element(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(evict), clean.end());
  for (size_t i = 0; i < evict; ++i) m_cache.erase(clean[i].second);
}

}  // namespace vantrel::engine
