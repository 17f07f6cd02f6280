// The implementation class behind IndexFile, shared by its source files:
// index_file.cpp (opening, header under the locks, write protocol),
// index_header.cpp (header codec), index_page_cache.cpp (page cache),
// index_walk.cpp (reading the tree, iterator), index_tree.cpp (insert,
// remove, bulk load, free pages) and index_verify.cpp (the full check). Not for use outside the engine.
// Thread safety: as IndexFile: one thread at a time per object.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/index_file.h"
#include "engine/index_format.h"

namespace vantrel::engine {

struct IndexTagState {
  IndexTagInfo info;
  uint32_t root = 0;    // 0 when the tag is empty
  uint32_t height = 0;  // levels; 0 when the tag is empty
  uint32_t entries = 0;
};

struct IndexHeader {
  uint64_t counter = 0;
  uint32_t flags = 0;
  uint32_t pageCount = 1;
  uint32_t freeHead = 0;
  uint32_t freeCount = 0;
  uint32_t tableRecords = 0;
  std::vector<IndexTagState> tags;
};

// Encodes the header page and returns the bytes in use; throws
// Error(kInvalidDefinition) when the tag directory does not fit.
size_t encodeIndexHeader(const IndexHeader& header, uint8_t* page);
// Reads the tag directory and the counts of a header page whose signature,
// version and checksum already passed. Returns "" or what is wrong.
std::string decodeIndexHeader(const uint8_t* page, IndexHeader& header);
// Checks tag definitions (names, lengths, duplicates, room in the header)
// and returns them with names in upper case.
std::vector<IndexTagInfo> normalizeIndexTags(const std::vector<IndexTagInfo>& tags);

class IndexFileImpl final : public IndexFile {
 public:
  IndexFileImpl(std::unique_ptr<File> file, bool readOnly);
  ~IndexFileImpl() override;

  // Reads the header for the first time (kForeignIndex / kCorrupt).
  void load();
  // Writes a fresh file with these tags.
  void initialize(const std::vector<IndexTagInfo>& tags);

  const std::vector<IndexTagInfo>& tags() const override { return m_tagInfos; }
  int tagIndex(std::string_view name) const override;
  bool needsRebuild() override;
  uint32_t tableRecordCount() override;
  void beginWrite() override;
  bool insert(int tag, std::string_view key, uint32_t recordNumber) override;
  bool remove(int tag, std::string_view key, uint32_t recordNumber) override;
  void setTableRecordCount(uint32_t count) override;
  void bulkLoad(int tag, const std::vector<std::pair<std::string, uint32_t>>& sorted) override;
  int addTag(const IndexTagInfo& tag) override;
  void commitWrite() override;
  void abandonWrite() override;
  std::unique_ptr<Iterator> newIterator(int tag) override;
  double fractionOf(int tag, std::string_view key, uint32_t recordNumber) override;
  void collectRecordNumbers(int tag, std::string_view low, std::string_view high,
                            std::vector<uint32_t>& out) override;
  std::vector<std::string> verify() override;
  void setCacheCapacity(size_t pages) override;

  // --- used by the iterator (index_walk.cpp) ---

  // Holds the read lock for one read operation and brings the header up to
  // date; inside a write there is nothing to lock or refresh.
  class ReadScope {
   public:
    explicit ReadScope(IndexFileImpl& file);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

   private:
    IndexFileImpl& m_file;
    bool m_locked = false;
  };

  // Runs one read operation of the iterator. When the header's change
  // counter, read without the lock, shows that nobody wrote since this
  // object last looked, the operation runs on cached pages alone and takes
  // no lock; should it need a page from the file, it starts over under the
  // read lock, so a page is never read while a writer may be changing it.
  // The operation must change nothing of its own before its last page fetch.
  template <class Operation>
  void read(Operation operation);

  // Changes whenever the content this object sees may have changed.
  uint64_t version() const { return m_version; }
  uint32_t keyLength(int tag) const;
  void checkTag(int tag) const;  // kNotFound when the tag is gone
  // Leaf holding the first entry >= target (slot may equal its count, then
  // the answer is the next leaf); nullptr when the tag is empty.
  const uint8_t* findLeaf(int tag, const uint8_t* target, uint32_t* leafNumber);
  const uint8_t* edgeLeaf(int tag, bool last, uint32_t* leafNumber);
  // Leaf at about *fraction of the tag (see Iterator::seekFraction); on
  // return *fraction is the remainder within that leaf.
  const uint8_t* fractionLeaf(int tag, double* fraction, uint32_t* leafNumber);
  // The leaf before or after `leaf`, checked against it; nullptr at the end.
  const uint8_t* siblingLeaf(int tag, const uint8_t* leaf, uint32_t leafNumber, bool forward,
                             uint32_t* siblingNumber);

