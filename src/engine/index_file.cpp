// IndexFile: header, locks between processes, the page cache, the write
// protocol and the iterator. Tree changes are in index_tree.cpp, the full
// check in index_verify.cpp; the format is in docs/index_format.md.
#include "engine/index_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/error.h"
#include "engine/index_file_impl.h"
#include "engine/index_format.h"
#include "engine/index_page.h"
#include "engine/text.h"

namespace vantrel::engine {

using namespace index_format;
namespace page = index_page;

namespace {

constexpr size_t kDefaultCachePages = 2048;  // 16 MB

bool validTagName(const std::string& name) {
  if (name.empty() || name.size() > kMaxTagNameLength) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

size_t headerBytes(const std::vector<IndexTagInfo>& tags) {
  size_t bytes = kHeaderDirectory + tags.size() * kTagEntrySize;
  for (const IndexTagInfo& t : tags) bytes += t.expression.size() + t.condition.size();
  return bytes;
}

// Reads the tag directory and the counts of a header page whose signature,
// version and checksum already passed. Returns "" or what is wrong.
std::string decodeHeader(const uint8_t* p, IndexHeader& h) {
  h.counter = load64(p + kHeaderCounter);
  h.flags = load32(p + kHeaderFlags);
  h.pageCount = load32(p + kHeaderPageCount);
  h.freeHead = load32(p + kHeaderFreeHead);
  h.freeCount = load32(p + kHeaderFreeCount);
  h.tableRecords = load32(p + kHeaderTableRecords);
  const size_t tagCount = load16(p + kHeaderTagCount);
  const size_t used = load32(p + kHeaderUsed);
  if (h.flags & ~kKnownFlags) return "unknown flags";
  if (h.pageCount == 0) return "page count 0";
  if (h.freeHead >= h.pageCount || h.freeCount >= h.pageCount || (h.freeHead == 0) != (h.freeCount == 0)) {
    return "free list outside the file";
  }
  const size_t textStart = kHeaderDirectory + tagCount * kTagEntrySize;
  if (textStart > used) return "tag directory larger than the header";
  h.tags.clear();
  for (size_t i = 0; i < tagCount; ++i) {
    const uint8_t* e = p + kHeaderDirectory + i * kTagEntrySize;
    IndexTagState t;
    size_t nameLength = 0;
    while (nameLength < 12 && e[kTagName + nameLength] != 0) ++nameLength;
    t.info.name.assign(reinterpret_cast<const char*>(e + kTagName), nameLength);
    for (size_t j = nameLength; j < 12; ++j) {
      if (e[kTagName + j] != 0) return "tag " + std::to_string(i + 1) + " has a bad name";
    }
    if (!validTagName(t.info.name)) return "tag " + std::to_string(i + 1) + " has a bad name";
    const uint8_t flags = e[kTagFlags];
    if (flags & ~kKnownTagFlags) return "tag " + t.info.name + " has unknown flags";
    t.info.caseInsensitive = flags & kTagCaseInsensitive;
    t.info.descending = flags & kTagDescending;
    t.info.unique = flags & kTagUnique;
    t.info.keyLength = load16(e + kTagKeyLength);
    if (t.info.keyLength < kMinKeyLength || t.info.keyLength > kMaxKeyLength) {
      return "tag " + t.info.name + " has key length " + std::to_string(t.info.keyLength);
    }
    t.height = e[kTagHeight];
    t.root = load32(e + kTagRoot);
    t.entries = load32(e + kTagEntryCount);
    if (t.root >= h.pageCount || (t.root == 0) != (t.height == 0) || t.height > kMaxHeight ||
        (t.root == 0 && t.entries != 0)) {
      return "tag " + t.info.name + " has a bad root";
    }
    auto text = [&](size_t offsetField, size_t lengthField, std::string& out) {
      const size_t offset = load16(e + offsetField);
      const size_t length = load16(e + lengthField);
      if (length == 0) return true;
      if (offset < textStart || offset + length > used) return false;
      out.assign(reinterpret_cast<const char*>(p + offset), length);
      return true;
    };
    if (!text(kTagExpressionOffset, kTagExpressionLength, t.info.expression) ||
        !text(kTagConditionOffset, kTagConditionLength, t.info.condition)) {
      return "tag " + t.info.name + " has its text outside the header";
    }
    for (const IndexTagState& other : h.tags) {
      if (other.info.name == t.info.name) return "tag " + t.info.name + " appears twice";
    }
    h.tags.push_back(std::move(t));
  }
  return {};
}

}  // namespace

std::vector<IndexTagInfo> normalizeIndexTags(const std::vector<IndexTagInfo>& tags) {
  std::vector<IndexTagInfo> out = tags;
  for (size_t i = 0; i < out.size(); ++i) {
    IndexTagInfo& t = out[i];
    t.name = asciiUpper(t.name);
    if (!validTagName(t.name)) {
      throw Error(ErrorCode::kInvalidDefinition,
                  "index tag name \"" + tags[i].name + "\": use 1 to 10 letters, digits or '_'");
    }
    if (t.keyLength < kMinKeyLength || t.keyLength > kMaxKeyLength) {
      throw Error(ErrorCode::kInvalidDefinition, "index tag " + t.name + ": key length " +
                                                     std::to_string(t.keyLength) + " is not within 1 to 240");
    }
    for (size_t j = 0; j < i; ++j) {
      if (out[j].name == t.name)
        throw Error(ErrorCode::kInvalidDefinition, "index tag " + t.name + " appears twice");
    }
  }
  if (headerBytes(out) > kPageSize) {
    throw Error(ErrorCode::kInvalidDefinition,
                "index tags: names, expressions and conditions take more than the " +
                    std::to_string(kPageSize) + " bytes of the index header");
  }
  return out;
}

size_t encodeIndexHeader(const IndexHeader& h, uint8_t* p) {
  std::vector<IndexTagInfo> infos;
  for (const IndexTagState& t : h.tags) infos.push_back(t.info);
  if (headerBytes(infos) > kPageSize) {
    throw Error(ErrorCode::kInvalidDefinition, "index tags do not fit in the index header");
  }
  std::memset(p, 0, kPageSize);
  std::memcpy(p + kHeaderSignature, kSignature, sizeof kSignature);
  store32(p + kHeaderVersion, kVersion);
  store32(p + kHeaderPageSize, kPageSize);
  store64(p + kHeaderCounter, h.counter);
  store32(p + kHeaderFlags, h.flags);
  store32(p + kHeaderPageCount, h.pageCount);
  store32(p + kHeaderFreeHead, h.freeHead);
  store32(p + kHeaderFreeCount, h.freeCount);
  store32(p + kHeaderTableRecords, h.tableRecords);
  store16(p + kHeaderTagCount, static_cast<uint16_t>(h.tags.size()));
  size_t text = kHeaderDirectory + h.tags.size() * kTagEntrySize;
  for (size_t i = 0; i < h.tags.size(); ++i) {
    const IndexTagState& t = h.tags[i];
    uint8_t* e = p + kHeaderDirectory + i * kTagEntrySize;
    std::memcpy(e + kTagName, t.info.name.data(), t.info.name.size());
    e[kTagFlags] =
        static_cast<uint8_t>((t.info.caseInsensitive ? kTagCaseInsensitive : 0) |
                             (t.info.descending ? kTagDescending : 0) | (t.info.unique ? kTagUnique : 0));
    e[kTagHeight] = static_cast<uint8_t>(t.height);
    store16(e + kTagKeyLength, static_cast<uint16_t>(t.info.keyLength));
    store32(e + kTagRoot, t.root);
    store32(e + kTagEntryCount, t.entries);
    auto put = [&](const std::string& s, size_t offsetField, size_t lengthField) {
      store16(e + offsetField, static_cast<uint16_t>(s.empty() ? 0 : text));
      store16(e + lengthField, static_cast<uint16_t>(s.size()));
      std::memcpy(p + text, s.data(), s.size());
      text += s.size();
    };
    put(t.info.expression, kTagExpressionOffset, kTagExpressionLength);
    put(t.info.condition, kTagConditionOffset, kTagConditionLength);
  }
  store32(p + kHeaderUsed, static_cast<uint32_t>(text));
  sealHeader(p, text);
  return text;
}

// ---------------------------------------------------------------------------

std::unique_ptr<IndexFile> IndexFile::create(FileSystem& fs, const std::string& path,
                                             const std::vector<IndexTagInfo>& tags) {
  std::vector<IndexTagInfo> normalized = normalizeIndexTags(tags);
  auto file = std::make_unique<IndexFileImpl>(fs.open(path, OpenMode::kCreate), false);
  file->initialize(normalized);
  return file;
}

std::unique_ptr<IndexFile> IndexFile::open(FileSystem& fs, const std::string& path) {
  if (!fs.exists(path)) throw Error(ErrorCode::kNotFound, "no index file " + path);
  std::unique_ptr<File> handle;
  bool readOnly = false;
  try {
    handle = fs.open(path, OpenMode::kReadWrite);
  } catch (const Error& e) {
    if (e.code() != ErrorCode::kIo) throw;
    handle = fs.open(path, OpenMode::kReadOnly);
    readOnly = true;
  }
  auto file = std::make_unique<IndexFileImpl>(std::move(handle), readOnly);
  file->load();
  return file;
}

IndexFileImpl::IndexFileImpl(std::unique_ptr<File> file, bool readOnly)
    : m_file(std::move(file)), m_readOnly(readOnly), m_cacheCapacity(kDefaultCachePages) {}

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
  const size_t used = n >= kHeaderDirectory ? load32(p + kHeaderUsed) : kPageSize;
  if (used < kHeaderDirectory || used > kPageSize)
    fail(ErrorCode::kCorrupt, "index header damaged (its length)");
  if (n < used) fail(ErrorCode::kCorrupt, "index header truncated");
  if (load64(p + kHeaderChecksum) != headerChecksum(p, used)) {
    fail(ErrorCode::kCorrupt, "index header damaged (checksum mismatch)");
  }
}

void IndexFileImpl::reloadHeader() {
  uint8_t p[kPageSize];
  readHeader(p);
  IndexHeader h;
  std::string problem = decodeHeader(p, h);
  if (problem.empty() && m_file->size() < uint64_t{h.pageCount} * kPageSize) {
    problem = "file holds " + std::to_string(m_file->size() / kPageSize) + " of its " +
              std::to_string(h.pageCount) + " pages";
  }
  if (!problem.empty()) {
    m_corruptSeen = true;
    throw Error(ErrorCode::kCorrupt, m_file->path() + ": index header damaged: " + problem);
  }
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
  ++m_version;
}

void IndexFileImpl::refreshUnderLock() {
  uint8_t counter[8];
  if (m_file->readAt(kHeaderCounter, counter, sizeof counter) != sizeof counter) {
    m_corruptSeen = true;
    throw Error(ErrorCode::kCorrupt, m_file->path() + ": index header truncated");
  }
  if (load64(counter) != m_counter) reloadHeader();
}

void IndexFileImpl::writeHeader() {
  uint8_t p[kPageSize];
  const size_t used = encodeIndexHeader(m_header, p);
  m_file->writeAt(0, p, used);
}

IndexFileImpl::ReadScope::ReadScope(IndexFileImpl& file) : m_file(file) {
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
  m_file.trimCache();
}

int IndexFileImpl::tagIndex(std::string_view name) const {
  const std::string wanted = asciiUpper(name);
  for (size_t i = 0; i < m_tagInfos.size(); ++i) {
    if (m_tagInfos[i].name == wanted) return static_cast<int>(i);
  }
  return -1;
}

uint32_t IndexFileImpl::keyLength(int tag) const {
  return m_header.tags[static_cast<size_t>(tag)].info.keyLength;
}

void IndexFileImpl::checkTag(int tag) const {
  if (tag < 0 || static_cast<size_t>(tag) >= m_header.tags.size()) {
    throw Error(ErrorCode::kNotFound, m_file->path() + ": no index tag number " + std::to_string(tag));
  }
}

bool IndexFileImpl::needsRebuild() {
  if (m_corruptSeen) return true;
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
    if (e.code() == ErrorCode::kCorrupt || e.code() == ErrorCode::kForeignIndex) return true;
    throw;
  }
}

