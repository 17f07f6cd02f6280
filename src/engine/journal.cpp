/*
 * Makes a change to rows of several tables undoable. Before any change starts, each protected
 * record's current image is written to a journal file in the data folder, and those images are put
 * back if the job fails or its process dies. The file holds the 8-byte start magic and then one
 * little-endian entry per record: a u16 name length, the table's file name, a u32 record number, a
 * u32 image length and the image. It ends with a trailer of end magic, a u32 entry count and a u64
 * FNV-1a sum of every byte before the trailer. protect() buffers entries, begin() writes the
 * trailer and syncs, and commit() or rollback() end in close(), where removing the file is the
 * moment the job counts as done. The writer holds an exclusive lock on byte 0 of the file, which
 * tells recoverJournals whether its job still runs.
 */
#include "engine/journal.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include "engine/cursor_impl.h"
#include "engine/error.h"
#include "engine/table_handle.h"
#include "engine/text.h"

namespace vantrel::engine {
namespace {

// Only the first kMagicSize characters are written or compared, never the terminating NUL.
constexpr char kMagic[] = "VJNL0001";
constexpr char kTrailerMagic[] = "VJNLDONE";
constexpr size_t kMagicSize = 8;
// The trailer is 8 magic bytes, a 4-byte entry count and an 8-byte checksum: 20 bytes.
constexpr size_t kTrailerSize = kMagicSize + 4 + 8;
// Journal names look like "JOB<pid>_<counter>.JNL" and are matched case-insensitively by
// isJournalName.
constexpr const char* kPrefix = "JOB";
constexpr const char* kSuffix = ".JNL";
// How long an undo waits for a row that another desktop holds.
constexpr auto kLockPatience = std::chrono::seconds(5);

// Low byte first, for example 0x1234 becomes the bytes 0x34 0x12.
void putU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Builds the value from the highest byte down, so the bytes 0x34 0x12 with bytes = 2 give 0x1234.
// There is no bounds check, so callers must keep at + bytes within in.
uint64_t getLe(const std::string& in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
  return v;
}

// This must equal the initial value of Journal::m_sum, or sums built while writing would never
// match the one parseJournal computes.
constexpr uint64_t kFnvBasis = 14695981039346656037ull;
// Rows are written out as they are protected once this much waits, so a
// statement over a million orders never holds their images in memory.
constexpr size_t kWriteEvery = 1 << 20;

// Passing a previous h continues the hash over the next chunk. Because of this, the sum
// writePending chains chunk by chunk equals the one-pass sum parseJournal takes over the whole
// body.
uint64_t fnv1a(const char* data, size_t n, uint64_t h = kFnvBasis) {
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 1099511628211ull;
  }
  return h;
}

// Longer than 7 means at least one character between "JOB" (3) and ".JNL" (4). For example
// "job12_1.jnl" matches and "JOB.JNL" does not.
bool isJournalName(const std::string& name) {
  const std::string upper = asciiUpper(name);
  return upper.size() > 7 && upper.compare(0, 3, kPrefix) == 0 &&
         upper.compare(upper.size() - 4, 4, kSuffix) == 0;
}

std::string fileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct StoredEntry {
  std::string table;  // file name of the table in the data folder
  uint32_t record;
  std::string image;
};

// The entries of a complete journal; nullopt when the trailer is missing
// (its job died before changing anything).
std::optional<std::vector<StoredEntry>> parseJournal(const std::string& path, const std::string& bytes) {
  // Anything shorter than magic plus trailer (28 bytes), or with a wrong start magic, counts as a
  // journal whose job never began.
  if (bytes.size() < kMagicSize + kTrailerSize || bytes.compare(0, kMagicSize, kMagic) != 0)
    return std::nullopt;
  const size_t body = bytes.size() - kTrailerSize;
  if (bytes.compare(body, kMagicSize, kTrailerMagic) != 0) return std::nullopt;
  const uint64_t count = getLe(bytes, body + kMagicSize, 4);
  // The sum covers everything before the trailer, including the start magic. This matches what
  // writePending summed. A mismatch throws, and the caller then leaves the file in place.
  if (getLe(bytes, body + kMagicSize + 4, 8) != fnv1a(bytes.data(), body))
    throw Error(ErrorCode::kCorrupt, "the journal " + path + " of an interrupted job is damaged");
  std::vector<StoredEntry> entries;
  size_t at = kMagicSize;
  // Every read is checked against the start of the trailer, so a count larger than the entries
  // present throws instead of reading into the trailer.
  auto need = [&](size_t n) {
    if (at + n > body)
      throw Error(ErrorCode::kCorrupt, "the journal " + path + " of an interrupted job is damaged");
  };
  for (uint64_t i = 0; i < count; ++i) {
    need(2);
    const size_t nameLength = getLe(bytes, at, 2);
    at += 2;
    // The name plus the 4-byte record number and the 4-byte image length.
    need(nameLength + 8);
    StoredEntry e;
    e.table = bytes.substr(at, nameLength);
    at += nameLength;
    e.record = static_cast<uint32_t>(getLe(bytes, at, 4));
    const size_t length = getLe(bytes, at + 4, 4);
    at += 8;
    need(length);
    e.image = bytes.substr(at, length);
    at += length;
    entries.push_back(std::move(e));
  }
  return entries;
}

// Puts one record back to its image, under its lock unless this process
// already holds it (the failing job itself).
void restore(TableHandle& table, uint32_t record, const std::string& image, const void* owner) {
  // Record numbers are 1-based. An image whose size no longer fits the table, or a record outside
  // the table, is skipped without error.
  if (image.size() != table.recordLength() || record == 0 || record > table.recordCount()) return;
  bool locked = false;
  // A record this process already locks is neither locked nor unlocked here, so the job's own
  // locks stay as the caller holds them.
  if (!table.lockedHere(record)) {
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    // Polls every 20 ms and gives up with kRecordLocked once kLockPatience has passed.
    while (!(locked = table.lockRecord(record, owner))) {
      if (std::chrono::steady_clock::now() > deadline)
        throw Error(ErrorCode::kRecordLocked, "an interrupted job cannot be undone yet: record " +
                                                  std::to_string(record) + " of " + table.name() +
                                                  " is in use by another user");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // The lock is released on both paths, but only if this call took it.
  try {
    table.restoreRecord(record, image.data());
  } catch (...) {
    if (locked) table.unlockRecord(record, owner);
    throw;
  }
  if (locked) table.unlockRecord(record, owner);
}

std::string newJournalName() {
  // The atomic counter gives each journal of one process its own name, even from several threads.
  // For example, pid 4242 gets JOB4242_1.JNL and then JOB4242_2.JNL.
  static std::atomic<uint32_t> counter{0};
  return std::string(kPrefix) + std::to_string(::getpid()) + "_" + std::to_string(++counter) + kSuffix;
}

}  // namespace

Journal::Journal(Database& db) : m_db(db) {}

Journal::~Journal() {
  // A job that never began only leaves a trailerless file, which discard removes.
  if (!m_open) {
    discard();
    return;
  }
  try {
    rollback();
  } catch (const Error&) {
    // The journal file stays: this Database and the next one to open the
    // folder undo the job as soon as the disk lets them.
    m_db.recheckJournals();
  }
}

// Images must be taken before begin(), because the trailer's entry count and checksum are written
// once, in begin().
void Journal::protect(Cursor& cursor, const std::vector<uint32_t>& records) {
  if (m_open) throw Error(ErrorCode::kInvalidState, "rows must be protected before the job begins");
  // Each entry keeps the shared table handle, so the table stays open for a later rollback.
  std::shared_ptr<TableHandle> table = cursor.m_impl->table;
  const std::string name = fileNameOf(table->path());
  std::string image(table->recordLength(), '\0');
  if (m_written == 0 && m_pending.empty()) m_pending.assign(kMagic, kMagicSize);
  for (uint32_t n : records) {
    table->readRecord(n, image.data());
    putU16(m_pending, static_cast<uint16_t>(name.size()));
    m_pending += name;
    putU32(m_pending, n);
    putU32(m_pending, static_cast<uint32_t>(image.size()));
    // imageAt is the absolute file offset of the image, taken before the image is appended. For a
    // first entry of "ORDERS.DBF" it is 8 + 2 + 10 + 4 + 4 = 28.
    m_entries.push_back({table, n, m_written + m_pending.size()});
    m_pending += image;
    // The first flush is also what creates the journal file.
    if (m_pending.size() >= kWriteEvery) writePending();
  }
}

void Journal::begin() {
  if (m_open) throw Error(ErrorCode::kInvalidState, "the job has begun already");
  // Even a job with nothing protected gets a valid journal holding the magic and a zero-count
  // trailer.
  if (m_written == 0 && m_pending.empty()) m_pending.assign(kMagic, kMagicSize);
  try {
    writePending();
    std::string trailer(kTrailerMagic, kMagicSize);
    putU32(trailer, static_cast<uint32_t>(m_entries.size()));
    putU64(trailer, m_sum);
    m_file->writeAt(m_written, trailer.data(), trailer.size());
    // The file and then the folder entry are synced, so the journal survives a crash before any
    // table changes.
    m_file->sync();
    m_db.fileSystem().syncDirectory(m_db.path());
  } catch (...) {
    discard();
    throw;
  }
  // m_open is set only once the journal is durable, so a failed begin leaves nothing for the
  // destructor to roll back.
  m_open = true;
}

void Journal::openFile() {
  FileSystem& fs = m_db.fileSystem();
  for (int attempt = 0; !m_file; ++attempt) {
    m_path = joinPath(m_db.path(), newJournalName());
    // Skipping a name that already exists keeps kCreateNew from failing on a leftover file.
    if (fs.exists(m_path)) continue;  // left by an earlier process with our number
    m_file = fs.open(m_path, OpenMode::kCreateNew);
    // Locked from here on; a recovery that found it unlocked in between
    // took it for a dead job's and removed it: start another.
    if (!m_file->lock(0, 1, LockType::kExclusive, false) || !fs.exists(m_path)) {
      m_file.reset();
      if (attempt > 10) throw Error(ErrorCode::kIo, "cannot start a journal in " + m_db.path());
    }
  }
}

void Journal::writePending() {
  if (!m_file) openFile();
  m_file->writeAt(m_written, m_pending.data(), m_pending.size());
  m_sum = fnv1a(m_pending.data(), m_pending.size(), m_sum);
  m_written += m_pending.size();
  m_pending.clear();
}

// The handle, and with it the lock, is dropped before the file is removed.
void Journal::discard() noexcept {
  if (!m_file) return;
  m_file.reset();
  try {
    m_db.fileSystem().remove(m_path);
  } catch (const Error&) {  // a journal without its trailer is discarded at the next open
  }
}

void Journal::commit() {
  if (!m_open) throw Error(ErrorCode::kInvalidState, "the job has not begun");
  close();
}

void Journal::rollback() {
  if (!m_open) return;
  std::string image;
  // Entries are undone newest first, so a record protected twice ends with its earliest image, the
  // state before the job.
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
    image.resize(it->table->recordLength());
    // Images are read back from the file rather than memory, because protect may already have
    // flushed them. If restore throws, m_open stays set and the file remains for the next open.
    if (m_file->readAt(it->imageAt, image.data(), image.size()) != image.size())
      throw Error(ErrorCode::kCorrupt, "the journal " + m_path + " ends before the rows it holds");
    restore(*it->table, it->record, image, this);
  }
  close();
}

void Journal::close() {
  std::vector<TableHandle*> synced;
  for (const Entry& e : m_entries) {
    // Each distinct table is synced once, however many of its records were protected.
    if (std::find(synced.begin(), synced.end(), e.table.get()) != synced.end()) continue;
    e.table->sync();
    synced.push_back(e.table.get());
  }
  // The tables are durable as they stand: from here the journal has nothing to undo.
  FileSystem& fs = m_db.fileSystem();
  // The file is removed while still locked. A recovery that opened it earlier cannot take the
  // lock, and finds the file gone once it does.
  fs.remove(m_path);
  m_open = false;
  m_file.reset();
  fs.syncDirectory(m_db.path());
}

std::vector<std::string> journalFiles(FileSystem& fs, const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : fs.listDirectory(folder))
    if (isJournalName(name)) names.push_back(name);
  return names;
}

