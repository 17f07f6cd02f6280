// Tests of the compound index file: a random-operation model check against
// std::set, seeks, duplicates, bulk load, reopening, files that are not ours
// or are damaged, the dirty mark after abandoned and killed writes, writers
// in other processes, and verify() on damaged pages.
#include "engine/index_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "engine/error.h"
#include "engine/fault_injection_file_system.h"
#include "engine/index_format.h"
#include "testing/temp_folder.h"

namespace vantrel::engine {
namespace {

using Entry = std::pair<std::string, uint32_t>;
using Model = std::set<Entry>;
namespace fmt = index_format;

// Every test opens and creates files through the standard file system; ReadOnlyFileSystem also
// forwards to it.
FileSystem& fs() { return FileSystem::standard(); }

// Builds a tag whose expression repeats its name, with empty condition and all flags off, so it
// indexes every record and the tree orders plain bytes.
IndexTagInfo tagInfo(const std::string& name, uint32_t keyLength) {
  IndexTagInfo t;
  t.name = name;
  t.expression = name;
  t.keyLength = keyLength;
  return t;
}

// Text padded with blanks to the key length, as the table layer builds keys.
std::string key(std::string_view text, uint32_t length) {
  // resize pads shorter text with blanks and cuts longer text to the key length, e.g. key("BERN",
  // 6) gives "BERN  " and key("SPRINGFIELD", 6) gives "SPRING".
  std::string k(text);
  k.resize(length, ' ');
  return k;
}

// Walks the tag from its first entry with next() until the iterator is no longer valid. Each key
// is copied into the result because the vector outlives the iterator.
std::vector<Entry> scanForward(IndexFile& index, int tag) {
  std::vector<Entry> out;
  auto it = index.newIterator(tag);
  for (it->seekFirst(); it->valid(); it->next()) out.emplace_back(std::string(it->key()), it->recordNumber());
  return out;
}

// The same walk from the last entry with prev(); checkAll compares it with the model in reverse,
// so both sibling directions are checked.
std::vector<Entry> scanBackward(IndexFile& index, int tag) {
  std::vector<Entry> out;
  auto it = index.newIterator(tag);
  for (it->seekLast(); it->valid(); it->prev()) out.emplace_back(std::string(it->key()), it->recordNumber());
  return out;
}

// Keys are "K" and eight zero-padded digits, blank-padded to keyLength, with record number i + 1,
// e.g. i = 0 gives ("K00000000", 1). Zero padding makes byte order match numeric order, so the
// vector is strictly increasing, as bulkLoad requires.
std::vector<Entry> sortedEntries(size_t count, uint32_t keyLength) {
  std::vector<Entry> entries;
  for (size_t i = 0; i < count; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "K%08zu", i);
    entries.emplace_back(key(text, keyLength), static_cast<uint32_t>(i + 1));
  }
  return entries;
}

// One write holding only the bulk load, committed at once, so other users see the old or the new
// content of the tag.
void bulkLoad(IndexFile& index, int tag, const std::vector<Entry>& entries) {
  index.beginWrite();
  index.bulkLoad(tag, entries);
  index.commitWrite();
}

// Returns the code of the Error the action throws; any other exception propagates. If nothing is
// thrown it records a test failure and returns kIo.
ErrorCode errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.code();
  }
  ADD_FAILURE() << "no error thrown";
  return ErrorCode::kIo;
}

// Reads, changes and re-seals one page of a closed index file.
void patchPage(const std::string& path, uint32_t number, const std::function<void(uint8_t*)>& change,
               bool reseal = true) {
  // The whole file is read into memory, one page is changed in place, and the whole content is
  // written back. The ASSERT returns early, before anything is written, when the file is too
  // short.
  std::string content = testing::readFile(path);
  // Page `number` needs number + 1 whole pages, e.g. page 2 needs at least three pages of file.
  ASSERT_GE(content.size(), (number + 1) * size_t{fmt::kPageSize});
  uint8_t* p = reinterpret_cast<uint8_t*>(content.data()) + number * size_t{fmt::kPageSize};
  change(p);
  // The header is resealed over the byte count it records at kHeaderUsed, other pages with
  // sealPage. With reseal false the old seal stays, so the change is seen as a seal mismatch
  // rather than as bad content.
  if (reseal && number == 0) fmt::sealHeader(p, fmt::load32(p + fmt::kHeaderUsed));
  if (reseal && number != 0) fmt::sealPage(p);
  testing::writeFile(path, content);
}

// --- random operations against a std::set model ---

struct ModelCase {
  // Shown in test names through PrintTo and the name generator of the instantiation.
  const char* name;
  uint32_t keyLength;
  int letters;  // alphabet size of the keys: small means many equal keys
  // Passed to setCacheCapacity; a handful of pages forces evictions during reads and writes.
  size_t cachePages;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.name; }

class IndexModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(IndexModelTest, RandomOperationsMatchASortedSet) {
  const ModelCase c = GetParam();
  testing::TempFolder dir;
  const std::string path = dir.file("MODEL.CDX");
  // A fresh file with one tag, number 0, which the whole test uses.
  auto index = IndexFile::create(fs(), path, {tagInfo("A", c.keyLength)});
  index->setCacheCapacity(c.cachePages);
  // A fixed seed makes every run repeat the same sequence of operations, so a failure can be
  // reproduced.
  std::mt19937 rng(20240611);
  Model model;

