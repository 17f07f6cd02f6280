/*
 * Keeps files as shared nodes in a path map and folders as a set of paths, all behind one mutex in
 * a Shared block that the file system and every MemoryFile it opens hold jointly. open normalizes
 * the path, finds or creates the node and returns a MemoryFile pointing at it. Reads and writes
 * therefore go to the node rather than the path, and remove or rename only rebind names.
 * Byte-range locks are kept per node and per File object. lock waits on a condition variable that
 * each release signals, and a File's destructor drops all of its locks.
 */
#include "engine/memory_file_system.h"

#include <algorithm>

#include "engine/error.h"

namespace vantrel::engine {

// The content of one file. Files share it through shared_ptr, so it outlives its path entry while
// any File still holds it.
struct MemoryFileSystem::Node {
  std::string data;
};

// Locks live beside the nodes so that a File on a removed or renamed node
// still locks against the other Files of that node, as on POSIX.
struct MemoryFileSystem::Shared {
  // One held range. The owner is the MemoryFile's address, so two Files on the same node count as
  // different owners.
  struct Lock {
    const void* owner;
    uint64_t offset;
    uint64_t length;  // 0 = to the end of every file
    LockType type;
  };

  // Guards every member here and the data of every Node, and is taken by each MemoryFile call as
  // well.
  std::mutex mutex;
  // Signalled by every release, so that lock calls blocked in wait check again for conflicts.
  std::condition_variable released;
  std::map<std::string, std::shared_ptr<Node>> files;
  std::set<std::string> dirs;
  // Keyed by node address rather than path, so locks stay with the content across rename. An entry
  // is erased when its last lock goes.
  std::map<const Node*, std::vector<Lock>> locks;

  // Compares half-open ranges, where length 0 stands for no end. For example, a lock at 10 with
  // length 5 covers bytes 10 to 14, so a request at 15 does not overlap but one at 14 does.
  static bool overlaps(const Lock& l, uint64_t offset, uint64_t length) {
    uint64_t lEnd = l.length == 0 ? UINT64_MAX : l.offset + l.length;
    uint64_t end = length == 0 ? UINT64_MAX : offset + length;
    return l.offset < end && offset < lEnd;
  }

  // Only an overlapping lock of another owner can conflict, and only when either side is
  // exclusive. Two shared locks coexist, and an owner never blocks itself.
  bool conflicts(const Node* node, const void* owner, uint64_t offset, uint64_t length, LockType type) {
    auto it = locks.find(node);
    if (it == locks.end()) return false;
    for (const Lock& l : it->second) {
      if (l.owner == owner || !overlaps(l, offset, length)) continue;
      if (type == LockType::kExclusive || l.type == LockType::kExclusive) return true;
    }
    return false;
  }

