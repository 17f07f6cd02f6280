#include "db/structure_update.h"

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>

#include "db/data_module_reindex.h"
#include "db/folder_setup.h"
#include "db/maintenance_lists.h"
#include "db/record_copy.h"
#include "db/table_definitions.h"
#include "db/table_lock_check.h"
#include "engine/error.h"
#include "engine/table_file_locks.h"
#include "engine/text.h"

namespace vantrel::db {
namespace {

using engine::asciiUpper;

using engine::Cursor;
using engine::Error;
using engine::ErrorCode;
using engine::FileSystem;

constexpr double kRateLabelVersion = 7.31;
constexpr const char* kRateLabelFields[] = {"T_LBL_Z_1", "T_LBL_Z_2", "T_LBL_Z_3", "T_LBL_Z_4",
                                            "T_LBL_Z_5", "T_LBL_Z_6", "T_LBL_Z_7"};
constexpr const char* kRateLabels[] = {"S", "N", "2", "3", "5", "O", "F"};
// The invoicing work table is not converted but replaced by an empty one.
constexpr const char* kInvoiceWorkTable = "HAWBTI";
constexpr uint64_t kRecordStepEvery = 64;

// Test hook: VANTREL_UPDATE_KILL_AT names a point of the update ("HAWB:record:50",
// "HAWB:old-renamed", "version", ...); the process kills itself there, as a
// crash would stop it, so tests can check what such a stop leaves.
const char* killPoint() {
  static const char* point = std::getenv("VANTREL_UPDATE_KILL_AT");
  return point;
}

void checkpoint(const std::string& point) {
  if (killPoint() && point == killPoint()) std::raise(SIGKILL);
}

// What would make converting a table lose data: records its damaged count
// hides, or a field this program does not know standing where a field it
// misses belongs, with that field's type and size (most likely a damaged
// name: converting by name would empty the column). Returns the text that
// says so, or "" when the table can be converted.
std::string conversionHazard(engine::Database& db, const std::string& table) {
  const engine::TableDefinition* def = findTableDefinition(table);
  if (!def) return "";
  engine::Database check(db.path(), db.fileSystem());
  check.setCheckOnly();
  std::vector<engine::FieldDefinition> have;
  try {
    auto cursor = check.open(table);
    // Records past the count would not be carried over.
    if (cursor->recordsPastCount() > 1)
      return table + ".DBF: its header counts " + std::to_string(cursor->physicalRecordCount()) +
             " records but the file holds more: repair the table (vantrelctl repair, or Repair in the "
             "Index window) before updating; nothing was converted.";
    have = cursor->definition().fields;
  } catch (const Error&) {
    return "";  // the conversion reports a table it cannot read
  }
  auto has = [](const std::vector<engine::FieldDefinition>& fields, const std::string& name) {
    for (const engine::FieldDefinition& f : fields)
      if (engine::sameName(f.name, name)) return true;
    return false;
  };
  for (size_t i = 0; i < have.size() && i < def->fields.size(); ++i) {
    const engine::FieldDefinition& h = have[i];
    const engine::FieldDefinition& w = def->fields[i];
    if (has(def->fields, h.name) || has(have, w.name)) continue;
    if (h.type == w.type && h.width == w.width && h.decimals == w.decimals)
      return table + ".DBF: field " + h.name + " is not a field of this version, and " + asciiUpper(w.name) +
             ", which has its place and size, is missing: the name may be damaged. Repair the table "
             "(vantrelctl repair, or Repair in the Index window) before updating; nothing was converted.";
  }
  return "";
}

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A conversion that did not go through, with what the user is told.
struct ConversionFailure {
  enum Kind { kLock, kCopy } kind;
  std::string detail;
};

class Update {
 public:
  Update(engine::Database& db, const UpdateProgress& progress)
      : m_db(db),
        m_fs(db.fileSystem()),
        m_dir(db.path()),
        m_work(engine::joinPath(m_dir, kUpdateWorkFolder)),
        m_progress(progress) {}

  std::string path(const std::string& file) { return engine::resolvePath(m_fs, m_dir, file); }

  // Puts back every table an earlier run left as .BAK: the .BAK is the
  // whole old table, whatever stands beside it is a copy not known complete.
  std::vector<std::string> putBackInterrupted() {
    std::vector<std::string> resumed;
    for (const std::string& name : conversionList()) {
      std::string bak = path(name + ".BAK");
      if (!m_fs.exists(bak)) continue;
      m_fs.remove(path(name + ".CDX"));
      m_fs.rename(bak, path(name + ".DBF"));
      resumed.push_back(name);
    }
    if (!resumed.empty()) m_fs.syncDirectory(m_dir);
    return resumed;
  }

