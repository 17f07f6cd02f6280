// B+tree changes of the compound index file: insert with page splits,
// remove with merging or evening out of thin pages, bulk load from sorted
// entries, and the free-page list. All of it runs inside a write: changed
// pages stay in the cache until the commit (index_file.cpp).
#include <algorithm>
#include <cstring>

#include "engine/error.h"
#include "engine/index_file_impl.h"
#include "engine/index_format.h"
#include "engine/index_page.h"

namespace vantrel::engine {

using namespace index_format;
namespace page = index_page;

namespace {

// Writes a branch from flat arrays: separators (entrySize bytes each) and
// one more child than separators.
void fillBranch(uint8_t* p, uint32_t keyLength, const uint8_t* separators, const uint32_t* children,
                size_t count) {
  // Each separator is a leafEntrySize key-plus-record value copied into a branchEntrySize slot,
  // followed by child i. The count is set last; slots beyond it are left as they were.
  const size_t size = leafEntrySize(keyLength);
  page::setChild(p, keyLength, 0, children[0]);
  for (size_t i = 1; i <= count; ++i) {
    std::memcpy(page::branchEntry(p, keyLength, i), separators + (i - 1) * size, size);
    page::setChild(p, keyLength, i, children[i]);
  }
  page::setCount(p, static_cast<uint32_t>(count));
}

// Separator i and child i share a slot, so both go together and child 0 is untouched. i must be 1
// to count. Example: n=3, i=2: slot 3 moves into slot 2 and the count becomes 2.
void removeSeparator(uint8_t* p, uint32_t keyLength, size_t i) {
  const uint32_t n = page::count(p);
  std::memmove(page::branchEntry(p, keyLength, i), page::branchEntry(p, keyLength, i + 1),
               (n - i) * branchEntrySize(keyLength));
  page::setCount(p, n - 1);
}

// Separators and children of a branch appended to flat arrays.
void appendBranch(const uint8_t* p, uint32_t keyLength, std::vector<uint8_t>& separators,
                  std::vector<uint32_t>& children) {
  // Appends count+1 children and count separators in order. A caller can append a middle separator
  // and a second branch to get one valid sequence.
  const size_t size = leafEntrySize(keyLength);
  children.push_back(page::child(p, keyLength, 0));
  for (size_t i = 1; i <= page::count(p); ++i) {
    const uint8_t* s = page::separator(p, keyLength, i);
    separators.insert(separators.end(), s, s + size);
    children.push_back(page::child(p, keyLength, i));
  }
}

PageType typeAt(uint32_t level) { return level == 0 ? PageType::kLeaf : PageType::kBranch; }

}  // namespace

// Builds a leaf entry from the key and then the big-endian record number, so memcmp sorts entries
// by key and then by record number. The key must be exactly keyLength bytes; it is never padded.
std::string IndexFileImpl::makeEntry(int tag, std::string_view key, uint32_t recordNumber) const {
  const uint32_t k = keyLength(tag);
  if (key.size() != k) {
    throw Error(ErrorCode::kInvalidState,
                m_file->path() + ": a key of " + std::to_string(key.size()) + " bytes for index tag " +
                    m_tagInfos[static_cast<size_t>(tag)].name + ", whose keys have " + std::to_string(k));
  }
  std::string entry(key);
  entry.resize(leafEntrySize(k));
  storeBig32(reinterpret_cast<uint8_t*>(entry.data()) + k, recordNumber);
  return entry;
}

// Walks from the root to a leaf, choosing each child with childFor. Each branch and the slot taken
// are recorded in path, root first, so splits and rebalancing can climb back up. fetch checks
// every level on the way. The tag's root must not be 0.
uint8_t* IndexFileImpl::descend(int tag, const uint8_t* target, std::vector<PathStep>& path,
                                uint32_t* leafNumber) {
  const IndexTagState& t = m_header.tags[static_cast<size_t>(tag)];
  const uint32_t k = t.info.keyLength;
  uint32_t number = t.root;
  uint32_t level = t.height - 1;
  uint8_t* p = fetch(number, typeAt(level), level, static_cast<uint16_t>(tag));
  while (level > 0) {
    const size_t slot = page::childFor(p, k, target);
    path.push_back({number, slot});
    number = page::child(p, k, slot);
    --level;
    p = fetch(number, typeAt(level), level, static_cast<uint16_t>(tag));
  }
  *leafNumber = number;
  return p;
}

// Returns false, changing nothing, when the same key and record number are already present; the
// same key with a different record is allowed. Any failure sets m_writeFailed, since cached pages
// may be half changed.
bool IndexFileImpl::insert(int tag, std::string_view key, uint32_t recordNumber) {
  requireWrite("insert");
  checkTag(tag);
  const std::string entry = makeEntry(tag, key, recordNumber);
  const uint8_t* e = reinterpret_cast<const uint8_t*>(entry.data());
  IndexTagState& t = m_header.tags[static_cast<size_t>(tag)];
  const uint32_t k = t.info.keyLength;
  const size_t size = leafEntrySize(k);
  try {
    // In an empty tree, one new leaf becomes the root at height 1.
    if (t.root == 0) {
      uint32_t number;
      uint8_t* leaf = newPage(PageType::kLeaf, 0, static_cast<uint16_t>(tag), &number);
      std::memcpy(page::leafEntry(leaf, k, 0), e, size);
      page::setCount(leaf, 1);
      t.root = number;
      t.height = 1;
    } else {
      std::vector<PathStep> path;
      uint32_t leafNumber;
      uint8_t* leaf = descend(tag, e, path, &leafNumber);
      const size_t position = page::lowerBound(leaf, k, e);
      const uint32_t n = page::count(leaf);
      // This early return comes before markDirty, so nothing has been dirtied.
      if (position < n && std::memcmp(page::leafEntry(leaf, k, position), e, size) == 0) return false;
      markDirty(leafNumber);
      // When there is room, later entries shift one slot right and the entry goes in place.
      if (n < leafCapacity(k)) {
        std::memmove(page::leafEntry(leaf, k, position + 1), page::leafEntry(leaf, k, position),
                     (n - position) * size);
        std::memcpy(page::leafEntry(leaf, k, position), e, size);
        page::setCount(leaf, n + 1);
      } else {
        splitLeaf(tag, path, leafNumber, position, e);
      }
    }
    // Counts are raised only once the change has fully succeeded.
    ++t.entries;
    ++m_version;
  } catch (...) {
    m_writeFailed = true;
    throw;
  }
  // The cache is trimmed only after the whole change, when no page pointers from it are in use.
  trimCache();
  return true;
}

// Merges the n old entries and the new one into `all`. The old leaf keeps leftCount of them and a
// new right leaf gets the rest. Example: n=4, position 2, with a later leaf present: left keeps 2,
// right gets 3. Appending after the last entry of the last leaf keeps 4 on the left and puts 1 on
// the right.
void IndexFileImpl::splitLeaf(int tag, std::vector<PathStep>& path, uint32_t leafNumber, size_t position,
                              const uint8_t* entry) {
  const uint32_t k = keyLength(tag);
  const size_t size = leafEntrySize(k);
  uint8_t* leaf = loadPage(leafNumber);
  const size_t n = page::count(leaf);
  std::vector<uint8_t> all((n + 1) * size);
  std::memcpy(all.data(), page::leafEntry(leaf, k, 0), position * size);
  std::memcpy(all.data() + position * size, entry, size);
  std::memcpy(all.data() + (position + 1) * size, page::leafEntry(leaf, k, position), (n - position) * size);
  // Appending at the very end (ascending keys such as order numbers) leaves
  // the old leaf full instead of half empty.
  const size_t leftCount = (position == n && page::next(leaf) == 0) ? n : (n + 1) / 2;
  uint32_t rightNumber;
  uint8_t* right = newPage(PageType::kLeaf, 0, static_cast<uint16_t>(tag), &rightNumber);
  std::memcpy(page::leafEntry(leaf, k, 0), all.data(), leftCount * size);
  page::setCount(leaf, static_cast<uint32_t>(leftCount));
  std::memcpy(page::leafEntry(right, k, 0), all.data() + leftCount * size, (n + 1 - leftCount) * size);
  page::setCount(right, static_cast<uint32_t>(n + 1 - leftCount));
  // The new leaf goes between the old leaf and its former next. That next's prev link changes too,
  // through fetchForWrite, so it is written at the commit.
  const uint32_t after = page::next(leaf);
  page::setPrev(right, leafNumber);
  page::setNext(right, after);
  page::setNext(leaf, rightNumber);
  if (after != 0)
    page::setPrev(fetchForWrite(after, PageType::kLeaf, 0, static_cast<uint16_t>(tag)), rightNumber);
  // The separator is the right leaf's first entry, the smallest entry under it.
  const std::vector<uint8_t> separator(page::leafEntry(right, k, 0), page::leafEntry(right, k, 0) + size);
  insertInParent(tag, path, path.size(), separator.data(), leafNumber, rightNumber);
}

// Adds separator and child right to the branch at path[depth-1], which is left's parent. The first
// call passes depth = path.size(). At depth 0 the split page was the root, so a new root with one
// separator and two children raises the height by one.
void IndexFileImpl::insertInParent(int tag, std::vector<PathStep>& path, size_t depth,
                                   const uint8_t* separator, uint32_t left, uint32_t right) {
  IndexTagState& t = m_header.tags[static_cast<size_t>(tag)];
  const uint32_t k = t.info.keyLength;
  const size_t size = leafEntrySize(k);
  if (depth == 0) {
    // The root page number is reported as corrupt rather than growing past kMaxHeight.
    if (t.height >= kMaxHeight)
      corrupt(t.root, "would make the tree deeper than " + std::to_string(kMaxHeight));
    uint32_t rootNumber;
    uint8_t* root =
        newPage(PageType::kBranch, static_cast<uint8_t>(t.height), static_cast<uint16_t>(tag), &rootNumber);
    const uint32_t children[2] = {left, right};
    fillBranch(root, k, separator, children, 1);
    t.root = rootNumber;
    ++t.height;
    return;
  }
  const PathStep& step = path[depth - 1];
  // Level of this branch. Example: height 3, depth 2 (the leaf's parent) gives level 1.
  const uint32_t level = t.height - depth;
  uint8_t* node = fetchForWrite(step.page, PageType::kBranch, level, static_cast<uint16_t>(tag));
  const size_t n = page::count(node);
  // left was child step.slot, so right becomes child j, and its separator takes index j.
  const size_t j = step.slot + 1;  // the new separator's place
  if (n < branchCapacity(k)) {
    // Moves slots j..n up by one to free slot j.
    std::memmove(page::branchEntry(node, k, j + 1), page::branchEntry(node, k, j),
                 (n + 1 - j) * branchEntrySize(k));
    std::memcpy(page::branchEntry(node, k, j), separator, size);
    page::setChild(node, k, j, right);
    page::setCount(node, static_cast<uint32_t>(n + 1));
    return;
  }
  // A full branch is flattened to total = n+1 separators and n+2 children. The separator at index
  // keep moves up to the parent and appears in neither half.
  std::vector<uint8_t> separators;
  std::vector<uint32_t> children;
  appendBranch(node, k, separators, children);
  separators.insert(separators.begin() + static_cast<std::ptrdiff_t>((j - 1) * size), separator,
                    separator + size);
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(j), right);
  const size_t total = n + 1;
  // rightmost holds when the insert went through the last child of this branch and of every
  // ancestor on the path, meaning the tree's right edge.
  bool rightmost = j == total;
  for (size_t d = 0; rightmost && d + 1 < depth; ++d)
    rightmost = path[d].slot == page::count(loadPage(path[d].page));
  // Separators kept on the left; the next one moves up.
  const size_t keep = rightmost ? total - 2 : total / 2;
  uint32_t rightNumber;
  uint8_t* sibling =
      newPage(PageType::kBranch, static_cast<uint8_t>(level), static_cast<uint16_t>(tag), &rightNumber);
  fillBranch(node, k, separators.data(), children.data(), keep);
  fillBranch(sibling, k, separators.data() + (keep + 1) * size, children.data() + keep + 1, total - keep - 1);
  // The old branch keeps its page number, so the grandparent's existing link to it stays valid.
  insertInParent(tag, path, depth - 1, separators.data() + keep * size, step.page, rightNumber);
}