void recoverJournals(Database& db) {
  FileSystem& fs = db.fileSystem();
  for (const std::string& name : fs.listDirectory(db.path())) {
    if (!isJournalName(name)) continue;
    const std::string path = joinPath(db.path(), name);
    std::unique_ptr<File> file;
    try {
      file = fs.open(path, OpenMode::kReadWrite);
    } catch (const Error&) {
      continue;  // finished by another process meanwhile
    }
    if (!file->lock(0, 1, LockType::kExclusive, false)) continue;  // its job still runs
    // The file may have been removed by its finished owner after this process opened it.
    if (!fs.exists(path)) continue;
    std::string bytes(file->size(), '\0');
    bytes.resize(file->readAt(0, bytes.data(), bytes.size()));
    std::optional<std::vector<StoredEntry>> entries = parseJournal(path, bytes);
    if (entries) {
      // One cursor per table name, keyed in upper case because table names on disk may differ in
      // case. Tables that no longer exist leave a null cursor and are skipped.
      std::map<std::string, std::unique_ptr<Cursor>> cursors;
      for (auto it = entries->rbegin(); it != entries->rend(); ++it) {
        auto& cursor = cursors[asciiUpper(it->table)];
        if (!cursor) {
          if (!db.tableExists(it->table)) continue;
          cursor = db.open(it->table);
        }
        // The address of this local handle serves as the lock owner for the restored records.
        restore(*cursor->m_impl->table, it->record, it->image, &file);
      }
      for (auto& [table, cursor] : cursors)
        if (cursor) cursor->m_impl->table->sync();
    }
    // A journal without a trailer reaches here too and is simply removed. A damaged one threw in
    // parseJournal and stays.
    fs.remove(path);
    fs.syncDirectory(db.path());
  }
}

}  // namespace vantrel::engine