  void clearWorkFolder() {
    if (!m_fs.isDirectory(m_work)) return;
    for (const std::string& f : m_fs.listDirectory(m_work)) m_fs.remove(engine::joinPath(m_work, f));
  }

  void removeWorkFolder() {
    clearWorkFolder();
    std::error_code ignored;
    std::filesystem::remove(m_work, ignored);
  }

  // The empty tables of this program's definitions, in the work folder.
  void createDefinitionTables() {
    m_fs.createDirectories(m_work);
    clearWorkFolder();
    m_workDb = std::make_unique<engine::Database>(m_work, m_fs);
    std::vector<std::string> names = conversionList();
    names.push_back(kInvoiceWorkTable);
    for (const std::string& name : names) {
      const engine::TableDefinition* def = findTableDefinition(name);
      if (!def) throw Error(ErrorCode::kNotFound, "no definition of table " + name);
      // Tags come after the records are in: one build is quicker than keeping them up per record.
      m_workDb->createTable(name, engine::TableDefinition{def->name, def->fields, {}});
    }
  }

  // The work copy of a table with its tags built.
  void buildTags(const std::string& name) {
    engine::OpenOptions exclusive;
    exclusive.exclusive = true;
    m_workDb->open(name, exclusive)->reindex(findTableDefinition(name)->tags);
  }

  // Moves the work copy of a table into the data folder over `target`.
  void moveIntoPlace(const std::string& name, const std::string& target) {
    std::string workIndex = engine::resolvePath(m_fs, m_work, name + ".CDX");
    if (m_fs.exists(workIndex)) m_fs.rename(workIndex, engine::joinPath(m_dir, name + ".CDX"));
    checkpoint(name + ":index-in-place");
    m_fs.rename(engine::resolvePath(m_fs, m_work, name + ".DBF"), target);
    m_fs.syncDirectory(m_dir);
    checkpoint(name + ":new-in-place");
  }

  void replaceInvoiceWorkTable() {
    const std::string name = kInvoiceWorkTable;
    buildTags(name);
    std::string dbf = path(name + ".DBF");
    std::unique_ptr<engine::ExclusiveTableHold> hold;
    if (m_fs.exists(dbf)) {
      hold = engine::ExclusiveTableHold::tryHold(m_fs, dbf);
      if (!hold) throw ConversionFailure{ConversionFailure::kLock, name + " is open elsewhere"};
    }
    m_fs.remove(path(name + ".CDX"));
    moveIntoPlace(name, m_fs.exists(dbf) ? dbf : engine::joinPath(m_dir, name + ".DBF"));
  }

  void convert(const std::string& name) {
    const std::string dbf = path(name + ".DBF");
    const std::string bak = engine::joinPath(m_dir, name + ".BAK");
    {
      // The old index goes before the table is read: its tags may name fields
      // the new structure lacks, and the reindex that follows builds the new ones.
      auto hold = engine::ExclusiveTableHold::tryHold(m_fs, dbf);
      if (!hold) throw ConversionFailure{ConversionFailure::kLock, name + " is open elsewhere"};
      m_fs.remove(path(name + ".CDX"));
    }
    // Opened without the program's definitions: the old table is read as it is.
    engine::Database oldDb(m_dir, m_fs);
    std::unique_ptr<Cursor> source;
    try {
      engine::OpenOptions options;
      options.exclusive = true;
      options.readOnly = true;
      source = oldDb.open(name, options);
    } catch (const Error& e) {
      throw ConversionFailure{ConversionFailure::kLock, e.what()};
    }
    uint64_t copied = 0;
    try {
      const uint64_t total = source->recordCount();
      if (m_progress.records) m_progress.records(0, total);
      {
        engine::OpenOptions exclusive;
        exclusive.exclusive = true;
        auto target = m_workDb->open(name, exclusive);
        FieldMapping mapping(*source, *target);
        for (source->first(); !source->eof(); source->next()) {
          copyRecordByName(*source, *target, mapping);
          ++copied;
          if (killPoint()) checkpoint(name + ":record:" + std::to_string(copied));
          if (m_progress.records && copied % kRecordStepEvery == 0) m_progress.records(copied, total);
        }
        if (m_progress.records) m_progress.records(copied, total);
        target->reindex(findTableDefinition(name)->tags);
        // The old table may step aside only for a copy known to be whole.
        uint64_t landed = target->recordCount();
        if (landed != copied || copied != total)
          throw Error(ErrorCode::kCorrupt, "the copy of " + name + " holds " + std::to_string(landed) +
                                               " of " + std::to_string(total) + " records");
        std::vector<std::string> problems = target->verify();
        if (!problems.empty())
          throw Error(ErrorCode::kCorrupt, "the copy of " + name + ": " + problems.front());
      }
    } catch (const Error& e) {
      throw ConversionFailure{ConversionFailure::kCopy, e.what()};
    }
    checkpoint(name + ":copied");
    // The source stays open exclusively through the swap, so nobody opens
    // the old file while it is being replaced.
    m_fs.rename(dbf, bak);
    m_fs.syncDirectory(m_dir);
    checkpoint(name + ":old-renamed");
    moveIntoPlace(name, dbf);
    m_fs.remove(bak);
    m_fs.syncDirectory(m_dir);
    checkpoint(name + ":converted");
  }