// Returns false, changing nothing, when the tree is empty or the exact key and record number pair
// is absent.
bool IndexFileImpl::remove(int tag, std::string_view key, uint32_t recordNumber) {
  requireWrite("remove");
  checkTag(tag);
  const std::string entry = makeEntry(tag, key, recordNumber);
  const uint8_t* e = reinterpret_cast<const uint8_t*>(entry.data());
  IndexTagState& t = m_header.tags[static_cast<size_t>(tag)];
  if (t.root == 0) return false;
  const uint32_t k = t.info.keyLength;
  const size_t size = leafEntrySize(k);
  try {
    std::vector<PathStep> path;
    uint32_t leafNumber;
    uint8_t* leaf = descend(tag, e, path, &leafNumber);
    const size_t position = page::lowerBound(leaf, k, e);
    const uint32_t n = page::count(leaf);
    if (position >= n || std::memcmp(page::leafEntry(leaf, k, position), e, size) != 0) return false;
    markDirty(leafNumber);
    std::memmove(page::leafEntry(leaf, k, position), page::leafEntry(leaf, k, position + 1),
                 (n - position - 1) * size);
    page::setCount(leaf, n - 1);
    --t.entries;
    // Rebalancing starts at the leaf, whose depth equals path.size().
    rebalance(tag, path, path.size(), leafNumber);
    ++m_version;
  } catch (...) {
    m_writeFailed = true;
    throw;
  }
  trimCache();
  return true;
}

