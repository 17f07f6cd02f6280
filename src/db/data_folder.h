// Where the data lives. The environment variable VANTREL_DATA names the
// data folder; without it the folder that holds the program file is the
// data folder when this user may write there (a program run from its build
// or copied into a shared folder). An installed program may not: there the
// folder this user chose at the first start is used, and the program asks
// for one when there is none yet (or it has gone). Flag files, templates and
// work tables all live in this one folder.
#pragma once

#include <string>

namespace vantrel::db {

// What decides the data folder of a run.
struct DataFolderFacts {
  std::string named;  // VANTREL_DATA; empty when not set
  std::string programFolder;
  bool programFolderWritable = false;  // never for an installed program
  std::string remembered;              // this user's earlier choice; empty when none
  bool rememberedExists = false;
};

enum class DataFolderSource { kNamed, kProgramFolder, kRemembered, kAsk };

struct DataFolderChoice {
  DataFolderSource source = DataFolderSource::kAsk;
  // The data folder (no trailing separator); for kAsk the folder to offer
  // first, empty when there is none.
  std::string folder;
};

DataFolderChoice chooseDataFolder(const DataFolderFacts& facts);

// The facts of this run; `remembered` is this user's stored choice.
DataFolderFacts currentDataFolderFacts(const std::string& remembered);

}  // namespace vantrel::db
