// Damaged folders as a user meets them through vantrelctl: verify reports
// and writes nothing, no command writes over a hidden record or converts
// by a damaged name, and repair mends what verify found.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace vantrel::ctl {
namespace {

using testing::ProcessResult;
using testing::TempFolder;

// Runs the built vantrelctl as a child process and returns its exit code and output.
ProcessResult ctl(const std::vector<std::string>& args) {
  return testing::runProcess(testing::builtProgram("vantrelctl"), args);
}

// Reads bytes 4 to 7 of the table file as a little-endian 32-bit number, the dBase header's record
// count. The input must hold at least 8 bytes.
uint32_t countOf(const std::string& bytes) {
  uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[4 + static_cast<size_t>(i)]);
  return n;
}

// Writes the count back little-endian into the same four bytes. For example, 258 becomes the bytes
// 02 01 00 00.
std::string withCount(std::string bytes, uint32_t count) {
  for (int i = 0; i < 4; ++i)
    bytes[4 + static_cast<size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return bytes;
}

// One bit of a field name flipped: ORDER_NUM becomes ORDMR_NUM.
std::string withFlippedName(std::string bytes) {
  // The trailing NUL makes the search match only the whole 10-byte name, and the match must lie
  // within the first 9600 bytes.
  size_t at = bytes.find(std::string("ORDER_NUM\0", 10));
  EXPECT_NE(at, std::string::npos);
  EXPECT_LT(at, 32u * 300);
  // Flipping bit 0x08 of the fourth letter turns 'E' into 'M', which gives ORDMR_NUM.
  bytes[at + 3] = static_cast<char>(bytes[at + 3] ^ 0x08);
  return bytes;
}

// Byte copies of the table and its index, so a test can show that a command wrote nothing.
std::map<std::string, std::string> snapshot(const TempFolder& dir) {
  std::map<std::string, std::string> files;
  for (const char* name : {"HAWB.DBF", "HAWB.CDX"}) files[name] = testing::readFile(dir.file(name));
  return files;
}

// For each damage, verify must report it with exit code 1, write nothing and say the same thing
// twice. An insert and an update must then both fail. Finally, repair must bring back a folder
// that verifies, with the healthy record count.
TEST(DamagedFolder, VerifyReportsWithoutWritingAndRepairMends) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;
    const char* reported;
  };
  const Case cases[] = {
      {"lowered count", [](const std::string& b) { return withCount(b, countOf(b) - 50); },
       "records but its header counts"},
      {"count of zero", [](const std::string& b) { return withCount(b, 0); },
       "records but its header counts 0"},
      {"flipped field name", withFlippedName, "is ORDMR_NUM C10, expected ORDER_NUM C10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    ASSERT_EQ(ctl({"init", dir.path(), "--demo"}).exitCode, 0);
    const std::string healthy = testing::readFile(dir.file("HAWB.DBF"));
    testing::writeFile(dir.file("HAWB.DBF"), c.damage(healthy));

    const auto before = snapshot(dir);
    ProcessResult first = ctl({"verify", dir.path()});
    EXPECT_EQ(first.exitCode, 1) << first.out << first.err;
    EXPECT_NE(first.out.find(c.reported), std::string::npos) << first.out;
    EXPECT_TRUE(snapshot(dir) == before) << "verify wrote into the folder";
    ProcessResult second = ctl({"verify", dir.path()});
    EXPECT_EQ(second.out, first.out);

    // Nothing is written over a hidden record, nothing converted by a damaged name.
    ProcessResult insert = ctl({"sql", dir.path(), "INSERT INTO HAWB (ORDER_NUM) VALUES ('999999')"});
    EXPECT_EQ(insert.exitCode, 2) << insert.out;
    ProcessResult update = ctl({"update", dir.path(), "--no-backup"});
    EXPECT_EQ(update.exitCode, 2);
    EXPECT_NE(update.err.find("HAWB.DBF"), std::string::npos) << update.err;
    // The header count is still the damaged one, so neither command wrote to the table.
    EXPECT_EQ(countOf(testing::readFile(dir.file("HAWB.DBF"))), countOf(before.at("HAWB.DBF")));

    // The table name is given in lower case.
    ProcessResult repair = ctl({"repair", dir.path(), "hawb"});
    EXPECT_EQ(repair.exitCode, 0) << repair.err;
    EXPECT_NE(repair.out.find("HAWB: "), std::string::npos) << repair.out;
    ProcessResult clean = ctl({"verify", dir.path()});
    EXPECT_EQ(clean.exitCode, 0) << clean.out;
    // After repair, the header count again matches the records stored, which is the healthy count.
    EXPECT_EQ(countOf(testing::readFile(dir.file("HAWB.DBF"))), countOf(healthy));
    ProcessResult orders = ctl({"sql", dir.path(), "SELECT COUNT(*) AS N FROM HAWB"});
    EXPECT_NE(orders.out.find(std::to_string(countOf(healthy))), std::string::npos) << orders.out;
  }
}

