/*
 * Implements the table cursor over a shared TableHandle that does the reads, writes, locks and
 * index files. The cursor holds a current record number and copy, and optionally an index tag with
 * a key range, a filter and a master link. Moves go either in record order (scanNatural, reading
 * growing blocks) or through the tag iterator (scanTag). Both skip records that are deleted,
 * outside the link or rejected by the filter. updateRange turns the link value or the filter into
 * key bounds so tag scans start and stop early. Edits change a separate buffer under a record
 * lock, and post writes through the table. Every move or state change ends in notify, which
 * refreshes linked detail cursors before informing observers.
 */
#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/cursor_impl.h"
#include "engine/dbf_format.h"
#include "engine/error.h"
#include "engine/field_codec.h"
#include "engine/text.h"

namespace vantrel::engine {
namespace {

// Largest block a scan reads at once; scans start with one record and grow
// their blocks while they skip hidden records.
constexpr uint32_t kScanBytes = 256 * 1024;
// Block of a read in record order, and the most records between two wanted
// ones that such a read passes over rather than starting a new read. The
// block stays small enough to remain in the processor's cache while its
// records are looked at: a full scan spends most of its time copying, and
// 4 MB blocks made it a fifth slower.
constexpr uint32_t kBlockBytes = 256u << 10;
constexpr uint32_t kMaxGapRecords = 8;

// The first '+' term of a key expression, upper case, without blanks.
std::string firstKeyTerm(const std::string& expression) {
  // Splits at the first '+' outside parentheses and drops blanks, so an expanded "UPPER(A + B) +
  // C" yields "UPPER(A+B)". tagLeadsWith uses the result.
  std::string expanded = expandKeyList(expression);
  std::string term;
  int depth = 0;
  for (char c : expanded) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == '+' && depth == 0) break;
    if (c != ' ') term += c;
  }
  return asciiUpper(term);
}

// The smallest prefix above every key that starts with `prefix`; "" when
// there is none.
std::string successor(std::string prefix) {
  while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
  // Trailing 0xFF bytes cannot be incremented and are dropped; then the last byte is raised by
  // one. So "AB" gives "AC", and "A\xFF" gives "B". An empty or all-0xFF prefix gives "", meaning
  // there is no upper bound.
  if (!prefix.empty()) prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
  return prefix;
}

template <class T>
bool contains(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

// --- Impl helpers ---

Cursor::Impl::Impl(std::shared_ptr<TableHandle> t, bool ro) : table(std::move(t)), readOnly(ro) {
  record.resize(table->recordLength());
}

const char* Cursor::Impl::current() const {
  // While editing or inserting, reads come from the edit buffer, so a value just set is seen at
  // once.
  if (state != CursorState::kBrowse) return buffer.data();
  if (recno == 0) throw Error(ErrorCode::kNotPositioned, "no current record in " + table->name());
  return record.data();
}

int Cursor::Impl::fieldOrThrow(std::string_view name) const {
  int index = table->layout().fieldIndex(name);
  if (index < 0)
    throw Error(ErrorCode::kFieldNotFound, "table " + table->name() + " has no field " + std::string(name));
  return index;
}

const FieldDefinition& Cursor::Impl::fieldAt(int index) const {
  if (index < 0 || index >= table->layout().fieldCount())
    throw Error(ErrorCode::kFieldNotFound,
                "table " + table->name() + " has no field number " + std::to_string(index));
  return table->layout().field(index);
}

char* Cursor::Impl::editable(int index) {
  // Called only for its range check.
  fieldAt(index);
  if (state == CursorState::kBrowse)
    throw Error(ErrorCode::kInvalidState, "table " + table->name() + " is not being edited or inserted");
  return buffer.data() + table->layout().offset(index);
}

void Cursor::Impl::fieldSet() { notify(CursorEvent::kFieldChanged); }

bool Cursor::Impl::linkMatches(const char* rec) const {
  if (!master) return true;
  // The link is empty while the master inserts or has no record, and then no detail record
  // matches.
  if (linkEmpty) return false;
  const RecordLayout& layout = table->layout();
  return fieldcodec::matches(layout.field(detailField), layout.raw(rec, detailField), linkValue);
}

bool Cursor::Impl::visible(const char* rec) const {
  // The first byte of a record is its deletion flag.
  return rec[0] != dbf::kRecordDeleted && linkMatches(rec) && (!filter || filter->matches(rec));
}

uint32_t Cursor::Impl::refreshCount() {
  knownCount = table->recordCount();
  return knownCount;
}

void Cursor::Impl::land(uint32_t n, const char* rec, std::string_view tagKey) {
  recno = n;
  // No copy is made when rec is already the current record buffer, as after the swap in scanTag.
  if (rec != record.data()) std::memcpy(record.data(), rec, record.size());
  if (tag < 0)
    key.clear();
  else if (tagKey.empty())
    key = keyOf(rec);
  else
    key.assign(tagKey);
  atEof = atBof = false;
}

bool Cursor::Impl::stayOnCurrent() {
  // Keeps the current record only if it still exists, is visible, and is accepted by the new tag's
  // includes().
  if (recno == 0 || !readExisting(recno, record.data()) || !visible(record.data())) return false;
  if (tag >= 0 && !table->key(tag).includes(record.data())) return false;
  land(recno, record.data(), {});
  return true;
}

void Cursor::Impl::clearPosition() {
  recno = 0;
  key.clear();
  atEof = atBof = true;
  iteratorOnCurrent = false;
}

IndexFile::Iterator& Cursor::Impl::iter() {
  if (!iterator) iterator = table->newIterator(tag);
  return *iterator;
}

std::string Cursor::Impl::keyOf(const char* rec) const {
  std::string k;
  table->key(tag).build(rec, k);
  return k;
}

bool Cursor::Impl::readExisting(uint32_t n, char* out) {
  // Record numbers start at 1. A number past the cached count re-reads the count once, so records
  // appended since the last read are found.
  if (n == 0 || (n > knownCount && n > refreshCount())) return false;
  table->readRecord(n, out);
  return true;
}

std::pair<double, double> Cursor::Impl::rangeFractions() const {
  const double low = rangeLow.empty() ? 0.0 : table->keyFraction(tag, rangeLow, 0);
  // The upper end uses the successor of rangeHigh, so keys that merely start with rangeHigh count
  // as inside. max keeps high from falling below low.
  const std::string after = successor(rangeHigh);
  const double high = after.empty() ? 1.0 : table->keyFraction(tag, after, 0);
  return {low, std::max(low, high)};
}

bool Cursor::Impl::tagDecidesView() const {
  // True when the tag, not the whole table, decides which records are seen: a key range, a tag
  // condition or a unique tag. Otherwise a read in record order shows the same records.
  return tag >= 0 && (!rangeLow.empty() || !rangeHigh.empty() || !table->tag(tag).condition.empty() ||
                      table->tag(tag).unique);
}

void Cursor::Impl::forEachInRecordOrder(const std::function<bool(uint32_t, const char*)>& fn) {
  const uint32_t length = table->recordLength();
  const uint32_t total = refreshCount();
  // At least one record per block, even when one record is larger than kBlockBytes.
  const uint32_t perBlock = std::max<uint32_t>(1, kBlockBytes / length);
  if (!tagDecidesView()) {
    // Sized for one block, or for the whole table when that is smaller, and never for zero
    // records.
    std::vector<char> block(static_cast<size_t>(std::min(perBlock, std::max<uint32_t>(total, 1))) * length);
    for (uint32_t n = 1; n <= total;) {
      uint32_t want = std::min(perBlock, total - n + 1);
      uint32_t got = table->readRecords(n, want, block.data());
      // Fewer records than the count means the file ends early.
      if (got < want)
        throw Error(ErrorCode::kCorrupt, "table " + table->name() + " is damaged: it ends inside record " +
                                             std::to_string(n + got));
      for (uint32_t i = 0; i < got; ++i)
        if (!fn(n + i, block.data() + static_cast<size_t>(i) * length)) return;
      n += got;
    }
    return;
  }
  std::vector<uint32_t> numbers;
  table->collectRecordNumbers(tag, rangeLow, rangeHigh, numbers);
  numbers.erase(std::remove_if(numbers.begin(), numbers.end(), [&](uint32_t n) { return n > total; }),
                numbers.end());
  std::sort(numbers.begin(), numbers.end());
  // Numbers past the count just read are dropped, then sorted and deduplicated so the file is read
  // forwards, each record once.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<char> block;
  for (size_t i = 0; i < numbers.size();) {
    // One read covers the following numbers while the gaps it reads past
    // stay small: a sparse range is read record by record.
    const uint32_t first = numbers[i];
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] - numbers[j] <= kMaxGapRecords &&
           numbers[j + 1] - first < perBlock)
      ++j;
    // With kMaxGapRecords 8, the numbers 10, 12 and 30 give one read of records 10..12 (want = 3),
    // then a read of 30 alone, since 30 - 12 = 18 > 8.
    const uint32_t want = numbers[j] - first + 1;
    block.resize(static_cast<size_t>(want) * length);
    if (table->readRecords(first, want, block.data()) < want)
      throw Error(ErrorCode::kCorrupt,
                  "table " + table->name() + " is damaged: it ends inside record " + std::to_string(first));
    for (; i <= j; ++i)
      if (!fn(numbers[i], block.data() + static_cast<size_t>(numbers[i] - first) * length)) return;
  }
}