uint32_t IndexFileImpl::tableRecordCount() {
  ReadScope scope(*this);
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
  m_file->lock(kWriteLock, 1, LockType::kExclusive, true);
  try {
    // Holding the write lock, nobody else changes the header.
    refreshUnderLock();
    m_staleAtBegin = (m_header.flags & (kFlagWriting | kFlagStale)) != 0;
    m_header.flags = kFlagWriting | (m_staleAtBegin ? kFlagStale : 0);
    m_header.counter = m_counter + 1;
    m_file->lock(kReadLock, 1, LockType::kExclusive, true);
    m_readLockExclusive = true;
    writeHeader();
    m_file->unlock(kReadLock, 1);
    m_readLockExclusive = false;
  } catch (...) {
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

IndexFileImpl::PageWriter::PageWriter(File& file) : m_file(file), m_buffer(new uint8_t[kRun * kPageSize]) {}

uint8_t* IndexFileImpl::PageWriter::next(uint32_t number) {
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
  if (m_writeFailed) {
    abandonWrite();
    throw Error(ErrorCode::kInvalidState,
                m_file->path() + ": a change in this write failed, so the write was abandoned");
  }
  try {
    flushPendingFree();
    std::sort(m_dirty.begin(), m_dirty.end());
    m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
    PageWriter writer(*m_file);
    m_file->lock(kReadLock, 1, LockType::kExclusive, true);
    m_readLockExclusive = true;
    for (uint32_t number : m_dirty) {
      auto it = m_cache.find(number);
      if (it == m_cache.end() || !it->second.dirty) continue;
      sealPage(it->second.data.get());
      std::memcpy(writer.next(number), it->second.data.get(), kPageSize);
    }
    writer.flush();
    m_header.flags = m_staleAtBegin ? kFlagStale : 0;
    m_header.counter = m_counter + 1;
    writeHeader();
    m_counter = m_header.counter;
  } catch (...) {
    abandonWrite();
    throw;
  }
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
  if (!m_writing) return;
  m_writing = false;
  m_pendingFree.clear();
  m_dirty.clear();
  dropCache();
  m_counter = 0;
  ++m_version;
  releaseWriteLocks();
  try {
    ReadScope scope(*this);
  } catch (const Error&) {
    // The next read meets the same problem and reports it.
  }
}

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
  m_header.tableRecords = count;
}

int IndexFileImpl::addTag(const IndexTagInfo& tag) {
  requireWrite("tag creation");
  std::vector<IndexTagInfo> all = m_tagInfos;
  all.push_back(tag);
  all = normalizeIndexTags(all);
  m_header.tags.push_back(IndexTagState{all.back()});
  m_tagInfos.push_back(all.back());
  m_keyLengths.push_back(all.back().keyLength);
  ++m_version;
  return static_cast<int>(m_header.tags.size() - 1);
}

void IndexFileImpl::setCacheCapacity(size_t pages) {
  m_cacheCapacity = pages;
  trimCache();
}

// --- page cache ---

void IndexFileImpl::corrupt(uint32_t number, const std::string& what) {
  m_corruptSeen = true;
  throw Error(ErrorCode::kCorrupt, m_file->path() + ": index page " + std::to_string(number) + " " + what);
}

uint8_t* IndexFileImpl::loadPage(uint32_t number) {
  auto it = m_cache.find(number);
  if (it != m_cache.end()) {
    it->second.lastUse = ++m_tick;
    return it->second.data.get();
  }
  if (number == 0 || number >= m_header.pageCount) {
    corrupt(number, "is outside the file of " + std::to_string(m_header.pageCount) + " pages");
  }
  std::unique_ptr<uint8_t[]> data(new uint8_t[kPageSize]);
  if (m_file->readAt(uint64_t{number} * kPageSize, data.get(), kPageSize) != kPageSize) {
    corrupt(number, "lies beyond the end of the file");
  }
  if (load64(data.get() + kPageChecksum) != pageChecksum(data.get())) {
    corrupt(number, "is damaged (checksum mismatch)");
  }
  std::string problem = page::check(data.get(), number, m_header.pageCount, m_keyLengths);
  if (!problem.empty()) corrupt(number, "is damaged: " + problem);
  CachedPage& cached = m_cache[number];
  cached.data = std::move(data);
  cached.lastUse = ++m_tick;
  return cached.data.get();
}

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

void IndexFileImpl::markDirty(uint32_t number) {
  CachedPage& cached = m_cache.at(number);
  if (!cached.dirty) {
    cached.dirty = true;
    m_dirty.push_back(number);
  }
}

void IndexFileImpl::dropCache() { m_cache.clear(); }

void IndexFileImpl::trimCache() {
  if (m_cache.size() <= m_cacheCapacity) return;
  std::vector<std::pair<uint64_t, uint32_t>> clean;
  for (const auto& [number, cached] : m_cache) {
    if (!cached.dirty) clean.emplace_back(cached.lastUse, number);
  }
  const size_t target = m_cacheCapacity - m_cacheCapacity / 4;
  const size_t excess = m_cache.size() - std::min(m_cache.size(), target);
  const size_t evict = std::min(excess, clean.size());
  std::nth_element(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(evict), clean.end());
  for (size_t i = 0; i < evict; ++i) m_cache.erase(clean[i].second);
}

// --- reading the tree ---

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

const uint8_t* IndexFileImpl::findLeaf(int tag, const uint8_t* target, uint32_t* leafNumber) {
  return descend(tag, leafNumber, [target](const uint8_t* p, uint32_t k) { return page::childFor(p, k, target); });
}

const uint8_t* IndexFileImpl::edgeLeaf(int tag, bool last, uint32_t* leafNumber) {
  return descend(tag, leafNumber, [last](const uint8_t* p, uint32_t) { return last ? page::count(p) : 0; });
}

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

class IndexIterator final : public IndexFile::Iterator {
 public:
  IndexIterator(IndexFileImpl& file, int tag)
      : m_file(file),
        m_tag(tag),
        m_keyLength(file.keyLength(tag)),
        m_entrySize(leafEntrySize(m_keyLength)),
        m_leaf(new uint8_t[kPageSize]) {}

  void seekFirst() override { seekEdge(false); }
  void seekLast() override { seekEdge(true); }

  void seek(std::string_view key, uint32_t recordNumber) override {
    IndexFileImpl::ReadScope scope(m_file);
    m_file.checkTag(m_tag);
    std::string target(m_entrySize, '\0');
    bool after = false;
    std::memcpy(target.data(), key.data(), std::min<size_t>(key.size(), m_keyLength));
    if (key.size() > m_keyLength && key.find_first_not_of('\0', m_keyLength) != std::string_view::npos) {
      // Longer than the keys and above the one it starts with: past all of those.
      recordNumber = 0xFFFFFFFF;
      after = true;
    }
    storeBig32(reinterpret_cast<uint8_t*>(target.data()) + m_keyLength, recordNumber);
    positionFrom(target, after);
  }

  void next() override {
    IndexFileImpl::ReadScope scope(m_file);
    requireValid();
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

  void prev() override {
    IndexFileImpl::ReadScope scope(m_file);
    requireValid();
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

  bool valid() const override { return m_valid; }
  std::string_view key() const override {
    return m_valid ? std::string_view(m_entry).substr(0, m_keyLength) : std::string_view();
  }
  uint32_t recordNumber() const override {
    return m_valid ? loadBig32(reinterpret_cast<const uint8_t*>(m_entry.data()) + m_keyLength) : 0;
  }

 private:
  void requireValid() const {
    if (!m_valid) throw Error(ErrorCode::kNotPositioned, "index iterator moved while not on an entry");
    m_file.checkTag(m_tag);
  }

  void seekEdge(bool last) {
    IndexFileImpl::ReadScope scope(m_file);
    m_file.checkTag(m_tag);
    uint32_t number;
    const uint8_t* leaf = m_file.edgeLeaf(m_tag, last, &number);
    if (!leaf) {
      m_valid = false;
      return;
    }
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
    if (slot > 0) {
      take(leaf, number, slot - 1);
      return;
    }
    stepBack(leaf, number);
  }

  void stepBack(const uint8_t* leaf, uint32_t number) {
    uint32_t prevNumber;
    const uint8_t* before = m_file.siblingLeaf(m_tag, leaf, number, false, &prevNumber);
    if (!before) {
      m_valid = false;
      return;
    }
    take(before, prevNumber, page::count(before) - 1);
  }

  void take(const uint8_t* leaf, uint32_t number, size_t slot) {
    if (leaf != m_leaf.get()) std::memcpy(m_leaf.get(), leaf, kPageSize);
    m_leafNumber = number;
    m_slot = slot;
    m_seenVersion = m_file.version();
    m_valid = true;
    takeEntry();
  }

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

std::unique_ptr<IndexFile::Iterator> IndexFileImpl::newIterator(int tag) {
  checkTag(tag);
  return std::make_unique<IndexIterator>(*this, tag);
}

}  // namespace vantrel::engine
