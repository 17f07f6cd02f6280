// Where query results live: each result is an immutable table image (a
// DBF header, the records in chunks, the end mark) served read-only
// through a FileSystem, so a Cursor reads the rows where the query wrote
// them, without copying them into a file. A result is named only until
// its cursor has opened it; the open File keeps the image alive, and it
// goes away with the cursor.
// Thread safety: safe for concurrent use; each File by one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/file_system.h"

namespace vantrel::engine::sql {

struct TableImage {
  std::string header;
  std::vector<std::string> chunks;  // whole records, in order
  uint64_t size() const;            // header, records and the end mark
};

class ResultFileSystem final : public FileSystem {
 public:
  static constexpr const char* kFolder = "/results";

  // The process's one instance; it is never destroyed, so no cursor
  // outlives it.
  static ResultFileSystem& instance();

  // Publishes an image as <kFolder>/<name>.DBF.
  void publish(const std::string& name, std::shared_ptr<const TableImage> image);
  // Unnames it; Files already open keep reading it.
  void remove(const std::string& path) override;

  std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;
  bool exists(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  void rename(const std::string& from, const std::string& to) override;
  std::vector<std::string> listDirectory(const std::string& dir) override;
  void createDirectories(const std::string& dir) override;
  void syncDirectory(const std::string& dir) override;

 private:
  std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<const TableImage>> m_images;  // by path
};

}  // namespace vantrel::engine::sql