bool Cursor::Impl::scanNatural(uint32_t from, bool forward, const Predicate* extra) {
  if (from > knownCount) refreshCount();
  if (!forward) from = std::min(from, knownCount);
  if (from == 0 || from > knownCount) return false;
  const uint32_t length = table->recordLength();
  // Blocks grow 1, 4, 16 and so on up to maxBlock, so a hit near from costs one record while long
  // runs of hidden records are read in large pieces.
  const uint32_t maxBlock = std::max<uint32_t>(1, kScanBytes / length);
  uint32_t block = 1;
  uint32_t n = from;
  for (;;) {
    uint32_t want = forward ? std::min(block, knownCount - n + 1) : std::min(block, n);
    // Backwards, the block ends at n: with n = 10 and block 4 it reads 7..10 and looks at 10
    // first.
    uint32_t first = forward ? n : n - want + 1;
    scratch.resize(static_cast<size_t>(want) * length);
    if (table->readRecords(first, want, scratch.data()) < want)
      throw Error(ErrorCode::kCorrupt,
                  "table " + table->name() + " is damaged: it ends inside record " + std::to_string(first));
    for (uint32_t k = 0; k < want; ++k) {
      uint32_t i = forward ? k : want - 1 - k;
      const char* rec = scratch.data() + static_cast<size_t>(i) * length;
      if (visible(rec) && (!extra || (*extra)(rec))) {
        land(first + i, rec, {});
        return true;
      }
    }
    if (forward) {
      n += want;
      if (n > knownCount && n > refreshCount()) return false;  // others may have appended meanwhile
    } else {
      if (first == 1) return false;
      n = first - 1;
    }
    block = std::min(block * 4, maxBlock);
  }
}

bool Cursor::Impl::scanTag(bool forward, const Predicate* extra) {
  IndexFile::Iterator& it = iter();
  scratch.resize(table->recordLength());
  while (it.valid()) {
    std::string_view k = it.key();
    // Keys are compared by a prefix of the bound's length. With rangeHigh "AB", the key "ABZ" is
    // still inside, and "AC" ends a forward scan.
    if (forward && !rangeHigh.empty() && k.substr(0, rangeHigh.size()) > rangeHigh) break;
    if (!forward && !rangeLow.empty() && k.substr(0, rangeLow.size()) < rangeLow) break;
    uint32_t n = it.recordNumber();
    if (readExisting(n, scratch.data()) && visible(scratch.data()) && (!extra || (*extra)(scratch.data()))) {
      record.swap(scratch);  // the record read becomes the current one without a copy
      land(n, record.data(), k);
      // Lets moveNext and movePrior step the iterator instead of seeking the key again.
      iteratorOnCurrent = true;
      return true;
    }
    if (forward)
      it.next();
    else
      it.prev();
  }
  iteratorOnCurrent = false;
  return false;
}