// depth counts down from the root at 0, so level = height-1-depth. The root is changed only when
// it is empty: an empty leaf root empties the tree, and an empty branch root is replaced by its
// only child. Any other page that falls below a quarter full is merged with a neighbour or evened
// out with it.
void IndexFileImpl::rebalance(int tag, std::vector<PathStep>& path, size_t depth, uint32_t nodeNumber) {
  IndexTagState& t = m_header.tags[static_cast<size_t>(tag)];
  const uint32_t k = t.info.keyLength;
  const size_t size = leafEntrySize(k);
  const uint16_t tagNumber = static_cast<uint16_t>(tag);
  const uint32_t level = t.height - 1 - static_cast<uint32_t>(depth);
  const PageType type = typeAt(level);
  uint8_t* node = fetchForWrite(nodeNumber, type, level, tagNumber);
  const size_t n = page::count(node);
  if (depth == 0) {
    if (n > 0) return;
    if (level == 0) {
      t.root = 0;
      t.height = 0;
    } else {
      t.root = page::child(node, k, 0);
      --t.height;
    }
    freePage(nodeNumber);
    return;
  }
  // Thin below a quarter; merged only into at most three quarters, so that
  // the next few inserts do not split the page again.
  const size_t capacity = level == 0 ? leafCapacity(k) : branchCapacity(k);
  // Example: with capacity 100, 25 entries stay, 24 is thin, and mergeLimit is 75.
  if (n > 0 && n * 4 >= capacity) return;
  const size_t mergeLimit = capacity - capacity / 4;

  const PathStep& step = path[depth - 1];
  uint8_t* parent = fetchForWrite(step.page, PageType::kBranch, level + 1, tagNumber);
  if (page::count(parent) == 0) corrupt(step.page, "is a branch without separators");
  // The neighbour is the left sibling when there is one, else the right sibling. Slot 0 pairs
  // children 0 and 1 around separator 1; slot 3 pairs children 2 and 3 around separator 3.
  const size_t between = step.slot > 0 ? step.slot : 1;  // separator between left and right
  const uint32_t leftNumber = page::child(parent, k, between - 1);
  const uint32_t rightNumber = page::child(parent, k, between);
  uint8_t* left = fetchForWrite(leftNumber, type, level, tagNumber);
  uint8_t* right = fetchForWrite(rightNumber, type, level, tagNumber);
  const size_t ln = page::count(left);
  const size_t rn = page::count(right);

  if (level == 0) {
    // The leaf chain must agree with the parent before two leaves are joined.
    if (page::next(left) != rightNumber || page::prev(right) != leftNumber) {
      corrupt(leftNumber, "is not linked to its neighbour " + std::to_string(rightNumber));
    }
    // Merging appends right's entries to left, frees right and removes their separator. The parent
    // may now be thin, so the check continues one level up.
    if (ln + rn <= mergeLimit) {
      std::memcpy(page::leafEntry(left, k, ln), page::leafEntry(right, k, 0), rn * size);
      page::setCount(left, static_cast<uint32_t>(ln + rn));
      const uint32_t after = page::next(right);
      page::setNext(left, after);
      if (after != 0) page::setPrev(fetchForWrite(after, PageType::kLeaf, 0, tagNumber), leftNumber);
      freePage(rightNumber);
      removeSeparator(parent, k, between);
      rebalance(tag, path, depth - 1, step.page);
      return;
    }
    // Evening out gives left (ln+rn)/2 entries and moves the difference in whichever direction is
    // needed. Example: ln 10 and rn 100 give leftCount 55, so 45 move from right to left. The
    // parent separator then becomes right's new first entry.
    const size_t leftCount = (ln + rn) / 2;
    if (leftCount < ln) {
      const size_t moved = ln - leftCount;
      // Right's entries shift up first to make room for those coming from left.
      std::memmove(page::leafEntry(right, k, moved), page::leafEntry(right, k, 0), rn * size);
      std::memcpy(page::leafEntry(right, k, 0), page::leafEntry(left, k, leftCount), moved * size);
    } else {
      const size_t moved = leftCount - ln;
      std::memcpy(page::leafEntry(left, k, ln), page::leafEntry(right, k, 0), moved * size);
      std::memmove(page::leafEntry(right, k, 0), page::leafEntry(right, k, moved), (rn - moved) * size);
    }
    page::setCount(left, static_cast<uint32_t>(leftCount));
    page::setCount(right, static_cast<uint32_t>(ln + rn - leftCount));
    std::memcpy(page::branchEntry(parent, k, between), page::leafEntry(right, k, 0), size);
    return;
  }

  // For branches, the parent's separator comes down between the two runs, giving ln+1+rn
  // separators and ln+rn+2 children.
  std::vector<uint8_t> separators;
  std::vector<uint32_t> children;
  appendBranch(left, k, separators, children);
  const uint8_t* middle = page::separator(parent, k, between);
  separators.insert(separators.end(), middle, middle + size);
  appendBranch(right, k, separators, children);
  const size_t total = ln + 1 + rn;
  if (total <= mergeLimit) {
    fillBranch(left, k, separators.data(), children.data(), total);
    freePage(rightNumber);
    removeSeparator(parent, k, between);
    rebalance(tag, path, depth - 1, step.page);
    return;
  }
  // Too many to merge, so the combined run is split in half, and the separator at keep goes back
  // into the parent.
  const size_t keep = total / 2;
  fillBranch(left, k, separators.data(), children.data(), keep);
  fillBranch(right, k, separators.data() + (keep + 1) * size, children.data() + keep + 1, total - keep - 1);
  std::memcpy(page::branchEntry(parent, k, between), separators.data() + keep * size, size);
}

