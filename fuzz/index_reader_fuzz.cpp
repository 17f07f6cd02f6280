// libFuzzer target for the compound index reader: the input becomes an index
// file in memory, which is opened, iterated in both directions, searched,
// checked with verify() and written to. Whatever the bytes, the result must
// be an engine::Error, never a crash, a hang or a sanitizer report.
//
// Input: byte 0 picks the mode, the rest is the payload.
//   bit 0 clear: the payload is the file itself.
//   bit 0 set:   bytes 1-3 shape a valid file (key length, entry count, tags)
//                that is built first; the rest of the payload is a list of
//                (3-byte offset, byte) damages applied to it.
//   bit 1 set:   every page and the header get valid checksums after the
//                damage, so the fuzzer reaches the structure checks behind them.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/index_file.h"
#include "engine/index_format.h"
#include "engine/memory_file_system.h"

using namespace vantrel::engine;
namespace fmt = vantrel::engine::index_format;

namespace {

const char* const kPath = "FUZZ.CDX";

std::string entryKey(uint32_t i, uint32_t keyLength) {
  std::string key(keyLength, ' ');
  for (uint32_t b = 0; b < keyLength && b < 4; ++b)
    key[b] = static_cast<char>('A' + (i >> (8 * (3 - b))) % 26);
  return key;
}

void buildValidFile(MemoryFileSystem& fs, const uint8_t* shape) {
  const uint32_t keyLength = 1 + shape[0] % 48;
  const uint32_t count = shape[1] * 4u + shape[2] % 4;
  std::vector<IndexTagInfo> tags(1 + shape[2] % 3);
  for (size_t t = 0; t < tags.size(); ++t) {
    tags[t].name = "T" + std::to_string(t);
    tags[t].expression = "FIELD" + std::to_string(t);
    tags[t].keyLength = keyLength + static_cast<uint32_t>(t);
  }
  auto index = IndexFile::create(fs, kPath, tags);
  for (size_t t = 0; t < tags.size(); ++t) {
    std::vector<std::pair<std::string, uint32_t>> entries;
    for (uint32_t i = 0; i < count; ++i) entries.emplace_back(entryKey(i * 7, tags[t].keyLength), i + 1);
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    index->beginWrite();
    index->bulkLoad(static_cast<int>(t), entries);
    index->commitWrite();
  }
  // A second, smaller load and a few removals leave free pages behind.
  index->beginWrite();
  std::vector<std::pair<std::string, uint32_t>> fewer;
  for (uint32_t i = 0; i < count / 2; ++i) fewer.emplace_back(entryKey(i * 7, keyLength), i + 1);
  std::sort(fewer.begin(), fewer.end());
  fewer.erase(std::unique(fewer.begin(), fewer.end()), fewer.end());
  index->bulkLoad(0, fewer);
  for (uint32_t i = 0; i < count; i += 3) index->remove(0, entryKey(i * 7, keyLength), i + 1);
  index->setTableRecordCount(count);
  index->commitWrite();
}

void reseal(std::string& file) {
  uint8_t* p = reinterpret_cast<uint8_t*>(file.data());
  for (size_t at = fmt::kPageSize; at + fmt::kPageSize <= file.size(); at += fmt::kPageSize)
    fmt::sealPage(p + at);
  if (file.size() >= fmt::kHeaderDirectory) {
    const uint32_t used = fmt::load32(p + fmt::kHeaderUsed);
    if (used >= fmt::kHeaderDirectory && used <= file.size() && used <= fmt::kPageSize)
      fmt::sealHeader(p, used);
  }
}

void walkTag(IndexFile& index, int tag) {
  auto it = index.newIterator(tag);
  // Links are checked on every step, so a walk ends; the bound only keeps a
  // single run short.
  size_t steps = 0;
  for (it->seekFirst(); it->valid() && steps < 100000; it->next()) ++steps;
  steps = 0;
  for (it->seekLast(); it->valid() && steps < 100000; it->prev()) ++steps;
  const uint32_t keyLength = index.tags()[static_cast<size_t>(tag)].keyLength;
  for (uint32_t probe : {0u, 5u, 700u, 0xFFFFFFu}) {
    it->seek(entryKey(probe, keyLength), probe);
    if (it->valid()) it->next();
    it->seek(entryKey(probe, keyLength).substr(0, 1));
    if (it->valid()) it->prev();
  }
}

void exercise(MemoryFileSystem& fs) {
  std::unique_ptr<IndexFile> index;
  try {
    index = IndexFile::open(fs, kPath);
  } catch (const Error&) {
    return;
  }
  index->setCacheCapacity(8);
  (void)index->needsRebuild();
  (void)index->verify();
  for (size_t tag = 0; tag < index->tags().size(); ++tag) {
    try {
      walkTag(*index, static_cast<int>(tag));
    } catch (const Error&) {
    }
  }
  try {
    (void)index->tableRecordCount();
    index->beginWrite();
    if (!index->tags().empty()) {
      const uint32_t keyLength = index->tags()[0].keyLength;
      for (uint32_t i = 0; i < 60; ++i) index->insert(0, entryKey(i * 13, keyLength), i + 5);
      for (uint32_t i = 0; i < 60; i += 2) index->remove(0, entryKey(i * 7, keyLength), i + 1);
    }
    index->commitWrite();
    (void)index->verify();
    if (!index->tags().empty()) walkTag(*index, 0);
  } catch (const Error&) {
    index->abandonWrite();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  MemoryFileSystem fs;
  std::string file;
  if (mode & 1) {
    if (size < 4) return 0;
    try {
      buildValidFile(fs, data + 1);
    } catch (const Error&) {
      __builtin_trap();  // building a valid file must always work
    }
    file = fs.contents(kPath);
    for (size_t at = 4; at + 4 <= size; at += 4) {
      const size_t offset = (size_t{data[at]} << 16 | size_t{data[at + 1]} << 8 | data[at + 2]) % file.size();
      file[offset] = static_cast<char>(data[at + 3]);
    }
  } else {
    file.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  }
  if (mode & 2) reseal(file);
  fs.setContents(kPath, std::move(file));
  exercise(fs);
  return 0;
}