bool Cursor::Impl::moveFirst(const Predicate* extra) {
  if (master && linkEmpty) return false;
  if (tag < 0) return scanNatural(1, true, extra);
  IndexFile::Iterator& it = iter();
  if (rangeLow.empty())
    it.seekFirst();
  else
    it.seek(rangeLow);
  return scanTag(true, extra);
}

bool Cursor::Impl::moveLast() {
  if (master && linkEmpty) return false;
  if (tag < 0) return scanNatural(refreshCount(), false, nullptr);
  IndexFile::Iterator& it = iter();
  // The first key past the range, stepped back once, is the last key inside it. With no key past
  // the range, the range runs to the end of the tag.
  std::string after = successor(rangeHigh);
  if (after.empty()) {
    it.seekLast();
  } else {
    it.seek(after);
    if (it.valid())
      it.prev();
    else
      it.seekLast();
  }
  return scanTag(false, nullptr);
}

void Cursor::Impl::moveNext() {
  if (recno == 0) {
    // A cursor with no record only reports eof.
    atEof = true;
    return;
  }
  bool found;
  if (tag < 0) {
    found = scanNatural(recno + 1, true, nullptr);
  } else {
    IndexFile::Iterator& it = iter();
    if (iteratorOnCurrent) {
      it.next();
    } else {
      // The iterator may have moved elsewhere, so it seeks back to this key and record number. If
      // it lands on the current entry it steps past it; otherwise the current entry has left the
      // tag and the iterator already sits on the next one.
      it.seek(key, recno);
      if (it.valid() && it.recordNumber() == recno && it.key() == key) it.next();
    }
    found = scanTag(true, nullptr);
  }
  // At the end the current record stays current, with eof set.
  if (!found) {
    atEof = true;
    atBof = false;
  }
}

void Cursor::Impl::movePrior() {
  if (recno == 0) {
    // Prior with no record goes to the last visible record.
    if (!moveLast()) clearPosition();
    return;
  }
  bool found;
  if (tag < 0) {
    found = scanNatural(recno - 1, false, nullptr);
  } else {
    IndexFile::Iterator& it = iter();
    if (iteratorOnCurrent) {
      it.prev();
    } else {
      // seek lands on the current entry or the one after it, so one step back reaches the entry
      // before. If nothing follows, the tag's last entry is the one before.
      it.seek(key, recno);
      if (it.valid())
        it.prev();
      else
        it.seekLast();
    }
    found = scanTag(false, nullptr);
  }
  if (!found) {
    atBof = true;
    atEof = false;
  }
}

bool Cursor::Impl::moveToFraction(double fraction) {
  if (master && linkEmpty) return false;
  if (fraction == 0.0) return moveFirst();
  if (fraction == 1.0) return moveLast();
  if (tag < 0) {
    const uint32_t count = refreshCount();
    // Maps 0..1 onto records 1..count, rounding to the nearest: with 101 records, 0.5 gives 1 + 50
    // + 0.5 = 51.5, truncated to 51. A hidden record there gives way to the nearest visible record
    // forwards, then backwards.
    const auto n = static_cast<uint32_t>(1.0 + fraction * (count > 0 ? count - 1 : 0) + 0.5);
    return scanNatural(n, true, nullptr) || scanNatural(n, false, nullptr);
  }
  const auto [low, high] = rangeFractions();
  IndexFile::Iterator& it = iter();
  // The fraction is scaled into the share of the tag that the range covers.
  it.seekFraction(low + fraction * (high - low));
  // The estimate may fall just before the range: the range decides.
  if (it.valid() && !rangeLow.empty() && it.key().substr(0, rangeLow.size()) < rangeLow) it.seek(rangeLow);
  // An estimate past the last visible entry falls back to the last one.
  return scanTag(true, nullptr) || moveLast();
}

bool Cursor::Impl::tagLeadsWith(int tagNumber, int field, bool exactOnly) const {
  const TagDefinition& t = table->tag(tagNumber);
  std::string term = firstKeyTerm(t.expression);
  std::string name = asciiUpper(table->layout().field(field).name);
  // exactOnly, which recordCount uses, also refuses a case-insensitive tag and UPPER(field), so
  // only tags whose keys match the value exactly are counted.
  if (term == name) return !exactOnly || !t.caseInsensitive;
  return !exactOnly && term == "UPPER(" + name + ")";
}

void Cursor::Impl::updateRange() {
  rangeLow.clear();
  rangeHigh.clear();
  iteratorOnCurrent = false;
  if (tag < 0) return;
  const KeyExpression& k = table->key(tag);
  if (master && !linkEmpty && tagLeadsWith(tag, detailField, false)) {
    try {
      // A detail cursor whose tag leads with the link field narrows to keys starting with the link
      // value; the low and high bounds are the same prefix.
      rangeLow = rangeHigh = k.encodePrefix({linkValue}, true);
      return;
    } catch (const Error&) {  // a value this key cannot hold: compare record by record
    }
  }
  if (filter) {
    // Without bounds from the key, the filter is tested record by record.
    if (std::optional<KeyRange> r = k.rangeFor(*filter)) {
      rangeLow = r->low;
      rangeHigh = r->high;
    }
  }
}

void Cursor::Impl::readLink() {
  if (!master) return;
  linkEmpty =
      master->state == CursorState::kInsert || (master->state == CursorState::kBrowse && master->recno == 0);
  if (linkEmpty) {
    linkValue = Value();
    return;
  }
  const RecordLayout& layout = master->table->layout();
  try {
    linkValue = fieldcodec::decode(layout.field(masterField), layout.raw(master->current(), masterField));
  } catch (const Error&) {  // a damaged key in the master matches no detail
    linkValue = Value();
    linkEmpty = true;
  }
}