// Replaces the tag's whole tree with sorted entries. All input is validated before anything
// changes. Leaves and then each branch level are built bottom-up and written directly through
// PageWriter rather than the cache. The old tree's pages are freed afterwards.
void IndexFileImpl::bulkLoad(int tag, const std::vector<std::pair<std::string, uint32_t>>& sorted) {
  requireWrite("bulk load");
  checkTag(tag);
  IndexTagState& t = m_header.tags[static_cast<size_t>(tag)];
  const uint32_t k = t.info.keyLength;
  const size_t size = leafEntrySize(k);
  for (size_t i = 0; i < sorted.size(); ++i) {
    // Here makeEntry only raises its key-length error.
    if (sorted[i].first.size() != k) makeEntry(tag, sorted[i].first, sorted[i].second);
    if (i == 0) continue;
    const int c = std::memcmp(sorted[i - 1].first.data(), sorted[i].first.data(), k);
    // This matches memcmp order on whole entries, because record numbers are stored big-endian. An
    // equal pair is rejected.
    if (c > 0 || (c == 0 && sorted[i - 1].second >= sorted[i].second)) {
      throw Error(ErrorCode::kInvalidState, m_file->path() + ": entries for index tag " + t.info.name +
                                                " are not in increasing order at entry " +
                                                std::to_string(i + 1));
    }
  }
  try {
    std::vector<uint32_t> old;
    try {
      // The old tree is collected before new pages are allocated.
      collectTree(tag, old);
    } catch (const Error& e) {
      // A damaged old tree is dropped without reusing its pages; verify()
      // reports them until the file is rebuilt.
      if (e.code() != ErrorCode::kCorrupt) throw;
      old.clear();
    }
    uint32_t root = 0;
    uint32_t height = 0;
    const size_t n = sorted.size();
    if (n > 0) {
      PageWriter writer(*m_file);
      // leaves = ceil(n/capacity), with entries spread evenly and the first n % leaves leaves
      // getting one more. Example: n=250 with capacity 100 gives 3 leaves of 84, 83 and 83.
      const size_t leaves = (n + leafCapacity(k) - 1) / leafCapacity(k);
      std::vector<uint32_t> numbers = allocateRun(leaves);
      std::vector<uint8_t> firsts(leaves * size);
      size_t next = 0;
      for (size_t i = 0; i < leaves; ++i) {
        const size_t count = n / leaves + (i < n % leaves ? 1 : 0);
        uint8_t* p = writer.next(numbers[i]);
        page::init(p, numbers[i], PageType::kLeaf, 0, static_cast<uint16_t>(tag));
        for (size_t j = 0; j < count; ++j, ++next) {
          uint8_t* e = page::leafEntry(p, k, j);
          std::memcpy(e, sorted[next].first.data(), k);
          storeBig32(e + k, sorted[next].second);
        }
        page::setCount(p, static_cast<uint32_t>(count));
        // The chain follows run order, which allocateRun made ascending.
        page::setPrev(p, i > 0 ? numbers[i - 1] : 0);
        page::setNext(p, i + 1 < leaves ? numbers[i + 1] : 0);
        // Each leaf's first entry is kept as the separator for it in the level above.
        std::memcpy(firsts.data() + i * size, page::leafEntry(p, k, 0), size);
        sealPage(p);
      }
      uint32_t level = 0;
      const size_t fanOut = branchCapacity(k) + 1;
      while (numbers.size() > 1) {
        ++level;
        // Each node takes count children and count-1 separators. Its first child's smallest entry
        // becomes the node's own first entry for the next level. The loop stops when one page is
        // left, the root. Example: 3 leaves make one branch with 2 separators, at height 2.
        const size_t nodes = (numbers.size() + fanOut - 1) / fanOut;
        std::vector<uint32_t> parents = allocateRun(nodes);
        std::vector<uint8_t> parentFirsts(nodes * size);
        size_t first = 0;
        for (size_t i = 0; i < nodes; ++i) {
          const size_t count = numbers.size() / nodes + (i < numbers.size() % nodes ? 1 : 0);
          uint8_t* p = writer.next(parents[i]);
          page::init(p, parents[i], PageType::kBranch, static_cast<uint8_t>(level),
                     static_cast<uint16_t>(tag));
          fillBranch(p, k, firsts.data() + (first + 1) * size, numbers.data() + first, count - 1);
          std::memcpy(parentFirsts.data() + i * size, firsts.data() + first * size, size);
          sealPage(p);
          first += count;
        }
        numbers = std::move(parents);
        firsts = std::move(parentFirsts);
      }
      // The new pages are written before the tag's root is switched to them.
      writer.flush();
      root = numbers[0];
      height = level + 1;
    }
    // Freed only once the new tree exists; freePage just queues them until flushPendingFree.
    for (uint32_t number : old) freePage(number);
    t.root = root;
    t.height = height;
    t.entries = static_cast<uint32_t>(n);
    ++m_version;
  } catch (...) {
    m_writeFailed = true;
    throw;
  }
  trimCache();
}

