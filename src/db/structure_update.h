// The structure update ("Update Database"): every table of the conversion
// list is rebuilt from this program's definition and its records carried
// over by field name, so new fields appear empty (logical ones false) and
// dropped fields vanish; then the version-dependent fixes run and the new
// table version is stored. The caller runs the reindex afterwards.
//
// No record is ever at risk. Each table is copied into a work folder and
// the copy checked complete before the old table steps aside as
// <NAME>.BAK; the copy then takes its place and only then does the .BAK go.
// Whenever a <NAME>.BAK exists it is the whole old table, so a run that
// failed or was killed at any point is resumed by running the update again:
// each .BAK is put back first and its table converted afresh.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/database.h"

namespace vantrel::db {

// The flag file that tells starting programs an update is running. The
// running update also holds a lock on it, so a second update refuses to
// start while a flag left by a killed one does not stop the next run.
inline constexpr const char* kUpdateFlagFileName = "UPDATER.BAT";
// The work folder, inside the data folder, where new tables are built.
inline constexpr const char* kUpdateWorkFolder = "UPDATE.WRK";

inline constexpr const char* kUpdateFailedMessage = "Update Process Failed!";
inline constexpr const char* kAppendFailureMessage = "Append DBF Failure";
inline constexpr const char* kUpdateRunningMessage = "Update Is In Progress -  Please Try Again Later!";
// "Cannot lock file HAWB.DBF EXCLUSIVELY!"
std::string cannotLockTableMessage(const std::string& table);

struct UpdateProgress {
  std::function<void(const std::string&)> status;   // "Updating HAWB.DBF..."
  std::function<void(int, int)> tables;             // tables done of 34
  std::function<void(uint64_t, uint64_t)> records;  // records copied of the current table
};

struct UpdateOptions {
  // The automatic backup, run after the lock check; returns whether it
  // completed. Empty: no backup.
  std::function<bool()> backup;
};

enum class UpdateStatus { kDone, kAlreadyRunning, kInUse, kBackupFailed, kFailed };

struct UpdateResult {
  UpdateStatus status = UpdateStatus::kFailed;
  std::vector<std::string> inUse;      // kInUse: the tables others hold open
  std::vector<std::string> messages;   // what the user is shown, in order
  std::vector<std::string> converted;  // tables converted, in order
  std::vector<std::string> resumed;    // tables an earlier run had left as .BAK
  std::string detail;                  // the engine's account of a failure
};

// Table steps of the progress bar: the conversion list plus the final step.
int updateTableSteps();

// Runs the whole update on the data folder of `db`. Every cursor on `db`
// must be closed. Messages for the user come back in the result (a backup
// that did not complete adds none: it showed its own).
UpdateResult runStructureUpdate(engine::Database& db, const UpdateOptions& options = {},
                                const UpdateProgress& progress = {});

// Whether an update is running on the folder now: its flag file is there
// and locked. A flag that a killed update left holds no lock.
bool updateIsRunning(engine::FileSystem& fs, const std::string& folder);

// Whether the folder holds what an interrupted update left (a .BAK of a
// table of the conversion list, or the work folder).
bool updateWasInterrupted(engine::Database& db);

// What a killed update left is undone, so that the programs open the folder
// again: every table it left as .BAK is put back (the .BAK is the whole old
// table) and the work folder goes; the next update converts those tables
// afresh. Must not run while an update runs. Returns the tables put back.
std::vector<std::string> putBackInterruptedUpdate(engine::Database& db);

// Each customer's satellite office onto every order of the customer. Needs
// CUSTOMER and HAWB exclusively. Returns the orders changed.
uint64_t copySatelliteOffices(engine::Database& db);

}  // namespace vantrel::db