  // Each byte is one of the first `letters` capitals, e.g. letters 4 and length 3 allow only 64
  // distinct keys, so many entries share a key and differ only by record number.
  auto randomKey = [&](size_t length) {
    std::string k(length, ' ');
    for (char& ch : k) ch = static_cast<char>('A' + rng() % c.letters);
    return k;
  };
  // Compares seek and collectRecordNumbers with std::set on random prefixes. The prefix is padded
  // with NUL bytes, which sort below every letter, so lower_bound of (padded, recno) gives the
  // first full key that starts with the prefix or is larger.
  auto checkSeeks = [&](int count) {
    auto it = index->newIterator(0);
    for (int i = 0; i < count; ++i) {
      const size_t length = 1 + rng() % c.keyLength;
      const std::string prefix = randomKey(length);
      // About one seek in three uses record number 0, the default of seek; the rest use 0 to 1999.
      const uint32_t recno = rng() % 3 == 0 ? 0 : rng() % 2000;
      it->seek(prefix, recno);
      std::string padded = prefix;
      padded.resize(c.keyLength, '\0');
      auto expected = model.lower_bound({padded, recno});
      // The range from the prefix up to another one, read at once.
      const std::string high = randomKey(1 + rng() % c.keyLength);
      std::vector<uint32_t> got, want;
      index->collectRecordNumbers(0, prefix, high, got);
      // The range starts at record number 0 and ends when the key's first high.size() bytes exceed
      // high, the same rule collectRecordNumbers states.
      for (auto e = model.lower_bound({padded, 0});
           e != model.end() && e->first.compare(0, high.size(), high) <= 0; ++e)
        want.push_back(e->second);
      ASSERT_EQ(got, want) << "range " << prefix << " to " << high;
      // The seek is valid exactly when the model has an entry at or after the target.
      ASSERT_EQ(it->valid(), expected != model.end()) << "seek " << prefix << " " << recno;
      if (!it->valid()) continue;
      ASSERT_EQ(Entry(std::string(it->key()), it->recordNumber()), *expected);
      // A step either way from a seek lands on the model's neighbours.
      if (rng() % 2) {
        it->next();
        auto after = std::next(expected);
        ASSERT_EQ(it->valid(), after != model.end());
        if (it->valid()) {
          ASSERT_EQ(Entry(std::string(it->key()), it->recordNumber()), *after);
        }
      } else {
        it->prev();
        ASSERT_EQ(it->valid(), expected != model.begin());
        if (it->valid()) {
          ASSERT_EQ(Entry(std::string(it->key()), it->recordNumber()), *std::prev(expected));
        }
      }
    }
  };
  // Full forward and backward scans plus verify(); every 20th round and after each phase, because
  // a full scan is slow.
  auto checkAll = [&] {
    std::vector<Entry> expected(model.begin(), model.end());
    ASSERT_EQ(scanForward(*index, 0), expected);
    std::reverse(expected.begin(), expected.end());
    ASSERT_EQ(scanBackward(*index, 0), expected);
    ASSERT_EQ(index->verify(), std::vector<std::string>());
  };

  // Grow, shrink to nothing, grow again: splits, merges, evening out,
  // root collapse and reuse of freed pages.
  uint64_t largestFile = 0;
  // Each phase is {rounds, percent of inserts}. Phase 0 grows the tag, phase 1 mostly removes
  // until empty, and phase 2 grows it again on the pages freed meanwhile.
  const int phases[][2] = {{220, 80}, {260, 10}, {220, 80}};
  for (int phase = 0; phase < 3; ++phase) {
    const int rounds = phases[phase][0];
    const int insertPercent = phases[phase][1];
    for (int round = 0; round < rounds; ++round) {
      index->beginWrite();
      const int ops = 1 + static_cast<int>(rng() % 60);
      for (int op = 0; op < ops; ++op) {
        // An empty model always inserts, since the victim branch needs an entry. insert's result
        // must match whether std::set added the entry.
        if (static_cast<int>(rng() % 100) < insertPercent || model.empty()) {
          Entry e{randomKey(c.keyLength), 1 + rng() % 2000};
          ASSERT_EQ(index->insert(0, e.first, e.second), model.insert(e).second);
        } else if (rng() % 8 == 0) {
          Entry e{randomKey(c.keyLength), 1 + rng() % 2000};
          ASSERT_EQ(index->remove(0, e.first, e.second), model.erase(e) == 1);
        } else {
          // Removes an entry that exists, picked by position; std::next walks the set, so this
          // costs linear time.
          auto victim = std::next(model.begin(), static_cast<std::ptrdiff_t>(rng() % model.size()));
          ASSERT_TRUE(index->remove(0, victim->first, victim->second));
          model.erase(victim);
        }
      }
      // Seeks made before commitWrite must see this write's own changes.
      if (round % 7 == 0) checkSeeks(3);  // the writer reads its own changes
      index->commitWrite();
      // After the commit the same checks pass outside a write, through the reader path and its
      // cache.
      checkSeeks(4);
      if (round % 20 == 0) checkAll();
      // Phase 1 may empty the model early; the loop below drains whatever is left.
      if (phase == 1 && model.empty()) break;
    }
    checkAll();
    const uint64_t size = std::filesystem::file_size(path);
    // The size after phase 0 is the bound phase 2 is held to.
    if (phase == 0) largestFile = size;
    if (phase == 1) {
      // One entry per write until the tag is empty, so phase 1 always ends with the tree removed
      // down to nothing.
      while (!model.empty()) {
        index->beginWrite();
        ASSERT_TRUE(index->remove(0, model.begin()->first, model.begin()->second));
        index->commitWrite();
        model.erase(model.begin());
      }
      checkAll();
    }
    if (phase == 2) {
      // The file may grow by at most one eighth over its phase-0 size. For example, 800 pages
      // allows 900, which holds only when pages freed in phase 1 are handed out again.
      EXPECT_LE(size, largestFile + largestFile / 8) << "freed pages were not reused";
    }
  }

  // Closing the only object before reopening checks that committed content and a clear dirty mark
  // are in the file itself.
  index.reset();
  auto reopened = IndexFile::open(fs(), path);
  EXPECT_EQ(scanForward(*reopened, 0), std::vector<Entry>(model.begin(), model.end()));
  EXPECT_FALSE(reopened->needsRebuild());
}

// Three shapes: 3-byte keys over 4 letters with many equal keys; 240-byte keys, few per page and
// so a deep tree; and a cache of 4 pages that is nearly always missed.
INSTANTIATE_TEST_SUITE_P(Shapes, IndexModelTest,
                         ::testing::Values(ModelCase{"ShortKeysManyDuplicates", 3, 4, 2048},
                                           ModelCase{"LongKeysDeepTree", 240, 3, 2048},
                                           ModelCase{"TinyCache", 16, 6, 4}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return info.param.name; });

