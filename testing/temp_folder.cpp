/*
 * TempFolder makes a uniquely named folder under the system temp directory and deletes it with its
 * contents on destruction, unless VANTREL_KEEP_TEST_FOLDERS is set; readFile and writeFile move
 * whole files as raw bytes.
 */
#include "testing/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vantrel::testing {

TempFolder::TempFolder() {
  std::string base = std::filesystem::temp_directory_path().string() + "/vantrel-test-XXXXXX";
  // mkdtemp fills in XXXXXX inside base's own buffer, so base then holds the real name.
  if (!::mkdtemp(base.data())) throw std::runtime_error("cannot create a temporary folder");
  m_path = base;
}

TempFolder::~TempFolder() {
  if (std::getenv("VANTREL_KEEP_TEST_FOLDERS")) return;
  std::error_code ec;
  // The error_code form keeps the destructor from throwing.
  std::filesystem::remove_all(m_path, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << content;
}

}  // namespace vantrel::testing