void Cursor::Impl::followMaster(CursorEvent event) {
  Value before = linkValue;
  bool wasEmpty = linkEmpty;
  readLink();
  // A state change that leaves the link as it was, such as the master starting an edit, keeps the
  // detail where it is.
  if (event == CursorEvent::kStateChanged && before == linkValue && wasEmpty == linkEmpty) return;
  updateRange();
  if (state == CursorState::kBrowse && !moveFirst()) clearPosition();
  notify(CursorEvent::kReset);
}

void Cursor::Impl::unlinkMaster() {
  if (!master) return;
  auto& siblings = master->details;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  master = nullptr;
  linkEmpty = false;
  linkValue = Value();
}

void Cursor::Impl::notify(CursorEvent event) {
  if (event != CursorEvent::kFieldChanged) {
    // Details and observers are copied before the loop and each is checked again, so a callback
    // that unlinks or removes one does not disturb the loop or reach a removed entry.
    std::vector<Impl*> ds = details;
    for (Impl* d : ds)
      if (contains(details, d)) d->followMaster(event);
  }
  std::vector<CursorObserver*> os = observers;
  for (CursorObserver* o : os)
    if (contains(observers, o)) o->cursorChanged(*self, event);
}

void Cursor::Impl::releaseEditLock() {
  if (editTookLock) table->unlockRecord(recno, this);
  editTookLock = false;
}

bool Cursor::Impl::postPending() {
  if (state != CursorState::kBrowse) self->post();
  return state == CursorState::kBrowse;  // a hook may have kept the record in hand
}

void Cursor::Impl::beforeMaintenance() {
  if (!postPending())
    throw Error(ErrorCode::kInvalidState, "table " + table->name() + " has a change that was not posted");
  iterator.reset();  // it must not outlive the index file the table replaces
}

void Cursor::Impl::afterMaintenance() {
  iterator.reset();
  heldLocks.clear();
  if (!tagName.empty()) {
    // The tag is looked up again by name because maintenance may renumber or drop tags. A dropped
    // tag leaves the cursor in record order.
    tag = table->tagIndex(tagName);
    if (tag < 0) tagName.clear();
  }
  updateRange();
  // Zero forces the next read to fetch the count.
  knownCount = 0;
  if (!moveFirst()) clearPosition();
  notify(CursorEvent::kReset);
}

// --- Cursor ---

Cursor::Cursor(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) { m_impl->self = this; }

Cursor::~Cursor() {
  Impl& d = *m_impl;
  try {
    // The cursor's own locks are released first. Then it leaves its master's detail list, and its
    // own details lose their master and link value, so each shows its records unlinked.
    if (d.state == CursorState::kEdit) d.releaseEditLock();
    for (uint32_t n : d.heldLocks) d.table->unlockRecord(n, &d);
  } catch (const Error&) {  // the locks go with the file when its last cursor closes
  }
  d.unlinkMaster();
  for (Impl* detail : d.details) {
    detail->master = nullptr;
    detail->linkEmpty = false;
    detail->linkValue = Value();
    detail->updateRange();
  }
}

const std::string& Cursor::tableName() const { return m_impl->table->name(); }
const std::string& Cursor::filePath() const { return m_impl->table->path(); }
const TableDefinition& Cursor::definition() const { return m_impl->table->definition(); }
bool Cursor::isExclusive() const { return m_impl->table->exclusive(); }
bool Cursor::isReadOnly() const { return m_impl->readOnly; }

int Cursor::fieldCount() const { return m_impl->table->layout().fieldCount(); }
const FieldDefinition& Cursor::field(int index) const { return m_impl->fieldAt(index); }
int Cursor::fieldIndex(std::string_view name) const { return m_impl->table->layout().fieldIndex(name); }

Value Cursor::value(std::string_view name) const { return value(m_impl->fieldOrThrow(name)); }

Value Cursor::value(int index) const {
  const FieldDefinition& f = m_impl->fieldAt(index);
  return fieldcodec::decode(f, m_impl->table->layout().raw(m_impl->current(), index));
}

std::string Cursor::asString(std::string_view name) const { return asString(m_impl->fieldOrThrow(name)); }
int64_t Cursor::asInteger(std::string_view name) const { return asInteger(m_impl->fieldOrThrow(name)); }
double Cursor::asFloat(std::string_view name) const { return asFloat(m_impl->fieldOrThrow(name)); }
bool Cursor::asBool(std::string_view name) const { return asBool(m_impl->fieldOrThrow(name)); }
Date Cursor::asDate(std::string_view name) const { return asDate(m_impl->fieldOrThrow(name)); }
bool Cursor::isEmpty(std::string_view name) const { return isEmpty(m_impl->fieldOrThrow(name)); }

std::string Cursor::asString(int index) const {
  const FieldDefinition& f = m_impl->fieldAt(index);
  return fieldcodec::asString(f, m_impl->table->layout().raw(m_impl->current(), index));
}
int64_t Cursor::asInteger(int index) const {
  const FieldDefinition& f = m_impl->fieldAt(index);
  return fieldcodec::asInteger(f, m_impl->table->layout().raw(m_impl->current(), index));
}
double Cursor::asFloat(int index) const {
  const FieldDefinition& f = m_impl->fieldAt(index);
  return fieldcodec::asFloat(f, m_impl->table->layout().raw(m_impl->current(), index));
}
bool Cursor::asBool(int index) const {
  const FieldDefinition& f = m_impl->fieldAt(index);
  return fieldcodec::asBool(f, m_impl->table->layout().raw(m_impl->current(), index));
}
Date Cursor::asDate(int index) const {
  const FieldDefinition& f = m_impl->fieldAt(index);
  return fieldcodec::asDate(f, m_impl->table->layout().raw(m_impl->current(), index));
}
bool Cursor::isEmpty(int index) const {
  const FieldDefinition& f = m_impl->fieldAt(index);
  return fieldcodec::isBlank(f, m_impl->table->layout().raw(m_impl->current(), index));
}

