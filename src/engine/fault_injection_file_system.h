// FaultInjectionFileSystem wraps another FileSystem and makes chosen writes
// fail the way disks and crashes make them fail, so tests can check that an
// error surfaces as Error(kIo / kDiskFull) and that nothing posted earlier
// is lost:
//   failWrite(n)       the n-th write from now throws kIo and writes nothing;
//   tearWrite(n, k)    the n-th write stores only its first k bytes, then throws kIo;
//   diskFullAfter(b)   the files may grow by b more bytes; the write that would
//                      grow them further stores what fits and throws kDiskFull, as
//                      does every later one that grows a file (overwrites still work);
//   crashAfter(n, k)   the process "dies" after n more changes: from the next
//                      change on, nothing reaches the wrapped file system (that
//                      change keeps its first k bytes when it is a write). The
//                      caller carries on unaware, like a killed process's
//                      unflushed work; reopen the files through the wrapped
//                      file system to see what a crash would have left.
// Changes are writes, truncations, renames, removals and file creations.
// Locks, reads and syncs pass through untouched.
// Thread safety: safe for concurrent use; each File by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/file_system.h"
#include "engine/memory_file_system.h"

namespace vantrel::engine {

class FaultInjectionFileSystem final : public FileSystem {
 public:
  explicit FaultInjectionFileSystem(FileSystem& base);
  ~FaultInjectionFileSystem() override;

  void failWrite(uint64_t n);
  void tearWrite(uint64_t n, size_t keepBytes);
  void diskFullAfter(uint64_t bytes);
  void crashAfter(uint64_t changes, size_t tornBytes = 0);
  void clearFaults();  // also undoes a crash: later changes reach the disk again

  bool crashed() const;
  uint64_t writeCount() const;   // writes seen since construction
  uint64_t changeCount() const;  // changes seen since construction

  std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;
  bool exists(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  void remove(const std::string& path) override;
  void rename(const std::string& from, const std::string& to) override;
  std::vector<std::string> listDirectory(const std::string& dir) override;
  void createDirectories(const std::string& dir) override;
  void syncDirectory(const std::string& dir) override;

 private:
  friend class FaultFile;
  // Decides the fate of one change of `size` bytes (0 for non-writes), of
  // which `growth` lie past the end of the file. Returns the bytes to apply;
  // sets error to the code to throw afterwards (0 for none) and dropped
  // when nothing may reach the disk.
  size_t admitChange(size_t size, size_t growth, bool isWrite, int& error, bool& dropped);

  FileSystem& m_base;
  MemoryFileSystem m_scratch;  // files created after a crash live here, unseen
  mutable std::mutex m_mutex;
  uint64_t m_writes = 0;
  uint64_t m_changes = 0;
  uint64_t m_failWriteAt = 0;
  uint64_t m_tearWriteAt = 0;
  size_t m_tearKeep = 0;
  bool m_diskLimited = false;
  uint64_t m_diskLeft = 0;
  uint64_t m_crashAtChange = 0;
  size_t m_crashTorn = 0;
  bool m_crashed = false;
};

}  // namespace vantrel::engine
