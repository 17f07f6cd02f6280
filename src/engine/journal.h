// Journal: a job that changes rows of several tables (a key renumbered in
// every table that carries it, orders deleted with their details) lands
// whole or not at all. Before the first change the image of every row the
// job will touch is written to a journal file in the data folder and
// synced; once every changed table is synced the file goes, and that is the
// moment the job is done. A job that fails part way is undone at once; a
// job whose process dies is undone by the next Database that opens a table
// in the folder. The owner holds a lock on its journal for the job's life,
// so no one undoes a job that is still running. See docs/journal_format.md.
//
// Use: lock the rows, protect() them, begin(), change them through cursors
// of the same Database, commit(). Only rows that exist may be protected:
// a journal undoes changes and deletions, not appends.
// Thread safety: one thread at a time (the owning Database's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/file_system.h"

namespace vantrel::engine {

class TableHandle;

class Journal {
 public:
  explicit Journal(Database& db);
  // Not committed: the job is undone now. What cannot be undone now (the
  // disk refuses the writes) stays in the journal file for the next open.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Keeps the current image of these records of the cursor's table. The
  // caller holds their locks, so the images are what the job will change.
  void protect(Cursor& cursor, const std::vector<uint32_t>& records);
  // Writes and syncs the journal file; changes may start after it returns.
  void begin();
  // Syncs every protected table and removes the journal file.
  void commit();
  // Puts every protected record back as it was and removes the journal
  // file. Throws when that fails; the file then stays for the next open.
  void rollback();

 private:
  struct Entry {
    std::shared_ptr<TableHandle> table;
    uint32_t record;
    uint64_t imageAt;  // where the journal file holds the record's image
  };

  void openFile();          // creates the journal file and takes its lock
  void writePending();      // appends what waits to the file
  void discard() noexcept;  // removes a journal that never began

  // Syncs every protected table, then removes the journal file.
  void close();

  Database& m_db;
  std::vector<Entry> m_entries;
  std::string m_path;
  std::unique_ptr<File> m_file;
  std::string m_pending;                     // bytes not yet written
  uint64_t m_written = 0;                    // bytes in the file
  uint64_t m_sum = 14695981039346656037ull;  // checksum of the bytes written
  bool m_open = false;                       // begun and neither committed nor rolled back
};

// Journal files in the folder: of running jobs, or of dead ones that the
// next writing open undoes.
std::vector<std::string> journalFiles(FileSystem& fs, const std::string& folder);

// Undoes the jobs whose journals lie in the folder and whose owners have
// died; journals of running jobs are left alone. Database runs it before
// its first table open; the Database passed opens the tables it restores.
void recoverJournals(Database& db);

}  // namespace vantrel::engine
