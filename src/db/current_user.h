// The user of this run: set by the logon; without the login screen the
// user is nameless with full access.
#pragma once

#include <string>

namespace vantrel::db {

inline constexpr int kLevelReadOnly = 0;
inline constexpr int kLevelSatelliteOffice = 3;
inline constexpr int kLevelFullAccess = 5;

struct CurrentUser {
  std::string name;
  int level = kLevelFullAccess;
  std::string satelliteOffice;
};

}  // namespace vantrel::db