 private:
  // From the root of `tag` down to a leaf, taking at each branch the child
  // choose(page, keyLength) names; nullptr when the tag is empty.
  template <class ChooseChild>
  const uint8_t* descend(int tag, uint32_t* leafNumber, ChooseChild choose);

  struct CacheMiss {};  // a page is needed that only the file holds
  // True when the header counter in the file is the one this object knows.
  bool counterUnchanged();

  struct CachedPage {
    std::unique_ptr<uint8_t[]> data;
    bool dirty = false;
    uint64_t lastUse = 0;
  };
  struct PathStep {
    uint32_t page;
    size_t slot;  // child taken
  };
  // Collects pages with consecutive numbers into one write.
  class PageWriter {
   public:
    explicit PageWriter(File& file);
    // Room for page `number`; the caller fills and seals it.
    uint8_t* next(uint32_t number);
    void flush();

   private:
    static constexpr uint32_t kRun = 64;
    File& m_file;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_first = 0;
    uint32_t m_pages = 0;
  };

  // --- header and locks (index_file.cpp) ---
  void readHeader(uint8_t* page);
  void reloadHeader();
  void refreshUnderLock();
  void adoptHeader(IndexHeader header);
  void writeHeader();
  void requireWrite(const char* operation) const;
  void releaseWriteLocks() noexcept;

  // --- page cache (index_page_cache.cpp) ---
  [[noreturn]] void corrupt(uint32_t page, const std::string& what);
  uint8_t* loadPage(uint32_t number);
  uint8_t* fetch(uint32_t number, index_format::PageType type, uint32_t level, uint16_t tag);
  uint8_t* fetchForWrite(uint32_t number, index_format::PageType type, uint32_t level, uint16_t tag);
  void markDirty(uint32_t number);
  void dropCache();
  void trimCache();

  // --- tree changes (index_tree.cpp) ---
  std::string makeEntry(int tag, std::string_view key, uint32_t recordNumber) const;
  uint8_t* descend(int tag, const uint8_t* target, std::vector<PathStep>& path, uint32_t* leafNumber);
  void splitLeaf(int tag, std::vector<PathStep>& path, uint32_t leafNumber, size_t position,
                 const uint8_t* entry);
  void insertInParent(int tag, std::vector<PathStep>& path, size_t depth, const uint8_t* separator,
                      uint32_t left, uint32_t right);
  void rebalance(int tag, std::vector<PathStep>& path, size_t depth, uint32_t node);
  void collectTree(int tag, std::vector<uint32_t>& pages);
  uint8_t* newPage(index_format::PageType type, uint8_t level, uint16_t tag, uint32_t* number);
  uint32_t allocatePage();
  std::vector<uint32_t> allocateRun(size_t count);
  void freePage(uint32_t number);
  void flushPendingFree();

  // --- full check (index_verify.cpp) ---
  struct VerifyState;
  void verifyTag(int tag, VerifyState& state);
  void verifyNode(int tag, uint32_t number, uint32_t level, const std::string& low, const std::string& high,
                  VerifyState& state);
  void verifyFreeList(VerifyState& state);
  bool readForVerify(uint32_t number, uint8_t* page, VerifyState& state, const std::string& where);

  std::unique_ptr<File> m_file;
  bool m_readOnly;
  IndexHeader m_header;
  std::vector<IndexTagInfo> m_tagInfos;
  std::vector<uint32_t> m_keyLengths;
  uint64_t m_counter = 0;  // counter of the header m_header was read from or written as
  uint64_t m_version = 1;
  bool m_corruptSeen = false;
  bool m_cachedOnly = false;  // inside read() without the lock: a cache miss starts over

  std::unordered_map<uint32_t, CachedPage> m_cache;
  size_t m_cacheCapacity;
  uint64_t m_tick = 0;
  std::vector<uint32_t> m_dirty;

  bool m_writing = false;
  bool m_writeFailed = false;
  bool m_staleAtBegin = false;
  bool m_readLockExclusive = false;
  std::vector<uint32_t> m_pendingFree;  // freed by this write; reusable after the commit
};

template <class Operation>
void IndexFileImpl::read(Operation operation) {
  if (!m_writing && counterUnchanged()) {
    m_cachedOnly = true;
    try {
      operation();
      m_cachedOnly = false;
      return;
    } catch (const CacheMiss&) {
      m_cachedOnly = false;
    } catch (...) {
      m_cachedOnly = false;
      throw;
    }
  }
  ReadScope scope(*this);
  operation();
}

}  // namespace vantrel::engine
