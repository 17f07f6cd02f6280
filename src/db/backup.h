// Backup and restore of the data folder's tables: whole table files copied
// to a backup folder and back.
//
// A backup copies each table while holding its writers back (see
// engine/table_file_locks.h), so no copy is torn, and runs while others work; the
// backup folder is marked incomplete until the last file is copied. A
// restore first checks the backup: it refuses a folder marked incomplete,
// one with no tables, one with a damaged table, and (unless told partial)
// one that lacks tables the data folder has. It then needs everyone out:
// it refuses while another desktop has a table open, holds every table
// exclusively, copies the backup into the data folder under temporary
// names and swaps them in only when every copy succeeded. The replaced
// files stay until the caller's finishing step (the index rebuild) has
// succeeded too; a swap or a finish that fails is rolled back, and one
// that a crash interrupted is rolled back by the next restore.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/database.h"

namespace vantrel::db {

// The tables backup and restore carry, in order.
const std::vector<std::string>& backupTableList();

// The backup folder offered by default: the data folder's "Backup" folder.
std::string defaultBackupFolder(const std::string& dataFolder);

// Whether two paths name one folder: both made canonical (symbolic links,
// "..", trailing separators resolved); letter case counts, as it does on
// the file systems the data lives on.
bool sameFolder(const std::string& a, const std::string& b);

inline constexpr const char* kSameFolderMessage = "Source and backup files cannot be in the same directory!";
inline constexpr const char* kBackupFailedMessage = "Backup Data Failed!";
inline constexpr const char* kRestoreFailedMessage = "Restore Data Failed!";
inline constexpr const char* kRestoreQuestion =
    "Current data will be overwritten.\r\rAre you sure you want to restore?";
inline constexpr const char* kRestoreCancelledMessage = "Retore process cancelled!";
// The file that marks a backup folder whose backup has not finished.
inline constexpr const char* kIncompleteBackupMark = "BACKUP-INCOMPLETE.TXT";
std::string cannotCreateMessage(const std::string& folder);   // "Cannot create <folder>"
std::string folderMissingMessage(const std::string& folder);  // "Directory <folder> does not exist!"

// step(i, n, table) before each table, i from 0.
using TableStep = std::function<void(int, int, const std::string&)>;

enum class BackupStatus { kDone, kSameFolder, kCannotCreate, kFailed };
struct BackupResult {
  BackupStatus status = BackupStatus::kFailed;
  std::string detail;               // what went wrong, for kCannotCreate and kFailed
  std::vector<std::string> copied;  // files written, in order
};

// Copies <NAME>.DBF, .CDX and .BAK of every table of the list that has
// them into `target` (created when missing), each table under its copy
// lock. On success stamps COMPANY.Last_bkup with today (a refused or failing
// stamp is ignored). The first failure ends the run.
BackupResult backupTables(engine::Database& db, const std::string& target, const TableStep& step = {});

enum class RestoreStatus {
  kDone,
  kSameFolder,
  kMissingFolder,
  kIncomplete,  // the backup did not finish
  kEmpty,       // the folder holds no table
  kDamaged,     // tables of the backup are damaged (damaged)
  kPartial,     // the backup lacks tables the data folder has (missing)
  kInUse,
  kFailed
};
struct RestoreResult {
  RestoreStatus status = RestoreStatus::kFailed;
  std::vector<std::string> inUse;     // tables others hold open (kInUse)
  std::vector<std::string> damaged;   // "HAWB: what is wrong" (kDamaged)
  std::vector<std::string> missing;   // tables the backup lacks (kPartial, or kept by a partial restore)
  std::string detail;                 // what went wrong (kFailed)
  std::vector<std::string> restored;  // tables swapped in
};

struct RestoreOptions {
  bool partial = false;  // restore what the backup holds, keeping the tables it lacks
  // Runs after the swap, before the replaced files go: returns "" when it
  // succeeded, or what went wrong, which rolls the restore back.
  std::function<std::string()> finish;
};

// Brings back <NAME>.DBF and <NAME>.CDX of every table the backup in
// `source` holds; a table whose backup has no index file loses its index
// file here, to be rebuilt. Nothing of the data folder changes unless every
// file copied and the finish succeeded. Every cursor on `db` must be closed.
RestoreResult restoreTables(engine::Database& db, const std::string& source, const TableStep& step = {},
                            const RestoreOptions& options = {});

// "The backup in X did not finish ..." and its kin, for the refusals
// before anything is changed.
std::string restoreRefusalMessage(const RestoreResult& result, const std::string& source);

// Settles what an interrupted restore left in the folder: while its swap
// was under way the tables it moved aside go back; either way its
// temporary files are removed. Returns whether anything was rolled back.
bool settleInterruptedRestore(engine::FileSystem& fs, const std::string& folder);
bool hasRestoreLeftovers(engine::FileSystem& fs, const std::string& folder);

}  // namespace vantrel::db
