// The state behind a Cursor: position, order, filter, link, edit buffer.
// Private to the engine (cursor.cpp, database.cpp).
// Thread safety: as Cursor: one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/cursor.h"
#include "engine/expression.h"
#include "engine/index_file.h"
#include "engine/table_handle.h"

namespace vantrel::engine {

struct Cursor::Impl {
  using Predicate = std::function<bool(const char* record)>;

  Impl(std::shared_ptr<TableHandle> table, bool readOnly);

  Cursor* self = nullptr;
  std::shared_ptr<TableHandle> table;
  bool readOnly = false;

  // --- position: the current record and its key in the current tag ---
  uint32_t recno = 0;  // 0 = none
  std::string key;
  bool atEof = true;
  bool atBof = true;
  std::vector<char> record;
  uint32_t knownCount = 0;         // records known to exist; re-read from the header past it
  bool iteratorOnCurrent = false;  // the tag iterator sits on (key, recno)

  // --- changes ---
  CursorState state = CursorState::kBrowse;
  std::vector<char> buffer;    // the record being edited or inserted
  std::vector<char> original;  // the record as read under its lock at edit
  bool editTookLock = false;
  std::set<uint32_t> heldLocks;  // taken by lockRecord

  // --- order and view ---
  int tag = -1;
  std::string tagName;
  std::unique_ptr<IndexFile::Iterator> iterator;
  std::string filterText;
  std::optional<Expression> filter;
  std::string rangeLow, rangeHigh;  // key prefixes bounding the view in tag order

  // --- master-detail ---
  Impl* master = nullptr;
  int masterField = -1;
  int detailField = -1;
  bool linkEmpty = false;  // the master has no current record: nothing is visible
  Value linkValue;
  std::vector<Impl*> details;

  CursorHooks* hooks = nullptr;
  std::vector<CursorObserver*> observers;
  std::vector<char> scratch;

  // --- helpers (cursor.cpp) ---
  const char* current() const;
  int fieldOrThrow(std::string_view name) const;
  const FieldDefinition& fieldAt(int index) const;
  char* editable(int index);
  void fieldSet();
  bool visible(const char* rec) const;
  bool linkMatches(const char* rec) const;
  uint32_t refreshCount();  // re-reads the header count into knownCount
  void land(uint32_t n, const char* rec, std::string_view tagKey);
  void clearPosition();
  // Re-reads the current record and keeps it when the view still shows it.
  bool stayOnCurrent();
  IndexFile::Iterator& iter();
  bool scanNatural(uint32_t from, bool forward, const Predicate* extra);
  bool scanTag(bool forward, const Predicate* extra);
  bool moveFirst(const Predicate* extra = nullptr);
  bool moveLast();
  void moveNext();
  // The first visible record at or after the place `fraction` (0..1) names,
  // else the last visible one (see Cursor::gotoFraction).
  bool moveToFraction(double fraction);
  void movePrior();
  bool readExisting(uint32_t n, char* out);
  // Where the view's range starts and ends in the tag, as fractions of it.
  std::pair<double, double> rangeFractions() const;
  // True when the view must be read through its tag: a key range narrows
  // it, or the tag leaves records out or keeps one record per key.
  bool tagDecidesView() const;
  // Calls fn(record number, record) for every record of the view's tag
  // entries, or of the file when the tag does not decide the view, in
  // record order, neighbours read in one block; fn returns false to stop.
  // Visibility is fn's to check.
  void forEachInRecordOrder(const std::function<bool(uint32_t, const char*)>& fn);
  std::string keyOf(const char* rec) const;
  bool tagLeadsWith(int tagNumber, int field, bool exactOnly) const;
  void updateRange();
  void readLink();
  void followMaster(CursorEvent event);
  void unlinkMaster();
  void notify(CursorEvent event);
  void releaseEditLock();
  void beforeMaintenance();
  void afterMaintenance();
  // A move while editing posts first; false when the post was refused
  // silently, and then the cursor must stay where it is.
  bool postPending();
};

}  // namespace vantrel::engine
