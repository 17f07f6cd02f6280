/*
 * Ties one open table file to the index file beside it: it opens, checks or rebuilds the index,
 * keeps compiled key expressions in step with the tag definitions, and carries every record change
 * into both files under locks other users also take. Appends run under the header lock and put
 * keys on disk before the record count; updates, deletions and restores change the index inside an
 * IndexWrite, which commits or leaves the index marked dirty for the next user to rebuild.
 * Whole-index rebuilds build a temporary file and copy it over the live one, header last. Pack,
 * zap, reindex and tag creation need an exclusive open.
 */
#include "engine/table_handle.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>
#include <optional>

#include "engine/dbf_format.h"
#include "engine/error.h"
#include "engine/field_codec.h"
#include "engine/index_format.h"
#include "engine/text.h"

namespace vantrel::engine {
namespace {

// Memory that one pass of an index build may spend on keys; tags beyond it
// are built in further passes over the table.
constexpr uint64_t kBuildBudget = uint64_t{256} << 20;

// A path without '/' is its own file name.
std::string fileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dirOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  // "/ORDERS.DBF" gives "/", a bare "ORDERS.DBF" gives "".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The index file beside a table: same base name, extension in the case of
// the table's own ("hawb.dbf" -> "hawb.cdx"), found without regard to case.
std::string indexPathFor(FileSystem& fs, const std::string& dbfPath) {
  std::string file = fileNameOf(dbfPath);
  size_t dot = file.find_last_of('.');
  std::string base = dot == std::string::npos ? file : file.substr(0, dot);
  // The first letter of the table's extension sets the case: "hawb.dbf" asks for "hawb.cdx",
  // "HAWB.DBF" or a name with no extension asks for ".CDX".
  bool lower = dot != std::string::npos && std::islower(static_cast<unsigned char>(file[dot + 1]));
  return resolvePath(fs, dirOf(dbfPath), base + (lower ? ".cdx" : ".CDX"));
}

// Holds the table header lock for one scope; unlock errors are swallowed because the destructor
// must not throw.
class HeaderLock {
 public:
  explicit HeaderLock(DbfFile& dbf) : m_dbf(dbf) { m_dbf.lockHeader(); }
  ~HeaderLock() {
    try {
      m_dbf.unlockHeader();
    } catch (const Error&) {  // closing the file drops the lock anyway
    }
  }
  HeaderLock(const HeaderLock&) = delete;
  HeaderLock& operator=(const HeaderLock&) = delete;

 private:
  DbfFile& m_dbf;
};

// Calls fn(recordNumber, record) for records 1..count, reading large blocks.
template <class Fn>
void forEachRecord(DbfFile& dbf, uint32_t count, Fn fn) {
  const uint32_t length = dbf.recordLength();
  // About 1 MiB of records per read and never fewer than one: a 100-byte record gives 10485
  // records per block.
  const uint32_t perBlock = std::max<uint32_t>(1, (1u << 20) / length);
  std::vector<char> block(static_cast<size_t>(perBlock) * length);
  for (uint32_t n = 1; n <= count;) {
    uint32_t want = std::min(perBlock, count - n + 1);
    uint32_t got = dbf.readRecords(n, want, block.data());
    // A short read means the file ends before the counted records do; the error names the first
    // record that is missing.
    if (got < want)
      throw Error(ErrorCode::kCorrupt, "table " + dbf.path() + " is damaged: record " +
                                           std::to_string(n + got) + " is cut short by the end of the file");
    for (uint32_t i = 0; i < got; ++i) fn(n + i, block.data() + static_cast<size_t>(i) * length);
    n += got;
  }
}

// Keys of one tag gathered from the table: fixed-length keys side by side.
struct TagKeys {
  // Entry i is keyLength bytes at offset i * keyLength in keys, with its record number in
  // records[i].
  size_t keyLength = 0;
  std::string keys;
  std::vector<uint32_t> records;

  // Entries sorted by (key, record number), as bulkLoad wants them.
  std::vector<std::pair<std::string, uint32_t>> sorted() const {
    std::vector<uint32_t> order(records.size());
    std::iota(order.begin(), order.end(), 0u);
    const char* base = keys.data();
    size_t len = keyLength;
    // Sorts positions rather than moving key bytes; keys compare byte by byte and equal keys fall
    // back to record number, so they come in ascending record order.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      int c = std::memcmp(base + a * len, base + b * len, len);
      return c != 0 ? c < 0 : records[a] < records[b];
    });
    std::vector<std::pair<std::string, uint32_t>> out;
    out.reserve(order.size());
    for (uint32_t i : order) out.emplace_back(std::string(base + i * len, len), records[i]);
    return out;
  }
};

// A unique tag holds the first record of each key.
void keepFirstOfEachKey(std::vector<std::pair<std::string, uint32_t>>& sorted) {
  // Relies on that order: equal keys are adjacent with the lowest record number first, and
  // std::unique keeps the first of each run.
  auto same = [](const auto& a, const auto& b) { return a.first == b.first; };
  sorted.erase(std::unique(sorted.begin(), sorted.end(), same), sorted.end());
}