// --- seeks and duplicates ---

TEST(IndexFileTest, SeekFindsPrefixesAndTheNextRecordNumber) {
  testing::TempFolder dir;
  auto index = IndexFile::create(fs(), dir.file("S.CDX"), {tagInfo("CITY", 6)});
  index->beginWrite();
  // BERLIN is inserted with records 7, 2 and 5 out of order; the final scan shows them sorted by
  // record number.
  for (const auto& [text, recno] : std::vector<std::pair<const char*, uint32_t>>{
           {"BERLIN", 7}, {"BERLIN", 2}, {"BERN", 4}, {"BOSTON", 1}, {"DALLAS", 9}, {"BERLIN", 5}}) {
    EXPECT_TRUE(index->insert(0, key(text, 6), recno));
  }
  // Entries are unique per (key, record number): a second insert of (BERLIN, 5) returns false.
  EXPECT_FALSE(index->insert(0, key("BERLIN", 6), 5)) << "the same entry twice";
  EXPECT_FALSE(index->remove(0, key("BERLIN", 6), 3)) << "an entry that is not there";
  index->commitWrite();

  struct Case {
    std::string key;
    uint32_t recno;
    std::string foundKey;  // "" = end
    uint32_t foundRecno;
  };
  // "BERN  " followed by three NUL bytes, longer than the 6-byte key length.
  const std::string nulTail = std::string("BERN  ") + std::string(3, '\0');
  // For example, (BERLIN, 3) skips record 2 and finds record 5. (BERLIN, 8) passes every BERLIN
  // entry and finds (BERN, 4). The empty key finds the first entry. "E" and (DALLAS, 10) find
  // nothing. Trailing NULs past the key length still find (BERN, 4), while "BERN  X" goes past it
  // to BOSTON.
  const std::vector<Case> cases = {
      {"B", 0, "BERLIN", 2},      {"BER", 0, "BERLIN", 2},     {"BERLIN", 3, "BERLIN", 5},
      {"BERLIN", 7, "BERLIN", 7}, {"BERLIN", 8, "BERN  ", 4},  {"BERM", 0, "BERN  ", 4},
      {"C", 0, "DALLAS", 9},      {"", 0, "BERLIN", 2},        {"E", 0, "", 0},
      {nulTail, 4, "BERN  ", 4},  {"BERN  X", 0, "BOSTON", 1}, {"DALLAS", 10, "", 0},
  };
  // A single iterator serves every case: each seek positions it again, whatever it pointed at
  // before.
  auto it = index->newIterator(0);
  for (const Case& c : cases) {
    it->seek(c.key, c.recno);
    if (c.foundKey.empty()) {
      EXPECT_FALSE(it->valid()) << c.key << " " << c.recno;
      continue;
    }
    ASSERT_TRUE(it->valid()) << c.key << " " << c.recno;
    EXPECT_EQ(it->key(), c.foundKey) << c.key << " " << c.recno;
    EXPECT_EQ(it->recordNumber(), c.foundRecno) << c.key << " " << c.recno;
  }
  EXPECT_EQ(scanForward(*index, 0),
            (std::vector<Entry>{
                {"BERLIN", 2}, {"BERLIN", 5}, {"BERLIN", 7}, {"BERN  ", 4}, {"BOSTON", 1}, {"DALLAS", 9}}));
}

// The misuse cases: refused calls throw their codes without spoiling the write they happen in.
TEST(IndexFileTest, MisuseGivesClearErrors) {
  testing::TempFolder dir;
  auto index = IndexFile::create(fs(), dir.file("M.CDX"), {tagInfo("A", 4)});
  // insert outside beginWrite/commitWrite is refused.
  EXPECT_EQ(errorOf([&] { index->insert(0, "ABCD", 1); }), ErrorCode::kInvalidState);
  // Only tag 0 exists, so tag 1 is kNotFound.
  EXPECT_EQ(errorOf([&] { index->newIterator(1); }), ErrorCode::kNotFound);
  auto it = index->newIterator(0);
  // An empty tag leaves seekFirst invalid, and stepping from there throws kNotPositioned.
  it->seekFirst();
  EXPECT_FALSE(it->valid());
  EXPECT_EQ(errorOf([&] { it->next(); }), ErrorCode::kNotPositioned);
  index->beginWrite();
  // The same object starting a second write throws instead of waiting on its own lock.
  EXPECT_EQ(errorOf([&] { index->beginWrite(); }), ErrorCode::kInvalidState);
  // A 3-byte key for a 4-byte tag.
  EXPECT_EQ(errorOf([&] { index->insert(0, "ABC", 1); }), ErrorCode::kInvalidState);
  // Unsorted entries and a repeated entry both break the strictly increasing rule, and both are
  // refused before the tag changes.
  EXPECT_EQ(errorOf([&] { index->bulkLoad(0, {{"BBBB", 1}, {"AAAA", 2}}); }), ErrorCode::kInvalidState);
  EXPECT_EQ(errorOf([&] { index->bulkLoad(0, {{"AAAA", 2}, {"AAAA", 2}}); }), ErrorCode::kInvalidState);
  // Refused arguments change nothing, so the write can still commit.
  EXPECT_TRUE(index->insert(0, "ABCD", 1));
  index->commitWrite();
  EXPECT_EQ(scanForward(*index, 0), (std::vector<Entry>{{"ABCD", 1}}));
  EXPECT_FALSE(index->needsRebuild());
}

