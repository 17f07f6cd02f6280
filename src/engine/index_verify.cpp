// The full check of a compound index file: every page of every tag (type,
// level, owner, key order within and across pages, separators, leaf links,
// entry counts) and the free list, and pages that belong nowhere. Reads
// pages past the cache so a check does not push out the working set.
#include <cstring>

#include "engine/error.h"
#include "engine/index_file_impl.h"
#include "engine/index_format.h"
#include "engine/index_page.h"

namespace vantrel::engine {

using namespace index_format;
namespace page = index_page;

// Carries the results of one verify() call across all tags and the free list. Problems are
// collected as texts rather than stopping at the first one. The seen flags let a page reached
// twice from any tree or from the free list be reported. lastLeaf, lastLeafNext and entries are
// reset for each tag by verifyTag.
struct IndexFileImpl::VerifyState {
  std::vector<std::string> problems;
  std::vector<uint8_t> seen;  // per page: reached from a tag or the free list
  std::string where;          // file and tag, for the texts
  // The previous leaf visited in left-to-right order (0 before the first leaf) and its next link.
  // The next leaf visited must be that page and must link back to lastLeaf.
  uint32_t lastLeaf = 0;
  uint32_t lastLeafNext = 0;
  // Sum of the counts of every leaf reached in the current tag, compared with the header's count
  // for that tag.
  uint64_t entries = 0;
};

// Walks every tag, then the free list, then counts pages reached by neither; returns the collected
// problem texts, empty when nothing was found.
std::vector<std::string> IndexFileImpl::verify() {
  VerifyState state;
  try {
    ReadScope scope(*this);
    // Page 0 is marked up front, so it is never reported as lost; verifyNode rejects 0 as a child
    // anyway.
    state.seen.assign(m_header.pageCount, 0);
    state.seen[0] = 1;
    // Pending free pages count as accounted for, so they are not reported as lost. A tree or the
    // free list that also reaches one reports it as a second visit. Numbers past the page count
    // are ignored here.
    for (uint32_t number : m_pendingFree) {
      if (number < state.seen.size()) state.seen[number] = 1;
    }
    for (size_t tag = 0; tag < m_header.tags.size(); ++tag) verifyTag(static_cast<int>(tag), state);
    verifyFreeList(state);
    size_t lost = 0;
    uint32_t firstLost = 0;
    // Only the number of unreached pages and the lowest one are reported: for example, if pages 5
    // and 9 are unseen, the text says 2 pages, the first being page 5.
    for (uint32_t number = 1; number < state.seen.size(); ++number) {
      if (state.seen[number]) continue;
      if (lost++ == 0) firstLost = number;
    }
    if (lost > 0) {
      state.problems.push_back(m_file->path() + ": " + std::to_string(lost) +
                               " pages belong to no tag and are not free (the first is page " +
                               std::to_string(firstLost) + ")");
    }
  } catch (const Error& e) {
    // Only corruption and foreign-index errors become a problem text, added after the problems
    // gathered so far; any other error propagates to the caller.
    if (e.code() != ErrorCode::kCorrupt && e.code() != ErrorCode::kForeignIndex) throw;
    state.problems.push_back(e.what());
  }
  return state.problems;
}

// Resets the per-tag state and walks from the root at level height - 1 with empty, unbounded low
// and high keys. A tag with root 0 is walked not at all, so its header count must be 0.
void IndexFileImpl::verifyTag(int tag, VerifyState& state) {
  const IndexTagState& t = m_header.tags[static_cast<size_t>(tag)];
  state.where = m_file->path() + ": tag " + t.info.name;
  state.lastLeaf = 0;
  state.lastLeafNext = 0;
  state.entries = 0;
  if (t.root != 0) verifyNode(tag, t.root, t.height - 1, {}, {}, state);
  if (state.lastLeafNext != 0) {
    state.problems.push_back(state.where + " page " + std::to_string(state.lastLeaf) +
                             ": the last leaf links on to page " + std::to_string(state.lastLeafNext));
  }
  if (state.entries != t.entries) {
    state.problems.push_back(state.where + ": holds " + std::to_string(state.entries) +
                             " entries, the header says " + std::to_string(t.entries));
  }
}

// Fills p with page number and returns false after recording a problem. A cached copy is used when
// there is one; otherwise the page is read from the file without entering the cache, and only then
// is its checksum tested. page::check runs on both kinds.
bool IndexFileImpl::readForVerify(uint32_t number, uint8_t* p, VerifyState& state, const std::string& where) {
  auto it = m_cache.find(number);
  if (it != m_cache.end()) {
    // Cached pages passed the checksum when read; changed ones are sealed at the commit.
    std::memcpy(p, it->second.data.get(), kPageSize);
  } else {
    // A short read means the page number reaches past the end of the file.
    if (m_file->readAt(uint64_t{number} * kPageSize, p, kPageSize) != kPageSize) {
      state.problems.push_back(where + ": lies beyond the end of the file");
      return false;
    }
    if (load64(p + kPageChecksum) != pageChecksum(p)) {
      state.problems.push_back(where + ": damaged (checksum mismatch)");
      return false;
    }
  }
  std::string problem = page::check(p, number, m_header.pageCount, m_keyLengths);
  if (!problem.empty()) {
    state.problems.push_back(where + ": " + problem);
    return false;
  }
  return true;
}

// Depth-first and left to right, so the leaves of a tag are visited in key order, which the prev
// and next link checks below depend on. low is an inclusive bound and high an exclusive bound on
// the page's entries; empty means unbounded.
void IndexFileImpl::verifyNode(int tag, uint32_t number, uint32_t level, const std::string& low,
                               const std::string& high, VerifyState& state) {
  const std::string where = state.where + " page " + std::to_string(number);
  if (number == 0 || number >= m_header.pageCount) {
    state.problems.push_back(where + ": outside the file");
    return;
  }
  // A page met twice, through a shared child or a cycle, is reported and not descended again,
  // which also stops the recursion from looping.
  if (state.seen[number]) {
    state.problems.push_back(where + ": reached a second time");
    return;
  }
  // Marked before the read, so a page that fails to read is not also reported as lost.
  state.seen[number] = 1;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kPageSize]);
  uint8_t* p = buffer.get();
  if (!readForVerify(number, p, state, where)) return;
  const PageType expected = level == 0 ? PageType::kLeaf : PageType::kBranch;
  if (page::type(p) != expected || page::level(p) != level || page::tag(p) != tag) {
    state.problems.push_back(where + ": a page of type " + std::to_string(static_cast<int>(page::type(p))) +
                             ", level " + std::to_string(page::level(p)) + ", tag number " +
                             std::to_string(page::tag(p)) + " where level " + std::to_string(level) +
                             " of this tag belongs");
    return;
  }
  const uint32_t k = keyLength(tag);
  const size_t size = leafEntrySize(k);
  const size_t n = page::count(p);
  // Separators are numbered from 1, so a branch's keys run from separator 1 to separator n. All
  // comparisons use the full entry, key plus record number.
  const uint8_t* first = level == 0 ? page::leafEntry(p, k, 0) : page::separator(p, k, 1);
  const uint8_t* last = level == 0 ? page::leafEntry(p, k, n - 1) : page::separator(p, k, n);
  if (!low.empty() && std::memcmp(first, low.data(), size) < 0) {
    state.problems.push_back(where + ": keys below the separator that leads to it");
  }
  if (!high.empty() && std::memcmp(last, high.data(), size) >= 0) {
    state.problems.push_back(where + ": keys at or above the separator that follows it");
  }
  if (level == 0) {
    // The first leaf of a tag must link back to 0, and each later leaf must link back to the leaf
    // visited just before it.
    if (page::prev(p) != state.lastLeaf) {
      state.problems.push_back(where + ": links back to page " + std::to_string(page::prev(p)) +
                               " instead of " + std::to_string(state.lastLeaf));
    }
    // The mismatch is reported against the previous leaf, whose next link is the one that is
    // wrong.
    if (state.lastLeaf != 0 && state.lastLeafNext != number) {
      state.problems.push_back(state.where + " page " + std::to_string(state.lastLeaf) +
                               ": links on to page " + std::to_string(state.lastLeafNext) + " instead of " +
                               std::to_string(number));
    }
    state.lastLeaf = number;
    state.lastLeafNext = page::next(p);
    state.entries += n;
    return;
  }
  // n separators give n + 1 children. For n = 2: child 0 gets [low, S1), child 1 gets [S1, S2),
  // and child 2 gets [S2, high).
  for (size_t i = 0; i <= n; ++i) {
    const std::string childLow =
        i == 0 ? low : std::string(reinterpret_cast<const char*>(page::separator(p, k, i)), size);
    const std::string childHigh =
        i == n ? high : std::string(reinterpret_cast<const char*>(page::separator(p, k, i + 1)), size);
    verifyNode(tag, page::child(p, k, i), level - 1, childLow, childHigh, state);
  }
}