// One tag to fill: its number in the index file and how its keys are made.
struct TagBuild {
  int number;
  const KeyExpression* key;
  bool unique;
};

std::vector<TagBuild> allTags(const std::vector<TagDefinition>& tags,
                              const std::vector<KeyExpression>& keys) {
  std::vector<TagBuild> builds;
  // Tag number i is the position in keys, so tags and keys must have the same length and order.
  for (size_t i = 0; i < keys.size(); ++i) builds.push_back({static_cast<int>(i), &keys[i], tags[i].unique});
  return builds;
}

// Splits tags into groups whose keys for `records` rows fit the budget.
std::vector<std::vector<TagBuild>> buildGroups(const std::vector<TagBuild>& tags, uint64_t records) {
  std::vector<std::vector<TagBuild>> groups;
  uint64_t used = 0;
  for (const TagBuild& tag : tags) {
    // Each record is counted at its key length plus 12 bytes. With 1,000,000 records and 20-byte
    // keys a tag needs 32,000,000 bytes, so eight such tags fit the 268,435,456-byte budget and a
    // ninth starts a new group.
    uint64_t need = records * (tag.key->length() + 12);
    // A tag alone over the budget still gets a group of its own, because a new group is opened
    // only when the current one already has a tag.
    if (groups.empty() || (used + need > kBuildBudget && !groups.back().empty())) {
      groups.emplace_back();
      used = 0;
    }
    groups.back().push_back(tag);
    used += need;
  }
  return groups;
}

// Gathers the keys of the live records of dbf for a group of tags.
std::vector<TagKeys> collectKeys(DbfFile& dbf, uint32_t count, const std::vector<TagBuild>& group) {
  std::vector<TagKeys> collected(group.size());
  for (size_t g = 0; g < group.size(); ++g) collected[g].keyLength = group[g].key->length();
  std::string key;
  forEachRecord(dbf, count, [&](uint32_t n, const char* record) {
    // Deleted records get no keys, and a tag whose includes() refuses the record skips it.
    if (record[0] == dbf::kRecordDeleted) return;
    for (size_t g = 0; g < group.size(); ++g) {
      const KeyExpression& k = *group[g].key;
      if (!k.includes(record)) continue;
      key.clear();
      k.build(record, key);
      // Exactly keyLength bytes of the built key are stored, keeping every entry the same size.
      collected[g].keys.append(key.data(), collected[g].keyLength);
      collected[g].records.push_back(n);
    }
  });
  return collected;
}

// Fills tags of `index` (inside a write) from the live records of dbf.
void loadTags(IndexFile& index, DbfFile& dbf, uint32_t count, const std::vector<TagBuild>& tags) {
  // Each group is a separate pass reading the whole table again.
  for (const std::vector<TagBuild>& group : buildGroups(tags, count)) {
    std::vector<TagKeys> collected = collectKeys(dbf, count, group);
    for (size_t g = 0; g < group.size(); ++g) {
      auto entries = collected[g].sorted();
      // The unsorted keys are freed before the next tag is loaded, keeping memory near one group's
      // worth.
      collected[g] = TagKeys();
      if (group[g].unique) keepFirstOfEachKey(entries);
      index.bulkLoad(group[g].number, entries);
    }
  }
  // The stamped count is what ensureIndexFresh later compares with the table's own count.
  index.setTableRecordCount(count);
}

}  // namespace

// Holds the index file's write lock for one change. A change that never
// touched anything the index describes commits (nothing to rebuild); one
// that failed half way leaves the dirty mark so the index is rebuilt.
class TableHandle::IndexWrite {
 public:
  // A null index means the table has no index file; every step then does nothing.
  explicit IndexWrite(IndexFile* index) : m_index(index) {
    if (m_index) m_index->beginWrite();
  }
  ~IndexWrite() {
    if (!m_index || m_done) return;
    // A scope left without commit: an untouched write commits since nothing changed, a touched one
    // is abandoned; a failing commit also falls through to abandon.
    if (!m_touched) {
      try {
        m_index->commitWrite();
        return;
      } catch (const Error&) {  // fall through: leave it dirty
      }
    }
    try {
      m_index->abandonWrite();
    } catch (const Error&) {  // the dirty mark stays; the next user rebuilds
    }
  }
  IndexWrite(const IndexWrite&) = delete;
  IndexWrite& operator=(const IndexWrite&) = delete;

  // Call before the first write that could change what the index describes.
  void touched() { m_touched = true; }
  // If commitWrite throws, m_done stays false and the destructor abandons the write.
  void commit() {
    if (m_index) m_index->commitWrite();
    m_done = true;
  }

 private:
  IndexFile* m_index;
  bool m_touched = false;
  bool m_done = false;
};

