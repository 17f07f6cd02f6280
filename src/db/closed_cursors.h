// Every open cursor of the data module closed for a job that needs the
// tables to itself (a restore, the structure update), and reopened as it
// was, with its tag, when the job is done. Pending edits are posted first.
#pragma once

#include <vector>

#include "db/data_module.h"

namespace vantrel::db {

class ClosedCursors {
 public:
  explicit ClosedCursors(DataModule& data);
  // Reopens the cursors; one that cannot reopen is reported through the
  // module's prompt and stays closed.
  ~ClosedCursors();
  ClosedCursors(const ClosedCursors&) = delete;
  ClosedCursors& operator=(const ClosedCursors&) = delete;

 private:
  DataModule& m_data;
  std::vector<DataModule::Suspended> m_suspended;  // in the order they closed
};

}  // namespace vantrel::db
