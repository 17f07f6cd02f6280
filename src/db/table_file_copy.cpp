#include "db/table_file_copy.h"

#include <vector>

#include "engine/dbf_format.h"
#include "engine/error.h"
#include "engine/index_format.h"

namespace vantrel::db {

using engine::LockType;

TableCopyLock::TableCopyLock(engine::FileSystem& fs, const std::string& dbfPath,
                             const std::string& indexPath) {
  namespace dbf = engine::dbf;
  namespace idx = engine::index_format;
  // Locks need a file opened for writing; nothing is written through these.
  m_table = fs.open(dbfPath, engine::OpenMode::kReadWrite);
  if (!m_table->lock(dbf::kOpenLockOffset, 1, LockType::kShared, false))
    throw engine::Error(engine::ErrorCode::kTableInUse, dbfPath + " is open exclusively by another user");
  m_table->lock(dbf::kHeaderLockOffset, 1, LockType::kExclusive, true);
  if (!indexPath.empty() && fs.exists(indexPath)) {
    m_index = fs.open(indexPath, engine::OpenMode::kReadWrite);
    m_index->lock(idx::kWriteLock, 1, LockType::kExclusive, true);
  }
}

TableCopyLock::~TableCopyLock() {
  // Closing the files lets go of their locks; unlocking first keeps the order plain.
  try {
    if (m_index) m_index->unlock(engine::index_format::kWriteLock, 1);
    m_table->unlock(engine::dbf::kHeaderLockOffset, 1);
    m_table->unlock(engine::dbf::kOpenLockOffset, 1);
  } catch (const engine::Error&) {
  }
}

std::unique_ptr<ExclusiveTableHold> ExclusiveTableHold::tryHold(engine::FileSystem& fs,
                                                                const std::string& dbfPath) {
  auto file = fs.open(dbfPath, engine::OpenMode::kReadWrite);
  if (!file->lock(engine::dbf::kOpenLockOffset, 1, LockType::kExclusive, false)) return nullptr;
  return std::unique_ptr<ExclusiveTableHold>(new ExclusiveTableHold(std::move(file)));
}

ExclusiveTableHold::~ExclusiveTableHold() {
  try {
    m_file->unlock(engine::dbf::kOpenLockOffset, 1);
  } catch (const engine::Error&) {
  }
}

void copyWholeFile(engine::FileSystem& fs, const std::string& from, const std::string& to) {
  constexpr size_t kChunk = 1 << 20;
  auto in = fs.open(from, engine::OpenMode::kReadOnly);
  const std::string temp = to + ".tmp";
  try {
    auto out = fs.open(temp, engine::OpenMode::kCreate);
    std::vector<char> buffer(kChunk);
    const uint64_t size = in->size();
    uint64_t offset = 0;
    while (offset < size) {
      size_t n = in->readAt(offset, buffer.data(), buffer.size());
      if (n == 0) break;  // the file got shorter under us: what was there is copied
      out->writeAt(offset, buffer.data(), n);
      offset += n;
    }
    out->sync();
    out.reset();
    fs.rename(temp, to);
  } catch (...) {
    fs.remove(temp);
    throw;
  }
}

}  // namespace vantrel::db