// The tag name is stored upper-cased; the key length comes from the compiled expression.
IndexTagInfo toIndexTagInfo(const TagDefinition& tag, uint32_t keyLength) {
  IndexTagInfo info;
  info.name = asciiUpper(tag.name);
  info.expression = tag.expression;
  info.condition = tag.condition;
  info.caseInsensitive = tag.caseInsensitive;
  info.descending = tag.descending;
  info.unique = tag.unique;
  info.keyLength = keyLength;
  return info;
}

// Carries no key length; openIndex compares the stored lengths with the compiled ones itself.
TagDefinition toTagDefinition(const IndexTagInfo& info) {
  TagDefinition tag;
  tag.name = info.name;
  tag.expression = info.expression;
  tag.condition = info.condition;
  tag.caseInsensitive = info.caseInsensitive;
  tag.descending = info.descending;
  tag.unique = info.unique;
  return tag;
}

// The table name is the file name without extension, upper-cased: "/data/hawb.dbf" gives "HAWB".
// Tags stay empty until openIndex.
TableHandle::TableHandle(FileSystem& fs, std::string path, std::unique_ptr<DbfFile> dbf)
    : m_fs(fs), m_path(std::move(path)), m_dbf(std::move(dbf)) {
  std::string file = fileNameOf(m_path);
  m_name = asciiUpper(file.substr(0, file.find_last_of('.')));
  m_definition.name = m_name;
  m_definition.fields = m_dbf->layout().fields();
  m_indexPath = indexPathFor(m_fs, m_path);
}

TableHandle::~TableHandle() = default;

// A checkOnly open never rebuilds: an index that is foreign or corrupt is recorded in
// m_indexProblem and the table opens with no tags, for verify to report; every other error
// propagates.
std::shared_ptr<TableHandle> TableHandle::open(FileSystem& fs, const std::string& dbfPath, bool exclusive,
                                               const TableDefinition* known, bool checkOnly) {
  auto dbf = DbfFile::open(fs, dbfPath, exclusive ? DbfFile::Access::kExclusive : DbfFile::Access::kShared);
  std::shared_ptr<TableHandle> table(new TableHandle(fs, dbfPath, std::move(dbf)));
  if (!checkOnly) {
    table->openIndex(known, false);
    return table;
  }
  try {
    table->openIndex(nullptr, true);
  } catch (const Error& e) {
    if (e.code() != ErrorCode::kForeignIndex && e.code() != ErrorCode::kCorrupt) throw;
    table->m_index.reset();
    table->m_keys.clear();
    table->m_definition.tags.clear();
    table->m_indexProblem = e.what();
  }
  return table;
}

// All tags compile into a local vector first, so a tag that fails to compile leaves m_keys and the
// definition as they were.
void TableHandle::compileKeys(const std::vector<TagDefinition>& tags) {
  std::vector<KeyExpression> keys;
  keys.reserve(tags.size());
  for (const TagDefinition& tag : tags) keys.push_back(KeyExpression::compile(tag, m_dbf->layout()));
  m_keys = std::move(keys);
  m_definition.tags = tags;
}

void TableHandle::openIndex(const TableDefinition* known, bool checkOnly) {
  if (!m_fs.exists(m_indexPath)) return;  // a table without an index file has no tags
  // A foreign or corrupt index yields false when known tags can rebuild it, and an error asking
  // for a reindex when they cannot; other errors propagate.
  auto openIfOurs = [&]() -> bool {
    try {
      m_index = IndexFile::open(m_fs, m_indexPath);
      return true;
    } catch (const Error& e) {
      if (e.code() != ErrorCode::kForeignIndex && e.code() != ErrorCode::kCorrupt) throw;
      if (!known)
        throw Error(ErrorCode::kForeignIndex, "index file " + m_indexPath + " cannot be used (" + e.what() +
                                                  ") and the tags of " + m_name +
                                                  " are not known: reindex it");
      return false;
    }
  };
  if (!openIfOurs()) {
    // Tried again under the header lock because another user may have replaced the index while
    // this one waited; their file is then used as is.
    HeaderLock lock(*m_dbf);
    if (!openIfOurs()) {  // nobody rebuilt it while we waited for the lock
      // known is non-null here: without it openIfOurs would have thrown.
      replaceIndex(known->tags);
      return;
    }
  }
  std::vector<TagDefinition> tags;
  // Tags are read from the index file itself, so the stored definitions win over known when the
  // file is usable.
  for (const IndexTagInfo& info : m_index->tags()) tags.push_back(toTagDefinition(info));
  try {
    compileKeys(tags);
  } catch (const Error& e) {  // a tag naming a field the table no longer has
    if (!known)
      throw Error(ErrorCode::kCorrupt, "index file " + m_indexPath + " does not fit table " + m_name + " (" +
                                           e.what() + "): repair it");
    // A tag naming a field the table lacks is rebuilt from the known definitions under the header
    // lock.
    HeaderLock lock(*m_dbf);
    replaceIndex(known->tags);
    return;
  }
  bool lengthsMatch = true;
  // m_keys was compiled from m_index->tags(), so position i refers to the same tag in both.
  for (size_t i = 0; i < m_keys.size(); ++i)
    if (m_keys[i].length() != m_index->tags()[i].keyLength) lengthsMatch = false;
  if (!lengthsMatch) {  // the table's fields changed width under the index
    if (checkOnly)
      throw Error(ErrorCode::kCorrupt,
                  "index file " + m_indexPath + " was made for other field widths: reindex it");
    HeaderLock lock(*m_dbf);
    // Rebuilt with the index's own tag definitions, now compiled against the current field widths.
    replaceIndex(tags);
    return;
  }
  if (!checkOnly) ensureIndexFresh();  // a check reports a stale index instead
}

