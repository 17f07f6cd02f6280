/*
 * Copies the listed tables into another folder and brings them back through a journaled swap.
 * backupTables writes a marker file first, copies each table's DBF, CDX and BAK under that table's
 * copy lock, and removes the marker only after the last copy is synced. restoreTables checks the
 * backup, including that marker, before it takes any lock. It then stages copies with the
 * .restore-new suffix, writes RESTORE.JNL, renames each target aside to .restore-old and the
 * staged file in, and deletes the journal and the aside files only after the caller's finish.
 * Whether that journal exists is what settleInterruptedRestore uses to decide if aside files go
 * back or are thrown away.
 */
#include "db/backup.h"

#include <filesystem>
#include <system_error>

#include "db/table_file_copy.h"
#include "engine/error.h"
#include "engine/table_file_locks.h"

namespace vantrel::db {
namespace {

namespace fsys = std::filesystem;

// While it exists the swap is under way, and files set aside with the old suffix are the data to
// go back to.
constexpr const char* kRestoreJournal = "RESTORE.JNL";
constexpr const char* kNewSuffix = ".restore-new";
constexpr const char* kOldSuffix = ".restore-old";

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A copy on its way in, whole or still being written.
bool isIncoming(const std::string& name) {
  // A staged copy counts whether it ends in the new suffix alone or with .tmp after it, so both
  // are swept up.
  return endsWith(name, kNewSuffix) || endsWith(name, std::string(kNewSuffix) + ".tmp");
}

// Never fails the backup: a missing COMPANY record or a refused edit returns early, and an engine
// error is caught.
void stampLastBackup(engine::Database& db) {
  try {
    auto company = db.open("COMPANY");
    company->first();
    if (!company->hasRecord() || !company->tryEdit()) return;
    company->setDate("LAST_BKUP", engine::Date::today());
    company->post();
  } catch (const engine::Error&) {
    // The backup itself is complete; a date that could not be written is only shown older.
  }
}

// One file of the restore: the backup's copy waits beside its target under
// a temporary name until every copy is made. An empty `incoming` means the
// target only goes away (an index file the backup does not have).
struct Swap {
  std::string target;
  std::string incoming;
  // movedAside and movedIn record which renames happened, so rollBack undoes only those.
  bool movedAside = false;
  bool movedIn = false;
};

// Whether the backup in `source` may be restored: finished, holding tables,
// every one of them readable to its last record, and (unless partial)
// every table the data folder has. Sets the refusal in `result` otherwise.
bool checkBackup(engine::Database& db, const std::string& source, bool partial, RestoreResult& result);

// Works newest swap first: a file moved in is removed, then the file set aside gets its name back;
// for a Swap with no incoming, only the aside rename is undone.
void rollBack(engine::FileSystem& fs, std::vector<Swap>& swaps) {
  for (auto it = swaps.rbegin(); it != swaps.rend(); ++it) {
    if (it->movedIn) fs.remove(it->target);
    if (it->movedAside) fs.rename(it->target + kOldSuffix, it->target);
  }
}

bool checkBackup(engine::Database& db, const std::string& source, bool partial, RestoreResult& result) {
  engine::FileSystem& fs = db.fileSystem();
  // The marker is checked first, so an unfinished backup is refused without opening any of its
  // tables.
  if (fs.exists(engine::resolvePath(fs, source, kIncompleteBackupMark))) {
    result.status = RestoreStatus::kIncomplete;
    return false;
  }
  engine::Database backup(source, fs);
  backup.setCheckOnly();
  bool any = false;
  for (const std::string& name : backupTableList()) {
    if (!backup.tableExists(name)) {
      // A table absent from the backup counts as missing only when the data folder has it.
      if (db.tableExists(name)) result.missing.push_back(name);
      continue;
    }
    any = true;
    try {
      // Problems from verifyRecords and errors from opening both go to damaged, so every table is
      // checked and all problems are reported together.
      for (const std::string& problem : backup.open(name)->verifyRecords()) result.damaged.push_back(problem);
    } catch (const engine::Error& e) {
      result.damaged.push_back(name + ": " + e.what());
    }
  }
  // Refusals take this order: no tables, then damage, then missing tables; with partial set,
  // missing still lists the tables that are kept.
  if (!any) {
    result.status = RestoreStatus::kEmpty;
    return false;
  }
  if (!result.damaged.empty()) {
    result.status = RestoreStatus::kDamaged;
    return false;
  }
  if (!result.missing.empty() && !partial) {
    result.status = RestoreStatus::kPartial;
    return false;
  }
  return true;
}

}  // namespace

// Backup and restore both step through the tables in this order, reporting i of n by it.
const std::vector<std::string>& backupTableList() {
  static const std::vector<std::string> list = {
      "AGENTS",   "AGTAUDIT", "COC",        "COMPANY",  "CUSTOMER", "DATATEMP",         "DIALDAT",
      "DIALDAT2", "DIALDAT3", "DIALDATCOC", "DIMS",     "HAWB",     "HAWBBACH",         "HAWBHIST",
      "HAWBIMPO", "HAWBT",    "HAWBTI",     "INTERNAT", "LOOKUP",   "MASTERWB",         "MSTDTLWB",
      "NOTES",    "PARTS",    "PARTSDTL",   "PO_DTL",   "QBOOKAR",  "QBOOKARD",         "QUOTE",
      "RATES",    "REPORTS",  "RMA",        "SHIPTO",   "USERS",    "VANTREL_SCHEDULE", "ZIPCODE"};
  return list;
}

std::string defaultBackupFolder(const std::string& dataFolder) {
  return engine::joinPath(dataFolder, "Backup");
}

bool sameFolder(const std::string& a, const std::string& b) {
  auto canonical = [](const std::string& p) {
    // An empty path stands for the current directory.
    fsys::path path = fsys::absolute(p.empty() ? fsys::path(".") : fsys::path(p));
    std::error_code ec;
    // weakly_canonical resolves the part that exists and keeps the rest, so a target not yet
    // created still compares; on error the absolute path is used as it is.
    fsys::path c = fsys::weakly_canonical(path, ec);
    std::string s = (ec ? path : c).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  return canonical(a) == canonical(b);
}

std::string cannotCreateMessage(const std::string& folder) { return "Cannot create " + folder; }
std::string folderMissingMessage(const std::string& folder) {
  return "Directory " + folder + " does not exist!";
}

BackupResult backupTables(engine::Database& db, const std::string& target, const TableStep& step) {
  BackupResult result;
  engine::FileSystem& fs = db.fileSystem();
  // Checked before anything is created, so a refused backup leaves no marker.
  if (sameFolder(db.path(), target)) {
    result.status = BackupStatus::kSameFolder;
    return result;
  }
  try {
    if (!fs.isDirectory(target)) fs.createDirectories(target);
  } catch (const engine::Error& e) {
    result.status = BackupStatus::kCannotCreate;
    result.detail = e.what();
    return result;
  }
  const auto& tables = backupTableList();
  const std::string mark = engine::joinPath(target, kIncompleteBackupMark);
  try {
    // Until the last file is in, the folder says so: a backup that fails
    // or dies part way is never taken for a whole one.
    {
      // The marker file is written and synced, and then the directory, before any table is copied,
      // so it is on disk ahead of the copies.
      auto file = fs.open(mark, engine::OpenMode::kCreate);
      const std::string text = "This backup has not finished; it cannot be restored.\r\n";
      file->writeAt(0, text.data(), text.size());
      file->sync();
    }
    fs.syncDirectory(target);
    for (size_t i = 0; i < tables.size(); ++i) {
      const std::string& name = tables[i];
      if (step) step(static_cast<int>(i), static_cast<int>(tables.size()), name);
      std::string dbf = engine::resolvePath(fs, db.path(), name + ".DBF");
      std::string cdx = engine::resolvePath(fs, db.path(), name + ".CDX");
      std::string bak = engine::resolvePath(fs, db.path(), name + ".BAK");
      std::vector<std::string> files;
      // Only files that exist are copied; a table with none of the three is skipped and adds
      // nothing to copied.
      for (const std::string& f : {dbf, cdx, bak})
        if (fs.exists(f)) files.push_back(f);
      if (files.empty()) continue;
      std::unique_ptr<engine::TableCopyLock> lock;
      // The copy lock is taken only when the DBF exists and lasts until this iteration ends, so
      // one table at a time is locked while its files are copied.
      if (fs.exists(dbf)) lock = std::make_unique<engine::TableCopyLock>(fs, dbf, cdx);
      for (const std::string& f : files) {
        std::string to = engine::joinPath(target, fsys::path(f).filename().string());
        copyWholeFile(fs, f, to);
        result.copied.push_back(to);
      }
    }
    // The copies' entries are synced, then the marker is removed and the directory synced again,
    // so the marker cannot vanish before the files it guards are recorded.
    fs.syncDirectory(target);
    fs.remove(mark);
    fs.syncDirectory(target);
  } catch (const engine::Error& e) {
    result.status = BackupStatus::kFailed;
    result.detail = e.what();
    return result;
  }
  // Runs only after the marker is gone, and its result never changes the status.
  stampLastBackup(db);
  result.status = BackupStatus::kDone;
  return result;
}

std::string restoreRefusalMessage(const RestoreResult& r, const std::string& source) {
  auto joined = [](const std::vector<std::string>& names, const char* separator) {
    std::string out;
    // The separator goes only between names, never before the first.
    for (const std::string& n : names) out += (out.empty() ? "" : separator) + n;
    return out;
  };
  switch (r.status) {
    case RestoreStatus::kIncomplete:
      return "The backup in " + source + " did not finish, so it cannot be restored. Nothing was changed.";
    case RestoreStatus::kEmpty:
      return "There is no backup in " + source + ": it holds no tables. Nothing was changed.";
    case RestoreStatus::kDamaged:
      return "The backup in " + source + " holds damaged tables, so nothing was restored:\n" +
             joined(r.damaged, "\n");
    case RestoreStatus::kPartial:
      return "The backup in " + source + " lacks these tables: " + joined(r.missing, ", ") + ".";
    // The other statuses are not refusals of the backup's content, so they get no text here.
    default:
      return "";
  }
}

bool hasRestoreLeftovers(engine::FileSystem& fs, const std::string& folder) {
  for (const std::string& name : fs.listDirectory(folder))
    if (name == kRestoreJournal || isIncoming(name) || endsWith(name, kOldSuffix)) return true;
  return false;
}

bool settleInterruptedRestore(engine::FileSystem& fs, const std::string& folder) {
  const std::string journal = engine::joinPath(folder, kRestoreJournal);
  // With the journal present the swap was under way, so aside files are the data to keep and get
  // their names back; without it they belong to a restore that already stood, and are deleted.
  const bool swapping = fs.exists(journal);
  bool rolledBack = false;
  for (const std::string& name : fs.listDirectory(folder)) {
    std::string path = engine::joinPath(folder, name);
    if (isIncoming(name)) {
      fs.remove(path);
    } else if (endsWith(name, kOldSuffix)) {
      if (swapping) {
        fs.rename(path, path.substr(0, path.size() - std::string(kOldSuffix).size()));
        rolledBack = true;
      } else {
        fs.remove(path);
      }
    }
  }
  fs.syncDirectory(folder);
  // The journal goes last, after the renames are synced, so a crash in between leaves the same
  // settling to do again.
  fs.remove(journal);
  fs.syncDirectory(folder);
  return rolledBack;
}

RestoreResult restoreTables(engine::Database& db, const std::string& source, const TableStep& step,
                            const RestoreOptions& options) {
  RestoreResult result;
  engine::FileSystem& fs = db.fileSystem();
  const std::string& folder = db.path();
  // Same folder, then missing folder, then the backup's content are checked, all before any lock
  // is taken.
  if (sameFolder(folder, source)) {
    result.status = RestoreStatus::kSameFolder;
    return result;
  }
  if (!fs.isDirectory(source)) {
    result.status = RestoreStatus::kMissingFolder;
    return result;
  }
  const auto& tables = backupTableList();
  if (!checkBackup(db, source, options.partial, result)) return result;
  // Held exclusively from the lock check until the swap is over, so that
  // nobody opens a table in between. File locks rather than opens: a
  // damaged table, the usual reason for a restore, must not stop it.
  std::vector<std::unique_ptr<engine::ExclusiveTableHold>> held;
  // Tries every table present and collects every one held by others rather than stopping at the
  // first, so the refusal can name them all.
  auto holdAll = [&] {
    held.clear();
    for (const std::string& name : tables) {
      std::string dbf = engine::resolvePath(fs, folder, name + ".DBF");
      if (!fs.exists(dbf)) continue;
      if (auto hold = engine::ExclusiveTableHold::tryHold(fs, dbf))
        held.push_back(std::move(hold));
      else
        result.inUse.push_back(name);
    }
    return result.inUse.empty();
  };
  std::vector<Swap> swaps;
  try {
    bool available = holdAll();
    if (available && hasRestoreLeftovers(fs, folder)) {
      // A restore that died part way: put the folder back as it was first,
      // which swaps the table files the holds are on.
      held.clear();
      settleInterruptedRestore(fs, folder);
      // Holds are taken again on the files now in place.
      available = holdAll();
    }
    if (!available) {
      held.clear();
      result.status = RestoreStatus::kInUse;
      return result;
    }

    std::vector<std::string> names;
    // Every copy is staged beside its target before any rename, so a failed copy leaves the live
    // files untouched; a table the backup lacks keeps its files.
    for (size_t i = 0; i < tables.size(); ++i) {
      const std::string& name = tables[i];
      if (step) step(static_cast<int>(i), static_cast<int>(tables.size()), name);
      std::string fromDbf = engine::resolvePath(fs, source, name + ".DBF");
      if (!fs.exists(fromDbf)) continue;
      std::string fromCdx = engine::resolvePath(fs, source, name + ".CDX");
      // The Swap is pushed before copying, so the outer catch can remove a half-made copy.
      Swap table{engine::resolvePath(fs, folder, name + ".DBF"), ""};
      table.incoming = table.target + kNewSuffix;
      swaps.push_back(table);
      copyWholeFile(fs, fromDbf, table.incoming);
      Swap index{engine::resolvePath(fs, folder, name + ".CDX"), ""};
      if (fs.exists(fromCdx)) {
        index.incoming = index.target + kNewSuffix;
        swaps.push_back(index);
        copyWholeFile(fs, fromCdx, index.incoming);
      } else if (fs.exists(index.target)) {
        swaps.push_back(index);
      }
      names.push_back(name);
    }
    fs.syncDirectory(folder);

    const std::string journal = engine::joinPath(folder, kRestoreJournal);
    // An empty journal, synced with its directory before the first rename: existing at all is what
    // marks the swap as under way.
    fs.open(journal, engine::OpenMode::kCreate)->sync();
    fs.syncDirectory(folder);
    try {
      for (Swap& s : swaps) {
        if (fs.exists(s.target)) {
          fs.rename(s.target, s.target + kOldSuffix);
          s.movedAside = true;
        }
        if (!s.incoming.empty()) {
          fs.rename(s.incoming, s.target);
          s.movedIn = true;
        }
      }
      fs.syncDirectory(folder);
    } catch (...) {
      rollBack(fs, swaps);
      fs.syncDirectory(folder);
      fs.remove(journal);
      throw;
    }
    if (options.finish) {
      // The finish (the index rebuild) opens the tables itself.
      held.clear();
      std::string failure;
      try {
        // A failure may come back as a message or as an engine error; either one rolls the restore
        // back.
        failure = options.finish();
      } catch (const engine::Error& e) {
        failure = e.what();
      }
      if (!failure.empty()) {
        // Back to the tables as they were: the restore did not come through whole.
        rollBack(fs, swaps);
        fs.syncDirectory(folder);
        fs.remove(journal);
        throw engine::Error(engine::ErrorCode::kIo, failure + "; the tables were put back as they were");
      }
    }
    // From here the restore stands; what follows only tidies up.
    fs.remove(journal);
    fs.syncDirectory(folder);
    // Aside files are deleted only after the journal is gone; a crash before this leaves them for
    // settleInterruptedRestore to delete.
    for (const Swap& s : swaps)
      if (s.movedAside) fs.remove(s.target + kOldSuffix);
    result.restored = names;
  } catch (const engine::Error& e) {
    // On any engine error the staged copies are removed, so none stays beside the live files.
    for (const Swap& s : swaps)
      if (!s.incoming.empty()) fs.remove(s.incoming);
    result.status = RestoreStatus::kFailed;
    result.detail = e.what();
    return result;
  }
  result.status = RestoreStatus::kDone;
  return result;
}

}  // namespace vantrel::db
