#include "db/data_folder.h"

#include <cstdlib>
#include <filesystem>

namespace vantrel::db {

std::string programFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path().string();
  return exe.parent_path().string();
}

std::string dataFolder() {
  const char* named = std::getenv("VANTREL_DATA");
  std::string folder = (named && *named) ? std::string(named) : programFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace vantrel::db
