// Creating a data folder: every table the system uses, with its tags, and
// the single company record. Never touches a table that already exists.
#pragma once

#include <string>
#include <vector>

#include "engine/database.h"

namespace vantrel::db {

// Table structure version this program writes and expects.
inline constexpr const char* kTableVersion = "16.00";

struct SetupReport {
  std::vector<std::string> created;  // tables created now
  std::vector<std::string> kept;     // tables that were already there
};

// Creates the folder if needed and every missing table of the system (work
// tables made on demand excepted); gives COMPANY its single record when it
// has none. Throws engine::Error on failure.
SetupReport createMissingTables(const std::string& folder);

// Fills a folder that createMissingTables just made with a believable
// sample company: lookup codes, users, rates, customers with tariffs,
// agents, ZIP codes and a few hundred orders. Tables that already hold
// records are left alone.
void addDemoData(engine::Database& db);

}  // namespace vantrel::db
