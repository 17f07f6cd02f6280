/*
 * Copies one file in 1 MiB chunks into "<target>.tmp", syncs it and closes it, then renames it
 * over the target. On any exception the temporary file is removed and the exception rethrown, so
 * the target keeps its old contents.
 */
#include "db/table_file_copy.h"

#include <vector>

namespace vantrel::db {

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
    // The output handle is closed before the rename.
    out.reset();
    fs.rename(temp, to);
  } catch (...) {
    fs.remove(temp);
    throw;
  }
}

}  // namespace vantrel::db
