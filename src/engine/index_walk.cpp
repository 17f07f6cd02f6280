// Reading the index tree: descending to a leaf (by key or by fraction of
// the entries), stepping to a checked sibling leaf, and the iterator over
// one tag built on them.
// Thread safety: as IndexFile; an iterator belongs to its file's thread.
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

// The entry a search for (key, record number) compares with: the key cut
// or padded with zero bytes to the key length. A longer key whose extra
// bytes are not all zero lies above every entry that starts with its first
// key-length bytes: *after is then true.
std::string searchEntry(std::string_view key, uint32_t recordNumber, uint32_t keyLength, bool* after) {
  // The target is the key area followed by a 4-byte big-endian record number, zero-filled. With
  // key length 4 and key "ab", the key part is "ab\0\0".
  std::string target(leafEntrySize(keyLength), '\0');
  *after = false;
  std::memcpy(target.data(), key.data(), std::min<size_t>(key.size(), keyLength));
  // With key length 4 and key "abcdX", the target is "abcd" with record number 0xFFFFFFFF, which
  // sorts after every entry keyed "abcd". The after flag tells callers to step past an exact match
  // with that number. Extra bytes that are all zero, as in "abcd\0\0", just cut to "abcd" with the
  // given record number.
  if (key.size() > keyLength && key.find_first_not_of('\0', keyLength) != std::string_view::npos) {
    recordNumber = 0xFFFFFFFF;
    *after = true;
  }
  storeBig32(reinterpret_cast<uint8_t*>(target.data()) + keyLength, recordNumber);
  return target;
}

// The part of `count` places that `fraction` falls in, and the remainder
// of the fraction within it.
size_t placeAt(double* fraction, size_t count) {
  // With fraction 0.7 and count 3, scaled is 2.1, so place 2 with 0.1 left. With fraction 1.0,
  // scaled is 3, which is capped at place 2 with 1.0 left. count must be at least 1.
  const double scaled = std::clamp(*fraction, 0.0, 1.0) * static_cast<double>(count);
  const size_t place = std::min(static_cast<size_t>(scaled), count - 1);
  *fraction = std::clamp(scaled - static_cast<double>(place), 0.0, 1.0);
  return place;
}

}  // namespace

// Goes from the root to a leaf. Each page is fetched with the type, level and tag it should have,
// and choose gives the child index, from 0 to count, at each branch. Returns null without writing
// leafNumber when the tag has no root.
template <class ChooseChild>
const uint8_t* IndexFileImpl::descend(int tag, uint32_t* leafNumber, ChooseChild choose) {
  const IndexTagState& t = m_header.tags[static_cast<size_t>(tag)];
  if (t.root == 0) return nullptr;
  const uint32_t k = t.info.keyLength;
  uint32_t number = t.root;
  uint32_t level = t.height - 1;
  const uint8_t* p =
      fetch(number, level == 0 ? PageType::kLeaf : PageType::kBranch, level, static_cast<uint16_t>(tag));
  while (level > 0) {
    number = page::child(p, k, choose(p, k));
    --level;
    p = fetch(number, level == 0 ? PageType::kLeaf : PageType::kBranch, level, static_cast<uint16_t>(tag));
  }
  *leafNumber = number;
  return p;
}

// At each branch, childFor picks the child whose range holds target, so the leaf reached is where
// target belongs.
const uint8_t* IndexFileImpl::findLeaf(int tag, const uint8_t* target, uint32_t* leafNumber) {
  return descend(tag, leafNumber,
                 [target](const uint8_t* p, uint32_t k) { return page::childFor(p, k, target); });
}

// Takes child 0 or child count at every branch, ending at the first or last leaf.
const uint8_t* IndexFileImpl::edgeLeaf(int tag, bool last, uint32_t* leafNumber) {
  return descend(tag, leafNumber, [last](const uint8_t* p, uint32_t) { return last ? page::count(p) : 0; });
}

// Each branch has count + 1 children. placeAt picks one and rewrites fraction as the share within
// it, so on return fraction is the position within the leaf. For example, a root with 3 children
// and fraction 0.5 takes child 1, leaving 0.5.
const uint8_t* IndexFileImpl::fractionLeaf(int tag, double* fraction, uint32_t* leafNumber) {
  return descend(tag, leafNumber,
                 [fraction](const uint8_t* p, uint32_t) { return placeAt(fraction, page::count(p) + 1); });
}