// Appends every branch and leaf page of the tag, level by level from the root. Only the branches
// are read, through fetch, so damage throws kCorrupt.
void IndexFileImpl::collectTree(int tag, std::vector<uint32_t>& pages) {
  const IndexTagState& t = m_header.tags[static_cast<size_t>(tag)];
  if (t.root == 0) return;
  const uint32_t k = t.info.keyLength;
  std::vector<uint32_t> level{t.root};
  for (uint32_t depth = t.height - 1; depth > 0; --depth) {
    std::vector<uint32_t> below;
    for (uint32_t number : level) {
      const uint8_t* p = fetch(number, PageType::kBranch, depth, static_cast<uint16_t>(tag));
      for (size_t i = 0; i <= page::count(p); ++i) below.push_back(page::child(p, k, i));
    }
    pages.insert(pages.end(), level.begin(), level.end());
    level = std::move(below);
  }
  pages.insert(pages.end(), level.begin(), level.end());
}

// --- pages in and out of use ---

uint8_t* IndexFileImpl::newPage(PageType type, uint8_t level, uint16_t tag, uint32_t* number) {
  // A page freed earlier in this write may serve again: like every cached
  // change it reaches the disk only at the commit, when readers are locked out.
  if (!m_pendingFree.empty()) {
    *number = m_pendingFree.back();
    m_pendingFree.pop_back();
  } else {
    *number = allocatePage();
  }
  // Any cached copy under this number is reused. The page is fully initialised and marked dirty,
  // so it reaches the disk at the commit without ever being read.
  CachedPage& cached = m_cache[*number];
  if (!cached.data) cached.data.reset(new uint8_t[kPageSize]);
  page::init(cached.data.get(), *number, type, level, tag);
  cached.lastUse = ++m_tick;
  if (!cached.dirty) {
    cached.dirty = true;
    m_dirty.push_back(*number);
  }
  return cached.data.get();
}