void Cursor::setString(std::string_view name, std::string_view utf8) {
  int i = m_impl->fieldOrThrow(name);
  // editable throws in browse state, so every setter needs edit or append first. fieldSet notifies
  // observers only; notify skips details for kFieldChanged.
  fieldcodec::encodeText(m_impl->fieldAt(i), utf8, m_impl->editable(i));
  m_impl->fieldSet();
}

void Cursor::setInteger(std::string_view name, int64_t v) {
  int i = m_impl->fieldOrThrow(name);
  fieldcodec::encodeInteger(m_impl->fieldAt(i), v, m_impl->editable(i));
  m_impl->fieldSet();
}

void Cursor::setFloat(std::string_view name, double v) {
  int i = m_impl->fieldOrThrow(name);
  fieldcodec::encodeNumber(m_impl->fieldAt(i), v, m_impl->editable(i));
  m_impl->fieldSet();
}

void Cursor::setBool(std::string_view name, bool v) {
  int i = m_impl->fieldOrThrow(name);
  fieldcodec::encodeBool(m_impl->fieldAt(i), v, m_impl->editable(i));
  m_impl->fieldSet();
}

void Cursor::setDate(std::string_view name, Date v) {
  int i = m_impl->fieldOrThrow(name);
  fieldcodec::encodeDate(m_impl->fieldAt(i), v, m_impl->editable(i));
  m_impl->fieldSet();
}

void Cursor::setValue(std::string_view name, const Value& v) { setValue(m_impl->fieldOrThrow(name), v); }

void Cursor::setValue(int index, const Value& v) {
  fieldcodec::encode(m_impl->fieldAt(index), v, m_impl->editable(index));
  m_impl->fieldSet();
}

void Cursor::clear(std::string_view name) {
  int i = m_impl->fieldOrThrow(name);
  fieldcodec::clear(m_impl->fieldAt(i), m_impl->editable(i));
  m_impl->fieldSet();
}

// --- order, search, filter, link ---

void Cursor::setIndex(std::string_view tag) {
  Impl& d = *m_impl;
  int number = -1;
  if (!tag.empty()) {
    number = d.table->tagIndex(tag);
    if (number < 0)
      throw Error(ErrorCode::kNotFound, "table " + d.table->name() + " has no tag " + std::string(tag));
  }
  // A pending edit is posted first; if a hook keeps it in hand, the index stays as it was.
  if (!d.postPending()) return;
  d.tag = number;
  d.tagName = number < 0 ? "" : d.table->tag(number).name;
  d.iterator.reset();
  d.updateRange();
  // Stay on the current record when the new order shows it.
  if (!d.stayOnCurrent() && !d.moveFirst()) d.clearPosition();
  d.notify(CursorEvent::kReset);
}

const std::string& Cursor::index() const { return m_impl->tagName; }

bool Cursor::findKey(const std::vector<Value>& keyParts) {
  Impl& d = *m_impl;
  if (d.tag < 0) throw Error(ErrorCode::kInvalidState, "find key on " + d.table->name() + " needs an index");
  if (!d.postPending()) return false;
  std::string prefix = d.table->key(d.tag).encodePrefix(keyParts, true);
  IndexFile::Iterator& it = d.iter();
  // Cleared first: on failure the iterator has moved while the current record stays, and no
  // notification is sent.
  d.iteratorOnCurrent = false;
  d.scratch.resize(d.table->recordLength());
  for (it.seek(prefix); it.valid() && it.key().substr(0, prefix.size()) == prefix; it.next()) {
    uint32_t n = it.recordNumber();
    if (d.readExisting(n, d.scratch.data()) && d.visible(d.scratch.data())) {
      d.land(n, d.scratch.data(), it.key());
      d.iteratorOnCurrent = true;
      d.notify(CursorEvent::kMoved);
      return true;
    }
  }
  return false;
}

void Cursor::findNearest(const std::vector<Value>& keyParts) {
  Impl& d = *m_impl;
  if (d.tag < 0)
    throw Error(ErrorCode::kInvalidState, "find nearest on " + d.table->name() + " needs an index");
  if (!d.postPending()) return;
  std::string prefix = d.table->key(d.tag).encodePrefix(keyParts, false);
  // The nearest key is never before the start of the range.
  if (prefix < d.rangeLow) prefix = d.rangeLow;
  d.iter().seek(prefix);
  if (!(d.master && d.linkEmpty) && d.scanTag(true, nullptr)) {
    d.notify(CursorEvent::kMoved);
    return;
  }
  d.clearPosition();
  // Nothing at or after the key: the cursor has no record, with eof set and bof cleared.
  d.atBof = false;
  d.notify(CursorEvent::kMoved);
}

bool Cursor::locate(const std::vector<std::string>& fields, const std::vector<Value>& values,
                    LocateOptions options) {
  Impl& d = *m_impl;
  if (fields.size() != values.size())
    throw Error(ErrorCode::kInvalidState, "locate needs one value per field (" +
                                              std::to_string(fields.size()) + " fields, " +
                                              std::to_string(values.size()) + " values)");
  std::vector<int> indexes;
  for (const std::string& f : fields) indexes.push_back(d.fieldOrThrow(f));
  if (!d.postPending()) return false;
  const RecordLayout& layout = d.table->layout();
  // The predicate refers to locals, so it is used only within this call.
  Impl::Predicate wanted = [&](const char* rec) {
    for (size_t i = 0; i < indexes.size(); ++i) {
      int f = indexes[i];
      if (!fieldcodec::matches(layout.field(f), layout.raw(rec, f), values[i], options.caseInsensitive,
                               options.partial))
        return false;
    }
    return true;
  };
  // Searching starts from the first visible record in the current order, not from the current
  // record.
  if (!d.moveFirst(&wanted)) return false;
  d.notify(CursorEvent::kMoved);
  return true;
}

