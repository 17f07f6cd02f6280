// Where the data lives: the folder that holds the program file, unless the
// environment variable VANTREL_DATA names another. Flag files, templates and
// work tables all live in this one folder.
#pragma once

#include <string>

namespace vantrel::db {

// The data folder for this run (no trailing separator).
std::string dataFolder();

// The folder of the running program file.
std::string programFolder();

}  // namespace vantrel::db