// Takes the last entry of the head free-list page. When the head page has no entries left, that
// page itself is handed out and the list moves to its next. Otherwise the file grows by one page.
// freeCount counts the list pages too.
uint32_t IndexFileImpl::allocatePage() {
  if (m_header.freeHead != 0) {
    const uint32_t listNumber = m_header.freeHead;
    uint8_t* list = fetch(listNumber, PageType::kFreeList, 0, kFreeListTag);
    const uint32_t n = page::count(list);
    if (m_header.freeCount == 0) corrupt(listNumber, "heads a free list the header counts as empty");
    --m_header.freeCount;
    if (n > 0) {
      markDirty(listNumber);
      page::setCount(list, n - 1);
      return page::freeEntry(list, n - 1);
    }
    m_header.freeHead = page::next(list);
    // The page's free-list contents are no longer wanted, so its cached copy is dropped.
    m_cache.erase(listNumber);
    return listNumber;
  }
  // 0xFFFFFFFF is the largest page count a uint32_t holds.
  if (m_header.pageCount == 0xFFFFFFFF) {
    throw Error(ErrorCode::kDiskFull, m_file->path() + ": the index file has reached its largest size");
  }
  return m_header.pageCount++;
}

// The pages are removed from the cache because PageWriter writes them directly, and a stale cached
// copy would hide the new bytes.
std::vector<uint32_t> IndexFileImpl::allocateRun(size_t count) {
  std::vector<uint32_t> numbers;
  numbers.reserve(count);
  for (size_t i = 0; i < count; ++i) numbers.push_back(allocatePage());
  // Ascending numbers let the page writer join neighbours into one write.
  std::sort(numbers.begin(), numbers.end());
  for (uint32_t number : numbers) m_cache.erase(number);
  return numbers;
}

