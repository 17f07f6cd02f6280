// IndexFile: opening and creating the file, the header kept current under
// the locks between processes, and the write protocol. The header codec is
// in index_header.cpp, the page cache in index_page_cache.cpp, reading the
// tree and the iterator in index_walk.cpp, tree changes in index_tree.cpp,
// the full check in index_verify.cpp; the format is in docs/index_format.md.
#include "engine/index_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/error.h"
#include "engine/index_file_impl.h"
#include "engine/index_format.h"
#include "engine/text.h"

namespace vantrel::engine {

using namespace index_format;

namespace {

// Each IndexFileImpl starts with this capacity, in pages, for its page cache.
constexpr size_t kDefaultCachePages = 2048;  // 16 MB

}  // namespace

// ---------------------------------------------------------------------------

std::unique_ptr<IndexFile> IndexFile::create(FileSystem& fs, const std::string& path,
                                             const std::vector<IndexTagInfo>& tags) {
  // Tags are normalized before anything is written, so the header holds the normalized form.
  std::vector<IndexTagInfo> normalized = normalizeIndexTags(tags);
  // kCreate truncates any existing file at this path; the new file is never read-only.
  auto file = std::make_unique<IndexFileImpl>(fs.open(path, OpenMode::kCreate), false);
  file->initialize(normalized);
  return file;
}

std::unique_ptr<IndexFile> IndexFile::open(FileSystem& fs, const std::string& path) {
  // The existence check comes first so that a missing file reports kNotFound, not the kIo of a
  // failed open.
  if (!fs.exists(path)) throw Error(ErrorCode::kNotFound, "no index file " + path);
  std::unique_ptr<File> handle;
  bool readOnly = false;
  try {
    handle = fs.open(path, OpenMode::kReadWrite);
  } catch (const Error& e) {
    // Only kIo falls back to read-only, and beginWrite on such a file later raises kReadOnly.
    // Other errors propagate.
    if (e.code() != ErrorCode::kIo) throw;
    handle = fs.open(path, OpenMode::kReadOnly);
    readOnly = true;
  }
  auto file = std::make_unique<IndexFileImpl>(std::move(handle), readOnly);
  // load checks and adopts the header under a shared read lock before the file is returned.
  file->load();
  return file;
}

IndexFileImpl::IndexFileImpl(std::unique_ptr<File> file, bool readOnly)
    : m_file(std::move(file)), m_readOnly(readOnly), m_cacheCapacity(kDefaultCachePages) {}

// An uncommitted write is dropped and its locks released, so a destroyed object never leaves the
// write lock held.
IndexFileImpl::~IndexFileImpl() { abandonWrite(); }

void IndexFileImpl::initialize(const std::vector<IndexTagInfo>& tags) {
  IndexHeader h;
  // A counter from the clock tells a replaced file from the one a reader knew.
  h.counter = std::max<uint64_t>(
      1, static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  for (const IndexTagInfo& info : tags) h.tags.push_back(IndexTagState{info});
  uint8_t p[kPageSize];
  encodeIndexHeader(h, p);
  // The whole page, so that a file grows in whole pages from the start.
  m_file->writeAt(0, p, kPageSize);
  adoptHeader(std::move(h));
}

void IndexFileImpl::load() {
  // The shared read lock keeps a writer from rewriting the header while it is read; it is released
  // on both paths.
  m_file->lock(kReadLock, 1, LockType::kShared, true);
  try {
    reloadHeader();
  } catch (...) {
    m_file->unlock(kReadLock, 1);
    throw;
  }
  m_file->unlock(kReadLock, 1);
}

void IndexFileImpl::readHeader(uint8_t* p) {
  const std::string& path = m_file->path();
  const size_t n = m_file->readAt(0, p, kPageSize);
  auto fail = [&](ErrorCode code, const std::string& what) {
    m_corruptSeen = true;
    throw Error(code, path + ": " + what);
  };
  // A short file is only called truncated when its bytes match the start of the signature;
  // otherwise it is reported as foreign.
  if (n < sizeof kSignature) {
    if (std::memcmp(p, kSignature, n) == 0)
      fail(ErrorCode::kCorrupt, "index file truncated to " + std::to_string(n) + " bytes");
    fail(ErrorCode::kForeignIndex, "not an index file written by this program");
  }
  if (std::memcmp(p, kSignature, sizeof kSignature) != 0) {
    fail(ErrorCode::kForeignIndex, "not an index file written by this program");
  }
  if (n < kHeaderPageSize + 4) fail(ErrorCode::kCorrupt, "index header truncated");
  if (load32(p + kHeaderVersion) != kVersion || load32(p + kHeaderPageSize) != kPageSize) {
    fail(ErrorCode::kForeignIndex, "index format version " + std::to_string(load32(p + kHeaderVersion)) +
                                       " with pages of " + std::to_string(load32(p + kHeaderPageSize)) +
                                       " bytes; this program reads version " + std::to_string(kVersion));
  }
  // When too few bytes were read to hold the length field, used falls back to a full page, so the
  // n < used test below reports truncation.
  const size_t used = n >= kHeaderDirectory ? load32(p + kHeaderUsed) : kPageSize;
  if (used < kHeaderDirectory || used > kPageSize)
    fail(ErrorCode::kCorrupt, "index header damaged (its length)");
  if (n < used) fail(ErrorCode::kCorrupt, "index header truncated");
  // The checksum covers only the used bytes, matching writeHeader, which writes only those.
  if (load64(p + kHeaderChecksum) != headerChecksum(p, used)) {
    fail(ErrorCode::kCorrupt, "index header damaged (checksum mismatch)");
  }
}

void IndexFileImpl::reloadHeader() {
  uint8_t p[kPageSize];
  readHeader(p);
  IndexHeader h;
  std::string problem = decodeIndexHeader(p, h);
  // The header is also rejected when the file is shorter than its page count: 7 whole pages
  // against a count of 10 reads "file holds 7 of its 10 pages".
  if (problem.empty() && m_file->size() < uint64_t{h.pageCount} * kPageSize) {
    problem = "file holds " + std::to_string(m_file->size() / kPageSize) + " of its " +
              std::to_string(h.pageCount) + " pages";
  }
  if (!problem.empty()) {
    m_corruptSeen = true;
    throw Error(ErrorCode::kCorrupt, m_file->path() + ": index header damaged: " + problem);
  }
  // Cached pages may come from a different version of the file, so the cache is emptied before the
  // new header is adopted.
  dropCache();
  adoptHeader(std::move(h));
}

void IndexFileImpl::adoptHeader(IndexHeader header) {
  m_header = std::move(header);
  m_counter = m_header.counter;
  m_tagInfos.clear();
  m_keyLengths.clear();
  for (const IndexTagState& t : m_header.tags) {
    m_tagInfos.push_back(t.info);
    m_keyLengths.push_back(t.info.keyLength);
  }
  // Each adopted header bumps m_version, so holders of an older version can tell the header
  // changed.
  ++m_version;
}

// Callers hold the read or write lock. Only the 8-byte counter is read, and the full header is
// reloaded only when it differs from the one held.
void IndexFileImpl::refreshUnderLock() {
  uint8_t counter[8];
  if (m_file->readAt(kHeaderCounter, counter, sizeof counter) != sizeof counter) {
    m_corruptSeen = true;
    throw Error(ErrorCode::kCorrupt, m_file->path() + ": index header truncated");
  }
  if (load64(counter) != m_counter) reloadHeader();
}

bool IndexFileImpl::counterUnchanged() {
  // A torn read of the counter can only differ from ours or equal a value
  // from before the write, so the worst it costs is a needless reload.
  uint8_t counter[8];
  // A held counter of 0 always reports a change.
  return m_counter != 0 && m_file->readAt(kHeaderCounter, counter, sizeof counter) == sizeof counter &&
         load64(counter) == m_counter;
}

void IndexFileImpl::writeHeader() {
  uint8_t p[kPageSize];
  const size_t used = encodeIndexHeader(m_header, p);
  // Only the encoded length is written; the rest of the first page keeps its bytes.
  m_file->writeAt(0, p, used);
}

IndexFileImpl::ReadScope::ReadScope(IndexFileImpl& file) : m_file(file) {
  // During this object's own write, the write lock already keeps other writers out and the
  // in-memory header is the newest, so no lock or refresh is taken.
  if (file.m_writing) return;
  file.m_file->lock(kReadLock, 1, LockType::kShared, true);
  m_locked = true;
  try {
    file.refreshUnderLock();
  } catch (...) {
    file.m_file->unlock(kReadLock, 1);
    m_locked = false;
    throw;
  }
}

IndexFileImpl::ReadScope::~ReadScope() {
  if (m_locked) {
    try {
      m_file.m_file->unlock(kReadLock, 1);
    } catch (const Error&) {
      // The descriptor is gone; its locks went with it.
    }
  }
  // The cache is trimmed back to capacity whenever a read scope ends, even when no lock was taken.
  m_file.trimCache();
}

int IndexFileImpl::tagIndex(std::string_view name) const {
  // The wanted name is upper-cased, then compared exactly, so it finds only stored names that are
  // themselves upper case; -1 means no such tag.
  const std::string wanted = asciiUpper(name);
  for (size_t i = 0; i < m_tagInfos.size(); ++i) {
    if (m_tagInfos[i].name == wanted) return static_cast<int>(i);
  }
  return -1;
}

uint32_t IndexFileImpl::keyLength(int tag) const {
  // Indexes m_header directly; checkTag is where a tag number gets its range check.
  return m_header.tags[static_cast<size_t>(tag)].info.keyLength;
}

void IndexFileImpl::checkTag(int tag) const {
  if (tag < 0 || static_cast<size_t>(tag) >= m_header.tags.size()) {
    throw Error(ErrorCode::kNotFound, m_file->path() + ": no index tag number " + std::to_string(tag));
  }
}

bool IndexFileImpl::needsRebuild() {
  if (m_corruptSeen) return true;
  // During its own write the file answers from the flags seen at beginWrite, since the header on
  // disk now carries its own writing flag.
  if (m_writing) return m_staleAtBegin;
  try {
    ReadScope scope(*this);
    if (m_header.flags & kFlagStale) return true;
    if (!(m_header.flags & kFlagWriting)) return false;
    // Under the read lock a live writer cannot have committed, so a free
    // write lock means the writer died or gave up.
    if (!m_file->lock(kWriteLock, 1, LockType::kShared, false)) return false;
    m_file->unlock(kWriteLock, 1);
    return true;
  } catch (const Error& e) {
    // A damaged or foreign header means the index must be rebuilt; other errors propagate.
    if (e.code() == ErrorCode::kCorrupt || e.code() == ErrorCode::kForeignIndex) return true;
    throw;
  }
}

uint32_t IndexFileImpl::tableRecordCount() {
  ReadScope scope(*this);
  // The ReadScope refreshes the header first, so the count reflects the latest commit by any
  // process.
  return m_header.tableRecords;
}

// --- the write protocol ---

void IndexFileImpl::requireWrite(const char* operation) const {
  if (!m_writing) {
    throw Error(ErrorCode::kInvalidState, m_file->path() + ": index " + operation + " outside a write");
  }
}

void IndexFileImpl::beginWrite() {
  if (m_writing) throw Error(ErrorCode::kInvalidState, m_file->path() + ": a write is already in progress");
  if (m_readOnly) throw Error(ErrorCode::kReadOnly, m_file->path() + ": the index file is read-only");
  // The exclusive write lock is taken first and held until commit or abandon, which serializes
  // writers across processes.
  m_file->lock(kWriteLock, 1, LockType::kExclusive, true);
  try {
    // Holding the write lock, nobody else changes the header.
    refreshUnderLock();
    // A header still marked writing shows a write that never committed, so this write keeps the
    // index marked stale, as does an existing stale flag.
    m_staleAtBegin = (m_header.flags & (kFlagWriting | kFlagStale)) != 0;
    m_header.flags = kFlagWriting | (m_staleAtBegin ? kFlagStale : 0);
    // Raising the counter tells readers in other processes to reload the header with the writing
    // flag set.
    m_header.counter = m_counter + 1;
    // The header is written under an exclusive read lock so no reader sees it half-written;
    // readers are shut out only for this write.
    m_file->lock(kReadLock, 1, LockType::kExclusive, true);
    m_readLockExclusive = true;
    writeHeader();
    m_file->unlock(kReadLock, 1);
    m_readLockExclusive = false;
  } catch (...) {
    // The header on disk is now uncertain, so a counter of 0 forces the next read to reload it.
    m_counter = 0;
    releaseWriteLocks();
    throw;
  }
  m_counter = m_header.counter;
  m_writing = true;
  m_writeFailed = false;
  m_pendingFree.clear();
  m_dirty.clear();
}

// The buffer holds kRun pages, the largest run sent in one writeAt.
IndexFileImpl::PageWriter::PageWriter(File& file) : m_file(file), m_buffer(new uint8_t[kRun * kPageSize]) {}

uint8_t* IndexFileImpl::PageWriter::next(uint32_t number) {
  // Runs of consecutive page numbers are batched: pages 5, 6 and 7 followed by 9 send 5–7 in one
  // write and start a new run at 9. A full buffer is flushed too.
  if (m_pages > 0 && (number != m_first + m_pages || m_pages == kRun)) flush();
  if (m_pages == 0) m_first = number;
  return m_buffer.get() + size_t{m_pages++} * kPageSize;
}

void IndexFileImpl::PageWriter::flush() {
  if (m_pages == 0) return;
  m_file.writeAt(uint64_t{m_first} * kPageSize, m_buffer.get(), size_t{m_pages} * kPageSize);
  m_pages = 0;
}

void IndexFileImpl::commitWrite() {
  requireWrite("commit");
  // If any change in this write failed, nothing is committed; the write is abandoned and the
  // caller gets an error.
  if (m_writeFailed) {
    abandonWrite();
    throw Error(ErrorCode::kInvalidState,
                m_file->path() + ": a change in this write failed, so the write was abandoned");
  }
  try {
    // Pending frees are flushed first, since that can dirty more pages.
    flushPendingFree();
    // Sorting and removing duplicates puts dirty pages in ascending order, so PageWriter can join
    // neighbours into single writes.
    std::sort(m_dirty.begin(), m_dirty.end());
    m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
    PageWriter writer(*m_file);
    // Readers are held off while pages and header change together, so none sees new pages under an
    // old header.
    m_file->lock(kReadLock, 1, LockType::kExclusive, true);
    m_readLockExclusive = true;
    for (uint32_t number : m_dirty) {
      auto it = m_cache.find(number);
      // A page that left the cache or is no longer dirty is skipped.
      if (it == m_cache.end() || !it->second.dirty) continue;
      sealPage(it->second.data.get());
      std::memcpy(writer.next(number), it->second.data.get(), kPageSize);
    }
    writer.flush();
    // The writing flag is cleared and the stale flag survives only if it was set at beginWrite.
    // The raised counter makes other processes reload.
    m_header.flags = m_staleAtBegin ? kFlagStale : 0;
    m_header.counter = m_counter + 1;
    writeHeader();
    m_counter = m_header.counter;
  } catch (...) {
    // On any failure the write is abandoned, which drops the cached changes and releases both
    // locks.
    abandonWrite();
    throw;
  }
  // Dirty marks are cleared only after the header is on disk, so a failed commit never marks
  // unwritten pages clean.
  for (uint32_t number : m_dirty) {
    auto it = m_cache.find(number);
    if (it != m_cache.end()) it->second.dirty = false;
  }
  m_dirty.clear();
  m_writing = false;
  releaseWriteLocks();
  trimCache();
}

void IndexFileImpl::abandonWrite() {
  // Does nothing outside a write, which keeps the destructor from touching locks it does not hold.
  if (!m_writing) return;
  m_writing = false;
  m_pendingFree.clear();
  m_dirty.clear();
  // Cached pages may hold uncommitted changes, so they are dropped, and a counter of 0 forces a
  // header reload.
  dropCache();
  m_counter = 0;
  ++m_version;
  releaseWriteLocks();
  try {
    // With m_writing already false, this ReadScope locks and reloads the header from disk right
    // away.
    ReadScope scope(*this);
  } catch (const Error&) {
    // The next read meets the same problem and reports it.
  }
}

// The read lock is released only when this object holds it exclusively, and unlock errors are
// ignored, so the function can run on error paths and in the destructor.
void IndexFileImpl::releaseWriteLocks() noexcept {
  try {
    if (m_readLockExclusive) m_file->unlock(kReadLock, 1);
  } catch (const Error&) {
  }
  m_readLockExclusive = false;
  try {
    m_file->unlock(kWriteLock, 1);
  } catch (const Error&) {
  }
}

void IndexFileImpl::setTableRecordCount(uint32_t count) {
  requireWrite("record count change");
  // Changes only the in-memory header; it reaches disk when commitWrite writes the header.
  m_header.tableRecords = count;
}

int IndexFileImpl::addTag(const IndexTagInfo& tag) {
  requireWrite("tag creation");
  std::vector<IndexTagInfo> all = m_tagInfos;
  all.push_back(tag);
  // The whole list is normalized with the new tag added, so it gets the same treatment as tags
  // given to create; only its normalized last entry is kept.
  all = normalizeIndexTags(all);
  m_header.tags.push_back(IndexTagState{all.back()});
  m_tagInfos.push_back(all.back());
  m_keyLengths.push_back(all.back().keyLength);
  ++m_version;
  // The new tag's number is its position, the last in the header. It reaches disk at commit.
  return static_cast<int>(m_header.tags.size() - 1);
}

}  // namespace vantrel::engine