// Refuses to open files for writing, as a read-only share does.
class ReadOnlyFileSystem final : public FileSystem {
 public:
  // Any open mode other than kReadOnly throws kIo. IndexFile::open then has to fall back to
  // opening read-only; every other call goes straight to the standard file system.
  std::unique_ptr<File> open(const std::string& path, OpenMode mode) override {
    if (mode != OpenMode::kReadOnly)
      throw Error(ErrorCode::kIo, "cannot open " + path + ": read-only file system");
    return fs().open(path, mode);
  }
  bool exists(const std::string& path) override { return fs().exists(path); }
  bool isDirectory(const std::string& path) override { return fs().isDirectory(path); }
  void remove(const std::string& path) override { fs().remove(path); }
  void rename(const std::string& from, const std::string& to) override { fs().rename(from, to); }
  std::vector<std::string> listDirectory(const std::string& dir) override { return fs().listDirectory(dir); }
  void createDirectories(const std::string& dir) override { fs().createDirectories(dir); }
  void syncDirectory(const std::string& dir) override { fs().syncDirectory(dir); }
};

TEST(IndexFileTest, ReadOnlyFileIsReadButNotWritten) {
  testing::TempFolder dir;
  const std::string path = dir.file("R.CDX");
  // The temporary object made by create is destroyed at the end of this statement, before the file
  // is opened again below.
  bulkLoad(*IndexFile::create(fs(), path, {tagInfo("A", 12)}), 0, sortedEntries(2000, 12));
  ReadOnlyFileSystem readOnly;
  auto index = IndexFile::open(readOnly, path);
  EXPECT_EQ(scanForward(*index, 0), sortedEntries(2000, 12));
  EXPECT_FALSE(index->needsRebuild());
  // A read-only open still reads every entry, but beginWrite is refused with kReadOnly.
  EXPECT_EQ(errorOf([&] { index->beginWrite(); }), ErrorCode::kReadOnly);
  // A missing file is kNotFound rather than a foreign or damaged index.
  EXPECT_EQ(errorOf([&] { IndexFile::open(readOnly, dir.file("MISSING.CDX")); }), ErrorCode::kNotFound);
}

// --- bulk load ---

TEST(IndexFileTest, BulkLoadWritesFullPagesAndTakesIncrementalChanges) {
  testing::TempFolder dir;
  const std::string path = dir.file("B.CDX");
  const uint32_t k = 12;
  // Two tags; tag 1 is never written and must stay empty through all loads of tag 0.
  auto index = IndexFile::create(fs(), path, {tagInfo("ORDER_NUM", k), tagInfo("OTHER", 4)});
  const std::vector<Entry> entries = sortedEntries(100000, k);
  bulkLoad(*index, 0, entries);
  EXPECT_EQ(scanForward(*index, 0), entries);
  EXPECT_EQ(index->verify(), std::vector<std::string>());
  // Leaves are full: the file is the leaves, a few branches and the header.
  const uint64_t leaves = (entries.size() + fmt::leafCapacity(k) - 1) / fmt::leafCapacity(k);
  const uint64_t pages = std::filesystem::file_size(path) / fmt::kPageSize;
  EXPECT_GE(pages, leaves + 2);
  EXPECT_LE(pages, leaves + 3);

  Model model(entries.begin(), entries.end());
  std::mt19937 rng(7);
  index->beginWrite();
  // 3000 random inserts and removals in one write. Keys range up to K00119999, past the loaded
  // keys, and an insert may hit an entry already there.
  for (int i = 0; i < 3000; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "K%08u", static_cast<unsigned>(rng() % 120000));
    Entry e{key(text, k), 1 + rng() % 200000};
    if (rng() % 2) {
      EXPECT_EQ(index->insert(0, e.first, e.second), model.insert(e).second);
    } else {
      // Removes the first model entry at or after the random one, and skips when there is none.
      auto victim = model.lower_bound(e);
      if (victim == model.end()) continue;
      EXPECT_TRUE(index->remove(0, victim->first, victim->second));
      model.erase(victim);
    }
  }
  // The record count is committed with this write; later bulk loads do not change it, as the last
  // check shows.
  index->setTableRecordCount(123456);
  index->commitWrite();
  EXPECT_EQ(scanForward(*index, 0), std::vector<Entry>(model.begin(), model.end()));
  EXPECT_TRUE(scanForward(*index, 1).empty());
  EXPECT_EQ(index->verify(), std::vector<std::string>());

  // Loading again replaces the tag; the old pages come back into use.
  const std::vector<Entry> smaller = sortedEntries(40000, k);
  bulkLoad(*index, 0, smaller);
  const uint64_t afterReplace = std::filesystem::file_size(path);
  bulkLoad(*index, 0, smaller);
  // An empty vector empties the tag.
  bulkLoad(*index, 0, {});
  bulkLoad(*index, 0, smaller);
  EXPECT_EQ(std::filesystem::file_size(path), afterReplace);
  EXPECT_EQ(scanForward(*index, 0), smaller);
  EXPECT_EQ(index->verify(), std::vector<std::string>());
  EXPECT_EQ(index->tableRecordCount(), 123456u);
}

TEST(IndexFileTest, AscendingInsertsFillPagesLikeABulkLoad) {
  // Order numbers arrive in ascending order; splits at the right edge must
  // not leave a trail of half-empty pages. Long keys make the tree three deep.
  testing::TempFolder dir;
  const uint32_t k = 240;
  const std::vector<Entry> entries = sortedEntries(5000, k);
  auto bulk = IndexFile::create(fs(), dir.file("BULK.CDX"), {tagInfo("A", k)});
  bulkLoad(*bulk, 0, entries);
  auto grown = IndexFile::create(fs(), dir.file("GROWN.CDX"), {tagInfo("A", k)});
  // 5000 entries in ascending order, 100 per write, with one commit each.
  for (size_t i = 0; i < entries.size(); i += 100) {
    grown->beginWrite();
    for (size_t j = i; j < i + 100; ++j) grown->insert(0, entries[j].first, entries[j].second);
    grown->commitWrite();
  }
  EXPECT_EQ(scanForward(*grown, 0), entries);
  EXPECT_EQ(grown->verify(), std::vector<std::string>());
  // Inserting in ascending order may cost at most two pages more than the bulk-loaded file, which
  // has full leaves.
  EXPECT_LE(std::filesystem::file_size(dir.file("GROWN.CDX")),
            std::filesystem::file_size(dir.file("BULK.CDX")) + 2 * fmt::kPageSize);
}

// --- the file itself ---

