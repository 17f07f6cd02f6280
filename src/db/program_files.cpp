#include "db/program_files.h"

#include <filesystem>

namespace vantrel::db {
namespace {

// Relative to the installation prefix; the top CMakeLists.txt names them
// for this file and for the package's install rules alike.
constexpr const char* kSharedFolder = VANTREL_INSTALL_SHARED_DIR;
constexpr const char* kReportsFolder = VANTREL_INSTALL_REPORTS_DIR;
constexpr const char* kHelpersFolder = VANTREL_INSTALL_HELPERS_DIR;

// The installation prefix the program would have: the parent of bin/, or
// of lib/vantrel/ for a helper program.
std::filesystem::path prefix() {
  std::filesystem::path folder = programFolder();
  std::filesystem::path helpers = kHelpersFolder;
  std::filesystem::path base = folder;
  for (auto part = helpers.end(); part != helpers.begin();) {
    --part;
    if (base.filename() != *part) return folder.parent_path();
    base = base.parent_path();
  }
  return base;
}

}  // namespace

std::string programFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path().string();
  return exe.parent_path().string();
}

bool runsInstalled() {
  std::error_code ec;
  return std::filesystem::is_directory(prefix() / kSharedFolder, ec);
}

std::string shippedReportsFolder() {
  return runsInstalled() ? (prefix() / kReportsFolder).string() : programFolder();
}

std::string helperProgram(const std::string& name) {
  return ((runsInstalled() ? prefix() / kHelpersFolder : std::filesystem::path(programFolder())) / name)
      .string();
}

}  // namespace vantrel::db