// A backup is checked before anything is swapped: a damaged, empty or
// incomplete one is refused naming why, one lacking a table only with
// --partial; the live tables stay as they were until a restore is whole.
TEST(DamagedFolder, RestoreRefusesABackupItCannotTrust) {
  // Each spoiled backup is refused with exit code 2 and a message naming why. The live HAWB stays
  // byte for byte as it was.
  TempFolder dir;
  const std::string data = dir.file("data");
  ASSERT_EQ(ctl({"init", data, "--demo"}).exitCode, 0);
  ProcessResult backup = ctl({"backup", data, dir.file("bk")});
  ASSERT_EQ(backup.exitCode, 0) << backup.err;
  const std::string liveOrders = testing::readFile(data + "/HAWB.DBF");

  struct Case {
    const char* name;
    std::function<void(const std::string&)> spoil;
    const char* said;
  };
  const Case cases[] = {
      {"cut short",
       [](const std::string& b) {
         // The table is cut to its first 60000 bytes.
         testing::writeFile(b + "/HAWB.DBF", testing::readFile(b + "/HAWB.DBF").substr(0, 60000));
       },
       "HAWB"},
      {"empty",
       [](const std::string& b) {
         std::filesystem::remove_all(b);
         std::filesystem::create_directories(b);
       },
       "holds no tables"},
      {"lacking NOTES", [](const std::string& b) { std::filesystem::remove(b + "/NOTES.DBF"); }, "--partial"},
      {"unfinished", [](const std::string& b) { testing::writeFile(b + "/BACKUP-INCOMPLETE.TXT", ""); },
       "did not finish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = dir.file(std::string("bk ") + c.name);
    // Each case spoils its own copy, so "bk" stays whole. The copy lacking NOTES is reused below.
    std::filesystem::copy(dir.file("bk"), copy);
    c.spoil(copy);
    ProcessResult r = ctl({"restore", data, copy});
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(testing::readFile(data + "/HAWB.DBF"), liveOrders);
  }
  // With --partial, the backup that lacks NOTES is restored, the current NOTES table is kept and
  // the folder verifies.
  ProcessResult partial = ctl({"restore", data, dir.file("bk lacking NOTES"), "--partial"});
  EXPECT_EQ(partial.exitCode, 0) << partial.err;
  EXPECT_NE(partial.out.find("kept the current NOTES"), std::string::npos) << partial.out;
  EXPECT_EQ(ctl({"verify", data}).exitCode, 0);
}

TEST(DamagedFolder, RepairNamesWhatItCannotDo) {
  TempFolder dir;
  ASSERT_EQ(ctl({"init", dir.path()}).exitCode, 0);
  // A name that is not a table of the folder ends with exit code 2, and the message names it.
  ProcessResult unknown = ctl({"repair", dir.path(), "NOSUCH"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("NOSUCH: not a table of this data folder"), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace vantrel::ctl
