/*
 * Takes the same locks on a table's files that the engine's own writers take, through plain File
 * objects rather than a cursor. TableCopyLock asks for the table-open byte shared without waiting,
 * then waits for the header lock and, when the index file exists, the index write lock; its
 * destructor releases them in reverse order. ExclusiveTableHold only tries the table-open byte
 * exclusively and keeps the file open for as long as it lives.
 */
#include "engine/table_file_locks.h"

#include "engine/dbf_format.h"
#include "engine/error.h"
#include "engine/index_format.h"

namespace vantrel::engine {

TableCopyLock::TableCopyLock(FileSystem& fs, const std::string& dbfPath, const std::string& indexPath) {
  // Locks need a file opened for writing; nothing is written through these.
  m_table = fs.open(dbfPath, OpenMode::kReadWrite);
  // Asked without waiting, so an exclusive holder is reported at once as kTableInUse instead of
  // blocking; the header and index locks that follow do wait.
  if (!m_table->lock(dbf::kOpenLockOffset, 1, LockType::kShared, false))
    throw Error(ErrorCode::kTableInUse, dbfPath + " is open exclusively by another user");
  m_table->lock(dbf::kHeaderLockOffset, 1, LockType::kExclusive, true);
  if (!indexPath.empty() && fs.exists(indexPath)) {
    m_index = fs.open(indexPath, OpenMode::kReadWrite);
    m_index->lock(index_format::kWriteLock, 1, LockType::kExclusive, true);
  }
}

TableCopyLock::~TableCopyLock() {
  // Closing the files lets go of their locks; unlocking first keeps the order plain.
  try {
    if (m_index) m_index->unlock(index_format::kWriteLock, 1);
    m_table->unlock(dbf::kHeaderLockOffset, 1);
    m_table->unlock(dbf::kOpenLockOffset, 1);
  } catch (const Error&) {
  }
}

std::unique_ptr<ExclusiveTableHold> ExclusiveTableHold::tryHold(FileSystem& fs, const std::string& dbfPath) {
  auto file = fs.open(dbfPath, OpenMode::kReadWrite);
  // A refusal returns nullptr rather than throwing; the opened file closes with its unique_ptr.
  if (!file->lock(dbf::kOpenLockOffset, 1, LockType::kExclusive, false)) return nullptr;
  return std::unique_ptr<ExclusiveTableHold>(new ExclusiveTableHold(std::move(file)));
}

ExclusiveTableHold::~ExclusiveTableHold() {
  // Errors from unlocking are swallowed because a destructor must not throw; closing the file
  // follows as the member is destroyed.
  try {
    m_file->unlock(dbf::kOpenLockOffset, 1);
  } catch (const Error&) {
  }
}

}  // namespace vantrel::engine
