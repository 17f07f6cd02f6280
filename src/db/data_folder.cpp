/*
 * Decides which folder a run keeps its data in. currentDataFolderFacts gathers the inputs from the
 * environment, the program's location and the file system. chooseDataFolder then applies a fixed
 * order of preference to those inputs without touching the system, which lets tests feed it facts
 * directly.
 */
#include "db/data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "db/program_files.h"

namespace vantrel::db {
namespace {

// Only trailing '/' characters are stripped, and a lone "/" is kept: "/srv/data//" becomes
// "/srv/data", while "/" stays "/".
std::string withoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

DataFolderChoice chooseDataFolder(const DataFolderFacts& facts) {
  if (!facts.named.empty()) return {DataFolderSource::kNamed, withoutTrailingSeparator(facts.named)};
  if (facts.programFolderWritable)
    return {DataFolderSource::kProgramFolder, withoutTrailingSeparator(facts.programFolder)};
  // A remembered folder is used only while it still exists.
  if (!facts.remembered.empty() && facts.rememberedExists)
    return {DataFolderSource::kRemembered, withoutTrailingSeparator(facts.remembered)};
  // When asking, the remembered folder is offered even if it has gone; the offer is empty when
  // nothing was remembered.
  return {DataFolderSource::kAsk, withoutTrailingSeparator(facts.remembered)};
}

DataFolderFacts currentDataFolderFacts(const std::string& remembered) {
  DataFolderFacts facts;
  // A variable that is set but empty leaves `named` empty, so chooseDataFolder treats it as not
  // set.
  if (const char* named = std::getenv("VANTREL_DATA")) facts.named = named;
  facts.programFolder = programFolder();
  // root may write into /usr/bin, but an installed program's folder is no place for tables.
  facts.programFolderWritable = !runsInstalled() && ::access(facts.programFolder.c_str(), W_OK) == 0;
  facts.remembered = remembered;
  std::error_code ec;
  // The error_code overload makes an unreadable path count as missing instead of throwing.
  facts.rememberedExists = !remembered.empty() && std::filesystem::is_directory(remembered, ec);
  return facts;
}

}  // namespace vantrel::db
