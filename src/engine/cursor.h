// Cursor: a view of one table: current record, index order, filter,
// master-detail link, record buffer for edit and append. Several cursors
// may share one table file in one process, and many processes on many
// desktops may work on the same files; every read sees what others posted.
// Thread safety: a Cursor is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/params.h"
#include "engine/table_definition.h"
#include "engine/value.h"

namespace vantrel::engine {

class Cursor;
class Database;
class TableHandle;

enum class CursorState { kBrowse, kEdit, kInsert };

enum class CursorEvent {
  kMoved,         // another record became current (or none)
  kStateChanged,  // edit, insert, post or cancel
  kFieldChanged,  // a field of the record buffer was set
  kReset,         // index, filter or link changed, or the data was refreshed
};

// Observers hear about cursor changes (data-aware controls, detail cursors).
class CursorObserver {
 public:
  virtual ~CursorObserver() = default;
  virtual void cursorChanged(Cursor& cursor, CursorEvent event) = 0;
};

// Record rules that must run inside the table operation that triggers them
// (the data module's defaults, checks and cascades). A hook that throws
// aborts the operation; throw AbortOperation to abort without a message.
class CursorHooks {
 public:
  virtual ~CursorHooks() = default;
  virtual void newRecord(Cursor&) {}    // after append/insert filled the blank buffer
  virtual void afterInsert(Cursor&) {}  // after newRecord
  virtual void beforePost(Cursor&) {}
  virtual void afterPost(Cursor&) {}
  virtual void beforeDelete(Cursor&) {}
  virtual void afterDelete(Cursor&) {}
};

// Thrown by a hook to stop the operation silently (the record stays as it was).
struct AbortOperation {};

struct Bookmark {
  uint32_t recordNumber = 0;
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partial = false;  // a value matches a field that starts with it
};

class Cursor {
 public:
  ~Cursor();  // a pending edit or insert is cancelled, its lock released
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  const std::string& tableName() const;  // upper case, no extension: "HAWB"
  const std::string& filePath() const;
  const TableDefinition& definition() const;  // fields and the tags of the index file
  bool isExclusive() const;
  bool isReadOnly() const;

  // --- fields (names in any case; a missing name throws kFieldNotFound) ---
  int fieldCount() const;
  const FieldDefinition& field(int index) const;
  int fieldIndex(std::string_view name) const;  // -1 when missing
  // Reads the current record (or the edit buffer while editing).
  // Text: UTF-8 without trailing blanks. Numbers: the stored value.
  // Empty N, D fields and blank C fields give a null Value.
  Value value(std::string_view name) const;
  Value value(int index) const;
  // Text of any field: C without trailing blanks; N as stored, trimmed
  // ("12.50"); D as mm/dd/yyyy or ""; L as "True"/"False".
  std::string asString(std::string_view name) const;
  int64_t asInteger(std::string_view name) const;  // empty -> 0
  double asFloat(std::string_view name) const;     // empty -> 0
  bool asBool(std::string_view name) const;        // empty -> false
  Date asDate(std::string_view name) const;        // empty -> empty date
  bool isEmpty(std::string_view name) const;       // blanks only
  // The same by field index, for loops that look the index up once.
  std::string asString(int index) const;
  int64_t asInteger(int index) const;
  double asFloat(int index) const;
  bool asBool(int index) const;
  Date asDate(int index) const;
  bool isEmpty(int index) const;

  // Setters need state kEdit or kInsert (else kInvalidState). Text longer
  // than a C field is cut to its width; a number that does not fit an N
  // field throws kValueTooLong; numbers are rounded to the field's
  // decimals when stored. Setting text into N, D or L parses it
  // (D: mm/dd/yyyy; L: T/F/Y/N) and throws kTypeMismatch when it cannot.
  void setString(std::string_view name, std::string_view utf8);
  void setInteger(std::string_view name, int64_t v);
  void setFloat(std::string_view name, double v);
  void setBool(std::string_view name, bool v);
  void setDate(std::string_view name, Date v);
  void setValue(std::string_view name, const Value& v);
  void setValue(int index, const Value& v);
  void clear(std::string_view name);