// Estimates the key's position as a share of the entries, treating every child of a branch as
// holding an equal part. For a root with 4 children, the key in child 2, and a leaf of 10 entries
// at slot 3: 0.5 + 0.25 × 3/10 = 0.575.
double IndexFileImpl::fractionOf(int tag, std::string_view key, uint32_t recordNumber) {
  checkTag(tag);
  const uint32_t k = keyLength(tag);
  bool after;
  const std::string target = searchEntry(key, recordNumber, k, &after);
  const uint8_t* t = reinterpret_cast<const uint8_t*>(target.data());
  double start = 0;
  read([&] {
    // Each branch narrows the share of the entries that lie below the child taken.
    start = 0;
    double share = 1;
    checkTag(tag);
    uint32_t number;
    const uint8_t* leaf = descend(tag, &number, [&](const uint8_t* p, uint32_t) {
      const size_t children = page::count(p) + 1;
      const size_t i = page::childFor(p, k, t);
      start += share * static_cast<double>(i) / static_cast<double>(children);
      share /= static_cast<double>(children);
      return i;
    });
    // An empty tag leaves start at 0.
    if (!leaf) return;
    size_t slot = page::lowerBound(leaf, k, t);
    // As in positionFrom, when the key was cut with extra bytes, an exact match at the maximum
    // record number is stepped past.
    if (after && slot < page::count(leaf) &&
        std::memcmp(page::leafEntry(leaf, k, slot), t, leafEntrySize(k)) == 0)
      ++slot;
    start += share * static_cast<double>(slot) / static_cast<double>(page::count(leaf));
  });
  // A slot equal to the leaf count can bring start to the top of the leaf's share; the cap keeps
  // the result at most 1.
  return std::min(start, 1.0);
}

// Follows the next or prev link and returns null at the end of the chain. Otherwise the sibling
// must link back, both leaves must be non-empty, and their keys must be ordered across the link;
// each failure goes through corrupt.
const uint8_t* IndexFileImpl::siblingLeaf(int tag, const uint8_t* leaf, uint32_t leafNumber, bool forward,
                                          uint32_t* siblingNumber) {
  const uint32_t k = keyLength(tag);
  const size_t size = leafEntrySize(k);
  const uint32_t number = forward ? page::next(leaf) : page::prev(leaf);
  if (number == 0) return nullptr;
  const uint8_t* s = fetch(number, PageType::kLeaf, 0, static_cast<uint16_t>(tag));
  if ((forward ? page::prev(s) : page::next(s)) != leafNumber) {
    corrupt(number, "does not link back to leaf " + std::to_string(leafNumber));
  }
  const uint32_t n = page::count(leaf);
  const uint32_t sn = page::count(s);
  if (n == 0 || sn == 0) corrupt(number, "is an empty leaf");
  // Strictly increasing keys across the link also rule out cycles.
  const bool ordered =
      forward ? std::memcmp(page::leafEntry(s, k, 0), page::leafEntry(leaf, k, n - 1), size) > 0
              : std::memcmp(page::leafEntry(s, k, sn - 1), page::leafEntry(leaf, k, 0), size) < 0;
  if (!ordered) corrupt(number, "holds keys out of order with leaf " + std::to_string(leafNumber));
  *siblingNumber = number;
  return s;
}

// --- iterator ---

namespace {

// Keeps a private copy of the current leaf with its number, slot and the file version when it was
// taken. While the version is unchanged, moves stay within that copy or follow sibling links.
// After a change, the saved entry is searched for again from the root. Every public move runs
// inside m_file.read.
class IndexIterator final : public IndexFile::Iterator {
 public:
  IndexIterator(IndexFileImpl& file, int tag)
      : m_file(file),
        m_tag(tag),
        m_keyLength(file.keyLength(tag)),
        m_entrySize(leafEntrySize(m_keyLength)),
        m_leaf(new uint8_t[kPageSize]) {}

  // seekFirst and seekLast go through seekEdge, so they also run inside read.
  void seekFirst() override { seekEdge(false); }
  void seekLast() override { seekEdge(true); }

  void seek(std::string_view key, uint32_t recordNumber) override {
    m_file.read([&] { seekUnder(key, recordNumber); });
  }