TEST(IndexFileTest, PageChecksumIsStandardXxh64) {
  // Reference values from the xxHash library, so other tools can check pages.
  std::string page(fmt::kPageSize, '\0');
  // A full page of bytes i * 7 + 3, truncated to char, so the checksum is checked over a whole
  // page as well.
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<char>(i * 7 + 3);
  const std::pair<std::string, uint64_t> cases[] = {
      {"", 0xef46db3751d8e999},    {"a", 0xd24ec4f1a98c6e5b},
      {"abc", 0x44bc2cf5ad770999}, {"0123456789abcdef0123456789abcdef01234", 0x3f889232c2743804},
      {page, 0x0e3c9ae918375a86},
  };
  // The streamed size tells which case failed.
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(fmt::xxh64(text.data(), text.size()), expected) << text.size();
}

TEST(IndexFileTest, ReopenKeepsTagsEntriesAndRecordCount) {
  testing::TempFolder dir;
  const std::string path = dir.file("HAWB.CDX");
  // The lower-case name must come back as DEL_CITY after reopening.
  IndexTagInfo city = tagInfo("del_city", 30);
  city.expression = "UPPER(DEL_CITY)";
  // The flags and the condition are only stored and returned; the tree never reads them.
  city.caseInsensitive = true;
  IndexTagInfo order = tagInfo("ORDER_NUM", 10);
  order.descending = true;
  order.unique = true;
  order.condition = "SIGN_DATE = ''";
  {
    auto index = IndexFile::create(fs(), path, {city, order});
    index->beginWrite();
    index->insert(0, key("SPRINGFIELD", 30), 3);
    index->insert(1, key("0000012345", 10), 3);
    // A tag added inside a write gets the next number, 2, and can take entries in the same write.
    const int added = index->addTag(tagInfo("Late", 2));
    EXPECT_EQ(added, 2);
    index->insert(added, "ZZ", 9);
    index->setTableRecordCount(3);
    index->commitWrite();
  }
  auto index = IndexFile::open(fs(), path);
  ASSERT_EQ(index->tags().size(), 3u);
  const IndexTagInfo& t0 = index->tags()[0];
  EXPECT_EQ(t0.name, "DEL_CITY");
  EXPECT_EQ(t0.expression, "UPPER(DEL_CITY)");
  EXPECT_TRUE(t0.caseInsensitive);
  EXPECT_EQ(t0.keyLength, 30u);
  const IndexTagInfo& t1 = index->tags()[1];
  EXPECT_EQ(t1.condition, "SIGN_DATE = ''");
  EXPECT_TRUE(t1.descending);
  EXPECT_TRUE(t1.unique);
  EXPECT_FALSE(t1.caseInsensitive);
  // tagIndex ignores case; an unknown name gives -1.
  EXPECT_EQ(index->tagIndex("order_num"), 1);
  EXPECT_EQ(index->tagIndex("LATE"), 2);
  EXPECT_EQ(index->tagIndex("NOPE"), -1);
  EXPECT_EQ(index->tableRecordCount(), 3u);
  EXPECT_EQ(scanForward(*index, 0), (std::vector<Entry>{{key("SPRINGFIELD", 30), 3}}));
  EXPECT_EQ(scanForward(*index, 2), (std::vector<Entry>{{"ZZ", 9}}));
  EXPECT_FALSE(index->needsRebuild());
  EXPECT_EQ(index->verify(), std::vector<std::string>());
}

TEST(IndexFileTest, CreateRefusesBadTagDefinitions) {
  testing::TempFolder dir;
  IndexTagInfo longText = tagInfo("A", 4);
  longText.expression = std::string(9000, 'X');
  // Each definition breaks one rule: name 1 to 10 characters, no blank, names unique ignoring
  // case, key length 1 to 240, and tag text fitting in the header.
  const std::vector<std::pair<const char*, std::vector<IndexTagInfo>>> cases = {
      {"empty name", {tagInfo("", 4)}},
      {"name of 11 characters", {tagInfo("ABCDEFGHIJK", 4)}},
      {"blank in name", {tagInfo("ORDER NUM", 4)}},
      {"same name twice", {tagInfo("ORDER", 4), tagInfo("order", 5)}},
      {"key length 0", {tagInfo("A", 0)}},
      {"key length 241", {tagInfo("A", 241)}},
      {"expression larger than the header", {longText}},
  };
  // Every case reuses the same path, since none of them may create the file.
  for (const auto& [what, tags] : cases) {
    EXPECT_EQ(errorOf([&] { IndexFile::create(fs(), dir.file("X.CDX"), tags); }),
              ErrorCode::kInvalidDefinition)
        << what;
  }
}