void Cursor::setFilter(std::string_view expression, const Params& params) {
  Impl& d = *m_impl;
  // An empty or all-blank expression clears the filter.
  bool blank = std::all_of(expression.begin(), expression.end(), [](char c) { return c == ' '; });
  if (blank) return clearFilter();
  // Compiled and type-checked before anything pending is posted, so a bad filter throws with the
  // cursor unchanged.
  Expression compiled = Expression::compile(expression, d.table->layout(), params);
  if (compiled.resultType() != Expression::ResultType::kLogical)
    throw Error(ErrorCode::kTypeMismatch, "filter '" + std::string(expression) + "' is not a condition");
  if (!d.postPending()) return;
  d.filter = std::move(compiled);
  d.filterText = std::string(expression);
  d.updateRange();
  if (!d.moveFirst()) d.clearPosition();
  d.notify(CursorEvent::kReset);
}

void Cursor::clearFilter() {
  Impl& d = *m_impl;
  if (!d.postPending()) return;
  d.filter.reset();
  d.filterText.clear();
  d.updateRange();
  if (!d.moveFirst()) d.clearPosition();
  d.notify(CursorEvent::kReset);
}

const std::string& Cursor::filter() const { return m_impl->filterText; }

void Cursor::setMasterLink(Cursor* master, std::string_view masterField, std::string_view detailField) {
  Impl& d = *m_impl;
  if (!d.postPending()) return;
  if (!master) {
    d.unlinkMaster();
  } else {
    if (master == this) throw Error(ErrorCode::kInvalidState, "a cursor cannot be its own master");
    int mf = master->m_impl->fieldOrThrow(masterField);
    int df = d.fieldOrThrow(detailField);
    // Walks up the proposed master's chain; meeting this cursor there would close a loop.
    for (Impl* m = master->m_impl.get(); m; m = m->master)
      if (m == &d) throw Error(ErrorCode::kInvalidState, "master-detail links cannot form a circle");
    d.unlinkMaster();
    d.master = master->m_impl.get();
    d.masterField = mf;
    d.detailField = df;
    d.master->details.push_back(&d);
    d.readLink();
  }
  d.updateRange();
  if (!d.moveFirst()) d.clearPosition();
  d.notify(CursorEvent::kReset);
}

// --- moves ---

void Cursor::first() {
  Impl& d = *m_impl;
  if (!d.postPending()) return;
  if (!d.moveFirst()) d.clearPosition();
  d.notify(CursorEvent::kMoved);
}

void Cursor::last() {
  Impl& d = *m_impl;
  if (!d.postPending()) return;
  if (!d.moveLast()) d.clearPosition();
  d.notify(CursorEvent::kMoved);
}

void Cursor::next() {
  Impl& d = *m_impl;
  if (!d.postPending()) return;
  d.moveNext();
  d.notify(CursorEvent::kMoved);
}

void Cursor::prior() {
  Impl& d = *m_impl;
  if (!d.postPending()) return;
  d.movePrior();
  d.notify(CursorEvent::kMoved);
}

bool Cursor::eof() const { return m_impl->atEof; }
bool Cursor::bof() const { return m_impl->atBof; }
bool Cursor::hasRecord() const { return m_impl->recno != 0; }
uint32_t Cursor::recordNumber() const { return m_impl->recno; }

uint64_t Cursor::recordCount() {
  Impl& d = *m_impl;
  TableHandle& t = *d.table;
  if (d.master && d.linkEmpty) return 0;
  if (!d.filter && d.master) {
    // A tag holds exactly the live records (unless it has a condition or
    // keeps one record per key), so the detail records of a master are
    // counted without reading them. A whole table is counted faster by
    // reading it in large blocks than by stepping through a tag.
    for (int i = 0; i < t.tagCount(); ++i) {
      if (!t.tag(i).condition.empty() || t.tag(i).unique || !d.tagLeadsWith(i, d.detailField, true)) continue;
      try {
        // countKeys counts the tag entries that begin with the link value's prefix.
        return t.countKeys(i, t.key(i).encodePrefix({d.linkValue}, true));
      } catch (const Error&) {  // a value this key cannot hold: count record by record
        break;
      }
    }
  }
  uint64_t count = 0;
  // Otherwise every record is read in blocks, and the visible ones are counted.
  d.forEachInRecordOrder([&](uint32_t, const char* rec) {
    if (d.visible(rec)) ++count;
    return true;
  });
  return count;
}

void Cursor::scanInRecordOrder(const std::function<bool()>& visit) {
  Impl& d = *m_impl;
  if (!d.postPending()) return;
  // Each visible record becomes current before visit runs, and visit returns false to stop.
  // Afterwards the cursor stays on the last record visited, or has no record with bof and eof set.
  d.clearPosition();
  if (!(d.master && d.linkEmpty)) {
    d.forEachInRecordOrder([&](uint32_t n, const char* rec) {
      if (!d.visible(rec)) return true;
      d.land(n, rec, {});
      return visit();
    });
  }
  if (d.recno == 0) d.atBof = d.atEof = true;
  d.notify(CursorEvent::kMoved);
}

uint64_t Cursor::physicalRecordCount() { return m_impl->refreshCount(); }

uint64_t Cursor::recordsPastCount() {
  const uint64_t whole = m_impl->table->wholeRecordsInFile();
  const uint64_t counted = m_impl->refreshCount();
  // Whole records the file holds beyond the table's count; zero when there are none.
  return whole > counted ? whole - counted : 0;
}

void Cursor::gotoFraction(double fraction) {
  Impl& d = *m_impl;
  if (!d.postPending()) return;
  if (!d.moveToFraction(std::clamp(fraction, 0.0, 1.0))) d.clearPosition();
  d.notify(CursorEvent::kMoved);
}