  void seekFraction(double fraction) override {
    m_file.read([&] { seekFractionUnder(fraction); });
  }

  void next() override {
    m_file.read([&] { nextUnder(); });
  }

  void prev() override {
    m_file.read([&] { prevUnder(); });
  }

  bool valid() const override { return m_valid; }
  std::string_view key() const override {
    // The key is the first m_keyLength bytes of the saved entry, padding included; when not on an
    // entry, an empty view and record 0 are returned.
    return m_valid ? std::string_view(m_entry).substr(0, m_keyLength) : std::string_view();
  }
  uint32_t recordNumber() const override {
    return m_valid ? loadBig32(reinterpret_cast<const uint8_t*>(m_entry.data()) + m_keyLength) : 0;
  }

 private:
  void seekUnder(std::string_view key, uint32_t recordNumber) {
    m_file.checkTag(m_tag);
    bool after;
    const std::string target = searchEntry(key, recordNumber, m_keyLength, &after);
    positionFrom(target, after);
  }

  void seekFractionUnder(double fraction) {
    m_file.checkTag(m_tag);
    uint32_t number;
    const uint8_t* leaf = m_file.fractionLeaf(m_tag, &fraction, &number);
    if (!leaf) {
      m_valid = false;
      return;
    }
    take(leaf, number, placeAt(&fraction, page::count(leaf)));
  }

  void nextUnder() {
    requireValid();
    // The copy may be stale, so the iterator repositions to the first entry strictly after the
    // saved one. This works even when the saved entry itself is gone.
    if (m_seenVersion != m_file.version()) {
      positionFrom(std::string(m_entry), true);
      return;
    }
    if (m_slot + 1 < page::count(m_leaf.get())) {
      ++m_slot;
      takeEntry();
      return;
    }
    uint32_t number;
    const uint8_t* leaf = m_file.siblingLeaf(m_tag, m_leaf.get(), m_leafNumber, true, &number);
    if (!leaf) {
      m_valid = false;
      return;
    }
    take(leaf, number, 0);
  }

  void prevUnder() {
    requireValid();
    // positionBefore gives the last entry below the saved one.
    if (m_seenVersion != m_file.version()) {
      positionBefore(std::string(m_entry));
      return;
    }
    if (m_slot > 0) {
      --m_slot;
      takeEntry();
      return;
    }
    stepBack(m_leaf.get(), m_leafNumber);
  }

  // Throws kNotPositioned when there is no current entry, then checks the tag before any move.
  void requireValid() const {
    if (!m_valid) throw Error(ErrorCode::kNotPositioned, "index iterator moved while not on an entry");
    m_file.checkTag(m_tag);
  }

  void seekEdge(bool last) {
    m_file.read([&] { seekEdgeUnder(last); });
  }

  void seekEdgeUnder(bool last) {
    m_file.checkTag(m_tag);
    uint32_t number;
    const uint8_t* leaf = m_file.edgeLeaf(m_tag, last, &number);
    if (!leaf) {
      m_valid = false;
      return;
    }
    // The last slot of the edge leaf is count - 1.
    take(leaf, number, last ? page::count(leaf) - 1 : 0);
  }

  // First entry >= target, or > target when `after`.
  void positionFrom(const std::string& target, bool after) {
    const uint8_t* t = reinterpret_cast<const uint8_t*>(target.data());
    uint32_t number;
    const uint8_t* leaf = m_file.findLeaf(m_tag, t, &number);
    if (!leaf) {
      m_valid = false;
      return;
    }
    size_t slot = page::lowerBound(leaf, m_keyLength, t);
    if (after && slot < page::count(leaf) &&
        std::memcmp(page::leafEntry(leaf, m_keyLength, slot), t, m_entrySize) == 0) {
      ++slot;
    }
    // Every entry of this leaf lies below the target, so the answer is the first entry of the next
    // leaf, or none at the end of the tag.
    if (slot == page::count(leaf)) {
      uint32_t nextNumber;
      leaf = m_file.siblingLeaf(m_tag, leaf, number, true, &nextNumber);
      if (!leaf) {
        m_valid = false;
        return;
      }
      number = nextNumber;
      slot = 0;
    }
    take(leaf, number, slot);
  }