// Follows the chain of free-list pages through their next links. Both the chain pages and the page
// numbers each one lists count toward the header's free count. A broken chain link ends the walk,
// since its next link cannot be followed.
void IndexFileImpl::verifyFreeList(VerifyState& state) {
  uint64_t counted = 0;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kPageSize]);
  uint8_t* p = buffer.get();
  for (uint32_t number = m_header.freeHead; number != 0; number = page::next(p)) {
    const std::string where = m_file->path() + ": free-list page " + std::to_string(number);
    if (number >= m_header.pageCount) {
      state.problems.push_back(where + ": outside the file");
      break;
    }
    // Already seen means the page is in a tree, is pending free, or was already met earlier in
    // this chain.
    if (state.seen[number]) {
      state.problems.push_back(where + ": also in use elsewhere");
      break;
    }
    state.seen[number] = 1;
    ++counted;
    if (!readForVerify(number, p, state, where)) break;
    if (page::type(p) != PageType::kFreeList) {
      state.problems.push_back(where + ": not a free-list page");
      break;
    }
    for (size_t i = 0; i < page::count(p); ++i) {
      const uint32_t entry = page::freeEntry(p, i);
      // A listed page that was already seen is reported and not counted, but the scan of this page
      // goes on.
      if (state.seen[entry]) {
        state.problems.push_back(where + ": lists page " + std::to_string(entry) +
                                 ", which is in use or listed twice");
        continue;
      }
      state.seen[entry] = 1;
      ++counted;
    }
  }
  if (counted != m_header.freeCount) {
    state.problems.push_back(m_file->path() + ": the free list holds " + std::to_string(counted) +
                             " pages, the header says " + std::to_string(m_header.freeCount));
  }
}

}  // namespace vantrel::engine