TEST(IndexFileTest, FilesNotOursOrDamagedAreRefused) {
  testing::TempFolder dir;
  const std::string good = dir.file("GOOD.CDX");
  {
    auto index = IndexFile::create(fs(), good, {tagInfo("A", 8)});
    bulkLoad(*index, 0, sortedEntries(5000, 8));
  }
  const std::string valid = testing::readFile(good);
  std::mt19937 rng(3);
  // Two pages of random bytes from a seeded generator.
  std::string noise(fmt::kPageSize * 2, '\0');
  for (char& ch : noise) ch = static_cast<char>(rng());
  std::string otherVersion = valid;
  // Only the version field changes and the header is not resealed, yet the case expects
  // kForeignIndex, not kCorrupt.
  fmt::store32(reinterpret_cast<uint8_t*>(otherVersion.data()) + fmt::kHeaderVersion, 2);
  std::string flipped = valid;
  // A bit of the first tag's root number flipped without resealing, so the header no longer
  // matches its seal.
  flipped[fmt::kHeaderDirectory + fmt::kTagRoot] ^= 0x20;
  std::string badCount = valid;
  // The free count is set to 7 and the header resealed, so the seal passes and the decoded counts
  // must reveal the problem.
  fmt::store32(reinterpret_cast<uint8_t*>(badCount.data()) + fmt::kHeaderFreeCount, 7);
  uint8_t* badHeader = reinterpret_cast<uint8_t*>(badCount.data());
  fmt::sealHeader(badHeader, fmt::load32(badHeader + fmt::kHeaderUsed));

  const struct {
    const char* what;
    std::string content;
    ErrorCode expected;
  } cases[] = {
      {"empty file", "", ErrorCode::kCorrupt},
      {"cut inside the signature", valid.substr(0, 5), ErrorCode::kCorrupt},
      {"cut inside the header", valid.substr(0, 60), ErrorCode::kCorrupt},
      {"cut after the header", valid.substr(0, 3 * fmt::kPageSize), ErrorCode::kCorrupt},
      {"random bytes", noise, ErrorCode::kForeignIndex},
      {"a few foreign bytes", "\x01\x02\x03", ErrorCode::kForeignIndex},
      {"another engine's header", std::string("\x00\x04\x00\x00\x00\x00\x00\x00", 8) + noise,
       ErrorCode::kForeignIndex},
      {"a later format version", otherVersion, ErrorCode::kForeignIndex},
      {"a flipped bit in the header", flipped, ErrorCode::kCorrupt},
      {"free list outside the file", badCount, ErrorCode::kCorrupt},
  };
  // Each case overwrites BAD.CDX. Opening must throw the expected code and must leave the bytes of
  // the file untouched.
  for (const auto& c : cases) {
    const std::string path = dir.file("BAD.CDX");
    testing::writeFile(path, c.content);
    EXPECT_EQ(errorOf([&] { IndexFile::open(fs(), path); }), c.expected) << c.what;
    EXPECT_EQ(testing::readFile(path), c.content) << c.what << ": the file was changed";
  }
}

// --- the dirty mark ---

TEST(IndexFileTest, AbandonedWriteLeavesTheDirtyMark) {
  testing::TempFolder dir;
  const std::string path = dir.file("D.CDX");
  auto index = IndexFile::create(fs(), path, {tagInfo("A", 4)});
  bulkLoad(*index, 0, sortedEntries(10, 4));
  EXPECT_FALSE(index->needsRebuild());

  index->beginWrite();
  index->insert(0, "ZZZZ", 99);
  // abandonWrite drops the uncommitted insert and leaves the dirty mark, both in this object and
  // in the file, as the open below shows.
  index->abandonWrite();
  EXPECT_TRUE(index->needsRebuild());
  EXPECT_EQ(scanForward(*index, 0), sortedEntries(10, 4)) << "the uncommitted entry must be gone";
  EXPECT_TRUE(IndexFile::open(fs(), path)->needsRebuild());

  // Later writes keep the mark: only a rebuilt file is trusted again.
  index->beginWrite();
  // A committed write after the abandoned one keeps the mark; only create, which writes a fresh
  // file, clears it.
  index->insert(0, "YYYY", 98);
  index->commitWrite();
  EXPECT_TRUE(IndexFile::open(fs(), path)->needsRebuild());
  EXPECT_FALSE(IndexFile::create(fs(), path, {tagInfo("A", 4)})->needsRebuild());
}

// Runs `work` in a forked child that reports on a pipe once it is inside
// the write, then waits to be killed or leaves by itself.
struct ChildWriter {
  // Set by start to the child's pid; -1 before.
  pid_t pid = -1;

  // The pipe tells the parent when the child is inside its write. The child closes the read end,
  // runs `work`, exits with code 3 if it threw and 4 if it cannot report, then either exits at
  // once or pauses until killed. _exit skips destructors, so the child's index object is never
  // closed.
  void start(const std::function<void()>& work, bool exitByItself) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      try {
        work();
      } catch (...) {
        ::_exit(3);
      }
      char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
      if (exitByItself) ::_exit(0);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child failed before its write";
    ::close(ready[0]);
  }

  // Sends SIGKILL when asked, then reaps the child with waitpid and returns its status for the WIF
  // macros.
  int finish(bool kill) {
    if (kill) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
};

TEST(IndexFileTest, WriterThatDiesInsideAWriteLeavesTheDirtyMark) {
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "left without committing");
    testing::TempFolder dir;
    const std::string path = dir.file("K.CDX");
    bulkLoad(*IndexFile::create(fs(), path, {tagInfo("A", 4)}), 0, sortedEntries(500, 4));
    auto reader = IndexFile::open(fs(), path);

    ChildWriter child;
    // The child releases the object so no destructor ever runs. It begins a write and inserts 2000
    // uncommitted entries, then is killed or exits without committing.
    child.start(
        [&] {
          // Never closed: the child ends the way a crashed program does.
          IndexFile* index = IndexFile::open(fs(), path).release();
          index->beginWrite();
          for (uint32_t i = 0; i < 2000; ++i) index->insert(0, "ZZZZ", 1000 + i);
        },
        !killed);
    if (killed) {
      // The writer is alive inside its write: nothing to rebuild, and the
      // committed entries read as before.
      EXPECT_FALSE(reader->needsRebuild());
      EXPECT_EQ(scanForward(*reader, 0), sortedEntries(500, 4));
    }
    const int status = child.finish(killed);
    EXPECT_TRUE(killed ? WIFSIGNALED(status) : WIFEXITED(status));

    // Once the writer is gone, both the reader opened before and a fresh object report the mark.
    EXPECT_TRUE(reader->needsRebuild());
    auto next = IndexFile::open(fs(), path);
    EXPECT_TRUE(next->needsRebuild());
    // The lock died with the writer: the next writer goes ahead.
    next->beginWrite();
    next->commitWrite();
    EXPECT_TRUE(next->needsRebuild());
  }
}