  // Drops the owner's locks in the range; the parts of a lock outside it stay.
  void release(const Node* node, const void* owner, uint64_t offset, uint64_t length) {
    auto it = locks.find(node);
    if (it == locks.end()) return;
    std::vector<Lock> kept;
    uint64_t end = length == 0 ? UINT64_MAX : offset + length;
    for (const Lock& l : it->second) {
      if (l.owner != owner || !overlaps(l, offset, length)) {
        kept.push_back(l);
        continue;
      }
      // Splits a partly released lock. Suppose the owner holds offset 0 length 100 and releases
      // offset 40 length 20, so end is 60. Then kept gets 0 with length 40, and 60 with length 40.
      uint64_t lEnd = l.length == 0 ? UINT64_MAX : l.offset + l.length;
      if (l.offset < offset) kept.push_back({owner, l.offset, offset - l.offset, l.type});
      // An lEnd of UINT64_MAX means the lock ran to the end, so the remaining tail keeps length 0.
      if (lEnd > end) kept.push_back({owner, end, lEnd == UINT64_MAX ? 0 : lEnd - end, l.type});
    }
    if (kept.empty())
      locks.erase(it);
    else
      it->second = std::move(kept);
    // Waiters are woken even when nothing was released. They recheck conflicts and sleep again if
    // needed.
    released.notify_all();
  }
};

namespace {

// Returns the path before the last slash: "a/b" gives "a" and "/a" gives "/". With no slash the
// result is "", which open treats as needing no parent folder.
std::string parentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Strips trailing slashes but keeps a lone "/", so "/data/" and "/data" name the same entry. No
// other folding happens, such as of "//" or ".".
std::string normalized(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

class MemoryFile final : public File {
 public:
  MemoryFile(std::shared_ptr<MemoryFileSystem::Shared> shared, std::shared_ptr<MemoryFileSystem::Node> node,
             std::string path, bool writable)
      : m_shared(std::move(shared)), m_node(std::move(node)), m_path(std::move(path)), m_writable(writable) {}

  // The body runs before the members are destroyed, so the node is still alive while its locks are
  // dropped. Offset 0 with length 0 covers the whole range.
  ~MemoryFile() override {
    std::lock_guard<std::mutex> guard(m_shared->mutex);
    m_shared->release(m_node.get(), this, 0, 0);
  }

  // A read at the end of the content comes back short, and an offset at or past the size returns
  // 0.
  size_t readAt(uint64_t offset, void* buffer, size_t n) override {
    std::lock_guard<std::mutex> guard(m_shared->mutex);
    const std::string& d = m_node->data;
    if (offset >= d.size()) return 0;
    size_t count = std::min<uint64_t>(n, d.size() - offset);
    std::copy_n(d.data() + offset, count, static_cast<char*>(buffer));
    return count;
  }

  // The mode is checked before the mutex is taken. Writing past the end grows the content with
  // zero bytes: 3 bytes at offset 10 on a 4-byte file leave bytes 4 to 9 as zero.
  void writeAt(uint64_t offset, const void* buffer, size_t n) override {
    checkWritable();
    std::lock_guard<std::mutex> guard(m_shared->mutex);
    std::string& d = m_node->data;
    if (d.size() < offset + n) d.resize(offset + n, '\0');
    std::copy_n(static_cast<const char*>(buffer), n, d.data() + offset);
  }

  uint64_t size() override {
    std::lock_guard<std::mutex> guard(m_shared->mutex);
    return m_node->data.size();
  }

  void truncate(uint64_t size) override {
    checkWritable();
    std::lock_guard<std::mutex> guard(m_shared->mutex);
    m_node->data.resize(size, '\0');
  }

  // There is nothing to flush, since the content already lives in memory.
  void sync() override {}

  // Returns false only when wait is false and another File holds a conflicting lock. With wait
  // set, the condition variable gives up the mutex while it sleeps.
  bool lock(uint64_t offset, uint64_t length, LockType type, bool wait) override {
    std::unique_lock<std::mutex> guard(m_shared->mutex);
    while (m_shared->conflicts(m_node.get(), this, offset, length, type)) {
      if (!wait) return false;
      m_shared->released.wait(guard);
    }
    // Like fcntl, a new lock replaces the owner's lock on the same bytes.
    m_shared->release(m_node.get(), this, offset, length);
    m_shared->locks[m_node.get()].push_back({this, offset, length, type});
    return true;
  }

  void unlock(uint64_t offset, uint64_t length) override {
    std::lock_guard<std::mutex> guard(m_shared->mutex);
    m_shared->release(m_node.get(), this, offset, length);
  }

  const std::string& path() const override { return m_path; }

 private:
  void checkWritable() const {
    // A read-only File refuses writeAt and truncate with kIo.
    if (!m_writable) throw Error(ErrorCode::kIo, "cannot write " + m_path + ": opened read-only");
  }

  std::shared_ptr<MemoryFileSystem::Shared> m_shared;
  std::shared_ptr<MemoryFileSystem::Node> m_node;
  std::string m_path;
  bool m_writable;
};

}  // namespace

// The root folder exists from the start, so that "/x" has a parent folder.
MemoryFileSystem::MemoryFileSystem() : m_shared(std::make_shared<Shared>()) { m_shared->dirs.insert("/"); }

MemoryFileSystem::~MemoryFileSystem() = default;

// A folder path is refused in every mode. kReadOnly and kReadWrite need an existing file.
// kCreateNew refuses an existing one and then falls into the kCreate steps, which need the parent
// folder and empty an existing node in place, so Files already open on it see it empty.
std::unique_ptr<File> MemoryFileSystem::open(const std::string& rawPath, OpenMode mode) {
  std::string path = normalized(rawPath);
  std::lock_guard<std::mutex> guard(m_shared->mutex);
  auto it = m_shared->files.find(path);
  if (m_shared->dirs.count(path)) throw Error(ErrorCode::kIo, "cannot open " + path + ": is a folder");
  std::shared_ptr<Node> node;
  switch (mode) {
    case OpenMode::kReadOnly:
    case OpenMode::kReadWrite:
      if (it == m_shared->files.end())
        throw Error(ErrorCode::kNotFound, "cannot open " + path + ": no such file");
      node = it->second;
      break;
    case OpenMode::kCreateNew:
      if (it != m_shared->files.end()) throw Error(ErrorCode::kIo, "cannot open " + path + ": file exists");
      [[fallthrough]];
    case OpenMode::kCreate: {
      std::string parent = parentOf(path);
      if (!parent.empty() && !m_shared->dirs.count(parent))
        throw Error(ErrorCode::kNotFound, "cannot open " + path + ": no such folder");
      if (it != m_shared->files.end()) {
        node = it->second;
        node->data.clear();
      } else {
        node = std::make_shared<Node>();
        m_shared->files[path] = node;
      }
      break;
    }
  }
  // Every mode except kReadOnly gives a writable File.
  return std::make_unique<MemoryFile>(m_shared, node, path, mode != OpenMode::kReadOnly);
}

bool MemoryFileSystem::exists(const std::string& rawPath) {
  std::string path = normalized(rawPath);
  std::lock_guard<std::mutex> guard(m_shared->mutex);
  return m_shared->files.count(path) > 0 || m_shared->dirs.count(path) > 0;
}

bool MemoryFileSystem::isDirectory(const std::string& rawPath) {
  std::lock_guard<std::mutex> guard(m_shared->mutex);
  return m_shared->dirs.count(normalized(rawPath)) > 0;
}

// Erases only from the file map. Open Files keep the node, and a missing name is not an error.
void MemoryFileSystem::remove(const std::string& rawPath) {
  std::lock_guard<std::mutex> guard(m_shared->mutex);
  m_shared->files.erase(normalized(rawPath));
}

// Moves the node under the new name, replacing any file already there, once the source and the
// target's parent folder are found. Locks keyed by the node stay with it.
void MemoryFileSystem::rename(const std::string& rawFrom, const std::string& rawTo) {
  std::string from = normalized(rawFrom), to = normalized(rawTo);
  std::lock_guard<std::mutex> guard(m_shared->mutex);
  auto it = m_shared->files.find(from);
  if (it == m_shared->files.end())
    throw Error(ErrorCode::kNotFound, "cannot rename " + from + ": no such file");
  if (!m_shared->dirs.count(parentOf(to)))
    throw Error(ErrorCode::kNotFound, "cannot rename " + from + ": no folder for " + to);
  std::shared_ptr<Node> node = it->second;
  m_shared->files.erase(it);
  m_shared->files[to] = std::move(node);
}

// Lists only direct children, from both files and folders, as bare names in sorted order. For
// "/a", the file "/a/b/c" is skipped but the folder "/a/b" gives "b". The path != dir test keeps
// "/" out of its own listing, since parentOf("/") is "/".
std::vector<std::string> MemoryFileSystem::listDirectory(const std::string& rawDir) {
  std::string dir = normalized(rawDir);
  std::lock_guard<std::mutex> guard(m_shared->mutex);
  if (!m_shared->dirs.count(dir))
    throw Error(ErrorCode::kNotFound, "cannot list " + dir + ": no such folder");
  std::vector<std::string> names;
  auto collect = [&](const std::string& path) {
    if (path != dir && parentOf(path) == dir) names.push_back(path.substr(path.find_last_of('/') + 1));
  };
  for (const auto& [path, node] : m_shared->files) collect(path);
  for (const auto& path : m_shared->dirs) collect(path);
  std::sort(names.begin(), names.end());
  return names;
}

// Adds the folder and each of its ancestors, up to but not including "/", working from the deepest
// one up. It stops with kIo at the first path that is a file, and the folders added before that
// stay.
void MemoryFileSystem::createDirectories(const std::string& rawDir) {
  std::string dir = normalized(rawDir);
  std::lock_guard<std::mutex> guard(m_shared->mutex);
  for (std::string d = dir; !d.empty() && d != "/"; d = parentOf(d)) {
    if (m_shared->files.count(d))
      throw Error(ErrorCode::kIo, "cannot create folder " + d + ": a file is in the way");
    m_shared->dirs.insert(d);
  }
}

// Folders need no flushing when they live in memory.
void MemoryFileSystem::syncDirectory(const std::string&) {}

std::string MemoryFileSystem::contents(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_shared->mutex);
  auto it = m_shared->files.find(normalized(path));
  if (it == m_shared->files.end()) throw Error(ErrorCode::kNotFound, "no such file " + path);
  // Returns a copy of the content as it is at this moment.
  return it->second->data;
}

// kCreate first empties an existing file, so the result is exactly data. The temporary File is
// dropped when the call ends.
void MemoryFileSystem::setContents(const std::string& path, std::string data) {
  auto file = open(path, OpenMode::kCreate);
  file->writeAt(0, data.data(), data.size());
}

}  // namespace vantrel::engine
