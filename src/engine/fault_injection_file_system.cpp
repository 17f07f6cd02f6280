/*
 * Wraps each opened file in a FaultFile and sends every change through admitChange, which counts
 * changes and writes under one mutex and decides whether a change applies whole, applies a prefix,
 * or is dropped, and which error to throw afterwards. FaultFile passes reads, size, sync, locks
 * and path straight to the wrapped file. writeAt works out how many bytes lie past the end, asks
 * the gate, writes the allowed prefix, then throws. The other state-changing calls ask with size
 * zero and skip the wrapped call when it is dropped. After a crash, newly created files go to a
 * private in-memory scratch file system.
 */
#include "engine/fault_injection_file_system.h"

#include <algorithm>

#include "engine/error.h"

namespace vantrel::engine {

class FaultFile final : public File {
 public:
  FaultFile(FaultInjectionFileSystem& fs, std::unique_ptr<File> base) : m_fs(fs), m_base(std::move(base)) {}

  size_t readAt(uint64_t offset, void* buffer, size_t n) override {
    return m_base->readAt(offset, buffer, n);
  }

  void writeAt(uint64_t offset, const void* buffer, size_t n) override {
    int error = 0;
    bool dropped = false;
    // Only bytes past the end of the file need new space on a disk.
    uint64_t end = m_base->size();
    // Bytes in a gap before offset are not counted as growth. With end 6, offset 8 and n 3, growth
    // is 11 - 8 = 3. A write of 1 byte at 0 gives 0.
    uint64_t growth = offset + n > end ? offset + n - std::max(end, offset) : 0;
    // keep is a prefix length. It is written before the exception, so a torn or partly fitting
    // write leaves its bytes on disk.
    size_t keep = m_fs.admitChange(n, static_cast<size_t>(growth), true, error, dropped);
    // Dropped happens only during a crash. The write vanishes silently, with no exception.
    if (dropped) return;
    if (keep > 0) m_base->writeAt(offset, buffer, keep);
    if (error != 0)
      throw Error(static_cast<ErrorCode>(error),
                  std::string(error == static_cast<int>(ErrorCode::kDiskFull) ? "disk full"
                                                                              : "injected write error") +
                      " writing " + path());
  }

  uint64_t size() override { return m_base->size(); }

  void truncate(uint64_t size) override {
    int error = 0;
    bool dropped = false;
    // A truncation counts as a change but never gets an error; only a crash can stop it.
    m_fs.admitChange(0, 0, false, error, dropped);
    if (!dropped) m_base->truncate(size);
  }

  void sync() override { m_base->sync(); }
  bool lock(uint64_t offset, uint64_t length, LockType type, bool wait) override {
    return m_base->lock(offset, length, type, wait);
  }
  void unlock(uint64_t offset, uint64_t length) override { m_base->unlock(offset, length); }
  const std::string& path() const override { return m_base->path(); }

 private:
  FaultInjectionFileSystem& m_fs;
  std::unique_ptr<File> m_base;
};

FaultInjectionFileSystem::FaultInjectionFileSystem(FileSystem& base) : m_base(base) {}
FaultInjectionFileSystem::~FaultInjectionFileSystem() = default;

void FaultInjectionFileSystem::failWrite(uint64_t n) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // n counts from the current write count, so failWrite(2) after three writes targets write 5. A
  // value of 0 never matches, because m_writes is at least 1 when compared.
  m_failWriteAt = m_writes + n;
}

void FaultInjectionFileSystem::tearWrite(uint64_t n, size_t keepBytes) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_tearWriteAt = m_writes + n;
  m_tearKeep = keepBytes;
}

void FaultInjectionFileSystem::diskFullAfter(uint64_t bytes) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_diskLimited = true;
  m_diskLeft = bytes;
}

void FaultInjectionFileSystem::crashAfter(uint64_t changes, size_t tornBytes) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // The +1 lets the next `changes` changes through. With m_changes at 5, crashAfter(1) lets change
  // 6 through and crashes at change 7.
  m_crashAtChange = m_changes + changes + 1;
  m_crashTorn = tornBytes;
}