double Cursor::fraction() const {
  Impl& d = *m_impl;
  if (d.recno == 0) return 0.0;
  if (d.tag < 0) {
    // (recno - 1) / (count - 1): record 51 of 101 gives 0.5. Including recno keeps the result at
    // most 1 when the cached count is stale.
    const uint32_t count = std::max(d.knownCount, d.recno);
    return count > 1 ? static_cast<double>(d.recno - 1) / (count - 1) : 0.0;
  }
  const auto [low, high] = d.rangeFractions();
  if (high <= low) return 0.0;
  const double at = d.table->keyFraction(d.tag, d.key, d.recno);
  return std::clamp((at - low) / (high - low), 0.0, 1.0);
}

Bookmark Cursor::bookmark() const { return Bookmark{m_impl->recno}; }

bool Cursor::gotoBookmark(const Bookmark& b) { return gotoRecord(b.recordNumber); }

bool Cursor::gotoRecord(uint32_t recordNumber) {
  Impl& d = *m_impl;
  if (!d.postPending()) return false;
  d.scratch.resize(d.table->recordLength());
  if (!d.readExisting(recordNumber, d.scratch.data()) || !d.visible(d.scratch.data())) return false;
  // A record that the tag's includes() rejects cannot become current in that order.
  if (d.tag >= 0 && !d.table->key(d.tag).includes(d.scratch.data())) return false;
  d.land(recordNumber, d.scratch.data(), {});
  d.iteratorOnCurrent = false;
  d.notify(CursorEvent::kMoved);
  return true;
}

void Cursor::refresh() {
  Impl& d = *m_impl;
  if (!d.postPending()) return;
  // Forgets the cached count and iterator position and reads the link again, then stays on the
  // current record if it is still shown.
  d.knownCount = 0;
  d.iteratorOnCurrent = false;
  d.readLink();
  d.updateRange();
  if (!d.stayOnCurrent() && !d.moveFirst()) d.clearPosition();
  d.notify(CursorEvent::kReset);
}

// --- changes ---

CursorState Cursor::state() const { return m_impl->state; }

bool Cursor::tryEdit() {
  Impl& d = *m_impl;
  if (d.state == CursorState::kEdit) return true;
  if (d.state == CursorState::kInsert)
    throw Error(ErrorCode::kInvalidState,
                "table " + d.table->name() + ": post or cancel the new record first");
  if (d.readOnly) throw Error(ErrorCode::kReadOnly, "table " + d.table->name() + " is open read-only");
  if (d.recno == 0)
    throw Error(ErrorCode::kNotPositioned, "no current record in " + d.table->name() + " to edit");
  // A lock already held through lockRecord is reused, and editTookLock stays false so post or
  // cancel does not release it.
  bool mine = d.table->holdsLock(d.recno, &d);
  if (!mine && !d.table->lockRecord(d.recno, &d)) return false;
  d.editTookLock = !mine;
  // Re-read under the lock: what we change is what is on disk now.
  try {
    // Re-reading the record under the lock means changes start from the record as it is on disk
    // now.
    d.table->readRecord(d.recno, d.record.data());
  } catch (...) {
    d.releaseEditLock();
    throw;
  }
  if (d.record[0] == dbf::kRecordDeleted) {
    d.releaseEditLock();
    throw Error(ErrorCode::kNotPositioned, "record " + std::to_string(d.recno) + " of " + d.table->name() +
                                               " was deleted by another user");
  }
  // original is what update compares with; buffer collects the changes.
  d.original = d.record;
  d.buffer = d.record;
  d.state = CursorState::kEdit;
  d.notify(CursorEvent::kStateChanged);
  return true;
}

void Cursor::edit() {
  if (!tryEdit())
    throw Error(ErrorCode::kRecordLocked, "record " + std::to_string(m_impl->recno) + " of " +
                                              m_impl->table->name() + " is locked by another user");
}

void Cursor::append() {
  Impl& d = *m_impl;
  if (d.readOnly) throw Error(ErrorCode::kReadOnly, "table " + d.table->name() + " is open read-only");
  if (!d.postPending()) return;
  // A new record starts as all blanks.
  d.buffer.assign(d.table->recordLength(), ' ');
  d.state = CursorState::kInsert;
  try {
    // A new detail record belongs to the master's current record.
    if (d.master && !d.linkEmpty && d.detailField >= 0) setValue(d.detailField, d.linkValue);
    if (d.hooks) {
      d.hooks->newRecord(*this);
      d.hooks->afterInsert(*this);
    }
  } catch (const AbortOperation&) {
    d.state = CursorState::kBrowse;
    return;
  } catch (...) {
    d.state = CursorState::kBrowse;
    throw;
  }
  d.notify(CursorEvent::kStateChanged);
}

void Cursor::insert() { append(); }

void Cursor::post() {
  Impl& d = *m_impl;
  if (d.state == CursorState::kBrowse) return;
  try {
    if (d.hooks) d.hooks->beforePost(*this);
  } catch (const AbortOperation&) {
    // An aborted beforePost keeps the record in hand, which postPending reports as false.
    return;
  }
  if (d.state == CursorState::kEdit) {
    // An edit that changed nothing writes nothing.
    if (d.buffer != d.original) d.table->update(d.recno, d.original.data(), d.buffer.data());
    d.releaseEditLock();
    d.land(d.recno, d.buffer.data(), {});
  } else {
    uint32_t n = d.table->append(d.buffer.data());
    d.land(n, d.buffer.data(), {});
  }
  d.iteratorOnCurrent = false;
  d.state = CursorState::kBrowse;
  try {
    if (d.hooks) d.hooks->afterPost(*this);
  } catch (const AbortOperation&) {
  }
  d.notify(CursorEvent::kStateChanged);
}

