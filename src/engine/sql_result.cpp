/*
 * Serves query results as read-only in-memory DBF files. publish names an immutable TableImage,
 * and open returns an ImageFile that shares ownership of it. readAt builds each read from the
 * header, the record chunks and a final end mark. One mutex guards the name map; each ImageFile
 * reads its own image without it. Every create, write, truncate or rename throws kReadOnly.
 */
#include "engine/sql_result.h"

#include <algorithm>
#include <cstring>

#include "engine/dbf_format.h"
#include "engine/error.h"

namespace vantrel::engine::sql {
namespace {

[[noreturn]] void readOnly(const std::string& path) {
  throw Error(ErrorCode::kReadOnly, "query result " + path + " cannot be changed");
}

class ImageFile final : public File {
 public:
  ImageFile(std::shared_ptr<const TableImage> image, std::string path)
      : m_image(std::move(image)), m_path(std::move(path)), m_size(m_image->size()) {}

  // Walks the pieces in file order, with start the file offset of the current piece, and copies
  // the overlap of each with the unread part of the request; e.g. a 100-byte header with offset 90
  // and n 20 takes 10 bytes from the header and the first 10 of the first chunk.
  size_t readAt(uint64_t offset, void* buffer, size_t n) override {
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    uint64_t start = 0;
    auto copy = [&](const char* data, uint64_t length) {
      uint64_t at = offset + done;
      if (done < n && at >= start && at < start + length) {
        size_t count = static_cast<size_t>(std::min<uint64_t>(n - done, start + length - at));
        std::memcpy(out + done, data + (at - start), count);
        done += count;
      }
      start += length;
    };
    copy(m_image->header.data(), m_image->header.size());
    for (const std::string& chunk : m_image->chunks) {
      // Stops once the request is filled or the next piece begins beyond it.
      if (done == n || start > offset + n) break;
      copy(chunk.data(), chunk.size());
    }
    const char eof = static_cast<char>(dbf::kEndOfFile);
    // The end mark is the file's last byte and is served only when the read has reached that
    // offset; reads running past it return fewer than n bytes.
    if (done < n && offset + done == m_size - 1) copy(&eof, 1);
    return done;
  }

  void writeAt(uint64_t, const void*, size_t) override { readOnly(m_path); }
  uint64_t size() override { return m_size; }
  void truncate(uint64_t) override { readOnly(m_path); }
  void sync() override {}
  // Nobody else can open a result: every lock is granted.
  bool lock(uint64_t, uint64_t, LockType, bool) override { return true; }
  void unlock(uint64_t, uint64_t) override {}
  const std::string& path() const override { return m_path; }

 private:
  std::shared_ptr<const TableImage> m_image;
  std::string m_path;
  uint64_t m_size;
};

}  // namespace

uint64_t TableImage::size() const {
  // The extra 1 is the end mark that readAt serves after the last chunk.
  uint64_t n = header.size() + 1;
  for (const std::string& c : chunks) n += c.size();
  return n;
}

ResultFileSystem& ResultFileSystem::instance() {
  static ResultFileSystem* fs = new ResultFileSystem();
  return *fs;
}

void ResultFileSystem::publish(const std::string& name, std::shared_ptr<const TableImage> image) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Publishing the same name again replaces its image, while files already open keep reading the
  // old one.
  m_images[joinPath(kFolder, name + ".DBF")] = std::move(image);
}

void ResultFileSystem::remove(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_images.erase(path);
}

std::unique_ptr<File> ResultFileSystem::open(const std::string& path, OpenMode mode) {
  // Creating modes are refused before the lock is taken; any other mode opens the image read-only.
  if (mode == OpenMode::kCreate || mode == OpenMode::kCreateNew) readOnly(path);
  std::lock_guard<std::mutex> guard(m_mutex);
  auto it = m_images.find(path);
  if (it == m_images.end()) throw Error(ErrorCode::kNotFound, "no query result " + path);
  return std::make_unique<ImageFile>(it->second, path);
}

bool ResultFileSystem::exists(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_mutex);
  return path == kFolder || m_images.count(path) > 0;
}

bool ResultFileSystem::isDirectory(const std::string& path) { return path == kFolder; }

void ResultFileSystem::rename(const std::string& from, const std::string&) { readOnly(from); }

std::vector<std::string> ResultFileSystem::listDirectory(const std::string& dir) {
  std::lock_guard<std::mutex> guard(m_mutex);
  std::vector<std::string> names;
  if (dir != kFolder) return names;
  // Strips the folder and the separator after it, leaving the NAME.DBF part.
  for (const auto& [path, image] : m_images) names.push_back(path.substr(std::strlen(kFolder) + 1));
  return names;
}

void ResultFileSystem::createDirectories(const std::string& dir) { readOnly(dir); }
void ResultFileSystem::syncDirectory(const std::string&) {}

}  // namespace vantrel::engine::sql
