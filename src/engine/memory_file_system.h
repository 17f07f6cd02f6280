// MemoryFileSystem: a FileSystem held in memory, for query results, tests
// and the fuzz targets. Files and folders behave like POSIX ones: an open
// File keeps its content after remove or rename, byte-range locks belong
// to the File object (two Files on one path exclude each other) and a
// waiting lock blocks until the holder lets go.
// Thread safety: safe for concurrent use; each File by one thread at a time.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/file_system.h"

namespace vantrel::engine {

class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

  std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;
  bool exists(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  void remove(const std::string& path) override;
  void rename(const std::string& from, const std::string& to) override;
  std::vector<std::string> listDirectory(const std::string& dir) override;
  void createDirectories(const std::string& dir) override;
  void syncDirectory(const std::string& dir) override;

  // Whole content of a file (for tests); kNotFound when missing.
  std::string contents(const std::string& path);
  void setContents(const std::string& path, std::string data);

  struct Node;
  struct Shared;

 private:
  std::shared_ptr<Shared> m_shared;
};

}  // namespace vantrel::engine
