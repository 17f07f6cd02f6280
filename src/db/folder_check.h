// Checking a data folder without changing it: every table file and index
// file of the system is read through; each problem is one line of text.
#pragma once

#include <string>
#include <vector>

namespace vantrel::db {

// Problems found in the folder ("HAWB.CDX: tag STATUS holds 12 entries for 13 records").
// An empty list means the folder is clean.
std::vector<std::string> checkFolder(const std::string& folder);

}  // namespace vantrel::db