TEST(IndexFileTest, FailedCommitReleasesTheLockAndLeavesTheMark) {
  testing::TempFolder dir;
  const std::string path = dir.file("F.CDX");
  bulkLoad(*IndexFile::create(fs(), path, {tagInfo("A", 40)}), 0, sortedEntries(3000, 40));
  FaultInjectionFileSystem faulty(fs());
  auto index = IndexFile::open(faulty, path);
  index->beginWrite();
  // 1000 uncommitted inserts with keys M0, M3, and so on, which the commit has to write out.
  for (uint32_t i = 0; i < 3000; i += 3) index->insert(0, key("M" + std::to_string(i), 40), i);
  // The file system then reports disk full partway through the commit's writes; clearFaults
  // afterwards lets later calls run normally.
  faulty.diskFullAfter(3 * fmt::kPageSize);
  EXPECT_EQ(errorOf([&] { index->commitWrite(); }), ErrorCode::kDiskFull);
  faulty.clearFaults();

  auto other = IndexFile::open(fs(), path);
  // Another object sees the mark, and its beginWrite below shows that the failed commit released
  // the write lock.
  EXPECT_TRUE(other->needsRebuild()) << "the mark stays and the write lock is free";
  EXPECT_TRUE(index->needsRebuild());
  other->beginWrite();
  other->commitWrite();
}

TEST(IndexFileTest, ErrorInsideAWriteForbidsTheCommit) {
  testing::TempFolder dir;
  const std::string path = dir.file("E.CDX");
  bulkLoad(*IndexFile::create(fs(), path, {tagInfo("A", 100)}), 0, sortedEntries(300, 100));
  // A byte of page 2 is flipped without resealing, so reading that page finds a seal mismatch.
  patchPage(
      path, 2, [](uint8_t* p) { p[500] ^= 1; }, false);
  auto index = IndexFile::open(fs(), path);
  EXPECT_FALSE(index->needsRebuild()) << "opening reads only the header";
  index->beginWrite();
  // Entry 100's insert path leads through the damaged page, so the insert throws kCorrupt.
  EXPECT_EQ(errorOf([&] { index->insert(0, sortedEntries(300, 100)[100].first, 5000); }),
            ErrorCode::kCorrupt);
  // After that error the commit is refused; the mark stays in memory and in the file.
  EXPECT_EQ(errorOf([&] { index->commitWrite(); }), ErrorCode::kInvalidState);
  EXPECT_TRUE(index->needsRebuild());
  EXPECT_TRUE(IndexFile::open(fs(), path)->needsRebuild());
}

// --- several users of one file ---

TEST(IndexFileTest, IteratorOfAnotherOpenFileFollowsCommittedChanges) {
  testing::TempFolder dir;
  const std::string path = dir.file("T.CDX");
  auto writer = IndexFile::create(fs(), path, {tagInfo("A", 4)});
  // Four entries; the reader's iterator is positioned on C000.
  bulkLoad(*writer, 0, {{"B000", 1}, {"C000", 2}, {"D000", 3}, {"E000", 4}});
  auto reader = IndexFile::open(fs(), path);
  auto it = reader->newIterator(0);
  it->seek("C000");
  ASSERT_EQ(it->key(), "C000");

  writer->beginWrite();
  writer->remove(0, "C000", 2);
  writer->remove(0, "D000", 3);
  writer->insert(0, "CZZZ", 9);
  writer->insert(0, "A000", 8);
  writer->setTableRecordCount(9);
  // Not committed yet: the reader still sees the old file.
  EXPECT_EQ(scanForward(*reader, 0).size(), 4u);
  EXPECT_EQ(reader->tableRecordCount(), 0u);
  writer->commitWrite();

  // From the remembered (C000, 2), next finds CZZZ, the first entry after it. D000 is removed, so
  // the following step gives E000; A000 lies before and is never visited.
  it->next();  // from the remembered C000, which is gone now
  ASSERT_TRUE(it->valid());
  EXPECT_EQ(it->key(), "CZZZ");
  it->next();
  EXPECT_EQ(it->key(), "E000");
  EXPECT_EQ(reader->tableRecordCount(), 9u);

  writer->beginWrite();
  // The tag is rebuilt and a tag added in one write. prev from E000 finds A000, and the reader
  // sees two tags after the commit.
  writer->bulkLoad(0, {{"A000", 1}, {"E000", 4}, {"F000", 5}});
  writer->addTag(tagInfo("NEW", 3));
  writer->commitWrite();
  it->prev();  // from E000 in a tree that was rebuilt from scratch
  ASSERT_TRUE(it->valid());
  EXPECT_EQ(it->key(), "A000");
  EXPECT_EQ(reader->tags().size(), 2u);
  EXPECT_EQ(reader->tagIndex("NEW"), 1);
  EXPECT_EQ(reader->verify(), std::vector<std::string>());
}