void TableHandle::ensureIndexFresh() {
  // The header lock keeps the record count still between reading it and comparing it with the
  // index's count.
  HeaderLock lock(*m_dbf);
  // An index marked dirty, or stamped with another record count, such as after a failed dropKeys,
  // is rebuilt.
  if (m_index->needsRebuild() || m_index->tableRecordCount() != m_dbf->readRecordCount())
    replaceIndex(m_definition.tags);
}

// Builds a fresh index at path with one tag per definition, in order. On failure the write is
// abandoned and the error rethrown; removing the file is left to the caller.
void TableHandle::buildIndexFile(const std::string& path, const std::vector<TagDefinition>& tags,
                                 const std::vector<KeyExpression>& keys, DbfFile& source) {
  std::vector<IndexTagInfo> infos;
  for (size_t i = 0; i < tags.size(); ++i)
    infos.push_back(toIndexTagInfo(tags[i], static_cast<uint32_t>(keys[i].length())));
  auto index = IndexFile::create(m_fs, path, infos);
  index->beginWrite();
  try {
    loadTags(*index, source, source.readRecordCount(), allTags(tags, keys));
    index->commitWrite();
  } catch (...) {
    index->abandonWrite();
    throw;
  }
}

void TableHandle::replaceIndex(const std::vector<TagDefinition>& tags) {
  std::vector<KeyExpression> keys;
  // Compiling first means a bad tag throws before any file is touched.
  for (const TagDefinition& tag : tags) keys.push_back(KeyExpression::compile(tag, m_dbf->layout()));
  {
    // Holding the old index's write lock keeps every writer out until the new
    // content is in place; its dirty mark tells the next user when we die first.
    std::optional<IndexWrite> hold;
    try {
      // With no index file yet, IndexWrite is given null and does nothing.
      hold.emplace(m_index.get());
    } catch (const Error& e) {
      // A corrupt index that cannot even be locked is rebuilt without a hold.
      if (e.code() != ErrorCode::kCorrupt) throw;  // too damaged to lock: nobody can use it anyway
    }
    std::string temp = m_indexPath + ".tmp";
    try {
      buildIndexFile(temp, tags, keys, *m_dbf);
    } catch (const Error&) {
      // On a failed build the temporary file goes; hold was never marked touched, so its
      // destructor commits the old index write.
      m_fs.remove(temp);
      throw;
    }
    // Touched before installing, so if the copy fails the old index's dirty mark stays.
    if (hold) hold->touched();
    installIndex(temp);
  }
  m_index.reset();
  // Reopened so the handle reads the file just installed; m_keys and tags change only after that
  // succeeds.
  m_index = IndexFile::open(m_fs, m_indexPath);
  m_keys = std::move(keys);
  m_definition.tags = tags;
}

void TableHandle::installIndex(const std::string& temp) {
  using index_format::kPageSize;
  // The new index is copied into the existing file rather than renamed over it, under the read
  // lock the existing comment describes.
  auto source = m_fs.open(temp, OpenMode::kReadOnly);
  auto target = m_fs.open(m_indexPath, m_fs.exists(m_indexPath) ? OpenMode::kReadWrite : OpenMode::kCreate);
  const uint64_t size = source->size();
  // Readers wait on the index's read lock while its pages change under them;
  // they find a new header counter afterwards and drop what they cached.
  target->lock(index_format::kReadLock, 1, LockType::kExclusive, true);
  try {
    std::vector<char> chunk(std::min<uint64_t>(size, 64 * kPageSize));
    // Pages from kPageSize on, in chunks of up to 64 pages; page 0 is held back for last. A file
    // of one page or less skips the loop.
    for (uint64_t at = kPageSize; at < size; at += chunk.size()) {
      size_t n = source->readAt(at, chunk.data(), std::min<uint64_t>(chunk.size(), size - at));
      target->writeAt(at, chunk.data(), n);
    }
    // Cuts off any tail left by a larger old file.
    target->truncate(size);
    // The header last: until it lands, the old header (marked dirty) stands.
    std::vector<char> header(std::min<uint64_t>(size, kPageSize));
    source->readAt(0, header.data(), header.size());
    target->writeAt(0, header.data(), header.size());
    target->sync();
  } catch (...) {
    // The read lock is released on failure too; the temporary file is kept.
    target->unlock(index_format::kReadLock, 1);
    throw;
  }
  target->unlock(index_format::kReadLock, 1);
  // The source is closed before its file is removed.
  source.reset();
  m_fs.remove(temp);
}

