// The administrator's Reset of a data folder, for when the main program
// will not start after an update went wrong: what a killed update left is
// undone (its tables put back from .BAK, its work folder removed), the
// update flag files and the company index go (the main program rebuilds a
// missing index at its next start). Nothing is touched while an update
// still runs or while another program holds a table open.
#pragma once

#include <string>
#include <vector>

namespace vantrel::app {

struct ResetOutcome {
  enum class Status { kDone, kUpdateRunning, kTablesInUse };
  Status status = Status::kDone;
  std::vector<std::string> inUse;    // kTablesInUse: the tables other programs hold
  std::vector<std::string> putBack;  // tables a killed update had left as .BAK
};

ResetOutcome resetDataFolder(const std::string& folder);

// What the window says about an outcome.
std::string resetOutcomeText(const ResetOutcome& outcome);

inline constexpr const char* kResetDoneText = "You can now use Vantrel again.";
inline constexpr const char* kEveryoneOutText = "Make Sure Everyone Is Out of the Program!!";

}  // namespace vantrel::app