  // --- order, search, filter, link ---
  void setIndex(std::string_view tag);  // "" = record order; unknown tag: kNotFound
  const std::string& index() const;
  // Key values build the key from the leading parts of the current tag,
  // each padded to its part's width. findKey positions on the first
  // visible record whose key starts with them and returns true, or
  // returns false and leaves the position undefined.
  bool findKey(const std::vector<Value>& keyParts);
  // First visible record whose key is >= the values (the last part is not
  // padded, so "AB" finds "ABC"); end of view when there is none.
  void findNearest(const std::vector<Value>& keyParts);
  // Searches the view in current order from the first record.
  bool locate(const std::vector<std::string>& fields, const std::vector<Value>& values,
              LocateOptions options = {});
  // Filter in the expression language, parsed once; ? and :name take params.
  // Uses the current tag for an equality or range on its leading part.
  void setFilter(std::string_view expression, const Params& params = {});
  void clearFilter();
  const std::string& filter() const;
  // Detail of master: only records whose detailField equals the master's
  // current masterField are visible; the detail moves to its first record
  // whenever the master moves. Uses the current tag when it leads with
  // detailField. Pass nullptr to unlink.
  void setMasterLink(Cursor* master, std::string_view masterField, std::string_view detailField);

  // --- moves (visible records only: not deleted, filter, link) ---
  void first();
  void last();
  void next();
  void prior();
  bool eof() const;               // moved past the last record, or the view is empty
  bool bof() const;               // moved before the first record, or the view is empty
  bool hasRecord() const;         // a current record exists
  uint32_t recordNumber() const;  // 1-based physical number; 0 when none
  uint64_t recordCount();         // visible records (may scan under a filter)
  // Visits the visible records of the view in record order rather than the
  // view's, reading neighbours in blocks instead of one read each: for sums
  // and counts over a tag range, where the order does not matter. `visit`
  // sees the cursor on each record and returns false to stop; afterwards
  // the cursor stands on the last record visited, or at the end.
  void scanInRecordOrder(const std::function<bool()>& visit);
  uint64_t physicalRecordCount();  // records in the file, deleted ones included
  // Whole records the file holds past the header's count: one may be an
  // append that died before it counted; more mean a damaged count.
  uint64_t recordsPastCount();
  // Relative position in the view, 0 (first) to 1 (last), for a scroll
  // bar. gotoFraction lands on the first visible record at or after the
  // place the fraction names, or on the last visible one when none follows;
  // 0 and 1 are the first and the last visible record. fraction() is the
  // current record's place, 0 without one. In record order the place is
  // the record number: (number - 1) / (count - 1), exact. In tag order it
  // is estimated from the tag's tree, without counting entries: from the
  // root down, each page's share is split evenly among its children, so
  // the estimate is off by as much as the pages' fill differs; it costs a
  // page read per level. A range of the tag (a filter or link on its
  // leading part) scales the fraction to the range; records that other
  // conditions hide still count in it.
  void gotoFraction(double fraction);
  double fraction() const;
  Bookmark bookmark() const;
  bool gotoBookmark(const Bookmark& b);  // false when the record is gone or hidden
  bool gotoRecord(uint32_t recordNumber);
  void refresh();  // re-read the current record and the view

  // --- changes ---
  CursorState state() const;
  // Locks the current record (without waiting), re-reads it and enters
  // kEdit. Returns false when another user holds the lock.
  bool tryEdit();
  void edit();    // tryEdit, throwing kRecordLocked when refused
  void append();  // blank record in the buffer, kInsert; runs newRecord
  void insert();  // same as append: DBF tables have no insert position
  // Writes the buffer, keeps every tag up to date, releases the record lock.
  void post();
  // kInsert only: checks under the append lock that no visible record has
  // the buffer's key in tag, and appends. Returns false (and stays in
  // kInsert) when the key exists, so two desktops never both create it.
  bool postIfKeyAbsent(std::string_view tag);
  void cancel();
  // Flags the current record deleted (taking its lock; kRecordLocked when
  // another user holds it) and moves to the next visible record.
  void deleteRecord();
  bool lockRecord(uint32_t recordNumber);
  void unlockRecord(uint32_t recordNumber);

  // --- maintenance; need an exclusive cursor (else kTableInUse) ---
  void pack();  // removes deleted records; the old file survives an interruption
  void zap();   // removes every record
  // Deletes the index file and builds these tags in order.
  void reindex(const std::vector<TagDefinition>& tags);
  void createTag(const TagDefinition& tag);
  // Checks the table file and every tag against it (any cursor): one
  // text per problem, empty when all is sound.
  std::vector<std::string> verify();
  // The table file's checks alone: what no index rebuild can mend.
  std::vector<std::string> verifyRecords();

  void setHooks(CursorHooks* hooks);
  void addObserver(CursorObserver* observer);
  void removeObserver(CursorObserver* observer);

 private:
  friend class Database;
  friend class Journal;
  friend void recoverJournals(Database& db);
  struct Impl;
  explicit Cursor(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vantrel::engine
