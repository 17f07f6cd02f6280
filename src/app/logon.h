// The logon rule: the user name is looked up in USERS on its tag; the
// password must match what is stored. Names and passwords are typed and
// stored in upper case.
#pragma once

#include <optional>
#include <string>

#include "db/current_user.h"
#include "engine/cursor.h"

namespace vantrel::app {

struct LogonOutcome {
  std::optional<db::CurrentUser> user;  // set when the logon succeeded
  std::string message;                  // what to show when it did not
};

// users: a cursor on USERS.DBF. A password still stored in the clear is
// replaced by its digest on a successful logon.
LogonOutcome logon(engine::Cursor& users, const std::string& name, const std::string& password);

// Stores a new password for the current record of a USERS cursor (in edit).
void setUserPassword(engine::Cursor& users, const std::string& password);

}  // namespace vantrel::app