  // Customers' rate-column labels as the service levels name them, for
  // tables from before those labels existed.
  void setRateLabels() {
    if (!m_db.tableExists("CUSTOMER")) return;
    engine::OpenOptions exclusive;
    exclusive.exclusive = true;
    auto customers = m_db.open("CUSTOMER", exclusive);
    for (customers->first(); !customers->eof(); customers->next()) {
      customers->edit();
      for (size_t i = 0; i < std::size(kRateLabelFields); ++i)
        customers->setString(kRateLabelFields[i], kRateLabels[i]);
      customers->post();
    }
  }

  void removeLeftoverWorkFiles() {
    for (const std::string& f : m_fs.listDirectory(m_dir)) {
      std::string u = asciiUpper(f);
      std::string full = engine::joinPath(m_dir, f);
      if ((u.rfind("TEMP", 0) == 0 || endsWith(u, ".NEW")) && !m_fs.isDirectory(full)) m_fs.remove(full);
    }
  }

  void closeWorkDatabase() { m_workDb.reset(); }

 private:
  engine::Database& m_db;
  FileSystem& m_fs;
  std::string m_dir;
  std::string m_work;
  const UpdateProgress& m_progress;
  std::unique_ptr<engine::Database> m_workDb;
};

// The update flag file, locked while this update runs.
class UpdateFlag {
 public:
  explicit UpdateFlag(FileSystem& fs, const std::string& dir)
      : m_fs(fs), m_path(engine::resolvePath(fs, dir, kUpdateFlagFileName)) {
    m_file =
        m_fs.open(m_path, m_fs.exists(m_path) ? engine::OpenMode::kReadWrite : engine::OpenMode::kCreate);
    m_held = m_file->lock(0, 1, engine::LockType::kExclusive, false);
    if (m_held) m_fs.syncDirectory(dir);
  }
  ~UpdateFlag() {
    if (!m_held) return;
    try {
      m_fs.remove(m_path);
    } catch (const Error&) {
    }
  }
  bool held() const { return m_held; }

