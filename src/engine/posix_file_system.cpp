// FileSystem over POSIX calls. Locks are open-file-description locks
// (F_OFD_SETLK): classic fcntl locks belong to the process and vanish when any
// descriptor of the file is closed, which would silently drop the record
// locks of one cursor when another cursor of the same table closes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/error.h"
#include "engine/file_system.h"

namespace vantrel::engine {
namespace {

// `what` is a plain C string so that building the arguments allocates
// nothing that could change errno before it is read.
[[noreturn]] void throwErrno(const char* what, const std::string& path, int err) {
  // Only disk-full (ENOSPC, EDQUOT) and missing-file (ENOENT) errno values get their own codes.
  // Every other errno becomes kIo. The strerror text is appended to the message.
  ErrorCode code = (err == ENOSPC || err == EDQUOT) ? ErrorCode::kDiskFull
                   : (err == ENOENT)                ? ErrorCode::kNotFound
                                                    : ErrorCode::kIo;
  throw Error(code, std::string(what) + " " + path + ": " + std::strerror(err));
}

// Owns one descriptor and closes it in the destructor. Locks taken through it belong to its open
// file description.
class PosixFile final : public File {
 public:
  PosixFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
  ~PosixFile() override { ::close(m_fd); }

  // Loops because pread may return fewer bytes than asked. It retries on EINTR and stops early
  // only at end of file, so a result below n means the file ended.
  size_t readAt(uint64_t offset, void* buffer, size_t n) override {
    size_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < n) {
      ssize_t r = ::pread(m_fd, out + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        throwErrno("cannot read", m_path, errno);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  }

  // pwrite can also write only part of the buffer, so the loop continues from where it stopped.
  // EINTR is retried. Any other error throws, and the bytes written before it stay written.
  void writeAt(uint64_t offset, const void* buffer, size_t n) override {
    size_t done = 0;
    const char* in = static_cast<const char*>(buffer);
    while (done < n) {
      ssize_t r = ::pwrite(m_fd, in + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        throwErrno("cannot write", m_path, errno);
      }
      done += static_cast<size_t>(r);
    }
  }

  uint64_t size() override {
    struct stat st;
    if (::fstat(m_fd, &st) != 0) throwErrno("cannot stat", m_path, errno);
    return static_cast<uint64_t>(st.st_size);
  }

  void truncate(uint64_t size) override {
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) throwErrno("cannot truncate", m_path, errno);
  }

  // fdatasync flushes the data plus only the metadata needed to read it back, such as the size.
  void sync() override {
    if (::fdatasync(m_fd) != 0) throwErrno("cannot sync", m_path, errno);
  }

  // A zero length locks to the end of the file, as in fcntl. With wait, F_OFD_SETLKW blocks until
  // the lock is granted. Without it, EAGAIN or EACCES means the range is held, and the call
  // returns false. EINTR is retried in both cases, and other errors throw.
  bool lock(uint64_t offset, uint64_t length, LockType type, bool wait) override {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type == LockType::kShared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    for (;;) {
      if (::fcntl(m_fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
      if (errno == EINTR) continue;
      if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
      throwErrno("cannot lock", m_path, errno);
    }
  }

  void unlock(uint64_t offset, uint64_t length) override {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    // Unlocking never waits, and for fcntl a range this File does not hold is not an error.
    while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
      if (errno != EINTR) throwErrno("cannot unlock", m_path, errno);
    }
  }

  const std::string& path() const override { return m_path; }

 private:
  int m_fd;
  std::string m_path;
};

class PosixFileSystem final : public FileSystem {
 public:
  // O_CLOEXEC keeps the descriptor out of executed child programs. kCreate truncates an existing
  // file. kCreateNew fails with EEXIST on one, which throwErrno turns into kIo. New files get mode
  // 0666 less the umask.
  std::unique_ptr<File> open(const std::string& path, OpenMode mode) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::kReadOnly:
        flags |= O_RDONLY;
        break;
      case OpenMode::kReadWrite:
        flags |= O_RDWR;
        break;
      case OpenMode::kCreate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
      case OpenMode::kCreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) throwErrno("cannot open", path, errno);
    return std::make_unique<PosixFile>(fd, path);
  }

  // Any stat failure counts as not existing, not only ENOENT.
  bool exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  bool isDirectory(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  // A missing file counts as already removed.
  void remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throwErrno("cannot remove", path, errno);
  }

  // On POSIX, rename replaces an existing target in one step.
  void rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) throwErrno("cannot rename", from, errno);
  }

  // readdir gives entries in no set order, hence the sort. "." and ".." are left out of the names.
  std::vector<std::string> listDirectory(const std::string& dir) override {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) throwErrno("cannot list", dir, errno);
    while (struct dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      names.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }

  // create_directories also creates missing ancestors, and an existing folder is not an error.
  void createDirectories(const std::string& dir) override {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw Error(ErrorCode::kIo, "cannot create folder " + dir + ": " + ec.message());
  }

  // fsync on the folder makes created, removed or renamed entries in it durable.
  void syncDirectory(const std::string& dir) override {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throwErrno("cannot open folder", dir, errno);
    ::fsync(fd);
    ::close(fd);
  }
};

// Compares byte by byte through tolower. The unsigned char parameters keep bytes above 127 from
// reaching tolower as negative values.
bool equalsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

// Returns one instance per process, built on first use. Since C++11, the initialization of a
// function-local static is thread-safe.
FileSystem& FileSystem::standard() {
  static PosixFileSystem fs;
  return fs;
}

// Inserts a slash only when dir does not already end in one. An empty dir gives the bare name.
std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Tries the exact joined path first. If it is missing and the folder exists, the first sorted
// entry equal to name when case is ignored wins, so "Orders.DBF" is found for "orders.dbf".
// Otherwise the exact path comes back even though it does not exist, and opening it reports the
// failure. An empty dir stands for the current folder.
std::string resolvePath(FileSystem& fs, const std::string& dir, const std::string& name) {
  std::string exact = joinPath(dir, name);
  if (fs.exists(exact)) return exact;
  if (!fs.isDirectory(dir.empty() ? "." : dir)) return exact;
  for (const std::string& entry : fs.listDirectory(dir.empty() ? "." : dir)) {
    if (equalsIgnoreCase(entry, name)) return joinPath(dir, entry);
  }
  return exact;
}

}  // namespace vantrel::engine