bool Cursor::postIfKeyAbsent(std::string_view tag) {
  Impl& d = *m_impl;
  if (d.state != CursorState::kInsert)
    throw Error(ErrorCode::kInvalidState, "post if key absent needs a new record in " + d.table->name());
  int number = d.table->tagIndex(tag);
  if (number < 0)
    throw Error(ErrorCode::kNotFound, "table " + d.table->name() + " has no tag " + std::string(tag));
  try {
    if (d.hooks) d.hooks->beforePost(*this);
  } catch (const AbortOperation&) {
    return false;
  }
  std::optional<uint32_t> n = d.table->appendIfKeyAbsent(d.buffer.data(), number);
  // When the tag already holds this key, nothing is written and the new record stays in hand.
  if (!n) return false;
  d.land(*n, d.buffer.data(), {});
  d.iteratorOnCurrent = false;
  d.state = CursorState::kBrowse;
  try {
    if (d.hooks) d.hooks->afterPost(*this);
  } catch (const AbortOperation&) {
  }
  d.notify(CursorEvent::kStateChanged);
  return true;
}

void Cursor::cancel() {
  Impl& d = *m_impl;
  if (d.state == CursorState::kBrowse) return;
  if (d.state == CursorState::kEdit) d.releaseEditLock();
  d.state = CursorState::kBrowse;
  d.notify(CursorEvent::kStateChanged);
}

void Cursor::deleteRecord() {
  Impl& d = *m_impl;
  // Deleting a record that is still being inserted only cancels it.
  if (d.state == CursorState::kInsert) return cancel();
  if (d.readOnly) throw Error(ErrorCode::kReadOnly, "table " + d.table->name() + " is open read-only");
  if (d.recno == 0)
    throw Error(ErrorCode::kNotPositioned, "no current record in " + d.table->name() + " to delete");
  try {
    if (d.hooks) d.hooks->beforeDelete(*this);
  } catch (const AbortOperation&) {
    return;
  }
  // Uses a lock held through edit or lockRecord, or takes one just for the delete and releases it
  // afterwards, on failure as well.
  bool mine = d.table->holdsLock(d.recno, &d);
  if (!mine && !d.table->lockRecord(d.recno, &d))
    throw Error(ErrorCode::kRecordLocked, "record " + std::to_string(d.recno) + " of " + d.table->name() +
                                              " is locked by another user");
  uint32_t n = d.recno;
  try {
    d.table->readRecord(n, d.record.data());
    // A record already deleted by another user is not written again.
    if (d.record[0] != dbf::kRecordDeleted) d.table->markDeleted(n, d.record.data());
  } catch (...) {
    if (!mine) d.table->unlockRecord(n, &d);
    throw;
  }
  if (!mine) d.table->unlockRecord(n, &d);
  if (d.state == CursorState::kEdit) {
    d.releaseEditLock();
    d.state = CursorState::kBrowse;
    d.notify(CursorEvent::kStateChanged);
  }
  try {
    if (d.hooks) d.hooks->afterDelete(*this);
  } catch (const AbortOperation&) {
  }
  // On to the next visible record; past the end, the last one with eof set.
  d.iteratorOnCurrent = false;
  d.moveNext();
  // moveNext leaves recno unchanged when nothing follows, which would keep the deleted record
  // current; the last visible record is taken instead.
  if (d.recno == n) {
    if (d.moveLast())
      d.atEof = true;
    else
      d.clearPosition();
  }
  d.notify(CursorEvent::kMoved);
}

bool Cursor::lockRecord(uint32_t recordNumber) {
  Impl& d = *m_impl;
  if (d.readOnly) throw Error(ErrorCode::kReadOnly, "table " + d.table->name() + " is open read-only");
  if (recordNumber == 0 || recordNumber > d.refreshCount())
    throw Error(ErrorCode::kNotFound,
                "table " + d.table->name() + " has no record " + std::to_string(recordNumber));
  // A lock already held, whether through this call or by an edit of the same record, counts as
  // success without locking twice.
  if (d.heldLocks.count(recordNumber) || (d.state == CursorState::kEdit && d.recno == recordNumber))
    return true;
  if (!d.table->lockRecord(recordNumber, &d)) return false;
  d.heldLocks.insert(recordNumber);
  return true;
}

void Cursor::unlockRecord(uint32_t recordNumber) {
  Impl& d = *m_impl;
  if (!d.heldLocks.erase(recordNumber)) return;
  if (d.state == CursorState::kEdit && d.recno == recordNumber) {
    d.editTookLock = true;  // the edit still needs it; post or cancel lets it go
    return;
  }
  d.table->unlockRecord(recordNumber, &d);
}

// --- maintenance ---

void Cursor::pack() {
  Impl& d = *m_impl;
  // beforeMaintenance throws when an edit cannot be posted. afterMaintenance reloads the tag, goes
  // to the first record and notifies.
  d.beforeMaintenance();
  d.table->pack();
  d.afterMaintenance();
}

void Cursor::zap() {
  Impl& d = *m_impl;
  d.beforeMaintenance();
  d.table->zap();
  d.afterMaintenance();
}

void Cursor::reindex(const std::vector<TagDefinition>& tags) {
  Impl& d = *m_impl;
  d.beforeMaintenance();
  d.table->reindex(tags);
  d.afterMaintenance();
}

void Cursor::createTag(const TagDefinition& tag) {
  Impl& d = *m_impl;
  d.beforeMaintenance();
  d.table->createTag(tag);
  d.afterMaintenance();
}

std::vector<std::string> Cursor::verify() { return m_impl->table->verify(); }
std::vector<std::string> Cursor::verifyRecords() { return m_impl->table->verifyRecords(); }

void Cursor::setHooks(CursorHooks* hooks) { m_impl->hooks = hooks; }

void Cursor::addObserver(CursorObserver* observer) {
  // An observer is kept once however often it is added.
  if (!contains(m_impl->observers, observer)) m_impl->observers.push_back(observer);
}

void Cursor::removeObserver(CursorObserver* observer) {
  auto& os = m_impl->observers;
  os.erase(std::remove(os.begin(), os.end(), observer), os.end());
}

}  // namespace vantrel::engine
