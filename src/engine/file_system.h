// All operating-system access of the engine goes through FileSystem and File,
// so tests can inject failed writes, a full disk and torn writes (see
// fault_injection_file_system.h) and check that nothing posted is lost.
// Thread safety: a File may be used by one thread at a time; FileSystem
// implementations are safe for concurrent use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::engine {

enum class LockType { kShared, kExclusive };

enum class OpenMode {
  kReadOnly,
  kReadWrite,  // existing file
  kCreate,     // create, or truncate an existing file
  kCreateNew,  // create; fails with kIo when the file exists
};

class File {
 public:
  virtual ~File() = default;

  // Reads up to n bytes at offset; returns the count read (short at end of file).
  virtual size_t readAt(uint64_t offset, void* buffer, size_t n) = 0;
  // Writes all n bytes or throws (kDiskFull, kIo).
  virtual void writeAt(uint64_t offset, const void* buffer, size_t n) = 0;
  virtual uint64_t size() = 0;
  virtual void truncate(uint64_t size) = 0;
  virtual void sync() = 0;

  // Byte-range locks belong to this open file, not to the process: two File
  // objects on one path in one process exclude each other exactly as two
  // processes do, and closing one never drops the other's locks.
  // Returns false when wait is false and another holder conflicts.
  virtual bool lock(uint64_t offset, uint64_t length, LockType type, bool wait) = 0;
  virtual void unlock(uint64_t offset, uint64_t length) = 0;

  virtual const std::string& path() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The real file system (POSIX, open-file-description locks).
  static FileSystem& standard();

  virtual std::unique_ptr<File> open(const std::string& path, OpenMode mode) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual bool isDirectory(const std::string& path) = 0;
  // Removing a missing file is not an error.
  virtual void remove(const std::string& path) = 0;
  // Atomically replaces `to` when it exists.
  virtual void rename(const std::string& from, const std::string& to) = 0;
  // Plain names of the entries of dir, without "." and "..".
  virtual std::vector<std::string> listDirectory(const std::string& dir) = 0;
  virtual void createDirectories(const std::string& dir) = 0;
  // Makes renames and creations in dir durable.
  virtual void syncDirectory(const std::string& dir) = 0;
};

// Joins a folder and a file name with one separator.
std::string joinPath(const std::string& dir, const std::string& name);

// Finds `name` in `dir` without regard to case ("HawbTI.dbf" finds
// "HAWBTI.DBF"). Returns the path of the existing entry; when there is none,
// returns dir joined with name as given. An exact-case match wins.
std::string resolvePath(FileSystem& fs, const std::string& dir, const std::string& name);

}  // namespace vantrel::engine
