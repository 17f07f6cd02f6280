// IndexFile: the compound index file <TABLE>.CDX holding the named tags of
// one table as B+trees of fixed-length keys (see docs/index_format.md).
// Keys are opaque bytes compared with memcmp; every entry is (key, record
// number) and entries with equal keys sort by record number.
//
// Several processes may use one index file at once. A writer works inside
// beginWrite()/commitWrite(), which hold the file's write lock and mark the
// header dirty until the commit; a process that dies inside leaves the mark,
// and needsRebuild() reports it to the next user. Readers see every
// committed change: each read checks the header's change counter and drops
// cached pages when another process wrote.
// Thread safety: one thread at a time per IndexFile object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_system.h"

namespace vantrel::engine {

struct IndexTagInfo {
  std::string name;        // upper case, at most 10 characters
  std::string expression;  // key expression as written in the definition
  std::string condition;   // "" when every record is indexed
  bool caseInsensitive = false;
  bool descending = false;
  bool unique = false;
  uint32_t keyLength = 0;  // 1..240 bytes
};

class IndexFile {
 public:
  class Iterator {
   public:
    virtual ~Iterator() = default;
    virtual void seekFirst() = 0;
    virtual void seekLast() = 0;
    // First entry whose key is >= key (compared over key.size() bytes, so a
    // shorter key is a prefix search), then by record number >= recordNumber.
    virtual void seek(std::string_view key, uint32_t recordNumber = 0) = 0;
    virtual void next() = 0;
    virtual void prev() = 0;
    virtual bool valid() const = 0;
    virtual std::string_view key() const = 0;
    virtual uint32_t recordNumber() const = 0;
  };

  virtual ~IndexFile() = default;

  // Creates (or replaces) the file with these empty tags.
  static std::unique_ptr<IndexFile> create(FileSystem& fs, const std::string& path,
                                           const std::vector<IndexTagInfo>& tags);
  // Throws Error(kForeignIndex) when the file is not one of ours (signature
  // or version), Error(kCorrupt) when its header is damaged.
  static std::unique_ptr<IndexFile> open(FileSystem& fs, const std::string& path);

  virtual const std::vector<IndexTagInfo>& tags() const = 0;
  virtual int tagIndex(std::string_view name) const = 0;  // any case; -1 when missing

  // True when a writer died inside a write, or the file's pages do not
  // check out: the caller must rebuild the file from the table.
  virtual bool needsRebuild() = 0;
  // Record count of the table when the index was last written; the table
  // layer compares it with the table's own count to detect a stale index.
  virtual uint32_t tableRecordCount() = 0;

  virtual void beginWrite() = 0;  // waits for the write lock
  virtual void insert(int tag, std::string_view key, uint32_t recordNumber) = 0;
  virtual bool remove(int tag, std::string_view key, uint32_t recordNumber) = 0;
  virtual void setTableRecordCount(uint32_t count) = 0;
  // Replaces a tag's whole content by entries sorted by (key, record number):
  // the fast path of reindex.
  virtual void bulkLoad(int tag, const std::vector<std::pair<std::string, uint32_t>>& sorted) = 0;
  virtual void commitWrite() = 0;
  // Releases the lock after a failure; the dirty mark stays so the index is rebuilt.
  virtual void abandonWrite() = 0;

  virtual std::unique_ptr<Iterator> newIterator(int tag) = 0;
  // Checks every page of every tag (order, counts, links); one text per problem.
  virtual std::vector<std::string> verify() = 0;
};

}  // namespace vantrel::engine