// The page only joins the free list at flushPendingFree, and newPage may hand it out again within
// the same write. Its cached copy is dropped.
void IndexFileImpl::freePage(uint32_t number) {
  m_pendingFree.push_back(number);
  m_cache.erase(number);
}

// Each queued page becomes an entry of the head free-list page when it has room. Otherwise the
// page itself becomes the new empty head, linked to the old one. Either way freeCount rises by one
// per page.
void IndexFileImpl::flushPendingFree() {
  for (uint32_t number : m_pendingFree) {
    if (m_header.freeHead != 0) {
      uint8_t* list = fetch(m_header.freeHead, PageType::kFreeList, 0, kFreeListTag);
      const uint32_t n = page::count(list);
      if (n < kFreeListCapacity) {
        markDirty(m_header.freeHead);
        page::setFreeEntry(list, n, number);
        page::setCount(list, n + 1);
        ++m_header.freeCount;
        continue;
      }
    }
    // The freed page itself becomes the new head of the free list.
    CachedPage& cached = m_cache[number];
    if (!cached.data) cached.data.reset(new uint8_t[kPageSize]);
    page::init(cached.data.get(), number, PageType::kFreeList, 0, kFreeListTag);
    page::setNext(cached.data.get(), m_header.freeHead);
    cached.lastUse = ++m_tick;
    if (!cached.dirty) {
      cached.dirty = true;
      m_dirty.push_back(number);
    }
    m_header.freeHead = number;
    ++m_header.freeCount;
  }
  m_pendingFree.clear();
}

}  // namespace vantrel::engine
