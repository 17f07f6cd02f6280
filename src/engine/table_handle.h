// TableHandle: one table opened by one Database, shared by all of that
// Database's cursors on it: the .DBF file, the index file and its compiled
// tag keys, and the record locks this process holds. Every change goes
// through here so that each one keeps every tag up to date on disk:
//   append   append lock -> index write -> record + end mark -> keys -> header count -> commit
//   update   (record lock held by the caller) index write -> record -> keys -> commit;
//            the record alone when no key changes
//   delete   (record lock held by the caller) index write -> deletion flag -> keys -> commit
// A writer that dies inside leaves the index marked dirty, or a table count
// the index does not know; either is found and rebuilt at the next open.
// See docs/dbf_format.md.
// Thread safety: one thread at a time (the owning Database's).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/expression.h"
#include "engine/file_system.h"
#include "engine/index_file.h"
#include "engine/table_definition.h"

namespace vantrel::engine {

class TableHandle {
 public:
  // Opens the table at dbfPath (resolved already). `known` is the
  // definition the caller expects, used to rebuild a foreign or damaged
  // index file; nullptr when the table is not known.
  // `checkOnly`: nothing is written, not even to mend the index; what a
  // writing open would mend is left for verify() to report.
  static std::shared_ptr<TableHandle> open(FileSystem& fs, const std::string& dbfPath, bool exclusive,
                                           const TableDefinition* known, bool checkOnly = false);
  ~TableHandle();

  const std::string& name() const { return m_name; }  // upper case, no extension
  const std::string& path() const { return m_path; }
  const TableDefinition& definition() const { return m_definition; }
  const RecordLayout& layout() const { return m_dbf->layout(); }
  uint32_t recordLength() const { return m_dbf->recordLength(); }
  bool exclusive() const { return m_dbf->exclusive(); }

  // --- reading ---
  uint32_t recordCount() { return m_dbf->readRecordCount(); }
  uint32_t wholeRecordsInFile() { return m_dbf->wholeRecordsInFile(); }
  void readRecord(uint32_t n, char* out) { m_dbf->readRecord(n, out); }
  uint32_t readRecords(uint32_t first, uint32_t count, char* out) {
    return m_dbf->readRecords(first, count, out);
  }

  // --- tags ---
  int tagCount() const { return static_cast<int>(m_keys.size()); }
  int tagIndex(std::string_view name) const;  // any case; -1 when missing
  const KeyExpression& key(int tag) const { return m_keys[static_cast<size_t>(tag)]; }
  const TagDefinition& tag(int tag) const { return m_definition.tags[static_cast<size_t>(tag)]; }
  std::unique_ptr<IndexFile::Iterator> newIterator(int tag);
  void collectRecordNumbers(int tag, std::string_view low, std::string_view high,
                            std::vector<uint32_t>& out) {
    m_index->collectRecordNumbers(tag, low, high, out);
  }
  // Where the first entry >= (key, record number) stands in the tag, 0 to 1 (an estimate).
  double keyFraction(int tag, std::string_view key, uint32_t recordNumber) {
    return m_index->fractionOf(tag, key, recordNumber);
  }
  // Entries of a tag whose key starts with prefix.
  uint64_t countKeys(int tag, std::string_view prefix);

  // --- record locks: one holder per record among this process's cursors ---
  bool lockRecord(uint32_t n, const void* owner);
  void unlockRecord(uint32_t n, const void* owner);
  bool holdsLock(uint32_t n, const void* owner) const;
  bool lockedHere(uint32_t n) const { return m_lockOwners.count(n) != 0; }  // by any owner

  // --- changes ---
  uint32_t append(const char* record);
  // Appends unless a record with the same key in `tag` exists; returns the
  // new record number, or nullopt when the key exists. Check and append
  // happen under one append lock.
  std::optional<uint32_t> appendIfKeyAbsent(const char* record, int tag);
  void update(uint32_t n, const char* before, const char* after);
  void markDeleted(uint32_t n, const char* before);
  // Writes a record back as an earlier image of it (deletion flag
  // included), keeping every tag right; the caller holds its lock.
  void restoreRecord(uint32_t n, const char* image);
  // Makes every change so far durable: the table file and its index file.
  void sync();

  // --- maintenance; the handle must be exclusive ---
  void pack();
  void zap();
  void reindex(const std::vector<TagDefinition>& tags);
  void createTag(const TagDefinition& tag);
  // Table and index checks, one text per problem.
  std::vector<std::string> verify();
  // The table file's checks alone (counts, deletion flags, values).
  std::vector<std::string> verifyRecords();

  // The index file's path (whether or not it exists).
  const std::string& indexPath() const { return m_indexPath; }

 private:
  TableHandle(FileSystem& fs, std::string path, std::unique_ptr<DbfFile> dbf);
  class IndexWrite;

  void openIndex(const TableDefinition* known, bool checkOnly);
  void compileKeys(const std::vector<TagDefinition>& tags);
  void ensureIndexFresh();
  // Builds an index file for the table's current content at `path`.
  void buildIndexFile(const std::string& path, const std::vector<TagDefinition>& tags,
                      const std::vector<KeyExpression>& keys, DbfFile& source);
  // Rebuilds the index file with these tags: built beside, then copied into
  // the same file so that other processes keep using it.
  void replaceIndex(const std::vector<TagDefinition>& tags);
  void installIndex(const std::string& temp);
  void requireExclusive(const char* operation) const;
  uint32_t appendLocked(const char* record);  // the caller holds the append lock
  // Takes back the keys of an append whose count did not land.
  void dropKeys(const char* record, uint32_t n) noexcept;
  std::string hiddenRecordsText();
  std::vector<std::string> checkRecords(uint32_t count);  // the caller holds the append lock
  void insertKeys(const char* record, uint32_t n);
  // A live record other than `self` whose key in `tag` is `key`; 0 when none.
  uint32_t liveRecordWithKey(int tag, std::string_view key, uint32_t self);
  // kKeyExists when a live record other than `self` holds key in a unique tag.
  void checkUnique(int tag, std::string_view key, uint32_t self);
  void checkUniqueKeys(const char* record);

  FileSystem& m_fs;
  std::string m_path;
  std::string m_name;
  std::string m_indexPath;
  std::unique_ptr<DbfFile> m_dbf;
  std::unique_ptr<IndexFile> m_index;
  TableDefinition m_definition;
  std::vector<KeyExpression> m_keys;
  std::map<uint32_t, const void*> m_lockOwners;
  std::string m_indexProblem;  // why a check-only open could not use the index file
};

// A tag definition as the index file stores it, and back.
IndexTagInfo toIndexTagInfo(const TagDefinition& tag, uint32_t keyLength);
TagDefinition toTagDefinition(const IndexTagInfo& info);

}  // namespace vantrel::engine
