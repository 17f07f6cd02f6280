// IndexFile: the compound index file <TABLE>.CDX holding the named tags of
// one table as B+trees of fixed-length keys (see docs/index_format.md).
// Keys are opaque bytes compared with memcmp; every entry is (key, record
// number), entries are unique, and equal keys sort by record number. The
// tag flags (case-insensitive, descending, unique) are kept for the table
// layer, which builds the key bytes accordingly; the tree itself only ever
// orders bytes.
//
// Several processes may use one index file at once. A writer works inside
// beginWrite()/commitWrite(), which hold the file's write lock and mark the
// header dirty until the commit; a process that dies inside leaves the mark,
// and needsRebuild() reports it to the next user. Readers see every
// committed change: each read checks the header's change counter and drops
// cached pages when another process wrote. Inside a write the writer's own
// reads see its uncommitted changes. Changes are kept in memory until the
// commit, except the pages bulkLoad writes, which no reader can reach yet.
// A damaged page met anywhere gives Error(kCorrupt) naming file and page.
// After an error inside a write, call abandonWrite().
// Thread safety: one thread at a time per IndexFile object and its
// iterators; an iterator must not outlive its IndexFile. One process should
// use one IndexFile object per file for writing: two objects in one thread
// that both begin a write wait for each other forever.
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
    // The entry at about `fraction` (0 to 1) of the tag's entries, without
    // counting them: from the root, each branch gives the child at that
    // fraction of its children and passes the remainder down, and the leaf
    // the entry at the remainder of its entries. An estimate from the tree's
    // shape, as good as its pages are evenly filled; 0 and 1 are exact (the
    // first and the last entry). Reads one page per level.
    virtual void seekFraction(double fraction) = 0;
    // Move from the current entry; after another writer's change they
    // continue from the remembered (key, record number). On an iterator
    // that is not valid they throw kNotPositioned.
    virtual void next() = 0;
    virtual void prev() = 0;
    virtual bool valid() const = 0;
    virtual std::string_view key() const = 0;
    virtual uint32_t recordNumber() const = 0;
  };

  virtual ~IndexFile() = default;

  // Creates (or replaces) the file with these empty tags; names are stored
  // in upper case. kInvalidDefinition for a bad or duplicate name, a bad key
  // length, or more tag text than the header holds.
  static std::unique_ptr<IndexFile> create(FileSystem& fs, const std::string& path,
                                           const std::vector<IndexTagInfo>& tags);
  // Throws Error(kForeignIndex) when the file is not one of ours (signature
  // or version), Error(kCorrupt) when its header is damaged or the file is
  // shorter than the header says. Opens read-only when writing is refused;
  // beginWrite then throws kReadOnly.
  static std::unique_ptr<IndexFile> open(FileSystem& fs, const std::string& path);

  virtual const std::vector<IndexTagInfo>& tags() const = 0;
  virtual int tagIndex(std::string_view name) const = 0;  // any case; -1 when missing

  // True when a writer died inside a write or gave up (abandonWrite), or a
  // damaged page or header was met: the caller must rebuild the file from
  // the table. Does not read the whole file; verify() does.
  virtual bool needsRebuild() = 0;
  // Record count of the table when the index was last written; the table
  // layer compares it with the table's own count to detect a stale index.
  virtual uint32_t tableRecordCount() = 0;

  virtual void beginWrite() = 0;  // waits for the write lock
  // The key must be exactly the tag's key length (kInvalidState otherwise).
  // insert returns false when the entry is already there, remove when it
  // is not; neither is an error.
  virtual bool insert(int tag, std::string_view key, uint32_t recordNumber) = 0;
  virtual bool remove(int tag, std::string_view key, uint32_t recordNumber) = 0;
  virtual void setTableRecordCount(uint32_t count) = 0;
  // Replaces a tag's whole content by entries sorted by (key, record number):
  // the fast path of reindex. They must be strictly increasing
  // (kInvalidState otherwise, before anything changes).
  virtual void bulkLoad(int tag, const std::vector<std::pair<std::string, uint32_t>>& sorted) = 0;
  // Adds an empty tag inside a write and returns its number; other users
  // see it after the commit. kInvalidDefinition for a bad or duplicate
  // name, a bad key length, or when the tag directory is full.
  virtual int addTag(const IndexTagInfo& tag) = 0;
  virtual void commitWrite() = 0;
  // Releases the lock after a failure; the dirty mark stays so the index is rebuilt.
  virtual void abandonWrite() = 0;

  virtual std::unique_ptr<Iterator> newIterator(int tag) = 0;
  // Where the first entry >= (key, record number) stands among the tag's
  // entries, 0 to 1 (1: past the last): the inverse of seekFraction,
  // estimated from the children taken on the way down. 0 for an empty tag.
  virtual double fractionOf(int tag, std::string_view key, uint32_t recordNumber) = 0;
  // Appends the record numbers of the entries from the first whose key is
  // >= low (compared over low.size() bytes, cut to the key length) while
  // their keys, compared over high.size() bytes, are <= high ("" = to the
  // end), in tag order: one read of the range, cheaper than stepping.
  virtual void collectRecordNumbers(int tag, std::string_view low, std::string_view high,
                                    std::vector<uint32_t>& out) = 0;
  // Checks every page of every tag (order, counts, links) and the free
  // list; one text per problem, empty when the file is sound.
  virtual std::vector<std::string> verify() = 0;

  // Most pages kept in memory besides the ones a write has changed.
  virtual void setCacheCapacity(size_t pages) = 0;
};

}  // namespace vantrel::engine