  // Last entry < target.
  void positionBefore(const std::string& target) {
    const uint8_t* t = reinterpret_cast<const uint8_t*>(target.data());
    uint32_t number;
    const uint8_t* leaf = m_file.findLeaf(m_tag, t, &number);
    if (!leaf) {
      m_valid = false;
      return;
    }
    const size_t slot = page::lowerBound(leaf, m_keyLength, t);
    // Every entry here is at or above the target, so the answer is the last entry of the previous
    // leaf.
    if (slot > 0) {
      take(leaf, number, slot - 1);
      return;
    }
    stepBack(leaf, number);
  }

  // Takes the last entry of the leaf before, or becomes invalid at the start of the tag.
  void stepBack(const uint8_t* leaf, uint32_t number) {
    uint32_t prevNumber;
    const uint8_t* before = m_file.siblingLeaf(m_tag, leaf, number, false, &prevNumber);
    if (!before) {
      m_valid = false;
      return;
    }
    take(before, prevNumber, page::count(before) - 1);
  }

  // The copy is skipped when leaf is already the iterator's own buffer, where memcpy would copy
  // onto itself. The version is saved so later moves can tell whether the copy is still current.
  void take(const uint8_t* leaf, uint32_t number, size_t slot) {
    if (leaf != m_leaf.get()) std::memcpy(m_leaf.get(), leaf, kPageSize);
    m_leafNumber = number;
    m_slot = slot;
    m_seenVersion = m_file.version();
    m_valid = true;
    takeEntry();
  }

  // The entry is copied out, so key() stays valid until the next move.
  void takeEntry() {
    m_entry.assign(reinterpret_cast<const char*>(page::leafEntry(m_leaf.get(), m_keyLength, m_slot)),
                   m_entrySize);
  }

  IndexFileImpl& m_file;
  const int m_tag;
  const uint32_t m_keyLength;
  const size_t m_entrySize;
  std::unique_ptr<uint8_t[]> m_leaf;  // copy of the current leaf
  uint32_t m_leafNumber = 0;
  size_t m_slot = 0;
  uint64_t m_seenVersion = 0;
  bool m_valid = false;
  std::string m_entry;  // key and big-endian record number of the current entry
};

}  // namespace

// low is zero-padded with record 0, so lowerBound finds the first entry whose key is at or above
// low. high is compared on its first highLength bytes only, so keys starting with high are
// included. With high "AB" and key length 4, "ABzz" is taken but "AC.." stops. An empty high means
// no upper bound.
void IndexFileImpl::collectRecordNumbers(int tag, std::string_view low, std::string_view high,
                                         std::vector<uint32_t>& out) {
  checkTag(tag);
  const uint32_t k = keyLength(tag);
  std::vector<uint8_t> target(leafEntrySize(k), 0);
  std::memcpy(target.data(), low.data(), std::min<size_t>(low.size(), k));
  const size_t highLength = std::min<size_t>(high.size(), k);
  std::vector<uint32_t> found;
  read([&] {
    // found is cleared inside the closure and appended to out only at the end, so out never gets
    // partial or repeated results if the closure runs again.
    found.clear();
    checkTag(tag);
    uint32_t number;
    const uint8_t* leaf = findLeaf(tag, target.data(), &number);
    if (!leaf) return;
    size_t slot = page::lowerBound(leaf, k, target.data());
    for (;;) {
      for (const size_t count = page::count(leaf); slot < count; ++slot) {
        const uint8_t* entry = page::leafEntry(leaf, k, slot);
        // Leaves are walked in key order, so the first entry above high ends the collection.
        if (highLength > 0 && std::memcmp(entry, high.data(), highLength) > 0) return;
        found.push_back(loadBig32(entry + k));
      }
      uint32_t nextNumber;
      leaf = siblingLeaf(tag, leaf, number, true, &nextNumber);
      if (!leaf) return;
      number = nextNumber;
      slot = 0;
    }
  });
  out.insert(out.end(), found.begin(), found.end());
}

// The iterator starts on no entry until one of its seeks is called.
std::unique_ptr<IndexFile::Iterator> IndexFileImpl::newIterator(int tag) {
  checkTag(tag);
  return std::make_unique<IndexIterator>(*this, tag);
}

}  // namespace vantrel::engine