// Case-insensitive lookup; -1 when no tag has the name.
int TableHandle::tagIndex(std::string_view name) const {
  std::string wanted = asciiUpper(name);
  for (size_t i = 0; i < m_definition.tags.size(); ++i)
    if (asciiUpper(m_definition.tags[i].name) == wanted) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<IndexFile::Iterator> TableHandle::newIterator(int tag) { return m_index->newIterator(tag); }

// Counts entries from where seek(prefix) lands while their keys begin with prefix; an empty prefix
// counts from there to the end.
uint64_t TableHandle::countKeys(int tag, std::string_view prefix) {
  auto it = m_index->newIterator(tag);
  uint64_t count = 0;
  for (it->seek(prefix); it->valid() && it->key().substr(0, prefix.size()) == prefix; it->next()) ++count;
  return count;
}

// Record locks are shared by every owner using this handle: a record the same owner already holds
// succeeds again without another file lock, one held by another owner is refused.
bool TableHandle::lockRecord(uint32_t n, const void* owner) {
  auto it = m_lockOwners.find(n);
  if (it != m_lockOwners.end()) return it->second == owner;
  if (!m_dbf->tryLockRecord(n)) return false;
  m_lockOwners[n] = owner;
  return true;
}

void TableHandle::unlockRecord(uint32_t n, const void* owner) {
  auto it = m_lockOwners.find(n);
  // Unlocking a record the owner does not hold does nothing.
  if (it == m_lockOwners.end() || it->second != owner) return;
  m_lockOwners.erase(it);
  m_dbf->unlockRecord(n);
}

bool TableHandle::holdsLock(uint32_t n, const void* owner) const {
  auto it = m_lockOwners.find(n);
  return it != m_lockOwners.end() && it->second == owner;
}

// Among entries with exactly this key, skips record self and deleted records and returns the first
// live record number, or 0. Record numbers start at 1, so self 0 skips nothing.
uint32_t TableHandle::liveRecordWithKey(int tag, std::string_view key, uint32_t self) {
  std::vector<char> other(m_dbf->recordLength());
  auto it = m_index->newIterator(tag);
  for (it->seek(key); it->valid() && it->key() == key; it->next()) {
    if (it->recordNumber() == self) continue;
    m_dbf->readRecord(it->recordNumber(), other.data());
    if (other[0] != dbf::kRecordDeleted) return it->recordNumber();
  }
  return 0;
}

void TableHandle::checkUnique(int tag, std::string_view key, uint32_t self) {
  if (uint32_t holder = liveRecordWithKey(tag, key, self))
    throw Error(ErrorCode::kKeyExists, "tag " + m_definition.tags[static_cast<size_t>(tag)].name + " of " +
                                           m_name + " already holds this key (record " +
                                           std::to_string(holder) + ")");
}

// Only unique tags whose includes() accepts the record are checked, with self 0 because the record
// is not stored yet.
void TableHandle::checkUniqueKeys(const char* record) {
  std::string key;
  for (size_t t = 0; t < m_keys.size(); ++t) {
    if (!m_definition.tags[t].unique || !m_keys[t].includes(record)) continue;
    key.clear();
    m_keys[t].build(record, key);
    checkUnique(static_cast<int>(t), key, 0);
  }
}

// Adds the record's key to every tag that includes it; no index means nothing to do.
void TableHandle::insertKeys(const char* record, uint32_t n) {
  if (!m_index) return;
  std::string key;
  for (size_t t = 0; t < m_keys.size(); ++t) {
    if (!m_keys[t].includes(record)) continue;
    key.clear();
    m_keys[t].build(record, key);
    m_index->insert(static_cast<int>(t), key, n);
  }
}

uint32_t TableHandle::append(const char* record) {
  HeaderLock lock(*m_dbf);
  return appendLocked(record);
}

// The caller holds the header lock, so the count read here stays valid throughout.
uint32_t TableHandle::appendLocked(const char* record) {
  const uint32_t count = m_dbf->readRecordCount();
  // One whole record past the count is an append that died before it
  // counted, and is ours to reuse; more means the count is damaged, and the
  // next slot holds a record nobody may write over.
  if (m_dbf->wholeRecordsInFile() > uint64_t{count} + 1)
    throw Error(ErrorCode::kCorrupt, hiddenRecordsText());
  IndexWrite write(m_index.get());
  // The unique check runs before any write, so kKeyExists leaves both files as they were and the
  // untouched IndexWrite commits.
  if (m_index) checkUniqueKeys(record);
  const uint32_t n = count + 1;
  // count + 1 wraps to 0 only when the count is already the largest uint32_t.
  if (n == 0)
    throw Error(ErrorCode::kInvalidState, "table " + m_name + " holds the most records a table can");
  m_dbf->writeRecordAtEnd(n, record);
  write.touched();
  insertKeys(record, n);
  // The index's count moves to n ahead of the table's.
  if (m_index) m_index->setTableRecordCount(n);
  // The keys are on disk before the record counts: a write that fails
  // before this point leaves no record behind, so a retry stores it once.
  write.commit();
  try {
    m_dbf->writeRecordCount(n);  // the record counts from here on
  } catch (...) {
    // If the count cannot be written the keys are taken back; the record bytes stay as the one
    // whole record past the count that a later append reuses.
    dropKeys(record, n);
    throw;
  }
  return n;
}

// Undoes insertKeys and sets the index count back to n - 1, in its own write; any error is
// swallowed as the existing comment explains.
void TableHandle::dropKeys(const char* record, uint32_t n) noexcept {
  if (!m_index) return;
  try {
    IndexWrite undo(m_index.get());
    undo.touched();
    std::string key;
    for (size_t t = 0; t < m_keys.size(); ++t) {
      if (!m_keys[t].includes(record)) continue;
      key.clear();
      m_keys[t].build(record, key);
      m_index->remove(static_cast<int>(t), key, n);
    }
    m_index->setTableRecordCount(n - 1);
    undo.commit();
  } catch (const Error&) {
    // The index now counts a record the table does not: the next open
    // finds the difference and rebuilds it; readers ignore keys past the count.
  }
}

std::string TableHandle::hiddenRecordsText() {
  return "table " + m_name + " holds " + std::to_string(m_dbf->wholeRecordsInFile()) +
         " records but its header counts " + std::to_string(m_dbf->readRecordCount()) +
         ", so some records are hidden: repair it";
}

// The key check and the append share one header lock, so no other append can add the key in
// between. A record the tag does not include is always appended; nullopt means a live record
// already holds the key.
std::optional<uint32_t> TableHandle::appendIfKeyAbsent(const char* record, int tag) {
  HeaderLock lock(*m_dbf);
  const KeyExpression& k = m_keys[static_cast<size_t>(tag)];
  if (k.includes(record)) {
    std::string key;
    k.build(record, key);
    if (liveRecordWithKey(tag, key, 0)) return std::nullopt;
  }
  return appendLocked(record);
}

// Builds per tag the key to remove and the key to insert; a tag whose key is unchanged is skipped,
// and a record entering or leaving a tag's condition gets only an insert or only a remove.
void TableHandle::update(uint32_t n, const char* before, const char* after) {
  struct Change {
    int tag;
    bool remove, insert;
    std::string oldKey, newKey;
  };
  std::vector<Change> changes;
  for (size_t t = 0; t < m_keys.size(); ++t) {
    Change c{static_cast<int>(t), m_keys[t].includes(before), m_keys[t].includes(after), {}, {}};
    if (c.remove) m_keys[t].build(before, c.oldKey);
    if (c.insert) m_keys[t].build(after, c.newKey);
    if (c.remove && c.insert && c.oldKey == c.newKey) continue;
    if (c.remove || c.insert) changes.push_back(std::move(c));
  }
  if (changes.empty()) {  // no key moves: the record write alone keeps every tag right
    m_dbf->writeRecord(n, after);
    return;
  }
  IndexWrite write(m_index.get());
  for (const Change& c : changes)
    if (c.insert && m_definition.tags[static_cast<size_t>(c.tag)].unique) checkUnique(c.tag, c.newKey, n);
  write.touched();
  // The record is written before the keys; if a key change fails the write is not committed and
  // the index stays dirty.
  m_dbf->writeRecord(n, after);
  for (const Change& c : changes) {
    if (c.remove) m_index->remove(c.tag, c.oldKey, n);
    if (c.insert) m_index->insert(c.tag, c.newKey, n);
  }
  write.commit();
}

// Sets the deletion flag and removes the keys of before from every tag that included it.
void TableHandle::markDeleted(uint32_t n, const char* before) {
  IndexWrite write(m_index.get());
  write.touched();
  m_dbf->writeDeletionFlag(n, dbf::kRecordDeleted);
  std::string key;
  for (size_t t = 0; t < m_keys.size(); ++t) {
    if (!m_keys[t].includes(before)) continue;
    key.clear();
    m_keys[t].build(before, key);
    m_index->remove(static_cast<int>(t), key, n);
  }
  write.commit();
}

// Brings record n back to image, moving keys to match; nothing happens when the record already
// equals image.
void TableHandle::restoreRecord(uint32_t n, const char* image) {
  std::vector<char> now(m_dbf->recordLength());
  m_dbf->readRecord(n, now.data());
  if (std::memcmp(now.data(), image, now.size()) == 0) return;
  // A deleted record has no keys, so the deletion flag decides which keys go and come.
  const bool wasDeleted = now[0] == dbf::kRecordDeleted;
  const bool becomesDeleted = image[0] == dbf::kRecordDeleted;
  if (wasDeleted && becomesDeleted) {
    m_dbf->writeRecord(n, image);
  } else if (!wasDeleted && !becomesDeleted) {
    update(n, now.data(), image);
  } else if (wasDeleted) {
    IndexWrite write(m_index.get());
    write.touched();
    m_dbf->writeRecord(n, image);
    // A deleted record has no keys, so every key of the revived image is inserted.
    insertKeys(image, n);
    write.commit();
  } else {
    std::vector<char> live(image, image + now.size());
    // Going from live to deleted: image's contents are first written with the live flag, moving
    // keys to image's values, then markDeleted removes those keys and sets the flag, leaving the
    // record equal to image.
    live[0] = now[0];
    update(n, now.data(), live.data());
    markDeleted(n, live.data());
  }
}

void TableHandle::sync() {
  m_dbf->file().sync();
  // The index is synced through a fresh handle opened on its path.
  if (m_fs.exists(m_indexPath)) m_fs.open(m_indexPath, OpenMode::kReadWrite)->sync();
}

void TableHandle::requireExclusive(const char* operation) const {
  if (!exclusive())
    throw Error(ErrorCode::kTableInUse,
                std::string(operation) + " needs table " + m_name + " opened exclusively");
}

void TableHandle::pack() {
  requireExclusive("pack");
  const uint32_t length = m_dbf->recordLength();
  const uint32_t count = m_dbf->readRecordCount();
  const std::string temp = m_path + ".tmp";
  try {
    auto out = m_fs.open(temp, OpenMode::kCreate);
    // The header first counts 0 records, so an interrupted temporary file never claims records it
    // lacks.
    std::string header = DbfFile::encodeHeader(m_definition.fields, 0, Date::today());
    out->writeAt(0, header.data(), header.size());
    uint64_t offset = header.size();
    uint32_t kept = 0;
    std::string pending;
    auto flush = [&] {
      out->writeAt(offset, pending.data(), pending.size());
      offset += pending.size();
      pending.clear();
    };
    forEachRecord(*m_dbf, count, [&](uint32_t, const char* record) {
      if (record[0] == dbf::kRecordDeleted) return;
      pending.append(record, length);
      ++kept;
      // Records are written in runs of about 1 MiB.
      if (pending.size() >= (1u << 20)) flush();
    });
    // End-of-file marker after the last kept record.
    pending += static_cast<char>(dbf::kEndOfFile);
    flush();
    header = DbfFile::encodeHeader(m_definition.fields, kept, Date::today());
    out->writeAt(0, header.data(), header.size());
    out->sync();
  } catch (const Error&) {
    m_fs.remove(temp);
    throw;
  }
  const std::string tempIndex = m_indexPath + ".tmp";
  std::unique_ptr<DbfFile> packed;
  try {
    packed = DbfFile::open(m_fs, temp, DbfFile::Access::kExclusive);
    // The index is built from the packed file, whose records are numbered 1..kept.
    if (m_index) buildIndexFile(tempIndex, m_definition.tags, m_keys, *packed);
  } catch (const Error&) {  // nothing of the table changed yet: leave no half-made files
    packed.reset();
    m_fs.remove(temp);
    m_fs.remove(tempIndex);
    throw;
  }
  {
    IndexWrite hold(m_index.get());
    hold.touched();  // the old index stays marked dirty until the new one is in place
    // The table first: a crash before the index follows leaves an index
    // marked dirty, which the next open rebuilds.
    m_fs.rename(temp, m_path);
    packed->setPath(m_path);
    m_fs.syncDirectory(dirOf(m_path));
    m_dbf->retire();
    m_dbf = std::move(packed);
    // Record locks named record numbers of the old file, which no longer apply.
    m_lockOwners.clear();
    // installIndex copies into the existing index file.
    if (m_index) installIndex(tempIndex);
  }
  if (m_index) {
    m_index.reset();
    m_index = IndexFile::open(m_fs, m_indexPath);
  }
}

void TableHandle::zap() {
  requireExclusive("zap");
  // The count goes to 0 before the file is cut back to its header and end-of-file marker.
  m_dbf->writeRecordCount(0);
  const char eof = static_cast<char>(dbf::kEndOfFile);
  m_dbf->file().writeAt(m_dbf->headerLength(), &eof, 1);
  m_dbf->file().truncate(m_dbf->headerLength() + 1);
  m_dbf->file().sync();
  m_lockOwners.clear();
  // The index is rebuilt empty with the same tags.
  if (m_index) replaceIndex(m_definition.tags);
}

void TableHandle::reindex(const std::vector<TagDefinition>& tags) {
  requireExclusive("reindex");
  // Every tag is compiled first so a bad one throws before anything is removed.
  for (const TagDefinition& tag : tags) KeyExpression::compile(tag, m_dbf->layout());
  if (tags.empty()) {
    m_index.reset();
    // An empty tag list removes the index file altogether.
    m_fs.remove(m_indexPath);
    m_keys.clear();
    m_definition.tags.clear();
  } else {
    replaceIndex(tags);
  }
}

void TableHandle::createTag(const TagDefinition& tag) {
  requireExclusive("create tag");
  std::vector<TagDefinition> tags = m_definition.tags;
  int existing = tagIndex(tag.name);
  // A tag replacing an existing name, or the first tag on a table without an index, goes through a
  // full reindex.
  if (existing >= 0 || !m_index) {  // replacing a tag's key, or the first tag: a fresh file
    if (existing >= 0)
      tags[static_cast<size_t>(existing)] = tag;
    else
      tags.push_back(tag);
    reindex(tags);
    return;
  }
  KeyExpression key = KeyExpression::compile(tag, m_dbf->layout());
  IndexWrite write(m_index.get());
  int number = m_index->addTag(toIndexTagInfo(tag, static_cast<uint32_t>(key.length())));
  write.touched();
  // Loads only the new tag, under the write opened before addTag.
  loadTags(*m_index, *m_dbf, m_dbf->readRecordCount(), {{number, &key, tag.unique}});
  write.commit();
  // The handle's tags change only after the index has committed.
  tags.push_back(tag);
  m_keys.push_back(key);
  m_definition.tags = tags;
}

std::vector<std::string> TableHandle::verifyRecords() {
  HeaderLock lock(*m_dbf);
  return checkRecords(m_dbf->readRecordCount());
}

// Reports records hidden past the count, deletion flags that are neither live nor deleted, and
// non-character fields that fail to decode. At most five flag reports are made, and after five bad
// values no further fields are checked.
std::vector<std::string> TableHandle::checkRecords(uint32_t count) {
  std::vector<std::string> problems;
  if (m_dbf->wholeRecordsInFile() > uint64_t{count} + 1)
    problems.push_back(m_name + ": " + hiddenRecordsText());
  const RecordLayout& layout = m_dbf->layout();
  // Past a few, more reports of the same kind say nothing new.
  constexpr int kReportsPerKind = 5;
  int badFlags = 0, badValues = 0;
  forEachRecord(*m_dbf, count, [&](uint32_t n, const char* record) {
    if (record[0] != dbf::kRecordLive && record[0] != dbf::kRecordDeleted && ++badFlags <= kReportsPerKind)
      problems.push_back(m_name + ": record " + std::to_string(n) + " has no valid deletion flag");
    for (int f = 0; f < layout.fieldCount() && badValues < kReportsPerKind; ++f) {
      if (layout.field(f).type == FieldType::kCharacter) continue;
      try {
        fieldcodec::decode(layout.field(f), layout.raw(record, f));
      } catch (const Error& e) {
        ++badValues;
        problems.push_back(m_name + ": record " + std::to_string(n) + ": " + e.what());
      }
    }
  });
  return problems;
}

std::vector<std::string> TableHandle::verify() {
  HeaderLock lock(*m_dbf);  // no appends while we compare
  const uint32_t count = m_dbf->readRecordCount();
  std::vector<std::string> problems = checkRecords(count);
  // A problem recorded by a checkOnly open.
  if (!m_indexProblem.empty()) problems.push_back(m_name + ": index: " + m_indexProblem);
  if (!m_index) return problems;
  for (const std::string& p : m_index->verify()) problems.push_back(m_name + ": index: " + p);
  if (m_index->needsRebuild()) problems.push_back(m_name + ": index: marked for rebuild");
  if (m_index->tableRecordCount() != count)
    problems.push_back(m_name + ": index: made for " + std::to_string(m_index->tableRecordCount()) +
                       " records, the table has " + std::to_string(count));
  // The expected keys are gathered from the table in the same budget groups, then sorted and
  // reduced as a build would, and merged in order against each stored tag.
  for (const std::vector<TagBuild>& group : buildGroups(allTags(m_definition.tags, m_keys), count)) {
    std::vector<TagKeys> expected = collectKeys(*m_dbf, count, group);
    for (size_t g = 0; g < group.size(); ++g) {
      auto want = expected[g].sorted();
      expected[g] = TagKeys();
      if (group[g].unique) keepFirstOfEachKey(want);
      auto it = m_index->newIterator(group[g].number);
      size_t i = 0, missing = 0, extra = 0;
      for (it->seekFirst(); it->valid(); it->next()) {
        std::pair<std::string_view, uint32_t> have{it->key(), it->recordNumber()};
        // Wanted entries below the current index entry are missing. Example: want (A,1),(B,2) and
        // index (B,2),(C,3) give (A,1) missing, (B,2) matched and (C,3) extra.
        while (i < want.size() &&
               std::pair<std::string_view, uint32_t>(want[i].first, want[i].second) < have) {
          ++missing;
          ++i;
        }
        if (i < want.size() && want[i].first == have.first && want[i].second == have.second)
          ++i;
        else
          ++extra;
      }
      // Wanted entries left after the index ends are missing as well.
      missing += want.size() - i;
      if (missing || extra)
        problems.push_back(m_name + ": tag " + m_definition.tags[static_cast<size_t>(group[g].number)].name +
                           ": " + std::to_string(missing) + " records missing, " + std::to_string(extra) +
                           " entries that match no record");
    }
  }
  return problems;
}

}  // namespace vantrel::engine