void FaultInjectionFileSystem::clearFaults() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_failWriteAt = m_tearWriteAt = m_crashAtChange = 0;
  m_diskLimited = false;
  m_crashed = false;
}

bool FaultInjectionFileSystem::crashed() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_crashed;
}

uint64_t FaultInjectionFileSystem::writeCount() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_writes;
}

uint64_t FaultInjectionFileSystem::changeCount() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_changes;
}

size_t FaultInjectionFileSystem::admitChange(size_t size, size_t growth, bool isWrite, int& error,
                                             bool& dropped) {
  std::lock_guard<std::mutex> guard(m_mutex);
  error = 0;
  dropped = false;
  // Once crashed, nothing more is counted or applied until clearFaults.
  if (m_crashed) {
    dropped = true;
    return 0;
  }
  ++m_changes;
  if (isWrite) ++m_writes;
  if (m_crashAtChange != 0 && m_changes >= m_crashAtChange) {
    m_crashed = true;
    // dropped is set only when no bytes survive. A torn crash write applies its prefix and returns
    // with no error.
    size_t keep = isWrite ? std::min(m_crashTorn, size) : 0;
    dropped = keep == 0;
    return keep;
  }
  if (!isWrite) return 0;
  // Equality makes each trigger fire once, since m_writes only grows.
  if (m_writes == m_failWriteAt) {
    error = static_cast<int>(ErrorCode::kIo);
    return 0;
  }
  if (m_writes == m_tearWriteAt) {
    error = static_cast<int>(ErrorCode::kIo);
    return std::min(m_tearKeep, size);
  }
  if (m_diskLimited) {
    if (growth > m_diskLeft) {  // what fits is written, the rest is refused
      // Keeps the overwritten part plus the remaining room. With 1 byte left, "345" at the end of
      // an 8-byte file gives 3 - 3 + 1 = 1 byte. Every later growing write keeps 0 bytes.
      size_t keep = size - growth + static_cast<size_t>(m_diskLeft);
      m_diskLeft = 0;
      error = static_cast<int>(ErrorCode::kDiskFull);
      return keep;
    }
    m_diskLeft -= growth;
  }
  return size;
}

std::unique_ptr<File> FaultInjectionFileSystem::open(const std::string& path, OpenMode mode) {
  // Only creating opens count as changes; other modes pass straight through.
  if (mode == OpenMode::kCreate || mode == OpenMode::kCreateNew) {
    int error = 0;
    bool dropped = false;
    admitChange(0, 0, false, error, dropped);
    if (dropped) {
      size_t slash = path.find_last_of('/');
      // The scratch file system starts empty, so the parent directories must exist there first.
      // slash > 0 skips a path whose only slash is the root.
      if (slash != std::string::npos && slash > 0) m_scratch.createDirectories(path.substr(0, slash));
      return m_scratch.open(path, mode);
    }
  }
  return std::make_unique<FaultFile>(*this, m_base.open(path, mode));
}

// Queries are not changes and are never counted.
bool FaultInjectionFileSystem::exists(const std::string& path) { return m_base.exists(path); }
bool FaultInjectionFileSystem::isDirectory(const std::string& path) { return m_base.isDirectory(path); }

void FaultInjectionFileSystem::remove(const std::string& path) {
  int error = 0;
  bool dropped = false;
  admitChange(0, 0, false, error, dropped);
  if (!dropped) m_base.remove(path);
}

void FaultInjectionFileSystem::rename(const std::string& from, const std::string& to) {
  int error = 0;
  bool dropped = false;
  admitChange(0, 0, false, error, dropped);
  if (!dropped) m_base.rename(from, to);
}

std::vector<std::string> FaultInjectionFileSystem::listDirectory(const std::string& dir) {
  return m_base.listDirectory(dir);
}

void FaultInjectionFileSystem::createDirectories(const std::string& dir) {
  int error = 0;
  bool dropped = false;
  admitChange(0, 0, false, error, dropped);
  if (!dropped) m_base.createDirectories(dir);
}

// Directory syncs, like file syncs, pass through uncounted.
void FaultInjectionFileSystem::syncDirectory(const std::string& dir) { m_base.syncDirectory(dir); }

}  // namespace vantrel::engine