TEST(IndexFileTest, ConcurrentWritersInOtherProcessesLoseNothing) {
  testing::TempFolder dir;
  const std::string path = dir.file("C.CDX");
  // The created object is destroyed at once; the children open the file on their own.
  IndexFile::create(fs(), path, {tagInfo("A", 8), tagInfo("B", 8)});
  const uint32_t perChild = 300;
  std::vector<pid_t> children;
  for (uint32_t c = 0; c < 2; ++c) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        auto index = IndexFile::open(fs(), path);
        for (uint32_t i = 0; i < perChild; ++i) {
          // Record numbers never overlap: child 0 uses 1 to 300, child 1 uses 301 to 600.
          const uint32_t recno = c * perChild + i + 1;
          char text[16];
          // The key is recno * 7919 modulo 100000 in eight digits, e.g. recno 1 gives 00007919 and
          // recno 2 gives 00015838. The text has 8 characters before its NUL, matching the key
          // length.
          std::snprintf(text, sizeof text, "%08u", (recno * 7919) % 100000);
          index->beginWrite();
          index->insert(0, text, recno);
          index->insert(1, text, recno);
          // Every tenth entry is removed from tag 1 in the same write: 30 per child.
          if (i % 10 == 9) index->remove(1, text, recno);
          index->commitWrite();
        }
      } catch (...) {
        ::_exit(3);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  // Meanwhile every scan of a reader is in order and never shrinks.
  auto reader = IndexFile::open(fs(), path);
  size_t lastCount = 0;
  // Tag 0 only ever gains entries, so every scan made while the children write must be sorted and
  // at least as long as the one before.
  for (int scan = 0; scan < 50; ++scan) {
    std::vector<Entry> seen = scanForward(*reader, 0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.size(), lastCount);
    lastCount = seen.size();
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit code 3 means a child caught an exception.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(scanForward(*reader, 0).size(), 2 * perChild);
  // Tag 1 keeps 600 entries minus the 60 removed: 540.
  EXPECT_EQ(scanForward(*reader, 1).size(), 2 * perChild - 2 * perChild / 10);
  EXPECT_EQ(reader->verify(), std::vector<std::string>());
  EXPECT_FALSE(reader->needsRebuild());
}

// --- damaged pages ---

TEST(IndexFileTest, DamagedPagesAreReportedAndNeverReadAsData) {
  // 300 entries of 104 bytes: leaves are pages 1 to 4, the root is page 5.
  const uint32_t k = 100;
  const std::vector<Entry> entries = sortedEntries(300, k);
  // The size of one leaf entry for 100-byte keys.
  const size_t entrySize = fmt::leafEntrySize(k);
  const struct {
    const char* what;
    uint32_t page;
    std::function<void(uint8_t*)> damage;
    // Only the flipped byte keeps its old seal; every other damage is resealed, so it must be
    // caught by the structure checks, not by the checksum.
    bool reseal;
    const char* reported;
  } cases[] = {
      {"flipped byte", 2, [](uint8_t* p) { p[600] ^= 4; }, false, "checksum"},
      {"keys swapped", 3,
       [&](uint8_t* p) {
         // Swaps the first two entries of page 3, putting them out of order.
         std::swap_ranges(p + fmt::kPageEntries, p + fmt::kPageEntries + entrySize,
                          p + fmt::kPageEntries + entrySize);
       },
       true, "out of order"},
      {"next link to the wrong leaf", 1, [](uint8_t* p) { fmt::store32(p + fmt::kPageNext, 3); }, true,
       "links"},
      {"a leaf claimed by another tag", 4, [](uint8_t* p) { fmt::store16(p + fmt::kPageTag, 1); }, true,
       "tag number 1"},
      {"root pointing past the end", 5, [](uint8_t* p) { fmt::store32(p + fmt::kPageChild0, 4000); }, true,
       "outside the file"},
      {"key below its separator", 3, [&](uint8_t* p) { p[fmt::kPageEntries] = 'A'; }, true, "below"},
      {"page written at the wrong place", 2, [](uint8_t* p) { fmt::store32(p + fmt::kPageNumber, 3); }, true,
       "wrong place"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder dir;
    const std::string path = dir.file("V.CDX");
    // Two tags, so tag number 1 in the damaged leaf names a real tag and only the tree's ownership
    // is wrong.
    bulkLoad(*IndexFile::create(fs(), path, {tagInfo("A", k), tagInfo("B", k)}), 0, entries);
    patchPage(path, c.page, c.damage, c.reseal);

    auto index = IndexFile::open(fs(), path);
    const std::vector<std::string> problems = index->verify();
    ASSERT_FALSE(problems.empty());
    bool named = false;
    for (const std::string& p : problems) {
      // At least one problem text must name the damage and the file.
      named = named || (p.find(c.reported) != std::string::npos && p.find("V.CDX") != std::string::npos);
    }
    EXPECT_TRUE(named) << problems.front();

    // Reading through the damage throws kCorrupt naming file and page.
    auto reader = IndexFile::open(fs(), path);
    EXPECT_FALSE(reader->needsRebuild()) << "opening reads only the header";
    try {
      scanForward(*reader, 0);
      ADD_FAILURE() << "a scan read through the damage";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::kCorrupt);
      EXPECT_NE(std::string(e.what()).find("V.CDX: index page "), std::string::npos) << e.what();
    }
    // A damaged page met while reading sets the rebuild flag as well.
    EXPECT_TRUE(reader->needsRebuild());
  }
}

TEST(IndexFileTest, VerifyChecksCountsAndTheFreeList) {
  testing::TempFolder dir;
  const std::string path = dir.file("L.CDX");
  {
    auto index = IndexFile::create(fs(), path, {tagInfo("A", 100)});
    bulkLoad(*index, 0, sortedEntries(300, 100));
    // Replacing 300 entries by 100 frees pages into the free list, so freeHead below is nonzero.
    bulkLoad(*index, 0, sortedEntries(100, 100));  // frees pages into the free list
    EXPECT_EQ(index->verify(), std::vector<std::string>());
  }
  const std::string valid = testing::readFile(path);
  const uint8_t* header = reinterpret_cast<const uint8_t*>(valid.data());
  const uint32_t freeHead = fmt::load32(header + fmt::kHeaderFreeHead);
  ASSERT_NE(freeHead, 0u);
  const uint32_t root = fmt::load32(header + fmt::kHeaderDirectory + fmt::kTagRoot);

  const struct {
    const char* what;
    uint32_t page;
    std::function<void(uint8_t*)> change;
    const char* reported;
  } cases[] = {
      {"entry count", 0,
       [](uint8_t* p) { fmt::store32(p + fmt::kHeaderDirectory + fmt::kTagEntryCount, 99); },
       "the header says"},
      {"free page also in use", freeHead,
       [&](uint8_t* p) {
         // The first free-list slot is set to tag 0's root, and its count raised to at least 1, so
         // the root is both free and in use.
         fmt::store32(p + fmt::kPageEntries, root);
         if (index_format::load16(p + fmt::kPageCount) == 0) fmt::store16(p + fmt::kPageCount, 1);
       },
       "in use"},
      {"free page forgotten", 0,
       [](uint8_t* p) {
         // Emptying the list leaves the freed pages reachable from no tag and no list.
         fmt::store32(p + fmt::kHeaderFreeHead, 0);
         fmt::store32(p + fmt::kHeaderFreeCount, 0);
       },
       "belong to no tag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the sound copy and patches it with a reseal, so only the verify checks
    // can find it.
    testing::writeFile(path, valid);
    patchPage(path, c.page, c.change);
    const std::vector<std::string> problems = IndexFile::open(fs(), path)->verify();
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find(c.reported), std::string::npos) << problems.front();
  }
}

}  // namespace
}  // namespace vantrel::engine