 private:
  FileSystem& m_fs;
  std::string m_path;
  std::unique_ptr<engine::File> m_file;
  bool m_held = false;
};

double storedTableVersion(engine::Database& db) {
  auto company = db.open("COMPANY");
  company->first();
  if (!company->hasRecord()) return 0;
  std::string text = company->asString("LASTUPD");
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? 0 : v;
}

void storeTableVersion(engine::Database& db) {
  auto company = db.open("COMPANY");
  company->first();
  if (!company->hasRecord()) throw Error(ErrorCode::kNotPositioned, "COMPANY holds no record");
  company->edit();
  company->setString("LASTUPD", kTableVersion);
  company->post();
}

}  // namespace

std::string cannotLockTableMessage(const std::string& table) {
  return "Cannot lock file " + table + " EXCLUSIVELY!";
}

int updateTableSteps() { return static_cast<int>(conversionList().size()) + 1; }

bool updateIsRunning(FileSystem& fs, const std::string& folder) {
  std::string flag = engine::resolvePath(fs, folder, kUpdateFlagFileName);
  if (!fs.exists(flag)) return false;
  auto file = fs.open(flag, engine::OpenMode::kReadWrite);
  if (!file->lock(0, 1, engine::LockType::kExclusive, false)) return true;
  file->unlock(0, 1);
  return false;
}

uint64_t copySatelliteOffices(engine::Database& db) {
  if (!db.tableExists("CUSTOMER") || !db.tableExists("HAWB")) return 0;
  engine::OpenOptions exclusive;
  exclusive.exclusive = true;
  auto customers = db.open("CUSTOMER", exclusive);
  auto orders = db.open("HAWB", exclusive);
  bool hasTag = false;
  for (const auto& tag : orders->definition().tags) hasTag = hasTag || asciiUpper(tag.name) == "CUST_NUM";
  if (!hasTag) orders->createTag({"CUST_NUM", "CUST_NUM;DTOS(ORDER_DATE)"});
  orders->setIndex("CUST_NUM");
  uint64_t changed = 0;
  for (customers->first(); !customers->eof(); customers->next()) {
    std::string sat = customers->asString("SAT");
    std::string customer = customers->asString("CUST_NUM");
    if (sat.empty() || customer.empty()) continue;
    if (!orders->findKey({engine::Value(customer)})) continue;
    for (; !orders->eof() && orders->asString("CUST_NUM") == customer; orders->next()) {
      if (orders->asString("SAT") == sat) continue;
      orders->edit();
      orders->setString("SAT", sat);
      orders->post();
      ++changed;
    }
  }
  return changed;
}

std::vector<std::string> putBackInterruptedUpdate(engine::Database& db) {
  const UpdateProgress quiet;
  Update update(db, quiet);
  std::vector<std::string> putBack = update.putBackInterrupted();
  update.removeWorkFolder();
  return putBack;
}

bool updateWasInterrupted(engine::Database& db) {
  FileSystem& fs = db.fileSystem();
  if (fs.isDirectory(engine::joinPath(db.path(), kUpdateWorkFolder))) return true;
  for (const std::string& name : conversionList())
    if (fs.exists(engine::resolvePath(fs, db.path(), name + ".BAK"))) return true;
  return false;
}

UpdateResult runStructureUpdate(engine::Database& db, const UpdateOptions& options,
                                const UpdateProgress& progress) {
  UpdateResult result;
  FileSystem& fs = db.fileSystem();
  UpdateFlag flag(fs, db.path());
  if (!flag.held()) {
    result.status = UpdateStatus::kAlreadyRunning;
    result.messages.push_back(kUpdateRunningMessage);
    return result;
  }
  result.inUse = tablesInUse(db, conversionList());
  if (!result.inUse.empty()) {
    result.status = UpdateStatus::kInUse;
    result.messages.push_back(lockCheckMessage(result.inUse));
    return result;
  }
  Update update(db, progress);
  const bool diagnostics = fs.exists(engine::resolvePath(fs, db.path(), "debug.txt"));
  auto fail = [&](const std::string& detail) {
    result.status = UpdateStatus::kFailed;
    result.detail = detail;
    result.messages.push_back(kUpdateFailedMessage);
    return result;
  };
  try {
    result.resumed = update.putBackInterrupted();
  } catch (const Error& e) {
    return fail(e.what());
  }
  for (const std::string& name : conversionList()) {
    if (!db.tableExists(name)) continue;
    std::string damage = conversionHazard(db, name);
    if (!damage.empty()) {
      result.messages.push_back(damage);
      return fail("");
    }
  }
  if (options.backup && !options.backup()) {
    result.status = UpdateStatus::kBackupFailed;
    return result;
  }
  checkpoint("backup");
  const int steps = updateTableSteps();
  int done = 0;
  if (progress.tables) progress.tables(done, steps);
  try {
    update.createDefinitionTables();
    update.replaceInvoiceWorkTable();
  } catch (const Error& e) {
    return fail(e.what());
  } catch (const ConversionFailure& f) {
    result.messages.push_back(cannotLockTableMessage(std::string(kInvoiceWorkTable) + ".DBF"));
    return fail(f.detail);
  }
  checkpoint("hawbti");

  for (const std::string& name : conversionList()) {
    if (db.tableExists(name)) {
      if (progress.status) progress.status("Updating " + name + ".DBF...");
      try {
        update.convert(name);
        result.converted.push_back(name);
      } catch (const ConversionFailure& f) {
        if (f.kind == ConversionFailure::kLock)
          result.messages.push_back(cannotLockTableMessage(name + ".DBF"));
        else if (diagnostics)
          result.messages.push_back(kAppendFailureMessage);
        return fail(f.detail);
      } catch (const Error& e) {
        return fail(e.what());
      }
    }
    if (progress.tables) progress.tables(++done, steps);
  }

  try {
    update.closeWorkDatabase();
    if (storedTableVersion(db) < kRateLabelVersion) update.setRateLabels();
    checkpoint("rate-labels");
    copySatelliteOffices(db);
    checkpoint("satellite");
    storeTableVersion(db);
    checkpoint("version");
    if (progress.tables) progress.tables(++done, steps);
    update.removeLeftoverWorkFiles();
    update.removeWorkFolder();
  } catch (const Error& e) {
    return fail(e.what());
  }
  result.status = UpdateStatus::kDone;
  return result;
}

}  // namespace vantrel::db
